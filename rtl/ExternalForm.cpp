/*
 * Carries host calls from a small interface object, through an exception barrier, into the virtual
 * operations of one module object, and hands the results back as counted raw pointers. A module
 * comes up in two stages: the constructor publishes the client and the module, then
 * AfterConstruction makes the launcher, registers commands, runs the creation hooks and asks the
 * host for its window. Error reporting runs alongside: once InitExternalFormUnit has installed the
 * raise hook, a message is recorded when an exception is raised, before the barrier turns it into
 * a failing result. The hook table, module pointer, application object and saved raise hook are
 * process-wide and are used here without locking.
 */
#include "ExternalForm.h"

#include <algorithm>

#include "DynLib.h"
#include "ErrorInfo.h"
#include "ExternalFormWrappers.h"
#include "Forms.h"
#include "RT_ClientAPI.h"
#include "WinUser.h"

namespace {

TServerModuleHooks gHooks;
TServerModule* gModuleObject = nullptr;
// The library's application object does the idle work of its forms (mouse
// tracking, hints, OnIdle); the host's idle call reaches it through this.
void RunApplicationIdle() {
    // Application is null until the forms layer has made it, and an idle call may come earlier, so
    // it is tested on each call.
    if (Application) Application->Idle();
}

// The owner window starts at 0 and stays so until AfterConstruction has asked a client for it.
TLibraryApplication gApplication{0, &RunApplicationIdle};

TRaiseExceptionProc gSavedRaiseHook = nullptr;
bool gRaiseHookInstalled = false;

// Gives the caller a reference of its own. A new document that the module has listed is held by
// the list and by the local ComPtr; this adds the caller's reference, and when the local one goes,
// the list and the caller remain. A null value passes through as null and still counts as success.
template <class T>
HRESULT Out(T*& out, const ComPtr<T>& value) {
    out = value.get();
    if (out) out->AddRef();
    return S_OK;
}

}  // namespace

TServerModuleHooks& ServerModuleHooks() { return gHooks; }
TServerModule* ServerModuleObject() { return gModuleObject; }
TLibraryApplication& LibraryApplication() { return gApplication; }

// ---------------------------------------------------------------------------

TServerModule::TServerModule(IClient* client, const AnsiString& serverName) {
    // The globals are set before any subclass constructor body runs, so that code can already
    // reach the client and this module through them. Virtual calls made from here would not reach
    // the subclass, which is why the remaining set-up waits for AfterConstruction.
    SetClient(client);
    SetServerModule(AsServerModule());
    gModuleObject = this;
    Client = client;
    ServerName = serverName;
}

// The order matters: an override of RegisterCommands uses CommandLauncher, so the launcher has to
// exist first, and the creation hooks then see a module with its commands in place. An exception
// from any step leaves to CreateServerModule, which then hands out no module.
void TServerModule::AfterConstruction() {
    CreateCommandLauncher();
    ProcessControl = std::make_unique<TProcessControl>();
    Documents.clear();
    Views.clear();
    RegisterCommands();
    TServerModule* target = HookTarget();
    if (gHooks.FirstCreation) gHooks.FirstCreation(target);
    if (gHooks.SecondCreation) gHooks.SecondCreation(target);
    if (Client) {
        // The library's forms belong to the host's main window.
        HWND window = nullptr;
        // A client that cannot give its window makes the whole creation fail, since OleCheck
        // raises on a failing result.
        OleCheck(Client->GetApplicationHandle(window));
        gApplication.OwnerWindow = reinterpret_cast<uintptr_t>(window);
    }
}

TServerModule::~TServerModule() {
    // The subclass part is already destroyed here, so this virtual call runs the base version and
    // the hooks receive this object itself. They must not count on subclass members.
    TServerModule* target = HookTarget();
    // Both hooks share one try block: if the first throws, the second is skipped, but the releases
    // below still run.
    try {
        if (gHooks.FirstDestruction) gHooks.FirstDestruction(target);
        if (gHooks.SecondDestruction) gHooks.SecondDestruction(target);
    } catch (...) {
        // A destructor must not throw; the hook's message is already the
        // thread's error information.
    }
    Views.clear();
    CommandLauncher.reset();
    Documents.clear();
    ProcessControl.reset();
    OptionsPages.reset();
    // One module per library: its end clears the library's references (the
    // client stays).
    SetServerModule(nullptr);
    gModuleObject = nullptr;
}

// Does two independent things on each idle call of the host: wakes the library's window if
// messages wait, then runs the installed idle work.
void TServerModule::ApplicationIdle() {
    // Something waiting in the queue: a user message wakes the library's
    // application window, so the waiting messages are seen to.
    MSG waiting{};
    // PM_NOREMOVE leaves the found message in the queue; the peek only answers whether there is
    // one.
    if (Application && PeekMessage(&waiting, nullptr, 0, 0, PM_NOREMOVE))
        PostMessage(Application->Handle(), cApplicationIdleMessage, 0, 0);
    if (gApplication.Idle) gApplication.Idle();
}

