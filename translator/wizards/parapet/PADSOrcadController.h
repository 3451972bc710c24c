// Parapet's controller, "PADSOrcad": the combined wizard's four document
// kinds. It imports only through its wizard: it names no document kind of
// a file, takes no file for a direct import and makes no importer file.
#pragma once

#include "ImporterController.h"

class TImporterController_PADSOrcad : public TImporterController {
public:
    TImporterController_PADSOrcad();

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    HRESULT ImportFile(const WideString& fileName) override;

protected:
    // The combined wizard without owner, in that mode.
    TCustomForm* CreateWizardForm(int32_t mode) override;
};
