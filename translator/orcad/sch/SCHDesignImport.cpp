/*
 * Turns the pages of a design into sheet documents, or only lists the names those documents would
 * get. The passes over the design all walk it with ForEachPage, so name reservation, page counting
 * and import meet the pages in the same order. ImportPage creates a sheet, fills it, takes its
 * global parameters out, then saves and closes it before the next page starts. Page names, library
 * components and the model manager are shared by all pages, and models and simulation profiles are
 * imported once the last page is done. The two free functions at the end each build an importer
 * for a single run.
 */
#include "SCHDesignImport.h"

#include <cmath>
#include <filesystem>

#include "Classes.h"
#include "ProcessHierarchy.h"
#include "RT_DocumentUtils.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SCHPageImport.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }

// Host units per mil, and per thousandth of a millimetre.
constexpr double cHostPerMil = 10000.0;
constexpr double cHostPerMicron = 10000.0 / 25.4;

// Rounds to the nearest host unit. The result must fit 32 bits, which holds up to 214,748 mils.
int32_t MilsToHost(int64_t v) { return static_cast<int32_t>(std::llround(v * cHostPerMil)); }
int32_t MicronsToHost(int64_t v) { return static_cast<int32_t>(std::llround(v * cHostPerMicron)); }

// Null views and null pages are skipped. A return inside the visitor ends only the current page's
// visit, and the walk goes on with the next page.
template <class F>
void ForEachPage(TDboDesign& design, F&& visit) {
    for (int v = 0; v < design.GetViewCount(); ++v) {
        TDboViewDirEntry* view = design.GetView(v);
        if (!view) continue;
        for (int p = 0; p < view->Schematics.Pages.GetCount(); ++p)
            if (TDboPage* page = view->Schematics.Pages.Get(p)) visit(*view, *page);
    }
}

}  // namespace

TSCHDesignImporter::TSCHDesignImporter(TDboDesign* design, const AnsiString& libraryFileName,
                                       IOrcadImporterOption* options, IProject* project,
                                       const AnsiString& outputFolder, ILogSection* log, int progressAmount,
                                       IHandler_Status* status)
    : TSCHImporter(design, log, options),
      FLibraryFileName(libraryFileName),
      FLibraryComponents(libraryFileName),
      FOutputFolder(outputFolder),
      FStatus(status),
      FPagesShare(progressAmount / 10 * 7),
      FProject(project) {
    // Without a project neither manager exists, so later uses test the pointers. Progress is split
    // 7 : 2 : 1 between pages, models and profiles, dividing by 10 first: 95 gives 63, 18 and 9.
    if (project) {
        FModels = std::make_unique<TPSpiceModelImportManager>(project, log, progressAmount / 10 * 2, status, options);
        FProfiles = std::make_unique<TPSpiceSimulationProfileImportManager>(
            design ? design->GetFileName() : AnsiString(), log, progressAmount / 10, status, project);
    }
    // Done before any other method can run, because Import, ListPageDocuments and
    // CreateSheetDocument look names up again by view and page name and count on the ones reserved
    // here.
    ReservePageNames();
}

TSCHDesignImporter::~TSCHDesignImporter() = default;

void TSCHDesignImporter::ReservePageNames() {
    if (!FDesign) return;
    ForEachPage(*FDesign, [&](TDboViewDirEntry& view, TDboPage& page) { FPageNames.GetDocumentName(view.Name, page.PageName); });
}

