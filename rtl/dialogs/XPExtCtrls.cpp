/*
 * Implements a two-button spin control and a splitter, both drawn by hand. The spin control turns
 * mouse messages into hot and pressed flags for its two halves; UpdateHot repaints when one
 * changes, and Paint draws both halves from them. Holding the button down starts a timer that
 * repeats the step of the half kept in pressOnFirst_, which Click uses too. The splitter holds
 * only drawing options, and its setters repaint on a real change.
 */
#include "XPExtCtrls.h"

#include "WinTheme.h"

#include "WinGdi.h"

namespace {

// Right and bottom edges are excluded, so halves that touch never both claim a point.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && y >= r.Top && x < r.Right && y < r.Bottom; }

}  // namespace

TXPUpDown::TXPUpDown(TComponent* owner) : TXPDialogControl(owner) {
    SetDoubleBuffered(true);
    SetTabStop(false);
    ResetSize();
}

TXPUpDown::~TXPUpDown() = default;

// Keeps the position but replaces any size set before. SetKind and SetFlat both end up here, so a
// custom size has to be set after them.
void TXPUpDown::ResetSize() {
    if (kind_ == udkHorizontal)
        SetBounds(Left(), Top(), 32, 16);
    else
        SetBounds(Left(), Top(), 16, 32);
}

void TXPUpDown::SetKind(TUpDownKind v) {
    if (v == kind_) return;
    kind_ = v;
    ResetSize();
    Invalidate();
}

void TXPUpDown::SetFlat(bool v) {
    if (v == flat_) return;
    flat_ = v;
    ResetSize();
    Invalidate();
}

TRect TXPUpDown::FirstButtonRect() {
    int w = Width(), h = Height();
    return kind_ == udkHorizontal ? TRect{0, 0, w / 2, h} : TRect{0, 0, w, h / 2};
}

TRect TXPUpDown::SecondButtonRect() {
    int w = Width(), h = Height();
    // Measured back from the far edge so both halves are equal. At height 33 they cover rows 0 to
    // 15 and 17 to 32, and row 16 belongs to neither.
    return kind_ == udkHorizontal ? TRect{w - w / 2, 0, w, h} : TRect{0, h - h / 2, w, h};
}

void TXPUpDown::UpClick() {
    if (OnUpClick) OnUpClick(this);
}

void TXPUpDown::DownClick() {
    if (OnDownClick) OnDownClick(this);
}

void TXPUpDown::Click() {
    TXPDialogControl::Click();
    // Relies on pressOnFirst_ being set before the click arrives, which is why the mouse handlers
    // assign it themselves.
    if (pressOnFirst_)
        UpClick();
    else
        DownClick();
}

void TXPUpDown::UpdateHot(int x, int y) {
    bool fh = mouseInside_ && Inside(FirstButtonRect(), x, y), sh = mouseInside_ && Inside(SecondButtonRect(), x, y);
    bool fp = fh && held_, sp = sh && held_;
    // Mouse moves come in a stream; comparing first limits repainting to moves that change a flag.
    if (fh != firstHot_ || fp != firstPressed_ || sh != secondHot_ || sp != secondPressed_) {
        firstHot_ = fh, firstPressed_ = fp, secondHot_ = sh, secondPressed_ = sp;
        Invalidate();
    }
}

void TXPUpDown::TimerTick() {
    // The first tick comes after the 500 ms set on press; from then on steps repeat every 100 ms.
    timer_->SetInterval(100);
    if (pressOnFirst_)
        UpClick();
    else
        DownClick();
}

