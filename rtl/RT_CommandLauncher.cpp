/*
 * Keeps a case-insensitive table of named processes and carries calls both ways between it and the
 * host. LaunchCommand and GetCommandState look a name up and call its stored routines inside
 * SafeCallReporting, so what a routine throws is dealt with there. RunProcess goes the other way:
 * it takes the launcher interface from the client and turns a failing HRESULT into an exception.
 * Both ways share one buffer convention, text plus terminator within a given size, which
 * WriteProcessResult and RunProcessWithBuffer enforce before they copy.
 */
#include "RT_CommandLauncher.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "ExternalForm.h"
#include "RT_ClientAPI.h"
#include "Rt_forms.h"
#include "SysUtils.h"

namespace {

// Follows symbolic links, as stat does; a directory or device on the path counts as missing.
bool IsExistingFile(const AnsiString& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The map treats two names as one key when neither sorts before the other, so this comparison also
// decides what counts as a duplicate registration.
bool TProcessNameLess::operator()(const AnsiString& a, const AnsiString& b) const {
    return AnsiCompareText(a, b) < 0;
}

// ---------------------------------------------------------------------------

TCommandLauncher::TCommandLauncher(const AnsiString& name) : name_(name) {}

TCommandLauncher::~TCommandLauncher() = default;

void TCommandLauncher::RegisterCommand(const AnsiString& processName, TLaunchRoutine launch, TStateRoutine state) {
    // The handler is built before the lookup; when the name is taken, try_emplace inserts nothing
    // and the new handler is destroyed with its routines.
    handlers_.try_emplace(processName, std::make_unique<TCommandHandler>(std::move(launch), std::move(state)));
}

// The table keeps ownership. Entries are not replaced or removed, so the pointer stays good as
// long as the launcher lives.
TCommandHandler* TCommandLauncher::FindHandler(const AnsiString& processName) const {
    auto it = handlers_.find(processName);
    return it == handlers_.end() ? nullptr : it->second.get();
}

HRESULT TCommandLauncher::LaunchCommand(const char* processName, char* parameters, int32_t bufferSize,
                                        IUnknown* context) {
    return SafeCallReporting([&] {
        AnsiString name = processName ? processName : "";
        TCommandHandler* handler = FindHandler(name);
        // An unknown process is a failure the host must see, not a silent success.
        if (!handler || !handler->Launch)
            throw Exception("Process \"" + name_ + ":" + name + "\" is not registered");

        // A process always gets a zero-terminated text; without a buffer it
        // gets an empty one it may not write into.
        char empty[1] = {0};
        // The size is forced to 0 together with the substitute, so a routine that honours
        // bufferSize leaves the single byte alone.
        if (!parameters) {
            parameters = empty;
            bufferSize = 0;
        }
        if (bufferSize < 0) bufferSize = 0;
        handler->Launch(context, parameters, bufferSize);

        // Reached only when the routine returned normally; one that throws skips the refresh.
        ComPtr<IClient> client = GetClient();
        if (!client) return;
        ComPtr<IServerDocumentView> view =
            ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return client->GetCurrentView(v); });
        if (view) {
            OleCheck(view->UpdateView());
        } else {
            for (int32_t pane = 1; pane <= 3; ++pane) StatusBarSetState(pane, WideString());
        }
    });
}

HRESULT TCommandLauncher::GetCommandState(const char* processName, const char* parameters, IUnknown* context,
                                          int32_t& enabled, int32_t& checked, int32_t& visible, char* firstText,
                                          char* secondText) {
    return SafeCallReporting([&] {
        // The defaults are set before the lookup, so an unknown name, or a process without a state
        // routine, reports enabled and visible instead of failing as LaunchCommand does.
        enabled = -1;
        checked = 0;
        visible = -1;
        if (firstText) firstText[0] = 0;
        if (secondText) secondText[0] = 0;
        TCommandHandler* handler = FindHandler(processName ? processName : "");
        if (handler && handler->State)
            handler->State(context, parameters ? parameters : "", enabled, checked, visible, firstText, secondText);
    });
}

// ---------------------------------------------------------------------------

