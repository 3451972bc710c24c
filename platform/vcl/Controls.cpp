// TControl: bounds, alignment properties, the mouse, and the property
// notices every control answers.
#include "Controls.h"

#include <algorithm>
#include <cstring>

#include "ControlsInternal.h"
#include "Forms.h"
#include "Menus.h"

constinit TInsertControlHook InsertControlHook = nullptr;

namespace qvcl_controls {
// A control without a window of its own cannot hold the Windows capture; its parent's window holds
// it, and this pointer says which child the mouse messages are meant for.
constinit TControl* gCaptureControl = nullptr;
constinit TControl* gMouseControl = nullptr;
}  // namespace qvcl_controls

using namespace qvcl_controls;

// ---------------------------------------------------------------------------
// Shift states

TShiftState KeysToShiftState(WPARAM keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    // The key mask of a mouse message has no bit for Alt, so it is read from the keyboard state.
    // GetKeyState is negative while the key is down.
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeyDataToShiftState(LPARAM keyData) {
    // Bit 29 of a key message's lParam, which Windows sets while Alt is held.
    constexpr LPARAM kAltMask = 0x20000000;
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (keyData & kAltMask) s.Include(ssAlt);
    return s;
}

TShiftState KeyboardStateToShiftState() {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
    if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
    if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
    return s;
}

// ---------------------------------------------------------------------------
// Constraints and padding

void TSizeConstraints::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSizeConstraints*>(source)) {
        // The fields are copied directly rather than through the setters, so the limits do not
        // push each other about halfway and Changed runs once.
        maxHeight_ = s->maxHeight_;
        maxWidth_ = s->maxWidth_;
        minHeight_ = s->minHeight_;
        minWidth_ = s->minWidth_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TSizeConstraints::SetMaxHeight(int v) {
    if (v == maxHeight_) return;
    maxHeight_ = v;
    // The limit set last wins and drags the other along; 0 means no limit. With a minimum of 100,
    // setting the maximum to 80 lowers the minimum to 80; setting the minimum to 120 afterwards
    // raises the maximum to 120.
    if (v > 0 && v < minHeight_) minHeight_ = v;
    Changed();
}
void TSizeConstraints::SetMaxWidth(int v) {
    if (v == maxWidth_) return;
    maxWidth_ = v;
    if (v > 0 && v < minWidth_) minWidth_ = v;
    Changed();
}
void TSizeConstraints::SetMinHeight(int v) {
    if (v == minHeight_) return;
    minHeight_ = v;
    if (maxHeight_ > 0 && v > maxHeight_) maxHeight_ = v;
    Changed();
}
void TSizeConstraints::SetMinWidth(int v) {
    if (v == minWidth_) return;
    minWidth_ = v;
    if (maxWidth_ > 0 && v > maxWidth_) maxWidth_ = v;
    Changed();
}

void TSizeConstraints::Changed() {
    // The control takes on its new size first, so an OnChange handler sees bounds that already
    // went through the new limits.
    if (control_) control_->ConstraintsChanged();
    if (OnChange) OnChange(this);
}

void TPadding::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPadding*>(source)) {
        left_ = p->left_;
        top_ = p->top_;
        right_ = p->right_;
        bottom_ = p->bottom_;
        if (OnChange) OnChange(this);
        if (auto* w = dynamic_cast<TWinControl*>(control_)) w->Realign();
        return;
    }
    TPersistent::Assign(source);
}

void TPadding::Set(int& field, int v) {
    // Shared by the padding sides; an unchanged value costs neither a notice nor a realign.
    if (field == v) return;
    field = v;
    if (OnChange) OnChange(this);
    if (auto* w = dynamic_cast<TWinControl*>(control_)) w->Realign();
}

// ---------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner), constraints_(std::make_unique<TSizeConstraints>(this)), font_(std::make_unique<TFont>()) {
    // Perform goes through this function object rather than calling WndProc, so code that replaces
    // WindowProc sees the messages first and can pass them on to the old value.
    WindowProc = [this](TMessage& m) { WndProc(m); };
    font_->OnChange = [this](void*) { FontChanged(); };
}

