// The library and model setup dialog: where DEVICE.LIB, USER.LIB and the
// Plexwrighter models are, which of them to import, and the host folders
// that receive (or hold) the translated libraries and models. Its values
// live in "Plinth.INI", section "SetupLibraries".
#pragma once

#include "ExtCtrls.h"
#include "Rt_formsDialogs.h"
#include "StdCtrls.h"

class TXPBitBtn;
class TPlexwrighterDataModel;
class TXPCheckBox;
class TXPDirectoryEdit;
class TXPFileNameEdit;
class TXPGroupBox;

constexpr const char* cSetupLibrariesSection = "SetupLibraries";

class TPWLibrariesSetupDlg : public TServerDialog {
public:
    TPWLibrariesSetupDlg(TComponent* owner, const AnsiString& userLibPath, bool libraryMode,
                         TPlexwrighterDataModel& model);

    void LoadSettings();
    // The section holds exactly the keys of this dialog afterwards.
    void SaveSettings();
    void ApplyToModel();
    void FormShow();
    void cbUseLoadedDevicesClick();

    TPanel* Panel_Buttons;
    TXPBitBtn* btnOK;
    TXPBitBtn* btnCancel;
    TXPGroupBox* gbUseExistingLibs;
    TXPCheckBox* cbUseLoadedDevices;
    TXPGroupBox* gbPWLibsModelsPaths;
    TLabel* lbLoad;
    TXPCheckBox* cbDeviceLib;
    TLabel* lbDeviceLib;
    TXPFileNameEdit* edtDeviceLib;
    TXPCheckBox* cbUserLib;
    TLabel* lbUserLib;
    TXPFileNameEdit* edtUserLib;
    TXPCheckBox* cbModels;
    TLabel* lbModelsPath;
    TXPDirectoryEdit* edtModelsPath;
    TXPGroupBox* gbZYPPaths;
    TLabel* lblZYPLibs;
    TXPDirectoryEdit* edtZYPLibsDir;
    TLabel* lblZYPModelsPath;
    TXPDirectoryEdit* edtZYPModelsDir;

protected:
    void DoShow() override;

private:
    TPlexwrighterDataModel& model_;
    bool libraryMode_;
    AnsiString userLibPath_;
    AnsiString systemFolder_;
};

// Shows the dialog for the model (not in test mode), and on OK (or unshown)
// applies it to the model and saves the settings; false when cancelled.
bool ShowLibrariesSetupDialog(TPlexwrighterDataModel& model, bool libraryMode, const AnsiString& userLibPath);
// A folder as the model keeps it: with a trailing delimiter unless empty.
AnsiString SetupFolder(const AnsiString& folder);
