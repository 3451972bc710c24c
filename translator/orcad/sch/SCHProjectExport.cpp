// A host project as a Capture design: one view of one page per sheet.
#include "FontTableManager.h"
#include "PageNameManager.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "WinFiles.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

AnsiString A(const WideString& s) { return WideToAnsiString(s); }

// The schematic document open on that file, opened through the host when it
// is not open yet (and then noted in opened); none when it does not open as one.
ComPtr<ISch_Document> OpenSchDocument(const AnsiString& path, std::vector<AnsiString>* opened = nullptr) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    auto find = [&] {
        return ComFetch<ISch_Document>(
            [&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); });
    };
    if (ComPtr<ISch_Document> open = find()) return open;
    if (ComPtr<IClient> client = GetClient()) {
        IServerDocument* raw = nullptr;
        if (SUCCEEDED(client->OpenDocument(WideString(), AnsiToWide(path), raw)) && raw) {
            ComPtr<IServerDocument>::attach(raw);
            if (opened) opened->push_back(path);
        }
    }
    return find();
}

std::vector<ComPtr<IDocument>> Documents(IProject* project, const char* kind) {
    std::vector<ComPtr<IDocument>> list;
    int32_t count = 0;
    OleCheck(project->GetDocumentCount(count));
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> d = ComFetch<IDocument>([&](IDocument*& x) { return project->GetDocument(i, x); });
        WideString k;
        if (d) OleCheck(d->GetDocumentKind(k));
        if (d && SameText(A(k), kind)) list.push_back(d);
    }
    return list;
}

AnsiString FullPath(IDocument* document) {
    WideString path;
    OleCheck(document->GetFullPath(path));
    return A(path);
}

// The library references of the components placed on the sheet.
void PlacedReferences(ISch_Document* sheet, std::vector<AnsiString>& names) {
    ISch_Iterator* raw = nullptr;
    OleCheck(sheet->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(it->AddObjectKindFilter(MkSet({eSchComponent})));
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }); o;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); })) {
            WideString ref;
            if (auto c = o.as<ISch_Component>()) OleCheck(c->GetState_LibReference(ref));
            if (!ref.empty()) names.push_back(A(ref));
        }
    } catch (...) {
        sheet->SchIterator_Destroy(it.get());
        throw;
    }
    sheet->SchIterator_Destroy(it.get());
}

bool Contains(const std::vector<AnsiString>& names, const AnsiString& name) {
    for (const AnsiString& n : names)
        if (SameText(n, name)) return true;
    return false;
}

// The reader refuses records nested deeper than this.
constexpr int kMaxHierarchyDepth = 250;

TDboViewDirEntry* FindViewNamed(TDboDesign* design, const AnsiString& name) {
    for (int i = 0; i < design->GetViewCount(); ++i)
        if (TDboViewDirEntry* view = design->GetView(i); view && SameText(view->Name, name)) return view;
    return nullptr;
}

// One record per part and block of the view's pages, a block's record holding
// those of the view it implements; and the title blocks of the pages. The
// views on the way down are in path, so a sheet that places itself ends there.
void PlacementRecords(TDboDesign* design, TDboViewDirEntry* view, TDboHierarchyRecordList& records,
                      TDboSimpleObjectList<TDboHierarchyTitleBlock>& titleBlocks, std::vector<AnsiString>& path) {
    path.push_back(view->Name);
    TDboSimpleObjectList<TDboPage>& pages = view->Schematics.Pages;
    for (int p = 0; p < pages.GetCount(); ++p) {
        TDboPage* page = pages.Get(p);
        if (!page) continue;
        for (int i = 0; i < page->TitleBlocks.GetCount(); ++i) {
            auto* t = new TDboHierarchyTitleBlock(design);
            t->SearchIndex = page->TitleBlocks.Get(i)->SearchIndex;
            titleBlocks.Add(t);
        }
        for (int i = 0; i < page->PartsAndBlocks.GetCount(); ++i) {
            TDboStorableObject* item = page->PartsAndBlocks.GetItem(i);
            auto record = std::make_unique<TDboHierarchyRecord>(design);
            if (auto* part = dynamic_cast<TDboPart*>(item)) {
                record->SearchIndex = part->SearchIndex;
                record->PartReference = part->GetDesignator();
            } else if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(item)) {
                record->SearchIndex = block->SearchIndex;
                record->PartReference = block->GetName();
                record->ImplementationName = block->GetImplementation();
                TDboViewDirEntry* child = FindViewNamed(design, record->ImplementationName);
                if (child && !Contains(path, child->Name) && static_cast<int>(path.size()) < kMaxHierarchyDepth)
                    PlacementRecords(design, child, *record->Records, record->TitleBlocks, path);
            } else {
                continue;
            }
            records.Add(record.release());
        }
    }
    path.pop_back();
}

// The root view's hierarchy: where every part, block and title block below
// the root is placed.
void ExportHierarchy(TDboDesign* design) {
    TDboViewDirEntry* root = FindViewNamed(design, design->GetLib()->RootViewName);
    if (!root) return;
    TDboHierarchy& hierarchy = root->Schematics.Hierarchy;
    hierarchy.ImplementationName = root->Name;
    std::vector<AnsiString> path;
    PlacementRecords(design, root, *hierarchy.Records, hierarchy.TitleBlocks, path);
}

}  // namespace

