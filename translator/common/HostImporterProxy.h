// An importer plug-in without an importer of its own: its controller
// forwards to an importer controller that the host's workspace library
// offers, so that the Import Wizard lists the host's own importers beside
// the plug-ins. Without such a controller it registers under a fallback
// name with no document kinds, and choosing it does nothing.
#pragma once

#include "ImporterController.h"

struct THostImporterProxyStrings {
    const char* EntryPoint;           // the export looked up in the workspace library
    const char* FallbackName;         // when it offers nothing
    const char* FallbackDescription;
};

class THostImporterProxy : public TImporterController {
public:
    // Loads the workspace library of the host's System folder and takes the
    // controller its entry point hands out, copying its name, description
    // and kinds; a failure answered by that controller raises.
    explicit THostImporterProxy(const THostImporterProxyStrings& strings);
    // Releases the inner controller before the library that holds its code.
    ~THostImporterProxy() override;

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    HRESULT ImportFile(const WideString& fileName) override;
    HRESULT GetMinimumSize(int32_t& width, int32_t& height) override;
    HRESULT RunWizard(int32_t mode, int32_t left, int32_t top, int32_t width, int32_t height) override;

    void* ModuleHandle = nullptr;
    ComPtr<IImporterController> InnerController;
};

// The plug-in's shut-down: releases its controller singleton.
void StopHostImporterProxy();
