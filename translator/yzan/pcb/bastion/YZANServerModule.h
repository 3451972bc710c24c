// The plug-in's server "LoadYZANPCB": the process that imports a Y-ZAN
// library into a PCB library document, and the outside libraries it binds
// for the plug-in's file objects.
#pragma once

#include <memory>

#include "ExternalForm.h"
#include "RT_Importer_YZAN.h"
#include "YZANBoundLibraries.h"

// The module answers IYZANImporter_ServerInterface: the shared services
// through which the plug-in's objects, its wizard and the schematic loader
// reach preferences, status handlers, log reports, file objects and the
// binary-file converter. It shares the module's reference count.
class TLoadYZANServerModule : public TServerModule, public IYZANImporter_ServerInterface {
public:
    explicit TLoadYZANServerModule(IClient* client);
    ~TLoadYZANServerModule() override;

    HRESULT QueryInterface(REFIID iid, void** out) override { return AsServerModule()->QueryInterface(iid, out); }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT GetPreference(IYZANImporter_Preference*& preference) override;
    HRESULT NewStatusHandler(IHandler_Status*& handler) override;
    HRESULT NewLogReport(const WideString& projectName, IYZANImporter_LogReport*& report) override;
    HRESULT FreeLogReport(IYZANImporter_LogReport*& report) override;
    HRESULT NewAsciiFileStructure(const WideString& fileName, IYZANImporter_AsciiFileStructure*& structure) override;
    HRESULT IsValidFile(const WideString& fileName, bool& valid) override;
    HRESULT ConstructAsciiFile(const WideString& fileName, IYZANImporter_AsciiFile*& file) override;
    // Frees every file object of this plug-in (netlist files included).
    HRESULT DestroyAsciiFile(IYZANImporter_AsciiFile*& file) override;
    HRESULT ObjectSupports(void* object, REFIID iid, IUnknown*& intf, bool& supported) override;
    HRESULT FreeObject(IYZANImporter_BasicObject*& object) override;
    HRESULT GetBinaryFileInfo(const char* fileName, uint8_t& kind, uint8_t& format, bool& known) override;
    HRESULT TranslateBinToAscii(const char* source, const char* destination, bool& done) override;

    IUnknown* QueryInterfaceHook(REFIID iid) override;
    void RegisterCommands() override;
    // The server has no documents of its own.
    void NewDocumentInstance(const WideString& kind, const WideString& fileName,
                             ComPtr<IServerDocument>& document) override;

    std::unique_ptr<TYZANBoundLibraries> Libraries;
};

// "RunImporterDialog": the import wizard with the files named by
// YZANFilePath0, 1, ... and YZANLibPath0, 1, ... listed.
void RunImporterDialogProcess(IUnknown* context, char* parameters, int32_t bufferSize);
// "LoadYZANPCBLibrary": FileName, ProjectPath, PCBLibPath, RunLoadOptionsDialog.
void LoadYZANPCBLibraryProcess(IUnknown* context, char* parameters, int32_t bufferSize);
