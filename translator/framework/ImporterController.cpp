/*
 * Implements the base controller of an importer plug-in, the process-wide reference to it, and the
 * search for the import manager's registry. Interface calls clear their results first and run
 * whatever may raise inside SafeCall, so an exception comes back as a failing HRESULT. Wizard
 * calls get a form from the virtual CreateWizardForm, use it and free it on every path. The base
 * answers to file questions are successful but empty, which leaves a format to override only what
 * it supports.
 */
#include "ImporterController.h"

#include "ErrorInfo.h"
#include "ExternalForm.h"
#include "ImporterObject.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"

namespace {

// Plain, so that the plug-in's start-up may set it before the C++ objects of
// other files exist.
constinit IImporterController* gController = nullptr;

// Callers run this inside SafeCall, which turns a bad index into a failing result; with two kinds,
// index 2 fails.
TDocKindData& DocKindAt(const TObjectList<TDocKindData>& kinds, int32_t index) {
    return *kinds.Items(index);  // raises EListError outside the list
}

ComPtr<IImporterRegistry> RegistryOfServer(IClient* client) {
    ComPtr<IServerModule> module =
        ComFetch<IServerModule>([&](IServerModule*& m) { return client->GetServerModuleByName(u"Atrium", m); });
    return module.as<IImporterRegistry>();
}

}  // namespace

TImporterController::TImporterController(const AnsiString& name, const AnsiString& description)
    : Name(name), Description(description) {
    if (ComPtr<IClient> client = GetClient()) {
        // The plug-in's modal forms stay above the host window.
        HWND window = nullptr;
        OleCheck(client->GetApplicationHandle(window));
        // Kept here as well because SetFormsOwnerWindow does nothing while the forms layer has no
        // Application; ShowWizardForm reads this value later through ImporterOwnerWindow.
        LibraryApplication().OwnerWindow = reinterpret_cast<uintptr_t>(window);
        SetFormsOwnerWindow(reinterpret_cast<uintptr_t>(window));
    }
}

void TImporterController::AddDocKind(const AnsiString& kind, const AnsiString& description) {
    DocKinds.Add(new TDocKindData(kind, description));
}

HRESULT TImporterController::GetName(WideString& name) {
    name.clear();
    return SafeCall([&] { name = AnsiToWide(Name); });
}

HRESULT TImporterController::GetDescription(WideString& text) {
    text.clear();
    return SafeCall([&] { text = AnsiToWide(Description); });
}

HRESULT TImporterController::GetDocKindCount(int32_t& count) {
    count = DocKinds.Count();
    return S_OK;
}

HRESULT TImporterController::GetDocKind(int32_t index, WideString& kind) {
    kind.clear();
    return SafeCall([&] { kind = AnsiToWide(DocKindAt(DocKinds, index).Kind); });
}

HRESULT TImporterController::GetDocKindDescription(int32_t index, WideString& description) {
    description.clear();
    return SafeCall([&] { description = AnsiToWide(DocKindAt(DocKinds, index).Description); });
}

TCustomForm* TImporterController::CreateWizardForm(int32_t) { return nullptr; }

HRESULT TImporterController::GetDocKindOfFile(const WideString&, WideString& kind) {
    kind.clear();
    return S_OK;
}

HRESULT TImporterController::CanImportFile(const WideString&, bool& result) {
    result = false;
    return S_OK;
}

HRESULT TImporterController::ImportFile(const WideString&) { return S_OK; }

HRESULT TImporterController::GetMinimumSize(int32_t& width, int32_t& height) {
    width = height = 0;
    return SafeCall([&] {
        TCustomForm* form = CreateWizardForm(1);
        if (!form) return;
        try {
            MeasureWizardForm(form, width, height);
        } catch (...) {
            // The form has no other owner here, so it is freed before the exception goes on to
            // SafeCall.
            FreeWizardForm(form);
            throw;
        }
        FreeWizardForm(form);
    });
}

HRESULT TImporterController::RunWizard(int32_t mode, int32_t left, int32_t top, int32_t width, int32_t height) {
    return SafeCall([&] {
        TCustomForm* form = CreateWizardForm(mode);
        if (!form) return;
        try {
            ShowWizardForm(form, left, top, width, height);
        } catch (...) {
            FreeWizardForm(form);
            throw;
        }
        FreeWizardForm(form);
    });
}

HRESULT TImporterController::CreateImporterFile(const WideString&, IImporterFile*& file) {
    file = nullptr;
    return S_OK;
}

HRESULT TImporterController::FreeImporterFile(IImporterFile*& file) {
    return SafeCall([&] {
        if (!file) return;
        void* object = nullptr;
        // Fetched while the reference is still held, and before anything is changed: if this
        // raises, the caller's reference stays as it was.
        OleCheck(file->GetObject(object));
        IImporterFile* held = file;
        file = nullptr;
        held->Release();
        // GetObject stored a TImporterObject pointer in the void pointer, so the cast back must
        // name exactly that type, not a derived class.
        delete static_cast<TImporterObject*>(object);
    });
}

void RefuseFile(const AnsiString& reason) {
    ICreateErrorInfo* raw = nullptr;
    if (FAILED(CreateErrorInfo(&raw)) || !raw) return;
    ComPtr<ICreateErrorInfo> info = ComPtr<ICreateErrorInfo>::attach(raw);
    info->SetSource(cRefusalSource);
    info->SetDescription(AnsiToWide(reason));
    if (ComPtr<IErrorInfo> error = info.as<IErrorInfo>()) SetErrorInfo(0, error.get());
}

// ---------------------------------------------------------------------------

void SetImporterController(IImporterController* controller) {
    // Counting the new controller before releasing the old one lets the same controller be set
    // again: its count goes from 1 to 2 and back to 1 instead of touching 0.
    if (controller) controller->AddRef();
    IImporterController* old = gController;
    gController = controller;
    if (old) old->Release();
}

IImporterController* ImporterController() { return gController; }

uintptr_t ImporterOwnerWindow() { return LibraryApplication().OwnerWindow; }

void HandOutImporterController(IImporterController** controller) {
    if (!controller) return;
    // The slot is read as a counted reference, so the caller must pass it holding null or a valid
    // controller. The old one is released last, which keeps it alive if it is the same object.
    IImporterController* old = *controller;
    *controller = gController;
    if (gController) gController->AddRef();
    if (old) old->Release();
}

// ---------------------------------------------------------------------------

void GetImporterRegistry(ComPtr<IImporterRegistry>& registry) {
    registry = nullptr;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    registry = RegistryOfServer(client.get());
    if (registry) return;
    // The host is asked to start the server only after the first lookup found no registry, and the
    // second lookup happens only if it reports a start.
    bool started = false;
    OleCheck(client->StartServer(u"Atrium", started));
    if (started) registry = RegistryOfServer(client.get());
}

ComPtr<IImporterRegistry> GetImporterRegistry() {
    ComPtr<IImporterRegistry> registry;
    GetImporterRegistry(registry);
    return registry;
}