void TXPUpDown::WndProc(TMessage& m) {
    int x = MessageX(m), y = MessageY(m);
    switch (m.Msg) {
        case CM_MOUSEENTER:
            // In the VCL a nonzero LParam names a child control that was entered, which does not
            // count as entering this one.
            if (m.LParam == 0) mouseInside_ = true;
            break;
        case CM_MOUSELEAVE:
            if (m.LParam == 0) {
                mouseInside_ = false;
                UpdateHot(-1, -1);
            }
            break;
        case WM_LBUTTONDOWN:
            held_ = true;
            // A press proves the pointer is inside even when no enter message came first;
            // otherwise UpdateHot would leave the half unpressed.
            mouseInside_ = true;
            TXPDialogControl::WndProc(m);
            UpdateHot(x, y);
            if (!timer_) {
                timer_ = new TTimer(this);
                timer_->SetOnTimer([this](void*) { TimerTick(); });
            }
            // Has to be set on each press, because TimerTick left the interval at 100 during an
            // earlier hold.
            timer_->SetInterval(500);
            timer_->SetEnabled(true);
            pressOnFirst_ = Inside(FirstButtonRect(), x, y);
            return;
        case WM_MOUSEMOVE:
            // Sliding off the pressed half pauses the repeat, and sliding back resumes it without
            // a new press.
            if (held_ && timer_)
                timer_->SetEnabled(Inside(pressOnFirst_ ? FirstButtonRect() : SecondButtonRect(), x, y));
            TXPDialogControl::WndProc(m);
            UpdateHot(x, y);
            return;
        case WM_LBUTTONUP:
            if (timer_) timer_->SetEnabled(false);
            held_ = false;
            // Taken from the release point and set ahead of the inherited handler, so a Click
            // raised in there already sees it.
            pressOnFirst_ = Inside(FirstButtonRect(), x, y);
            TXPDialogControl::WndProc(m);
            UpdateHot(x, y);
            return;
        case WM_LBUTTONDBLCLK: {
            // A double click counts as two steps.
            TMessage up{WM_LBUTTONUP, m.WParam, m.LParam, 0}, down{WM_LBUTTONDOWN, m.WParam, m.LParam, 0};
            WndProc(up);
            // Windows sends the double click in place of the second press, so this stands in for
            // that press: it sets held_ and starts the timer again. The real release still
            // follows.
            WndProc(down);
            break;
        }
        case CM_ENABLEDCHANGED:
            TXPDialogControl::WndProc(m);
            Invalidate();
            return;
        default: break;
    }
    TXPDialogControl::WndProc(m);
}

void TXPUpDown::Paint() {
    TCanvas* c = Canvas();
    // Also covers the middle row or column that neither half paints at odd sizes.
    c->Brush()->SetColor(Parent() ? Parent()->Color() : Color());
    c->FillRect(ClientRect());
    DrawButton(FirstButtonRect(), firstPressed_, firstHot_, true);
    DrawButton(SecondButtonRect(), secondPressed_, secondHot_, false);
}

void TXPUpDown::DrawButton(TRect r, bool pressed, bool hot, bool first) {
    TCanvas* c = Canvas();
    bool enabled = Enabled();
    // Disabled wins over pressed, and pressed over hot. The number serves directly as the skin
    // cell.
    const int state = !enabled ? 3 : pressed ? 2 : hot ? 1 : 0;
    const bool vertical = kind_ != udkHorizontal;
    if (flat_) {
        c->Brush()->SetColor(!enabled ? XPColorDisabled : pressed ? static_cast<TColor>(0xB59285)
                                                : hot       ? static_cast<TColor>(0xD2BDB6)
                                                            : clBtnFace);
        c->FillRect(r);
        if (enabled && (pressed || hot)) {
            c->Brush()->SetColor(static_cast<TColor>(0x6A240A));
            c->FrameRect(r);
        }
        c->Pen()->SetColor(!enabled ? XPColorBorder : pressed ? clWindow : clWindowText);
        // LineTo leaves out the end point, so a segment from y0 to y0 + 3 colours three pixels.
        auto seg = [&](int x1, int y1, int x2, int y2) {
            c->MoveTo(x1, y1);
            c->LineTo(x2, y2);
        };
        int d = first ? -1 : 1;
        if (kind_ == udkHorizontal) {
            int x0 = (r.Left + r.Right - 4) / 2 + (first ? 3 : 0), y0 = (r.Top + r.Bottom - 7) / 2;
            seg(x0, y0, x0, y0 + 3);
            seg(x0, y0 + 4, x0, y0 + 7);
            // Each step moves one column towards the tip and loses a pixel at both ends. For the
            // left half at 0,0 to 16,16, x0 is 9 and y0 is 4: column 9 holds rows 4 to 6 and 8 to
            // 10, column 8 rows 5 to 9, column 7 rows 6 to 8, and column 6 row 7 alone.
            for (int i = 1; i <= 3; ++i) seg(x0 + i * d, y0 + i, x0 + i * d, y0 + 7 - i);
        } else {
            int x0 = (r.Left + r.Right - 7) / 2, y0 = (r.Top + r.Bottom - 4) / 2 + (first ? 3 : 0);
            seg(x0, y0, x0 + 3, y0);
            seg(x0 + 4, y0, x0 + 7, y0);
            for (int i = 1; i <= 3; ++i) seg(x0 + i, y0 + i * d, x0 + 7 - i, y0 + i * d);
        }
        return;
    }
    HDC dc = c->Handle();
    if (XPDialogLookMode() == 1) {
        DrawXPSkinCell(dc, r, vertical ? (first ? "XPSPINBTNUP" : "XPSPINBTNDOWN")
                                       : (first ? "XPSPINBTNLEFT" : "XPSPINBTNRIGHT"), state);
        const char* glyph = vertical ? (first ? "XPSPINGLYPHUP" : "XPSPINGLYPHDOWN")
                                     : (first ? "XPSPINGLYPHLEFT" : "XPSPINGLYPHRIGHT");
        // With no layout for the glyph, the face is still drawn, just without an arrow.
        if (const TXPSkinLayout* layout = XPSkinLayout(glyph)) {
            const int x = (r.Left + r.Right - layout->CellWidth) / 2, y = (r.Top + r.Bottom - layout->CellHeight) / 2;
            DrawXPSkinCell(dc, TRect{x, y, x + layout->CellWidth, y + layout->CellHeight}, glyph, state);
        }
        return;
    }
    if (XPDialogLookMode() == 2) {
        // When no theme opens, control falls through to the classic drawing below.
        if (HTHEME theme = OpenThemeData(Handle(), u"SPIN")) {
            DrawThemeParentBackground(Handle(), dc, &r);
            // Horizontally the left half takes the "down" part, although its clicks go to UpClick.
            const int part = vertical ? (first ? SPNP_UP : SPNP_DOWN) : (first ? SPNP_DOWNHORZ : SPNP_UPHORZ);
            // Theme states count from 1 in the same order as the skin cells, hence the + 1.
            DrawThemeBackground(theme, dc, part, state + 1, &r, nullptr);
            CloseThemeData(theme);
            return;
        }
    }
    UINT frame = DFCS_BUTTONPUSH | (enabled ? 0 : DFCS_INACTIVE) | (pressed ? DFCS_PUSHED : 0);
    DrawFrameControl(dc, &r, DFC_BUTTON, frame);
    UINT arrow = kind_ == udkVertical ? (first ? DFCS_SCROLLUP : DFCS_SCROLLDOWN)
                                      : (first ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
    TRect a{(r.Left + r.Right - 8) / 2, (r.Top + r.Bottom - 8) / 2, (r.Left + r.Right - 8) / 2 + 8,
            (r.Top + r.Bottom - 8) / 2 + 8};
    // Moves the arrow one pixel right and down, along with the pushed-in face.
    if (pressed) a = {a.Left + 1, a.Top + 1, a.Right + 1, a.Bottom + 1};
    DrawFrameControl(dc, &a, DFC_SCROLL, arrow | DFCS_TRANSPARENT | (enabled ? 0 : DFCS_INACTIVE));
}

// Splitter ---------------------------------------------------------------------------

TXPSplitter::TXPSplitter(TComponent* owner) : TSplitter(owner) {}

void TXPSplitter::SetDrawNotch(bool v) {
    if (v == drawNotch_) return;
    drawNotch_ = v;
    Invalidate();
}

void TXPSplitter::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Invalidate();
}

