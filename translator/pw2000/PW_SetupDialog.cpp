/*
 * Builds, fills and reads back a setup form whose one set of controls serves two modes: importing
 * libraries on their own, or importing a circuit against libraries already loaded.
 * ShowLibrariesSetupDialog drives it: the constructor creates the controls, LoadSettings fills
 * them from the INI file, showing the form lays the mode's presets over them, and ApplyToModel
 * copies the values to the data model and stores them. The controls hold the state between these
 * steps, so loading has to come before showing, or stored values would replace the presets.
 */
#include "PW_SetupDialog.h"

#include <memory>

#include "IniFiles.h"
#include "PWUtils.h"
#include "PW_DataModel.h"
#include "RT_Runtime.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPGroups.h"

using namespace wizardui;

namespace {

// Edit is TXPFileNameEdit or TXPDirectoryEdit here; the template gives both the same height and
// returns the concrete type, so a caller can go on to set members such as Filter.
template <class Edit>
Edit* PathEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
    auto* edit = new Edit(owner);
    edit->SetName(name);
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

TXPFileNameEdit* LibraryEdit(TComponent* owner, TWinControl* parent, const char* name, const char* filter, int top) {
    TXPFileNameEdit* edit = PathEdit<TXPFileNameEdit>(owner, parent, name, 40, top, 460);
    edit->Filter = filter;
    return edit;
}

}  // namespace

// An empty folder has to stay empty: with a delimiter added, a folder nobody chose would read as a
// path.
AnsiString SetupFolder(const AnsiString& folder) {
    return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}

// systemFolder_ gets its delimiter in the initializer list because LoadSettings appends relative
// default folders directly to it.
TPWLibrariesSetupDlg::TPWLibrariesSetupDlg(TComponent* owner, const AnsiString& userLibPath, bool libraryMode,
                                           TPlexwrighterDataModel& model)
    : TServerDialog(owner), model_(model), libraryMode_(libraryMode), userLibPath_(userLibPath),
      systemFolder_(IncludeTrailingPathDelimiter(GetSystemFolder())) {
    SetName("PWLibrariesSetupDlg");
    SetCaption("Plexwrighter 2000 / Quorin Designer Libraries Setup");
    SetBorderStyle(bsDialog);
    SetClientWidth(528);
    SetClientHeight(346);

    Panel_Buttons = Panel(this, this, "Panel_Buttons", alBottom);
    Panel_Buttons->SetHeight(40);
    btnOK = DialogButton(this, Panel_Buttons, "btnOK", "OK", 352, 8, 80);
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel = DialogButton(this, Panel_Buttons, "btnCancel", "Cancel", 440, 8, 80);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);

    gbUseExistingLibs = Group(this, this, "gbUseExistingLibs", " Use existing libraries ", 8, 4, 512, 56);
    cbUseLoadedDevices = CheckBox(this, gbUseExistingLibs, "cbUseLoadedDevices",
                                  "Use loaded Plexwrighter 2000 libraries (DEVICE.LIB && USER.LIB). Choose  libraries path :",
                                  12, 17, 490, false);
    // The caption takes two lines.
    cbUseLoadedDevices->SetWordWrap(true);
    cbUseLoadedDevices->SetHeight(34);
    cbUseLoadedDevices->OnClick = [this](void*) { cbUseLoadedDevicesClick(); };

    gbPWLibsModelsPaths = Group(this, this, "gbPWLibsModelsPaths", "Plexwrighter libraries / models path(s)", 8, 64, 512,
                                156);
    lbLoad = FittedLabel(this, gbPWLibsModelsPaths, "lbLoad", "Import", 8, 16);
    struct Row {
        const char* check;
        const char* label;
        const char* caption;
        int top;
    } const rows[] = {{"cbDeviceLib", "lbDeviceLib", "Plexwrighter 2000 Standard Devices Path (DEVICE.LIB file)", 32},
                      {"cbUserLib", "lbUserLib", "Plexwrighter 2000 User Library Path (USER.LIB file)", 72},
                      {"cbModels", "lbModelsPath", "Plexwrighter 2000 Models Path (MODELS directory)", 112}};
    // These arrays run parallel to rows and hold the addresses of the member pointers, so the loop
    // fills the fields themselves; a new row needs an entry at the same index in each of them and
    // a higher loop limit. A check box sits 18 below its row's top and the edit made later 16
    // below, so 50 and 48 for the first row at 32.
    TXPCheckBox** checks[] = {&cbDeviceLib, &cbUserLib, &cbModels};
    TLabel** labels[] = {&lbDeviceLib, &lbUserLib, &lbModelsPath};
    for (int i = 0; i < 3; ++i) {
        *checks[i] = CheckBox(this, gbPWLibsModelsPaths, rows[i].check, "", 14, rows[i].top + 18, 18, true);
        *labels[i] = Label(this, gbPWLibsModelsPaths, rows[i].label, rows[i].caption, 40, rows[i].top, 460);
    }
    edtDeviceLib = LibraryEdit(this, gbPWLibsModelsPaths, "edtDeviceLib", "PW2000 DEVICE library (*.LIB)|*.LIB", 48);
    edtUserLib = LibraryEdit(this, gbPWLibsModelsPaths, "edtUserLib", "PW2000 USER library (*.LIB)|*.LIB", 88);
    edtModelsPath = PathEdit<TXPDirectoryEdit>(this, gbPWLibsModelsPaths, "edtModelsPath", 40, 128, 460);

    gbZYPPaths = Group(this, this, "gbZYPPaths", " Quorin Designer Libraries / Models Path ", 8, 224, 512, 78);
    lblZYPLibs = Label(this, gbZYPPaths, "lblZYPLibs", "Libraries Path", 12, 22, 90);
    edtZYPLibsDir = PathEdit<TXPDirectoryEdit>(this, gbZYPPaths, "edtZYPLibsDir", 110, 19, 390);
    edtZYPLibsDir->SetReadOnly(true);
    lblZYPModelsPath = Label(this, gbZYPPaths, "lblZYPModelsPath", "Models Path", 12, 50, 90);
    edtZYPModelsDir = PathEdit<TXPDirectoryEdit>(this, gbZYPPaths, "edtZYPModelsDir", 110, 47, 390);
    edtZYPModelsDir->SetReadOnly(true);
}

