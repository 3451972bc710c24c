// The scroll bar.
#include "XPScrolls.h"

#include <algorithm>
#include <cmath>

#include "CommonGraphics.h"
#include "WinGdi.h"
#include "WinTheme.h"

namespace {

// a × b ÷ c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is formed in double because a * b can leave the range of int when the value
    // range is wide.
    double v = static_cast<double>(a) * b / c;
    // Negative values are mirrored before rounding, so both signs behave alike: 2.5 gives 3 and
    // -2.5 gives -3.
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The skinned faces of the parts per state: normal, hot, pressed, disabled.
const COLORREF kSkinFace[4][2] = {{RGB(200, 215, 252), RGB(170, 195, 248)},
                                  {RGB(215, 228, 253), RGB(188, 208, 251)},
                                  {RGB(150, 175, 240), RGB(120, 150, 235)},
                                  {RGB(238, 237, 229), RGB(230, 229, 220)}};
const COLORREF kSkinTrack[4] = {RGB(243, 241, 236), RGB(238, 237, 229), RGB(205, 212, 230), RGB(245, 244, 240)};

// state is the index StateOf returns, 0 to 3. FrameRect draws with the brush, so the border colour
// is set just before it, after the gradient has filled the face.
void SkinFace(TCanvas* c, const TRect& r, int state, bool vertical) {
    FillGradient(c, r, static_cast<TColor>(kSkinFace[state][0]), static_cast<TColor>(kSkinFace[state][1]),
                 vertical);
    c->Brush()->SetColor(static_cast<TColor>(state == 3 ? RGB(201, 199, 186) : RGB(127, 157, 185)));
    c->FrameRect(r);
}

}  // namespace

TCustomXPScrollBar::TCustomXPScrollBar(TComponent* owner) : TXPCustomControl(owner) {
    SetDoubleBuffered(true);
    SetParentColor(false);
    arrowSize_ = XPScrollSize;
    TXPCustomControl::SetBounds(Left(), Top(), 121, XPScrollSize);
    SetTabStop(true);
    controlStyle_.Include(csOpaque).Include(csDisplayDragImage).Exclude(csSetCaption);
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    // Each tick repeats the code stored at the last press on an arrow or the track. UpdateHot
    // switches the timer on and off.
    timer_->OnTimer = [this](void*) { Scroll(repeatCode_); };
}

TCustomXPScrollBar::~TCustomXPScrollBar() {
    // The timer's handler captures this, so the timer goes while the members it reads still exist.
    delete timer_;
    timer_ = nullptr;
}

// Being embedded, the bar has no static edge and a click on it gives the focus to the owner, so
// the keys stay with the list. The parent is set last, when the other settings are in place.
TXPScrollBar* CreateRowScrollBar(TWinControl* owner) {
    auto* bar = new TXPScrollBar(owner);
    bar->SetEmbedded(true);
    bar->SetVertical(true);
    bar->SetTabStop(false);
    bar->SetSmallChange(1);
    bar->SetVisible(false);
    bar->SetAlign(alRight);
    bar->SetWidth(XPScrollSize);
    bar->SetParent(owner);
    return bar;
}

// ---------------------------------------------------------------------------
// Values

void TCustomXPScrollBar::SetParams(int position, int min, int max) {
    // Unchanged values end here, which also stops the recursion when an OnChange handler sets the
    // same position again. A range with max below min is refused whole, so min_ <= max_ holds
    // throughout.
    if ((position == position_ && min == min_ && max == max_) || max < min) return;
    min_ = min;
    max_ = max;
    // The inner max keeps the clamp's bounds in order when the page no longer fits the new range:
    // with a page of 50 and a range of 0 to 9, LastPosition() is -40 and the upper bound becomes
    // 0.
    position_ = std::clamp(position, min_, std::max(min_, LastPosition()));
    Change();
    Invalidate();
}

void TCustomXPScrollBar::SetPageSize(int size) {
    // A page is at most the number of values in the range. For 0 to 9 that is 10, which makes
    // LastPosition() equal min_ and lets the thumb fill the track.
    size = std::clamp(size, 0, max_ - min_ + 1);
    if (size == pageSize_) return;
    pageSize_ = size;
    Invalidate();
}

void TCustomXPScrollBar::SetVertical(bool v) {
    if (v == vertical_) return;
    vertical_ = v;
    if (!IsLoading()) SetBounds(Left(), Top(), Width(), Height());
}

