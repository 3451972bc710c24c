// A server plug-in for the host's tests, written against the host's
// interfaces only (no runtime library), so that what the host does is all
// that is tested. Built twice: as "TestServer" and, with another spelling of
// the same name, as a second library that must not be registered.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "ErrorInfo.h"
#include "RT_ClientServerInterface.h"

#ifndef TEST_SERVER_NAME
// A build that defines the macro beforehand replaces this name. GetModuleName reports it, and the
// mark written when the module goes is filed under it.
#define TEST_SERVER_NAME u"TestServer"
#endif

namespace {

// Set by BindHost during loading and reported later by the ClientAtLoad process. A constant
// initial value means no later start-up code resets it.
bool g_clientAtLoad = false;

// Runs while the library loads, as a plug-in's start-up binds the host.
__attribute__((constructor)) void BindHost() {
    using GetClientInterface = void (*)(IClient**);
    // The entry is looked up by name among the symbols already loaded in the process, so the
    // plug-in needs no link to the host. If it is not found, the flag stays false.
    auto get = reinterpret_cast<GetClientInterface>(::dlsym(RTLD_DEFAULT, "ClientAPI_GetClientInterface"));
    if (!get) return;
    IClient* client = nullptr;
    get(&client);
    // Only whether a client came back matters here, so the reference is given up at once.
    g_clientAtLoad = client != nullptr;
    if (client) client->Release();
}

// Leaves a description as the current error, for the caller to fetch after the failing result. It
// does not itself make the call fail: each user returns E_UNEXPECTED after it.
void Fail(const char* message) {
    ICreateErrorInfo* info = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&info)) && info) {
        info->SetSource(u"TestServer.dll");
        info->SetDescription(AnsiToWide(message));
        IErrorInfo* e = nullptr;
        if (SUCCEEDED(info->QueryInterface(IErrorInfo::IID, reinterpret_cast<void**>(&e)))) {
            SetErrorInfo(0, e);
            e->Release();
        }
        info->Release();
    }
}

// Writes the answer when it fits the caller's buffer; fails otherwise.
HRESULT Answer(char* parameters, int32_t bufferSize, const std::string& text) {
    // The closing zero needs a byte too, hence the >=: a buffer of 8 takes 7 characters at most.
    if (!parameters || bufferSize <= 0 || text.size() >= static_cast<size_t>(bufferSize)) {
        Fail("the answer does not fit");
        return E_UNEXPECTED;
    }
    // Copying one byte more than the size brings the closing zero along.
    std::memcpy(parameters, text.c_str(), text.size() + 1);
    return S_OK;
}

// Compares without regard to case for the letters a to z only; other characters must match
// exactly.
bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? *a - 32 : *a;
        char y = (*b >= 'a' && *b <= 'z') ? *b - 32 : *b;
        if (x != y) return false;
    }
    // The loop stops at the end of the shorter string, so the two are equal only if both ended
    // there: "Echo" and "EchoX" differ.
    return *a == *b;
}

// Runs the plug-in's processes. It gets the part of the process name after the colon, so
// "TestServer:Status" arrives as "Status", and tries the known names in turn. Answers go back in
// the caller's parameter buffer.
class Launcher : public ICommandLauncher, public ComRefCount {
public:
    explicit Launcher(IClient* client) : client_(client) {}
    QUORIN_IUNKNOWN_IMPL(ICommandLauncher)

    HRESULT LaunchCommand(const char* name, char* parameters, int32_t bufferSize, IUnknown* context) override {
        // The answer is built in a string of its own before the buffer it was read from is
        // overwritten. It is five characters longer than the input: "a" becomes "Seen=a" and needs
        // a buffer of 7.
        if (SameNoCase(name, "Echo")) return Answer(parameters, bufferSize, std::string("Seen=") + parameters);
        if (SameNoCase(name, "Fail")) {
            Fail("Echo refused");
            return E_UNEXPECTED;
        }
        if (SameNoCase(name, "ClientAtLoad"))
            return Answer(parameters, bufferSize, g_clientAtLoad ? "ClientAtLoad=True" : "ClientAtLoad=False");
        if (SameNoCase(name, "Context"))
            return Answer(parameters, bufferSize, context ? "Context=True" : "Context=False");
        if (SameNoCase(name, "Status")) {
            IGUIManager* gui = nullptr;
            IStatusBar* bar = nullptr;
            if (FAILED(client_->GetGUIManager(gui)) || !gui || FAILED(client_->GetStatusBar(bar)) || !bar) return E_UNEXPECTED;
            // Two panes go through the GUI manager and the third through the status bar, so a test
            // can see that both interfaces write the same panes.
            gui->StatusBar_SetState(1, u"Pane one");
            gui->StatusBar_SetState(2, u"Pane two");
            bar->SetPaneText(3, u"Pane three");
            gui->Release();
            bar->Release();
            return S_OK;
        }
        if (SameNoCase(name, "Progress")) {
            IGUIManager* gui = nullptr;
            if (FAILED(client_->GetGUIManager(gui)) || !gui) return E_UNEXPECTED;
            // HostStatusBarTest compares this sequence event by event, so a change here has to be
            // made in its expected list too.
            gui->StatusBar_SetState(-3, u"");
            gui->StatusBar_SetState(-5, u"Working");
            for (int i = 0; i < 3; ++i) gui->StatusBar_SetState(-7, u"");
            gui->StatusBar_SetState(-6, u"");
            gui->StatusBar_SetState(-4, u"");
            gui->Release();
            return S_OK;
        }
        if (SameNoCase(name, "Overrun")) {
            // A broken process: fills the whole buffer and leaves no end.
            if (parameters && bufferSize > 0) std::memset(parameters, 'x', static_cast<size_t>(bufferSize));
            return S_OK;
        }
        // Reached when no name matched, so an unknown process fails with a description.
        Fail("no such process");
        return E_UNEXPECTED;
    }
    // Answers the same for every command: enabled and visible, given as -1, and not checked.
    // Either text pointer may be null; a given one receives an empty string.
    HRESULT GetCommandState(const char*, const char*, IUnknown*, int32_t& enabled, int32_t& checked, int32_t& visible,
                            char* firstText, char* secondText) override {
        enabled = visible = -1;
        checked = 0;
        if (firstText) *firstText = 0;
        if (secondText) *secondText = 0;
        return S_OK;
    }

private:
    // A plain pointer without a reference of its own, so the client has to outlive the launcher.
    IClient* client_;
};