void TXPSplitter::SetUseDefaultColor(bool v) {
    if (v == useDefaultColor_) return;
    useDefaultColor_ = v;
    Invalidate();
}

void TXPSplitter::Paint() {
    // A handler replaces the whole drawing, notch included.
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!transparent_) {
        c->Brush()->SetColor(useDefaultColor_ ? XPDialogColorFace() : Color());
        c->FillRect(r);
        if (Beveled()) {
            TRect e = r;
            // Pushes the two short ends of the edge outside the control, where they are clipped,
            // so lines show only along the long sides. A left-aligned splitter 100 high gets an
            // edge from -2 to 102.
            if (Align() == alLeft || Align() == alRight)
                e.Top -= 2, e.Bottom += 2;
            else
                e.Left -= 2, e.Right += 2;
            DrawEdge(c->Handle(), &e, BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
        }
    }
    if (!drawNotch_) return;
    int w = Width(), h = Height();
    // Judged by shape, not by Align; a square counts as horizontal.
    bool vertical = w < h;
    for (int i = 0; i < 9; ++i) {
        // Nine dots 4 pixels apart take 36 pixels, centred: at width 100 they start at x = 32 and
        // the last one is at 64.
        int x = vertical ? (w - 3) / 2 : (w - 36) / 2 + 4 * i;
        int y = vertical ? (h - 36) / 2 + 4 * i : (h - 3) / 2;
        const TColor dark = static_cast<TColor>(0x404020), mid = static_cast<TColor>(0x808060);
        // Each dot is a 3 x 3 bump, dark at the upper left and white at the lower right. Its other
        // two corners are not painted and keep the background.
        c->SetPixel(x, y, dark);
        c->SetPixel(x + 1, y, dark);
        c->SetPixel(x, y + 1, dark);
        c->SetPixel(x + 1, y + 1, mid);
        c->SetPixel(x + 2, y + 1, clWhite);
        c->SetPixel(x + 1, y + 2, clWhite);
        c->SetPixel(x + 2, y + 2, clWhite);
    }
}
