// The in-place button edit and its button.
#include "WinGdi.h"
#include "xpdxEdit.h"

// Adds an ellipsis button to the in-place edit and keeps its visibility, text area and painting in
// step with it. The button is a child control that draws nothing of its own: it asks its parent
// edit to paint it, so a descendant changes the look by overriding PaintButton. Clicks from the
// mouse and from Ctrl+Enter both arrive at the button's OnClick, which runs the action bound by
// WireButton.
void TXPDXEditButton::Paint() {
    if (auto* edit = dynamic_cast<TXPDXCustomButtonEdit*>(Parent())) edit->PaintButton(this);
}

TXPDXCustomButtonEdit::TXPDXCustomButtonEdit(TComponent* owner) : TCustomXPDXEdit(owner) {
    SetWidth(145);
    button_ = new TXPDXEditButton(this);
    button_->SetAlign(alRight);
    WireButton(button_, [this] {
        // The event is tested at click time, so a handler assigned after construction still
        // counts, and it replaces ButtonClick rather than adding to it.
        if (OnButtonClick)
            OnButtonClick(button_);
        else
            ButtonClick();
    });
    button_->SetVisible(true);
}

void TXPDXCustomButtonEdit::WireButton(TXPDXEditButton* button, std::function<void()> action) {
    // TXPDXEditButton::Paint looks for the edit through Parent, so without this the button would
    // stay blank.
    button->SetParent(this);
    button->OnClick = [action = std::move(action)](void*) { action(); };
}

void TXPDXCustomButtonEdit::SetShowButton(bool v) {
    if (v == showButton_) return;
    showButton_ = v;
    UpdateButton();
    Invalidate();
}

TRect TXPDXCustomButtonEdit::GetButtonRect() {
    if (!showButton_) return TCustomXPDXEdit::GetButtonRect();
    return button_->BoundsRect();
}

TRect TXPDXCustomButtonEdit::GetTextRect() {
    TRect r = TCustomXPDXEdit::GetTextRect();
    // The text gives up the button's width less the margin, plus one pixel: with a margin of 2 and
    // a button 17 wide the right edge moves in by 16.
    if (showButton_) r.Right += MarginWidth() - button_->Width() - 1;
    return r;
}

int TXPDXCustomButtonEdit::AutoWidth() {
    int w = TCustomXPDXEdit::AutoWidth();
    return button_->Visible() ? w + button_->Width() : w;
}

bool TXPDXCustomButtonEdit::ButtonVisible(TXPDXEditButton* button, bool show) {
    // An opaque edit shows the button whenever asked; a transparent one also needs design mode,
    // focus or the mouse over the edit or the button.
    return MarkEditButtonShown(button, show && (!Transparent() || IsDesigning() || Focused() || Hot() || button->Hot()));
}

void TXPDXCustomButtonEdit::UpdateButton() { button_->SetVisible(ButtonVisible(button_, showButton_)); }

void TXPDXCustomButtonEdit::ClickButton() {
    if (showButton_) button_->Click();
}

TBitmap* TXPDXCustomButtonEdit::Glyph(TXPDXEditButton*) { return EditGlyph("XPELLIPSIS"); }

void TXPDXCustomButtonEdit::Paint() {
    if (Transparent()) {
        // Focus is part of the visibility test, so a transparent edit works it out again at each
        // paint.
        UpdateButton();
    } else if (button_->Visible()) {
        TCanvas* c = Canvas();
        c->Pen()->SetColor(Enabled() ? clWindow : clBtnFace);
        // Fills the margin left of the button, one column per pass: with a margin of 2 and the
        // button at 126, columns 125 and 124.
        for (int i = 1; i <= MarginWidth(); ++i) {
            int x = button_->Left() - i;
            c->MoveTo(x, FrameWidth());
            c->LineTo(x, ClientHeight() - FrameWidth());
        }
    }
    TCustomXPDXEdit::Paint();
}

void TXPDXCustomButtonEdit::KeyDown(WORD& key, TShiftState shift) {
    // Ctrl+Enter is the button's, before the tree list takes Enter as the
    // end of editing.
    if (key == VK_RETURN && shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt)) {
        ClickButton();
        key = 0;
        return;
    }
    TCustomXPDXEdit::KeyDown(key, shift);
}

void TXPDXCustomButtonEdit::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_ENABLEDCHANGED:
            TCustomXPDXEdit::WndProc(m);
            // Copied after the inherited handling, so the button takes the edit's settled state.
            button_->SetEnabled(Enabled());
            return;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            TCustomXPDXEdit::WndProc(m);
            UpdateButton();
            Invalidate();
            return;
        case CM_WANTSPECIALKEY:
            TCustomXPDXEdit::WndProc(m);
            // Claims Ctrl+Enter for the edit; otherwise a dialog could use it up before KeyDown
            // sees it.
            if (m.WParam == VK_RETURN && (GetKeyState(VK_CONTROL) & 0x8000)) m.Result = 1;
            return;
        default: TCustomXPDXEdit::WndProc(m);
    }
}

// The in-place editors always draw the classic push button.
void TXPDXCustomButtonEdit::PaintButton(TXPDXEditButton* button) {
    TRect r = button->ClientRect();
    PaintClassicButtonFace(button, r);
    PaintGlyph(button, r);
}

void TXPDXCustomButtonEdit::PaintGlyph(TXPDXEditButton* button, const TRect& rect) {
    PaintEditGlyph(button, rect, Glyph(button), Enabled(), true);
}