// Each key has its own default, so a missing file or section still fills the form: the three
// import boxes checked, loaded devices off, and the output folders under the system folder.
void TPWLibrariesSetupDlg::LoadSettings() {
    TIniFile ini(GetIniFilePath());
    const char* s = cSetupLibrariesSection;
    edtDeviceLib->SetText(ini.ReadString(s, "DeviceLibraryPath", ""));
    cbDeviceLib->SetChecked(ini.ReadBool(s, "LoadDeviceLibrary", true));
    edtUserLib->SetText(ini.ReadString(s, "UserLibraryPath", ""));
    cbUserLib->SetChecked(ini.ReadBool(s, "LoadUserLibrary", true));
    edtModelsPath->SetText(ini.ReadString(s, "ModelsPath", ""));
    cbModels->SetChecked(ini.ReadBool(s, "LoadModels", true));
    cbUseLoadedDevices->SetChecked(ini.ReadBool(s, "LoadedDevices", false));
    edtZYPLibsDir->SetText(ini.ReadString(s, "ZYPLibrariesPath", systemFolder_ + "Plexwrighter2000/Libraries"));
    edtZYPModelsDir->SetText(ini.ReadString(s, "ZYPModelsPath", systemFolder_ + "Plexwrighter2000/Models"));
}

void TPWLibrariesSetupDlg::SaveSettings() {
    TIniFile ini(GetIniFilePath());
    const char* s = cSetupLibrariesSection;
    // Erasing first removes keys that the writes below do not name.
    ini.EraseSection(s);
    ini.WriteString(s, "DeviceLibraryPath", edtDeviceLib->Text());
    ini.WriteBool(s, "LoadDeviceLibrary", cbDeviceLib->Checked());
    ini.WriteString(s, "UserLibraryPath", edtUserLib->Text());
    ini.WriteBool(s, "LoadUserLibrary", cbUserLib->Checked());
    ini.WriteString(s, "ModelsPath", edtModelsPath->Text());
    ini.WriteBool(s, "LoadModels", cbModels->Checked());
    ini.WriteBool(s, "LoadedDevices", cbUseLoadedDevices->Checked());
    ini.WriteString(s, "ZYPLibrariesPath", edtZYPLibsDir->Text());
    ini.WriteString(s, "ZYPModelsPath", edtZYPModelsDir->Text());
    ini.UpdateFile();
}

