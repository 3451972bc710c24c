/*
 * Reaches the PCB server through the host's client and asks it for the interface of a handle. A
 * failure at any step gives nullptr, so callers need to test only the result.
 */
#include "OrcadHost.h"

#include "PCB_Interfaces.h"
#include "RT_ClientServerInterface.h"
#include "RT_ClientAPI.h"

ComPtr<IPCB_ServerInterface> OrcadPcbServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    // Takes over the reference the call handed out, so it is released on return.
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    return module.as<IPCB_ServerInterface>();
}

void* OrcadInterfaceOfHandle(PcbHandle handle, const GUID& iid) {
    if (!handle) return nullptr;
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    if (!server) return nullptr;
    void* object = nullptr;
    bool found = false;
    if (FAILED(server->InterfaceOfHandle(handle, iid, object, found)) || !found) return nullptr;
    return object;
}

ComPtr<IPCB_Board> BoardInterfaceOfHandle(PcbHandle handle) { return OrcadInterfaceOf<IPCB_Board>(handle); }
