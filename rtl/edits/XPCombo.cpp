// The combo box of the dialogs: the combo logic on the button edit, placed
// and painted in the three looks.
#include "XPCombo.h"

#include <algorithm>

#include "WinGdi.h"
#include "WinTheme.h"

namespace {
// One state serves every TXPCustomComboBox: ComboDropState hands it out, Hook fills it when a list
// opens and Unhook clears it, so List is null while none is open. CloseUp unhooks only when List
// is the list being closed.
TXPDropDownState g_dropState;
}  // namespace

TXPPopupListBox* OpenDropDownList() { return g_dropState.List; }

TXPPopupListBox::TXPPopupListBox(TXPCustomComboBox* combo) : TXPPopupListBox(combo, combo) {}

TXPCustomComboBox::TXPCustomComboBox(TComponent* owner) : TXPCustomButtonEdit(owner) {
    // The list comes first because Items() and ItemIndex() go through it, so nothing may ask for
    // them earlier.
    CreateDropDownList(new TXPPopupListBox(this));
    button2_ = new TXPEditButton(this);
    button2_->SetLeft(Button()->Left() - 1);
    button2_->SetAlign(alRight);
    button2_->SetParent(this);
    button2_->SetVisible(false);
    // The choice is made at click time, so OnButton2Click can be assigned later; once assigned it
    // replaces Button2Click rather than adding to it.
    button2_->OnClick = [this](void*) {
        if (OnButton2Click)
            OnButton2Click(button2_);
        else
            Button2Click();
    };
    UpdateButton();
}

TBitmap* TXPCustomComboBox::Glyph(TXPEditButton* button) {
    return button == button2_ ? EditGlyph("XPELLIPSIS") : ComboArrowGlyph();
}

void TXPCustomComboBox::SetShowButton2(bool v) {
    if (v == showButton2_) return;
    showButton2_ = v;
    UpdateButton();
    Invalidate();
}

// The second button stays left of the main one: it re-enters the right
// edge just left of the main button before it shows.
void TXPCustomComboBox::UpdateButton() {
    if (button2_) {
        bool visible = ButtonVisible(button2_, showButton2_);
        if (visible != button2_->Visible()) {
            button2_->SetLeft(Button()->Left() - 1);
            button2_->SetVisible(visible);
        }
    }
    TXPCustomButtonEdit::UpdateButton();
}

// Spans both buttons: with the main one at 100 to 117 and the second at 83 to 100, the result runs
// from 83 to 117. A main rectangle of zero width is left out, since merging it could stretch the
// result to wherever it lies.
TRect TXPCustomComboBox::GetButtonRect() {
    TRect r = TXPCustomButtonEdit::GetButtonRect();
    if (!showButton2_) return r;
    TRect second = button2_->BoundsRect();
    if (r.Width() == 0) return second;
    return TRect{std::min(r.Left, second.Left), std::min(r.Top, second.Top), std::max(r.Right, second.Right),
                 std::max(r.Bottom, second.Bottom)};
}

TRect TXPCustomComboBox::GetTextRect() {
    TRect r = TXPCustomButtonEdit::GetTextRect();
    if (showButton2_) r.Right -= button2_->Width();
    return r;
}

int TXPCustomComboBox::AutoWidth() {
    int w = TXPCustomButtonEdit::AutoWidth();
    return button2_->Visible() ? w + button2_->Width() : w;
}

// The main button is as wide as a scroll bar's arrow: the theme's arrow
// when it tells one, else the look's shared button width.
void TXPCustomComboBox::CreateWnd() {
    TXPCustomButtonEdit::CreateWnd();
    if (XPLookMode() != 2) {
        Button()->SetWidth(XPScrollSize);
    } else if (HTHEME theme = OpenThemeData(WindowHandle(), u"SCROLLBAR")) {
        TSize size{};
        if (GetThemePartSize(theme, nullptr, SBP_ARROWBTN, 1, nullptr, TS_TRUE, &size) == S_OK && size.cx > 0)
            Button()->SetWidth(size.cx);
        CloseThemeData(theme);
    }
    button2_->SetWidth(Button()->Width());
}

// Closing belongs in this destructor: CloseUp calls the Combo* hooks, which this class implements,
// and those overrides are gone once the bases are being destroyed. Closing also takes the list out
// of the shared state and removes the hooks.
TXPCustomComboBox::~TXPCustomComboBox() { CloseDropDownList(); }

TXPDropDownState& TXPCustomComboBox::ComboDropState() { return g_dropState; }

void TXPCustomComboBox::SetTextInternal(const AnsiString& text) {
    ComboSetTextInternal(text, [this](const AnsiString& t) { TCustomXPEdit::SetTextInternal(t); });
}

