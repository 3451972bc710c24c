#include "RT_ClientServerInterface.h"

#include "RT_ClientAPI.h"

void InitClientServerInterfaceUnit() {
    BindClientEntryPoints();
    // The host hands out a counted reference; the library keeps an uncounted
    // one (the host keeps its client alive while the library is loaded).
    IClient* client = nullptr;
    Host_GetClientInterface(client);
    SetClient(client);
    if (client) client->Release();
}