// Either list may be null and is then left out. A model named by several parts is added once for
// each of them.
void TSCHDesignImporter::ListPageDocuments(IStringsWrapper* documents, IStringsWrapper* models) {
    if (!FDesign) return;
    ForEachPage(*FDesign, [&](TDboViewDirEntry& view, TDboPage& page) {
        int32_t index = 0;
        // CreateSheetDocument builds its file name with the same expression, so both must change
        // together.
        if (documents)
            OleCheck(documents->Add(W(ChangeFileExt(FPageNames.GetDocumentName(view.Name, page.PageName), ".SchDoc")),
                                    index));
        if (!models) return;
        for (int i = 0; i < page.PartsAndBlocks.GetCount(); ++i) {
            auto* part = dynamic_cast<TDboPart*>(page.PartsAndBlocks.GetItem(i));
            // Items that are not a TDboPart come out of the cast as null and are passed over.
            if (part && part->GetImplementationType() == 5 && !part->GetImplementation().empty())
                OleCheck(models->Add(W(part->GetImplementation()), index));
        }
    });
}

void TSCHDesignImporter::Import() {
    if (!FDesign) return;
    TProcessHierarchy hierarchy;
    hierarchy.Process(*FDesign);
    int total = 0;
    ForEachPage(*FDesign, [&](TDboViewDirEntry&, TDboPage&) { ++total; });
    // A document already in the output folder is kept: its page takes a free
    // name before any sheet is made, so that hierarchical blocks name it too.
    const AnsiString folder = IncludeTrailingPathDelimiter(FOutputFolder);
    // A failed check is reported through ec and yields false instead of throwing, so the name then
    // counts as free.
    auto taken = [&](const AnsiString& name) {
        std::error_code ec;
        return std::filesystem::exists(folder + name, ec);
    };
    ForEachPage(*FDesign, [&](TDboViewDirEntry& view, TDboPage& page) {
        const AnsiString reserved = FPageNames.GetDocumentName(view.Name, page.PageName);
        if (FOutputFolder.empty() || !taken(reserved)) return;
        const AnsiString moved = FPageNames.MoveDocumentName(view.Name, page.PageName, taken);
        LogText(cDboLogWarning, "A document " + reserved + " exists in the output folder; page " + view.Name + "/" +
                                    page.PageName + " is written as " + moved);
    });
    if (FStatus) OleCheck(FStatus->SetText1(u"Importing Design"));
    int done = 0, reached = 0;
    ForEachPage(*FDesign, [&](TDboViewDirEntry& view, TDboPage& page) {
        // Set before the page is touched, so that after an exception ImportDesignSheets can still
        // read which page was being imported.
        FCurrentPage = view.Name + "/" + page.PageName;
        if (FStatus) OleCheck(FStatus->SetText2(W("Importing View " + view.Name + " of Page " + page.PageName)));
        ImportPage(view.Name, page);
        ++done;
        // Rounds the running total rather than each step, so the steps add up to the share
        // exactly: a share of 70 over 3 pages reaches 23, 47 and 70, in steps of 23, 24 and 23.
        // The total cannot be zero here, since the same walk counted it.
        const int b = static_cast<int>(std::lround(double(done) * FPagesShare / total));
        if (FStatus && b > reached) OleCheck(FStatus->StepProgress(b - reached));
        reached = std::max(reached, b);
    });
    // From here on a failure belongs to no page, so models and profiles that fail report an empty
    // page name.
    FCurrentPage.clear();
    if (FModels) FModels->ImportModels();
    // Profiles run only when at least one page reported simulation data, and after every page has
    // handed over its global parameters.
    if (FProfiles && FPSpiceData) FProfiles->Import();
}

// Returns null when there is no schematic server or it has no document at that path; ImportPage
// then leaves the page out, while Import still counts it as done.
ComPtr<ISch_Document> TSCHDesignImporter::CreateSheetDocument(const AnsiString& viewName, TDboPage& page) {
    const AnsiString fileName = IncludeTrailingPathDelimiter(FOutputFolder) +
                                ChangeFileExt(FPageNames.GetDocumentName(viewName, page.PageName), ".SchDoc");
    ComPtr<IServerDocument> serverDocument;
    OpenOrCreateDocument(fileName, "SCH", "Binary", serverDocument, true);
    if (FProject) OleCheck(FProject->AddSourceDocument(W(fileName)));
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    ComPtr<ISch_Document> sheet =
        ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(W(fileName), d); });
    if (sheet) SetUpSheet(sheet.get(), page);
    return sheet;
}

