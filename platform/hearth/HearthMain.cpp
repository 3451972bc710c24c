// The library's entries: the host's server factory (the "Hearth" server and
// the text editor, which comes with the workspace) and GetWorkspace.
#include "HearthServer.h"
#include "HearthWorkspace.h"
#include "HostApi.h"
#include "HostErrors.h"
#include "HostTextDocument.h"

namespace {

__attribute__((destructor)) void FreeWorkspace() { hearth::Workspace::Free(); }

}  // namespace

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    if (!module) return E_POINTER;
    *module = nullptr;
    return host::HostCall("Hearth.ServerFactory", [&] {
        host::Host* h = host::CurrentHost();
        if (!h) throw host::HostFailure("Hearth.DLL runs inside the host only");
        ComPtr<hearth::HearthServer> server(new hearth::HearthServer(client));
        h->ServeKinds(u"Hearth", hearth::HearthServer::Kinds());
        // The database file of a database library, opened on its own to be read.
        h->RegisterDocumentKind(host::DocumentKind{u"DATABASE", u"MDB", {}, u"Hearth"});
        if (!h->FindServerModule(u"TextEdit")) {
            ComPtr<host::HostTextServer> text(new host::HostTextServer(client));
            // Text documents include the logs and reports the importers write.
            if (h->RegisterServerModule(text.get()))
                h->RegisterDocumentKind(host::DocumentKind{u"TEXT", u"txt", {u"log", u"rpt"}, u"TextEdit"});
        }
        ComOut<IServerModule>(module, server.get());
    });
}

QUORIN_EXPORT void GetWorkspace(IWorkspace** workspace) {
    if (!workspace) return;
    try {
        ComOut<IWorkspace>(workspace, &hearth::Workspace::Instance());
    } catch (...) {
        *workspace = nullptr;
    }
}