TControl::~TControl() {
    Destroying();
    // The module-wide pointers must not outlive the control. The capture is released through
    // Windows as well, while the mouse pointer is just cleared, with no CM_MOUSELEAVE to an object
    // being torn down.
    if (gCaptureControl == this) SetCaptureControl(nullptr);
    if (gMouseControl == this) gMouseControl = nullptr;
    if (parent_) {
        TWinControl* p = parent_;
        p->RemoveControl(this);
    }
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Handled at once and without the Windows message queue, so it also works for controls that
    // have no window handle.
    TMessage m{msg, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    // The old parent lets go before the new one takes the control, so it does not sit in two child
    // lists. A null parent just detaches it.
    if (parent_) parent_->RemoveControl(this);
    if (parent) {
        parent->InsertControl(this);
        UpdateAnchorRules(this);
    }
}

void TControl::SetParentComponent(TComponent* value) {
    if (auto* w = dynamic_cast<TWinControl*>(value)) SetParent(w);
}

TCustomForm* TControl::GetParentForm() const { return ::GetParentForm(this); }

// Bounds -------------------------------------------------------------------

void TControl::SetBounds(int left, int top, int width, int height) {
    // Limits are applied before the comparison, so a request that ends at the present bounds does
    // nothing: at width 200 with a maximum of 200, asking for 300 returns on the next line.
    DoConstrainedResize(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // The handler may change both sizes by reference, or refuse the whole change, position
    // included. What it writes is used as it stands, without another pass through the limits.
    if (!CanResize(width, height)) return;
    // The old area is invalidated while the fields still describe it, and as not opaque, so that
    // the parent repaints what the control uncovers. The Invalidate further down covers the new
    // area.
    InvalidateControl(visible_, false);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    UpdateAnchorRules(this);
    Invalidate();
    RequestAlign();
    if (!IsLoading()) Resize();
}

// Records bounds that are already settled: no limits, repaint, realignment or Resize, unlike
// SetBounds.
void TControl::UpdateBoundsRect(const TRect& r) {
    left_ = r.Left;
    top_ = r.Top;
    width_ = r.Width();
    height_ = r.Height();
    UpdateAnchorRules(this);
}

TRect TControl::GetClientRect() { return TRect{0, 0, width_, height_}; }

void TControl::SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
void TControl::SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }

void TControl::SetClientSize(int width, int height) {
    TRect client = GetClientRect();
    // Keeps the difference between outer and client size. With an outer width of 300 and a client
    // width of 284, asking for 400 gives 300 - 284 + 400 = 416.
    SetBounds(left_, top_, width_ - client.Right + width, height_ - client.Bottom + height);
}

TPoint TControl::ClientOrigin() {
    if (!parent_) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    // Climbs through the parents and adds the offset at each step: a parent origin of (100, 50)
    // and a control at (10, 20) give (110, 70).
    TPoint p = parent_->ClientOrigin();
    return TPoint{p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(const TPoint& p) {
    TPoint o = ClientOrigin();
    return TPoint{p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& p) {
    TPoint o = ClientOrigin();
    return TPoint{p.X - o.X, p.Y - o.Y};
}

TPoint TControl::ClientToParent(const TPoint& p, TWinControl* parent) {
    // A null parent stands for the direct parent. If the climb runs out of parents without meeting
    // the given one, c ends as null and the call throws; a control with no parent at all ends
    // there too.
    if (!parent) parent = parent_;
    TPoint r = p;
    const TControl* c = this;
    while (c && c != parent) {
        r.X += c->left_;
        r.Y += c->top_;
        c = c->parent_;
    }
    if (!c) throw EInvalidOperation("Control '" + Name() + "' is not a child of the given parent");
    return r;
}

void TControl::DoConstrainedResize(int& newWidth, int& newHeight) {
    int minW = constraints_->MinWidth(), minH = constraints_->MinHeight();
    int maxW = constraints_->MaxWidth(), maxH = constraints_->MaxHeight();
    // The handler gets copies, so limits it changes hold for this one resize and the stored
    // constraints stay as they are.
    ConstrainedResize(minW, minH, maxW, maxH);
    // The maximum is applied before the minimum, so the minimum wins when the two conflict: with a
    // minimum of 100 and a maximum of 80, a width of 90 becomes 80 and then 100.
    if (maxW > 0 && newWidth > maxW) newWidth = maxW;
    if (minW > 0 && newWidth < minW) newWidth = minW;
    if (maxH > 0 && newHeight > maxH) newHeight = maxH;
    if (minH > 0 && newHeight < minH) newHeight = minH;
}

void TControl::ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {
    if (OnConstrainedResize) OnConstrainedResize(this, minWidth, minHeight, maxWidth, maxHeight);
}

bool TControl::CanResize(int& newWidth, int& newHeight) {
    bool resize = true;
    if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
    return resize;
}

bool TControl::CanAutoSize(int&, int&) { return true; }

void TControl::ConstraintsChanged() {
    int w = width_, h = height_;
    DoConstrainedResize(w, h);
    if (w != width_ || h != height_) SetBounds(left_, top_, w, h);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    TAlign old = align_;
    align_ = align;
    // Aligned controls hold on to the sides they are aligned to.
    switch (align) {
        // Anchors set earlier with SetAnchors are overwritten here, and going back to alNone
        // restores AnchorsDefault, not the earlier set.
        case alTop: anchors_ = TAnchors{akLeft, akTop, akRight}; break;
        case alBottom: anchors_ = TAnchors{akLeft, akRight, akBottom}; break;
        case alLeft: anchors_ = TAnchors{akLeft, akTop, akBottom}; break;
        case alRight: anchors_ = TAnchors{akTop, akRight, akBottom}; break;
        case alClient: anchors_ = TAnchors{akLeft, akTop, akRight, akBottom}; break;
        default: anchors_ = AnchorsDefault; break;
    }
    // Old and new differ here, so this is skipped just when the new value is alNone. The control
    // then stays where it is, and its anchor rules are updated instead.
    if (old == alNone || align != alNone) RequestAlign();
    if (align == alNone) UpdateAnchorRules(this);
}

void TControl::SetAnchors(TAnchors anchors) {
    if (anchors == anchors_) return;
    anchors_ = anchors;
    UpdateAnchorRules(this);
}

void TControl::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    if (autoSize) AdjustSize();
}

void TControl::AdjustSize() {
    // Setting the present bounds again looks idle, but it runs them through the constraints and
    // OnCanResize if they differ. While loading it is left to Loaded.
    if (!IsLoading()) SetBounds(left_, top_, width_, height_);
}

void TControl::RequestAlign() {
    if (parent_) parent_->AlignControl(this);
}

// Visibility and state ------------------------------------------------------

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    // VisibleChanging runs while the old state still holds; the message and the realignment come
    // after the flag, because their handlers read visible_.
    VisibleChanging();
    visible_ = visible;
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0, 0);
    RequestAlign();
}

void TControl::Show() {
    if (parent_) parent_->ShowControl(this);
    SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// Asks up the parent chain, so one hidden ancestor is enough for false, and so is having no
// parent.
bool TControl::IsShowing() const { return visible_ && parent_ && parent_->IsShowing(); }

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

AnsiString TControl::GetText() const { return text_; }

void TControl::SetTextInternal(const AnsiString& text) {
    // The text travels as a message so that WindowProc can step in; for a plain control
    // DefaultHandler stores it in text_.
    const_cast<TControl*>(this)->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TControl::SetText(const AnsiString& text) {
    if (GetText() == text) return;
    SetTextInternal(text);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool parentFont) {
    if (parentFont == parentFont_) return;
    parentFont_ = parentFont;
    // While loading, the parent's font may not be final yet, so the flag alone is kept and Loaded
    // applies it. The parent colour works the same way.
    if (parent_ && !IsLoading()) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged() {
    // A font changed on the control itself ends its tie to the parent's font. Code that copies the
    // parent's font must therefore set parentFont_ again afterwards.
    parentFont_ = false;
    desktopFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    font_->Assign(parent_->Font());
    parentFont_ = true;
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    parentColor_ = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool parentColor) {
    if (parentColor == parentColor_) return;
    parentColor_ = parentColor;
    if (parent_ && !IsLoading()) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    SetColor(parent_->Color());
    // SetColor cleared the flag as if the colour were the control's own, so it is set again to
    // keep following the parent.
    parentColor_ = true;
}

void TControl::SetShowHint(bool v) {
    if (v == showHint_) return;
    showHint_ = v;
    parentShowHint_ = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool v) {
    if (v == parentShowHint_) return;
    parentShowHint_ = v;
    if (parent_ && !IsLoading()) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    // The old menu's link goes before the new one is made, so a menu no longer in use does not
    // keep notifying this control.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::Loaded() {
    // The inherited call comes first because it clears csLoading; AdjustSize below does nothing
    // while that flag is set.
    TComponent::Loaded();
    UpdateAnchorRules(this);
    if (parent_) {
        if (parentColor_) ParentColorChanged();
        if (parentFont_) ParentFontChanged();
    }
    RequestAlign();
    if (autoSize_) AdjustSize();
}

void TControl::GetProperties(TPublishedProperties& list) {
    TComponent::GetProperties(list);
    // The accessors capture this, and the Font entry points at a font the control owns, so the
    // list must not be used after the control is freed.
    if (controlStyle_.Contains(csSetCaption) || !text_.empty())
        list.push_back(
            {"Caption", [this] { return Caption(); }, [this](const AnsiString& v) { SetCaption(v); }, nullptr});
    list.push_back({"Hint", [this] { return Hint(); }, [this](const AnsiString& v) { SetHint(v); }, nullptr});
    list.push_back({"Font", nullptr, nullptr, font_.get()});
}

// Painting ------------------------------------------------------------------

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
    // A control drawn on its parent's window has no area of its own to invalidate, so the
    // rectangle is given in the parent's coordinates. Without a handle there is nothing on screen
    // to refresh.
    if (!isVisible || !parent_ || !parent_->HandleAllocated()) return;
    TRect r = BoundsRect();
    // The background is erased only when neither the control nor its parent covers it fully, which
    // avoids needless flicker.
    bool erase = !(isOpaque || parent_->controlStyle_.Contains(csOpaque));
    InvalidateRect(parent_->Handle(), &r, erase);
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

void TControl::Update() {
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
    if (controlStyle_.Contains(csOpaque)) {
        HDC dc = GetDC(parent_->Handle());
        if (dc) {
            // Restricts drawing to this control's area of the parent's window: at left 10 and
            // width 50, x runs from 10 to 59.
            IntersectClipRect(dc, left_, top_, left_ + width_, top_ + height_);
            parent_->PaintControls(dc, this);
            ReleaseDC(parent_->Handle(), dc);
        }
    } else {
        Invalidate();
        Update();
    }
}

void TControl::BringToFront() { SetZOrderOf(this, true); }
void TControl::SendToBack() { SetZOrderOf(this, false); }

// Mouse -----------------------------------------------------------------------

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool capture) {
    // Asking for false from a control that does not hold the capture returns here, so it cannot
    // take the capture away from another one.
    if (MouseCapture() == capture) return;
    SetCaptureControl(capture ? this : nullptr);
}

bool TControl::IsControlMouseCaptured() const { return MouseCapture(); }

void TControl::SendCancelMode(TControl* sender) {
    if (TCustomForm* form = GetParentForm()) form->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
    if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::DoMouseDown(TMessage& m, TMouseButton button, TShiftState shift) {
    if (!controlStyle_.Contains(csNoStdEvents)) {
        // The key mask cannot tell a double click, so the caller passes ssDouble and it is added
        // to the flags here.
        TShiftState s = KeysToShiftState(m.WParam) + shift;
        MouseDown(button, s, MessageX(m), MessageY(m));
    }
}

void TControl::DoMouseUp(TMessage& m, TMouseButton button) {
    if (!controlStyle_.Contains(csNoStdEvents)) MouseUp(button, KeysToShiftState(m.WParam), MessageX(m), MessageY(m));
}

// Messages ------------------------------------------------------------------

void TControl::WndProc(TMessage& m) {
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) {
        // Dragging gets the message first, and a message it takes reaches neither the capture
        // logic nor the mouse events.
        if (DragMessage(this, m)) return;
        // With dmAutomatic, a left press starts a drag instead of a press, so csClicked is not set
        // and OnMouseDown does not run for it.
        if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && dragMode_ == dmAutomatic && !IsDesigning() &&
            !Dragging()) {
            BeginDrag(true);
            return;
        }
        switch (m.Msg) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                // With the capture held, the button release reaches this control even when the
                // mouse has left it. csClicked remembers that the press began here.
                if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
                if (controlStyle_.Contains(csClickEvents)) controlState_.Include(csClicked);
                break;
            // The capture is released before Dispatch, so Click and MouseUp handlers run without
            // it, for instance when they open a window.
            case WM_LBUTTONUP: SetMouseCapture(false); break;
            case WM_MOUSEMOVE:
                if (Application) Application->CancelHint();
                break;
            default: break;
        }
    } else if (m.Msg == CM_VISIBLECHANGED) {
        // Leaving the screen ends the mouse's stay on the control.
        if (!m.WParam && gMouseControl == this) {
            // Cleared before the message goes out, so a handler that asks for MouseControl no
            // longer finds a hidden control.
            gMouseControl = nullptr;
            Perform(CM_MOUSELEAVE, 0, 0);
        }
    }
    Dispatch(m);
}

void TControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN: DoMouseDown(m, mbLeft, TShiftState()); return;
        case WM_LBUTTONDBLCLK:
            // A style without csDoubleClicks turns the second press into an ordinary one, so fast
            // clicking counts as separate clicks.
            if (controlStyle_.Contains(csDoubleClicks)) {
                DblClick();
                DoMouseDown(m, mbLeft, TShiftState{ssDouble});
            } else {
                DoMouseDown(m, mbLeft, TShiftState());
            }
            return;
        case WM_RBUTTONDOWN: DoMouseDown(m, mbRight, TShiftState()); return;
        case WM_RBUTTONDBLCLK: DoMouseDown(m, mbRight, TShiftState{ssDouble}); return;
        case WM_MBUTTONDOWN: DoMouseDown(m, mbMiddle, TShiftState()); return;
        case WM_MBUTTONDBLCLK: DoMouseDown(m, mbMiddle, TShiftState{ssDouble}); return;
        case WM_LBUTTONUP: {
            bool clicked = controlState_.Contains(csClicked);
            // Taken off before Click runs, so a handler that lets further messages in does not get
            // a second click from the same press.
            controlState_.Exclude(csClicked);
            if (clicked) {
                TPoint p{MessageX(m), MessageY(m)};
                TRect r = GetClientRect();
                // A click counts if the button comes up inside, with the right and bottom edges
                // excluded: a client width of 80 accepts x from 0 to 79. Click comes before
                // MouseUp.
                if (p.X >= r.Left && p.Y >= r.Top && p.X < r.Right && p.Y < r.Bottom) Click();
            }
            DoMouseUp(m, mbLeft);
            return;
        }
        case WM_RBUTTONUP: {
            DoMouseUp(m, mbRight);
            // The context menu of the control (or a parent's) opens on release.
            TPoint p = ClientToScreen(TPoint{MessageX(m), MessageY(m)});
            // WM_CONTEXTMENU carries screen coordinates, while the button message had client ones,
            // hence the conversion.
            m.Result = Perform(WM_CONTEXTMENU, 0, PointToLParam(p.X, p.Y));
            return;
        }
        case WM_MBUTTONUP: DoMouseUp(m, mbMiddle); return;
        case WM_MOUSEMOVE:
            if (!controlStyle_.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(m.WParam), MessageX(m), MessageY(m));
            return;
        case WM_MOUSEWHEEL: {
            TPoint p{MessageX(m), MessageY(m)};
            // The low word of wParam holds the key flags and the high word the wheel distance. An
            // unhandled turn goes to the parent as CM_MOUSEWHEEL, and on upwards from there.
            if (DoMouseWheel(KeysToShiftState(LOWORD(m.WParam)), GET_WHEEL_DELTA_WPARAM(m.WParam), p)) {
                m.Result = 1;
                return;
            }
            if (parent_) m.Result = parent_->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
            return;
        }
        case WM_CONTEXTMENU: {
            TPoint p{MessageX(m), MessageY(m)};
            bool handled = false;
            // The handler gets client coordinates, while the menu below opens at the original
            // screen position.
            DoContextPopup(ScreenToClient(p), handled);
            if (handled) {
                m.Result = 1;
                return;
            }
            if (TPopupMenu* menu = GetPopupMenu(); menu && menu->AutoPopup()) {
                // Set before Popup, so the menu's handlers can tell which control it was opened
                // for.
                menu->SetPopupComponent(this);
                menu->Popup(p.X, p.Y);
                m.Result = 1;
                return;
            }
            if (parent_) {
                // With neither a handler nor a menu of its own, the control hands the same screen
                // position to its parent, so the nearest ancestor with an automatic menu can
                // answer.
                m.Result = parent_->Perform(WM_CONTEXTMENU, m.WParam, m.LParam);
                return;
            }
            DefaultHandler(m);
            return;
        }
        case WM_CANCELMODE:
            if (MouseCapture()) {
                SetMouseCapture(false);
                // The pretended release ends the press. Its point (-1, -1) lies outside the client
                // area, so csClicked is cleared without a Click.
                if (controlState_.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, PointToLParam(-1, -1));
            }
            return;
        case WM_WINDOWPOSCHANGED: return;
        // The first argument is true because a control being hidden has already lost visible_. It
        // also counts as not opaque then, so the background it leaves behind is erased.
        case CM_VISIBLECHANGED: InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque)); return;
        case CM_ENABLEDCHANGED:
        case CM_FONTCHANGED:
        case CM_COLORCHANGED:
        case CM_TEXTCHANGED: Invalidate(); return;
        case CM_PARENTFONTCHANGED:
            if (parentFont_) {
                // A non-zero WParam means that LParam brings the font itself; otherwise it is
                // fetched from the parent. CM_PARENTCOLORCHANGED below uses the same scheme with a
                // colour.
                if (m.WParam)
                    font_->Assign(reinterpret_cast<TFont*>(m.LParam));
                else
                    ParentFontChanged();
                parentFont_ = true;
            }
            return;
        case CM_PARENTCOLORCHANGED:
            if (parentColor_) {
                if (m.WParam)
                    SetColor(static_cast<TColor>(m.LParam));
                else
                    ParentColorChanged();
                parentColor_ = true;
            }
            return;
        case CM_PARENTSHOWHINTCHANGED:
            if (parentShowHint_ && parent_) {
                // Written to the field directly, since SetShowHint would clear parentShowHint_.
                showHint_ = parent_->ShowHint();
                parentShowHint_ = true;
            }
            return;
        case CM_HITTEST: m.Result = HTCLIENT; return;
        case CM_MOUSEENTER:
            // A zero LParam means the mouse entered this very control. On the way up LParam names
            // that control, so ancestors pass the message on without raising their own MouseEnter.
            // CM_MOUSELEAVE works alike.
            if (m.LParam == 0) {
                mouseInControl_ = true;
                MouseEnter();
            }
            if (parent_) parent_->Perform(CM_MOUSEENTER, 0, m.LParam ? m.LParam : reinterpret_cast<LPARAM>(this));
            return;
        case CM_MOUSELEAVE:
            if (m.LParam == 0) {
                mouseInControl_ = false;
                MouseLeave();
            }
            if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, m.LParam ? m.LParam : reinterpret_cast<LPARAM>(this));
            return;
        case CM_MOUSEWHEEL:
            if (parent_) m.Result = parent_->Perform(CM_MOUSEWHEEL, m.WParam, m.LParam);
            return;
        case QM_GETDEFAULTRESULT: return;
        default: DefaultHandler(m);
    }
}

