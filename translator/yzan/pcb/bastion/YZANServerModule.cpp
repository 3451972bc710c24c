/*
 * Serves the plug-in's shared objects to the host and to its own code, and runs the two processes
 * that import from Y-ZAN files. The services that return something clear their output first and do
 * the work inside SafeCall, so a failure leaves null or false behind. A new object is held by a
 * unique_ptr until GetInterface has answered; from then on the caller owns it and hands it back
 * through the matching Free or Destroy method. Work on schematic files goes to functions in
 * Libraries, which the module publishes for other code while it lives. The library process settles
 * file, options and target document in that order before it imports.
 */
#include "YZANServerModule.h"

#include "RT_ClientAPI.h"
#include "RT_CommandLauncher.h"
#include "RT_DocumentUtils.h"
#include "RT_ImportHostServices.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "StatusHandler.h"
#include "YZANAdapters.h"
#include "YZANFileAdapters.h"
#include "YZANFileObjects.h"
#include "YZANFileStructure.h"
#include "YZANLogReport.h"
#include "YZANRecognise.h"
#include "YZANImport.h"
#include "YZANWizardForm.h"

namespace {

// A null parameter string counts as no parameters. The present flag tells a missing parameter from
// one given with an empty value.
AnsiString Parameter(const char* parameters, const char* name, bool& present) {
    AnsiString value;
    present = parameters && GetParameterFromString(parameters, name, value);
    return value;
}

// The host's file dialog for a library file; empty when cancelled or when
// the host has no such dialog.
AnsiString AskForLibraryFile(const AnsiString& current) {
    AnsiString answer;
    try {
        answer = RunProcessWithBuffer("Client:RunCommonDialog",
                                      "Dialog=FileOpenSave|Mode=0|Prompt=YZAN ASCII Lib File|DocumentType=All|"
                                      "FileType1=YZAN Library File (*.lia)|FileType2=All Files (*.*)|Path=" +
                                          current,
                                      4096);
    } catch (const std::exception&) {
        return AnsiString();
    }
    AnsiString result, path;
    if (!GetParameterFromString(answer.c_str(), "Result", result) || !SameText(result, "True")) return AnsiString();
    GetParameterFromString(answer.c_str(), "Path", path);
    return path;
}

// The PCB library document the process was started on (the document or a
// view of it); none for any other context.
ComPtr<IServerDocument> ContextLibraryDocument(IUnknown* context) {
    if (!context) return nullptr;
    ComPtr<IServerDocument> document;
    void* raw = nullptr;
    if (SUCCEEDED(context->QueryInterface(IServerDocument::IID, &raw)) && raw) {
        // QueryInterface has already counted a reference for the caller, so attach takes it over;
        // adding another here would leak the document.
        document = ComPtr<IServerDocument>::attach(static_cast<IServerDocument*>(raw));
    } else if (SUCCEEDED(context->QueryInterface(IServerDocumentView::IID, &raw)) && raw) {
        ComPtr<IServerDocumentView> view = ComPtr<IServerDocumentView>::attach(static_cast<IServerDocumentView*>(raw));
        document = ComFetch<IServerDocument>([&](IServerDocument*& d) { return view->GetOwnerDocument(d); });
    }
    WideString kind;
    // The kind is tested for a view's owner as well, so a schematic or board document gives none
    // and the caller makes a new library instead.
    if (!document || FAILED(document->GetKind(kind)) || !SameText(WideToAnsiString(kind), "PCBLib")) return nullptr;
    return document;
}

}  // namespace

TLoadYZANServerModule::TLoadYZANServerModule(IClient* client)
    : TServerModule(client, "LoadYZANPCB"), Libraries(std::make_unique<TYZANBoundLibraries>(GetHostSystemFolder())) {
    SetYZANBoundLibraries(Libraries.get());
}

