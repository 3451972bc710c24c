/*
 * Draws and sizes a windowless text label and implements a windowed push button, both driven by
 * messages arriving at their WndProc. For the label, text, font, wrap and accelerator changes lead
 * to AdjustSize, which measures the text, and Paint later places and draws it through DoDrawText.
 * The button keeps its look in a few flags that the mouse, key and focus cases set before calling
 * Invalidate, and PaintWindow turns those flags into a picture. Keyboard activation ends in Click,
 * which hands the modal result to the parent form. Both classes hold links to other objects, the
 * label to its focus control and the button through its form, and these must be undone when either
 * side goes away.
 */
#include "StdCtrls.h"

#include "Menus.h"
#include "TestDriver.h"

// ---------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    controlStyle_ += TControlStyle{csOpaque, csReplicatable};
    SetBounds(0, 0, 65, 17);
    // Comes after SetBounds because it can resize the label at once. During construction the
    // virtual calls stop at this class, so a descendant's GetLabelText is not used for this first
    // measurement.
    SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustSize();
    // Still needed after AdjustSize, which returns without doing anything when auto-sizing is off
    // or the label is loading.
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    AdjustSize();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
    if (v == Transparent()) return;
    // Transparency has no field of its own: it is the absence of csOpaque, which Paint reads back
    // through Transparent() to decide whether to fill the background.
    controlStyle_.Set(csOpaque, !v);
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
    // The old control's registration is dropped before the new one is made, so setting the same
    // control again still ends with one in place. The notification is what lets the label forget a
    // control that is destroyed first.
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = control;
    if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    // AdjustSize does nothing while IsLoading() is true, so the size is worked out here once the
    // properties have been read.
    AdjustSize();
}

void TCustomLabel::SetAutoSize(bool autoSize) {
    TControl::SetAutoSize(autoSize);
    if (autoSize) AdjustSize();
}

void TCustomLabel::DoDrawText(TRect& rect, UINT flags) {
    AnsiString text = GetLabelText();
    // An empty caption is measured as one space, which gives the label the height of a line
    // instead of collapsing it.
    if ((flags & DT_CALCRECT) && text.empty()) text = " ";
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    HDC dc = c->Handle();
    int oldMode = SetBkMode(dc, TRANSPARENT);
    // Measuring skips the disabled look, so a DT_CALCRECT call never draws the highlight copy and
    // gets the same size in either state.
    if (!Enabled() && !(flags & DT_CALCRECT)) {
        // The disabled look: a light copy one pixel down and right, then grey.
        TRect shifted{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
        SetTextColor(dc, ColorToRGB(clBtnHighlight));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shifted, flags);
        SetTextColor(dc, ColorToRGB(clBtnShadow));
    } else {
        SetTextColor(dc, ColorToRGB(Font()->Color()));
    }
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    SetBkMode(dc, oldMode);
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!Transparent()) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    c->Brush()->SetStyle(bsClear);
    UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0);
    flags |= alignment_ == taRightJustify ? DT_RIGHT : alignment_ == taCenter ? DT_CENTER : DT_LEFT;
    // DrawText aligns multi-line text only to the top, so the other layouts measure first and move
    // r.Top. In a client area 40 high with text 16 high, tlBottom starts at 24 and the centred
    // layout at (0 + 40 - 16) / 2 = 12.
    if (layout_ != tlTop) {
        TRect calc = r;
        DoDrawText(calc, flags | DT_CALCRECT);
        int h = calc.Height();
        if (layout_ == tlBottom)
            r.Top = r.Bottom - h;
        else
            r.Top = (r.Top + r.Bottom - h) / 2;
    }
    DoDrawText(r, flags);
}

void TCustomLabel::AdjustSize() {
    if (IsLoading() || !AutoSize()) return;
    // The current client width goes in as the limit at which DT_WORDBREAK wraps; DT_CALCRECT then
    // rewrites r to the size the text needs.
    TRect r = ClientRect();
    UINT flags = DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0);
    // Measure with a context of our own: the label may not be on a window yet.
    AnsiString text = GetLabelText();
    if (text.empty()) text = " ";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    // The font belongs to the label and is used again, so it is taken out of the context before
    // that is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    int x = Left();
    // Keeps the aligned edge or centre in place while the width changes. With Left 10, Width 65
    // and text 40 wide, right alignment moves Left to 35, so the right edge stays at 75; centring
    // moves it to 22.
    if (alignment_ == taRightJustify)
        x += Width() - r.Width();
    else if (alignment_ == taCenter)
        x += (Width() - r.Width()) / 2;
    SetBounds(x, Top(), r.Width(), r.Height());
}

void TCustomLabel::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED:
            // Invalidates while the label still has its old bounds, since AdjustSize may shrink or
            // move it away from the area the old text covered.
            Invalidate();
            AdjustSize();
            return;
        case CM_DIALOGCHAR:
            if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(static_cast<WORD>(m.WParam), Caption()) &&
                focusControl_->CanFocus()) {
                focusControl_->SetFocus();
                m.Result = 1;
                return;
            }
            break;
        default: break;
    }
    TGraphicControl::WndProc(m);
}

// ---------------------------------------------------------------------------
// TButton

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    // Assigns the whole set rather than adding to the inherited one, so only these four styles
    // apply.
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

TButton::~TButton() {
    if (TCustomForm* form = GetParentForm()) {
        // Each link is cleared only if it still points here, as another button may have taken the
        // role since. Otherwise the form would keep a pointer to a destroyed button.
        if (form->DefaultButton() == this) form->SetDefaultButton(nullptr);
        if (form->CancelButton() == this) form->SetCancelButton(nullptr);
    }
}