// The server module itself, reduced to what the host's tests need. It has no documents and no
// views: the creating calls succeed with a null result, the counts are 0, and the lookups by index
// therefore fail for any index. What does work is the launcher, the client, the name and the mark
// written on release.
class Module : public IServerModule, public ComRefCount {
public:
    explicit Module(IClient* client) : client_(client), launcher_(new Launcher(client)) {}
    // Saves a mark as it goes, as servers save their options when the host
    // releases them: the host must still answer then.
    ~Module() override {
        IOptionsManager* options = nullptr;
        // Without a client or its options there is nowhere to write, and the module goes without
        // leaving a mark.
        if (!client_ || FAILED(client_->GetOptionsManager(options)) || !options) return;
        IOptionsWriter* writer = nullptr;
        if (SUCCEEDED(options->GetOptionsWriter(TEST_SERVER_NAME, writer)) && writer) {
            writer->WriteString(u"State", u"Released", u"True");
            writer->Release();
        }
        options->Release();
    }
    QUORIN_IUNKNOWN_IMPL(IServerModule)

    HRESULT ApplicationIdle() override { return S_OK; }
    HRESULT ReceiveNotification(IUnknown*) override { return S_OK; }
    HRESULT CreateDocument(const WideString&, const WideString&, IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }
    HRESULT DestroyDocument(IServerDocument*) override { return S_OK; }
    HRESULT GetClient(IClient*& c) override {
        ComOut(&c, client_);
        return S_OK;
    }
    HRESULT GetCommandLauncher(ICommandLauncher*& l) override {
        // The one launcher made with the module is handed out on each call.
        ComOut(&l, static_cast<ICommandLauncher*>(launcher_.get()));
        return S_OK;
    }
    HRESULT GetDocumentCount(int32_t& n) override {
        n = 0;
        return S_OK;
    }
    HRESULT GetDocument(int32_t, IServerDocument*& d) override {
        d = nullptr;
        return E_UNEXPECTED;
    }
    HRESULT GetModuleHandle(HMODULE_T& h) override {
        h = nullptr;
        return S_OK;
    }
    HRESULT GetModuleName(WideString& n) override {
        n = TEST_SERVER_NAME;
        return S_OK;
    }
    HRESULT GetProcessControl(IProcessControl*& p) override {
        p = nullptr;
        return S_OK;
    }
    HRESULT GetViewCount(int32_t& n) override {
        n = 0;
        return S_OK;
    }
    HRESULT GetView(int32_t, IServerView*& v) override {
        v = nullptr;
        return E_UNEXPECTED;
    }
    HRESULT CreateOptionsView(const WideString&, IExternalForm*& v) override {
        v = nullptr;
        return S_OK;
    }
    HRESULT CreateServerView(IUnknown*, IServerView*& v) override {
        v = nullptr;
        return S_OK;
    }
    HRESULT CreateServerDocView(IUnknown*, IUnknown*, IServerView*& v) override {
        v = nullptr;
        return S_OK;
    }
    HRESULT RemoveServerView(IServerView*) override { return S_OK; }
    HRESULT AddServerView(IServerView*) override { return S_OK; }
    HRESULT CreateDocumentShowOrHide(const WideString&, const WideString&, bool, IServerDocument*& d) override {
        d = nullptr;
        return S_OK;
    }

private:
    // Held without a reference, as in the launcher. The destructor still calls through it, so the
    // client must be alive when the last reference to the module goes.
    IClient* client_;
    ComPtr<Launcher> launcher_;
};

}  // namespace

// The entry through which the host gets the module. The result is set to null before anything can
// fail, so a caller sees either a whole module or none.
QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    if (!module) return E_POINTER;
    *module = nullptr;
    // No exception may leave through this exported entry; a failed construction becomes an error
    // result instead.
    try {
        ComOut<IServerModule>(module, new Module(client));
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