// Goes through the virtual show-or-hide form with show set to true, so a subclass that overrides
// that one changes both ways of creating a document.
void TServerModule::CreateDocument(const WideString& kind, const WideString& fileName,
                                   ComPtr<IServerDocument>& document) {
    CreateDocumentShowOrHide(kind, fileName, true, document);
}

void TServerModule::CreateDocumentShowOrHide(const WideString& kind, const WideString& fileName, bool show,
                                             ComPtr<IServerDocument>& document) {
    document = nullptr;
    DoCreateDocument(kind, fileName, show, document);
    // A subclass may make no document at all; then nothing is listed, and the host gets a null
    // pointer with a successful result.
    if (document) Documents.push_back(document);
}

// The views are told first, while the list still holds the document. If that call fails, OleCheck
// raises and the document stays listed. A document that is not in the list is still notified, but
// nothing is erased.
void TServerModule::DestroyDocument(IServerDocument* document) {
    if (document) OleCheck(document->NotifyViewsDestroyed());
    auto it = std::find_if(Documents.begin(), Documents.end(),
                           [&](const ComPtr<IServerDocument>& d) { return d.get() == document; });
    if (it != Documents.end()) Documents.erase(it);
}

void TServerModule::Get_CommandLauncher(ComPtr<ICommandLauncher>& launcher) {
    // Without a launcher the answer is null, not an error.
    launcher = CommandLauncher ? static_cast<ICommandLauncher*>(CommandLauncher.get()) : nullptr;
}

void TServerModule::CreateServerView(IUnknown*, ComPtr<IServerView>& view) { view = nullptr; }

// Finds the view by pointer identity and drops the first match only; an unknown view is ignored.
void TServerModule::RemoveServerView(IServerView* view) {
    auto it = std::find_if(Views.begin(), Views.end(), [&](const ComPtr<IServerView>& v) { return v.get() == view; });
    if (it != Views.end()) Views.erase(it);
}

// Duplicates are not filtered: a view added twice is counted twice and needs two removals.
void TServerModule::AddServerView(IServerView* view) { Views.emplace_back(view); }

void TServerModule::CreateServerDocView(IUnknown*, IUnknown*, ComPtr<IServerView>& view) { view = nullptr; }

TForm* TServerModule::CreateOptionsForm(const WideString&) { return nullptr; }

// The base ignores the show flag and passes the rest to the subclass's NewDocumentInstance. A
// module that must tell shown from hidden documents overrides this operation.
void TServerModule::DoCreateDocument(const WideString& kind, const WideString& fileName, bool,
                                     ComPtr<IServerDocument>& document) {
    NewDocumentInstance(kind, fileName, document);
}

void TServerModule::ReceiveNotification(IUnknown*) {}

void TServerModule::RegisterCommands() {}

void TServerModule::CreateCommandLauncher() { CommandLauncher = std::make_unique<TCommandLauncher>(ServerName); }

// The page stays null when there is no table, the name is not in it, or its entry has no factory.
// Otherwise the factory runs anew for each request and its form is wrapped in a new page object.
void TServerModule::GetOptionsPage(const WideString& name, ComPtr<IOptionsPage>& page) {
    page = nullptr;
    if (!OptionsPages) return;
    auto it = OptionsPages->find(WideToAnsiString(name));
    if (it == OptionsPages->end() || !it->second) return;
    page = ComPtr<IOptionsPage>(new TOptionsPage(it->second()));
}

void TServerModule::OptionsNotification(IUnknown*) {}

void TServerModule::OptionsNotificationSecond(IUnknown*) {}

TServerModule* TServerModule::HookTarget() { return this; }

IUnknown* TServerModule::QueryInterfaceHook(REFIID) { return nullptr; }

// ---------------------------------------------------------------------------
// The host's view of the module. Out values are cleared before any work, so
// that a failure never leaves a stale interface behind.

HRESULT TServerModule::TInterfaces::QueryInterface(REFIID iid, void** out) {
    // This is the one case where out cannot be cleared, so it is answered before anything is
    // written.
    if (!out) return E_POINTER;
    *out = nullptr;
    // The object has two IUnknown bases. IUnknown is always answered through the IServerModule
    // one, because COM compares identity by that pointer and it must be the same for every query.
    if (iid == IUnknown::IID || iid == IServerModule::IID)
        *out = static_cast<IServerModule*>(this);
    else if (iid == IServerModuleOptions::IID)
        *out = static_cast<IServerModuleOptions*>(this);
    else {
        IUnknown* further = nullptr;
        // An exception in the hook and a null answer look alike to the caller: both become
        // E_NOINTERFACE.
        if (FAILED(SafeCallReporting([&] { further = owner_.QueryInterfaceHook(iid); })) || !further)
            return E_NOINTERFACE;
        // The reference is taken through the returned pointer itself, and the early return keeps
        // the AddRef below from counting the same query twice.
        further->AddRef();
        *out = further;
        return S_OK;
    }
    AddRef();
    return S_OK;
}

