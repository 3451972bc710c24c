/*
 * Answers the host's calls about one source file by the kind GetCADSTARFileKind gives it, and
 * starts the import. ImportFile either shows the wizard or, in test mode, hands over to
 * ImportDirectly, which takes a TCsFile from analysis to a saved project and log.
 * CreateImporterFile and ImportDirectly both use the shared adapter manager, so
 * StartCorbelObjectManager has to run before them.
 */
#include "CsImporterController.h"

#include "CsImporterFile.h"
#include "CsWizardForm.h"
#include "LogReport.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "SysUtils.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

AnsiString ProjectExtension() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(u"PCBPROJECT", extension));
    return extension.empty() ? AnsiString("PrjPcb") : WideToAnsiString(extension);
}

// Holds only while the importable kinds lie side by side between these two constants; CreateCsFile
// needs a case for each of them.
bool IsImportableKind(int kind) { return kind >= cfkPcbLibrary && kind <= cfkPartsLibrary; }

}  // namespace

TAdaptedObjectManager& CorbelObjectManager() {
    if (!gManager) throw Exception("The CADSTAR importer is not started");
    return *gManager;
}

void StartCorbelObjectManager() {
    if (gManager) return;
    gManager = new TMappedAdaptedObjectManager;
    MapLogReportAdapters<CorbelObjectManager>(*gManager);
    gManager->Map<TImporterFile, TImporterFileAdapter>();
}

// Clearing the pointer makes CorbelObjectManager throw after the stop and lets a later start build
// a new manager.
void StopCorbelObjectManager() {
    delete gManager;
    gManager = nullptr;
}

TImporterController_CADSTAR::TImporterController_CADSTAR()
    : TImporterController("CADSTAR", "CADSTAR Designs and Libraries") {
    // GetDocKindOfFile answers with this same name, so the two change together.
    AddDocKind("CADSTAR_File", "CADSTAR Files (*.CSA, *.CPA, *.LIB)");
}

HRESULT TImporterController_CADSTAR::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        bool can = false;
        OleCheck(CanImportFile(fileName, can));
        if (can) kind = u"CADSTAR_File";
    });
}

// Schematic libraries and parts libraries answer true as well, although their IsValid raises: they
// import through the wizard.
HRESULT TImporterController_CADSTAR::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] { result = IsImportableKind(GetCADSTARFileKind(WideToAnsiString(fileName))); });
}

HRESULT TImporterController_CADSTAR::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TCsFile> made = CreateCsFile(WideToAnsiString(fileName));
        // Ownership passes on only when the interface was handed out; otherwise the unique_ptr
        // deletes the object on return. A kind without an import file raises nothing and leaves
        // file null.
        if (made && CorbelObjectManager().GetInterface(made.get(), file)) made.release();
    });
}

HRESULT TImporterController_CADSTAR::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        const AnsiString path = WideToAnsiString(fileName);
        if (IsTestModeOn()) {
            ImportDirectly(path);
            return;
        }
        // The wizard opens on its welcome page with the file listed, when a
        // page takes its kind.
        std::unique_ptr<TImporterWizardFormCadstar> wizard(CreateCadstarWizardForm(1));
        if (!wizard->AddLibraryFile(path) && !wizard->AddDesignFile(path)) return;
        wizard->ShowModal();
    });
}

TCustomForm* TImporterController_CADSTAR::CreateWizardForm(int32_t mode) { return CreateCadstarWizardForm(mode); }

void TImporterController_CADSTAR::ImportDirectly(const AnsiString& fileName) {
    const int kind = GetCADSTARFileKind(fileName);
    if (kind != cfkPcbLibrary && kind != cfkPcbLayout && kind != cfkSchDesign) return;
    std::unique_ptr<TCsFile> file = CreateCsFile(fileName);
    if (!file) return;
    // A kind that has no road of its own yet makes nothing here either.
    try {
        if (!file->IsValid()) return;
    } catch (const std::exception&) {
        return;
    }
    // Analysis comes before the first write, so an exception here leaves no folder behind.
    file->Analyze(nullptr);

    // A fresh folder of its own, so that nothing beside the source (an
    // earlier import included) is ever written over.
    const AnsiString base = ChangeFileExt(ExtractFileName(fileName), "");
    const AnsiString folder =
        IncludeTrailingPathDelimiter(CreateImportedFolder(ExtractFilePath(fileName), base, false));
    // For board.cpa and the extension PrjPcb this is board.PrjPcb in the new folder, and the log
    // beside it becomes board.LOG.
    const AnsiString projectPath = folder + base + "." + ProjectExtension();
    if (!CreateEmptyFile(projectPath, false)) throw Exception("Cannot create the project " + projectPath);
    ComPtr<IProject> project;
    // With no workspace, project stays null: the documents are still written to the folder but
    // join no project.
    if (ComPtr<IWorkspace> workspace = GetWorkspace())
        project = ComFetch<IProject>(
            [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });

    TLogReport report(ExtractFileName(projectPath));
    ComPtr<ILogSection> section;
    if (!CorbelObjectManager().GetInterface(report.AddSection("Document - " + ExtractFileName(fileName)), section))
        throw Exception("The log section of " + fileName + " has no interface");
    file->Import(nullptr, section.get(), folder, project.get());

    const AnsiString logPath = ChangeFileExt(projectPath, ".LOG");
    // A failed save of the log is raised only after the project is saved, so the imported
    // documents stay in it. The log joins the project only when it was written.
    const bool logSaved = report.SaveToFile(logPath);
    if (logSaved && project) OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
    SaveProjectDocument(project.get(), true);
    if (!logSaved) throw Exception("The log report " + logPath + " could not be written");
}
