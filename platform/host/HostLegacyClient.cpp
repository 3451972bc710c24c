// The older client face of the host: what a loader of the older host
// generation calls by position on the client (RT_LegacyClient.h).
#include "HostClient.h"
#include "HostErrors.h"

namespace host {

void HostClient::Legacy_ReleaseView(IUnknown* view) {
    HostCall("IClient.ReleaseView", [&] {
        if (view) Note("released a view of an older server module");
    });
}

void HostClient::Legacy_SetCurrentDocument(IServerDocument* document) { ShowDocument(document); }

void HostClient::Legacy_GetDocumentByName(const char* fileName, int32_t, IServerDocument** document) {
    if (!document) return;
    *document = nullptr;
    IServerDocument* found = nullptr;
    if (fileName && SUCCEEDED(GetDocumentByPath(AnsiToWide(fileName), found))) *document = found;
}

const char* HostClient::Legacy_GetSettingsFolder() { return folders_.settings.c_str(); }

HWND HostClient::Legacy_GetMainWindow() {
    HWND handle = nullptr;
    GetMainWindowHandle(handle);
    return handle;
}

void HostClient::Legacy_CreateDocument(const char* serverName, const char* kind, const char* fileName,
                                       IServerDocument** document) {
    if (!document) return;
    *document = nullptr;
    if (!serverName || !FindServer(AnsiToWide(serverName)) || !kind || !fileName) return;
    IServerDocument* made = nullptr;
    if (SUCCEEDED(CreateNewDocument(AnsiToWide(kind), AnsiToWide(fileName), WideString(), 0, made))) *document = made;
}

bool HostClient::Legacy_ServerExists(const char* serverName) {
    return serverName && FindServer(AnsiToWide(serverName)) != nullptr;
}

}  // namespace host
