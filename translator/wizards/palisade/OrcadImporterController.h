// The OrCAD importer controller, "Orcad": its document kinds, the file
// questions answered through the loaders, importer files for clients, the
// direct import of one file and the import of one file into a folder.
#pragma once

#include "ImporterController.h"
#include "OrcadImporterIntf.h"

class TImporterController_Orcad : public TImporterController, public IOrcadImporterController {
public:
    TImporterController_Orcad();

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // The controller's operations answer through both interfaces.
    HRESULT GetName(WideString& name) override { return TImporterController::GetName(name); }
    HRESULT GetDescription(WideString& text) override { return TImporterController::GetDescription(text); }
    HRESULT GetDocKindCount(int32_t& count) override { return TImporterController::GetDocKindCount(count); }
    HRESULT GetDocKind(int32_t index, WideString& kind) override { return TImporterController::GetDocKind(index, kind); }
    HRESULT GetDocKindDescription(int32_t index, WideString& text) override {
        return TImporterController::GetDocKindDescription(index, text);
    }
    HRESULT GetMinimumSize(int32_t& width, int32_t& height) override {
        return TImporterController::GetMinimumSize(width, height);
    }
    HRESULT RunWizard(int32_t mode, int32_t left, int32_t top, int32_t width, int32_t height) override {
        return TImporterController::RunWizard(mode, left, top, width, height);
    }
    HRESULT FreeImporterFile(IImporterFile*& file) override { return TImporterController::FreeImporterFile(file); }

    HRESULT GetDocKindOfFile(const WideString& fileName, WideString& kind) override;
    HRESULT CanImportFile(const WideString& fileName, bool& result) override;
    // Outside the host's test mode the wizard opens with the file listed.
    // In the host's test mode the file is imported at once with the built-in
    // options into a new "Imported <name>" folder beside it: a host project
    // named after the file, the documents and the log report (".LOG"),
    // which is added to the project. Nothing beside the source is replaced.
    HRESULT ImportFile(const WideString& fileName) override;
    HRESULT CreateImporterFile(const WideString& fileName, IImporterFile*& file) override;
    HRESULT ImportFileToFolder(const WideString& fileName, const WideString& folder, WideString& message) override;

protected:
    // The wizard (mode 0 without, mode 1 with its welcome page).
    TCustomForm* CreateWizardForm(int32_t mode) override;

private:
    // Outside test mode: the wizard with the file in its list, shown when
    // the file was taken.
    void ImportWithWizard(const AnsiString& fileName);
    void ImportDirectly(const AnsiString& fileName);
};
