// TWinControl: windows of the window world, children, alignment, tab order,
// focus, keys and painting.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Controls.h"
#include "ControlsInternal.h"
#include "Forms.h"
#include "TestDriver.h"
#include "WinTheme.h"

using namespace qvcl_controls;

namespace {

// The control whose window CreateWindowEx is making (its first messages
// arrive before the call returns).
constinit TWinControl* gCreationControl = nullptr;

// This module's names for its window classes and its control property:
// every module carries its own class library, so a module must never take
// another module's window for one of its controls.
char gModuleTag[32] = {};

// The tag is the address of this module's own static buffer, printed as text. Two modules loaded
// in one process hold separate copies of that buffer, so their tags differ without any
// registration. The text is made on the first call and kept.
const char* ModuleTag() {
    if (!gModuleTag[0]) std::snprintf(gModuleTag, sizeof gModuleTag, "%p", static_cast<void*>(&gModuleTag));
    return gModuleTag;
}

char gPropName[48] = {};

// Class names registered by this module (made on first use, freed by DoneControls).
std::vector<AnsiString>* gRegisteredClasses = nullptr;

}  // namespace

namespace qvcl_controls {
// Includes the module tag, so a window made by another module has no property under this name and
// FindControl answers nullptr for it instead of a foreign object.
const char* ControlPropName() {
    if (!gPropName[0]) std::snprintf(gPropName, sizeof gPropName, "QvclControl.%s", ModuleTag());
    return gPropName;
}
}  // namespace qvcl_controls

// Finds the control by the window's property and hands it the message. During CreateWindowEx no
// property exists yet, so the first message binds the window to gCreationControl. A window that
// belongs to no control gets the default handling.
LRESULT ControlWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* control = TWinControl::FindControl(window);
    if (!control && gCreationControl) {
        control = gCreationControl;
        // Cleared as soon as it is used: handling these first messages may create further windows,
        // and one of those must not be bound to this control.
        gCreationControl = nullptr;
        control->handle_ = window;
        SetProp(window, ControlPropName(), control);
    }
    if (!control) return DefWindowProc(window, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    // Nothing may leave a window procedure: the window world is another library.
    try {
        control->WindowProc(m);
    } catch (const std::exception& e) {
        if (Application) {
            try {
                Application->HandleException(e);
            } catch (...) {
            }
        }
    } catch (...) {
    }
    // The last message a window receives, so the link is cut after the control has handled it. The
    // comparison spares handle_ when it already names a different window.
    if (msg == WM_NCDESTROY) {
        RemoveProp(window, ControlPropName());
        if (control->handle_ == window) control->handle_ = nullptr;
        control->showing_ = false;
    }
    return m.Result;
}

const char* ControlWindowClassName() {
    static char name[64] = {};
    if (!name[0]) std::snprintf(name, sizeof name, "TQvclControl.%s", ModuleTag());
    return name;
}

namespace {
// Registers (once) the window class for the parameters and answers its name.
AnsiString EnsureWindowClass(const TCreateParams& params, const AnsiString& className) {
    // A control of class "TPanel" with no WinClassName gets "TPanel." followed by the module tag.
    // Controls with the same resulting name share one registration, made with the class style of
    // whichever came first.
    AnsiString name = (params.WinClassName.empty() ? className : params.WinClassName) + "." + ModuleTag();
    if (!gRegisteredClasses) gRegisteredClasses = new std::vector<AnsiString>();
    for (const AnsiString& n : *gRegisteredClasses)
        if (SameText(n, name)) return name;
    WNDCLASS wc{};
    wc.style = params.WindowClassStyle;
    wc.lpfnWndProc = ControlWindowProc;
    wc.hCursor = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW));
    wc.lpszClassName = name.c_str();
    RegisterClass(wc);
    gRegisteredClasses->push_back(name);
    return name;
}
}  // namespace

// Builds the property name early; ControlPropName would otherwise make it at the first lookup.
void InitControls() { ControlPropName(); }

// Call this once the module's controls have no windows left, because a window class cannot be
// unregistered while it is in use. The null pointer lets EnsureWindowClass start a new list if a
// window is made afterwards.
void DoneControls() {
    if (gRegisteredClasses) {
        for (const AnsiString& n : *gRegisteredClasses) UnregisterClass(n.c_str(), nullptr);
        delete gRegisteredClasses;
        gRegisteredClasses = nullptr;
    }
}

// The cast from an untyped pointer is valid because both places that set the property store a
// TWinControl pointer. Storing a pointer of another type there would break every lookup.
TWinControl* TWinControl::FindControl(HWND window) {
    if (!window) return nullptr;
    return static_cast<TWinControl*>(GetProp(window, ControlPropName()));
}

// Climbs from the window to its nearest ancestor that belongs to a control of this module, so a
// window nested inside a control still leads to that control.
TWinControl* FindVCLWindow(HWND window) {
    while (window) {
        if (TWinControl* c = TWinControl::FindControl(window)) return c;
        window = GetParent(window);
    }
    return nullptr;
}

// Takes a screen position. The window under it decides the windowed control, then the control's
// children are tested in its client coordinates. allowDisabled filters these children; the
// windowed control itself is the fallback whatever its enabled state.
TControl* FindDragTarget(const TPoint& pos, bool allowDisabled) {
    HWND window = WindowFromPoint(pos);
    TWinControl* win = FindVCLWindow(window);
    if (!win) return nullptr;
    TControl* child = win->ControlAtPos(win->ScreenToClient(pos), allowDisabled);
    return child ? child : win;
}

// ---------------------------------------------------------------------------
// Anchors

void UpdateAnchorRules(TControl* c) {
    // Records how the control lies in its parent so that DoAnchors can restore it later. Moves
    // made by alignment are skipped, since they apply the rules and must not rewrite them.
    // Example: in a client width of 400, a control at left 300, width 80, anchored right gets X =
    // 400 - 380 = 20; at a width of 500 DoAnchors puts it at 500 - 20 - 80 = 400.
    if (c->anchorMove_ || c->IsLoading() || !c->parent_) return;
    TAnchors a = c->anchors_;
    // Default anchors need no rule. The zero parent size marks that, and DoAnchors passes over
    // such controls.
    if (a == AnchorsDefault) {
        c->originalParentSize_ = TPoint{0, 0};
        return;
    }
    TRect pr = c->parent_->GetClientRect();
    c->originalParentSize_ = TPoint{pr.Width(), pr.Height()};
    if (a.Contains(akRight))
        c->anchorRules_.X = pr.Width() - (c->left_ + c->width_);  // distance kept to the right side
    else if (!a.Contains(akLeft))
        c->anchorRules_.X = c->left_ + c->width_ / 2;  // the centre, moved in proportion
    if (a.Contains(akBottom))
        c->anchorRules_.Y = pr.Height() - (c->top_ + c->height_);
    else if (!a.Contains(akTop))
        c->anchorRules_.Y = c->top_ + c->height_ / 2;
}