TLoadYZANServerModule::~TLoadYZANServerModule() {
    // Clears the shared pointer only while it still names this module's libraries, so a module
    // created later keeps its own. This body runs before the Libraries member is destroyed, so the
    // pointer is not left dangling.
    if (YZANBoundLibraries() == Libraries.get()) SetYZANBoundLibraries(nullptr);
}

IUnknown* TLoadYZANServerModule::QueryInterfaceHook(REFIID iid) {
    // The cast picks the interface's own base within the module, whose address can differ from
    // that of the module. No reference is added here.
    if (iid == IYZANImporter_ServerInterface::IID) return static_cast<IYZANImporter_ServerInterface*>(this);
    return nullptr;
}

HRESULT TLoadYZANServerModule::GetPreference(IYZANImporter_Preference*& preference) {
    preference = nullptr;
    return SafeCall([&] {
        if (TYZANImptPreference* object = YZANImptPreference()) YZANObjectManager().GetInterface(object, preference);
    });
}

HRESULT TLoadYZANServerModule::NewStatusHandler(IHandler_Status*& handler) {
    handler = nullptr;
    return SafeCall([&] { handler = NewStatusBarHandler().detach(); });
}

HRESULT TLoadYZANServerModule::NewLogReport(const WideString& projectName, IYZANImporter_LogReport*& report) {
    report = nullptr;
    return SafeCall([&] {
        auto created = std::make_unique<yzan::TLogReport>(WideToAnsiString(projectName));
        // Ownership passes to the caller only once the interface is out; if GetInterface fails,
        // the unique_ptr still deletes the report.
        if (YZANObjectManager().GetInterface(created.get(), report)) created.release();
    });
}

HRESULT TLoadYZANServerModule::FreeLogReport(IYZANImporter_LogReport*& report) {
    return SafeCall([&] {
        if (!report) return;
        // The caller's pointer is cleared before anything can fail, so it cannot be used or freed
        // twice. The reference in held keeps the adapter alive while the report is deleted, and it
        // is released before OleCheck raises a failed GetObject.
        IYZANImporter_LogReport* held = report;
        report = nullptr;
        void* object = nullptr;
        const HRESULT hr = held->GetObject(object);
        if (SUCCEEDED(hr)) delete static_cast<yzan::TLogReport*>(object);  // detaches the adapter
        held->Release();
        OleCheck(hr);
    });
}

HRESULT TLoadYZANServerModule::NewAsciiFileStructure(const WideString& fileName,
                                                     IYZANImporter_AsciiFileStructure*& structure) {
    structure = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TAsciiFileStructure> built = BuildFileStructure(WideToAnsiString(fileName));
        if (YZANObjectManager().GetInterface(built.get(), structure)) built.release();
    });
}

HRESULT TLoadYZANServerModule::IsValidFile(const WideString& fileName, bool& valid) {
    valid = false;
    return SafeCall([&] {
        const AnsiString name = WideToAnsiString(fileName);
        // The tests run from left to right and stop at the first true, so the schematic loader is
        // asked only about files this plug-in does not take, and only when its function is bound.
        // A netlist passes neither of the first two tests.
        valid = IsYZANPcbDesignFile(name) || IsYZANLibraryFile(name) ||
                (Libraries->IsValidSCHDesign && Libraries->IsValidSCHDesign(fileName.c_str()));
    });
}

HRESULT TLoadYZANServerModule::ConstructAsciiFile(const WideString& fileName, IYZANImporter_AsciiFile*& file) {
    file = nullptr;
    return SafeCall([&] {
        std::unique_ptr<TYZANAsciiFile> created = CreateYZANFileObject(WideToAnsiString(fileName));
        // The schematic loader gets its turn only when this plug-in makes no object for the file.
        // An object that was made but gave no interface is deleted, and file stays null.
        if (created && YZANObjectManager().GetInterface(created.get(), file)) created.release();
        if (!created && !file && Libraries->ConstructAsciiFile) Libraries->ConstructAsciiFile(&file, fileName.c_str());
    });
}

