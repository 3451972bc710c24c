// Database libraries ("DATABASELIB"): a document that says where the
// component records of a library are kept (a connection string).
#pragma once

#include "HearthCommon.h"
#include "HostDocument.h"
#include "RT_Workspace.h"

namespace hearth {

class DatabaseLibDocument : public host::HostDocument, public IDatabaseLibDocument, public host::IHostDocumentDump {
public:
    DatabaseLibDocument(IServerModule* module, WideString kind, WideString fileName);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT Disconnect() override;
    HRESULT SetConnectionString(const WideString& connection) override;
    HRESULT GetConnectionString(WideString& connection) override;

    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    HRESULT DumpToText(std::string& text) override;

    bool Connected() const { return connected_; }

private:
    WideString connection_;
    bool connected_ = false;
};

}  // namespace hearth