void TSCHDesignImporter::SetUpSheet(ISch_Document* sheet, TDboPage& page) {
    OleCheck(sheet->SetState_UseCustomSheet(true));
    OleCheck(sheet->SetState_CustomXZones(page.GridHorCnt));
    OleCheck(sheet->SetState_CustomYZones(page.GridVertCnt));
    const int32_t spacing = FOptions.PinToPinSpacing();
    if (FOptions.Intf && spacing > 0) {
        OleCheck(sheet->SetState_SnapGridSize(spacing));
        OleCheck(sheet->SetState_VisibleGridSize(spacing));
    }
    const bool inches = page.Units == 0;
    auto convert = [&](int64_t v) { return inches ? MilsToHost(v) : MicronsToHost(v); };
    OleCheck(sheet->SetState_UnitSystem(inches ? 2 : 1));
    // One margin serves both directions, so the wider of the two grid borders is taken. It is not
    // scaled along with the sheet below.
    int32_t margin = convert(std::max(page.GridHorWidth, page.GridVertWidth));
    int32_t width = convert(page.Width), height = convert(page.Height);
    bool resize = false;
    if (FOptions.Intf) OleCheck(FOptions.Intf->GetResizeSheet(resize));
    if (resize && spacing > 0 && page.Pin2PinSpacing > 0) {
        // Scales a sheet side by the ratio of the wanted pin spacing to the page's own. With a
        // spacing of 1,000,000 host units (100 mils) and a page spacing of 50, a width of
        // 110,000,000 becomes 220,000,000. The metric branch does the same in thousandths of a
        // millimetre, where 1,000,000 host units are 2.54 mm.
        auto scale = [&](int32_t size) -> int32_t {
            if (inches) {
                const double mils = std::round(spacing / cHostPerMil * 1000.0) / 1000.0;
                return static_cast<int32_t>(std::llround(mils * size / page.Pin2PinSpacing));
            }
            const double mm = std::round(spacing / (cHostPerMicron * 1000.0) * 100000.0) / 100000.0;
            return static_cast<int32_t>(std::llround(mm * size * 1000.0 / page.Pin2PinSpacing));
        };
        width = scale(width);
        height = scale(height);
    }
    OleCheck(sheet->SetState_UseCustomMargin(true));
    OleCheck(sheet->SetState_CustomMarginWidth(margin));
    OleCheck(sheet->SetState_CustomX(width));
    OleCheck(sheet->SetState_CustomY(height));
    // Matched against the final, possibly scaled size. A negative result means no standard style
    // fits, and the custom values set above stay in force.
    const int32_t style = FindStandardSheetStyle(width, height, margin, page.GridHorCnt, page.GridVertCnt);
    if (style >= 0) {
        OleCheck(sheet->SetState_SheetStyle(style));
        OleCheck(sheet->SetState_UseCustomSheet(false));
    }
}

void TSCHDesignImporter::ImportPage(const AnsiString& viewName, TDboPage& page) {
    ComPtr<ISch_Document> sheet = CreateSheetDocument(viewName, page);
    if (!sheet) return;
    bool titleBlocks = false;
    int32_t titleStyle = 0;
    if (FOptions.Intf) {
        OleCheck(FOptions.Intf->GetEnabledSCHTitleBlocks(titleBlocks));
        if (titleBlocks) OleCheck(FOptions.Intf->GetSCHTitleBlockStyle(titleStyle));
    }
    OleCheck(sheet->SetState_TitleBlockOn(titleBlocks));
    if (titleBlocks) OleCheck(sheet->SetState_TitleBlockStyle(titleStyle));
    {
        // The inner block destroys the page importer, which was given a raw pointer to the sheet,
        // before the sheet is saved and closed.
        TSCHPageImporter importer(FDesign, sheet.get(), &page, FOptions.Intf.get(), FLog.get(), FLibraryFileName,
                                  &FPageNames, FModels.get(), &FLibraryComponents);
        importer.Import();
        // Only ever raised, so one page with simulation data is enough for the whole design.
        if (importer.PSpiceData()) FPSpiceData = true;
    }
    if (ComPtr<ISch_Sheet> connectivity = sheet.as<ISch_Sheet>()) {
        OleCheck(connectivity->UpdateConnectivity());
        CollectGlobalParameters(sheet.get());
    }
    // Saving comes after CollectGlobalParameters, so the file no longer holds the components
    // removed there.
    SaveHostDocument(sheet.get());
    CloseHostDocument(sheet);
}

