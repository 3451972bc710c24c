/*
 * Turns a folder of ViewDraw sheet files into schematic documents, project files and a project
 * group. Analyze comes first: it finds the sheet files, reads each one for its nets, blocks and
 * parent and child links, and groups the sheets by block name into designs. Import then reads each
 * file a second time to fill a host document and builds the projects from those designs. What a
 * reading puts into a sheet is freed afterwards, so only the bookkeeping passes from one stage to
 * the other. OwnedSheets and DesignList own the objects; the lists and links between them carry
 * plain pointers.
 */
#include "DxProject.h"

#include <cmath>
#include <fstream>

#include "DxTranslateUtils.h"
#include "ImporterObject.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace {

// Looks the schematic up by path, so callers open the document under that same path first. Empty
// when there is no schematic server.
ComPtr<ISch_Document> SchDocumentOf(const AnsiString& path) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return {};
    return ComFetch<ISch_Document>(
        [&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); });
}

// A null document is passed over, so Import can call this whether or not the document could be
// opened.
void SaveAndClose(IServerDocument* document, const AnsiString& format) {
    if (!document) return;
    SaveDocumentAs(document, true, format);
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->CloseDocument(document));
}

// Walks depth first and lists a child before going below it. A path already listed is not entered
// again: when A places B and then C, and both place D, the call for A adds B, D, C.
void AddSheetsBelow(const TDxSheet& sheet, TDxFileList& list) {
    for (int i = 0; i < sheet.ChildSheets->Count(); ++i) {
        auto* child = static_cast<TDxSheet*>(sheet.ChildSheets->Objects(i));
        if (list.IndexOf(child->FilePath) >= 0) continue;
        list.AddObject(child->FilePath, child);
        AddSheetsBelow(*child, list);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Designs

bool TDxDesign::IsRootDesign() const {
    // One sheet with a parent is enough to make the whole design a lower block.
    for (int i = 0; i < GetSheetCount(); ++i)
        if (GetSheet(i)->GetParentCount() > 0) return false;
    return true;
}

bool TDxDesign::IsFlatDesign() const {
    for (int i = 0; i < GetSheetCount(); ++i)
        if (GetSheet(i)->HasChildSheets()) return false;
    return true;
}

// True when several sheets stand side by side and at least one without a parent has children. A
// design of one sheet never needs it, as that sheet is itself the top.
bool TDxDesign::NeedsTopSheet() const {
    if (GetSheetCount() < 2) return false;
    for (int i = 0; i < GetSheetCount(); ++i)
        if (GetSheet(i)->GetParentCount() == 0 && GetSheet(i)->HasChildSheets()) return true;
    return false;
}

void TDxDesign::GetOwnSheets(TDxFileList& list) const {
    for (int i = 0; i < GetSheetCount(); ++i) list.AddObject(GetSheet(i)->FilePath, GetSheet(i));
}

// Own sheets are added without looking for the path first. CreateProjects calls this for root
// designs alone, whose sheets have no parent and so cannot have been listed as another sheet's
// child.
void TDxDesign::GetAllSheets(TDxFileList& list) const {
    for (int i = 0; i < GetSheetCount(); ++i) {
        TDxSheet* sheet = GetSheet(i);
        list.AddObject(sheet->FilePath, sheet);
        AddSheetsBelow(*sheet, list);
    }
}

// Needs the parent links of the whole project, so Analyze calls it after the last sheet is
// analysed. A design with neither parents nor children is left unmarked.
void TDxDesign::LinkSheetPorts() {
    if (IsFlatDesign() && IsRootDesign()) return;
    for (int i = 0; i < GetSheetCount(); ++i) {
        TDxSheet* sheet = GetSheet(i);
        // Starting at i + 1 takes each pair once: three sheets give 0-1, 0-2 and 1-2.
        for (int j = i + 1; j < GetSheetCount(); ++j) sheet->MarkSharedNets(*GetSheet(j));
        for (int p = 0; p < sheet->GetParentCount(); ++p) sheet->MarkPortNets(*sheet->GetParent(p));
    }
}

// ---------------------------------------------------------------------------
// Project

TDxProject::TDxProject(const AnsiString& folder) : TDxDesignerTranslator(folder), IniFile(folder) {
    IniFile.Load();
    TStringList symbols;
    ListFilesRecursive(GetSymbolFolder(), false, symbols);
    if (symbols.Count() > 0) {
        Library = std::make_unique<TDxDesignerLibFile>(folder);
        // The library gets a pointer into IniFile, not a list of its own, so IniFile must stay
        // alive as long as the library uses it.
        Library->SymbolFiles = &IniFile.SymbolFiles;
    }
}

TDxProject::~TDxProject() = default;

void TDxProject::FindSheets() {
    // The list of plain pointers is emptied before their owners. Designs of an earlier analysis
    // still refer to the freed sheets until Analyze rebuilds them, so nothing may use the designs
    // in between.
    Sheets.Clear();
    OwnedSheets.clear();
    TStringList files;
    ListFilesRecursive(GetSheetFolder(), false, files);
    for (int i = 0; i < files.Count(); ++i) {
        const AnsiString path = files.Strings(i);
        AnsiString name;
        int32_t number = 0;
        // The file name must split into a block name and a sheet number, and the reader must
        // recognise the file; anything else in the folder is skipped without a log line.
        if (!SplitNumberedName(ExtractFileName(path), name, number) || !TDxReader::IsViewDrawFile(path)) continue;
        if (Sheets.IndexOf(path) >= 0) continue;
        auto sheet = std::make_unique<TDxSheet>(path, name, number);
        // The pointer is taken before the owner is moved away. It stays valid as OwnedSheets
        // grows, since only the owning pointers move and not the sheets.
        Sheets.AddObject(path, sheet.get());
        OwnedSheets.push_back(std::move(sheet));
    }
}

void TDxProject::Analyze(IHandler_Status* status, TStrings& names) {
    // An analysis starts an import: symbol files are read afresh.
    IniFile.ForgetReadFiles();
    // The list must be complete before the first sheet is analysed, because AnalyzeSheet looks up
    // the placed blocks' files in it.
    FindSheets();
    if (status) OleCheck(status->StartProgress(Sheets.Count()));
    for (int i = 0; i < Sheets.Count(); ++i) {
        if (status) {
            OleCheck(status->SetText1(AnsiToWide("Analyze sheet - " + ExtractFileName(GetSheet(i)->FilePath))));
            OleCheck(status->StepProgress(1));
        }
        AnalyzeSheet(GetSheet(i));
    }
    if (status) {
        OleCheck(status->SetText1(WideString()));
        OleCheck(status->FinishProgress());
    }
    Designs.Clear();
    DesignList.clear();
    for (int i = 0; i < Sheets.Count(); ++i) {
        TDxSheet* sheet = GetSheet(i);
        // Sheets with the same block name share a design: sheets 1 and 2 of block CPU give one
        // design with two sheets.
        int index = Designs.IndexOf(sheet->BlockName);
        if (index < 0) {
            auto design = std::make_unique<TDxDesign>(sheet->BlockName);
            index = Designs.AddObject(sheet->BlockName, design.get());
            DesignList.push_back(std::move(design));
        }
        GetDesign(index)->AddSheet(sheet);
    }
    for (int i = 0; i < GetDesignCount(); ++i) GetDesign(i)->LinkSheetPorts();
    for (int i = 0; i < Sheets.Count(); ++i) names.Add(GetSheet(i)->GetDocumentFileName());
    if (Library) Library->Analyze(status, names);
}

// Reading fills the sheet object itself, so it is cleared before as well as after. A sheet that
// cannot be read gets no child links from here but stays in the list, and Import tries it again.
void TDxProject::AnalyzeSheet(TDxSheet* sheet) {
    sheet->ClearObjects();
    TDxReader reader;
    if (reader.ReadFile(sheet->FilePath, IniFile.GetLogSection(), sheet)) {
        sheet->Analyse(IniFile);
        TStringList referred;
        sheet->CollectSheetSymbolFiles(referred);
        for (int i = 0; i < referred.Count(); ++i) {
            const int index = Sheets.IndexOf(referred.Strings(i));
            if (index < 0) continue;
            auto* child = static_cast<TDxSheet*>(Sheets.Objects(index));
            // AddChildSheet refuses a link that would close a circle. The parent is recorded only
            // when the child was taken, which keeps both directions in step and lets the walk in
            // AddSheetsBelow come to an end.
            if (sheet->AddChildSheet(child)) child->AddParent(sheet);
        }
    }
    sheet->ClearObjects();
}

// The result tells whether the file was read and worked through without an exception; a false from
// TranslateToDocument only leaves out the refresh. A standard exception is logged and becomes
// false, so the remaining sheets still get their turn.
bool TDxProject::TranslateSheet(TDxSheet* sheet, ISch_Document* document) {
    try {
        TDxReader reader;
        bool translated = false;
        if (reader.ReadFile(sheet->FilePath, IniFile.GetLogSection(), sheet)) {
            sheet->SetupSheetDocument(document, IniFile);
            if (sheet->TranslateToDocument(document, IniFile)) OleCheck(document->RefreshAfterFilling());
            translated = true;
        } else if (ILogSection* log = IniFile.GetLogSection()) {
            OleCheck(log->AddText(cLogError, AnsiToWide("Unable to read sheet file - " + sheet->FilePath)));
        }
        sheet->ClearObjects();
        return translated;
    } catch (const std::exception& e) {
        IniFile.LogWarning("Exception thrown while translating sheet - " + ExtractFileName(sheet->FilePath));
        IniFile.LogMessage(e.what());
    }
    sheet->ClearObjects();
    return false;
}

void TDxProject::Import(IHandler_Status* status, ILogSection* log, TDxDesignerImporterOption* option,
                        IProject* project, const AnsiString& targetFolder) {
    ComPtr<ILogSection> projectSection = DxAddSubSection(log, "Translate - " + Folder);
    if (projectSection) {
        IniFile.SetLogSection(projectSection.get());
        IniFile.CheckLibraries();
        IniFile.SetLogSection(nullptr);
    }
    if (status) OleCheck(status->StartProgress(Sheets.Count()));
    const AnsiString target = IncludeTrailingChar(targetFolder, '/');
    // Counts the sheets that succeeded. With five sheets and four failures Import returns
    // normally; with five failures it throws, but only after the projects and the library are
    // done.
    int32_t translated = 0;
    for (int i = 0; i < Sheets.Count(); ++i) {
        TDxSheet* sheet = GetSheet(i);
        const AnsiString fileName = ExtractFileName(sheet->FilePath);
        ComPtr<ILogSection> sheetSection = DxAddSubSection(projectSection.get(), "Translate sheet - " + fileName);
        // TranslateSheet takes its log section from IniFile and not as a parameter, so this
        // sheet's scope has to be in place before the call.
        TIniTranslationScope scope(IniFile, sheetSection.get(), option);
        if (status) {
            OleCheck(status->SetText1(AnsiToWide("Translate sheet - " + fileName)));
            OleCheck(status->StepProgress(1));
        }
        const AnsiString path = target + sheet->GetDocumentFileName();
        ComPtr<IServerDocument> document;
        OpenOrCreateDocument(path, "SCH", "BINARY", document, true);
        if (ComPtr<ISch_Document> schDocument = SchDocumentOf(path))
            translated += TranslateSheet(sheet, schDocument.get()) ? 1 : 0;
        // Also reached after a failed translation, so the document is saved with whatever was put
        // into it; CreateProjects lists the sheet either way.
        SaveAndClose(document.get(), "BINARY");
    }
    if (status) {
        OleCheck(status->SetText1(WideString()));
        OleCheck(status->FinishProgress());
    }
    CreateProjects(targetFolder, status);
    if (Library) Library->Import(status, log, option, project, targetFolder);
    // A later import reads the files as they are then.
    IniFile.ForgetReadFiles();
    // A project whose sheets all failed imported nothing of its design.
    if (Sheets.Count() > 0 && translated == 0)
        throw Exception("none of the " + IntToStr(Sheets.Count()) + " sheets of " + Folder +
                        " could be read or translated (see the log)");
}

// Makes one project for each root design. Other designs get none of their own: their sheets come
// in through the sheets that place them, and a sheet below two roots is listed in both projects.
void TDxProject::CreateProjects(const AnsiString& targetFolder, IHandler_Status* status) {
    const AnsiString target = IncludeTrailingChar(targetFolder, '/');
    const AnsiString groupPath = target + ExtractLastFolderName(Folder) + "." + DxDefaultExtension("ProjectGroup");
    AnsiString group = "[ProjectGroup]\nVersion=1.0\n";
    std::vector<TDxDesign*> roots;
    for (int i = 0; i < GetDesignCount(); ++i)
        if (GetDesign(i)->IsRootDesign()) roots.push_back(GetDesign(i));
    if (status) OleCheck(status->StartProgress(static_cast<int32_t>(roots.size())));
    ComPtr<IWorkspace> workspace = GetWorkspace();
    int counter = 1;
    for (TDxDesign* design : roots) {
        if (status) {
            OleCheck(status->SetText1(AnsiToWide("Create project - " + design->GetName())));
            OleCheck(status->StepProgress(1));
        }
        const AnsiString projectPath = target + design->GetName() + "." + DxDefaultExtension("PCBPROJECT");
        CreateEmptyFile(projectPath, true);
        // A project the workspace does not open (or refuses) is left out;
        // its sheets are written all the same.
        ComPtr<IProject> project;
        // The call hands back a counted reference. On success attach takes it over without
        // counting again; a pointer that comes with a failure code is released by hand.
        IProject* opened = nullptr;
        if (workspace && SUCCEEDED(workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, opened)))
            project = ComPtr<IProject>::attach(opened);
        else if (opened)
            opened->Release();
        if (!project) continue;
        // Added ahead of the other sheets, and only when CreateTopSheet returns a path.
        if (design->NeedsTopSheet()) {
            const AnsiString top = CreateTopSheet(targetFolder, *design);
            if (!top.empty()) OleCheck(project->AddSourceDocument(AnsiToWide(top)));
        }
        TDxFileList all;
        design->GetAllSheets(all);
        for (int i = 0; i < all.Count(); ++i)
            OleCheck(project->AddSourceDocument(
                AnsiToWide(target + static_cast<TDxSheet*>(all.Objects(i))->GetDocumentFileName())));
        if (ComPtr<IProjectSettings> settings = project.as<IProjectSettings>()) {
            OleCheck(settings->SetProjectOption(0, 0));
            OleCheck(settings->SetProjectOption(9, 0));
            OleCheck(settings->SetProjectOption(10, 0));
            OleCheck(settings->SetFurtherSetting(1, 0));
            OleCheck(settings->SetFurtherSetting(2, 0));
            if (design->IsFlatDesign()) OleCheck(settings->SetFlatDesignSetting(3));
        }
        // Only the name is entered here; Import runs the library's own import after this method.
        if (Library) OleCheck(project->AddSourceDocument(AnsiToWide(target + Library->GetLibraryFileName())));
        OleCheck(project->AddGeneratedDocument(AnsiToWide(target + ExtractLastFolderName(Folder) + ".LOG")));
        SaveProjectDocument(project.get(), true);
        // The number advances only for projects that were opened, so the sections stay
        // consecutive: if the second of three roots is refused, the third becomes Project2.
        group += "\n[Project" + IntToStr(counter) + "]\nProjectPath=" + projectPath + "\n";
        ++counter;
    }
    std::ofstream out(groupPath, std::ios::binary | std::ios::trunc);
    out << group;
    // Flushing first brings out write errors still held back by the buffer. A file that could not
    // be opened is caught here too, since the stream is then already in a failed state.
    if (!out.flush()) throw Exception("Unable to write the project group " + groupPath);
    if (status) {
        OleCheck(status->SetText1(WideString()));
        OleCheck(status->FinishProgress());
    }
}

// Builds a sheet with a single sheet symbol that stands for all of the design's own sheets.
// Returns an empty path when the document or the symbol cannot be made. The file name has no sheet
// number, which sets it apart from the sheets' own documents.
AnsiString TDxProject::CreateTopSheet(const AnsiString& targetFolder, TDxDesign& design) {
    const AnsiString path = IncludeTrailingChar(targetFolder, '/') + design.GetName() + "." + DxDefaultExtension("SCH");
    ComPtr<IServerDocument> document;
    OpenOrCreateDocument(path, "SCH", "BINARY", document, true);
    if (!document) return {};
    ComPtr<ISch_Document> schDocument = SchDocumentOf(path);
    ComPtr<ISch_SheetSymbol> symbol =
        schDocument ? NewSchObject<ISch_SheetSymbol>(eSchSheetSymbol) : ComPtr<ISch_SheetSymbol>();
    if (!symbol) {
        SaveAndClose(document.get(), "BINARY");
        return {};
    }
    TDxFileList own;
    design.GetOwnSheets(own);
    // Joined with semicolons and none at the end, so that one symbol refers to every own sheet.
    AnsiString files;
    for (int i = 0; i < own.Count(); ++i) {
        if (i > 0) files += ";";
        files += static_cast<TDxSheet*>(own.Objects(i))->GetDocumentFileName();
    }
    // The name objects come back as counted references, which attach takes over; a null one is
    // skipped.
    ISch_SheetFileName* rawFile = nullptr;
    OleCheck(symbol->GetState_SheetFileName(rawFile));
    if (ComPtr<ISch_SheetFileName> fileName = ComPtr<ISch_SheetFileName>::attach(rawFile))
        OleCheck(fileName->SetState_Text(AnsiToWide(files)));
    ISch_SheetName* rawName = nullptr;
    OleCheck(symbol->GetState_SheetName(rawName));
    if (ComPtr<ISch_SheetName> sheetName = ComPtr<ISch_SheetName>::attach(rawName))
        OleCheck(sheetName->SetState_Text(AnsiToWide(design.GetName())));
    // 1000 mils are 10000000 units, so one mil is 10000.
    constexpr int32_t kThousandMils = 10000000;
    OleCheck(symbol->SetState_XSize(kThousandMils));
    OleCheck(symbol->SetState_YSize(kThousandMils));
    int32_t height = 0;
    OleCheck(schDocument->GetState_SheetSizeY(height));
    // The x position is 5000000, or 500 mils, and y is half the sheet height: a height of 80000000
    // gives 40000000.
    OleCheck(symbol->SetState_Location({kThousandMils / 2, static_cast<int32_t>(std::lround(height / 2.0))}));
    OleCheck(symbol->UpdateSheetSymbol());
    // The document needs no null test here, as the symbol is only created when there is one.
    OleCheck(schDocument->AddSchObject(symbol.as<ISch_BasicContainer>().get()));
    SaveAndClose(document.get(), "BINARY");
    return path;
}
