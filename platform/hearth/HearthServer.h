// The "Hearth" server: it makes the workspace's documents (projects, output
// jobs, database libraries) and runs the save, open and compile processes
// for every document of the host.
#pragma once

#include "HostServerModule.h"
#include "RT_Workspace.h"

namespace hearth {

class HearthServer : public host::HostServerModule, public IHearthServer {
public:
    explicit HearthServer(IClient* client);
    ~HearthServer() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // IHearthServer
    HRESULT GetOutputJob(const WideString& path, IOutputJob*& job) override;
    HRESULT GetMessageService(IHearthMessageService*& service) override;

    // The kinds whose documents this server makes.
    static const std::vector<WideString>& Kinds();

protected:
    ComPtr<IServerDocument> NewDocument(const WideString& kind, const WideString& fileName) override;

private:
    void SaveObject(IUnknown* context, const char* parameters);
    void OpenObject(const char* parameters);
    void CompileObject(const char* parameters);
};

}  // namespace hearth
