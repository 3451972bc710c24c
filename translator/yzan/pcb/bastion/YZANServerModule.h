// The plug-in's server "LoadYZANPCB": the process that imports a Y-ZAN
// library into a PCB library document, and the outside libraries it binds
// for the plug-in's file objects.
#pragma once

#include <memory>

#include "ExternalForm.h"
#include "YZANBoundLibraries.h"

class TLoadYZANServerModule : public TServerModule {
public:
    explicit TLoadYZANServerModule(IClient* client);
    ~TLoadYZANServerModule() override;

    void RegisterCommands() override;
    // The server has no documents of its own.
    void NewDocumentInstance(const WideString& kind, const WideString& fileName,
                             ComPtr<IServerDocument>& document) override;

    std::unique_ptr<TYZANBoundLibraries> Libraries;
};

// "LoadYZANPCBLibrary": FileName, ProjectPath, PCBLibPath, RunLoadOptionsDialog.
void LoadYZANPCBLibraryProcess(IUnknown* context, char* parameters, int32_t bufferSize);
