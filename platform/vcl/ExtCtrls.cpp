/*
 * Implements panels, bevels, images, paint boxes, splitters and timers. The visible controls draw
 * in Paint, and their setters return early on an unchanged value, then ask for the repaint,
 * realignment or new window that the change needs. A splitter keeps its drag state from MouseDown
 * through MouseMove to MouseUp and resizes the neighbour it found at the start. A timer has no
 * window of its own kind: it gets a hidden one from AllocateHWnd, and a module-wide map leads that
 * window's messages back to the timer.
 */
#include "ExtCtrls.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "ControlsInternal.h"
#include "WinTheme.h"

namespace {
// Draws one ring per unit of width and shrinks r by a pixel on each side every time, so the caller
// gets back the area inside. A 10 by 10 rectangle at 0, 0 with width 2 comes back as 2, 2, 8, 8.
void Frame3D(HDC dc, TRect& r, TColor topLeft, TColor bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        HPEN light = CreatePen(PS_SOLID, 1, ColorToRGB(topLeft));
        HPEN dark = CreatePen(PS_SOLID, 1, ColorToRGB(bottomRight));
        HGDIOBJ old = SelectObject(dc, light);
        MoveToEx(dc, r.Left, r.Bottom - 1, nullptr);
        LineTo(dc, r.Left, r.Top);
        LineTo(dc, r.Right - 1, r.Top);
        SelectObject(dc, dark);
        LineTo(dc, r.Right - 1, r.Bottom - 1);
        // LineTo leaves out its end point, so the line aims one pixel past the left edge to fill
        // the corner.
        LineTo(dc, r.Left - 1, r.Bottom - 1);
        // A pen must not be deleted while it is selected into a context, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(light);
        DeleteObject(dark);
        r.Left += 1, r.Top += 1, r.Right -= 1, r.Bottom -= 1;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // Assigns the whole set instead of adding to it, so styles set by the base constructor do not
    // carry over.
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents,  csSetCaption,
                                  csOpaque,          csDoubleClicks, csReplicatable, csParentBackground};
    SetBounds(0, 0, 185, 41);
    SetParentColor(false);
    SetColor(clBtnFace);
}

void TCustomPanel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TVerticalAlignment v) {
    if (v == verticalAlignment_) return;
    verticalAlignment_ = v;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    // Bevels take room from the client area in AdjustClientRect, so aligned children have to be
    // placed again. The same holds for the outer bevel and the bevel width.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    // The border is an extended window style chosen in CreateParams, so it takes a new window to
    // change it.
    RecreateWnd();
}

void TCustomPanel::SetShowCaption(bool v) {
    if (v == showCaption_) return;
    showCaption_ = v;
    Invalidate();
}

void TCustomPanel::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
    // With these class styles Windows would repaint the whole panel on every change of size.
    params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
    TCustomControl::AdjustClientRect(rect);
    // Each visible bevel takes its full width from each side. With both bevels on and a width of
    // 2, the children lose 4 pixels per side.
    int bevel = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    rect.Left += bevel;
    rect.Top += bevel;
    rect.Right -= bevel;
    rect.Bottom -= bevel;
}

// Works from the outside in: background, outer bevel, inner bevel, then the caption in what is
// left. Each Frame3D call shrinks the rectangle that the next step uses.
void TCustomPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    HDC dc = c->Handle();
    // The parent's background shows through only with visual styles.
    bool showsParent = ParentBackground() && Parent() && IsAppThemed();
    if (showsParent) {
        DrawParentBackground(dc);
        // The parent's background was drawn straight on dc, not through the canvas, so the canvas
        // is refreshed before it is used again.
        c->Refresh();
    } else {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    if (bevelOuter_ != bvNone)
        Frame3D(dc, r, bevelOuter_ == bvLowered ? clBtnShadow : clBtnHighlight,
                bevelOuter_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
    // The border width is a ring in the face colour between the bevels.
    TRect inner = r;
    // Counts from r, which the outer bevel has already shrunk. In a panel 100 wide with an outer
    // bevel of 1 and a border width of 3, inner runs from 4 to 96.
    inner.Left += BorderWidth(), inner.Top += BorderWidth(), inner.Right -= BorderWidth(),
        inner.Bottom -= BorderWidth();
    if (bevelInner_ != bvNone)
        Frame3D(dc, inner, bevelInner_ == bvLowered ? clBtnShadow : clBtnHighlight,
                bevelInner_ == bvLowered ? clBtnHighlight : clBtnShadow, bevelWidth_);
    if (showCaption_ && !Caption().empty()) {
        c->Font()->Assign(Font());
        c->Brush()->SetStyle(bsClear);
        // DrawText honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE.
        UINT flags = DT_EXPANDTABS | DT_SINGLELINE;
        flags |= alignment_ == taRightJustify ? DT_RIGHT : alignment_ == taCenter ? DT_CENTER : DT_LEFT;
        flags |= verticalAlignment_ == taAlignTop      ? DT_TOP
                 : verticalAlignment_ == taAlignBottom ? DT_BOTTOM
                                                       : DT_VCENTER;
        AnsiString text = Caption();
        // The text is drawn with plain GDI calls, so font, background mode and colour are set on
        // dc directly. The old font is selected again afterwards.
        HGDIOBJ old = SelectObject(dc, Font()->Handle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner, flags);
        SelectObject(dc, old);
    }
}

void TCustomPanel::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_ERASEBKGND:
            // A panel that shows its parent's background has it drawn under
            // its face; an opaque one paints everything in Paint.
            if (ParentBackground() && Parent() && IsAppThemed()) {
                TCustomControl::WndProc(m);
                return;
            }
            // A nonzero result tells Windows that the background is done. Erasing it here as well
            // would make the panel flicker, since Paint fills it anyway.
            m.Result = 1;
            return;
        case CM_TEXTCHANGED:
            TCustomControl::WndProc(m);
            Invalidate();
            return;
        default: break;
    }
    TCustomControl::WndProc(m);
}

