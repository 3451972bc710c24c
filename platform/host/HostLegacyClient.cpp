// The older client face of the host: what a loader of the older host
// generation calls by position on the client (RT_LegacyClient.h).
#include "HostClient.h"
#include "HostErrors.h"

namespace host {

// The view itself is not touched: no reference is dropped here, and a view that is not null only
// leaves a note.
void HostClient::Legacy_ReleaseView(IUnknown* view) {
    HostCall("IClient.ReleaseView", [&] {
        if (view) Note("released a view of an older server module");
    });
}

void HostClient::Legacy_SetCurrentDocument(IServerDocument* document) { ShowDocument(document); }

void HostClient::Legacy_GetDocumentByName(const char* fileName, int32_t, IServerDocument** document) {
    // A null out pointer ends the call before anything is looked up. Otherwise the caller's
    // pointer is cleared first, so it reads null after a failed lookup.
    if (!document) return;
    *document = nullptr;
    IServerDocument* found = nullptr;
    if (fileName && SUCCEEDED(GetDocumentByPath(AnsiToWide(fileName), found))) *document = found;
}

// The pointer leads into the client's own string, so it holds only while the client lives and that
// folder name stays unchanged.
const char* HostClient::Legacy_GetSettingsFolder() { return folders_.settings.c_str(); }

HWND HostClient::Legacy_GetMainWindow() {
    // Starts as null, so a call that sets no handle answers null.
    HWND handle = nullptr;
    GetMainWindowHandle(handle);
    return handle;
}

void HostClient::Legacy_CreateDocument(const char* serverName, const char* kind, const char* fileName,
                                       IServerDocument** document) {
    if (!document) return;
    *document = nullptr;
    // The server's name serves only as a check that such a server is registered; it is not handed
    // on to CreateNewDocument, which gets the kind and the file name.
    if (!serverName || !FindServer(AnsiToWide(serverName)) || !kind || !fileName) return;
    IServerDocument* made = nullptr;
    if (SUCCEEDED(CreateNewDocument(AnsiToWide(kind), AnsiToWide(fileName), WideString(), 0, made))) *document = made;
}

bool HostClient::Legacy_ServerExists(const char* serverName) {
    return serverName && FindServer(AnsiToWide(serverName)) != nullptr;
}

}  // namespace host

// ---------------------------------------------------------------------------
// Server modules of the older form, as the host's servers.

#include "HostServerModule.h"

namespace host {
namespace {

// Runs every process of the server through the older module's process
// table; the older table reads the parameters and writes nothing back.
class OlderCommandLauncher : public ICommandLauncher, public ComRefCount {
public:
    explicit OlderCommandLauncher(ILegacyServerModule* module) : module_(module) {}
    QUORIN_IUNKNOWN_IMPL(ICommandLauncher)
    HRESULT LaunchCommand(const char* processName, char* parameters, int32_t, IUnknown* context) override {
        return HostCall("ICommandLauncher.LaunchCommand", [&] {
            ILegacyCommandLauncher* launcher = nullptr;
            // The process table is asked for anew on each call and may be missing. Launching then
            // fails, while GetCommandState leaves the three state values as the caller set them.
            module_->Get_CommandLauncher(&launcher);
            if (!launcher) throw HostFailure("The older server module has no process table");
            // The older table answers 0 for a process it did not run, which becomes a failure
            // here. Null parameters go in as empty text.
            if (launcher->LaunchCommand(processName, parameters ? parameters : "", 0, context) == 0)
                throw HostFailure(std::string("No process named \"") + (processName ? processName : "") + "\"");
        });
    }
    HRESULT GetCommandState(const char* processName, const char* parameters, IUnknown* context, int32_t& enabled,
                            int32_t& checked, int32_t& visible, char* firstText, char* secondText) override {
        return HostCall("ICommandLauncher.GetCommandState", [&] {
            ILegacyCommandLauncher* launcher = nullptr;
            module_->Get_CommandLauncher(&launcher);
            std::string caption, image;
            if (launcher) launcher->GetCommandState(processName, parameters, context, enabled, checked, visible, caption, image);
            // The caption and image the older table gives are dropped, and the caller gets empty
            // texts.
            if (firstText) firstText[0] = 0;
            if (secondText) secondText[0] = 0;
        });
    }

private:
    ILegacyServerModule* module_;  // the server below holds the reference
};

// Wraps an older module so that the host can keep it among its other servers. It takes over the
// module reference that the factory handed out and owns one launcher for that module.
class OlderServerModule : public HostServerModule {
public:
    OlderServerModule(ILegacyServerModule* module, IClient* client)
        : HostServerModule(AnsiToWide(module->Get_ModuleName() ? module->Get_ModuleName() : ""), client),
          module_(module),
          launcher_(new OlderCommandLauncher(module)) {
        launcher_->AddRef();
    }
    ~OlderServerModule() override {
        // The launcher goes first because it holds the module as a bare pointer. The module
        // reference released next is the factory's; the constructor adds none.
        launcher_->Release();
        module_->Release();
    }
    HRESULT GetCommandLauncher(ICommandLauncher*& launcher) override {
        launcher = launcher_;
        // Callers share one launcher, and each gets a reference of its own to release.
        launcher_->AddRef();
        return S_OK;
    }

protected:
    // The older module makes no documents of its own.
    ComPtr<IServerDocument> NewDocument(const WideString&, const WideString&) override { return {}; }

private:
    ILegacyServerModule* module_;
    OlderCommandLauncher* launcher_;
};

}  // namespace

bool HostClient::IsOlderServer(const WideString& name) const {
    // A name that is not registered gives a null pointer, which the cast keeps null, so the answer
    // is false as well.
    return dynamic_cast<OlderServerModule*>(FindServer(name)) != nullptr;
}

ComPtr<IServerModule> HostClient::CallOlderServerFactory(void* factory) {
    ILegacyServerModule* older = nullptr;
    reinterpret_cast<LegacyServerFactoryProc>(factory)(&older, this);
    // An empty result makes CallServerFactory record the file as failed, with "no module" in the
    // note.
    if (!older) return {};
    return ComPtr<IServerModule>(new OlderServerModule(older, this));
}

}  // namespace host
