// Rampart's importer controller "AllegroPCB": the two Allegro source kinds
// under the one document kind "Allegro_PCB", the importer files the host's
// import command uses, and the direct import of the host's test mode.
#pragma once

#include "AbstractObject.h"
#include "ImporterController.h"

class TImporterController_Allegro : public TImporterController {
public:
    TImporterController_Allegro();

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    // In test mode the file goes, without a dialog, into a new project in
    // a fresh "Imported <name>" folder beside it; otherwise the wizard opens
    // on its welcome page with the file listed.
    HRESULT ImportFile(const WideString& fileName) override;
    TCustomForm* CreateWizardForm(int32_t mode) override;
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;

    void ImportDirectly(const AnsiString& fileName);
    void ImportWithWizard(const AnsiString& fileName);
};

// The plug-in's adapters (importer files, log reports).
TAdaptedObjectManager& AllegroObjectManager();
void InitAllegroObjectManager();
void FinalizeAllegroObjectManager();