// The two library paths name files and go over as typed, while the three folders gain a trailing
// delimiter. The INI file keeps the folders without that change, since SaveSettings reads the
// controls again.
void TPWLibrariesSetupDlg::ApplyToModel() {
    model_.DeviceLibPath = edtDeviceLib->Text();
    model_.UserLibPath = edtUserLib->Text();
    model_.ModelsFolder = SetupFolder(edtModelsPath->Text());
    model_.ImportDeviceLib = cbDeviceLib->Checked();
    model_.ImportUserLib = cbUserLib->Checked();
    model_.ImportModels = cbModels->Checked();
    model_.UseLoadedDevices = cbUseLoadedDevices->Checked();
    model_.LibraryOutputFolder = SetupFolder(edtZYPLibsDir->Text());
    model_.ModelOutputFolder = SetupFolder(edtZYPModelsDir->Text());
    SaveSettings();
}

// The presets have to be in the controls before the base class goes on with showing the form.
void TPWLibrariesSetupDlg::DoShow() {
    FormShow();
    TServerDialog::DoShow();
}

// Overrides part of what LoadSettings read. In library mode the user library path comes from the
// caller, the device library starts unchecked and the loaded-libraries choice is hidden. Otherwise
// loaded libraries are forced on, and the handler is called directly so that the dependent
// controls follow even if the box was checked already.
void TPWLibrariesSetupDlg::FormShow() {
    if (libraryMode_) {
        cbDeviceLib->SetEnabled(true);
        cbDeviceLib->SetChecked(false);
        edtUserLib->SetText(userLibPath_);
        cbUseLoadedDevices->SetChecked(false);
        cbUseLoadedDevices->SetEnabled(false);
        for (TXPCheckBox* box : {cbDeviceLib, cbUserLib, cbModels}) box->SetVisible(true);
        gbUseExistingLibs->SetVisible(false);
        gbZYPPaths->SetCaption(" Directories where created Quorin Designer Libraries / Models will be stored ");
        SetCaption("Import Plexwrigter 2000 Libraries (DEVICE.LIB / USER.LIB)");
    } else {
        cbUseLoadedDevices->SetChecked(true);
        cbUseLoadedDevicesClick();
        cbUseLoadedDevices->SetEnabled(false);
        lbLoad->SetVisible(false);
        for (TXPCheckBox* box : {cbDeviceLib, cbUserLib, cbModels}) box->SetVisible(false);
        gbUseExistingLibs->SetVisible(true);
        gbZYPPaths->SetCaption(" Directories where the Quorin Designer Libraries && Models will be found");
        SetCaption("Import Plexwrighter 2000 CKT file");
    }
    SetActiveControl(btnOK);
}

// Using loaded libraries rules out reading DEVICE.LIB, so its box is cleared as well as disabled;
// for USER.LIB the enabled state changes and the check mark stays.
void TPWLibrariesSetupDlg::cbUseLoadedDevicesClick() {
    for (TControl* c : {static_cast<TControl*>(lblZYPLibs), static_cast<TControl*>(edtZYPLibsDir),
                        static_cast<TControl*>(edtZYPModelsDir), static_cast<TControl*>(lblZYPModelsPath)})
        c->SetEnabled(true);
    if (cbUseLoadedDevices->Checked()) {
        lbLoad->SetEnabled(false);
        cbDeviceLib->SetChecked(false);
        cbDeviceLib->SetEnabled(false);
        cbUserLib->SetEnabled(false);
    } else {
        lbLoad->SetEnabled(true);
        // In library mode this gives false, the same start value FormShow sets, so the two agree
        // in whichever order they run.
        cbDeviceLib->SetChecked(!libraryMode_);
        cbDeviceLib->SetEnabled(true);
        cbUserLib->SetEnabled(true);
    }
    cbModels->SetEnabled(false);
}

// The unique_ptr destroys the form on each way out, including the early return on cancel, which
// leaves both the model and the INI file untouched. In test mode ShowModal is skipped, so
// FormShow's presets do not apply and the stored settings reach the model as they are.
bool ShowLibrariesSetupDialog(TPlexwrighterDataModel& model, bool libraryMode, const AnsiString& userLibPath) {
    std::unique_ptr<TPWLibrariesSetupDlg> dialog(
        CreateForm<TPWLibrariesSetupDlg>(Application, userLibPath, libraryMode, model));
    dialog->LoadSettings();
    if (!IsTestModeOn() && dialog->ShowModal() != mrOk) return false;
    dialog->ApplyToModel();
    return true;
}
