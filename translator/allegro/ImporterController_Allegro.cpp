/*
 * Decides which files the Allegro importer takes and runs their import, through the wizard or
 * straight into a new project. A design is recognised by opening it: CreateAllegroFile must return
 * an object whose document kind is below 2. The HRESULT methods do their work inside SafeCall, so
 * the helpers they call report trouble by throwing. InitAllegroObjectManager has to run before
 * CreateImporterFile or ImportDirectly, which get their interfaces from the adapters it maps.
 */
#include "ImporterController_Allegro.h"

#include <memory>

#include "AllegroImporterFile.h"
#include "ImporterObject.h"
#include "ImporterWizardForm_Allegro.h"
#include "LogReport.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"

namespace {

TMappedAdaptedObjectManager* gManager = nullptr;

// Returns the extension without its dot, which ImportDirectly puts in. "PrjPcb" stands in when
// there is no client or the client names no extension; a failed call throws through OleCheck
// instead.
AnsiString ProjectExtension() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(u"PCBPROJECT", extension));
    return extension.empty() ? AnsiString("PrjPcb") : WideToAnsiString(extension);
}

}  // namespace

TAdaptedObjectManager& AllegroObjectManager() { return *gManager; }

void InitAllegroObjectManager() {
    gManager = new TMappedAdaptedObjectManager;
    gManager->Map<TImporterFile, TImporterFileAdapter>();
    gManager->Map<TAllegroFile, TAllegroFileAdapter>();
    MapLogReportAdapters<AllegroObjectManager>(*gManager);
}

void FinalizeAllegroObjectManager() {
    delete gManager;
    gManager = nullptr;
}

TImporterController_Allegro::TImporterController_Allegro()
    : TImporterController("AllegroPCB", "Allegro Design Files") {
    AddDocKind("Allegro_PCB", "Allegro PCB (*.brd)");
    AddDocKind("Allegro_PCB", "Allegro PCB (*.alg)");
}

HRESULT TImporterController_Allegro::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        if (auto file = CreateAllegroFile(WideToAnsiString(fileName)); file && file->GetDocumentKind() <= 1)
            kind = u"Allegro_PCB";
    });
}

HRESULT TImporterController_Allegro::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        const AnsiString path = WideToAnsiString(fileName);
        auto file = CreateAllegroFile(path);
        // An extract under a ".txt" name is taken only to be refused with
        // its reason (IsValid), so that the user learns what to do.
        result = (file && file->GetDocumentKind() < 2) || !AllegroTextExtractReason(path).empty();
    });
}

HRESULT TImporterController_Allegro::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TAllegroPCBFile> allegro = CreateAllegroFile(WideToAnsiString(fileName));
        // Covers files CreateAllegroFile turns down, so that a refused file can still reach the
        // caller as an object. If this gives null too, file stays null.
        if (!allegro) allegro = CreateRefusedAllegroFile(WideToAnsiString(fileName));
        // The unique_ptr lets go of the object once the interface has been obtained; if
        // GetInterface fails, it still deletes the object.
        if (allegro && AllegroObjectManager().GetInterface(allegro.get(), file)) allegro.release();
    });
}

HRESULT TImporterController_Allegro::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        if (IsTestModeOn()) ImportDirectly(WideToAnsiString(fileName));
        else ImportWithWizard(WideToAnsiString(fileName));
    });
}

TCustomForm* TImporterController_Allegro::CreateWizardForm(int32_t mode) { return CreateAllegroWizardForm(mode); }

void TImporterController_Allegro::ImportWithWizard(const AnsiString& fileName) {
    std::unique_ptr<TImporterWizardFormAllegro> wizard(CreateAllegroWizardForm(1));
    {
        // The probe only tells whether to list the file; the wizard makes
        // its own design.
        std::unique_ptr<TAllegroPCBFile> probe = CreateAllegroFile(fileName);
        if (probe && probe->GetDocumentKind() < 2) wizard->AddDesign(fileName);
        else if (const AnsiString reason = AllegroTextExtractReason(fileName); !reason.empty())
            ShowErrorMessage(reason);
    }
    // With no design listed there is nothing to import, so the wizard is destroyed without having
    // been shown.
    if (wizard->GetDesignCount() > 0) wizard->ShowModal();
}

void TImporterController_Allegro::ImportDirectly(const AnsiString& fileName) {
    std::unique_ptr<TAllegroPCBFile> file = CreateAllegroFile(fileName);
    // The reason is thrown only if no design could be made. A file with neither a design nor a
    // reason falls through to the next test and is left without a message.
    if (const AnsiString reason = AllegroTextExtractReason(fileName); !file && !reason.empty()) throw Exception(reason);
    if (!file || file->GetDocumentKind() >= 2) return;
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    file->Analyze(status.get());

    // A fresh folder of its own: nothing beside the source (an earlier
    // import, the user's own project) is ever written over.
    const AnsiString base = ChangeFileExt(ExtractFileName(fileName), "");
    const AnsiString folder = IncludeTrailingPathDelimiter(CreateImportedFolder(ExtractFilePath(fileName), base, false));
    // With "board.brd" as the source and the fallback extension, base is "board" and the project
    // is "board.PrjPcb" in the new folder.
    const AnsiString projectPath = folder + base + "." + ProjectExtension();
    // The file is created first so that OpenProjectByPath has something to open.
    if (!CreateEmptyFile(projectPath, false)) throw Exception("Cannot create the project " + projectPath);
    // Stays null when there is no workspace; the import still runs, and the log is then not added
    // to a project.
    ComPtr<IProject> project;
    if (ComPtr<IWorkspace> workspace = GetWorkspace())
        project = ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });

    TLogReport report(ExtractFileName(projectPath));
    ComPtr<ILogSection> section;
    if (!AllegroObjectManager().GetInterface(report.AddSection("Document - " + ExtractFileName(fileName)), section))
        throw Exception("The log section has no interface");
    // A failed import is said in its section, and the log is saved with it.
    std::exception_ptr failure;
    try {
        file->Import(status.get(), section.get(), folder, project.get());
    } catch (const std::exception&) {
        // Held rather than rethrown at once, so that the log is written and the project saved
        // before the caller sees the failure.
        failure = std::current_exception();
        OleCheck(section->AddText(cLogError, AnsiToWide("Import failed: " + FailureReason(failure))));
    }
    section = nullptr;

    const AnsiString logPath = ChangeFileExt(projectPath, ".LOG");
    const bool logSaved = report.SaveToFile(logPath);
    if (logSaved && project) OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
    SaveProjectDocument(project.get(), true);
    // Tested before the held failure: if both the import and the log went wrong, this is the
    // exception that leaves the method.
    if (!logSaved) throw Exception("The log report " + logPath + " could not be written");
    if (failure) std::rethrow_exception(failure);
}