HRESULT TProcessControl::GetProcessDepth(int32_t& depth) {
    depth = ProcessDepth;
    return S_OK;
}

// Counterpart of PreProcess. The count has no floor: a call without its PreProcess takes it from 0
// to -1.
HRESULT TProcessControl::PostProcess(IUnknown*, const char*) {
    --ProcessDepth;
    return S_OK;
}

HRESULT TProcessControl::PreProcess(const char*) {
    ++ProcessDepth;
    return S_OK;
}

HRESULT TProcessControl::SetProcessDepth(int32_t depth) {
    ProcessDepth = depth;
    return S_OK;
}

// ---------------------------------------------------------------------------

void WriteProcessResult(char* parameters, int32_t bufferSize, const AnsiString& text) {
    // The size test uses >= to leave room for the terminator: a 1024-byte buffer takes 1023
    // characters and refuses 1024. The sign is tested first because a negative size cast to size_t
    // would become huge.
    if (!parameters || bufferSize <= 0 || text.size() >= static_cast<size_t>(bufferSize))
        throw Exception("The process result of " + IntToStr(static_cast<int32_t>(text.size())) +
                        " characters does not fit its buffer of " + IntToStr(bufferSize < 0 ? 0 : bufferSize) +
                        " bytes");
    std::memcpy(parameters, text.c_str(), text.size() + 1);
}

void RunProcess(const char* processName, char* parameters, int32_t bufferSize, IUnknown* context) {
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    ComPtr<IProcessLauncher> launcher = client.as<IProcessLauncher>();
    if (!launcher) throw EIntfCastError("Interface not supported");
    OleCheck(launcher->PostMessage(processName, parameters, bufferSize, context));
}

// Without a client RunProcess leaves the buffer alone, so the answer is then the parameters
// themselves.
AnsiString RunProcessWithBuffer(const char* processName, const AnsiString& parameters, int32_t bufferSize,
                                IUnknown* context) {
    if (bufferSize <= 0 || parameters.size() >= static_cast<size_t>(bufferSize))
        throw Exception("The parameters of " + AnsiString(processName ? processName : "") +
                        " do not fit a buffer of " + IntToStr(bufferSize < 0 ? 0 : bufferSize) + " bytes");
    std::vector<char> buffer(static_cast<size_t>(bufferSize), 0);
    std::memcpy(buffer.data(), parameters.c_str(), parameters.size() + 1);
    RunProcess(processName, buffer.data(), bufferSize, context);
    // A process may have filled the buffer to its last byte; this terminator keeps the read below
    // inside it.
    buffer.back() = 0;
    return AnsiString(buffer.data());
}

void ShowTextFileInHost(const AnsiString& fileName) {
    if (!IsExistingFile(fileName)) return;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    WideString path = AnsiToWide(fileName);

    ComPtr<IServerDocument> document =
        ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
    if (document) {
        ComPtr<IServerModule> server =
            ComFetch<IServerModule>([&](IServerModule*& m) { return document->GetServerModule(m); });
        OleCheck(client->ShowDocument(document.get()));
        WideString serverName;
        if (server) OleCheck(server->GetModuleName(serverName));
        if (server && SameText(WideToAnsiString(serverName), "TextEdit")) {
            ComPtr<IServerDocumentView> view =
                ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return document->GetView(0, v); });
            ComPtr<ICommandLauncher> launcher =
                ComFetch<ICommandLauncher>([&](ICommandLauncher*& l) { return server->GetCommandLauncher(l); });
            if (launcher) {
                // The process takes no parameters, but still gets a valid empty text, with size 0
                // to forbid writing.
                char none[1] = {0};
                OleCheck(launcher->LaunchCommand("MoveCursorToTopOfDocument", none, 0, view.get()));
            }
            return;
        }
    }

    // Reached when no document is open on the path, and also after showing one that belongs to a
    // server other than TextEdit.
    WideString kind;
    OleCheck(client->GetDocumentKindOfFile(path, kind));
    ComPtr<IServerDocument> opened =
        ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->OpenDocument(kind, path, d); });
    if (opened) OleCheck(client->ShowDocument(opened.get()));
}