// ---------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), padding_(std::make_unique<TPadding>(this)), brush_(std::make_unique<TBrush>()) {
    brush_->SetColor(Color());
}

// The order matters: messages are cut back to the base handling, the form gives up the focus, the
// window goes, the parent lets go, and the children are deleted last.
TWinControl::~TWinControl() {
    Destroying();
    // From here on the window's messages get only the default handling: the
    // parts of derived classes are gone.
    WindowProc = [this](TMessage& m) { TWinControl::DefaultHandler(m); };
    if (TCustomForm* form = GetParentForm()) form->DefocusControl(this, true);
    if (handle_) DestroyWindowHandle();
    // Leave the parent while this is still a windowed control: once only the
    // TControl part is left, the parent would look in the wrong list.
    if (TWinControl* p = Parent()) p->RemoveControl(this);
    // Each child is unlinked before its deletion. Its own destructor then finds no parent and does
    // not call back into RemoveControl of this half-destroyed object.
    while (!controls_.empty() || !winControls_.empty()) {
        TControl* c = !winControls_.empty() ? static_cast<TControl*>(winControls_.back()) : controls_.back();
        Remove(c);
        delete c;
    }
}

// Reading the handle may create the window, and those of the parents before it, so it can raise.
// Code that just wants to know whether a window exists must test handle_.
HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

void TWinControl::HandleNeeded() {
    if (handle_) return;
    if (parent_) parent_->HandleNeeded();
    CreateHandle();
}

// Makes the control's own window but not those of its children; UpdateShowing creates these for
// visible children.
void TWinControl::CreateHandle() {
    if (handle_) return;
    CreateWnd();
    if (parent_ && handle_) {
        // Windowed children later in the list lie above the earlier ones.
        HWND after = HWND_TOP;
        // Looks for the next later sibling that has a window and goes directly below it. With
        // three siblings of which the first and third have windows, the second lands under the
        // third and above the first. With no later window it goes to the top.
        auto& list = parent_->winControls_;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end())
            for (++it; it != list.end(); ++it)
                if ((*it)->handle_) {
                    after = (*it)->handle_;
                    break;
                }
        SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The client size now comes from the real window and may differ from the one assumed without
    // it, so the children's distances are measured again.
    for (TControl* c : controls_) UpdateAnchorRules(c);
    for (TWinControl* c : winControls_) UpdateAnchorRules(c);
}

// Gathers the window's starting state from the fields, which is how text, tab stop, enabled state
// and bounds set before the window existed reach it. Setters for these values must also update a
// living window, as SetTabStop does.
void TWinControl::CreateParams(TCreateParams& p) {
    p = TCreateParams();
    p.Caption = text_;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_.Contains(csAcceptsControls)) {
        p.Style |= WS_CLIPCHILDREN;
        p.ExStyle |= WS_EX_CONTROLPARENT;
    }
    // While designing, a disabled control still gets an enabled window; the handling of
    // CM_ENABLEDCHANGED follows the same rule.
    if (!IsDesigning() && !Enabled()) p.Style |= WS_DISABLED;
    if (tabStop_) p.Style |= WS_TABSTOP;
    p.X = Left();
    p.Y = Top();
    p.Width = Width();
    p.Height = Height();
    // Asking for the parent's Handle creates the parent's window if it is not there yet. A control
    // without a parent falls back on the window given to SetParentWindow, which may be null.
    p.WndParent = parent_ ? parent_->Handle() : parentWindow_;
    p.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

void TWinControl::CreateWnd() {
    InitForms();
    TCreateParams params;
    CreateParams(params);
    // Checked before the call, because a child window cannot exist without a parent window. A
    // style without WS_CHILD may go on with none.
    if (!params.WndParent && (params.Style & WS_CHILD))
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    CreateWindowHandle(params);
    if (!handle_) throw EOutOfResources("Error creating window");
    // Reads the bounds back, as the window may have been given others than those asked for.
    UpdateBounds();
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
    AnsiString cls = EnsureWindowClass(params, ClassName());
    // Saved and restored because creations can nest: while one control's window is being made, its
    // messages may lead to the creation of another control's window.
    TWinControl* saved = gCreationControl;
    gCreationControl = this;
    HWND h = CreateWindowEx(params.ExStyle, cls.c_str(), params.Caption.c_str(), params.Style, params.X, params.Y,
                            params.Width, params.Height, params.WndParent, nullptr, nullptr, params.Param);
    gCreationControl = saved;
    // Normally ControlWindowProc has already bound the window during the call. This covers a
    // creation in which no message reached it.
    if (h && !handle_) {
        handle_ = h;
        SetProp(h, ControlPropName(), this);
    }
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

// Destroys the window but keeps the control, whose fields allow a new window later.
// csDestroyingHandle is set for the duration so that code run by the messages can tell.
void TWinControl::DestroyWindowHandle() {
    if (!handle_) return;
    controlState_.Include(csDestroyingHandle);
    HWND h = handle_;
    // The children's windows go with this one.
    DestroyWindow(h);
    // ControlWindowProc clears handle_ on WM_NCDESTROY, so this is reached with the old handle
    // just when that message did not get through.
    if (handle_ == h) {
        RemoveProp(h, ControlPropName());
        handle_ = nullptr;
    }
    showing_ = false;
    controlState_.Exclude(csDestroyingHandle);
}

// Goes through the windowed children first, so each one's DestroyWnd runs while its window still
// exists, before the parent's window would take it along.
void TWinControl::DestroyHandle() {
    if (!handle_) return;
    for (TWinControl* c : winControls_) c->DestroyHandle();
    DestroyWnd();
}

// Needed when a setting can take effect at creation only. Without a window there is nothing to do,
// since the next creation reads the current fields.
void TWinControl::RecreateWnd() {
    if (!handle_) return;
    bool wasFocused = Focused();
    DestroyHandle();
    UpdateControlState();
    // UpdateControlState makes a new window just when the control is visible and its parents are
    // showing, so the handle is tested again before the focus is returned.
    if (wasFocused && handle_) ::SetFocus(handle_);
}

// Hosts the control in a window that need not belong to a control. A control with a parent ignores
// the call, because the parent's window takes precedence.
void TWinControl::SetParentWindow(HWND window) {
    if (parent_ || window == parentWindow_) return;
    if (handle_ && window) ::SetParent(handle_, window);
    parentWindow_ = window;
    UpdateControlState();
}

void TWinControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // With neither a parent nor a host window left, a child window would have nowhere to live, so
    // it goes before the link is cut.
    if (!parent && handle_ && !parentWindow_) DestroyHandle();
    TControl::SetParent(parent);
    // A window that survived the change of parent is moved rather than rebuilt; its showing state
    // is then worked out anew under the new parent.
    if (parent && handle_) {
        ::SetParent(handle_, parent->Handle());
        UpdateControlState();
    }
}

// Children -------------------------------------------------------------------