HRESULT TServerModule::TInterfaces::ApplicationIdle() {
    return SafeCallReporting([&] { owner_.ApplicationIdle(); });
}

HRESULT TServerModule::TInterfaces::ReceiveNotification(IUnknown* notification) {
    return SafeCallReporting([&] { owner_.ReceiveNotification(notification); });
}

HRESULT TServerModule::TInterfaces::CreateDocument(const WideString& kind, const WideString& fileName,
                                                   IServerDocument*& document) {
    // Cleared outside the guarded call, so the host sees null even if the operation throws before
    // Out is reached. The other methods with interface results follow the same pattern.
    document = nullptr;
    return SafeCallReporting([&] {
        ComPtr<IServerDocument> result;
        owner_.CreateDocument(kind, fileName, result);
        Out(document, result);
    });
}

HRESULT TServerModule::TInterfaces::DestroyDocument(IServerDocument* document) {
    return SafeCallReporting([&] { owner_.DestroyDocument(document); });
}

HRESULT TServerModule::TInterfaces::GetClient(IClient*& client) {
    client = nullptr;
    // Client is a plain uncounted pointer; the temporary ComPtr only fits it to Out, which adds
    // the reference the host will release.
    return SafeCallReporting([&] { Out(client, ComPtr<IClient>(owner_.Client)); });
}

HRESULT TServerModule::TInterfaces::GetCommandLauncher(ICommandLauncher*& launcher) {
    launcher = nullptr;
    return SafeCallReporting([&] {
        ComPtr<ICommandLauncher> result;
        owner_.Get_CommandLauncher(result);
        Out(launcher, result);
    });
}

HRESULT TServerModule::TInterfaces::GetDocumentCount(int32_t& count) {
    count = static_cast<int32_t>(owner_.Documents.size());
    return S_OK;
}

HRESULT TServerModule::TInterfaces::GetDocument(int32_t index, IServerDocument*& document) {
    document = nullptr;
    return SafeCallReporting([&] {
        // With two documents, 0 and 1 are valid; 2 or -1 raises, and the host gets E_UNEXPECTED
        // with a null document. The sign is tested before the cast to an unsigned type.
        if (index < 0 || static_cast<size_t>(index) >= owner_.Documents.size())
            throw EListError("List index out of bounds (" + IntToStr(index) + ")");
        Out(document, owner_.Documents[static_cast<size_t>(index)]);
    });
}

HRESULT TServerModule::TInterfaces::GetModuleHandle(HMODULE_T& handle) {
    handle = GetCurrentModuleHandle();
    return S_OK;
}

HRESULT TServerModule::TInterfaces::GetModuleName(WideString& name) {
    name.clear();
    return SafeCallReporting([&] { name = AnsiToWide(owner_.ServerName); });
}

HRESULT TServerModule::TInterfaces::GetProcessControl(IProcessControl*& control) {
    control = owner_.ProcessControl.get();
    return S_OK;
}

HRESULT TServerModule::TInterfaces::GetViewCount(int32_t& count) {
    count = static_cast<int32_t>(owner_.Views.size());
    return S_OK;
}

HRESULT TServerModule::TInterfaces::GetView(int32_t index, IServerView*& view) {
    view = nullptr;
    return SafeCallReporting([&] {
        if (index < 0 || static_cast<size_t>(index) >= owner_.Views.size())
            throw EListError("List index out of bounds (" + IntToStr(index) + ")");
        Out(view, owner_.Views[static_cast<size_t>(index)]);
    });
}

HRESULT TServerModule::TInterfaces::CreateOptionsView(const WideString& name, IExternalForm*& view) {
    view = nullptr;
    return SafeCallReporting([&] {
        // No form for this name means a null view and success. Otherwise detach passes the
        // wrapper's reference straight to the host, so Out is not needed.
        if (TForm* form = owner_.CreateOptionsForm(name)) {
            ComPtr<IDocumentOptionsView> wrapped(new TDocumentOptionsView(form));
            view = static_cast<IExternalForm*>(wrapped.detach());
        }
    });
}

HRESULT TServerModule::TInterfaces::CreateServerView(IUnknown* input, IServerView*& view) {
    view = nullptr;
    return SafeCallReporting([&] {
        ComPtr<IServerView> result;
        owner_.CreateServerView(input, result);
        Out(view, result);
    });
}

