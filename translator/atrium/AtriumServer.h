// The import manager's server module "Atrium": it finds the importer
// plug-ins ("*.IWZ" libraries exporting GetImporterController) in the host's
// System folder once, when the host creates the module, keeps them loaded
// for the module's life, and answers IImporterRegistry.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "ExternalForm.h"
#include "RT_Importer.h"

// One importer library as the manager holds it.
class TImporterModule {
public:
    // Loads the library and takes its controller; a file that does not load,
    // lacks the entry point or hands out nothing leaves Controller empty.
    explicit TImporterModule(const AnsiString& fileName);
    // Releases the controller before the library goes, so that the
    // plug-in's release code still exists when it runs.
    ~TImporterModule();
    TImporterModule(const TImporterModule&) = delete;
    TImporterModule& operator=(const TImporterModule&) = delete;

    void* ModuleHandle = nullptr;
    ComPtr<IImporterController> Controller;
};

class TAtriumServerModule : public TServerModule, public IImporterRegistry {
public:
    explicit TAtriumServerModule(IClient* client);
    ~TAtriumServerModule() override;

    // The registry shares the module's reference count and answers the
    // module's interfaces.
    HRESULT QueryInterface(REFIID iid, void** out) override { return AsServerModule()->QueryInterface(iid, out); }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT GetImporterCount(int32_t& count) override;
    HRESULT GetImporter(int32_t index, IImporterController*& controller) override;
    HRESULT GetImporterByName(const WideString& name, IImporterController*& controller) override;
    HRESULT FindImporterForFile(const WideString& fileName, IImporterController*& controller) override;
    HRESULT GetImporterByDocKind(const WideString& kind, IImporterController*& controller) override;
    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;

    void RegisterCommands() override;
    void NewDocumentInstance(const WideString& kind, const WideString& fileName,
                             ComPtr<IServerDocument>& document) override;
    IUnknown* QueryInterfaceHook(REFIID iid) override;

    // Controller names (without case, sorted, duplicates rejected), each
    // with its module, which this list owns.
    TStringList Controllers;
    // Document kinds (without case, sorted, duplicates ignored), each with
    // the module that announced it first (not owned).
    TStringList DocKinds;

private:
    void DiscoverImporters();
    void FreeModules();
    IImporterController* ControllerAt(int32_t index) const;
};

// Hands out a new "Atrium" module (0), or the failure code of its creation.
HRESULT CreateAtriumServerModule(IClient* client, IServerModule** module);
