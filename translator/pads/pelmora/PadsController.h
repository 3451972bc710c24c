// The PADS importer controller "PADS": its three document kinds, the file
// questions, and the importer files it makes through the plug-in's adapted
// object manager.
#pragma once

#include "AbstractObject.h"
#include "ImporterController.h"

class TImporterController_PADS : public TImporterController {
public:
    TImporterController_PADS();
    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;
    // In host test mode: the file imported beside itself into a project of
    // its name (a free name when that project exists), with its ".LOG".
    // Otherwise the wizard (with its welcome page) opens with the design or
    // decal library listed; other files open nothing.
    HRESULT ImportFile(const WideString& fileName) override;
    TCustomForm* CreateWizardForm(int32_t mode) override;
};

// The plug-in's manager: importer files onto the file adapter, the log
// report's classes onto theirs.
TAdaptedObjectManager& PelmoraObjectManager();
void InitPelmoraObjectManager();
void FinalizePelmoraObjectManager();
