// Activation, focus, capture, the key and mouse state, mouse tracking,
// cursors, carets, and the simulated input of the test interface.
#include <algorithm>
#include <cstring>

#include "WinGdiObjects.h"
#include "WinHeadless.h"
#include "WinUser.h"
#include "WinUserWorld.h"

using namespace qwin_user;

namespace qwin_user {

// Finds the window under a screen point and leaves its WM_NCHITTEST answer in hit. A top-level
// window is picked first, then the search goes down through children, then up again past windows
// that answer HTTRANSPARENT. Returns null with hit as HTNOWHERE when no top-level window holds the
// point. It sends messages, so callers must expect window procedures to run and windows to
// disappear during the call.
HWND HitTest(TPoint screen, LRESULT& hit) {
    World& world = W();
    hit = HTNOWHERE;
    Window* w = nullptr;
    // The desktop's children are kept front to back, so the first one that holds the point is the
    // one seen there and the search can stop.
    for (Window* t : world.Desktop->Children) {
        if (!(t->Style & WS_VISIBLE) || (t->Style & WS_MINIMIZE) || t->MessageOnly) continue;
        if (!PtInRect(&t->Rect, screen)) continue;
        // A region is held relative to the window's own top left corner, so the point is shifted
        // by it first. With Rect.Left at 100 and the point at X 130, column 30 is tested.
        if (t->Region && !qwin_gdi::InRects(*t->Region, screen.X - t->Rect.Left, screen.Y - t->Rect.Top)) continue;
        w = t;
        break;
    }
    if (!w) return nullptr;
    // Down through the children whose shape holds the point.
    while (true) {
        const TPoint o = ClientOriginOnScreen(w);
        const TPoint p{screen.X - o.X, screen.Y - o.Y};
        // A point on the frame lies outside the client area, where no child can be, so the descent
        // ends and this window is asked about it.
        if (p.X < 0 || p.Y < 0 || p.X >= w->Client.Width() || p.Y >= w->Client.Height()) break;
        Window* next = nullptr;
        for (Window* c : w->Children) {
            if (!(c->Style & WS_VISIBLE)) continue;
            if (qwin_gdi::InRects(ShapeInParent(c), p.X, p.Y)) {
                next = c;
                break;
            }
        }
        // A disabled child is not entered: the point then belongs to its parent, which gets the
        // hit test instead.
        if (!next || (next->Style & WS_DISABLED)) break;
        w = next;
    }
    while (w) {
        const HWND h = w->Handle;
        hit = Send(w, WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y));
        // The handler may have destroyed the window, so the pointer is fetched again from the
        // handle before it is used.
        w = Lookup(h);
        if (!w) return nullptr;
        // HTTRANSPARENT passes the question to the parent. A top-level window has nobody to pass
        // it to, so its answer stands even when it is HTTRANSPARENT.
        if (hit != HTTRANSPARENT || IsTop(w)) break;
        w = w->Parent;
    }
    return w ? w->Handle : nullptr;
}

