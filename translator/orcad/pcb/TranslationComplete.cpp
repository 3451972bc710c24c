/*
 * Builds a small fixed-size result dialog in code and fills it from the outcome of a translation.
 * The constructor starts it in the successful state with the report box clear, so ShowResult has
 * to run before the dialog is shown if the outcome was anything else.
 */
#include "TranslationComplete.h"

#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"

TOrCadTranslationStatus::TOrCadTranslationStatus(TComponent* owner) : TServerDialog(owner) {
    SetName("OrCadTranslationStatus");
    SetCaption("Orcad Translator");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons());
    SetPosition(poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(112);
    LabelStatus = new TLabel(this);
    LabelStatus->SetName("LabelStatus");
    LabelStatus->SetParent(this);
    LabelStatus->SetAutoSize(false);
    LabelStatus->SetBounds(12, 12, 276, 16);
    LabelStatus->SetCaption("Status: Translation Successful");
    CheckBoxViewReport = new TXPCheckBox(this);
    CheckBoxViewReport->SetName("CheckBoxViewReport");
    CheckBoxViewReport->SetParent(this);
    CheckBoxViewReport->SetBounds(12, 38, 150, 18);
    CheckBoxViewReport->SetCaption("&View Report");
    CheckBoxViewReport->SetChecked(false);
    BevelDesignRules = new TBevel(this);
    BevelDesignRules->SetName("BevelDesignRules");
    BevelDesignRules->SetParent(this);
    BevelDesignRules->SetBounds(12, 66, 276, 2);
    ButtonOK = new TXPBitBtn(this);
    ButtonOK->SetName("ButtonOK");
    ButtonOK->SetParent(this);
    ButtonOK->SetBounds(213, 78, 75, 25);
    ButtonOK->SetCaption("Close");
    ButtonOK->SetDefault(true);
    // A modal result on the button ends ShowModal with mrOk by itself, so no click handler is
    // needed.
    ButtonOK->SetModalResult(mrOk);
    // Escape anywhere in the dialog closes it with Cancel.
    SetKeyPreview(true);
    OnKeyDown = [this](void*, WORD& key, TShiftState) {
        if (key != VK_ESCAPE) return;
        key = 0;
        SetModalResult(mrCancel);
    };
}

void TOrCadTranslationStatus::Activate() {
    TServerDialog::Activate();
    // The check avoids the exception that focusing a control raises while it cannot take the
    // focus.
    if (ButtonOK->CanFocus()) ButtonOK->SetFocus();
}

void TOrCadTranslationStatus::ShowResult(bool succeeded, int32_t warnings) {
    // The box is ticked for a failure here and for warnings below: a success with 3 warnings gives
    // "Status: Translation Complete, 3 Warnings" and a ticked box, a success with 0 clears it.
    CheckBoxViewReport->SetChecked(!succeeded);
    if (!succeeded) {
        LabelStatus->SetCaption("Status: Translation Failed");
    } else if (warnings > 0) {
        LabelStatus->SetCaption("Status: Translation Complete, " + IntToStr(warnings) + " Warnings");
        CheckBoxViewReport->SetChecked(true);
    } else {
        LabelStatus->SetCaption("Status: Translation Successful");
    }
}