TControl* TWinControl::Controls(int index) const {
    // One index runs over two lists, graphic children first. With three graphic and two windowed
    // children, index 2 is the last graphic one, index 3 the first windowed one, and 5 or any
    // negative index raises.
    size_t n = controls_.size();
    if (index < 0 || static_cast<size_t>(index) >= n + winControls_.size())
        throw EListError(Format("List index out of bounds (%d)", index));
    if (static_cast<size_t>(index) < n) return controls_[static_cast<size_t>(index)];
    return winControls_[static_cast<size_t>(index) - n];
}

// Pure list work: no messages, window or alignment, which InsertControl adds around it. The end of
// a list is the top of the drawing order.
void TWinControl::Insert(TControl* control) {
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        winControls_.push_back(w);
        // A tab order set before there was a parent is honoured now. A wanted 1 in a list of three
        // goes between the first and second entries; -1, or 3 and above, goes to the end. It is
        // then reset so that a later parent does not apply it again.
        int want = w->tabOrderWanted_;
        if (want >= 0 && static_cast<size_t>(want) < tabList_.size())
            tabList_.insert(tabList_.begin() + want, w);
        else
            tabList_.push_back(w);
        w->tabOrderWanted_ = -1;
    } else {
        controls_.push_back(control);
    }
    control->parent_ = this;
}

// Just unlinks the control and clears its parent; it neither sends messages nor destroys a window.
// RemoveControl does that work before it calls here.
void TWinControl::Remove(TControl* control) {
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
        winControls_.erase(std::remove(winControls_.begin(), winControls_.end(), w), winControls_.end());
    } else {
        controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    }
    control->parent_ = nullptr;
}

// Brings a child in and tells both sides. CM_CONTROLLISTCHANGE is sent before the child is in the
// list and CM_CONTROLCHANGE after; RemoveControl mirrors this, so a handler of CM_CONTROLCHANGE
// finds the child in the list both times.
void TWinControl::InsertControl(TControl* control) {
    if (!control || control->parent_ == this) return;
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
    Insert(control);
    // A control still being read does not yet take over the parent's settings or get aligned,
    // since its own properties are not complete. Loaded catches up on the 3D look and the layout.
    if (!control->ComponentState().Contains(csReading)) {
        control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        control->Perform(CM_PARENTFONTCHANGED, 0, 0);
        control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        if (auto* w = dynamic_cast<TWinControl*>(control)) {
            w->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
            w->UpdateControlState();
        } else if (handle_) {
            control->Invalidate();
        }
        AlignControl(control);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
    ControlChange(true, control);
    if (InsertControlHook) InsertControlHook(this, control);
}

// Takes the child out without deleting it. A control that is not a child of this one is ignored,
// so a second call does no harm.
void TWinControl::RemoveControl(TControl* control) {
    if (!control || control->parent_ != this) return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
    ControlChange(false, control);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        // The focus leaves the child while it is still linked and has its window; afterwards the
        // form could not be reached through it. When this control is being destroyed, the child's
        // window is left to go with the parent's.
        if (TCustomForm* form = GetParentForm()) form->DefocusControl(w, true);
        if (w->handle_ && !IsDestroying()) w->DestroyHandle();
    } else if (handle_) {
        control->InvalidateControl(control->visible_, false);
    }
    ForgetControl(control);
    Remove(control);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
    if (!IsDestroying()) Realign();
}

// A control counts as containing itself. The climb ends at this control or at null, so a null
// argument gives false.
bool TWinControl::ContainsControl(const TControl* control) const {
    while (control && control != this) control = control->parent_;
    return control == this;
}

// Expects pos in this control's client coordinates. Both lists are searched from the end, where
// the topmost child is, and windowed children come first because their windows lie above the
// graphic ones.
TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls) {
    auto hit = [&](TControl* c) {
        TPoint p{pos.X - c->left_, pos.Y - c->top_};
        TRect r = c->GetClientRect();
        // Right and bottom edges are outside: a child at left 10 with a client width of 20 is hit
        // from 10 to 29. CM_HITTEST then lets the child refuse a point within its rectangle.
        if (p.X < r.Left || p.Y < r.Top || p.X >= r.Right || p.Y >= r.Bottom) return false;
        if (!c->visible_ || !(c->enabled_ || allowDisabled)) return false;
        return c->Perform(CM_HITTEST, 0, PointToLParam(p.X, p.Y)) != 0;
    };
    if (allowWinControls)
        for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
            if (hit(*it)) return *it;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (hit(*it)) return *it;
    return nullptr;
}

// Looks through the direct children before descending, so a nearer control wins over a deeper one
// of the same name. The comparison ignores case.
TControl* TWinControl::FindChildControl(const AnsiString& name) const {
    for (TControl* c : controls_)
        if (SameText(c->Name(), name)) return c;
    for (TWinControl* c : winControls_)
        if (SameText(c->Name(), name)) return c;
    for (TWinControl* c : winControls_)
        if (TControl* found = c->FindChildControl(name)) return found;
    return nullptr;
}

// Passes this control, not the original one, to the parent, so each level up is asked about its
// own direct child.
void TWinControl::ShowControl(TControl* control) {
    if (parent_) parent_->ShowControl(this);
}

