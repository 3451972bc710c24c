/*
 * Draws and runs two push buttons that can show a bitmap beside their caption: a windowless one
 * that can stay down as part of a group, and a windowed one with preset kinds such as OK and
 * Cancel. Both paint their own frame and then share one helper that places glyph and text. In the
 * windowless button the mouse methods move state_ between its looks, while down_ holds the lasting
 * position. Buttons of a group know nothing of each other and stay exclusive through a message
 * broadcast by their parent.
 */
#include "Buttons.h"

#include <algorithm>

#include "ControlsInternal.h"
#include "Menus.h"

namespace {
// Draws the glyph cell for the state (cells side by side: up, disabled,
// down, exclusive; fewer cells fall back to the first) and the caption.
void DrawGlyphAndCaption(HDC dc, TBitmap* glyph, int numGlyphs, int cell, const AnsiString& caption, TFont* font,
                         const TRect& client, TButtonLayout layout, int margin, int spacing, bool enabled, int offset) {
    // The glyph bitmap holds numGlyphs cells of equal width, so one cell is the width divided by
    // the count; a count below 1 is treated as 1.
    int gw = 0, gh = 0;
    if (glyph && !glyph->Empty()) {
        gw = glyph->Width() / std::max(numGlyphs, 1);
        gh = glyph->Height();
    }
    HGDIOBJ oldFont = SelectObject(dc, font->Handle());
    TRect tr{0, 0, client.Width(), 0};
    if (!caption.empty())
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &tr, DT_CALCRECT | DT_SINGLELINE);
    int tw = caption.empty() ? 0 : tr.Width(), th = caption.empty() ? 0 : tr.Height();
    bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    int total = horizontal ? client.Width() : client.Height();
    // Spacing counts only between two things; with a glyph or a caption alone, it must not push
    // the content off centre.
    int gap = (gw == 0 || tw == 0) ? 0 : spacing;
    int content = horizontal ? gw + gap + tw : gh + gap + th;
    // A negative margin means centred. With a width of 100, a glyph of 16, spacing 4 and text of
    // 40, the content is 60 and the margin 20, so a left glyph starts at 20 and the text at 40.
    if (margin < 0) margin = (total - content) / 2;
    int gx, gy, tx, ty;
    if (horizontal) {
        // The odd pixel goes above the glyph but below the text: 5 spare pixels give an offset of
        // 3 here and 2 in the next line.
        gy = (client.Height() - gh + 1) / 2;
        ty = (client.Height() - th) / 2;
        if (layout == blGlyphLeft) {
            gx = margin;
            tx = gx + gw + gap;
        } else {
            gx = client.Width() - margin - gw;
            tx = gx - gap - tw;
        }
    } else {
        gx = (client.Width() - gw + 1) / 2;
        tx = (client.Width() - tw) / 2;
        if (layout == blGlyphTop) {
            gy = margin;
            ty = gy + gh + gap;
        } else {
            gy = client.Height() - margin - gh;
            ty = gy - gap - th;
        }
    }
    // Up to here the positions are relative to the client rectangle. The offset shifts glyph and
    // text together, which makes a pressed button's content move with it.
    gx += client.Left + offset, gy += client.Top + offset, tx += client.Left + offset, ty += client.Top + offset;
    if (gw > 0) {
        int index = cell < numGlyphs ? cell : 0;
        HDC src = glyph->Canvas()->Handle();
        // Copies the chosen cell, leaving out pixels of the glyph's transparent colour. With
        // 16-pixel cells, cell 2 starts at x 32.
        TransparentBlt(dc, gx, gy, gw, gh, src, index * gw, 0, gw, gh, ColorToRGB(glyph->TransparentColor()));
    }
    if (tw > 0) {
        SetBkMode(dc, TRANSPARENT);
        TRect r{tx, ty, tx + tw, ty + th};
        if (!enabled) {
            // Disabled text is drawn twice for an engraved look: first a light copy one pixel down
            // and right, then the grey text over it. The other order would let the light copy
            // cover the grey.
            TRect shadow{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
            SetTextColor(dc, ColorToRGB(clBtnHighlight));
            DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &shadow, DT_SINGLELINE);
            SetTextColor(dc, ColorToRGB(clBtnShadow));
        } else {
            SetTextColor(dc, ColorToRGB(font->Color()));
        }
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, DT_SINGLELINE);
    }
    // The device context belongs to the caller, so its former font is put back.
    SelectObject(dc, oldFont);
}
}  // namespace

// ---------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
    controlStyle_ = TControlStyle{csCaptureMouse, csDoubleClicks};
    SetParentFont(true);
    // Changes made directly to the glyph bitmap also repaint the button.
    glyph_->OnChange = [this](void*) { Invalidate(); };
}

