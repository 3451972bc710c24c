// A host project as a Capture design: one view of one page per sheet.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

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

// The components placed on the sheet (parts and title blocks), in sheet order.
void PlacedParts(ISch_Document* sheet, std::vector<ComPtr<ISch_Component>>& parts) {
    ISch_Iterator* raw = nullptr;
    OleCheck(sheet->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(it->AddObjectKindFilter(MkSet({eSchComponent})));
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }); o;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); })) {
            if (ComPtr<ISch_Component> c = o.as<ISch_Component>()) parts.push_back(c);
        }
    } catch (...) {
        sheet->SchIterator_Destroy(it.get());
        throw;
    }
    sheet->SchIterator_Destroy(it.get());
}

AnsiString LibReferenceOf(ISch_Component* component) {
    WideString ref;
    OleCheck(component->GetState_LibReference(ref));
    return A(ref);
}

bool Contains(const std::vector<AnsiString>& names, const AnsiString& name) {
    for (const AnsiString& n : names)
        if (SameText(n, name)) return true;
    return false;
}

}  // namespace

TSCHCacheExporter::TSCHCacheExporter(TDboDesign* design, IProject* project, std::vector<AnsiString>* opened)
    : TSCHExporter(design), FProject(project), FOpened(opened) {}

TSCHCacheExporter::~TSCHCacheExporter() = default;

namespace {

// The direct children of a component.
std::vector<ComPtr<ISch_GraphicalObject>> ChildrenOf(ISch_Component* component) {
    std::vector<ComPtr<ISch_GraphicalObject>> list;
    ISch_Iterator* raw = nullptr;
    OleCheck(component->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }); o;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); }))
            if (auto g = o.as<ISch_GraphicalObject>()) list.push_back(g);
    } catch (...) {
        component->SchIterator_Destroy(it.get());
        throw;
    }
    component->SchIterator_Destroy(it.get());
    return list;
}

// A free copy of a placed part in its library's frame: not mirrored, not
// turned, its location at the origin, its designator the library's form of
// the placed one (its number dropped: "U12" is "U?"), as the part comes back
// from a library. The copy is the caller's to destroy.
ComPtr<ISch_Component> LibraryCopy(ISch_Component* placed) {
    ComPtr<ISch_Component> copy =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& c) { return placed->Replicate(c); })
            .as<ISch_Component>();
    if (!copy) return nullptr;
    OleCheck(copy->SetState_IsMirrored(false));
    OleCheck(copy->SetState_Orientation(0));
    if (IsJoiningSymbol(copy.get())) OleCheck(copy->SetState_ComponentKind(0));
    OleCheck(copy->SetState_Location(TLocation{0, 0}));
    if (ComPtr<ISch_Designator> designator =
            ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return copy->GetState_SchDesignator(d); })) {
        WideString text;
        OleCheck(designator->GetState_Text(text));
        while (!text.empty() && (text.back() == u'?' || (text.back() >= u'0' && text.back() <= u'9'))) text.pop_back();
        if (!text.empty()) OleCheck(designator->SetState_Text(text + u"?"));
    }
    return copy;
}

bool HoldsPart(ISch_Component* component, int32_t part) {
    for (auto& child : ChildrenOf(component)) {
        int32_t owner = 0;
        OleCheck(child->GetState_OwnerPartId(owner));
        if (owner == part) return true;
    }
    return false;
}

}  // namespace