// Changes the order among children of the same kind: a graphic child cannot rise above a windowed
// one. Moving to the end of the list means to the top, and the window order is changed to match so
// that ControlAtPos and the screen agree.
void TWinControl::SetChildZOrder(TControl* child, bool topMost) {
    if (auto* w = dynamic_cast<TWinControl*>(child)) {
        auto it = std::find(winControls_.begin(), winControls_.end(), w);
        if (it == winControls_.end()) return;
        winControls_.erase(it);
        if (topMost)
            winControls_.push_back(w);
        else
            winControls_.insert(winControls_.begin(), w);
        if (w->handle_)
            SetWindowPos(w->handle_, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        auto it = std::find(controls_.begin(), controls_.end(), child);
        if (it == controls_.end()) return;
        controls_.erase(it);
        if (topMost)
            controls_.push_back(child);
        else
            controls_.insert(controls_.begin(), child);
        child->Invalidate();
    }
}

void TWinControl::SetZOrder(bool topMost) { SetZOrderOf(this, topMost); }

// Offers the message to the children until one sets a nonzero Result, which is the answer. The
// walk uses a copy because a handler may change the child lists.
void TWinControl::Broadcast(TMessage& message) {
    std::vector<TControl*> all(controls_.begin(), controls_.end());
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    for (TControl* c : all) {
        c->WindowProc(message);
        if (message.Result != 0) return;
    }
}

// Unlike Broadcast, this reaches the whole list whatever the children answer, as fits a change
// each of them has to hear about.
void TWinControl::NotifyControls(UINT msg) {
    std::vector<TControl*> all(controls_.begin(), controls_.end());
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    for (TControl* c : all) c->Perform(msg, 0, 0);
}

// Tab order ------------------------------------------------------------------

int TWinControl::TabOrder() const {
    if (!parent_) return tabOrderWanted_;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The limit is applied after the control has left the list. Moving the first of three entries to 5
// leaves two, so 5 becomes 2 and the control ends up last. Without a parent the wish is kept for
// Insert.
void TWinControl::SetTabOrder(int order) {
    if (!parent_) {
        tabOrderWanted_ = order;
        return;
    }
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    if (order < 0) order = 0;
    if (static_cast<size_t>(order) > list.size()) order = static_cast<int>(list.size());
    list.insert(list.begin() + order, this);
}

void TWinControl::SetTabStop(bool tabStop) {
    if (tabStop == tabStop_) return;
    tabStop_ = tabStop;
    // Keeps the style of an existing window in step; without a window CreateParams picks the value
    // up later.
    if (handle_) {
        LONG style = GetWindowLong(handle_, GWL_STYLE);
        SetWindowLong(handle_, GWL_STYLE,
                      tabStop ? (style | static_cast<LONG>(WS_TABSTOP)) : (style & ~static_cast<LONG>(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

// Collects the whole tree depth first: a container comes directly before its own children, each
// level in its tab order.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Walks the flattened tab order from current and wraps at the ends. The starting place is tested
// last, so a sole candidate may be answered again; nullptr means that nothing fits.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    // An unknown or null current starts just outside the wanted end. With three entries, forward
    // starts at 2 and tries (2 + 1) % 3 = 0 first; backward starts at 0 and tries (0 + 3 - 1) % 3
    // = 2.
    int start = found == list.end() ? (goForward ? n - 1 : 0) : static_cast<int>(found - list.begin());
    int i = start;
    do {
        i = goForward ? (i + 1) % n : (i + n - 1) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->parent_ == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // When tab stops are not asked for, the search is limited to direct children, so such a move
    // stays within this container. With tab stops it may enter nested ones.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

// Focus ---------------------------------------------------------------------

bool TWinControl::CanFocus() {
    TCustomForm* form = GetParentForm();
    if (!form) return false;
    for (TControl* c = this; c && c != form; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return true;
}

bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
    // Within a form the request goes through the form, so that it can keep track of its focused
    // control. A control hosted without a form sets the focus on its window directly.
    if (TCustomForm* form = GetParentForm()) {
        form->FocusControl(this);
    } else if (parentWindow_ || handle_) {
        ::SetFocus(Handle());
    } else {
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    }
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// Showing -------------------------------------------------------------------

bool TWinControl::IsShowing() const { return showing_; }

// Brings the window into line with the control's own visible state, creating it when needed.
// Parents are not consulted here; UpdateControlState does that first.
void TWinControl::UpdateShowing() {
    bool show = visible_ && !controlState_.Contains(csReadingState) && !IsDestroying();
    if (show) {
        if (!handle_) CreateHandle();
        // Children are prepared before this control appears, so it comes up with its contents in
        // place. The copy guards the walk against changes to the list made by handlers.
        std::vector<TWinControl*> children = winControls_;
        for (TWinControl* c : children) c->UpdateShowing();
    }
    if (handle_ && showing_ != show) {
        showing_ = show;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            // CM_SHOWINGCHANGED does the actual showing or hiding. If a handler raises, the old
            // state is put back so that the next call tries again.
            showing_ = !show;
            throw;
        }
        if (!show) {
            std::vector<TWinControl*> children = winControls_;
            for (TWinControl* c : children) c->UpdateShowing();
        }
    }
}

// Acts only when each parent is showing; otherwise the parent's own UpdateShowing will reach this
// control later. The topmost control must be a form or be hosted in a window, so a loose control
// never creates a window here.
void TWinControl::UpdateControlState() {
    TWinControl* top = this;
    while (top->parent_) {
        top = top->parent_;
        if (!top->showing_) return;
    }
    if (dynamic_cast<TCustomForm*>(top) || top->parentWindow_) UpdateShowing();
}

// Bounds ----------------------------------------------------------------------

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Constraints may change the size, so this comes before the comparison: a request that is
    // clamped back to the present size ends here.
    DoConstrainedResize(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    if (!CanResize(width, height)) return;
    bool sizeChanged = width != width_ || height != height_;
    // A minimized window is left alone and just the fields are set, because its window rectangle
    // is not the size the control is meant to have.
    if (handle_ && !IsIconic(handle_)) {
        // The window world tells the new bounds back (WM_WINDOWPOSCHANGED, WM_SIZE).
        SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        // The fields are taken from the window, which may not have accepted the bounds as asked.
        UpdateBounds();
    } else {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
        if (sizeChanged) {
            // Without a window no WM_SIZE comes: lay the children out now.
            Realign();
            if (!IsLoading()) Resize();
        }
    }
    UpdateAnchorRules(this);
    RequestAlign();
}

// The window is the source of the fields here. Child windows are converted from screen to parent
// client coordinates: with the parent's client origin at (200, 100) on the screen, a window at
// (230, 150) gets left 30 and top 50.
void TWinControl::UpdateBounds() {
    if (!handle_) return;
    TRect r;
    GetWindowRect(handle_, &r);
    if (GetWindowLong(handle_, GWL_STYLE) & static_cast<LONG>(WS_CHILD)) {
        HWND p = GetParent(handle_);
        if (p) {
            TPoint tl{r.Left, r.Top}, br{r.Right, r.Bottom};
            ::ScreenToClient(p, &tl);
            ::ScreenToClient(p, &br);
            r = TRect{tl.X, tl.Y, br.X, br.Y};
        }
    }
    left_ = r.Left;
    top_ = r.Top;
    width_ = r.Width();
    height_ = r.Height();
    UpdateAnchorRules(this);
}

TRect TWinControl::GetClientRect() {
    if (handle_) {
        TRect r;
        ::GetClientRect(handle_, &r);
        return r;
    }
    return TControl::GetClientRect();
}

// A control with no window, parent or host answers its stored position. In the other cases the
// window is asked, which may create it.
TPoint TWinControl::ClientOrigin() {
    if (!handle_ && !parent_ && !parentWindow_) return TPoint{left_, top_};
    TPoint p{0, 0};
    ::ClientToScreen(Handle(), &p);
    return p;
}

void TWinControl::SetBorderWidth(int v) {
    if (v == borderWidth_) return;
    borderWidth_ = v;
    if (handle_)
        SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // The children must move as well, because AdjustClientRect takes the border width off each
    // side of the area they are laid out in.
    Realign();
    Perform(CM_BORDERCHANGED, 0, 0);
}

void TWinControl::SetDoubleBuffered(bool v) {
    if (v == doubleBuffered_) return;
    doubleBuffered_ = v;
    // Setting the value explicitly ends following the parent; SetCtl3D does the same with its own
    // flag.
    parentDoubleBuffered_ = false;
    Perform(CM_DOUBLEBUFFEREDCHANGED, 0, 0);
}

void TWinControl::SetParentBackground(bool v) {
    if (v == ParentBackground()) return;
    controlStyle_.Set(csParentBackground, v);
    Perform(CM_PARENTBACKGROUNDCHANGED, v ? 1 : 0, 0);
    Invalidate();
}

void TWinControl::SetCtl3D(bool v) {
    if (v == ctl3D_) return;
    ctl3D_ = v;
    parentCtl3D_ = false;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool v) {
    if (v == parentCtl3D_) return;
    parentCtl3D_ = v;
    if (parent_ && !IsLoading()) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

// Scales the children, at any depth, by m / d; this control's own bounds stay. The product is
// formed in 64 bits and the division cuts off the fraction: 75 scaled by 3 / 2 is 112. A divisor
// of 0 is ignored.
void TWinControl::ScaleBy(int m, int d) {
    if (d == 0) return;
    auto scale = [&](int v) { return static_cast<int>((static_cast<long long>(v) * m) / d); };
    DisableAlign();
    std::vector<TControl*> all(controls_.begin(), controls_.end());
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    for (TControl* c : all) {
        c->SetBounds(scale(c->left_), scale(c->top_), scale(c->width_), scale(c->height_));
        // A child that follows its parent's font is left out, or it would lose that link or be
        // scaled twice.
        if (!c->parentFont_) c->Font()->SetHeight(scale(c->Font()->Height()));
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->ScaleBy(m, d);
    }
    EnableAlign();
}

// Alignment -----------------------------------------------------------------

void TWinControl::DisableAlign() { ++alignLevel_; }

// Calls nest, so each DisableAlign needs one EnableAlign. The outermost one lays out once, and
// only if a request came in meanwhile.
void TWinControl::EnableAlign() {
    if (alignLevel_ > 0) --alignLevel_;
    if (alignLevel_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Lays the children out, with control (may be null) favoured among equals. Requests that arrive
// while the layout is held or running just set csAlignmentNeeded.
void TWinControl::AlignControl(TControl* control) {
    if (IsDestroying() || IsLoading()) return;
    if (alignLevel_ > 0) {
        controlState_.Include(csAlignmentNeeded);
        return;
    }
    DisableAlign();
    controlState_.Exclude(csAlignmentNeeded);
    TRect r = GetClientRect();
    AlignControls(control, r);
    --alignLevel_;
    // Something asked for a layout during the pass, so one more is made with the current client
    // size. A request raised by that second pass is dropped; otherwise two controls that keep
    // resizing each other could go on without end.
    if (controlState_.Contains(csAlignmentNeeded)) {
        controlState_.Exclude(csAlignmentNeeded);
        TRect again = GetClientRect();
        DisableAlign();
        AlignControls(nullptr, again);
        --alignLevel_;
        controlState_.Exclude(csAlignmentNeeded);
    }
}

// Lays out the whole subtree at once. In contrast to AlignControl it goes ahead even while
// alignment is disabled or the control is loading.
void TWinControl::AlignTree() {
    if (IsDestroying()) return;
    TRect r = GetClientRect();
    ++alignLevel_;
    AlignControls(nullptr, r);
    --alignLevel_;
    controlState_.Exclude(csAlignmentNeeded);
    std::vector<TWinControl*> children = winControls_;
    for (TWinControl* c : children) c->AlignTree();
}

void TWinControl::AdjustClientRect(TRect& rect) {
    rect.Left += borderWidth_;
    rect.Top += borderWidth_;
    rect.Right -= borderWidth_;
    rect.Bottom -= borderWidth_;
}

// Expects the client area in rect and shrinks it as each aligned child takes its share; what
// remains is the free area. Anchored children are placed afterwards against the full client area.
void TWinControl::AlignControls(TControl* control, TRect& rect) {
    AdjustClientRect(rect);
    rect.Left += padding_->Left();
    rect.Top += padding_->Top();
    rect.Right -= padding_->Right();
    rect.Bottom -= padding_->Bottom();
    // Top and bottom come first and span the full width; left and right share the height left
    // over. In 400 by 300, a top child 40 high takes (0, 0, 400, 40) as left, top, width, height,
    // a left child 100 wide takes (0, 40, 100, 260), and a client child gets (100, 40, 300, 260).
    static constexpr TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient, alCustom};
    for (TAlign a : order) {
        std::vector<TControl*> list;
        auto visibleForAlign = [](TControl* c) { return c->visible_ || c->IsDesigning(); };
        if (control && control->parent_ == this && control->align_ == a && visibleForAlign(control))
            list.push_back(control);
        std::vector<TControl*> all(controls_.begin(), controls_.end());
        all.insert(all.end(), winControls_.begin(), winControls_.end());
        for (TControl* c : all) {
            if (c == control || c->align_ != a || !visibleForAlign(c)) continue;
            // The control being aligned keeps its place among equals.
            size_t j = 0;
            // The first in the list gets the outermost place. Bottom and right therefore sort by
            // the far edge, largest first: of two bottom children ending at 300 and 260, the one
            // at 300 is docked at the edge.
            auto before = [&](TControl* c1, TControl* c2) {
                switch (a) {
                    case alTop: return c1->top_ < c2->top_;
                    case alBottom: return c1->top_ + c1->height_ >= c2->top_ + c2->height_;
                    case alLeft: return c1->left_ < c2->left_;
                    case alRight: return c1->left_ + c1->width_ >= c2->left_ + c2->width_;
                    case alCustom: return CustomAlignInsertBefore(c1, c2);
                    default: return false;
                }
            };
            while (j < list.size() && !before(c, list[j])) ++j;
            list.insert(list.begin() + static_cast<long>(j), c);
        }
        for (TControl* c : list) {
            int newLeft = rect.Left, newTop = rect.Top;
            int newWidth = rect.Right - rect.Left, newHeight = rect.Bottom - rect.Top;
            // A child keeps its own size along the side it is docked to and takes the free extent
            // in the other direction. If the free extent has become negative, for instance through
            // padding wider than the client area, it keeps its own size there too.
            if (newWidth < 0 || a == alLeft || a == alRight || a == alCustom) newWidth = c->width_;
            if (newHeight < 0 || a == alTop || a == alBottom || a == alCustom) newHeight = c->height_;
            if (newWidth < 0) newWidth = 0;
            if (newHeight < 0) newHeight = 0;
            switch (a) {
                case alTop: rect.Top += newHeight; break;
                case alBottom:
                    rect.Bottom -= newHeight;
                    newTop = rect.Bottom;
                    break;
                case alLeft: rect.Left += newWidth; break;
                case alRight:
                    rect.Right -= newWidth;
                    newLeft = rect.Right;
                    break;
                case alCustom:
                    newLeft = c->left_;
                    newTop = c->top_;
                    CustomAlignPosition(c, newLeft, newTop, newWidth, newHeight, rect);
                    break;
                default: break;
            }
            // Tells UpdateAnchorRules that this move comes from the layout, so the recorded
            // distances stay as they are.
            c->anchorMove_ = true;
            c->SetBounds(newLeft, newTop, newWidth, newHeight);
            c->anchorMove_ = false;
            // A control that did not take the size asked (constraints) gives
            // the difference back.
            int dw = newWidth - c->width_, dh = newHeight - c->height_;
            // Example: a top child asked for 20 but held to a minimum of 30 gives dh = -10.
            // rect.Top had advanced by 20, and subtracting -10 makes it 30, so the next child does
            // not overlap.
            switch (a) {
                case alTop: rect.Top -= dh; break;
                case alBottom: rect.Bottom += dh; break;
                case alLeft: rect.Left -= dw; break;
                case alRight: rect.Right += dw; break;
                case alClient:
                    rect.Right -= dw;
                    rect.Bottom -= dh;
                    break;
                default: break;
            }
        }
    }
    DoAnchors();
    ControlsAligned();
}

// Places unaligned children with non-default anchors from the recorded rules. Anchored left and
// right, a child at left 10 and width 380 in a width of 400 has X = 10; at 500 its width becomes
// 500 - 10 - 10 = 480.
void TWinControl::DoAnchors() {
    TRect pr = GetClientRect();
    std::vector<TControl*> all(controls_.begin(), controls_.end());
    all.insert(all.end(), winControls_.begin(), winControls_.end());
    for (TControl* c : all) {
        if (c->align_ != alNone || c->anchors_ == AnchorsDefault) continue;
        if (c->originalParentSize_.X == 0 && c->originalParentSize_.Y == 0) continue;
        int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
        TAnchors a = c->anchors_;
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                w = pr.Width() - c->anchorRules_.X - l;
            else
                l = pr.Width() - c->anchorRules_.X - w;
        } else if (!a.Contains(akLeft) && c->originalParentSize_.X > 0) {
            // With neither side anchored the centre moves in proportion: a centre of 125 in 400
            // becomes 250 in 800. It is computed from the recorded centre and parent size, not the
            // last position, so rounding does not add up over many resizes.
            l = static_cast<int>(static_cast<long long>(c->anchorRules_.X) * pr.Width() / c->originalParentSize_.X) -
                w / 2;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                h = pr.Height() - c->anchorRules_.Y - t;
            else
                t = pr.Height() - c->anchorRules_.Y - h;
        } else if (!a.Contains(akTop) && c->originalParentSize_.Y > 0) {
            t = static_cast<int>(static_cast<long long>(c->anchorRules_.Y) * pr.Height() / c->originalParentSize_.Y) -
                h / 2;
        }
        // A parent narrower than the kept distances would give a negative size.
        if (w < 0) w = 0;
        if (h < 0) h = 0;
        c->anchorMove_ = true;
        c->SetBounds(l, t, w, h);
        c->anchorMove_ = false;
    }
}

// Painting ------------------------------------------------------------------

void TWinControl::Invalidate() {
    if (!handle_) return;
    // An opaque control fills its whole area itself, so no erasing is asked for; that would just
    // flicker.
    InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque));
    // Children that show this control's background show it anew.
    for (TWinControl* c : winControls_)
        if (c->controlStyle_.Contains(csParentBackground)) c->Invalidate();
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::InvalidateChildrenArea(const TRect& rect) {
    if (handle_) InvalidateRect(handle_, &rect, false);
}

// The basic form leaves the drawing to the default handling, passing the device context in wParam.
void TWinControl::PaintWindow(HDC dc) {
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(m);
}

// Draws the graphic children from first upwards, bottom to top. An unknown or null first means the
// whole list.
void TWinControl::PaintControls(HDC dc, TControl* first) {
    auto it = controls_.begin();
    if (first) {
        auto f = std::find(controls_.begin(), controls_.end(), first);
        if (f != controls_.end()) it = f;
    }
    std::vector<TControl*> list(it, controls_.end());
    for (TControl* c : list) {
        if (!(c->visible_ || (c->IsDesigning() && !c->controlStyle_.Contains(csNoDesignVisible)))) continue;
        TRect box{c->left_, c->top_, c->left_ + c->width_, c->top_ + c->height_};
        if (!RectVisible(dc, &box)) continue;
        int saved = SaveDC(dc);
        TPoint org;
        GetWindowOrgEx(dc, &org);
        // Shifts the coordinates so that the child draws from (0, 0): for a child at left 30 the
        // window origin moves to -30, and its 0 lands on the parent's 30. The clip holds it inside
        // its box, and RestoreDC undoes both.
        SetWindowOrgEx(dc, org.X - c->left_, org.Y - c->top_, nullptr);
        IntersectClipRect(dc, 0, 0, c->width_, c->height_);
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
    }
}

// Paints into the device context given in wParam, or opens one with BeginPaint. A double-buffered
// control with none given makes a bitmap and calls this method again with the bitmap's context,
// which then takes the plain path.
void TWinControl::PaintHandler(TMessage& m) {
    HDC dc = reinterpret_cast<HDC>(m.WParam);
    PAINTSTRUCT ps{};
    bool began = false;
    if (!dc && doubleBuffered_ && handle_) {
        // Paint into a bitmap of the client size, then copy it at once.
        HDC target = BeginPaint(handle_, &ps);
        if (!target) return;
        TRect cr = GetClientRect();
        HDC mem = CreateCompatibleDC(target);
        HBITMAP bitmap = CreateCompatibleBitmap(target, std::max(cr.Right, 1), std::max(cr.Bottom, 1));
        HGDIOBJ old = SelectObject(mem, bitmap);
        // The same context in both parameters marks erasing into the buffer; Dispatch skips the
        // erase of a double-buffered control in other cases.
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
        TMessage inner{WM_PAINT, reinterpret_cast<WPARAM>(mem), 0, 0};
        PaintHandler(inner);
        BitBlt(target, 0, 0, cr.Right, cr.Bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
        EndPaint(handle_, &ps);
        return;
    }
    if (!dc) {
        dc = BeginPaint(handle_, &ps);
        began = true;
    }
    if (!dc) return;
    // Opaque graphic children cover what the window would paint under them.
    int saved = SaveDC(dc);
    int clip = SIMPLEREGION;
    for (TControl* c : controls_) {
        if (c->visible_ && c->controlStyle_.Contains(csOpaque)) {
            clip = ExcludeClipRect(dc, c->left_, c->top_, c->left_ + c->width_, c->top_ + c->height_);
            if (clip == NULLREGION) break;
        }
    }
    if (clip != NULLREGION) PaintWindow(dc);
    // Lifts the exclusions before the graphic children are drawn, as they would otherwise be
    // clipped out of their own areas.
    RestoreDC(dc, saved);
    PaintControls(dc, nullptr);
    if (began) EndPaint(handle_, &ps);
}

void TWinControl::DrawParentBackground(HDC dc) {
    if (!parent_) return;
    int saved = SaveDC(dc);
    TPoint org;
    GetWindowOrgEx(dc, &org);
    // Moves the origin so the parent paints the part lying under this control: for a control at
    // (30, 20), the parent's point (30, 20) falls on the control's (0, 0). The parent's drawn
    // content follows its background, so both show through.
    SetWindowOrgEx(dc, org.X + left_, org.Y + top_, nullptr);
    parent_->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    parent_->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, saved);
}

void TWinControl::EraseBackground(HDC dc) {
    TRect r = GetClientRect();
    // The parent shows through only with themes active; otherwise the control fills its area with
    // its own brush, which CM_COLORCHANGED keeps at the control's colour.
    if (controlStyle_.Contains(csParentBackground) && parent_ && IsAppThemed()) {
        DrawParentBackground(dc);
        return;
    }
    ::FillRect(dc, &r, brush_->Handle());
}

void TWinControl::PaintTo(HDC dc, int x, int y) {
    // Paints the control and its children into another device context (no
    // window needed beyond the control's own).
    HandleNeeded();
    int saved = SaveDC(dc);
    TPoint org;
    GetWindowOrgEx(dc, &org);
    SetWindowOrgEx(dc, org.X - x, org.Y - y, nullptr);
    IntersectClipRect(dc, 0, 0, width_, height_);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    RestoreDC(dc, saved);
    // Windowed children come after RestoreDC because their offsets count from the caller's origin:
    // with x = 10 and a child at left 30, the child paints at 40. List order puts later children
    // on top.
    for (TWinControl* c : winControls_) {
        if (!c->visible_) continue;
        c->PaintTo(dc, x + c->left_, y + c->top_);
    }
}

// Keys ------------------------------------------------------------------------

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

// True means the key was used up and Dispatch skips the default handling. A form with KeyPreview
// sees the key first; the test against this keeps the form from calling itself without end.
bool TWinControl::DoKeyDown(TMessage& m) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(m)) return true;
    WORD key = static_cast<WORD>(m.WParam);
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyDown(key, KeyDataToShiftState(m.LParam));
        // A handler may replace the key, and the default handling then gets the new one. Setting
        // it to 0 swallows it.
        m.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& m) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(m)) return true;
    WORD key = static_cast<WORD>(m.WParam);
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyUp(key, KeyDataToShiftState(m.LParam));
        m.WParam = key;
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& m) {
    TCustomForm* form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(m)) return true;
    char c = static_cast<char>(m.WParam);
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyPress(c);
        // The cast through an unsigned byte keeps characters above 127 intact: a signed char of
        // -23 becomes 233, not a huge value from sign extension.
        m.WParam = static_cast<uint8_t>(c);
        if (c == 0) return true;
    }
    return false;
}

// The reflected key messages: dialog navigation before the control's own
// handling. Answers 1 when the key was taken.
void TWinControl::KeyNotification(TMessage& m) {
    // Starts as taken, so each early return below reports the key as used; leaving the switch
    // resets it to 0.
    m.Result = 1;
    switch (m.Msg) {
        case CN_KEYDOWN:
        case CN_SYSKEYDOWN: {
            if (IsDesigning()) break;
            WORD key = static_cast<WORD>(m.WParam);
            // The parents are asked before any dialog handling; the default for CM_CHILDKEY passes
            // it up from parent to parent until there is none.
            if (Perform(CM_CHILDKEY, key, reinterpret_cast<LPARAM>(this)) != 0) return;
            LRESULT mask = 0;
            switch (key) {
                case VK_TAB: mask = DLGC_WANTTAB; break;
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN: mask = DLGC_WANTARROWS; break;
                case VK_RETURN:
                case VK_ESCAPE:
                case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
                default: break;
            }
            // The form gets the key for navigation just when the control claims it neither through
            // CM_WANTSPECIALKEY nor through its dialog code. A control answering DLGC_WANTTAB thus
            // keeps Tab for itself. Keys without a mask skip this step.
            if (mask != 0 && Perform(CM_WANTSPECIALKEY, key, 0) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
                TCustomForm* form = GetParentForm();
                if (form && form->Perform(CM_DIALOGKEY, key, m.LParam) != 0) return;
            }
            break;
        }
        case CN_CHAR: {
            if (IsDesigning()) break;
            if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
                TCustomForm* form = GetParentForm();
                if (form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) return;
            }
            break;
        }
        case CN_SYSCHAR: {
            if (IsDesigning()) break;
            // Alt+Space is left to the default handling, which opens the window's system menu.
            if (m.WParam != VK_SPACE) {
                TCustomForm* form = GetParentForm();
                if (form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0) return;
            }
            break;
        }
        default: break;
    }
    m.Result = 0;
}

// Messages ------------------------------------------------------------------

void TWinControl::FocusMessage(TMessage& m) {
    if (m.Msg == WM_SETFOCUS) {
        TCustomForm* form = GetParentForm();
        if (form && !form->SetFocusedControl(this)) return;
    } else if (m.Msg == WM_KILLFOCUS) {
        if (controlState_.Contains(csFocusing)) return;
    }
    Dispatch(m);
}

void TWinControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS: FocusMessage(m); return;
        default: break;
    }
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST) {
        // Mouse messages over a graphic child (or held by one) are its own.
        TControl* target = nullptr;
        TPoint p{MessageX(m), MessageY(m)};
        // While this window has the mouse captured, messages go to the graphic child holding the
        // capture, even outside its bounds, or else to this control. The wheel message is not
        // hit-tested because its position is in screen coordinates.
        if (handle_ && GetCapture() == handle_) {
            if (gCaptureControl && gCaptureControl->parent_ == this) target = gCaptureControl;
        } else if (m.Msg != WM_MOUSEWHEEL) {
            target = ControlAtPos(p, false);
        }
        if (m.Msg == WM_MOUSEMOVE) {
            // The control under the mouse, for CM_MOUSEENTER / CM_MOUSELEAVE.
            TControl* under = target;
            // A disabled child gets no mouse messages but still counts as being under the mouse.
            if (!under) under = ControlAtPos(p, true);
            SetMouseControl(under ? under : this);
            if (handle_) {
                // The request for WM_MOUSELEAVE is used up by one notice, so it is renewed with
                // each move.
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, 0};
                TrackMouseEvent(&track);
            }
        }
        if (target) {
            m.Result = target->Perform(m.Msg, m.WParam, PointToLParam(p.X - target->left_, p.Y - target->top_));
            return;
        }
    } else if (m.Msg == WM_MOUSELEAVE) {
        // The mouse left this window: unless it went on to a child window of
        // ours, it left the control it was over.
        TPoint pos;
        GetCursorPos(&pos);
        HWND under = WindowFromPoint(pos);
        if (!under || (under != handle_ && !IsChild(handle_, under))) {
            TControl* mc = gMouseControl;
            // Cleared just when the remembered control is this one or one of its graphic children;
            // another window may have set its own control by now.
            if (mc == this || (mc && !dynamic_cast<TWinControl*>(mc) && mc->parent_ == this)) {
                SetMouseControl(nullptr);
            }
        }
    }
    TControl::WndProc(m);
}

