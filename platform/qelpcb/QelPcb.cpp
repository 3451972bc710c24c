// QelPcb.dll: the host's PCB editor library. The host loads it before the
// plug-ins; they find its PcbApi_* entries among the loaded modules and its
// "PCB" server module through the client.
#include "ComBase.h"
#include "HostErrors.h"
#include "PcbServer.h"
#include "PcbStore.h"
#include "RT_Startup.h"

namespace {

void StartQelPcb() { qelpcb::PcbStore::Start(); }
void StopQelPcb() { qelpcb::PcbStore::Stop(); }

}  // namespace

QUORIN_LIBRARY_STARTUP(StartQelPcb, StopQelPcb)

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    if (module) *module = nullptr;
    return host::HostCall("QelPcb.dll ServerFactory", [&] {
        if (!module) throw host::HostFailure("ServerFactory: no place for the module");
        auto* server = new qelpcb::TPcbServerModule(client);
        ComPtr<IServerModule> keep(static_cast<IServerModule*>(server));
        *module = keep.detach();
    });
}
