/*
 * Answers requests about OrCAD files by giving the file name to CreateOrcadFile, which yields a
 * loader object or null, and asking that object for its kind, its interface or its import.
 * ImportFile branches on the host's test mode: the direct path analyses the file, builds a project
 * folder, imports and writes a log, while the other path opens the wizard with the file listed.
 * ImportFileToFolder writes into a folder chosen by the caller instead. The file operations of the
 * interface run inside SafeCall, which supplies their HRESULT, while the helpers and private
 * methods report trouble by throwing.
 */
#include "OrcadImporterController.h"

#include <memory>

#include "ExternalForm.h"
#include "ImporterObject.h"
#include "LogReport.h"
#include "OrcadFiles.h"
#include "OrcadWizardForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "StatusHandler.h"

namespace {

// Gives the caller ownership of a new loader object, or null when the file is not recognised;
// nothing is remembered between two questions about the same file.
std::unique_ptr<TOrcadFile> ProbeFile(const WideString& fileName) {
    return std::unique_ptr<TOrcadFile>(CreateOrcadFile(WideToAnsiString(fileName)));
}

// The result carries no leading dot, as the fallback shows; the caller puts the dot in. Without a
// client, or with an empty answer, projects get PrjPcb.
AnsiString ProjectExtension() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(u"PCBPROJECT", extension));
    return extension.empty() ? AnsiString("PrjPcb") : WideToAnsiString(extension);
}

ComPtr<ILogSection> AddLogSection(TLogReport& report, const AnsiString& name) {
    ComPtr<ILogSection> section;
    if (!OrcadImporterManager().GetInterface(report.AddSection(name), section))
        throw Exception("The log section " + name + " has no interface");
    return section;
}

}  // namespace

TImporterController_Orcad::TImporterController_Orcad()
    : TImporterController("Orcad", "Orcad Designs and Libraries Files") {
    AddDocKind("ORCAD7_DSN", "Orcad Designs (*.DSN)");
    AddDocKind("ORCAD7_MAX", "Orcad PCB (*.MAX)");
    AddDocKind("ORCAD7_OLB", "Orcad Design Libraries (*.OLB)");
    AddDocKind("ORCAD7_LLB", "Orcad PCB Libraries (*.LLB)");
}

// IUnknown is answered through the TImporterController base, as is IImporterController, so that a
// client comparing IUnknown pointers sees one object although the class has two interface bases.
HRESULT TImporterController_Orcad::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IOrcadImporterController::IID) *out = static_cast<IOrcadImporterController*>(this);
    else if (iid == IImporterController::IID || iid == IUnknown::IID)
        *out = static_cast<IImporterController*>(static_cast<TImporterController*>(this));
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// An unrecognised file raises nothing here; the caller sees it from kind staying empty.
HRESULT TImporterController_Orcad::GetDocKindOfFile(const WideString& fileName, WideString& kind) {
    kind.clear();
    return SafeCall([&] {
        if (auto file = ProbeFile(fileName)) kind = AnsiToWide(OrcadDocKindName(file->Kind));
    });
}

HRESULT TImporterController_Orcad::CanImportFile(const WideString& fileName, bool& result) {
    result = false;
    return SafeCall([&] {
        result = ProbeFile(fileName) != nullptr;
        // The reason of a refusal that says more than "not recognised" is
        // left as the thread's error information for the caller.
        if (!result)
            if (const AnsiString reason = OrcadRefusalReason(WideToAnsiString(fileName)); !reason.empty())
                RefuseFile(reason);
    });
}

HRESULT TImporterController_Orcad::CreateImporterFile(const WideString& fileName, IImporterFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TOrcadFile> orcad = ProbeFile(fileName);
        // The loader is released to the caller's interface pointer only once that pointer was
        // obtained; otherwise the unique_ptr deletes it.
        if (orcad && OrcadImporterManager().GetInterface(orcad.get(), file)) orcad.release();
    });
}

HRESULT TImporterController_Orcad::ImportFile(const WideString& fileName) {
    return SafeCall([&] {
        if (IsTestModeOn()) ImportDirectly(WideToAnsiString(fileName));
        else ImportWithWizard(WideToAnsiString(fileName));
    });
}

