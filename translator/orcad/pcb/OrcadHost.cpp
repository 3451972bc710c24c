#include "OrcadHost.h"

#include "PCB_Interfaces.h"
#include "RT_ClientServerInterface.h"
#include "RT_ClientAPI.h"

ComPtr<IPCB_ServerInterface> OrcadPcbServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    return module.as<IPCB_ServerInterface>();
}

ComPtr<IPCB_Board> BoardInterfaceOfHandle(PcbHandle handle) {
    if (!handle) return nullptr;
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    if (!server) return nullptr;
    void* object = nullptr;
    bool found = false;
    if (FAILED(server->InterfaceOfHandle(handle, IPCB_Board::IID, object, found)) || !found || !object)
        return nullptr;
    return ComPtr<IPCB_Board>::attach(static_cast<IPCB_Board*>(object));
}