HRESULT TServerModule::TInterfaces::CreateServerDocView(IUnknown* first, IUnknown* second, IServerView*& view) {
    view = nullptr;
    return SafeCallReporting([&] {
        ComPtr<IServerView> result;
        owner_.CreateServerDocView(first, second, result);
        Out(view, result);
    });
}

HRESULT TServerModule::TInterfaces::RemoveServerView(IServerView* view) {
    return SafeCallReporting([&] { owner_.RemoveServerView(view); });
}

HRESULT TServerModule::TInterfaces::AddServerView(IServerView* view) {
    return SafeCallReporting([&] { owner_.AddServerView(view); });
}

HRESULT TServerModule::TInterfaces::CreateDocumentShowOrHide(const WideString& kind, const WideString& fileName,
                                                             bool show, IServerDocument*& document) {
    document = nullptr;
    return SafeCallReporting([&] {
        ComPtr<IServerDocument> result;
        owner_.CreateDocumentShowOrHide(kind, fileName, show, result);
        Out(document, result);
    });
}

HRESULT TServerModule::TInterfaces::GetOptionsPage(const WideString& name, IOptionsPage*& page) {
    page = nullptr;
    return SafeCallReporting([&] {
        ComPtr<IOptionsPage> result;
        owner_.GetOptionsPage(name, result);
        Out(page, result);
    });
}

HRESULT TServerModule::TInterfaces::OptionsNotification(IUnknown* notification) {
    return SafeCallReporting([&] { owner_.OptionsNotification(notification); });
}

HRESULT TServerModule::TInterfaces::OptionsNotificationSecond(IUnknown* notification) {
    return SafeCallReporting([&] { owner_.OptionsNotificationSecond(notification); });
}

// ---------------------------------------------------------------------------

WideString GetModuleFileNameOnly() {
    std::string path = GetModuleFileName(GetCurrentModuleHandle());
    // "/opt/app/lib.so" has its last slash at index 8, so the text from index 9, "lib.so", is
    // returned. A path without a slash is returned whole.
    size_t slash = path.rfind('/');
    return AnsiToWide(slash == std::string::npos ? path : path.substr(slash + 1));
}

namespace {

// description == nullptr: the error information names only the source.
void RecordErrorInfo(const AnsiString* description) noexcept {
    try {
        ICreateErrorInfo* raw = nullptr;
        // If no error object can be made, the error goes unreported and the caller carries on as
        // before.
        if (FAILED(CreateErrorInfo(&raw)) || !raw) return;
        // CreateErrorInfo returns a reference that is already counted; attach takes it over
        // without adding another, so it is released once.
        ComPtr<ICreateErrorInfo> create = ComPtr<ICreateErrorInfo>::attach(raw);
        create->SetSource(GetModuleFileNameOnly());
        if (description) create->SetDescription(AnsiToWide(*description));
        // The object is filled through ICreateErrorInfo but published through IErrorInfo, hence
        // the query. It replaces whatever error information the thread had.
        if (ComPtr<IErrorInfo> info = create.as<IErrorInfo>()) SetErrorInfo(0, info.get());
    } catch (...) {
        // Reporting must never stop what it reports.
    }
}

}  // namespace

void SetErrorInfoMessage(const AnsiString& message) { RecordErrorInfo(&message); }

// Runs at the moment of the raise, before any handler, so even an exception that is later caught
// and handled leaves its message behind.
void ExceptionToErrorInfo(uint32_t code, uint32_t flags, uint32_t argCount, const void* const* args) {
    if (code == cLanguageException) {
        // The first argument is read only if there is one, and the cast is unchecked: whoever
        // raises cLanguageException must pass an Exception there. Without it only the source is
        // recorded.
        const Exception* raised = argCount >= 1 && args ? static_cast<const Exception*>(args[0]) : nullptr;
        RecordErrorInfo(raised ? &raised->Message() : nullptr);
    }
    // The earlier hook is called for every code, including those that record nothing here, with
    // the arguments unchanged.
    if (gSavedRaiseHook) gSavedRaiseHook(code, flags, argCount, args);
}

void InitExternalFormUnit() {
    // Installing twice would make the hook chain to itself.
    if (gRaiseHookInstalled) return;
    // The old hook is saved before the new one goes in, so a raise right after the switch already
    // finds the next hook to call.
    gSavedRaiseHook = RaiseExceptionProc;
    RaiseExceptionProc = ExceptionToErrorInfo;
    gRaiseHookInstalled = true;
}

// Does nothing unless the hook is installed, so a second call is harmless. The saved hook is
// written back without looking at the current one, so hooks have to be taken out in the reverse
// order of their installation.
void FinalizeExternalFormUnit() {
    if (!gRaiseHookInstalled) return;
    RaiseExceptionProc = gSavedRaiseHook;
    gSavedRaiseHook = nullptr;
    gRaiseHookInstalled = false;
}
