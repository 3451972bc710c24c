// The Plexwrighter 2000 importer controller "PW2000": its three document
// kinds, the kind of a file, its wizard, and importer files for the clients
// that import without the wizard (the host's import command).
#pragma once

#include "ImporterController.h"

class TImporterController_PW : public TImporterController {
public:
    TImporterController_PW();

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    // The wizard: mode 0 for the import manager, mode 1 for one file (and
    // the minimum size).
    TCustomForm* CreateWizardForm(int32_t mode) override;
    // Always through the wizard (mode 1): a circuit is listed, a library
    // goes into its path field.
    HRESULT ImportFile(const WideString& fileName) override;
    // The importer file of the file's kind, so that a client can import it
    // without the wizard.
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;
};
