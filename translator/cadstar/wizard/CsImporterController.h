// Corbel's importer controller "CADSTAR": which files are CADSTAR files, the
// import files handed to the host's file road, and the import of one file,
// directly in the host's test mode and otherwise through the wizard.
#pragma once

#include "ImporterController.h"
#include "ImporterFile.h"

class TImporterController_CADSTAR : public TImporterController {
public:
    TImporterController_CADSTAR();

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    HRESULT ImportFile(const WideString& fileName) override;
    // The import file of the file's kind (kinds 1 to 5).
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;

    // Test mode: analyses the file and imports it into a project of its own
    // in a fresh "Imported <name>" folder beside it, with its ".LOG" there.
    // Kinds without a road of their own make nothing.
    static void ImportDirectly(const AnsiString& fileName);

protected:
    TCustomForm* CreateWizardForm(int32_t mode) override;
};

// The plug-in's adapters: log report, sections, options and import files.
TAdaptedObjectManager& CorbelObjectManager();
void StartCorbelObjectManager();
void StopCorbelObjectManager();