HRESULT TLoadYZANServerModule::DestroyAsciiFile(IYZANImporter_AsciiFile*& file) {
    return SafeCall([&] {
        if (!file) return;
        uint8_t kind = 0;
        OleCheck(file->GetDocumentKind(kind));
        // Schematic files are the schematic loader's objects.
        if (kind != eYZANSchematic) DestroyYZANFileObject(file);
        else if (Libraries->DestroyAsciiFile) Libraries->DestroyAsciiFile(&file);
    });
}

HRESULT TLoadYZANServerModule::ObjectSupports(void* object, REFIID iid, IUnknown*& intf, bool& supported) {
    intf = nullptr;
    supported = false;
    return SafeCall([&] {
        // The schematic loader answers for its own objects; every other
        // object handed here is one of this plug-in's data objects.
        if (!object) return;
        // The loader must be asked first: the cast below takes any pointer for a TAdaptedObject
        // without a check, so a schematic object must not reach it.
        if (Libraries->ObjectSupports) {
            IUnknown* theirs = nullptr;
            if (Libraries->ObjectSupports(object, &iid, &theirs) && theirs) {
                intf = theirs;
                supported = true;
                return;
            }
        }
        void* answer = nullptr;
        supported = YZANObjectManager().GetInterface(static_cast<TAdaptedObject*>(object), iid, &answer) && answer;
        intf = static_cast<IUnknown*>(answer);
    });
}

HRESULT TLoadYZANServerModule::FreeObject(IYZANImporter_BasicObject*& object) {
    return SafeCall([&] {
        if (!object) return;
        ComPtr<IYZANImporter_AsciiFileStructure> structure = ComPtr<IYZANImporter_BasicObject>(object).as<IYZANImporter_AsciiFileStructure>();
        // The type is proved before the object is touched, because the delete below casts a void
        // pointer. The exception leaves the caller's pointer as it was.
        if (!structure) throw EInvalidOperation("Not a file structure of the Y-ZAN importer");
        IYZANImporter_BasicObject* held = object;
        object = nullptr;
        void* data = nullptr;
        const HRESULT hr = held->GetObject(data);
        if (SUCCEEDED(hr)) delete static_cast<TAsciiFileStructure*>(data);
        held->Release();
        OleCheck(hr);
    });
}

HRESULT TLoadYZANServerModule::GetBinaryFileInfo(const char* fileName, uint8_t& kind, uint8_t& format, bool& known) {
    kind = 0;
    format = 0;
    known = false;
    return SafeCall([&] { known = fileName && Libraries->BinaryFileInfo(fileName, kind, format); });
}

HRESULT TLoadYZANServerModule::TranslateBinToAscii(const char* source, const char* destination, bool& done) {
    done = false;
    return SafeCall([&] { done = source && destination && Libraries->Translate(source, destination); });
}

void TLoadYZANServerModule::RegisterCommands() {
    CommandLauncher->RegisterCommand("RunImporterDialog", RunImporterDialogProcess);
    CommandLauncher->RegisterCommand("LoadYZANPCBLibrary", LoadYZANPCBLibraryProcess);
}

void TLoadYZANServerModule::NewDocumentInstance(const WideString&, const WideString&,
                                                ComPtr<IServerDocument>& document) {
    document = nullptr;
}

// Without any file parameter the wizard opens empty for the user to fill.
void RunImporterDialogProcess(IUnknown*, char* parameters, int32_t) {
    std::unique_ptr<TImportOptionsFormPcb> wizard(CreateYZANWizardForm(1));
    TParameterList list;
    list.SetState_FromPChar(parameters);
    // Numbered from 0; the first missing number ends each series.
    bool given = false;
    for (const bool designs : {true, false}) {
        AnsiString fileName;
        // With YZANFilePath0, YZANFilePath1 and YZANFilePath3 given, the first two are added and
        // the loop ends at 2, so number 3 is not read. Library files are then counted from 0
        // again.
        for (int n = 0; list.GetState_ParameterAsString((designs ? "YZANFilePath" : "YZANLibPath") + IntToStr(n), fileName);
             ++n) {
            given = true;
            if (designs) wizard->AddDesignFile(fileName);
            else wizard->AddLibraryFile(fileName);
        }
    }
    // Files were named but none was taken: there is nothing to show.
    if (!given || wizard->DesignFileCount() + wizard->LibraryFileCount() > 0) wizard->ShowModal();
}