// glyph_ is destroyed only after this body, so the callback is cut first; otherwise a late change
// notice could call Invalidate on a button that is already partly gone.
TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::SetGlyph(TBitmap* bitmap) {
    glyph_->Assign(bitmap);
    // Guesses the number of cells from square ones: 64 by 16 gives 4. If the width is no multiple
    // of the height, or the result is outside 1 to 4, as 5 for 80 by 16, the earlier count stays.
    if (bitmap && bitmap->Height() > 0 && bitmap->Width() % bitmap->Height() == 0) {
        int n = bitmap->Width() / bitmap->Height();
        if (n >= 1 && n <= 4) numGlyphs_ = n;
    }
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
    v = std::clamp(v, 1, 4);
    if (v == numGlyphs_) return;
    numGlyphs_ = v;
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    if (v == allowAllUp_) return;
    allowAllUp_ = v;
    // The broadcast also carries this setting: the other buttons of the group copy allowAllUp_
    // from the sender.
    UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v) {
    if (v == groupIndex_) return;
    groupIndex_ = v;
    // A button that is down when it joins a group raises the one that was down there, and the
    // group takes over its allowAllUp_.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
    // A button without a group cannot stay down.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    // Reached with down_ set only when the caller wants the button up. Without allowAllUp_ that is
    // refused, so that the group keeps one button down; pressing another one is what raises it.
    if (down_ && !allowAllUp_) return;
    down_ = v;
    if (v) {
        // Coming from bsDown the button already looks pressed, so only the step from bsUp asks for
        // a repaint.
        if (state_ == bsUp) Invalidate();
        state_ = bsExclusive;
    } else {
        state_ = bsUp;
        Repaint();
    }
    // Sent last, because the receivers read down_ from this button to decide whether to go up.
    if (v) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool v) {
    if (v == flat_) return;
    flat_ = v;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TSpeedButton::SetMargin(int v) {
    if (v == margin_ || v < -1) return;
    margin_ = v;
    Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    // A transparent button must not claim to cover its whole area, or the parent could leave out
    // the background behind it.
    controlStyle_.Set(csOpaque, !v);
    Invalidate();
}

void TSpeedButton::Loaded() {
    TGraphicControl::Loaded();
    state_ = Enabled() ? bsUp : bsDisabled;
}

// The other buttons of the group go up when this one goes down.
void TSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent()) return;
    // The message carries the group and the sender. The parent passes it to all its controls, this
    // one included, so receivers have to sort out themselves.
    TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
    Parent()->Broadcast(m);
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseEnter() {
    TGraphicControl::MouseEnter();
    // Only a flat button changes its look under the mouse. During a press MouseMove looks after
    // the state.
    if (flat_ && Enabled() && !dragging_) Invalidate();
}

void TSpeedButton::MouseLeave() {
    TGraphicControl::MouseLeave();
    if (flat_ && Enabled() && !dragging_) Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && Enabled()) {
        if (!down_) {
            state_ = bsDown;
            Invalidate();
        }
        // Also set for a button that is already down, so that letting go can still raise it or
        // fire its click.
        dragging_ = true;
    }
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_) return;
    // Dragging off the button shows it as it would be if released there, and dragging back presses
    // it again. A button that is down keeps its look throughout.
    TButtonState newState = down_ ? bsExclusive : bsUp;
    if (x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight()) newState = down_ ? bsExclusive : bsDown;
    if (newState != state_) {
        state_ = newState;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!dragging_) return;
    dragging_ = false;
    bool inside = x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
    if (groupIndex_ == 0) {
        state_ = bsUp;
        // Drops the raised edge that Paint gives a flat button under the mouse.
        mouseInControl_ = false;
        Invalidate();
    } else if (inside) {
        // When the button is down and the group does not allow all up, SetDown refuses and the
        // button stays as it is; the click below still fires.
        SetDown(!down_);
        // Draws at once, so the button is seen down before the click handler starts, which may
        // take long.
        if (down_) Repaint();
    } else {
        state_ = down_ ? bsExclusive : bsUp;
        Invalidate();
    }
    // Comes last, so the handler finds down_ and the group already settled.
    if (inside) Click();
}

void TSpeedButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_BUTTONPRESSED: {
            auto* sender = reinterpret_cast<TSpeedButton*>(m.LParam);
            if (static_cast<int>(m.WParam) == groupIndex_ && sender != this && groupIndex_ != 0) {
                // down_ is written directly, since SetDown(false) would refuse while allowAllUp_
                // is off. The receiver sends no message of its own, so the broadcast does not go
                // round in circles.
                if (sender && sender->down_ && down_) {
                    down_ = false;
                    state_ = bsUp;
                    Invalidate();
                }
                allowAllUp_ = sender ? sender->allowAllUp_ : allowAllUp_;
            }
            return;
        }
        case CM_DIALOGCHAR:
            if (IsAccel(static_cast<WORD>(m.WParam), Caption()) && Enabled() && Visible() && Parent() &&
                Parent()->Showing()) {
                Click();
                // A nonzero result tells the sender that the key has been used.
                m.Result = 1;
                return;
            }
            break;
        // Turning the button on again brings back the look that down_ stands for. The message
        // still goes on to the base class below.
        case CM_ENABLEDCHANGED: state_ = Enabled() ? (down_ ? bsExclusive : bsUp) : bsDisabled; break;
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED: Invalidate(); break;
        default: break;
    }
    TGraphicControl::WndProc(m);
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    HDC dc = c->Handle();
    TRect r = ClientRect();
    bool pressed = state_ == bsDown || state_ == bsExclusive;
    // A flat, transparent button skips the fill, so what lies behind it shows through.
    if (!transparent_ || !flat_) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    if (!flat_) {
        TRect frame = r;
        DrawFrameControl(dc, &frame, DFC_BUTTON,
                         DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE));
    } else if (pressed || (mouseInControl_ && Enabled())) {
        TRect frame = r;
        DrawEdge(dc, &frame, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    // Disabled comes first, so a disabled button that is down shows the disabled cell and not the
    // exclusive one.
    int cell = !Enabled() ? 1 : state_ == bsDown ? 2 : state_ == bsExclusive ? 3 : 0;
    DrawGlyphAndCaption(dc, glyph_.get(), numGlyphs_, cell, Caption(), Font(), TRect{1, 1, r.Right - 1, r.Bottom - 1},
                        layout_, margin_, spacing_, Enabled(), pressed ? 1 : 0);
}

// ---------------------------------------------------------------------------
// TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = [this](void*) { Invalidate(); };
}

TBitBtn::~TBitBtn() { glyph_->OnChange = nullptr; }

// The kind is the index here and in KindModalResult, so both tables must follow the order of the
// enum and be extended together.
AnsiString TBitBtn::KindCaption(TBitBtnKind kind) {
    static const char* const captions[] = {"",       "OK",    "Cancel", "&Help",   "&Yes", "&No",
                                           "&Close", "Abort", "&Retry", "&Ignore", "&All"};
    return captions[kind];
}

TModalResult TBitBtn::KindModalResult(TBitBtnKind kind) {
    static const TModalResult results[] = {mrNone, mrOk,    mrCancel, mrNone,   mrYes, mrNo,
                                           mrNone, mrAbort, mrRetry,  mrIgnore, mrAll};
    return results[kind];
}

void TBitBtn::SetKind(TBitBtnKind v) {
    if (v == kind_) return;
    kind_ = v;
    // The custom kind changes nothing but the kind itself: caption, modal result and the default
    // and cancel settings stay as they were.
    if (v != bkCustom) {
        SetDefault(v == bkOK || v == bkYes);
        SetCancel(v == bkCancel || v == bkNo);
        if (IsLoading() || Caption().empty() || Caption() == KindCaption(bkCustom)) SetCaption(KindCaption(v));
        SetModalResult(KindModalResult(v));
    }
    Invalidate();
}

void TBitBtn::SetGlyph(TBitmap* bitmap) {
    glyph_->Assign(bitmap);
    if (bitmap && bitmap->Height() > 0 && bitmap->Width() % bitmap->Height() == 0) {
        int n = bitmap->Width() / bitmap->Height();
        if (n >= 1 && n <= 4) numGlyphs_ = n;
    }
    Invalidate();
}

void TBitBtn::Click() {
    // The close kind closes its form.
    if (kind_ == bkClose) {
        if (TCustomForm* form = GetParentForm()) {
            // The close kind has no modal result to end a form with, so it closes the form itself.
            // TButton::Click is passed over and TControl::Click called directly; without a form
            // the normal path is taken.
            form->Close();
            TControl::Click();
            return;
        }
    }
    TButton::Click();
}

void TBitBtn::PaintWindow(HDC dc) {
    TRect r = ClientRect();
    UINT state = DFCS_BUTTONPUSH | (Pressed() ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
    if (Default() || Focused()) {
        HBRUSH frame = CreateSolidBrush(ColorToRGB(clWindowFrame));
        ::FrameRect(dc, &r, frame);
        DeleteObject(frame);
        // The dark frame takes the outermost pixel, so the face, its content and the focus
        // rectangle are all laid out one pixel further in.
        r.Left += 1, r.Top += 1, r.Right -= 1, r.Bottom -= 1;
    }
    DrawFrameControl(dc, &r, DFC_BUTTON, state);
    // This button has no lasting down position, so the fourth cell is not used here.
    int cell = !Enabled() ? 1 : Pressed() ? 2 : 0;
    DrawGlyphAndCaption(dc, glyph_.get(), numGlyphs_, cell, Caption(), Font(), r, layout_, margin_, spacing_, Enabled(),
                        Pressed() ? 1 : 0);
    if (Focused()) {
        TRect fr = r;
        fr.Left += 3, fr.Top += 3, fr.Right -= 3, fr.Bottom -= 3;
        DrawFocusRect(dc, &fr);
    }
}