void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_PAINT: PaintHandler(m); return;
        case WM_PRINTCLIENT:
            if ((m.LParam & PRF_CHECKVISIBLE) && !visible_) break;
            controlState_.Include(csPrintClient);
            {
                TMessage paint{WM_PAINT, m.WParam, 0, 0};
                PaintHandler(paint);
            }
            controlState_.Exclude(csPrintClient);
            m.Result = 1;
            return;
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            // A double-buffered control erases into its buffer while painting.
            if (doubleBuffered_ && reinterpret_cast<HDC>(m.LParam) != dc) {
                m.Result = 1;
                return;
            }
            if (dc) EraseBackground(dc);
            m.Result = 1;
            return;
        }
        // The bounds are refreshed first, then the children are laid out, and Resize comes last so
        // that its handler sees the finished layout.
        case WM_SIZE:
            UpdateBounds();
            DefaultHandler(m);
            Realign();
            if (!IsLoading()) Resize();
            return;
        case WM_MOVE:
            UpdateBounds();
            DefaultHandler(m);
            return;
        case WM_WINDOWPOSCHANGED:
            // The default handling goes first because it is what sends WM_SIZE and WM_MOVE on to
            // the window.
            DefaultHandler(m);
            UpdateBounds();
            return;
        case WM_GETDLGCODE: m.Result = DialogCode(); return;
        case WM_SETCURSOR:
            // The cursor of the control under the mouse (the screen's when set).
            if (LOWORD(m.LParam) == HTCLIENT && reinterpret_cast<HWND>(m.WParam) == handle_) {
                TCursor cursor = Screen ? Screen->Cursor() : crDefault;
                if (cursor == crDefault) {
                    TPoint p;
                    GetCursorPos(&p);
                    p = ScreenToClient(p);
                    TControl* c = ControlAtPos(p, false);
                    cursor = c ? c->Cursor() : Cursor();
                }
                if (cursor != crDefault && Screen) {
                    ::SetCursor(Screen->Cursors(cursor));
                    m.Result = 1;
                    return;
                }
            }
            DefaultHandler(m);
            return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Sends the key back to the control as its CN_ counterpart, which ends in
            // KeyNotification. A nonzero answer means navigation has used the key, and neither the
            // events nor the default handling see it.
            if (Perform(m.Msg + CN_BASE, m.WParam, m.LParam) != 0) {
                m.Result = 0;
                return;
            }
            if (!DoKeyDown(m)) DefaultHandler(m);
            return;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (!DoKeyUp(m)) DefaultHandler(m);
            return;
        case WM_CHAR:
            if (Perform(CN_CHAR, m.WParam, m.LParam) != 0) {
                m.Result = 0;
                return;
            }
            if (!DoKeyPress(m)) DefaultHandler(m);
            return;
        case WM_SYSCHAR:
            if (Perform(CN_SYSCHAR, m.WParam, m.LParam) != 0) {
                m.Result = 0;
                return;
            }
            DefaultHandler(m);
            return;
        case CN_KEYDOWN:
        case CN_SYSKEYDOWN:
        case CN_CHAR:
        case CN_SYSCHAR: KeyNotification(m); return;
        case CN_KEYUP: m.Result = 0; return;
        case CM_CHILDKEY:
            if (parent_)
                m.Result = parent_->Perform(CM_CHILDKEY, m.WParam, m.LParam);
            else
                m.Result = 0;
            return;
        case CM_DIALOGKEY:
        case CM_DIALOGCHAR:
        case CM_FOCUSCHANGED:
        case QM_GETDEFAULTRESULT: Broadcast(m); return;
        case CM_ENTER: DoEnter(); return;
        case CM_EXIT: DoExit(); return;
        case CM_SHOWINGCHANGED:
            if (handle_)
                SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                             SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                 (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
            return;
        case CM_VISIBLECHANGED:
            if (!visible_ && parent_) {
                // The focus is given up before UpdateControlState hides the window, so it does not
                // stay on a hidden control.
                if (TCustomForm* form = GetParentForm()) form->DefocusControl(this, false);
            }
            UpdateControlState();
            return;
        case CM_ENABLEDCHANGED:
            if (!Enabled() && parent_) {
                if (TCustomForm* form = GetParentForm()) form->DefocusControl(this, false);
            }
            if (handle_ && !IsDesigning()) EnableWindow(handle_, Enabled());
            Invalidate();
            return;
        case CM_COLORCHANGED:
            brush_->SetColor(Color());
            Invalidate();
            NotifyControls(CM_PARENTCOLORCHANGED);
            return;
        case CM_FONTCHANGED:
            if (handle_) DefaultHandler(m);
            Invalidate();
            NotifyControls(CM_PARENTFONTCHANGED);
            return;
        case CM_SHOWHINTCHANGED:
        case CM_PARENTSHOWHINTCHANGED:
            TControl::Dispatch(m);
            NotifyControls(CM_PARENTSHOWHINTCHANGED);
            return;
        case CM_CTL3DCHANGED:
            // The new look needs a new window. The children are told afterwards, and those
            // following their parent recreate theirs in turn.
            if (handle_) RecreateWnd();
            NotifyControls(CM_PARENTCTL3DCHANGED);
            return;
        case CM_PARENTCTL3DCHANGED:
            if (parentCtl3D_ && parent_) {
                SetCtl3D(parent_->Ctl3D());
                // SetCtl3D clears the flag as for an explicit setting; it is set again because the
                // control is still following its parent.
                parentCtl3D_ = true;
            }
            return;
        case CM_RECREATEWND: RecreateWnd(); return;
        case CM_INVALIDATE: Invalidate(); return;
        case CM_CONTROLLISTCHANGE:
        case CM_CONTROLCHANGE: return;
        case QM_DRIVERCOMMAND:
            // Forms alone answer driver commands. For other controls Result stays as it was, so
            // the sender sees the command as not handled. The record belongs to the sender and is
            // filled in place.
            if (auto* form = dynamic_cast<TCustomForm*>(this)) {
                ExecuteDriverCommand(form, *reinterpret_cast<TDriverCommand*>(m.LParam));
                m.Result = 1;
            }
            return;
        default: break;
    }
    TControl::Dispatch(m);
}