void TSCHCacheExporter::CreateLibraryFromProject(const std::vector<ComPtr<ISch_Component>>& placed, size_t first) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    const AnsiString reference = LibReferenceOf(placed[first].get());
    ComPtr<ISch_Component> copy = LibraryCopy(placed[first].get());
    if (!copy) return;
    try {
        // A part of several gates: each gate's drawing from a placement
        // that shows it, when the first placement does not hold it.
        for (size_t j = first + 1; j < placed.size(); ++j) {
            if (!SameText(LibReferenceOf(placed[j].get()), reference)) continue;
            int32_t part = 0;
            OleCheck(placed[j]->GetState_CurrentPartID(part));
            if (part <= 0 || HoldsPart(copy.get(), part)) continue;
            ComPtr<ISch_Component> other = LibraryCopy(placed[j].get());
            if (!other) continue;
            for (auto& child : ChildrenOf(other.get())) {
                int32_t owner = 0;
                OleCheck(child->GetState_OwnerPartId(owner));
                if (owner == part) OleCheck(copy->AddSchObject(child.get()));
            }
            if (server) server->DestroySchObject(other.get());
        }
        OleCheck(copy->SetState_CurrentPartID(1));
        std::unique_ptr<TSCHCommonExporter> exporter;
        if (TSCHLibraryExporter::IsSymbol(copy.get()))
            exporter = std::make_unique<TSCHLibrarySymbolExporter>(
                FDesign, TSCHLibraryExporter::GetSymbolType(copy.get()), copy.get(), nullptr);
        else
            exporter = std::make_unique<TSCHLibraryComponentExporter>(FDesign, copy.get(), nullptr);
        exporter->Export();
    } catch (...) {
        if (server) server->DestroySchObject(copy.get());
        throw;
    }
    if (server) server->DestroySchObject(copy.get());
}

void TSCHCacheExporter::Export() {
    // The parts placed on this project's own sheets, whatever sheet the
    // schematic server has current.
    std::vector<ComPtr<ISch_Component>> placed;
    for (auto& d : Documents(FProject.get(), "SCH"))
        if (ComPtr<ISch_Document> sheet = OpenSchDocument(FullPath(d.get()), FOpened); sheet && !sheet.as<ISch_Lib>())
            PlacedParts(sheet.get(), placed);
    std::vector<AnsiString> names;
    for (auto& c : placed) names.push_back(LibReferenceOf(c.get()));
    // Where each placed reference comes from: the first project library
    // that holds it, else its first placement.
    struct Source {
        AnsiString key;                       // the reference without its letter case
        TSCHLibraryExporter* library;         // the project library that holds it, or none
        ComPtr<ISch_Component> component;     // its component there
        size_t placement;                     // else its first placement
    };
    std::vector<Source> sources;
    std::set<AnsiString> taken;
    std::vector<std::unique_ptr<TSCHLibraryExporter>> libraries;
    for (auto& d : Documents(FProject.get(), "SCHLIB")) {
        auto library = std::make_unique<TSCHLibraryExporter>(FDesign, FullPath(d.get()));
        if (!library->HasLibrary()) {
            if (!OpenSchDocument(FullPath(d.get()), FOpened)) continue;
            library = std::make_unique<TSCHLibraryExporter>(FDesign, FullPath(d.get()));
        }
        std::set<AnsiString> own;
        for (auto& c : library->Components()) {
            const AnsiString reference = LibReferenceOf(c.get());
            if (!Contains(names, reference)) continue;
            const AnsiString key = DboFoldCase(reference);
            if (!own.insert(key).second) {
                ExportLog().Add("Part " + reference + " of " + FullPath(d.get()) +
                                ": a second component of that name not written (a Capture library holds one)");
                continue;
            }
            if (taken.insert(key).second) sources.push_back({key, library.get(), c, 0});
        }
        libraries.push_back(std::move(library));
    }
    // Every placed part that no project library holds goes out as it is placed.
    for (size_t i = 0; i < placed.size(); ++i) {
        int32_t kind = 0;
        OleCheck(placed[i]->GetState_ComponentKind(kind));
        // Title blocks take their symbols from the libraries; a drawing
        // with pins is a part of its own.
        if (kind == 2 && !IsJoiningSymbol(placed[i].get())) continue;
        const AnsiString& reference = names[i];
        if (reference.empty()) continue;
        const AnsiString key = DboFoldCase(reference);
        if (taken.insert(key).second) sources.push_back({key, nullptr, nullptr, i});
    }
    // All of them in the order of their names, the order the cache keeps
    // them in and a re-imported library hands them back, whatever their
    // source: a design exported again then writes its texts in the same order.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.key < b.key; });
    FontTableManager().Reset();
    for (const Source& source : sources) {
        if (source.library) source.library->ExportComponent(source.component.get());
        else CreateLibraryFromProject(placed, source.placement);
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
    TSCHHierarchyExporter(FDesign, FSheets).Export();
    ExportFonts(FDesign->GetLib()->Fonts);
    CloseOpened();
}