TSCHCacheExporter::TSCHCacheExporter(TDboDesign* design, IProject* project, std::vector<AnsiString>* opened)
    : TSCHExporter(design), FProject(project), FOpened(opened) {}

TSCHCacheExporter::~TSCHCacheExporter() = default;

void TSCHCacheExporter::Export() {
    std::vector<AnsiString> placed;
    for (auto& d : Documents(FProject.get(), "SCH"))
        if (ComPtr<ISch_Document> sheet = OpenSchDocument(FullPath(d.get()), FOpened); sheet && !sheet.as<ISch_Lib>())
            PlacedReferences(sheet.get(), placed);
    auto wanted = [&](const AnsiString& name) {
        return Contains(placed, name) && !FDesign->FindComponent(name) && !FDesign->FindView(name, AnsiString());
    };
    for (auto& d : Documents(FProject.get(), "SCHLIB")) {
        TSCHLibraryExporter exporter(FDesign, FullPath(d.get()));
        if (!exporter.HasLibrary()) {
            if (!OpenSchDocument(FullPath(d.get()), FOpened)) continue;
            TSCHLibraryExporter opened(FDesign, FullPath(d.get()));
            opened.SetFilter(wanted);
            opened.Export();
            continue;
        }
        exporter.SetFilter(wanted);
        exporter.Export();
    }
    // The power, port and off-page symbols.
    const AnsiString symbols = IncludeTrailingPathDelimiter(GetSystemFolder()) + "Templates/OrCAD-CAPSYM.SchLib";
    if (!FileExists(symbols) || !OpenSchDocument(symbols, FOpened)) {
        ShowInformationMessage("The symbol library " + symbols + " cannot be opened; power objects, ports and "
                               "off-page connectors keep only their symbol names.",
                               "Information");
        return;
    }
    TSCHLibraryExporter capsym(FDesign, symbols);
    capsym.SetFilter([&](const AnsiString& name) { return !FDesign->FindView(name, AnsiString()); });
    capsym.Export();
}

TSCHProjectExporter::TSCHProjectExporter(TDboDesign* design, IProject* project)
    : TSCHExporter(design), FProject(project), FPageNames(std::make_unique<TPageNameManager>()) {}

TSCHProjectExporter::~TSCHProjectExporter() {
    try {
        CloseOpened();
    } catch (...) {
    }
}

void TSCHProjectExporter::CloseOpened() {
    // The sheet exporters hold the sheets: they go first.
    FSheets.clear();
    ComPtr<IClient> client = GetClient();
    for (const AnsiString& path : FOpened) {
        IServerDocument* raw = nullptr;
        if (!client || FAILED(client->GetDocumentByPath(AnsiToWide(path), raw)) || !raw) continue;
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        // Nothing the export changed (wires get vertices at their connections) is kept.
        document->SetModified(0);
        client->CloseDocument(document.get());
    }
    FOpened.clear();
}

void TSCHProjectExporter::Export() {
    if (!FProject) return;
    int32_t count = 0;
    OleCheck(FProject->GetDocumentCount(count));
    if (count == 0) return;
    FontTableManager().Reset();
    TSCHCacheExporter(FDesign, FProject.get(), &FOpened).Export();
    CompileWorkspaceProject();
    // The root view is the top-level sheet's, else the first.
    AnsiString top;
    if (ComPtr<IProjectHierarchy> hierarchy = FProject.as<IProjectHierarchy>()) {
        WideString path;
        OleCheck(hierarchy->GetTopLevelSheet(path));
        top = A(path);
    }
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> document =
            ComFetch<IDocument>([&](IDocument*& d) { return FProject->GetDocument(i, d); });
        if (!document) continue;
        WideString kind, path;
        OleCheck(document->GetDocumentKind(kind));
        if (!SameText(A(kind), "SCH")) continue;
        OleCheck(document->GetFullPath(path));
        ComPtr<ISch_Document> sheet = OpenSchDocument(A(path), &FOpened);
        if (!sheet || sheet.as<ISch_Lib>()) continue;
        auto* page = new TDboPage(FDesign);
        auto exporter = std::make_unique<TSCHSheetExporter>(FDesign, page, *FPageNames, sheet.get(), document.get());
        auto* view = new TDboViewDirEntry(FDesign);
        // The page-name manager makes each name unique, so two sheets of one
        // file name in different folders become two views.
        view->Name = page->PageName;
        view->Schematics.ViewName = page->PageName;
        view->Schematics.AddPage(page);
        FDesign->AddView(view);
        if (FDesign->GetLib()->RootViewName.empty() || SameText(A(path), top))
            FDesign->GetLib()->RootViewName = view->Name;
        FSheets.push_back(std::move(exporter));
    }
    for (auto& sheet : FSheets) sheet->Export();
    ExportHierarchy(FDesign);
    ExportFonts(FDesign->GetLib()->Fonts);
    CloseOpened();
}
