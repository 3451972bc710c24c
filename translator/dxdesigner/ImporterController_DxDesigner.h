// The importer controller "DxDesigner": its two folder kinds, which kind a
// folder is, the importer files of the host's import command, and the
// direct import of a folder in test mode.
#pragma once

#include "ImporterController.h"

class TImporterController_DxDesigner : public TImporterController {
public:
    TImporterController_DxDesigner();

    TCustomForm* CreateWizardForm(int32_t mode) override;
    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    // In test mode the folder is imported beside itself without a window.
    HRESULT ImportFile(const WideString& fileName) override;
    // The importer file of a folder, for the host's import command.
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;
};

// The folder path of a file name as the host passes it (no trailing "/").
AnsiString DxFolderPath(const WideString& fileName);