// Records which window the mouse is over, and in which part, then ends the leave requests this
// makes untrue. A client request holds only while the mouse is in that window's client area, a
// TME_NONCLIENT one only while it is in the rest. A null window means the mouse is over none,
// which ends every leave request.
void NoteMouse(HWND window, bool inClient) {
    World& w = W();
    const HWND old = w.MouseWindow;
    const bool oldClient = w.MouseInClient;
    w.MouseWindow = window;
    w.MouseInClient = inClient;
    if (old == window && oldClient == inClient) return;
    for (auto it = w.Trackers.begin(); it != w.Trackers.end();) {
        const bool nc = (it->Flags & TME_NONCLIENT) != 0;
        const bool stillIn = it->Window == window && (nc ? !inClient : inClient);
        if ((it->Flags & TME_LEAVE) && !stillIn) {
            Post(it->Window, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
            // A leave request is answered once. The whole tracker goes, including a hover that was
            // still armed on it.
            it = w.Trackers.erase(it);
            continue;
        }
        ++it;
    }
}

// Posts the hover messages whose rest time has run out. It must be called after the clock moves,
// as AdvanceTo does. With a move at 1000 and a HoverTime of 400, the message comes at the first
// check with the clock at 1400 or later.
void CheckHover() {
    World& w = W();
    for (Tracker& t : w.Trackers) {
        if (!t.HoverArmed || t.Window != w.MouseWindow) continue;
        if (w.Clock - w.LastMoveTime < t.HoverTime) continue;
        // Disarmed before posting, so one request gives one hover message. A tracker left with
        // neither a hover nor a leave to wait for is dropped by the erase below.
        t.HoverArmed = false;
        const bool nc = (t.Flags & TME_NONCLIENT) != 0;
        if (nc) {
            Post(t.Window, WM_NCMOUSEHOVER, HTCLIENT, MAKELPARAM(w.Cursor.X, w.Cursor.Y));
        } else {
            TPoint p = w.Cursor;
            ScreenToClient(t.Window, &p);
            Post(t.Window, WM_MOUSEHOVER, 0, MAKELPARAM(p.X, p.Y));
        }
    }
    w.Trackers.erase(std::remove_if(w.Trackers.begin(), w.Trackers.end(),
                                    [](const Tracker& t) { return !(t.Flags & TME_LEAVE) && !t.HoverArmed; }),
                     w.Trackers.end());
}

// Removes the references the shared state holds to a window that is going away: capture, focus,
// activation, caret, last press, clipboard, trackers and timers. The window must still be able to
// take a message, since losing the capture is reported to it.
void WindowGone(Window* gone) {
    World& w = W();
    const HWND h = gone->Handle;
    if (w.Capture == h) {
        // Cleared before the message, so a handler that asks for the capture already sees none.
        w.Capture = nullptr;
        Send(gone, WM_CAPTURECHANGED, 0, 0);
    }
    if (w.Focus == h) w.Focus = nullptr;
    if (w.Active == h) w.Active = nullptr;
    if (w.CaretWindow == h) w.CaretWindow = nullptr;
    if (w.MouseWindow == h) w.MouseWindow = nullptr;
    if (w.LastDownWindow == h) w.LastDownWindow = nullptr;
    if (w.ClipboardOwner == h) w.ClipboardOwner = nullptr;
    if (w.ClipboardOpener == h) w.ClipboardOpener = nullptr;
    w.Trackers.erase(std::remove_if(w.Trackers.begin(), w.Trackers.end(), [&](const Tracker& t) { return t.Window == h; }),
                     w.Trackers.end());
    w.Timers.erase(std::remove_if(w.Timers.begin(), w.Timers.end(), [&](const Timer& t) { return t.Window == h; }),
                   w.Timers.end());
}

// Makes the top-level window of the given one active: the old window is told first, then the order
// is changed, then the new one is told. The steps between messages look windows up again by
// handle, because a handler may destroy either of them. It gives the focus to no window; SetFocus
// does that.
void Activate(Window* top, WPARAM how) {
    World& w = W();
    if (!top) return;
    top = TopOf(top);
    const HWND h = top->Handle;
    if (w.Active == h) return;
    const HWND old = w.Active;
    if (Window* o = Lookup(old)) {
        o->NcActive = false;
        Send(o, WM_NCACTIVATE, 0, 0);
        if (Window* o2 = Lookup(old)) Send(o2, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(h));
        if (Window* f = Lookup(w.Focus))
            if (Window* o3 = Lookup(old); o3 && IsDescendant(o3, f)) {
                // The focus is taken away only when it lies inside the window losing activation,
                // and it is cleared before the message, so the handler finds no focus.
                w.Focus = nullptr;
                Send(f, WM_KILLFOCUS, 0, 0);
            }
    } else if (!old) {
        // Sent only when no window at all was active, that is, when the program itself comes to
        // the front. A change between two of its own windows doesn't send it.
        Send(top, WM_ACTIVATEAPP, 1, 0);
    }
    top = Lookup(h);
    if (!top) return;
    w.Active = h;
    // Brought to the top of the order (its owned windows above it).
    auto& list = w.Desktop->Children;
    list.erase(std::remove(list.begin(), list.end(), top), list.end());
    auto it = list.begin();
    // A window without WS_EX_TOPMOST goes in behind those that have it, so activation can't lift
    // it over them. In a list of T1, T2, A, B, activating B gives T1, T2, B, A.
    if (!(top->ExStyle & WS_EX_TOPMOST))
        while (it != list.end() && ((*it)->ExStyle & WS_EX_TOPMOST)) ++it;
    list.insert(it, top);
    // The owned windows are gathered first because the loop below rearranges the list being
    // searched. Each is put directly in front of the owner, which keeps their order: A, then B,
    // gives A, B, owner.
    std::vector<Window*> owned;
    for (Window* t : list)
        if (t->Owner == top) owned.push_back(t);
    for (Window* o : owned) {
        list.erase(std::remove(list.begin(), list.end(), o), list.end());
        list.insert(std::find(list.begin(), list.end(), top), o);
    }
    top->NcActive = true;
    Send(top, WM_NCACTIVATE, 1, 0);
    if (Window* t2 = Lookup(h))
        Send(t2, WM_ACTIVATE, MAKEWPARAM(static_cast<int>(how), (t2->Style & WS_MINIMIZE) ? 1 : 0),
             reinterpret_cast<LPARAM>(old));
}

// Finds a new active window when the active one is hidden, and does nothing when w is not the
// active one. With a successor, Activate sends all the messages. Without one, the code below sends
// the deactivation itself and ends with WM_ACTIVATEAPP, as the program then has no active window.
void ActivateAfterHide(Window* w) {
    World& world = W();
    if (!w || world.Active != w->Handle) return;
    // The owner when it is shown, else the top shown window, else none.
    Window* next = nullptr;
    if (w->Owner && (w->Owner->Style & WS_VISIBLE) && !w->Owner->Destroying) next = w->Owner;
    if (!next)
        for (Window* t : world.Desktop->Children)
            if (t != w && (t->Style & WS_VISIBLE) && !t->Destroying && !t->MessageOnly && !(t->Style & WS_DISABLED)) {
                next = t;
                break;
            }
    if (next) {
        Activate(next, WA_ACTIVE);
        return;
    }
    const HWND old = world.Active;
    world.Active = nullptr;
    if (Window* o = Lookup(old)) {
        o->NcActive = false;
        Send(o, WM_NCACTIVATE, 0, 0);
        if (Window* o2 = Lookup(old)) Send(o2, WM_ACTIVATE, WA_INACTIVE, 0);
        if (Window* o3 = Lookup(old)) Send(o3, WM_ACTIVATEAPP, 0, 0);
    }
    if (Window* f = Lookup(world.Focus))
        if (IsDescendant(w, f)) {
            world.Focus = nullptr;
            Send(f, WM_KILLFOCUS, 0, 0);
        }
}

}  // namespace qwin_user