// ---------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    controlStyle_ += TControlStyle{csReplicatable};
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape v) {
    if (v == shape_) return;
    shape_ = v;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
    if (v == style_) return;
    style_ = v;
    Invalidate();
}

// The two colours trade places between the lowered and the raised style, and the shape then
// decides which edges get them. A spacer draws nothing.
void TBevel::Paint() {
    TCanvas* c = Canvas();
    HDC dc = c->Handle();
    TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    int w = Width(), h = Height();
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
        HGDIOBJ old = SelectObject(dc, pen);
        // LineTo stops one pixel short of its end, so the calls below pass w or h to reach the
        // last column or row.
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    switch (shape_) {
        case bsBox: {
            TRect r{0, 0, w, h};
            Frame3D(dc, r, first, second, 1);
            break;
        }
        case bsFrame: {
            // Two one-colour rectangles, shifted by a pixel, look like a groove or a ridge. At 50
            // by 50 the outer one covers pixels 0 to 48 and the inner one 1 to 49. The outer one
            // is drawn last and wins where they cross.
            TRect outer{0, 0, w - 1, h - 1};
            TRect inner{1, 1, w, h};
            Frame3D(dc, inner, second, second, 1);
            Frame3D(dc, outer, first, first, 1);
            break;
        }
        case bsTopLine:
            line(first, 0, 0, w, 0);
            line(second, 0, 1, w, 1);
            break;
        case bsBottomLine:
            line(first, 0, h - 2, w, h - 2);
            line(second, 0, h - 1, w, h - 1);
            break;
        case bsLeftLine:
            line(first, 0, 0, 0, h);
            line(second, 1, 0, 1, h);
            break;
        case bsRightLine:
            line(first, w - 2, 0, w - 2, h);
            line(second, w - 1, 0, w - 1, h);
            break;
        case bsSpacer: break;
    }
}

// ---------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    controlStyle_ += TControlStyle{csReplicatable};
    // The picture reports its own changes here, so loading a new graphic updates size and opacity
    // without a call from outside. The handler holds this, which is why the destructor removes it.
    picture_->OnChange = [this](void*) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

// picture_ is destroyed only after this body, and a change reported then would call into an image
// that is partly gone.
TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::SetCenter(bool v) {
    if (v == center_) return;
    center_ = v;
    PictureChanged();
}

void TImage::SetStretch(bool v) {
    if (v == stretch_) return;
    stretch_ = v;
    PictureChanged();
}

void TImage::SetProportional(bool v) {
    if (v == proportional_) return;
    proportional_ = v;
    PictureChanged();
}

void TImage::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    PictureChanged();
}

// The common path for a changed picture and for the setters above: transparency first, since the
// opacity test reads it, then size, then repaint.
void TImage::PictureChanged() {
    TGraphic* g = picture_->Graphic();
    // The comparison also ends the recursion if SetTransparent reports a change and so leads back
    // here. Icons are left as they are.
    if (g && g->Transparent() != transparent_ && !dynamic_cast<TIcon*>(g)) g->SetTransparent(transparent_);
    // A picture that covers the whole control hides what lies under it.
    bool covers =
        g && !g->Empty() && !g->Transparent() && (stretch_ || (g->Width() >= Width() && g->Height() >= Height()));
    controlStyle_.Set(csOpaque, covers);
    if (AutoSize()) AdjustSize();
    Invalidate();
}

