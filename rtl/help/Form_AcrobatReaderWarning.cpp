/*
 * Builds a warning dialog in code and shows it modally unless a per-user registry flag forbids it.
 * The flag is read just before showing and is written, as false, only after the dialog has closed
 * with its box ticked, so the choice takes effect from the next call. Reading and writing share
 * one key function and one value name, which must stay the same for both sides.
 */
#include "Form_AcrobatReaderWarning.h"

#include <memory>

#include "ExtCtrls.h"
#include "Forms.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "StdCtrls.h"
#include "WinXPButtons.h"

namespace {

const char* const cPopupValue = "EnableAcrobatVersionPopup";

AnsiString FormsKey() { return GetVantorConsoleRegistryKey() + "\\Forms"; }

class TAcrobatReaderWarning : public TForm {
public:
    // Each control has the form as owner, so freeing the form frees them all.
    explicit TAcrobatReaderWarning(TComponent* owner) : TForm(owner) {
        SetName("AcrobatReaderWarning");
        SetBorderStyle(bsDialog);
        SetCaption("Warning");
        SetClientSize(402, 126);
        Constraints()->SetMinWidth(380);
        Constraints()->SetMinHeight(125);
        SetColor(clBtnFace);
        Font()->SetName("MS Sans Serif");
        Font()->SetHeight(-11);
        SetPosition(poScreenCenter);

        Image1 = new TImage(this);
        Image1->SetName("Image1");
        Image1->SetParent(this);
        Image1->SetBounds(4, 8, 40, 40);
        Image1->SetTransparent(true);

        Label1 = MakeLabel("Label1", 8, 45,
                           "Some features of the Quorin Designer documentation system use functionality unavailable "
                           "in your version of Acrobat Reader. We recommend version 6.0 or higher.");
        Label2 = MakeLabel("Label2", 60, 17,
                           "The latest version of the reader can be found on its maker's web site.");

        ButtonOK = new TXPBitBtn(this);
        ButtonOK->SetName("ButtonOK");
        ButtonOK->SetParent(this);
        ButtonOK->SetBounds(323, 92, 75, 25);
        ButtonOK->SetAnchors(TAnchors{akRight, akBottom});
        ButtonOK->SetCaption("OK");
        ButtonOK->SetDefault(true);
        // A modal result on the button is what ends ShowModal when it is clicked.
        ButtonOK->SetModalResult(mrOk);

        CheckBox1 = new TXPCheckBox(this);
        CheckBox1->SetName("CheckBox1");
        CheckBox1->SetParent(this);
        CheckBox1->SetBounds(16, 96, 215, 17);
        CheckBox1->SetAnchors(TAnchors{akLeft, akRight, akBottom});
        CheckBox1->SetCaption("&Don't show this again");
    }

    TImage* Image1;
    TLabel* Label1;
    TLabel* Label2;
    TXPBitBtn* ButtonOK;
    TXPCheckBox* CheckBox1;

private:
    TLabel* MakeLabel(const char* name, int top, int height, const char* text) {
        auto* label = new TLabel(this);
        label->SetName(name);
        label->SetParent(this);
        // Automatic sizing is off so that the wrapped text keeps the given box: the first label
        // runs from 8 to 53 and stays clear of the second, which starts at 60.
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        label->SetBounds(52, top, 344, height);
        label->SetAnchors(TAnchors{akLeft, akTop, akRight});
        label->SetCaption(text);
        return label;
    }
};

}  // namespace

// A missing key and a missing value both count as enabled, so the warning appears until someone
// opts out.
bool IsAcrobatPopupEnabled() {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(FormsKey())) return true;
    if (!registry.ValueExists(cPopupValue)) return true;
    return registry.ReadBool(cPopupValue);
}

void DisableAcrobatPopup() {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // The second argument creates the key when it is absent. If it still cannot be opened nothing
    // is stored, and the warning comes back next time.
    if (!registry.OpenKey(FormsKey(), true)) return;
    registry.WriteBool(cPopupValue, false);
}

// The dialog is created even when the warning is off, so Free must run on both paths. The box is
// read before that, and however the dialog was closed, because the modal result is not looked at.
void ShowAcrobatReaderWarning() {
    TAcrobatReaderWarning* dialog = CreateForm<TAcrobatReaderWarning>(nullptr);
    if (IsAcrobatPopupEnabled()) {
        dialog->ShowModal();
        if (dialog->CheckBox1->Checked()) DisableAcrobatPopup();
    }
    dialog->Free();
}