void TCustomXPScrollBar::SetEmbedded(bool v) {
    if (v == embedded_) return;
    embedded_ = v;
    // CreateParams reads embedded_ when it chooses the window style, so an existing window has to
    // be rebuilt.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomXPScrollBar::Change() {
    Changed();
    if (OnChange) OnChange(this);
}

// Works out the target from the code, lets OnScroll change it by reference, then applies it
// through SetPosition. scPosition, scTrack and scEndScroll leave the position alone and just
// notify. The timer interval drops to 30 ms here, so the longer first wait has to be set after
// this call.
void TCustomXPScrollBar::Scroll(TXPScrollCode code) {
    timer_->SetInterval(30);
    int p = position_;
    switch (code) {
        case scLineUp: p -= smallChange_; break;
        case scLineDown: p += smallChange_; break;
        case scPageUp: p -= largeChange_; break;
        case scPageDown: p += largeChange_; break;
        case scTop: p = min_; break;
        case scBottom: p = LastPosition(); break;
        default: break;
    }
    // OnScroll gets a target already in range; whatever it stores there is clamped again in
    // SetParams.
    p = std::clamp(p, min_, std::max(min_, LastPosition()));
    if (OnScroll) OnScroll(this, code, p);
    SetPosition(p);
}

// ---------------------------------------------------------------------------
// Geometry

int TCustomXPScrollBar::Length() { return vertical_ ? ClientHeight() : ClientWidth(); }
int TCustomXPScrollBar::Thickness() { return vertical_ ? ClientWidth() : ClientHeight(); }

void TCustomXPScrollBar::SetBounds(int left, int top, int width, int height) {
    TXPCustomControl::SetBounds(left, top, width, height);
    UpdateArrowSize();
}

void TCustomXPScrollBar::CreateWnd() {
    TXPCustomControl::CreateWnd();
    // UpdateArrowSize does nothing without a window, so sizes set earlier take effect here.
    UpdateArrowSize();
}

void TCustomXPScrollBar::UpdateArrowSize() {
    if (!HandleAllocated()) return;
    // Arrows are square until the bar gets too short for two of them; then each takes half. A bar
    // 17 thick and 20 long gets arrows of 10 and no track.
    arrowSize_ = Thickness();
    if (Length() < 2 * arrowSize_) arrowSize_ = Length() / 2;
    Invalidate();
}

// The edge the bar is aligned to decides its direction; other alignments leave it as set.
void TCustomXPScrollBar::RequestAlign() {
    TXPCustomControl::RequestAlign();
    if (Align() == alTop || Align() == alBottom) SetVertical(false);
    if (Align() == alLeft || Align() == alRight) SetVertical(true);
}

void TCustomXPScrollBar::CreateParams(TCreateParams& params) {
    TXPCustomControl::CreateParams(params);
    if (XPLookMode() == 0 && !embedded_) params.ExStyle |= WS_EX_STATICEDGE;
}

TRect TCustomXPScrollBar::FirstArrowRect() {
    return vertical_ ? TRect{0, 0, ClientWidth(), arrowSize_} : TRect{0, 0, arrowSize_, ClientHeight()};
}

TRect TCustomXPScrollBar::SecondArrowRect() {
    int l = Length();
    return vertical_ ? TRect{0, l - arrowSize_, ClientWidth(), l} : TRect{l - arrowSize_, 0, l, ClientHeight()};
}

// The thumb takes the page's share of the track but is at least as long as the bar is thick. With
// a length of 134, arrows of 17, a range of 0 to 99 and a page of 20, the track is 100 and the
// thumb 20; position 40 of 80 puts it at 40 + 17 = 57. The length is also kept in thumbLength_ for
// dragging.
TRect TCustomXPScrollBar::ThumbRect() {
    int track = Length() - 2 * arrowSize_;
    int t = MulDiv(pageSize_, track, max_ - min_ + 1);
    if (t < Thickness()) t = Thickness();
    thumbLength_ = t;
    // With a single possible position the divisor would be 0 and MulDiv's -1 would push the thumb
    // one pixel into the arrow.
    int offset = LastPosition() == min_ ? arrowSize_
                                         : MulDiv(position_ - min_, track - t, LastPosition() - min_) + arrowSize_;
    return vertical_ ? TRect{0, offset, ClientWidth(), offset + t} : TRect{offset, 0, offset + t, ClientHeight()};
}

// Empty while the thumb rests against the first arrow; DrawTrack and PartAt both cope with that.
TRect TCustomXPScrollBar::PageBeforeRect() {
    TRect thumb = ThumbRect();
    return vertical_ ? TRect{0, arrowSize_, ClientWidth(), thumb.Top}
                     : TRect{arrowSize_, 0, thumb.Left, ClientHeight()};
}

