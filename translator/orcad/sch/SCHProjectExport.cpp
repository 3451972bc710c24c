// A host project as a Capture design: one view of one page per sheet.
#include "FontTableManager.h"
#include "PageNameManager.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

AnsiString A(const WideString& s) { return WideToAnsiString(s); }

// The schematic document open on that file, opened through the host when it
// is not open yet; none when it does not open as one.
ComPtr<ISch_Document> OpenSchDocument(const AnsiString& path) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    auto find = [&] {
        return ComFetch<ISch_Document>(
            [&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); });
    };
    if (ComPtr<ISch_Document> open = find()) return open;
    if (ComPtr<IClient> client = GetClient()) {
        IServerDocument* raw = nullptr;
        if (SUCCEEDED(client->OpenDocument(u"SCH", AnsiToWide(path), raw))) ComPtr<IServerDocument>::attach(raw);
    }
    return find();
}

}  // namespace

TSCHProjectExporter::TSCHProjectExporter(TDboDesign* design, IProject* project)
    : TSCHExporter(design), FProject(project), FPageNames(std::make_unique<TPageNameManager>()) {}

TSCHProjectExporter::~TSCHProjectExporter() = default;

void TSCHProjectExporter::Export() {
    if (!FProject) return;
    int32_t count = 0;
    OleCheck(FProject->GetDocumentCount(count));
    if (count == 0) return;
    FontTableManager().Reset();
    CompileWorkspaceProject();
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> document =
            ComFetch<IDocument>([&](IDocument*& d) { return FProject->GetDocument(i, d); });
        if (!document) continue;
        WideString kind, path;
        OleCheck(document->GetDocumentKind(kind));
        if (!SameText(A(kind), "SCH")) continue;
        OleCheck(document->GetFullPath(path));
        ComPtr<ISch_Document> sheet = OpenSchDocument(A(path));
        if (!sheet || sheet.as<ISch_Lib>()) continue;
        auto* page = new TDboPage(FDesign);
        auto exporter = std::make_unique<TSCHSheetExporter>(FDesign, page, *FPageNames, sheet.get());
        auto* view = new TDboViewDirEntry(FDesign);
        // The page-name manager makes each name unique, so two sheets of one
        // file name in different folders become two views.
        view->Name = page->PageName;
        view->Schematics.ViewName = page->PageName;
        view->Schematics.AddPage(page);
        FDesign->AddView(view);
        if (FDesign->GetLib()->RootViewName.empty()) FDesign->GetLib()->RootViewName = view->Name;
        FSheets.push_back(std::move(exporter));
    }
    for (auto& sheet : FSheets) sheet->Export();
    ExportFonts(FDesign->GetLib()->Fonts);
}
