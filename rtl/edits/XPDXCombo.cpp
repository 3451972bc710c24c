// The in-place combo editors.
#include "XPDXCombo.h"

#include <algorithm>

#include "WinGdi.h"

namespace {
// Turns the in-place button edit into a combo box by joining it to the shared combo core.
// Messages, keys and text changes go to the core first, and it calls back into the button edit for
// the plain edit behaviour. What stays here is the second button, the size and place of the list,
// the list-style differences and the drawing. All these combos share this one drop state, which is
// how the open list can be found without knowing its editor.
TXPDropDownState g_dropState;
}  // namespace

TXPPopupListBox* OpenInplaceDropDownList() { return g_dropState.List; }

TXPDXCustomComboBox::TXPDXCustomComboBox(TComponent* owner) : TXPDXCustomButtonEdit(owner) {
    CreateDropDownList(new TXPDXPopupListBox(this, this));
    button2_ = new TXPDXEditButton(this);
    button2_->SetAlign(alRight);
    WireButton(button2_, [this] {
        if (OnButton2Click)
            OnButton2Click(button2_);
        else
            Button2Click();
    });
    button2_->SetVisible(false);
}

// The drop state outlives the combo, so the list is closed while the editor it refers to still
// exists.
TXPDXCustomComboBox::~TXPDXCustomComboBox() { CloseDropDownList(); }

TXPDropDownState& TXPDXCustomComboBox::ComboDropState() { return g_dropState; }

void TXPDXCustomComboBox::ApplySettings(const TdxInplaceEditSettings& settings) {
    TXPDXCustomButtonEdit::ApplySettings(settings);
    SetCaseSensitive(settings.CaseSensitive);
    SetSorted(settings.Sorted);
    // A null Items keeps the entries already there. The list is matched to the text last, once the
    // new items are in place.
    if (settings.Items) Items()->Assign(*settings.Items);
    SetDropDownCount(settings.DropDownRows);
    SyncListToText();
}

void TXPDXCustomComboBox::SetEditingText(const WideString& text) {
    TXPDXCustomButtonEdit::SetEditingText(text);
    SyncListToText();
}

void TXPDXCustomComboBox::SetTextInternal(const AnsiString& text) {
    // The lambda names the button edit's version outright; a virtual call would come straight back
    // here.
    ComboSetTextInternal(text, [this](const AnsiString& t) { TXPDXCustomButtonEdit::SetTextInternal(t); });
}

void TXPDXCustomComboBox::SetShowButton2(bool v) {
    if (v == showButton2_) return;
    showButton2_ = v;
    button2_->SetVisible(v);
    Invalidate();
}

TRect TXPDXCustomComboBox::GetTextRect() {
    TRect r = TXPDXCustomButtonEdit::GetTextRect();
    // Taken off on top of the first button's share: with a margin of 2 and both buttons 17 wide,
    // the text loses 16 + 17 = 33 pixels.
    if (showButton2_) r.Right -= button2_->Width();
    return r;
}

void TXPDXCustomComboBox::MoveCaret(int position) {
    // A drop-down list has no caret to place, so its position is pinned to the start.
    TXPDXCustomButtonEdit::MoveCaret(Style() == xcsDropDownList ? 0 : position);
}

void TXPDXCustomComboBox::ShowCaret() {
    if (Style() == xcsDropDown) TXPDXCustomButtonEdit::ShowCaret();
}

void TXPDXCustomComboBox::HideCaret() {
    if (Style() == xcsDropDown) TXPDXCustomButtonEdit::HideCaret();
}

void TXPDXCustomComboBox::SelectAll() {
    if (Style() == xcsDropDown) TXPDXCustomButtonEdit::SelectAll();
}

TPopupMenu* TXPDXCustomComboBox::GetPopupMenu() {
    // A list style offers just the menu assigned to it, even if that is null, and never falls back
    // to the editing menu.
    if (IsListStyle()) return PopupMenu();
    return TXPDXCustomButtonEdit::GetPopupMenu();
}

void TXPDXCustomComboBox::Click() {
    TXPDXCustomButtonEdit::Click();
    // In a list style the whole editor acts as the button, so a click on the text does what the
    // arrow does.
    if (IsListStyle()) ButtonClick();
}

