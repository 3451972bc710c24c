/*
 * Connects the host to the DxDesigner importer: it reports the kind of a folder, creates importer
 * files and runs imports. Paths from the host pass through DxFolderPath first, and the folder
 * tests of the import interface then decide what they are. ImportFile either opens the wizard with
 * the folder already added or, in test mode, runs the whole import here and leaves a log. The
 * host-facing methods do their work inside SafeCall and return its HRESULT.
 */
#include "ImporterController_DxDesigner.h"

#include "DxDesignerTranslator.h"
#include "Form_ImporterWizard.h"
#include "ImportInterface_DxDesigner.h"
#include "InterfaceAdapters_DxDesigner.h"
#include "LogReport.h"
#include "ImporterObject.h"
#include "ProjectManager.h"
#include "RT_DocumentUtils.h"
#include "RT_ImportHostServices.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"
#include "SysUtils.h"

namespace {

const char* KindName(uint8_t kind) { return kind == dxProjectFolder ? "DxDesigner_SCH" : "DxDesigner_SCHLIB"; }

// The folder path with its last element's extension changed (a dot inside
// the last element is replaced from the last dot on).
AnsiString FolderWithExtension(const AnsiString& folder, const AnsiString& extension) {
    // The dot counts only after the last slash: with ".LOG", "/work/amp.v2" becomes
    // "/work/amp.LOG", while "/work.d/amp" becomes "/work.d/amp.LOG". The folder must come without
    // a trailing slash, or the extension would form a name of its own inside it.
    const size_t slash = folder.rfind('/');
    const size_t dot = folder.rfind('.');
    if (dot != AnsiString::npos && (slash == AnsiString::npos || dot > slash)) return folder.substr(0, dot) + extension;
    return folder + extension;
}

// The import without a window: analyse, open a project beside the folder,
// import into the folder's parent, write the ".LOG" and add it.
void ImportWithoutWindow(const AnsiString& folder) {
    std::unique_ptr<TDxDesignerFile> file = CreateDxDesignerFile(folder);
    // A path that is no DxDesigner folder ends the run quietly, with no project file and no log.
    if (!file || file->Kind > dxLibraryFolder) return;
    ComPtr<IHandler_Status> status(new TZYPStatusBarHandler);
    file->Analyze(status.get());
    const AnsiString projectPath = FolderWithExtension(folder, "." + DxDefaultExtension("PCBPROJECT"));
    // The project file is created before the workspace is asked to open it by this path.
    CreateEmptyFile(projectPath, true);
    ComPtr<IProject> project;
    // Without a workspace the project stays null. The import still runs and the log is still
    // written, but it is not added to a project.
    if (ComPtr<IWorkspace> workspace = GetWorkspace())
        project = ComFetch<IProject>(
            [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });
    TLogReport report(ExtractFileName(projectPath));
    ComPtr<ILogReport> log;
    DxDesignerObjectManager().GetInterface(&report, log);
    ComPtr<ILogSection> section = ComFetch<ILogSection>([&](ILogSection*& s) {
        return log->AddSection(AnsiToWide("Document - " + ExtractLastFolderName(folder)), s);
    });
    // A failed import still leaves its log; the failure goes on to the caller.
    AnsiString failure;
    try {
        file->Import(status.get(), section.get(), ExtractFilePath(folder), project.get());
    } catch (const std::exception& e) {
        failure = e.what();
        if (section) OleCheck(section->AddText(cLogError, AnsiToWide("Import failed: " + failure)));
    }
    const AnsiString logPath = FolderWithExtension(folder, ".LOG");
    // Saved after the catch block, so the log contains the failure line, and before the project is
    // given its path.
    report.SaveToFile(logPath);
    if (project) {
        OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
        SaveProjectDocument(project.get(), true);
    }
    // Thrown last, once log and project are saved. Only the message text survives, not the
    // original exception type.
    if (!failure.empty()) throw Exception(failure);
}

}  // namespace

// Turns "/work/amp//" into "/work/amp" but leaves a lone "/" as it is. FolderWithExtension depends
// on this form.
AnsiString DxFolderPath(const WideString& fileName) {
    AnsiString path = WideToAnsiString(fileName);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

TImporterController_DxDesigner::TImporterController_DxDesigner()
    : TImporterController("DxDesigner", "DxDesigner Designs and Libraries Files") {
    AddDocKind("DxDesigner_SCH", "DxDesigner Designs");
    AddDocKind("DxDesigner_SCHLIB", "DxDesigner Libraries");
}

TCustomForm* TImporterController_DxDesigner::CreateWizardForm(int32_t mode) {
    return CreateDxDesignerWizardForm(mode);
}

HRESULT TImporterController_DxDesigner::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        uint8_t folderKind = 0;
        // For any other path the kind stays empty, which is not reported as an error.
        if (GetDxDesignerFolderKind(DxFolderPath(fileName), folderKind)) kind = AnsiToWide(KindName(folderKind));
    });
}

HRESULT TImporterController_DxDesigner::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        uint8_t folderKind = 0;
        result = GetDxDesignerFolderKind(DxFolderPath(fileName), folderKind);
    });
}

HRESULT TImporterController_DxDesigner::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        const AnsiString folder = DxFolderPath(fileName);
        if (IsTestModeOn()) {
            ImportWithoutWindow(folder);
            return;
        }
        // The wizard with its welcome page, holding the folder as a design
        // or library folder; shown only when it took the folder.
        std::unique_ptr<TImporterWizardForm> wizard(CreateDxDesignerWizardForm(1));
        uint8_t kind = 0;
        // The folder may be of neither kind; then nothing is added, both counts stay 0 and the
        // wizard is destroyed unseen.
        if (GetDxDesignerFolderKind(folder, kind)) {
            if (kind == dxProjectFolder) wizard->AddDesignFolder(folder);
            else wizard->AddLibraryFolder(folder);
        }
        if (wizard->GetDesignFolderCount() + wizard->GetLibraryFolderCount() > 0) wizard->ShowModal();
    });
}

HRESULT TImporterController_DxDesigner::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TDxDesignerFile> created = CreateDxDesignerFile(DxFolderPath(fileName));
        // The unique_ptr gives up the object only once an interface to it was obtained. Otherwise
        // it deletes the object and file stays nullptr.
        if (created && DxDesignerObjectManager().GetInterface(created.get(), file)) created.release();
    });
}