void TWinControl::Loaded() {
    TControl::Loaded();
    // Sets the field directly, without CM_CTL3DCHANGED, so loading does not recreate the window.
    // Realign then makes up for the requests AlignControl ignored while loading.
    if (parentCtl3D_ && parent_) ctl3D_ = parent_->Ctl3D();
    Realign();
}

AnsiString TWinControl::GetText() const { return text_; }

// With a window the text travels through WM_SETTEXT, and DefaultHandler stores it in text_;
// setting the field alone would leave the window showing the old text.
void TWinControl::SetTextInternal(const AnsiString& text) {
    if (handle_)
        SendMessage(handle_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    else
        text_ = text;
}

void TWinControl::DefaultHandler(TMessage& m) {
    if (!handle_) {
        TControl::DefaultHandler(m);
        return;
    }
    if (m.Msg == WM_SETTEXT) {
        // The control keeps the text too: it outlives the window.
        const char* text = reinterpret_cast<const char*>(m.LParam);
        text_ = text ? text : "";
    }
    // Answered with 0 here instead of by DefWindowProc, which would pass an unhandled
    // WM_CONTEXTMENU on to the parent window.
    if (m.Msg == WM_CONTEXTMENU || m.Msg == WM_GETDLGCODE) {
        m.Result = 0;
        return;
    }
    m.Result = DefWindowProc(handle_, m.Msg, m.WParam, m.LParam);
}