TRect TCustomXPScrollBar::PageAfterRect() {
    TRect thumb = ThumbRect();
    int end = Length() - arrowSize_;
    return vertical_ ? TRect{0, thumb.Bottom, ClientWidth(), end} : TRect{thumb.Right, 0, end, ClientHeight()};
}

// Covers the middle of the thumb: 20 pixels along the bar and about half its thickness across. A
// thickness of 17 gives a quarter of 4, so the gripper runs from 4 to 13.
TRect TCustomXPScrollBar::GripperRect() {
    TRect t = ThumbRect();
    if (vertical_) {
        int quarter = t.Width() / 2 / 2, centre = (t.Top + t.Bottom) / 2;
        return TRect{t.Left + quarter, centre - 10, t.Left + t.Width() - quarter, centre + 10};
    }
    int quarter = t.Height() / 2 / 2, centre = (t.Left + t.Right) / 2;
    return TRect{centre - 10, t.Top + quarter, centre + 10, t.Top + t.Height() - quarter};
}

TRect TCustomXPScrollBar::PartRect(TXPScrollPart part) {
    switch (part) {
        case spFirstArrow: return FirstArrowRect();
        case spPageBefore: return PageBeforeRect();
        case spThumb: return ThumbRect();
        case spPageAfter: return PageAfterRect();
        case spSecondArrow: return SecondArrowRect();
        default: return TRect{};
    }
}

