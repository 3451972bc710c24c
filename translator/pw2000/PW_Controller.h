// The Plexwrighter 2000 importer controller "PW2000": its three document
// kinds, the kind of a file, and importer files for the clients that import
// without the wizard (the host's import command).
#pragma once

#include "ImporterController.h"

class TImporterController_PW : public TImporterController {
public:
    TImporterController_PW();

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    // The wizard comes with its own issue; until then the host's request to
    // import one file does nothing.
    HRESULT ImportFile(const WideString& fileName) override;
    // The importer file of the file's kind, so that a client can import it
    // without the wizard.
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;
};