void TControl::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(m.LParam);
            size_t size = m.WParam;
            if (!buffer || size == 0) {
                m.Result = 0;
                return;
            }
            // One byte is kept for the terminator: with a buffer of 5, "Caption" is copied as
            // "Capt" plus the zero, and the result is 4.
            size_t n = std::min(size - 1, text_.size());
            std::memcpy(buffer, text_.data(), n);
            buffer[n] = '\0';
            m.Result = static_cast<LRESULT>(n);
            return;
        }
        case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(text_.size()); return;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(m.LParam);
            // A copy is taken, so the sender's buffer need not outlive the call; null counts as
            // empty text.
            text_ = text ? text : "";
            m.Result = 1;
            return;
        }
        default: return;
    }
}

bool TControl::DriverCommand(TDriverCommand& command) { return DriverCommandBase(this, command); }

// ---------------------------------------------------------------------------
// Module-wide services

TControl* MouseControl() { return gMouseControl; }

namespace qvcl_controls {

TControl* GetCaptureControl() {
    // Windows has the last word, since the capture can be lost without a call to
    // SetCaptureControl. An outdated gCaptureControl is dropped here on the next query.
    HWND capture = GetCapture();
    if (!capture) {
        gCaptureControl = nullptr;
        return nullptr;
    }
    // The remembered child counts only while its parent's window still holds the capture.
    // Otherwise the window with the capture is looked up itself.
    if (gCaptureControl && gCaptureControl->Parent() && gCaptureControl->Parent()->HandleAllocated() &&
        gCaptureControl->Parent()->Handle() == capture)
        return gCaptureControl;
    gCaptureControl = nullptr;
    return TWinControl::FindControl(capture);
}

void SetCaptureControl(TControl* control) {
    ReleaseCapture();
    // Cleared after ReleaseCapture and before the new control is looked at, so a control with
    // neither a window nor a parent leaves nothing captured.
    gCaptureControl = nullptr;
    if (!control) return;
    auto* win = dynamic_cast<TWinControl*>(control);
    if (!win) {
        if (!control->Parent()) return;
        gCaptureControl = control;
        win = control->Parent();
    }
    if (win->HandleAllocated() || win->Parent() || win->ParentWindow()) SetCapture(win->Handle());
}

void SetMouseControl(TControl* control) {
    if (control == gMouseControl) return;
    TControl* old = gMouseControl;
    // Switched before either message, so a handler that asks for MouseControl gets the new
    // control, and a nested call starts from the current state.
    gMouseControl = control;
    if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
    // The new control may have gone while the old one was told.
    if (control && gMouseControl == control) control->Perform(CM_MOUSEENTER, 0, 0);
}

void ForgetControl(TControl* control) {
    // Drops the pointers alone: no message is sent, and the Windows capture is not released,
    // unlike SetCaptureControl(nullptr).
    if (gMouseControl == control) gMouseControl = nullptr;
    if (gCaptureControl == control) gCaptureControl = nullptr;
}

void SetZOrderOf(TControl* control, bool topMost) {
    TWinControl* p = control->Parent();
    if (!p) {
        // Without a parent there is no child list to reorder, so the window itself moves among the
        // other windows, keeping its place and size and without being activated.
        if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
            SetWindowPos(w->Handle(), topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    p->SetChildZOrder(control, topMost);
}

}  // namespace qvcl_controls
