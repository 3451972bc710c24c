// Barbican's server module for the older host ("LoadYZANPCB" with the
// processes "LoadYZANPCBFile" and "LoadYZANPCBLibrary"), the PCB editor's
// import routines and the loader processes with their file dialogs.
#pragma once

#include <string>
#include <vector>

#include "BarbicanClient.h"
#include "RT_PcbApi.h"

namespace barbican {

// The older server-module interface handed to the host.
using IServerModule = ::ILegacyServerModule;

class TServerModule : public IServerModule {
public:
    TServerModule(IClient* client, const std::string& serverName);
    virtual ~TServerModule();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    void ApplicationIdle() override {}
    void NotifyValueA(int32_t) override {}
    void NotifyValueB(int32_t) override {}
    void NotifyInterfaceA(IUnknown*) override {}
    void NotifyInterfaceB(IUnknown*) override {}
    void CreateDocument(IUnknown** document, int32_t a, int32_t b) override;
    void DestroyDocument(IUnknown* document) override;
    void Get_Client(IClient** client) override;
    void Get_CommandLauncher(ICommandLauncher** launcher) override;
    int32_t DocumentCount() override { return static_cast<int32_t>(Documents.size()); }
    void Document(IUnknown** document, int32_t index) override;
    void* Get_ModuleHandle() override;
    const char* Get_ModuleName() override { return ServerName.c_str(); }
    void Get_ProcessControl(IProcessControl** control) override;
    int32_t ViewCount() override { return static_cast<int32_t>(Views.size()); }
    void View(IUnknown** view, int32_t index) override;
    const char* QueryText(int32_t) override { return ""; }
    int32_t QueryNumber() override { return 0; }

    virtual IUnknown* NewDocumentInstance(int32_t, int32_t) { return nullptr; }

    IClient* Client;
    std::vector<ComPtr<IUnknown>> Documents;
    std::string ServerName;
    std::vector<ComPtr<IUnknown>> Views;
    TCommandLauncher CommandLauncher;
    TProcessControl ProcessControl;

private:
    ULONG refs_ = 0;
};

class TLoadYZANPCBServerModule : public TServerModule {
public:
    explicit TLoadYZANPCBServerModule(IClient* client);
};

// The library's load-time work: bind the host entries, fetch the client,
// bind the PCB library.
void InitializeBarbican();

bool RecognisedPCBFile(const std::string& fileName);
bool ImportFileIntoPcb(const std::string& fileName);
bool ImportLibraryFile(const std::string& fileName);
const char* GetPcbImporterDescription();

// Loader processes and their dialogs.
bool OpenYZANPcbDialog(std::string& path);
bool OpenYZANLibraryDialog(std::string& path);
bool PcbServerReady();
void RunLoadFileProcess(IUnknown* context, const char* parameters);
void RunLoadLibraryProcess(IUnknown* context, const char* parameters);
PcbHandle TargetBoard();

}  // namespace barbican