int TXPCustomComboBox::GetItemWidth(int index) {
    if (index < 0 || index >= Items()->Count() || !HandleAllocated() || Items()->Get(index).empty()) return 0;
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    AnsiString t = Items()->Get(index);
    TRect r{0, 0, 0, 0};
    ::DrawTextA(c->Handle(), t.c_str(), static_cast<int>(t.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return r.Width();
}

void TXPCustomComboBox::MoveCaret(int position) {
    TXPCustomButtonEdit::MoveCaret(Style() == xcsDropDownList ? 0 : position);
}

void TXPCustomComboBox::ShowCaret() {
    if (Style() == xcsDropDown) TXPCustomButtonEdit::ShowCaret();
}

void TXPCustomComboBox::HideCaret() {
    if (Style() == xcsDropDown) TXPCustomButtonEdit::HideCaret();
}

void TXPCustomComboBox::SelectAll() {
    if (Style() == xcsDropDown) TXPCustomButtonEdit::SelectAll();
}

TPopupMenu* TXPCustomComboBox::GetPopupMenu() {
    if (IsListStyle()) return PopupMenu();
    return TXPCustomButtonEdit::GetPopupMenu();
}

void TXPCustomComboBox::Click() {
    TXPCustomButtonEdit::Click();
    // In the list styles a click on the text acts like one on the button. If the same click has
    // just closed the list, ComboButtonClick sees to it that the list does not reopen.
    if (IsListStyle()) ButtonClick();
}

// The list's border is one pixel wider outside the classic look.
TSize TXPCustomComboBox::DropSize() {
    int extra = XPLookMode() == 0 ? 0 : 1;
    int count = Items()->Count();
    int width = Width();
    if (AutoDropWidth) {
        int widest = 0;
        for (int i = 0; i < count; ++i) widest = std::max(widest, GetItemWidth(i));
        if (count > DropDownCount()) widest += XPScrollSize;
        // Borders and padding count on both sides: with a border metric of 1 and an extra of 1, a
        // widest item of 120 needs 120 + 2 * 4 = 128. The limit of 400 applies to the measured
        // width alone; a control 450 wide still gets a list of 450.
        widest += 2 * (GetSystemMetrics(SM_CXBORDER) + 2 + extra);
        width = std::max(std::min(widest, 400), Width());
    }
    // An empty list still gets one row; 3 items with a DropDownCount of 8 give 3 rows, 20 items
    // give 8.
    int rows = std::max(1, std::min(DropDownCount(), count));
    return TSize{width, 2 * (GetSystemMetrics(SM_CYBORDER) + extra) + rows * DropDownList()->RowHeight()};
}

// Below the combo box's window.
TPoint TXPCustomComboBox::DropPoint() {
    if (!HandleAllocated()) return ClientToScreen(TPoint{0, Height()});
    TRect w{};
    GetWindowRect(WindowHandle(), &w);
    return TPoint{w.Left, w.Bottom};
}

void TXPCustomComboBox::WndProc(TMessage& m) {
    // ComboWndProc gets the edit's handling as a callback because some messages need work before
    // or after it. When it returns false it has not called it, so the edit handles the message
    // here, once.
    if (!ComboWndProc(m, [&] { TXPCustomButtonEdit::WndProc(m); })) TXPCustomButtonEdit::WndProc(m);
    if (m.Msg == CM_ENABLEDCHANGED) button2_->SetEnabled(Button()->Enabled());
}

// Painting -----------------------------------------------------------------------------

void TXPCustomComboBox::DrawText(const TRect& textRect, TColor background, TColor frame, TColor selectionText,
                                 TColor selectionBackground, TColor textColor) {
    // Only a focused list style with its list closed is painted this way; while the list is open
    // the edit's own painting is used.
    if (IsListStyle() && Focused() && !DroppedDown())
        PaintFocusedListText(Canvas(), textRect, background, textColor, XPColorSelection, XPColorSelectionText);
    else
        TXPCustomButtonEdit::DrawText(textRect, background, frame, selectionText, selectionBackground, textColor);
}

void TXPCustomComboBox::PaintButton(TXPEditButton* button) {
    if (XPLookMode() == 2 && button == Button()) {
        bool show = IsDesigning() || !Transparent() || Focused() || Hot() || button->Hot();
        if (!show) return;
        TRect r = button->ClientRect();
        if (HTHEME theme = OpenThemeData(Handle(), u"COMBOBOX")) {
            DrawThemeBackground(theme, button->Canvas()->Handle(), CP_DROPDOWNBUTTON, button->DrawState(), &r,
                                nullptr);
            CloseThemeData(theme);
        }
        return;
    }
    TXPCustomButtonEdit::PaintButton(button);
}

void TXPCustomComboBox::PaintGlyph(TXPEditButton* button, const TRect& rect) {
    // The theme part drawn by PaintButton already carries the arrow, so a glyph would be painted
    // over it.
    if (XPLookMode() == 2 && button == Button()) return;
    TXPCustomButtonEdit::PaintGlyph(button, rect);
}