void LoadYZANPCBLibraryProcess(IUnknown* context, char* parameters, int32_t) {
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    ComPtr<IServerModule> pcb =
        ComFetch<IServerModule>([&](IServerModule*& m) { return client->GetServerModuleByName(u"PCB", m); });
    if (!pcb) return;

    bool present = false;
    AnsiString fileName = ShortString(Parameter(parameters, "FileName", present)).str();
    // The dialog appears when no name was given or its extension is not .LIA in any case.
    // Cancelling keeps the name as it was, and an empty one ends the process at the FileExists
    // test below.
    if (!present || UpperCase(ExtractFileExt(fileName)) != ".LIA") {
        const AnsiString chosen = AskForLibraryFile(fileName);
        if (!chosen.empty()) fileName = chosen;
    }
    const AnsiString projectPath = Parameter(parameters, "ProjectPath", present);
    AnsiString libraryPath = Parameter(parameters, "PCBLibPath", present);
    const AnsiString dialogs = Parameter(parameters, "RunLoadOptionsDialog", present);
    // Each Parameter call overwrites present, so this must directly follow the lookup of
    // RunLoadOptionsDialog. Dialogs stay on unless the value is False, in any case; a missing
    // parameter leaves them on.
    DialogsEnabled = !(present && SameText(dialogs, "False"));
    if (fileName.empty() || !FileExists(fileName)) return;
    // Leaving the options dialog ends the process before a project is opened or a document is
    // made.
    if (!RunLoadingOptionsDialog(false, AnsiString())) return;
    ComPtr<IProject> project = projectPath.empty() ? nullptr : OpenTargetProject(projectPath);

    // A library document the process was started on takes the import and
    // stays open for the user to save.
    ComPtr<IServerDocument> document = ContextLibraryDocument(context);
    const bool made = !document;
    AnsiString note;
    if (document) {
        WideString path;
        OleCheck(document->GetFileName(path));
        // The open document's own path replaces PCBLibPath, so the project below receives the
        // library that took the import.
        libraryPath = WideToAnsiString(path);
    } else {
        // Without a path the library goes beside the file; an existing file
        // is never written over: the library takes the next free name.
        if (libraryPath.empty()) libraryPath = ChangeFileExt(fileName, "." + DefaultExtension("PCBLIB"));
        const AnsiString wanted = libraryPath;
        libraryPath = UniqueDocumentPath(ExtractFilePath(wanted), ExtractFileName(wanted), nullptr);
        // The note is filled only when the wanted name was taken, and goes to the import along
        // with the file.
        if (libraryPath != wanted) note = KeptDocumentNote(ExtractFileName(wanted), libraryPath);
        IServerDocument* raw = nullptr;
        const WideString name = AnsiToWide(ExtractFileName(libraryPath));
        if (FAILED(client->CreateNewDocument(u"PCBLIB", name, name, 0, raw)) || !raw) {
            ShowErrorMessage("Could not create new library.\rShutdown server and try again.", "Error");
            return;
        }
        document = ComPtr<IServerDocument>::attach(raw);
        OleCheck(document->SetFileName(AnsiToWide(libraryPath)));
    }
    // The target is shown before the import, which is passed the file name and the note but no
    // document.
    OleCheck(client->ShowDocument(document.get()));
    ImportLibraryFile(fileName, note);
    // Only a library made here is saved. This comes before the project step, so the path added
    // there belongs to a saved document.
    if (made) SaveDocumentAs(document.get(), true, "PCB Binary Files");
    if (project) AddDocumentToProject(project.get(), libraryPath);
}