void TXPDXCustomComboBox::DrawText(const TRect& textRect, TColor background, TColor frame, TColor selectionText,
                                   TColor selectionBackground, TColor textColor) {
    // With the list closed, the focused text is painted highlighted as a whole; once the list is
    // down, normal text drawing returns.
    if (IsListStyle() && Focused() && !DroppedDown())
        PaintFocusedListText(Canvas(), textRect, background, textColor, clHighlight, clHighlightText);
    else
        TXPDXCustomButtonEdit::DrawText(textRect, background, frame, selectionText, selectionBackground, textColor);
}

// Both buttons are as wide as a scroll bar's arrow, whatever the look.
void TXPDXCustomComboBox::CreateWnd() {
    TXPDXCustomButtonEdit::CreateWnd();
    Button()->SetWidth(XPScrollSize);
    button2_->SetWidth(Button()->Width());
}

void TXPDXCustomComboBox::WndProc(TMessage& m) {
    // The core may run the inherited handling midway through its own by calling the lambda. A
    // false result means it left the message alone, so it is passed on here.
    if (!ComboWndProc(m, [&] { TXPDXCustomButtonEdit::WndProc(m); })) TXPDXCustomButtonEdit::WndProc(m);
}

// The editor's bottom-left corner, raised by the 3-D edge and a pixel.
TPoint TXPDXCustomComboBox::DropPoint() {
    TPoint p = ClientToScreen(TPoint{0, Height()});
    // With a window, the outer rectangle is used, which takes in any border that client
    // coordinates leave out.
    if (HandleAllocated()) {
        TRect w{};
        GetWindowRect(WindowHandle(), &w);
        p = TPoint{w.Left, w.Bottom};
    }
    p.Y -= GetSystemMetrics(SM_CYEDGE) + 1;
    return p;
}

TSize TXPDXCustomComboBox::DropSize() {
    TXPPopupListBox* list = DropDownList();
    int count = Items()->Count();
    int width = Width();
    if (AutoDropWidth) {
        TCanvas* c = list->Canvas();
        // The list's font must be on the canvas before WidestItem measures with it.
        c->Font()->Assign(list->Font());
        int widest = WidestItem(c);
        if (count > DropDownCount()) widest += XPScrollSize;
        widest += 2 * (GetSystemMetrics(SM_CXBORDER) + 2);
        // The text width is capped at 400, but the list is never narrower than the editor, and 8
        // is added last. In an editor 145 wide, a widest item of 500 gives 408 and one of 100
        // gives 153.
        width = std::max(std::min(widest, 400), Width()) + 8;
    }
    // An empty list still gets one row; 3 items with room for 8 give 3.
    int rows = std::max(1, std::min(DropDownCount(), count));
    return TSize{width, 2 * GetSystemMetrics(SM_CYBORDER) + rows * list->RowHeight()};
}

// A classic arrow button drawn here, whatever the look.
void TXPDXCustomComboBox::PaintButton(TXPDXEditButton* button) {
    HDC dc = button->Canvas()->Handle();
    TRect r = button->ClientRect();
    TRect column{r.Left, r.Top, r.Left + 1, r.Bottom};
    FillRect(dc, &column, GetSysColorBrush(COLOR_BTNFACE));
    r.Left += 1;
    bool down = button->State() == bsDown;
    DrawEdge(dc, &r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_ADJUST);
    if (down) r = TRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    // The base is made odd so that the tip falls on a middle pixel. A raised button 17 wide leaves
    // 14 inside the edge, so w is 7, the base runs from x = 5 to 11 and the tip is at 8.
    int w = r.Width() / 2;
    if (w % 2 == 0) ++w;
    int x = (r.Left + r.Right - w) / 2;
    int y = (r.Top + r.Bottom - w / 2) / 2;
    if (r.Height() % 2 != 0) --y;
    TCanvas* c = button->Canvas();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBtnText);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnText);
    c->Polygon({{x, y}, {x + w - 1, y}, {x + w / 2, y + w / 2}});
}