// Gathers the matching components first and removes them in a second pass, so the sheet does not
// change while its component list is being walked.
void TSCHDesignImporter::CollectGlobalParameters(ISch_Document* sheet) {
    std::vector<ComPtr<ISch_Component>> found;
    std::unique_ptr<TList> components = GetSchComponents(sheet);
    for (int i = 0; i < components->Count(); ++i) {
        ComPtr<ISch_Component> c = SchObjectFromReference(components->Items(i)).as<ISch_Component>();
        if (!c) continue;
        WideString reference;
        OleCheck(c->GetState_LibReference(reference));
        // The comparison ignores case, so "Param" matches too.
        if (SameText(WideToAnsiString(reference), "PARAM")) found.push_back(c);
    }
    // Components are taken last to first, but the parameters of each in their own order: A with a1
    // and a2 followed by B with b1 gives b1, a1, a2.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        ComPtr<ISch_Component> component = *it;
        std::unique_ptr<TList> parameters = GetSchParameters(component.get());
        for (int i = 0; i < parameters->Count(); ++i) {
            ComPtr<ISch_Parameter> p = SchObjectFromReference(parameters->Items(i)).as<ISch_Parameter>();
            if (!p) continue;
            bool shown = false;
            OleCheck(p->GetState_ShowName(shown));
            // Parameters whose name is not shown are not global parameters; they disappear with
            // the component.
            if (!shown) continue;
            WideString name, text;
            OleCheck(p->GetState_Name(name));
            OleCheck(p->GetState_Text(text));
            FGlobals.emplace_back(WideToAnsiString(name), WideToAnsiString(text));
            if (FProfiles) FProfiles->AddGlobalParameter(WideToAnsiString(name), WideToAnsiString(text));
        }
        ComPtr<ISch_BasicContainer> basic = component.as<ISch_BasicContainer>();
        // The component leaves the sheet before it is destroyed, and only after its parameters
        // have been read.
        OleCheck(sheet->RemoveSchObject(basic.get()));
        DestroySchObject(component);
    }
}

void ImportDesignSheets(TDboDesign& design, const AnsiString& libraryFileName, IOrcadImporterOption* options,
                        bool& pspiceData, IProject* project, const AnsiString& outputFolder, ILogSection* log,
                        int progressAmount, IHandler_Status* status, AnsiString* failedPage,
                        TPageGlobalParameters* globals) {
    TSCHDesignImporter importer(&design, libraryFileName, options, project, outputFolder, log, progressAmount, status);
    try {
        importer.Import();
    } catch (...) {
        // The page name has to be copied here, because rethrowing unwinds the importer that owns
        // it.
        if (failedPage) *failedPage = importer.CurrentPage();
        throw;
    }
    // Reached only on success; after a failure pspiceData and globals keep the caller's values.
    pspiceData = importer.PSpiceData();
    if (globals) *globals = importer.GlobalParameters();
}

void AnalyzeDesignSheets(TDboDesign& design, IStringsWrapper* documents, IStringsWrapper* models) {
    // With no project, log, status or output folder this importer serves only to reserve and list
    // names; no document is created.
    TSCHDesignImporter importer(&design, AnsiString(), nullptr, nullptr, AnsiString(), nullptr, 0, nullptr);
    importer.ListPageDocuments(documents, models);
}
