/*
 * Asks for a project name in a small modal dialog. Both ExecuteProjectNameDialog overloads build a
 * form and pass it to RunProjectNameForm, which fills the edit, shows the form and reads the edit
 * back after an OK. The name is completed and checked in between, in Button_OkClick, the one place
 * that closes the form with mrOk. The PCB variant differs only in taking its extension from the
 * host.
 */
#include "ProjectNameForm.h"

#include <memory>

#include "ExtCtrls.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WizardControls.h"
#include "XPEdits2.h"

using wizardui::Panel;

namespace {

TButton* CommandButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left) {
    return wizardui::Button(owner, parent, name, caption, left, 6, 75);
}

}  // namespace

TProjectNameForm::TProjectNameForm(TComponent* owner, const TStrings* existingNames, const AnsiString& extension)
    : TServerDialog(owner), existingNames_(existingNames), extension_("." + extension) {
    SetName("ProjectNameForm");
    SetCaption("Create Project");
    SetBorderStyle(bsDialog);
    SetClientWidth(330);
    SetClientHeight(123);

    Panel_Commands = Panel(this, this, "Panel_Commands", alBottom);
    Panel_Commands->SetHeight(38);
    Button_Ok = CommandButton(this, Panel_Commands, "Button_Ok", "&Ok", 164);
    Button_Ok->SetDefault(true);
    // Unlike Cancel, this button gets no modal result: the form has to stay open until the handler
    // has accepted the name.
    Button_Ok->OnClick = [this](void*) { Button_OkClick(); };
    Button_Cancel = CommandButton(this, Panel_Commands, "Button_Cancel", "&Cancel", 245);
    Button_Cancel->SetCancel(true);
    Button_Cancel->SetModalResult(mrCancel);

    Panel_Main = Panel(this, this, "Panel_Main", alClient);
    Panel_Main->SetBorderWidth(10);
    Panel_Project = Panel(this, Panel_Main, "Panel_Project", alClient);
    Label_Project = new TLabel(this);
    Label_Project->SetName("Label_Project");
    Label_Project->SetParent(Panel_Project);
    Label_Project->SetBounds(0, 8, 300, 16);
    Label_Project->SetCaption("Project Name :");
    Edit_Project = new TXPEdit(this);
    Edit_Project->SetName("Edit_Project");
    Edit_Project->SetParent(Panel_Project);
    Edit_Project->SetBounds(0, 28, 310, 21);
}

void TProjectNameForm::Button_OkClick() {
    AnsiString name = Edit_Project->Text();
    if (name.empty()) {
        ShowErrorMessage("Project name can not be empty.", "Error");
        return;
    }
    // ExtractFileExt keeps the point and SameText ignores case. With extension_ ".abc", "board"
    // becomes "board.abc", "board.v2" becomes "board.v2.abc", and "board.ABC" stays as typed.
    if (!SameText(ExtractFileExt(name), extension_)) {
        name += extension_;
        Edit_Project->SetText(name);
    }
    // Has to follow the completion, or "board" would slip past an existing "board.abc". A null
    // list turns the check off.
    if (existingNames_ && existingNames_->IndexOf(name) >= 0) {
        ShowErrorMessage("Duplicated project name.", "Error");
        return;
    }
    SetModalResult(mrOk);
}

namespace {

bool RunProjectNameForm(TProjectNameForm& form, const AnsiString& caption, AnsiString& name) {
    form.SetCaption(caption);
    form.Edit_Project->SetText(name);
    if (form.ShowModal() != mrOk) return false;
    // The edit holds the completed name by now, because Button_OkClick writes the extension back
    // into it before closing.
    name = form.Edit_Project->Text();
    return true;
}

}  // namespace

bool ExecuteProjectNameDialog(const AnsiString& caption, const TStrings& existingNames, AnsiString& name,
                              const AnsiString& extension) {
    // With no owner, the form is freed by the unique_ptr alone. It borrows existingNames, which
    // outlasts the modal run inside this call.
    std::unique_ptr<TProjectNameForm> form(CreateForm<TProjectNameForm>(nullptr, &existingNames, extension));
    return RunProjectNameForm(*form, caption, name);
}

AnsiString PcbProjectExtension() {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) {
        // Any answer but S_OK gives an empty extension, whatever the call may have written to the
        // string.
        if (client->GetDefaultExtension(AnsiToWide("PCBPROJECT"), extension) != S_OK) return AnsiString();
    }
    return WideToAnsiString(extension);
}

TProjectNameFormPcb::TProjectNameFormPcb(TComponent* owner, const TStrings* existingNames)
    : TProjectNameForm(owner, existingNames, PcbProjectExtension()) {}

bool ExecuteProjectNameDialog(const AnsiString& caption, const TStrings& existingNames, AnsiString& name) {
    std::unique_ptr<TProjectNameFormPcb> form(CreateForm<TProjectNameFormPcb>(nullptr, &existingNames));
    return RunProjectNameForm(*form, caption, name);
}