void TButton::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    if (TCustomForm* form = GetParentForm()) {
        if (v)
            form->SetDefaultButton(this);
        else if (form->DefaultButton() == this)
            form->SetDefaultButton(nullptr);
    }
    Invalidate();
}

void TButton::SetCancel(bool v) {
    if (v == cancel_) return;
    cancel_ = v;
    if (TCustomForm* form = GetParentForm()) {
        if (v)
            form->SetCancelButton(this);
        else if (form->CancelButton() == this)
            form->SetCancelButton(nullptr);
    }
}

void TButton::Click() {
    // Set before the inherited Click, so code run by that call can still replace the result. A
    // button with mrNone stores that too, overwriting an earlier value.
    if (TCustomForm* form = GetParentForm()) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.WinClassName = "TButton";
}

LRESULT TButton::DialogCode() {
    return default_ ? DLGC_DEFPUSHBUTTON | DLGC_BUTTON : DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON;
}

void TButton::PaintWindow(HDC dc) {
    TRect r = ClientRect();
    UINT state = DFCS_BUTTONPUSH;
    if (pressed_) state |= DFCS_PUSHED;
    if (!Enabled()) state |= DFCS_INACTIVE;
    if (default_ || Focused()) {
        // The default button's extra dark frame.
        HBRUSH frame = CreateSolidBrush(ColorToRGB(clWindowFrame));
        ::FrameRect(dc, &r, frame);
        DeleteObject(frame);
        // The face is drawn inside the dark frame. A 75 by 25 button gets its face from 1 to 74
        // across and its focus rectangle from 4 to 71.
        r.Left += 1, r.Top += 1, r.Right -= 1, r.Bottom -= 1;
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
    AnsiString text = Caption();
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    TRect tr = r;
    // Only the caption shifts when pressed; the focus rectangle is computed from r and stays put.
    if (pressed_) tr.Left += 1, tr.Top += 1, tr.Right += 1, tr.Bottom += 1;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect fr = r;
        fr.Left += 3, fr.Top += 3, fr.Right -= 3, fr.Bottom -= 3;
        DrawFocusRect(dc, &fr);
    }
    SelectObject(dc, old);
}

void TButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        // Reports the background as erased, because PaintWindow covers the client area itself and
        // a separate erase would flicker.
        case WM_ERASEBKGND: m.Result = 1; return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (Enabled()) {
                pressed_ = true;
                if (CanFocus() && !Focused()) SetFocus();
                Invalidate();
            }
            // Breaks instead of returning, so the inherited WndProc also gets the mouse message;
            // the button-up case does the same and does not call Click itself.
            break;
        case WM_LBUTTONUP:
            if (pressed_) {
                pressed_ = false;
                Invalidate();
            }
            break;
        case WM_MOUSEMOVE:
            // While the mouse is captured, dragging off the button raises it and dragging back
            // presses it again. The right and bottom edges are exclusive: at width 75, x = 74 is
            // inside and x = 75 is not.
            if (MouseCapture()) {
                TRect r = ClientRect();
                int x = MessageX(m), y = MessageY(m);
                bool inside = x >= 0 && y >= 0 && x < r.Right && y < r.Bottom;
                if (inside != pressed_) {
                    pressed_ = inside;
                    Invalidate();
                }
            }
            break;
        case WM_KEYDOWN:
            if (m.WParam == VK_SPACE && Enabled()) {
                spaceDown_ = true;
                pressed_ = true;
                Invalidate();
                m.Result = 0;
                return;
            }
            break;
        case WM_KEYUP:
            // spaceDown_ is separate from pressed_, which the mouse also sets, so a Space released
            // here counts only if it went down here. Both flags are cleared before Click, so the
            // handler finds the button already raised.
            if (m.WParam == VK_SPACE && spaceDown_) {
                spaceDown_ = false;
                pressed_ = false;
                Invalidate();
                Click();
                m.Result = 0;
                return;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The inherited handling runs first; the repaint follows because Focused() decides the
            // extra frame and the focus rectangle.
            TButtonControl::WndProc(m);
            Invalidate();
            return;
        case CM_DIALOGKEY: {
            // Enter for the default (or focused) button, Escape for the cancel one.
            TShiftState shift = KeyDataToShiftState(m.LParam);
            // A focused TButton takes Enter away from the default one: with OK as default and
            // another button focused, OK gets false and the focused button true. When focus is on
            // some other kind of control, the default button keeps Enter.
            bool activeDefault = default_;
            if (TWinControl* focused = FindVCLWindow(GetFocus()))
                if (dynamic_cast<TButton*>(focused)) activeDefault = focused == this;
            if (((m.WParam == VK_RETURN && activeDefault) || (m.WParam == VK_ESCAPE && cancel_)) && shift.Empty() &&
                CanFocus()) {
                Click();
                m.Result = 1;
                return;
            }
            break;
        }
        case CM_DIALOGCHAR:
            if (IsAccel(static_cast<WORD>(m.WParam), Caption()) && CanFocus()) {
                Click();
                m.Result = 1;
                return;
            }
            break;
        case CM_FOCUSCHANGED: Invalidate(); break;
        case QM_GETDEFAULTRESULT:
            if (default_) {
                // The result is sent plus one, so a default button whose modal result is 0 still
                // answers 1, distinct from a zero result.
                m.Result = modalResult_ + 1;
                return;
            }
            break;
        case CM_TEXTCHANGED:
        case CM_ENABLEDCHANGED:
            TButtonControl::WndProc(m);
            Invalidate();
            return;
        default: break;
    }
    TButtonControl::WndProc(m);
}

TModalResult DefaultModalResult(TCustomForm* form) { return form ? form->DefaultResult() : mrOk; }
