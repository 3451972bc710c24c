/*
 * Supplies a small focusable edit, a sample dialog and the set-up and clean-up around each form
 * test. The edit turns key and mouse messages into text, focus and repaints, and reports text
 * input through OnChange. The dialog wires its edit and buttons to append to one Events list, so a
 * test can compare the exact order of focus changes and clicks. The fixture prepares the form
 * system first and afterwards destroys leftover forms, drains their messages and removes the
 * test's folder, in that order.
 */
#include <filesystem>

#include "FormsTest.h"
#include "TempHome.h"
#include "WinHeadless.h"

TTestEdit::TTestEdit(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

LRESULT TTestEdit::DialogCode() { return DLGC_WANTCHARS | DLGC_WANTARROWS; }

// The base class runs first so that an OnKeyPress handler can change or cancel the key. A key set
// to 0 there ends in the last branch, with no text change and no OnChange.
void TTestEdit::KeyPress(char& key) {
    TCustomControl::KeyPress(key);
    if (key == '\b') {
        AnsiString t = Text();
        // pop_back on an empty string is undefined. Backspace in an empty edit still counts as
        // handled and fires OnChange.
        if (!t.empty()) t.pop_back();
        SetText(t);
    } else if (static_cast<unsigned char>(key) >= 32) {
        // The unsigned cast in the condition lets characters above 127 in: where char is signed,
        // 0xE9 would otherwise be negative and be refused.
        SetText(Text() + key);
    } else {
        return;
    }
    // Zero marks the key as used up. OnChange comes after SetText, so a handler reads the new
    // text.
    key = 0;
    if (OnChange) OnChange(this);
}

void TTestEdit::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN && CanFocus()) SetFocus();
    if (m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS) Invalidate();
    TCustomControl::WndProc(m);
}

void TTestEdit::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->Pen()->SetColor(clBtnShadow);
    c->Rectangle(r);
    c->Font()->Assign(Font());
    // The box needs the solid brush and the text a clear one, so this has to follow Rectangle;
    // otherwise the text would paint its own background.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(3, 3, Text());
}

TSampleForm::TSampleForm(TComponent* owner) : TForm(owner) {
    SetName("SampleForm");
    SetCaption("Sample");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientSize(300, 200);

    Panel_Top = new TPanel(this);
    Panel_Top->SetName("Panel_Top");
    Panel_Top->SetParent(this);
    Panel_Top->SetAlign(alTop);
    Panel_Top->SetHeight(40);
    Panel_Top->SetCaption("");

    Label_Name = new TLabel(this);
    Label_Name->SetName("Label_Name");
    Label_Name->SetParent(Panel_Top);
    Label_Name->SetLeft(8);
    Label_Name->SetTop(12);
    Label_Name->SetCaption("&Name :");

    Panel_Client = new TPanel(this);
    Panel_Client->SetName("Panel_Client");
    Panel_Client->SetParent(this);
    Panel_Client->SetAlign(alClient);
    Panel_Client->SetCaption("");

    Edit_Name = new TTestEdit(this);
    Edit_Name->SetName("Edit_Name");
    Edit_Name->SetParent(Panel_Client);
    Edit_Name->SetBounds(8, 8, 200, 21);
    // Set here rather than with the label's other properties because the edit did not exist yet at
    // that point.
    Label_Name->SetFocusControl(Edit_Name);

    Panel_Bottom = new TPanel(this);
    Panel_Bottom->SetName("Panel_Bottom");
    Panel_Bottom->SetParent(this);
    Panel_Bottom->SetAlign(alBottom);
    Panel_Bottom->SetHeight(41);
    Panel_Bottom->SetCaption("");

    Button_Ok = new TButton(this);
    Button_Ok->SetName("Button_Ok");
    Button_Ok->SetParent(Panel_Bottom);
    Button_Ok->SetBounds(140, 8, 75, 25);
    Button_Ok->SetCaption("&Ok");
    Button_Ok->SetDefault(true);
    Button_Ok->SetModalResult(mrOk);

    Button_Cancel = new TButton(this);
    Button_Cancel->SetName("Button_Cancel");
    Button_Cancel->SetParent(Panel_Bottom);
    Button_Cancel->SetBounds(220, 8, 75, 25);
    Button_Cancel->SetCaption("&Cancel");
    Button_Cancel->SetCancel(true);
    Button_Cancel->SetModalResult(mrCancel);
    // Without akLeft the button keeps its width and moves with the right edge when the panel
    // widens.
    Button_Cancel->SetAnchors(TAnchors{akTop, akRight});

    for (TWinControl* c : std::vector<TWinControl*>{Edit_Name, Button_Ok, Button_Cancel}) {
        // c is captured by value, since the loop variable is gone when the handler runs. The
        // controls belong to this form, so the captured pointers last as long as the handlers need
        // them.
        c->OnEnter = [this, c](void*) { Events.push_back("enter " + c->Name()); };
        c->OnExit = [this, c](void*) { Events.push_back("exit " + c->Name()); };
    }
    Button_Ok->OnClick = [this](void*) { Events.push_back("click Button_Ok"); };
    Button_Cancel->OnClick = [this](void*) { Events.push_back("click Button_Cancel"); };
}

void FormsTest::SetUp() {
    InitForms();
    folder_ = TempFolder();
}

// Deletes from the end of the list. The loop relies on each deleted form taking itself off
// Screen's list.
void FormsTest::TearDown() {
    while (Screen && Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
    headless::PumpMessages();
    std::error_code ec;
    // The error_code overload keeps a folder that cannot be removed from throwing out of TearDown.
    std::filesystem::remove_all(folder_, ec);
}

std::string FormsTest::TempFile(const std::string& name) { return folder_ + "/" + name; }
