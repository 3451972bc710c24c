/*
 * Shows a small modal box with the outcome of a translation and asks whether the report should be
 * opened. ShowTranslationStatus creates the form, fills in the status and the tick, and turns the
 * modal result and the tick into one answer.
 */
#include "TranslationComplete.h"

#include <memory>

#include "dialogs/WinXPButtons.h"

namespace barbican {

TTranslationStatus::TTranslationStatus(TComponent* owner) : TServerDialog(owner) {
    SetName("TranslationStatus");
    SetCaption("YDIF Translator");
    SetBorderStyle(bsDialog);
    // Without border icons the title bar offers no close button, which leaves the Close button and
    // Esc.
    SetBorderIcons(TBorderIcons{});
    SetPosition(poScreenCenter);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    SetClientWidth(239);
    SetClientHeight(100);
    SetKeyPreview(true);

    LabelStatus = new TLabel(this);
    LabelStatus->SetName("LabelStatus");
    LabelStatus->SetParent(this);
    LabelStatus->SetBounds(13, 9, 143, 13);
    // Only a starting text: ShowTranslationStatus replaces it before the box appears.
    LabelStatus->SetCaption("Status: Translation Successful");

    CheckBoxViewReport = new TXPCheckBox(this);
    CheckBoxViewReport->SetName("CheckBoxViewReport");
    CheckBoxViewReport->SetParent(this);
    CheckBoxViewReport->SetBounds(16, 34, 89, 17);
    CheckBoxViewReport->SetCaption("&View Report");
    CheckBoxViewReport->SetTabOrder(0);

    BevelDesignRules = new TBevel(this);
    BevelDesignRules->SetName("BevelDesignRules");
    BevelDesignRules->SetParent(this);
    BevelDesignRules->SetBounds(7, 59, 226, 9);
    BevelDesignRules->SetShape(bsTopLine);

    ButtonOK = new TButton(this);
    ButtonOK->SetName("ButtonOK");
    ButtonOK->SetParent(this);
    ButtonOK->SetBounds(155, 70, 75, 24);
    ButtonOK->SetCaption("&Close");
    ButtonOK->SetDefault(true);
    ButtonOK->SetTabOrder(1);

    OnActivate = [this](void* sender) { FormActivate(sender); };
    ButtonOK->OnClick = [this](void* sender) { ButtonOKClick(sender); };
    // The form and both controls that can take the focus share one handler, so Esc works wherever
    // the focus is. Running it twice for one key just sets the same result again.
    auto escape = [this](void* sender, WORD& key, TShiftState shift) { ButtonOKKeyDown(sender, key, shift); };
    OnKeyDown = escape;
    CheckBoxViewReport->OnKeyDown = escape;
    ButtonOK->OnKeyDown = escape;
}

void TTranslationStatus::FormActivate(void*) {
    if (ButtonOK->CanFocus()) ButtonOK->SetFocus();
}

void TTranslationStatus::ButtonOKClick(void*) { SetModalResult(mrOk); }

// Esc gives mrCancel, so the report stays closed even when the box is ticked.
void TTranslationStatus::ButtonOKKeyDown(void*, WORD& key, TShiftState) {
    if (key == 27) SetModalResult(mrCancel);
}

bool ShowTranslationStatus(const std::string& status) {
    // The form has no owner, so the unique_ptr alone frees it, after the tick has been read.
    std::unique_ptr<TTranslationStatus> dialog(CreateForm<TTranslationStatus>(nullptr));
    dialog->CheckBoxViewReport->SetChecked(true);
    dialog->LabelStatus->SetCaption(status);
    const int result = dialog->ShowModal();
    return result == mrOk && dialog->CheckBoxViewReport->Checked();
}

}  // namespace barbican