HWND SetActiveWindow(HWND window) {
    World& w = W();
    Window* win = Lookup(window);
    const HWND old = w.Active;
    if (!win || win == w.Desktop) return nullptr;
    Activate(win, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return W().Active; }
// SetActiveWindow returns the window that was active before, which is null on success when there
// was none. The second test catches that case, and it relies on the left side having run first.
bool SetForegroundWindow(HWND window) { return SetActiveWindow(window) != nullptr || W().Active == window; }
HWND GetForegroundWindow() { return W().Active; }

// Moves the focus and returns the window that had it on entry. Null only takes the focus away. A
// window in another top-level window has that one activated first, so focus and activation stay
// together.
HWND SetFocus(HWND window) {
    World& w = W();
    const HWND old = w.Focus;
    if (!window) {
        if (Window* o = Lookup(old)) {
            w.Focus = nullptr;
            Send(o, WM_KILLFOCUS, 0, 0);
        }
        return old;
    }
    Window* win = Lookup(window);
    if (!win || win == w.Desktop) return nullptr;
    Window* top = TopOf(win);
    if (top->Handle != w.Active) {
        Activate(top, WA_ACTIVE);
        win = Lookup(window);
        if (!win) return nullptr;
    }
    if (w.Focus == window) return old;
    // Read again because the messages of Activate may have cleared or moved the focus since entry.
    // This value goes into the two focus messages, while the caller still gets the one from entry.
    const HWND before = w.Focus;
    if (Window* o = Lookup(before)) Send(o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The window may have been destroyed while the old one handled WM_KILLFOCUS. The focus must
    // not be set to a dead handle.
    win = Lookup(window);
    if (!win) return old;
    w.Focus = window;
    Send(win, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
    return old;
}

HWND GetFocus() { return W().Focus; }

HWND SetCapture(HWND window) {
    World& w = W();
    const HWND old = w.Capture;
    Window* win = Lookup(window);
    if (!win) return nullptr;
    if (old == window) return old;
    // The new owner is stored before the old one is told, so the old window's handler sees the
    // change as done. A handle that names no window leaves the capture as it was.
    w.Capture = window;
    if (Window* o = Lookup(old)) Send(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

bool ReleaseCapture() {
    World& w = W();
    const HWND old = w.Capture;
    w.Capture = nullptr;
    if (Window* o = Lookup(old)) Send(o, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() { return W().Capture; }

// Answers from Keys, the state as of the last input taken from the queue, so it agrees with the
// message being handled. The low bit is the toggle. A down key gives a negative value: a stored
// 0x81 comes back as 0xFF81.
SHORT GetKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    const BYTE b = W().Keys[virtualKey];
    return static_cast<SHORT>(((b & 0x80) ? 0xFF80 : 0) | (b & 0x01));
}

// Answers from AsyncKeys, which change as soon as input is queued, so a key can be down here while
// GetKeyState doesn't know of it yet.
SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    return (W().AsyncKeys[virtualKey] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

bool GetKeyboardState(BYTE* state) {
    if (!state) return false;
    std::memcpy(state, W().Keys, 256);
    return true;
}

bool SetKeyboardState(const BYTE* state) {
    if (!state) return false;
    std::memcpy(W().Keys, state, 256);
    return true;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
    // A fixed table of scan codes for the keys that matter here.
    static const struct {
        UINT Vk, Scan;
    } kTable[] = {{VK_ESCAPE, 0x01}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F},    {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D},
                  {VK_SHIFT, 0x2A},  {VK_MENU, 0x38}, {VK_SPACE, 0x39},  {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B},
                  {VK_HOME, 0x47},   {VK_UP, 0x48},   {VK_PRIOR, 0x49},  {VK_LEFT, 0x4B},   {VK_RIGHT, 0x4D},
                  {VK_END, 0x4F},    {VK_DOWN, 0x50}, {VK_NEXT, 0x51},   {VK_INSERT, 0x52}, {VK_DELETE, 0x53}};
    // The position is the scan code less 0x10, and the zeros hold the places of keys that are not
    // letters. A is at index 14, so its code is 0x1E. Adding or removing a zero would shift the
    // letters after it.
    static const char kLetters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        for (const auto& e : kTable)
            if (e.Vk == code) return e.Scan;
        // The digit keys run from 1 to 9 and then 0: '1' gives 2, '9' gives 10, and '0' follows
        // with 11 on the next line.
        if (code >= '1' && code <= '9') return code - '1' + 2;
        if (code == '0') return 0x0B;
        for (UINT i = 0; i < sizeof kLetters; ++i)
            if (kLetters[i] && static_cast<UINT>(kLetters[i]) == code) return 0x10 + i;
        return 0;
    case MAPVK_VSC_TO_VK:
        for (const auto& e : kTable)
            if (e.Scan == code) return e.Vk;
        if (code >= 0x10 && code < 0x10 + sizeof kLetters && kLetters[code - 0x10])
            return static_cast<UINT>(kLetters[code - 0x10]);
        return 0;
    case MAPVK_VK_TO_CHAR:
        if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == VK_SPACE) return code;
        return 0;
    default: return 0;
    }
}

// Gives the key for a character in the low byte and the modifiers in the high byte, 1 for shift
// and 2 for control. 'a' gives 0x41, 'A' gives 0x141 and '%' gives 0x135. A character no key makes
// gives -1, which TypeText relies on.
SHORT VkKeyScan(char character) {
    const unsigned char c = static_cast<unsigned char>(character);
    if (c >= 'a' && c <= 'z') return static_cast<SHORT>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<SHORT>(0x100 | c);
    if (c >= '0' && c <= '9') return static_cast<SHORT>(c);
    static const char kShiftedDigits[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (kShiftedDigits[i] == character) return static_cast<SHORT>(0x100 | ('0' + i));
    static const struct {
        char Plain, Shifted;
        int Vk;
    } kOem[] = {{';', ':', VK_OEM_1},      {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
                {'-', '_', VK_OEM_MINUS},  {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
                {'`', '~', 0xC0},          {'[', '{', 0xDB},          {'\\', '|', 0xDC},
                {']', '}', 0xDD},          {'\'', '"', 0xDE}};
    for (const auto& e : kOem) {
        if (e.Plain == character) return static_cast<SHORT>(e.Vk);
        if (e.Shifted == character) return static_cast<SHORT>(0x100 | e.Vk);
    }
    switch (c) {
    case ' ': return VK_SPACE;
    case '\r': return VK_RETURN;
    // A line feed is Ctrl with Return, the same pair that KeyChar turns back into character 10.
    case '\n': return static_cast<SHORT>(0x200 | VK_RETURN);
    case '\t': return VK_TAB;
    case 8: return VK_BACK;
    case 27: return VK_ESCAPE;
    default: return -1;
    }
}

bool GetCursorPos(TPoint* point) {
    if (!point) return false;
    *point = W().Cursor;
    return true;
}

bool SetCursorPos(int x, int y) {
    // Goes through the simulated input, so the cursor position changes at once and a WM_MOUSEMOVE
    // is queued as for a real move.
    headless::MouseMoveScreen(x, y);
    return true;
}

bool ClipCursor(const TRect*) { return true; }
UINT GetDoubleClickTime() { return 500; }
bool SwapMouseButton(bool) { return false; }

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id < IDC_ARROW || id > IDC_HELP) return nullptr;
    // Stable handles of their own range: the identifier shifted.
    return reinterpret_cast<HCURSOR>(0x50000 + id * 4);
}

HCURSOR SetCursor(HCURSOR cursor) {
    World& w = W();
    const HCURSOR old = w.CurrentCursor;
    w.CurrentCursor = cursor;
    return old;
}

HCURSOR GetCursor() { return W().CurrentCursor; }
int ShowCursor(bool show) { return W().CursorCount += show ? 1 : -1; }

// Asks for, cancels or reports leave and hover messages. A window can have two trackers, one for
// its client area and one for the rest, and a new request updates the matching one. NoteMouse and
// CheckHover later answer them.
bool TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track) return false;
    World& w = W();
    const bool nc = (track->dwFlags & TME_NONCLIENT) != 0;
    if (track->dwFlags & TME_QUERY) {
        track->dwFlags = 0;
        track->hwndTrack = nullptr;
        // Only the first tracker is reported, as the structure has room for one. With none, the
        // flags and the window stay zero.
        for (const Tracker& t : w.Trackers) {
            track->dwFlags = t.Flags | (t.HoverArmed ? TME_HOVER : 0);
            track->hwndTrack = t.Window;
            track->dwHoverTime = t.HoverTime;
            break;
        }
        return true;
    }
    if (!Lookup(track->hwndTrack)) return false;
    auto same = [&](const Tracker& t) { return t.Window == track->hwndTrack && ((t.Flags & TME_NONCLIENT) != 0) == nc; };
    if (track->dwFlags & TME_CANCEL) {
        for (Tracker& t : w.Trackers)
            if (same(t)) {
                if (track->dwFlags & TME_LEAVE) t.Flags &= ~TME_LEAVE;
                if (track->dwFlags & TME_HOVER) t.HoverArmed = false;
            }
        w.Trackers.erase(std::remove_if(w.Trackers.begin(), w.Trackers.end(),
                                        [](const Tracker& t) { return !(t.Flags & TME_LEAVE) && !t.HoverArmed; }),
                         w.Trackers.end());
        return true;
    }
    const bool over = w.MouseWindow == track->hwndTrack && (nc ? !w.MouseInClient : w.MouseInClient);
    // The mouse is already outside, so no later move could cause the leave and it is posted now.
    // Only a hover asked for in the same call is still worth storing.
    if ((track->dwFlags & TME_LEAVE) && !over) {
        Post(track->hwndTrack, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        if (!(track->dwFlags & TME_HOVER)) return true;
    }
    Tracker* t = nullptr;
    for (Tracker& e : w.Trackers)
        if (same(e)) t = &e;
    if (!t) {
        w.Trackers.push_back(Tracker{track->hwndTrack, 0, 400, false});
        t = &w.Trackers.back();
    }
    t->Flags = track->dwFlags & (TME_LEAVE | TME_NONCLIENT);
    if (!over) t->Flags &= ~TME_LEAVE;  // already answered above
    if (track->dwFlags & TME_HOVER) {
        t->HoverArmed = true;
        t->HoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        // The rest time counts from the request, not from an earlier move. Without this a mouse
        // that had long been still would hover at the next check.
        w.LastMoveTime = w.Clock;
    }
    // Drops a tracker that waits for nothing, such as one made by a request with neither flag. The
    // pointer t is not valid after this.
    if (!(t->Flags & TME_LEAVE) && !t->HoverArmed)
        w.Trackers.erase(std::remove_if(w.Trackers.begin(), w.Trackers.end(),
                                        [](const Tracker& e) { return !(e.Flags & TME_LEAVE) && !e.HoverArmed; }),
                         w.Trackers.end());
    return true;
}

// ---------------------------------------------------------------------------
// Carets

bool CreateCaret(HWND window, HBITMAP bitmap, int width, int height) {
    World& w = W();
    if (!Lookup(window)) return false;
    w.CaretWindow = window;
    w.CaretPos = TPoint{};
    int cw = width, ch = height;
    // A bitmap sets the size and the given width and height are ignored. A side that is zero takes
    // the thickness of a window border.
    if (qwin_gdi::GdiBitmap* b = qwin_gdi::LookupBitmap(bitmap)) {
        cw = b->Width;
        ch = b->Height;
    }
    w.CaretSize = TSize{cw ? cw : GetSystemMetrics(SM_CXBORDER), ch ? ch : GetSystemMetrics(SM_CYBORDER)};
    // CaretHidden counts hides, and the caret shows at zero. A new caret starts at 1 and needs one
    // ShowCaret. After two more calls of HideCaret it needs three, while extra calls of ShowCaret
    // are not saved up.
    w.CaretHidden = 1;
    return true;
}

bool DestroyCaret() {
    World& w = W();
    if (!w.CaretWindow) return false;
    w.CaretWindow = nullptr;
    w.CaretHidden = 1;
    return true;
}

bool ShowCaret(HWND window) {
    World& w = W();
    if (!w.CaretWindow || (window && window != w.CaretWindow)) return false;
    if (w.CaretHidden > 0) --w.CaretHidden;
    return true;
}

bool HideCaret(HWND window) {
    World& w = W();
    if (!w.CaretWindow || (window && window != w.CaretWindow)) return false;
    ++w.CaretHidden;
    return true;
}

bool SetCaretPos(int x, int y) {
    World& w = W();
    if (!w.CaretWindow) return false;
    w.CaretPos = TPoint{x, y};
    return true;
}

bool GetCaretPos(TPoint* point) {
    World& w = W();
    if (!point) return false;
    *point = w.CaretPos;
    return w.CaretWindow != nullptr;
}

UINT GetCaretBlinkTime() { return W().CaretBlink; }
bool SetCaretBlinkTime(UINT milliseconds) {
    W().CaretBlink = milliseconds;
    return true;
}

// ---------------------------------------------------------------------------
// Simulated input

namespace headless {

namespace {

// Builds the button and modifier flags from the state at queueing time, so each queued event
// carries the flags that held when it was made and not when it is read.
WPARAM MouseKeys() {
    const BYTE* k = W().AsyncKeys;
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

void AsyncKey(int vk, bool down) {
    BYTE* k = W().AsyncKeys;
    if (vk <= 0 || vk > 255) return;
    if (down)
        k[vk] |= 0x80;
    else
        k[vk] &= static_cast<BYTE>(~0x80);
}

TPoint ToScreen(HWND window, int x, int y) {
    TPoint p{x, y};
    if (window) ClientToScreen(window, &p);
    return p;
}

UINT ButtonBase(MouseButton b, bool up) {
    switch (b) {
    case MouseButton::Left: return up ? WM_LBUTTONUP : WM_LBUTTONDOWN;
    case MouseButton::Right: return up ? WM_RBUTTONUP : WM_RBUTTONDOWN;
    case MouseButton::Middle: return up ? WM_MBUTTONUP : WM_MBUTTONDOWN;
    }
    return WM_LBUTTONDOWN;
}

// Queues one mouse event stamped with the present clock and moves the cursor at once. No window is
// chosen here: ConvertInput does that when the event is read, so windows may still move or close
// in between.
void QueueMouse(TPoint screen, UINT base, bool noDouble = false) {
    World& w = W();
    w.Cursor = screen;
    RawInput in;
    in.What = RawInput::Kind::Mouse;
    in.Base = base;
    in.Screen = screen;
    in.Time = w.Clock;
    in.NoDoubleClick = noDouble;
    if (base == WM_LBUTTONDOWN || base == WM_RBUTTONDOWN || base == WM_MBUTTONDOWN)
        AsyncKey(base == WM_LBUTTONDOWN ? VK_LBUTTON : base == WM_RBUTTONDOWN ? VK_RBUTTON : VK_MBUTTON, true);
    if (base == WM_LBUTTONUP || base == WM_RBUTTONUP || base == WM_MBUTTONUP)
        AsyncKey(base == WM_LBUTTONUP ? VK_LBUTTON : base == WM_RBUTTONUP ? VK_RBUTTON : VK_MBUTTON, false);
    // Taken after the button state is changed: a left press carries MK_LBUTTON itself, and its
    // release no longer does.
    in.Keys = MouseKeys();
    w.Input.push_back(in);
}

void QueueKey(int vk, bool up) {
    World& w = W();
    // Read before the state changes, since a press counts as a repeat when the key was already
    // down.
    const bool wasDown = (w.AsyncKeys[vk & 0xFF] & 0x80) != 0;
    AsyncKey(vk, !up);
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) AsyncKey(VK_SHIFT, !up);
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) AsyncKey(VK_CONTROL, !up);
    if (vk == VK_LMENU || vk == VK_RMENU) AsyncKey(VK_MENU, !up);
    RawInput in;
    in.What = RawInput::Kind::Key;
    in.Vk = vk;
    in.Up = up;
    in.Repeat = !up && wasDown;
    // Read after the change, so pressing Alt is itself marked Alt, but releasing it is not.
    // ConvertInput has a special case for VK_MENU for this reason.
    in.Alt = (w.AsyncKeys[VK_MENU] & 0x80) != 0;
    in.Ctrl = (w.AsyncKeys[VK_CONTROL] & 0x80) != 0;
    in.Time = w.Clock;
    in.Screen = w.Cursor;
    w.Input.push_back(in);
}

// Releases run in the reverse order of the presses, so a key sent between the two calls sees the
// modifiers held around it like nested brackets.
void Modifiers(uint32_t modifiers, bool up) {
    if (!up) {
        if (modifiers & kShift) QueueKey(VK_SHIFT, false);
        if (modifiers & kCtrl) QueueKey(VK_CONTROL, false);
        if (modifiers & kAlt) QueueKey(VK_MENU, false);
    } else {
        if (modifiers & kAlt) QueueKey(VK_MENU, true);
        if (modifiers & kCtrl) QueueKey(VK_CONTROL, true);
        if (modifiers & kShift) QueueKey(VK_SHIFT, true);
    }
}

}  // namespace

void MouseMove(HWND window, int x, int y) { QueueMouse(ToScreen(window, x, y), WM_MOUSEMOVE); }
void MouseMoveScreen(int x, int y) { QueueMouse(TPoint{x, y}, WM_MOUSEMOVE); }

void MouseDown(HWND window, int x, int y, MouseButton button) {
    QueueMouse(ToScreen(window, x, y), ButtonBase(button, false));
}

void MouseUp(HWND window, int x, int y, MouseButton button) {
    QueueMouse(ToScreen(window, x, y), ButtonBase(button, true));
}

void Click(HWND window, int x, int y, MouseButton button, uint32_t modifiers) {
    const TPoint p = ToScreen(window, x, y);
    Modifiers(modifiers, false);
    QueueMouse(p, WM_MOUSEMOVE);
    // The press is marked so that it can't become a double click, however soon after another one
    // it comes. Two calls of Click are two single clicks, and a real double click needs
    // DoubleClick.
    QueueMouse(p, ButtonBase(button, false), true);
    QueueMouse(p, ButtonBase(button, true));
    Modifiers(modifiers, true);
}

void DoubleClick(HWND window, int x, int y, MouseButton button) {
    // The first press arms the detection without being a double click
    // itself; the second becomes the double-click message for classes that
    // ask for them.
    const TPoint p = ToScreen(window, x, y);
    QueueMouse(p, WM_MOUSEMOVE);
    QueueMouse(p, ButtonBase(button, false), true);
    QueueMouse(p, ButtonBase(button, true));
    QueueMouse(p, ButtonBase(button, false));
    QueueMouse(p, ButtonBase(button, true));
}

void MouseWheel(int delta) {
    World& w = W();
    RawInput in;
    in.What = RawInput::Kind::Wheel;
    in.Delta = delta;
    in.Screen = w.Cursor;
    in.Keys = MouseKeys();
    in.Time = w.Clock;
    w.Input.push_back(in);
}

void KeyDown(int virtualKey) { QueueKey(virtualKey, false); }
void KeyUp(int virtualKey) { QueueKey(virtualKey, true); }

void PressKey(int virtualKey, uint32_t modifiers) {
    Modifiers(modifiers, false);
    QueueKey(virtualKey, false);
    QueueKey(virtualKey, true);
    Modifiers(modifiers, true);
}

// Types each character as the key presses that make it on the keyboard layout of VkKeyScan. A
// character without a key is queued directly as a character, so it gives a WM_CHAR but no key
// messages.
void TypeText(const std::string& text) {
    World& w = W();
    for (char c : text) {
        const SHORT scan = VkKeyScan(c);
        if (scan == -1) {
            RawInput in;
            in.What = RawInput::Kind::Char;
            in.Char = static_cast<unsigned char>(c);
            in.Time = w.Clock;
            w.Input.push_back(in);
            continue;
        }
        uint32_t mods = 0;
        if (scan & 0x100) mods |= kShift;
        if (scan & 0x200) mods |= kCtrl;
        // The modifiers are pressed and released anew for each character: "AB" gives shift down,
        // A, shift up, shift down, B, shift up.
        PressKey(scan & 0xFF, mods);
    }
}

}  // namespace headless