// An empty picture leaves the bounds alone, so the control does not shrink to nothing. While
// loading, the stored bounds stand.
void TImage::AdjustSize() {
    if (IsLoading() || !AutoSize()) return;
    if (picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

// Works out where the picture goes, in client coordinates. Without stretch_, proportional_ only
// shrinks a picture that is too large; with it, small ones grow too.
TRect TImage::DestRect() {
    int pw = picture_->Width(), ph = picture_->Height();
    int cw = ClientWidth(), ch = ClientHeight();
    if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
        if (proportional_ && pw > 0 && ph > 0) {
            // Fits the longer side first and falls back to the other if the result is too big. A
            // 200 by 100 picture in 100 by 80 becomes 100 by 50. A 300 by 200 one in 90 by 30
            // first gives 90 by 60, which is too high, and so ends as 45 by 30.
            double xyaspect = static_cast<double>(pw) / ph;
            if (pw > ph) {
                pw = cw;
                ph = static_cast<int>(cw / xyaspect);
                if (ph > ch) {
                    ph = ch;
                    pw = static_cast<int>(ch * xyaspect);
                }
            } else {
                ph = ch;
                pw = static_cast<int>(ch * xyaspect);
                if (pw > cw) {
                    pw = cw;
                    ph = static_cast<int>(cw / xyaspect);
                }
            }
        } else {
            pw = cw;
            ph = ch;
        }
    }
    TRect r{0, 0, pw, ph};
    if (center_) {
        // The offsets go negative for a picture larger than the control: 120 in 100 gives -10, so
        // it hangs over equally on both sides.
        int dx = (cw - pw) / 2, dy = (ch - ph) / 2;
        r = TRect{dx, dy, dx + pw, dy + ph};
    }
    return r;
}

void TImage::Paint() {
    TCanvas* c = Canvas();
    // At design time a dashed outline keeps an image without a picture visible.
    if (IsDesigning()) {
        c->Pen()->SetStyle(psDash);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(0, 0, Width(), Height());
    }
    if (TGraphic* g = picture_->Graphic()) c->StretchDraw(DestRect(), g);
}

// TPaintBox

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    controlStyle_ += TControlStyle{csReplicatable};
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
    if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

TSplitter::~TSplitter() = default;

void TSplitter::SetBeveled(bool v) {
    if (v == beveled_) return;
    beveled_ = v;
    Invalidate();
}

void TSplitter::RequestAlign() {
    TGraphicControl::RequestAlign();
    // Only the two splitter cursors follow the alignment. A cursor chosen by the program is kept.
    if (Cursor() != crVSplit && Cursor() != crHSplit) return;
    SetCursor(Align() == alBottom || Align() == alTop ? crVSplit : crHSplit);
}

void TSplitter::Paint() {
    // A paint handler replaces the standard drawing entirely, background included.
    if (OnPaint) {
        OnPaint(this);
        return;
    }
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    if (beveled_) {
        HDC dc = c->Handle();
        // The bevel runs along the bar, with a pixel of the face colour left on each long side.
        if (Align() == alLeft || Align() == alRight) {
            r.Left += 1, r.Right -= 1;
        } else {
            r.Top += 1, r.Bottom -= 1;
        }
        Frame3D(dc, r, clBtnHighlight, clBtnShadow, 1);
    }
}

// Looks for the control to resize by probing a point just beyond the splitter, on the side it is
// aligned to. For a left-aligned splitter at 100 the probe is at 99, inside a panel that spans 0
// to 100. Only a visible, enabled control with the same alignment counts. Other alignments, or no
// parent, give null.
TControl* TSplitter::FindControl() {
    TWinControl* p = Parent();
    if (!p) return nullptr;
    TPoint pt{Left(), Top()};
    switch (Align()) {
        case alLeft: pt.X -= 1; break;
        case alRight: pt.X += Width(); break;
        case alTop: pt.Y -= 1; break;
        case alBottom: pt.Y += Height(); break;
        default: return nullptr;
    }
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (c == this || !c->Visible() || !c->Enabled() || c->Align() != Align()) continue;
        TRect r = c->BoundsRect();
        if (r.Width() == 0) {
            if (Align() == alTop || Align() == alLeft)
                r.Right += 1;
            else
                r.Left -= 1;
        }
        if (r.Height() == 0) {
            if (Align() == alTop || Align() == alLeft)
                r.Bottom += 1;
            else
                r.Top -= 1;
        }
        if (pt.X >= r.Left && pt.X < r.Right && pt.Y >= r.Top && pt.Y < r.Bottom) return c;
    }
    return nullptr;
}