TCustomForm* TImporterController_Orcad::CreateWizardForm(int32_t mode) { return CreateOrcadWizardForm(mode); }

void TImporterController_Orcad::ImportWithWizard(const AnsiString& fileName) {
    std::unique_ptr<TImporterWizardFormOrcad> wizard(CreateOrcadWizardForm(1));
    {
        // The probe only tells the list; the wizard makes its own file.
        std::unique_ptr<TOrcadFile> probe(CreateOrcadFile(fileName));
        if (!probe) return;
        if (probe->Kind == cOrcadKindDSN || probe->Kind == cOrcadKindMAX) wizard->AddDesignFile(fileName);
        else wizard->AddLibraryFile(fileName);
    }
    // A file the wizard refused leaves both counts at 0, and then no empty wizard appears.
    if (wizard->DesignCount() + wizard->LibraryCount() > 0) wizard->ShowModal();
}

void TImporterController_Orcad::ImportDirectly(const AnsiString& fileName) {
    std::unique_ptr<TOrcadFile> file(CreateOrcadFile(fileName));
    if (!file) return;
    ComPtr<IHandler_Status> status = NewStatusBarHandler();
    file->Analyze(status.get());

    // A fresh folder of its own, so that an earlier import or anything else
    // beside the source is never written over.
    const AnsiString base = ChangeFileExt(ExtractFileName(fileName), "");
    const AnsiString folder = IncludeTrailingPathDelimiter(CreateImportedFolder(ExtractFilePath(fileName), base, false));
    // For amp.max, base is amp and, with the fallback extension, the project is amp.PrjPcb inside
    // the new folder; the log becomes amp.LOG beside it.
    const AnsiString projectPath = folder + base + "." + ProjectExtension();
    if (!CreateEmptyFile(projectPath, false)) throw Exception("Cannot create the project " + projectPath);
    ComPtr<IProject> project;
    if (ComPtr<IWorkspace> workspace = GetWorkspace())
        project = ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectPath), 1, p); });

    TLogReport report(ExtractFileName(projectPath));
    ComPtr<ILogSection> section = AddLogSection(report, "Document - " + ExtractFileName(fileName));
    file->Import(status.get(), section.get(), folder, project.get());

    const AnsiString logPath = ChangeFileExt(projectPath, ".LOG");
    const bool logSaved = report.SaveToFile(logPath);
    if (logSaved && project) OleCheck(project->AddGeneratedDocument(AnsiToWide(logPath)));
    // The project is saved after the log was added, so that the saved project lists it; a log that
    // could not be written is reported last, when the import itself is already finished.
    SaveProjectDocument(project.get(), true);
    if (!logSaved) throw Exception("The log report " + logPath + " could not be written");
}

HRESULT TImporterController_Orcad::ImportFileToFolder(const WideString& fileName, const WideString& folder,
                                                      WideString& message) {
    message.clear();
    return SafeCall([&] {
        ComPtr<IProject> project;
        if (ComPtr<IWorkspace> workspace = GetWorkspace())
            project = ComFetch<IProject>([&](IProject*& p) { return workspace->GetProjectByPath(WideString(), p); });
        WideString projectName;
        if (project) OleCheck(project->GetProjectName(projectName));
        TLogReport report(WideToAnsiString(projectName));
        ComPtr<ILogSection> section = AddLogSection(report, "Dummy");
        ComPtr<IHandler_Status> status = NewStatusHandler();

        const AnsiString path = WideToAnsiString(fileName);
        std::unique_ptr<TOrcadFile> file(CreateOrcadFile(path));
        // An unrecognised file is reported in message rather than by an exception, so a client has
        // to look at message as well as at the HRESULT.
        if (!file) {
            message = AnsiToWide(QuotedStr(path) + " is not a valid Orcad File.");
            return;
        }
        // A board's layer map is filled by its analysis.
        if (file->Kind == cOrcadKindMAX || file->Kind == cOrcadKindLLB) file->Analyze(status.get());
        file->Import(status.get(), section.get(), WideToAnsiString(folder), project.get());
    });
}
