/*
 * Shows the modal options dialog of a PADS Logic import and hands the user's three design-rule
 * choices back to the caller. The constructor builds the controls in code and takes a private copy
 * of the caller's options and locks. RunPadsLogicTranslateDialog then calls Prepare to bring the
 * check boxes in line with that copy, shows the form, and calls Store only when it closes with OK.
 * Until Store runs, the caller's options are only read, so Cancel leaves them as they were.
 */
#include "PadsLogicTranslateDialog.h"

#include <memory>

#include "ExtCtrls.h"
#include "Forms.h"
#include "PadsModel.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"

namespace {

// The owner frees the control, so the returned pointer must not be deleted. Naming a VCL control
// can also set its caption to that name, which is why callers set captions after this returns.
template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left, int top,
             int width, bool bold = false) {
    TLabel* label = Place<TLabel>(owner, parent, name, left, top, width, 16);
    // Auto-sizing goes off before the caption is set, so a long text cannot change the width given
    // by the layout.
    label->SetAutoSize(false);
    label->SetCaption(caption);
    if (bold) label->Font()->SetStyle(TFontStyles{fsBold});
    return label;
}

}  // namespace

TXPPADSLogicTranslateDialog::TXPPADSLogicTranslateDialog(TComponent* owner, const TPADSImporterOption& options,
                                                         const TPadsFileStructure* structure)
    : TServerDialog(owner) {
    // The check comes before the structure is first used, for its file name below.
    if (!structure) throw Exception("PADS File not loaded !!!!");
    SetName("XPPADSLogicTranslateDialog");
    SetCaption("PADS Logic ASCII File Import Options");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons());
    SetPosition(poScreenCenter);
    SetClientWidth(672);
    SetClientHeight(528);
    PanelMain = Place<TPanel>(this, this, "PanelMain", 8, 8, 656, 472);
    // Clears the text that naming the panel may have put on it.
    PanelMain->SetCaption("");
    LabelFileNameTitle = MakeLabel(this, PanelMain, "LabelFileNameTitle", "PADS Logic file name :", 16, 16, 150);
    LabelFileName = MakeLabel(this, PanelMain, "LabelFileName", ".Txt", 170, 16, 470);
    LabelFileName->SetCaption(ExtractFileName(structure->FileName));
    LabelDesignRules = MakeLabel(this, PanelMain, "LabelDesignRules", "Design Rules", 16, 52, 120, true);
    BevelDesignRules = Place<TBevel>(this, PanelMain, "BevelDesignRules", 140, 60, 500, 2);
    CheckBoxClearanceRules = Place<TXPCheckBox>(this, PanelMain, "CheckBoxClearanceRules", 32, 80, 300, 18);
    CheckBoxClearanceRules->SetCaption("Import Cle&arance Rules");
    CheckBoxRoutingRules = Place<TXPCheckBox>(this, PanelMain, "CheckBoxRoutingRules", 32, 106, 300, 18);
    CheckBoxRoutingRules->SetCaption("Import Ro&uting Rules");
    CheckBoxHighSpeedRules = Place<TXPCheckBox>(this, PanelMain, "CheckBoxHighSpeedRules", 32, 132, 300, 18);
    CheckBoxHighSpeedRules->SetCaption("Import Hi&gh Speed Rules");
    // Only a starting state: Prepare overwrites it with the option values before the dialog is
    // shown.
    for (TXPCheckBox* box : {CheckBoxClearanceRules, CheckBoxRoutingRules, CheckBoxHighSpeedRules})
        box->SetChecked(true);
    LabelOptions = MakeLabel(this, PanelMain, "LabelOptions", "Options", 16, 172, 120, true);
    BevelOptions = Place<TBevel>(this, PanelMain, "BevelOptions", 140, 180, 500, 2);
    LabelVersionTitle = MakeLabel(this, PanelMain, "LabelVersionTitle", "PADS Logic File Version: ", 16, 440, 170);
    LabelVersion = MakeLabel(this, PanelMain, "LabelVersion", "V2005.2", 190, 440, 100, true);
    ButtonOK = Place<TXPBitBtn>(this, this, "ButtonOK", 508, 492, 75, 25);
    ButtonOK->SetCaption("&OK");
    ButtonOK->SetDefault(true);
    ButtonOK->SetModalResult(mrOk);
    ButtonCancel = Place<TXPBitBtn>(this, this, "ButtonCancel", 589, 492, 75, 25);
    ButtonCancel->SetCaption("&Cancel");
    ButtonCancel->SetCancel(true);
    ButtonCancel->SetModalResult(mrCancel);
    // The caller's values first, then its locks: a locked option keeps the
    // caller's value whatever the dialog is told.
    options_.UnlockAll();
    options.AssignTo(options_);
    options.CopyLocksTo(options_);
}

void TXPPADSLogicTranslateDialog::Activate() {
    TServerDialog::Activate();
    // Focusing a control that cannot take the focus raises an exception in the VCL, hence the
    // test.
    if (ButtonOK->CanFocus()) ButtonOK->SetFocus();
}

void TXPPADSLogicTranslateDialog::Prepare() {
    // Ties each box to its lock index and its current value, so a new rule kind needs a row here
    // and a matching line in Store.
    const struct {
        TXPCheckBox* box;
        TPADSImporterOption::TOptionIndex option;
        bool value;
    } rows[] = {
        {CheckBoxClearanceRules, TPADSImporterOption::oImportClearanceRules, options_.ImportClearanceRules},
        {CheckBoxRoutingRules, TPADSImporterOption::oImportRoutingRules, options_.ImportRoutingRules},
        {CheckBoxHighSpeedRules, TPADSImporterOption::oImportHighSpeedRules, options_.ImportHighSpeedRules},
    };
    // A locked option still shows its value. If routing rules are locked at false, for instance,
    // their box is both greyed and unchecked, and Store later passes that same false on.
    for (const auto& row : rows) {
        row.box->SetEnabled(!options_.IsLocked(row.option));
        row.box->SetChecked(row.value);
    }
}

void TXPPADSLogicTranslateDialog::Store(TPADSImporterOption& target) {
    target.SetImportClearanceRules(CheckBoxClearanceRules->Checked());
    target.SetImportRoutingRules(CheckBoxRoutingRules->Checked());
    target.SetImportHighSpeedRules(CheckBoxHighSpeedRules->Checked());
}

// The unique_ptr owns the form, since it is created with no owner, and frees it on both the OK and
// the Cancel path.
bool RunPadsLogicTranslateDialog(TPADSImporterOption& options, const TPadsFileStructure& structure) {
    std::unique_ptr<TXPPADSLogicTranslateDialog> dialog(
        CreateForm<TXPPADSLogicTranslateDialog>(nullptr, options, &structure));
    dialog->Prepare();
    if (dialog->ShowModal() != mrOk) return false;
    dialog->Store(options);
    return true;
}