bool TSplitter::DoCanResize(int& newSize) {
    bool accept = CanResize(newSize);
    // Snapping comes after the handler, so it works on the size the handler left. CalcSplitSize
    // already holds the size at the minimum, so with a minimum of 30 a drag to 20 arrives as 30
    // and closes the control to 0.
    if (accept && newSize <= minSize_ && autoSnap_) newSize = 0;
    return accept;
}

// Without a handler every size is accepted. A handler may change newSize as well as refuse it.
bool TSplitter::CanResize(int& newSize) {
    bool accept = true;
    if (OnCanResize) OnCanResize(this, newSize, accept);
    return accept;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    control_ = FindControl();
    downPos_ = TPoint{x, y};
    // With nothing to resize, sizing_ stays false and the later mouse messages have no effect.
    if (!control_) return;
    TWinControl* p = Parent();
    bool horizontal = Align() == alLeft || Align() == alRight;
    int room = 0;
    // What the other aligned controls leave: the control can grow until the
    // client area would be smaller than the minimum.
    for (int i = 0; i < p->ControlCount(); ++i) {
        TControl* c = p->Controls(i);
        if (!c->Visible()) continue;
        // The splitter is itself aligned this way, so its own width is part of the sum.
        if (horizontal && (c->Align() == alLeft || c->Align() == alRight)) room += c->Width();
        if (!horizontal && (c->Align() == alTop || c->Align() == alBottom)) room += c->Height();
    }
    int client = horizontal ? p->ClientWidth() : p->ClientHeight();
    int own = horizontal ? control_->Width() : control_->Height();
    int mySize = horizontal ? Width() : Height();
    // The control's own size is added back because room includes it. With a client width of 400,
    // panels of 100 and 50, a splitter of 3 and a minimum of 30, the left panel may reach 400 -
    // 153 + 100 - 30 = 317, which leaves 30 free.
    maxSize_ = client - room + own - minSize_;
    (void)mySize;
    oldSize_ = own;
    newSize_ = own;
    split_ = 0;
    sizing_ = true;
}

// Turns the mouse position into a size, counted from where the button went down. If the size was
// 100 and the mouse moved 20 to the right, a left-aligned control gets 120 and a right-aligned one
// 80.
void TSplitter::CalcSplitSize(int x, int y, int& newSize, int& split) {
    bool horizontal = Align() == alLeft || Align() == alRight;
    int s = horizontal ? x - downPos_.X : y - downPos_.Y;
    if (Align() == alRight || Align() == alBottom) s = -s;
    newSize = oldSize_ + s;
    if (newSize < minSize_) newSize = minSize_;
    // The maximum is applied after the minimum and so wins when the parent is too small for both.
    // It can be negative then, hence the last test against 0.
    if (newSize > maxSize_) newSize = maxSize_;
    if (newSize < 0) newSize = 0;
    split = newSize - oldSize_;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!sizing_ || !control_) return;
    int newSize, split;
    CalcSplitSize(x, y, newSize, split);
    // A refused size leaves newSize_ at the last accepted one, which MouseUp then applies.
    if (DoCanResize(newSize)) {
        newSize_ = newSize;
        split_ = split;
        // Only rsUpdate resizes during the drag. Other styles just remember the size until the
        // button comes up.
        if (resizeStyle_ == rsUpdate) UpdateControlSize();
    }
}

void TSplitter::UpdateControlSize() {
    // An unchanged size returns here, so a click without movement does not raise OnMoved.
    if (!control_ || newSize_ == (Align() == alLeft || Align() == alRight ? control_->Width() : control_->Height()))
        return;
    switch (Align()) {
        case alLeft: control_->SetWidth(newSize_); break;
        case alTop: control_->SetHeight(newSize_); break;
        case alRight:
            // The right edge has to stay put, so the left one moves. A control at 300 with width
            // 100 that grows to 120 starts at 280 and still ends at 400. The bottom case does the
            // same with the height.
            control_->SetBounds(control_->Left() + control_->Width() - newSize_, control_->Top(), newSize_,
                                control_->Height());
            break;
        case alBottom:
            control_->SetBounds(control_->Left(), control_->Top() + control_->Height() - newSize_, control_->Width(),
                                newSize_);
            break;
        default: break;
    }
    if (Parent()) Parent()->Realign();
    if (OnMoved) OnMoved(this);
    // The realignment moves the splitter along with the control, and mouse positions count from
    // the splitter. The next difference therefore has to start from the new size, or the movement
    // would be added twice.
    oldSize_ = newSize_;
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    if (sizing_ && control_) {
        int newSize, split;
        CalcSplitSize(x, y, newSize, split);
        if (DoCanResize(newSize)) newSize_ = newSize;
        UpdateControlSize();
    }
    StopSizing();
}