// Rectangles are half open, so neighbouring parts don't share a pixel. The thumb is tested last:
// on a very short bar it can overlap an arrow, and the arrow then wins. Without withThumb, a point
// on the thumb gives spNone.
TXPScrollPart TCustomXPScrollBar::PartAt(const TPoint& p, bool withThumb) {
    for (TXPScrollPart part : {spFirstArrow, spSecondArrow, spPageBefore, spPageAfter, spThumb}) {
        if (part == spThumb && !withThumb) break;
        TRect r = PartRect(part);
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return part;
    }
    return spNone;
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TCustomXPScrollBar::UpdateHot(const TPoint& p) {
    hot_ = PartAt(p, true);
    Invalidate();
    // A held thumb is moved by WM_MOUSEMOVE, not by repetition.
    if (pressed_ == spThumb) return;
    bool inside = false;
    if (pressed_ != spNone) {
        TRect r = PartRect(pressed_);
        inside = p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
    }
    // Repetition runs while the pointer is inside the pressed part: leaving it stops the timer,
    // coming back starts it again. With nothing pressed, inside is false and the timer stops.
    timer_->SetEnabled(inside);
    if (inside) {
        Scroll(repeatCode_);
        // Must follow Scroll, which sets 30 ms. The first tick then calls Scroll again and brings
        // the interval back to 30.
        timer_->SetInterval(200);
    }
}

void TCustomXPScrollBar::WndProc(TMessage& m) {
    TPoint p{MessageX(m), MessageY(m)};
    switch (m.Msg) {
        case WM_LBUTTONDOWN: {
            TXPCustomControl::WndProc(m);
            auto* ownerControl = dynamic_cast<TWinControl*>(Owner());
            if (embedded_ && ownerControl) {
                if (ownerControl->CanFocus()) ownerControl->SetFocus();
            } else if (CanFocus()) {
                SetFocus();
            }
            // With the mouse captured, moves and the release still arrive after the pointer has
            // left the bar.
            SetCapture(Handle());
            TXPScrollPart part = PartAt(p, false);
            if (part != spNone) {
                // Indexed by TXPScrollPart, so it must keep that enum's order; spPageAfter is 4
                // and gives scPageDown. The entries for spNone and spThumb are fillers that this
                // branch doesn't reach.
                static const TXPScrollCode codes[] = {scLineUp, scLineUp, scPageUp, scLineUp, scPageDown, scLineDown};
                repeatCode_ = codes[part];
                pressed_ = part;
            } else {
                pressed_ = spThumb;
                TRect t = ThumbRect();
                // Holds the arrow length plus the distance from the thumb's start to the pointer,
                // so the thumb doesn't jump when grabbed. With the thumb at 57, an arrow of 17 and
                // a press at 60 this is 20.
                dragOffset_ = arrowSize_ + (Along(p) - (vertical_ ? t.Top : t.Left));
            }
            // For an arrow or the track, this call makes the first step and starts the timer.
            UpdateHot(p);
            return;
        }
        case WM_MOUSEMOVE: {
            TXPCustomControl::WndProc(m);
            UpdateHot(p);
            if (pressed_ == spThumb) {
                int room = Length() - 2 * arrowSize_ - thumbLength_;
                // The reverse of ThumbRect: pixels into the free track become a position. With 80
                // pixels of room for 80 positions and an offset of 20, a pointer at 70 gives 50.
                // Values past either end are clamped by SetPosition.
                int pos = room <= 0 ? min_ : MulDiv(Along(p) - dragOffset_, LastPosition() - min_, room) + min_;
                int before = position_;
                SetPosition(pos);
                // The position is already applied; scTrack reports it, and just when the drag
                // reached another value.
                if (position_ != before) Scroll(scTrack);
            }
            return;
        }
        case WM_LBUTTONUP: {
            if (GetCapture() == WindowHandle()) ReleaseCapture();
            bool thumb = pressed_ == spThumb;
            if (thumb) Scroll(scPosition);
            // Cleared before UpdateHot, which then stops the timer instead of making another step.
            pressed_ = spNone;
            UpdateHot(p);
            Scroll(scEndScroll);
            TXPCustomControl::WndProc(m);
            return;
        }
        // Windows sends this in place of the second button press. Replaying it as release and
        // press makes fast clicking step once per click.
        case WM_LBUTTONDBLCLK:
            Perform(WM_LBUTTONUP, m.WParam, m.LParam);
            Perform(WM_LBUTTONDOWN, m.WParam, m.LParam);
            TXPCustomControl::WndProc(m);
            return;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE: {
            TXPCustomControl::WndProc(m);
            TPoint c{};
            // These messages carry no pointer position, so the cursor is asked for it.
            GetCursorPos(&c);
            UpdateHot(ScreenToClient(c));
            return;
        }
        case WM_KEYDOWN:
            // The virtual key codes from VK_PRIOR to VK_DOWN are consecutive: Page Up, Page Down,
            // End, Home, Left, Up, Right, Down. The table follows that order.
            if (m.WParam >= VK_PRIOR && m.WParam <= VK_DOWN) {
                static const TXPScrollCode keys[] = {scPageUp, scPageDown, scBottom, scTop,
                                                     scLineUp, scLineUp,   scLineDown, scLineDown};
                Scroll(keys[m.WParam - VK_PRIOR]);
                return;
            }
            break;
        case WM_KEYUP:
            TXPCustomControl::WndProc(m);
            if (m.WParam >= VK_PRIOR && m.WParam <= VK_DOWN) Scroll(scEndScroll);
            return;
        case WM_GETDLGCODE:
            TXPCustomControl::WndProc(m);
            // Without this flag a dialog would use the arrow keys to move the focus.
            m.Result |= DLGC_WANTARROWS;
            return;
        case CM_ENABLEDCHANGED:
            TXPCustomControl::WndProc(m);
            Invalidate();
            return;
        default: break;
    }
    TXPCustomControl::WndProc(m);
}

// ---------------------------------------------------------------------------
// Painting

int TCustomXPScrollBar::StateOf(TXPScrollPart part) {
    if (!Enabled()) return 3;
    if (part == pressed_) return 2;
    if (part == hot_) return 1;
    return 0;
}

void TCustomXPScrollBar::Paint() {
    if (AlwaysOwnDrawing() || XPLookMode() != 2) {
        DrawTrack(PageBeforeRect(), StateOf(spPageBefore));
        DrawTrack(PageAfterRect(), StateOf(spPageAfter));
        DrawThumb(ThumbRect(), StateOf(spThumb));
        DrawArrow(FirstArrowRect(), StateOf(spFirstArrow), true, vertical_ ? 0 : 8);
        DrawArrow(SecondArrowRect(), StateOf(spSecondArrow), false, vertical_ ? 4 : 12);
        return;
    }
    HTHEME theme = OpenThemeData(Handle(), u"SCROLLBAR");
    if (!theme) return;
    HDC dc = Canvas()->Handle();
    struct Element {
        TRect rect;
        int part;
        int state;
    } elements[] = {
        {PageBeforeRect(), vertical_ ? SBP_UPPERTRACKVERT : SBP_UPPERTRACKHORZ, StateOf(spPageBefore) + 1},
        {PageAfterRect(), vertical_ ? SBP_LOWERTRACKVERT : SBP_LOWERTRACKHORZ, StateOf(spPageAfter) + 1},
        {ThumbRect(), vertical_ ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ, StateOf(spThumb) + 1},
        {GripperRect(), vertical_ ? SBP_GRIPPERVERT : SBP_GRIPPERHORZ, StateOf(spThumb) + 1},
        {FirstArrowRect(), SBP_ARROWBTN, StateOf(spFirstArrow) + 1 + (vertical_ ? 0 : 8)},
        {SecondArrowRect(), SBP_ARROWBTN, StateOf(spSecondArrow) + 1 + (vertical_ ? 4 : 12)},
    };
    // Drawn in array order, so the gripper lands on top of the thumb. Theme states count from 1,
    // and arrow states come in groups of four by direction: a pressed down arrow is 2 + 1 + 4 = 7.
    for (const Element& e : elements) DrawThemeBackground(theme, dc, e.part, e.state, &e.rect, nullptr);
    CloseThemeData(theme);
}

void TCustomXPScrollBar::DrawTrack(const TRect& r, int state) {
    TCanvas* c = Canvas();
    // The track part beside the thumb is empty when the thumb stands at that end.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    if (XPLookMode() != 1) {
        if (state == 2) {
            c->Brush()->SetColor(clBlack);
            c->FillRect(r);
            return;
        }
        // A checker of the button highlight and face colours.
        auto pattern = std::make_unique<TBitmap>();
        pattern->SetWidth(8);
        pattern->SetHeight(8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pattern->Canvas()->SetPixel(x, y, (x + y) % 2 ? clBtnFace : clBtnHighlight);
        HBRUSH brush = CreatePatternBrush(pattern->Handle());
        FillRect(c->Handle(), &r, brush);
        DeleteObject(brush);
        return;
    }
    c->Brush()->SetColor(static_cast<TColor>(kSkinTrack[state]));
    c->FillRect(r);
}

void TCustomXPScrollBar::DrawArrow(const TRect& r, int state, bool first, int /*glyphRow*/) {
    TCanvas* c = Canvas();
    if (XPLookMode() != 1) {
        UINT kind = vertical_ ? (first ? DFCS_SCROLLUP : DFCS_SCROLLDOWN) : (first ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
        static const UINT flags[] = {0, DFCS_HOT, DFCS_PUSHED, DFCS_INACTIVE};
        // DrawFrameControl takes a pointer to a writable rectangle, hence the copy of the const
        // one.
        TRect box = r;
        DrawFrameControl(c->Handle(), &box, DFC_SCROLL, kind | flags[state]);
        return;
    }
    SkinFace(c, r, state, vertical_);
    // The arrow glyph, 9 x 9 centred.
    int x0 = (r.Left + r.Right - 9) / 2, y0 = (r.Top + r.Bottom - 9) / 2;
    TColor ink = static_cast<TColor>(state == 3 ? RGB(172, 168, 153) : RGB(77, 97, 133));
    // A triangle built from four lines of 1, 3, 5 and 7 pixels. For the first arrow the tip lies
    // at 2 and the base at 5; for the second the tip lies at 6 and the base at 3.
    for (int i = 0; i < 4; ++i)
        for (int j = -i; j <= i; ++j) {
            int along = first ? 2 + i : 6 - i;
            if (vertical_)
                c->SetPixel(x0 + 4 + j, y0 + along, ink);
            else
                c->SetPixel(x0 + along, y0 + 4 + j, ink);
        }
}

void TCustomXPScrollBar::DrawThumb(const TRect& r, int state) {
    TCanvas* c = Canvas();
    if (XPLookMode() != 1) {
        // A disabled classic bar shows plain track where the thumb would be, so the last entry of
        // flags isn't reached from Paint.
        if (!Enabled()) {
            DrawTrack(r, state);
            return;
        }
        // The classic thumb shows hot while it is held.
        static const UINT flags[] = {0, DFCS_HOT, DFCS_HOT, 0};
        TRect box = r;
        DrawFrameControl(c->Handle(), &box, DFC_BUTTON, DFCS_BUTTONPUSH | flags[state]);
        return;
    }
    SkinFace(c, r, state, vertical_);
    TRect g = GripperRect();
    c->Pen()->SetColor(static_cast<TColor>(RGB(238, 244, 254)));
    // Three grip lines, two pixels apart, around the thumb's centre.
    for (int i = -2; i <= 2; i += 2) {
        if (vertical_) {
            int y = (r.Top + r.Bottom) / 2 + i;
            c->MoveTo(g.Left, y);
            c->LineTo(g.Right, y);
        } else {
            int x = (r.Left + r.Right) / 2 + i;
            c->MoveTo(x, g.Top);
            c->LineTo(x, g.Bottom);
        }
    }
}