// Forgets the neighbour, so no pointer to it is held between drags.
void TSplitter::StopSizing() {
    sizing_ = false;
    control_ = nullptr;
}

// ---------------------------------------------------------------------------
// Hidden windows and timers

namespace {
// Hidden windows of the module with the method each one calls.
std::map<HWND, TWndMethod>* gUtilityWindows = nullptr;

// Passes a message to the method stored for its window. Windows without an entry get the default
// handling, which includes the messages sent while CreateWindowEx is still running.
LRESULT UtilityWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gUtilityWindows) {
        auto it = gUtilityWindows->find(window);
        if (it != gUtilityWindows->end() && it->second) {
            TMessage m{msg, wParam, lParam, 0};
            // Calls a copy, because the method may deallocate its own window, which erases the
            // entry while it runs.
            TWndMethod method = it->second;
            try {
                method(m);
            } catch (const std::exception& e) {
                if (Application) {
                    try {
                        Application->HandleException(e);
                    } catch (...) {
                    }
                }
            } catch (...) {
            }
            return m.Result;
        }
    }
    return DefWindowProc(window, msg, wParam, lParam);
}

// The module's own class of hidden windows (registered on first use).
const char* UtilityClassName() {
    // An empty name means the class is not registered yet.
    static char name[64] = {};
    if (!name[0]) {
        // The buffer's address differs between modules loaded in one process, so each gets a class
        // name of its own, with its own window procedure.
        std::snprintf(name, sizeof name, "TQvclUtilWindow.%p", static_cast<void*>(&name));
        WNDCLASS wc{};
        wc.lpfnWndProc = UtilityWindowProc;
        wc.lpszClassName = name;
        RegisterClass(wc);
    }
    return name;
}
}  // namespace

HWND AllocateHWnd(TWndMethod method) {
    if (!gUtilityWindows) gUtilityWindows = new std::map<HWND, TWndMethod>();
    HWND window = CreateWindowEx(WS_EX_TOOLWINDOW, UtilityClassName(), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
    // The method is stored only after this test, so a failed creation leaves no entry behind.
    if (!window) throw EOutOfResources("Error creating window");
    (*gUtilityWindows)[window] = std::move(method);
    return window;
}

void DeallocateHWnd(HWND window) {
    if (!window) return;
    // The entry goes first, so the messages sent by DestroyWindow no longer reach a method whose
    // owner may be going away.
    if (gUtilityWindows) gUtilityWindows->erase(window);
    DestroyWindow(window);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
    // With enabled_ false, UpdateTimer only stops the timer and cannot start it again. The window
    // goes afterwards, since its method holds this.
    enabled_ = false;
    UpdateTimer();
    if (window_) DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    UpdateTimer();
}

void TTimer::SetInterval(UINT v) {
    if (v == interval_) return;
    interval_ = v;
    UpdateTimer();
}

// Assigning the handler through here also restarts the timer. An empty handler does not stop it:
// the ticks go on and Timer ignores them.
void TTimer::SetOnTimer(TNotifyEvent handler) {
    OnTimer = std::move(handler);
    UpdateTimer();
}

// Stops the running timer and starts it afresh if it should run, so each call begins a full
// interval. Nothing starts with an interval of 0, when disabled, or during loading or destruction.
void TTimer::UpdateTimer() {
    if (running_ && window_) KillTimer(window_, 1);
    running_ = false;
    if (interval_ != 0 && enabled_ && !IsDestroying() && !IsLoading()) {
        // The window is made on the first start and kept while the timer is disabled, to be used
        // again.
        if (!window_)
            window_ = AllocateHWnd([this](TMessage& m) {
                if (m.Msg == WM_TIMER) {
                    Timer();
                    m.Result = 0;
                } else {
                    m.Result = DefWindowProc(window_, m.Msg, m.WParam, m.LParam);
                }
            });
        // running_ is set before the throw, so after a failed start there is no timer for the next
        // call to kill.
        running_ = SetTimer(window_, 1, interval_, nullptr) != 0;
        if (!running_) throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::Loaded() {
    TComponent::Loaded();
    // Values set during loading could not start the timer, because UpdateTimer holds back while
    // IsLoading is true. This call makes up for it.
    UpdateTimer();
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}
