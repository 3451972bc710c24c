// Sending and posting, the queue, hooks, timers and the virtual clock.
#include <algorithm>
#include <cstring>

#include "WinGdiObjects.h"
#include "WinHeadless.h"
#include "WinUser.h"
#include "WinUserWorld.h"

using namespace qwin_user;

namespace qwin_user {

bool HasHooks(int kind) {
    for (const Hook& h : W().Hooks)
        if (h.Kind == kind && !h.Removed) return true;
    return false;
}

namespace {

// The newest live hook of the kind older than the given position.
int NextHookIndex(int kind, int before) {
    const auto& hooks = W().Hooks;
    for (int i = std::min(before, static_cast<int>(hooks.size())) - 1; i >= 0; --i)
        if (hooks[static_cast<size_t>(i)].Kind == kind && !hooks[static_cast<size_t>(i)].Removed) return i;
    return -1;
}

// While one of these is alive, hooks that are taken out are only marked, so the positions used by
// running hook calls stay right. The marked ones are erased when the outermost call ends.
struct HookDepthGuard {
    HookDepthGuard() { ++W().HookDepth; }
    ~HookDepthGuard() {
        World& w = W();
        if (--w.HookDepth == 0)
            w.Hooks.erase(std::remove_if(w.Hooks.begin(), w.Hooks.end(), [](const Hook& h) { return h.Removed; }),
                          w.Hooks.end());
    }
};

}  // namespace

// Calls only the newest hook of the kind. Older ones run when that procedure passes the call on
// with CallNextHookEx. The answer is 0 when there is no hook, which callers read as permission to
// go on.
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
    const int i = NextHookIndex(kind, static_cast<int>(W().Hooks.size()));
    if (i < 0) return 0;
    HookDepthGuard guard;
    // Copied, because the procedure may install another hook and the list may then move in memory.
    const Hook h = W().Hooks[static_cast<size_t>(i)];
    return h.Proc ? h.Proc(code, wParam, lParam) : 0;
}

// The way window procedures are called for sent messages, with hooks before and after. It runs the
// procedure at once, without the queue. The caller's Window pointer may be dead afterwards, so
// callers keep the handle and look it up again.
LRESULT Send(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!w) return 0;
    const HWND h = w->Handle;
    if (HasHooks(WH_CALLWNDPROC)) {
        CWPSTRUCT cwp{lParam, wParam, message, h};
        CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
        w = Lookup(h);
        if (!w) return 0;
    }
    WNDPROC proc = w->Proc;
    const LRESULT r = proc ? proc(h, message, wParam, lParam) : DefWindowProc(h, message, wParam, lParam);
    // The window may have been destroyed by its procedure, so from here on only the saved handle
    // is used.
    if (HasHooks(WH_CALLWNDPROCRET)) {
        CWPRETSTRUCT ret{r, lParam, wParam, message, h};
        CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 1, reinterpret_cast<LPARAM>(&ret));
    }
    return r;
}

// The clock and cursor are stored as they are now, so a message read later still shows when and
// where it was posted.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    World& w = W();
    w.Posted.push_back(MSG{window, message, wParam, lParam, w.Clock, w.Cursor});
}

// Takes out the posted messages and timers of one window. Queued raw input needs no such step, as
// it is given a window only when it is read.
void RemoveMessagesFor(HWND window) {
    World& w = W();
    w.Posted.erase(std::remove_if(w.Posted.begin(), w.Posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
                   w.Posted.end());
    w.Timers.erase(std::remove_if(w.Timers.begin(), w.Timers.end(), [&](const Timer& t) { return t.Window == window; }),
                   w.Timers.end());
}

bool NeedsPaint(const Window* w) { return !w->Update.empty() || w->InternalPaint || w->NcDirty; }

}  // namespace qwin_user

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        // The handles are copied first because a handler may create, destroy or reorder windows
        // during the loop. A window destroyed on the way is looked up as null, and Send then does
        // nothing.
        std::vector<HWND> tops;
        for (Window* t : W().Desktop->Children) tops.push_back(t->Handle);
        for (HWND t : tops) Send(Lookup(t), message, wParam, lParam);
        return 0;
    }
    return Send(Lookup(window), message, wParam, lParam);
}

bool SendNotifyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != HWND_BROADCAST && !Lookup(window)) return false;
    SendMessage(window, message, wParam, lParam);
    return true;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == HWND_BROADCAST) {
        for (Window* t : W().Desktop->Children) Post(t->Handle, message, wParam, lParam);
        return true;
    }
    if (window && !Lookup(window)) return false;
    Post(window, message, wParam, lParam);
    return true;
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (threadId != GetCurrentThreadId()) return false;
    Post(nullptr, message, wParam, lParam);
    return true;
}

void PostQuitMessage(int exitCode) {
    World& w = W();
    // Kept as a flag and not as a queued message, so PeekMessage hands it out only after the
    // matching posted messages and input. A second call before that replaces the exit code.
    w.QuitPending = true;
    w.QuitCode = exitCode;
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!procedure) return 0;
    return procedure(window, message, wParam, lParam);
}

namespace {

bool IsMouseMessage(UINT m) {
    // WM_NCMBUTTONUP + 1 is the double-click message of the middle button, the last one in the
    // non-client range.
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONUP + 1);
}

// A null filter lets all messages through, -1 only those without a window, and a handle those for
// that window and its children.
bool MatchesWindow(HWND filter, HWND target) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
    return target == filter || IsChild(filter, target);
}

bool MatchesRange(UINT min, UINT max, UINT m) { return (min == 0 && max == 0) || (m >= min && m <= max); }

void SetKeyDown(BYTE* keys, int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    if (down) {
        // The toggle bit flips only when the key goes from up to down, so a held key that repeats
        // doesn't flip it. Caps Lock from 0x00 goes to 0x81 when pressed, 0x01 when released, 0x80
        // at the next press and 0x00 at the end.
        if (!(keys[vk] & 0x80)) keys[vk] ^= 0x01;
        keys[vk] |= 0x80;
    } else {
        keys[vk] &= static_cast<BYTE>(~0x80);
    }
}

// Brings the key table up to date with one event. A plain shift, control or Alt also sets its left
// key, and a left or right one sets the plain one. A key set twice here is harmless: its down bit
// is already on, so the toggle doesn't flip back.
void UpdateKeys(BYTE* keys, const RawInput& in) {
    if (in.What == RawInput::Kind::Key) {
        SetKeyDown(keys, in.Vk, !in.Up);
        if (in.Vk == VK_SHIFT || in.Vk == VK_LSHIFT || in.Vk == VK_RSHIFT) {
            SetKeyDown(keys, VK_SHIFT, !in.Up);
            SetKeyDown(keys, in.Vk == VK_RSHIFT ? VK_RSHIFT : VK_LSHIFT, !in.Up);
        } else if (in.Vk == VK_CONTROL || in.Vk == VK_LCONTROL || in.Vk == VK_RCONTROL) {
            SetKeyDown(keys, VK_CONTROL, !in.Up);
            SetKeyDown(keys, in.Vk == VK_RCONTROL ? VK_RCONTROL : VK_LCONTROL, !in.Up);
        } else if (in.Vk == VK_MENU || in.Vk == VK_LMENU || in.Vk == VK_RMENU) {
            SetKeyDown(keys, VK_MENU, !in.Up);
            SetKeyDown(keys, in.Vk == VK_RMENU ? VK_RMENU : VK_LMENU, !in.Up);
        }
    } else if (in.What == RawInput::Kind::Mouse) {
        switch (in.Base) {
        case WM_LBUTTONDOWN: SetKeyDown(keys, VK_LBUTTON, true); break;
        case WM_LBUTTONUP: SetKeyDown(keys, VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN: SetKeyDown(keys, VK_RBUTTON, true); break;
        case WM_RBUTTONUP: SetKeyDown(keys, VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN: SetKeyDown(keys, VK_MBUTTON, true); break;
        case WM_MBUTTONUP: SetKeyDown(keys, VK_MBUTTON, false); break;
        default: break;
        }
    }
}

bool IsButtonDown(UINT base) { return base == WM_LBUTTONDOWN || base == WM_RBUTTONDOWN || base == WM_MBUTTONDOWN; }

// Turns queued input into the message it makes now. Answers false when it
// reaches no window (it is then thrown away when taken).
bool ConvertInput(const RawInput& in, MSG& m, LRESULT& hit, bool& isDouble) {
    World& w = W();
    isDouble = false;
    // With the capture held no hit test is made, so this value stays and the message is a client
    // one, even for a point outside the window. Its coordinates may then be negative.
    hit = HTCLIENT;
    m = MSG{nullptr, 0, 0, 0, in.Time, in.Screen};
    switch (in.What) {
    case RawInput::Kind::Key: {
        HWND target = w.Focus;
        bool sys = in.Alt && !in.Ctrl;
        // Without a focus window the key goes to the active window, and as a system key, whether
        // Alt is down or not.
        if (!target) {
            target = w.Active;
            sys = true;
        }
        if (!target || !Lookup(target)) return false;
        // F10 is a system key by itself. The release of Alt arrives without the Alt mark, so it is
        // made a system key here unless Ctrl is held.
        if (in.Vk == VK_F10 || in.Vk == VK_MENU) sys = sys || in.Vk == VK_F10 || !in.Ctrl;
        m.hwnd = target;
        m.message = in.Up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
        m.wParam = static_cast<WPARAM>(in.Vk);
        const UINT scan = MapVirtualKey(static_cast<UINT>(in.Vk), MAPVK_VK_TO_VSC);
        // Bits 0 to 15 are the repeat count and the scan code starts at bit 16. Return, with scan
        // code 0x1C, gives 0x001C0001 when pressed and 0xC01C0001 when released.
        uint32_t l = 1 | (scan << 16);
        if (in.Alt) l |= 1u << 29;
        if (in.Up) l |= 3u << 30;
        else if (in.Repeat) l |= 1u << 30;
        // The signed step in between spreads bit 31 over a wider LPARAM, so a key release has a
        // negative lParam.
        m.lParam = static_cast<LPARAM>(static_cast<int32_t>(l));
        return true;
    }
    case RawInput::Kind::Char: {
        HWND target = w.Focus ? w.Focus : w.Active;
        if (!target || !Lookup(target)) return false;
        m.hwnd = target;
        m.message = WM_CHAR;
        m.wParam = in.Char;
        m.lParam = 1;
        return true;
    }
    case RawInput::Kind::Wheel: {
        HWND target = w.Focus ? w.Focus : w.Active;
        if (!target || !Lookup(target)) return false;
        m.hwnd = target;
        m.message = WM_MOUSEWHEEL;
        m.wParam = MAKEWPARAM(static_cast<int>(in.Keys), in.Delta);
        m.lParam = MAKELPARAM(in.Screen.X, in.Screen.Y);
        return true;
    }
    case RawInput::Kind::Mouse: break;
    }
    Window* target = nullptr;
    if (Window* c = Lookup(w.Capture)) {
        target = c;
    } else {
        target = Lookup(HitTest(in.Screen, hit));
        if (!target) return false;
        if (hit == HTERROR || hit == HTNOWHERE) {
            if (hit == HTERROR) return false;
        }
        // Disabled windows (or a disabled top-level window) take no mouse input.
        for (Window* a = target; a && a != w.Desktop; a = a->Parent)
            if (a->Style & WS_DISABLED) return false;
    }
    m.hwnd = target->Handle;
    UINT msg = in.Base;
    // A second press counts as a double click only for a class with CS_DBLCLKS, on the same window
    // with the same button, in time and close enough. The size is halved because it spans both
    // sides of the first press: a width of 4 allows 2 pixels each way.
    if (IsButtonDown(in.Base) && !in.NoDoubleClick && target->Class && (target->Class->Info.style & CS_DBLCLKS) &&
        w.LastDownWindow == target->Handle && w.LastDownMsg == in.Base &&
        in.Time - w.LastDownTime <= GetDoubleClickTime() &&
        std::abs(in.Screen.X - w.LastDownPt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(in.Screen.Y - w.LastDownPt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
        msg += 2;  // the double-click message of the button
        isDouble = true;
    }
    if (hit == HTCLIENT) {
        const TPoint o = ClientOriginOnScreen(target);
        m.message = msg;
        m.wParam = in.Keys;
        m.lParam = MAKELPARAM(in.Screen.X - o.X, in.Screen.Y - o.Y);
    } else {
        // The non-client messages follow the same order as the client ones, so the distance from
        // the move message carries over. WM_LBUTTONDOWN, one after WM_MOUSEMOVE, becomes
        // WM_NCLBUTTONDOWN, one after WM_NCMOUSEMOVE.
        m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELPARAM(in.Screen.X, in.Screen.Y);
    }
    return true;
}

// What happens when input is taken from the queue. Answers false when the
// message is eaten (activation that eats, a hook that throws it away).
bool CommitInput(const RawInput& in, MSG& m, LRESULT hit, bool isDouble) {
    World& w = W();
    // Done before any hook or window procedure runs, so GetKeyState, GetMessageTime and
    // GetMessagePos already fit this message inside them.
    UpdateKeys(w.Keys, in);
    w.MessageTime = in.Time;
    w.MessagePos = in.Screen;
    if (in.What != RawInput::Kind::Mouse) {
        if (HasHooks(WH_KEYBOARD) && in.What == RawInput::Kind::Key)
            if (CallHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam) != 0) return false;
        return true;
    }
    Window* target = Lookup(m.hwnd);
    if (!target) return false;
    const bool captured = w.Capture == m.hwnd;
    NoteMouse(m.hwnd, hit == HTCLIENT);
    if (in.Base == WM_MOUSEMOVE) w.LastMoveTime = in.Time;
    if (IsButtonDown(in.Base)) {
        if (isDouble) {
            // Forgets the press after a double click, so a third quick press starts a new pair and
            // is not a second double click.
            w.LastDownWindow = nullptr;
        } else {
            w.LastDownWindow = m.hwnd;
            w.LastDownMsg = in.Base;
            w.LastDownTime = in.Time;
            w.LastDownPt = in.Screen;
        }
    }
    if (HasHooks(WH_MOUSE)) {
        MOUSEHOOKSTRUCT mh{in.Screen, m.hwnd, static_cast<UINT>(hit), 0};
        if (CallHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh)) != 0) return false;
        target = Lookup(m.hwnd);
        if (!target) return false;
    }
    // While the mouse is captured the window isn't asked to set the cursor, so its shape stays the
    // same during a drag.
    if (!captured) {
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
             MAKELPARAM(static_cast<int>(hit), static_cast<int>(m.message)));
        target = Lookup(m.hwnd);
        if (!target) return false;
    }
    if (IsButtonDown(in.Base)) {
        Window* top = TopOf(target);
        // A press in a window that isn't active asks it first. The answer decides two separate
        // things: whether to activate, and whether the press is still delivered.
        if (top && top->Handle != w.Active) {
            const LRESULT r = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->Handle),
                                   MAKELPARAM(static_cast<int>(hit), static_cast<int>(m.message)));
            if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) {
                if (Window* t2 = Lookup(top->Handle)) Activate(t2, WA_CLICKACTIVE);
            }
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
            if (!Lookup(m.hwnd)) return false;
        }
    }
    return true;
}

// Paint messages: the first window (parents first) that needs painting.
Window* FindPaint(Window* w, HWND filter) {
    for (Window* c : w->Children) {
        if (!PaintVisible(c)) continue;
        if (NeedsPaint(c) && MatchesWindow(filter, c->Handle)) return c;
        if (Window* f = FindPaint(c, filter)) return f;
    }
    return nullptr;
}

}  // namespace

// Looks for one message in a fixed order: posted, input, quit, paint, timers. A timer is therefore
// seen only when nothing before it matches. Without PM_REMOVE the message stays where it is,
// though hooks and hit tests still run.
bool PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    World& w = W();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    // The message is passed by value so that a WH_GETMESSAGE hook can change it before the caller
    // gets its copy.
    auto deliver = [&](MSG m) {
        if (HasHooks(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE,
                                                reinterpret_cast<LPARAM>(&m));
        if (message) *message = m;
        // A message other than a timer or a paint counts as real progress and restarts the limit
        // that Wait puts on moving the clock.
        if (m.message != WM_TIMER && m.message != WM_PAINT) w.IdleAdvances = 0;
        return true;
    };
    // Posted messages.
    for (auto it = w.Posted.begin(); it != w.Posted.end(); ++it) {
        if (!MatchesWindow(window, it->hwnd) || !MatchesRange(filterMin, filterMax, it->message)) continue;
        MSG m = *it;
        if (remove) w.Posted.erase(it);
        return deliver(m);
    }
    // Input.
    for (size_t i = 0; i < w.Input.size();) {
        // Copied because the conversion sends WM_NCHITTEST, and a handler may queue more input or
        // read the queue itself.
        const RawInput in = w.Input[i];
        MSG m;
        LRESULT hit;
        bool isDouble;
        if (!ConvertInput(in, m, hit, isDouble)) {
            if (remove) {
                // Input that reaches no window is thrown away, but it still counts for the key
                // state. Otherwise a button released outside the windows would seem held for ever.
                UpdateKeys(w.Keys, in);
                if (in.What == RawInput::Kind::Mouse) NoteMouse(nullptr, false);
                w.Input.erase(w.Input.begin() + static_cast<long>(i));
                continue;
            }
            ++i;
            continue;
        }
        if (!MatchesWindow(window, m.hwnd) || !MatchesRange(filterMin, filterMax, m.message)) {
            ++i;
            continue;
        }
        if (!remove) {
            if (IsMouseMessage(m.message) && HasHooks(WH_MOUSE)) {
                MOUSEHOOKSTRUCT mh{in.Screen, m.hwnd, static_cast<UINT>(hit), 0};
                CallHooks(WH_MOUSE, HC_NOREMOVE, m.message, reinterpret_cast<LPARAM>(&mh));
            }
            if (in.What == RawInput::Kind::Key && HasHooks(WH_KEYBOARD))
                CallHooks(WH_KEYBOARD, HC_NOREMOVE, m.wParam, m.lParam);
            return deliver(m);
        }
        w.Input.erase(w.Input.begin() + static_cast<long>(i));
        // The event is already out of the queue, so when a hook or an activation eats it the loop
        // goes on with the next one, which is now at the same index.
        if (!CommitInput(in, m, hit, isDouble)) continue;
        return deliver(m);
    }
    // The quit message.
    if (w.QuitPending && MatchesRange(filterMin, filterMax, WM_QUIT)) {
        MSG m{nullptr, WM_QUIT, static_cast<WPARAM>(w.QuitCode), 0, w.Clock, w.Cursor};
        if (remove) w.QuitPending = false;
        return deliver(m);
    }
    // Painting.
    if (MatchesRange(filterMin, filterMax, WM_PAINT)) {
        while (Window* p = FindPaint(w.Desktop, window == reinterpret_cast<HWND>(-1) ? nullptr : window)) {
            if (window == reinterpret_cast<HWND>(-1)) break;
            if (p->Update.empty() && !p->InternalPaint) {
                // Only the frame: it is painted at once.
                if (!remove) break;
                // Cleared before the message is sent, so that FindPaint doesn't return the same
                // frame again and the loop moves on.
                p->NcDirty = false;
                Send(p, WM_NCPAINT, 1, 0);
                continue;
            }
            // Nothing is marked as done here: a paint message comes back at each call until the
            // window's update area and its internal flag are cleared. DispatchMessage makes sure
            // that happens.
            return deliver(MSG{p->Handle, WM_PAINT, 0, 0, w.Clock, w.Cursor});
        }
    }
    // Timers.
    if (MatchesRange(filterMin, filterMax, WM_TIMER)) {
        for (Timer& t : w.Timers) {
            if (!t.Pending || !MatchesWindow(window, t.Window)) continue;
            if (window == reinterpret_cast<HWND>(-1) && t.Window) continue;
            MSG m{t.Window, WM_TIMER, t.Id, reinterpret_cast<LPARAM>(t.Proc), w.Clock, w.Cursor};
            // Pending is a flag and not a count, so a timer that ran out several times since the
            // last look gives a single WM_TIMER.
            if (remove) t.Pending = false;
            return deliver(m);
        }
    }
    return false;
}

namespace {

// The wait of GetMessage: answers true when something may have arrived.
bool Wait() {
    World& w = W();
    if (w.Idle && w.Idle(w.IdleData)) return true;
    if (!w.Timers.empty() && w.IdleAdvances < 10000) {
        DWORD next = w.Timers.front().Due;
        for (const Timer& t : w.Timers) next = std::min(next, t.Due);
        ++w.IdleAdvances;
        // Without dispatching: the timers are only marked as run out, and the caller's own loop
        // then fetches them. The larger value keeps the clock from going back when a timer is
        // overdue.
        AdvanceTo(std::max(next, w.Clock), false);
        return true;
    }
    return false;
}

}  // namespace

bool GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
    while (true) {
        MSG m;
        if (PeekMessage(&m, window, filterMin, filterMax, PM_REMOVE)) {
            if (message) *message = m;
            return m.message != WM_QUIT;
        }
        if (!Wait()) {
            World& w = W();
            // Nothing can arrive any more, so a quit message is made up to end the caller's loop
            // where it would otherwise hang. Starved counts these cases and tells them apart from
            // a real PostQuitMessage.
            ++w.Starved;
            if (message) *message = MSG{nullptr, WM_QUIT, 0, 0, w.Clock, w.Cursor};
            return false;
        }
    }
}

bool WaitMessage() {
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) return true;
    if (!Wait()) {
        ++W().Starved;
        return false;
    }
    return true;
}

namespace {

// The character a key makes with the shift state (US layout); 0: none.
uint32_t KeyChar(int vk, bool shift, bool ctrl, bool alt, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control characters 1 to 26, so Ctrl+C gives 3. Ctrl and Alt
        // together don't count as control here.
        if (ctrl && !alt) return static_cast<uint32_t>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other out: either one alone gives a capital, both or
        // neither a small letter, which is 32 higher.
        return static_cast<uint32_t>((shift != caps) ? vk : vk + 32);
    }
    if (ctrl && !alt) {
        switch (vk) {
        case VK_RETURN: return 10;
        case VK_BACK: return 127;
        case VK_SPACE: return ' ';
        case VK_ESCAPE: return 27;
        default: return 0;
        }
    }
    if (vk >= '0' && vk <= '9') return shift ? static_cast<uint32_t>(")!@#$%^&*("[vk - '0']) : static_cast<uint32_t>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<uint32_t>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    default: return 0;
    }
}

}  // namespace

// Posts the character that belongs to a key press, using the key state as of the last input taken.
// It must therefore run before the next message is fetched, or a shift released by then would give
// the wrong character.
bool TranslateMessage(const MSG* message) {
    if (!message) return false;
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return false;
    World& w = W();
    const bool shift = (w.Keys[VK_SHIFT] & 0x80) != 0;
    const bool ctrl = (w.Keys[VK_CONTROL] & 0x80) != 0;
    const bool alt = (w.Keys[VK_MENU] & 0x80) != 0;
    const bool caps = (w.Keys[VK_CAPITAL] & 0x01) != 0;
    const uint32_t c = KeyChar(static_cast<int>(message->wParam), shift, ctrl, alt, caps);
    if (!c) return false;
    const UINT msg = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Posted messages are read before input, so the character arrives ahead of the next queued
    // key, and typed text keeps its order.
    Post(message->hwnd, msg, c, message->lParam);
    return true;
}

LRESULT DispatchMessage(const MSG* message) {
    if (!message) return 0;
    // A timer with a procedure carries it in lParam. It is called directly and the window
    // procedure is not involved.
    if (message->message == WM_TIMER && message->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(message->lParam);
        // The timer must still exist.
        for (const Timer& t : W().Timers)
            if (t.Window == message->hwnd && t.Id == message->wParam) {
                proc(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
                // Returns at once, because the procedure may have set or killed timers and the
                // loop can't safely go on over the list.
                return 0;
            }
        return 0;
    }
    Window* w = Lookup(message->hwnd);
    if (!w) return 0;
    if (message->message == WM_PAINT) {
        // The state is kept from before the call to see whether the procedure changed it. A paint
        // that validated only part of the window leaves a different area, so the rest is asked for
        // again.
        const RectList before = w->Update;
        const bool internalBefore = w->InternalPaint;
        const LRESULT r = Send(w, WM_PAINT, message->wParam, message->lParam);
        // A procedure that neither painted nor validated would be asked again
        // for ever: what was asked for counts as done.
        if (Window* again = Lookup(message->hwnd))
            if (again->Update == before && again->InternalPaint == internalBefore) {
                again->Update.clear();
                again->InternalPaint = false;
                again->Erase = false;
            }
        return r;
    }
    return Send(w, message->message, message->wParam, message->lParam);
}

DWORD GetQueueStatus(UINT flags) {
    World& w = W();
    DWORD s = 0;
    if (!w.Posted.empty()) s |= QS_POSTMESSAGE;
    for (const RawInput& in : w.Input) s |= in.What == RawInput::Kind::Mouse ? (in.Base == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON) : QS_KEY;
    for (const Timer& t : w.Timers)
        if (t.Pending) s |= QS_TIMER;
    if (FindPaint(w.Desktop, nullptr)) s |= QS_PAINT;
    s &= flags;
    // Both halves carry the same flags, since no separate record is kept of what is new. A result
    // of 0x0008 is returned as 0x00080008.
    return (s << 16) | s;
}

bool GetInputState() { return !W().Input.empty(); }
DWORD GetMessageTime() { return W().MessageTime; }
DWORD GetMessagePos() {
    const TPoint p = W().MessagePos;
    return static_cast<DWORD>(MAKELPARAM(p.X, p.Y));
}
bool InSendMessage() { return false; }

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name) return 0;
    World& w = W();
    // Names that differ only in case share one number, and asking again for a known name gives the
    // number it already has.
    const std::string key = Upper(name);
    auto it = w.RegisteredMessages.find(key);
    if (it != w.RegisteredMessages.end()) return it->second;
    const UINT id = w.NextMessage++;
    w.RegisteredMessages[key] = id;
    return id;
}

bool MessageBeep(UINT) {
    ++W().Beeps;
    return true;
}

// ---------------------------------------------------------------------------
// Hooks

HHOOK SetWindowsHookEx(int kind, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
    if (!procedure || (threadId != 0 && threadId != GetCurrentThreadId())) return nullptr;
    switch (kind) {
    case WH_GETMESSAGE:
    case WH_CALLWNDPROC:
    case WH_CALLWNDPROCRET:
    case WH_MOUSE:
    case WH_KEYBOARD:
    case WH_CBT:
    case WH_MSGFILTER: break;
    default: return nullptr;
    }
    World& w = W();
    // Each hook gets a number that was not used before, so the handle of a removed hook can't come
    // to mean a newer one.
    w.NextHook += 4;
    Hook h;
    h.Handle = reinterpret_cast<HHOOK>(w.NextHook);
    h.Kind = kind;
    h.Proc = procedure;
    w.Hooks.push_back(h);
    return h.Handle;
}

bool UnhookWindowsHookEx(HHOOK hook) {
    World& w = W();
    for (auto it = w.Hooks.begin(); it != w.Hooks.end(); ++it)
        if (it->Handle == hook && !it->Removed) {
            // During a hook call the entry is only marked, as erasing it would shift the positions
            // that the running calls rely on. HookDepthGuard erases it later.
            if (w.HookDepth > 0)
                it->Removed = true;
            else
                w.Hooks.erase(it);
            return true;
        }
    return false;
}

// Passes the call to the next older hook of the same kind, and answers 0 when there is none. Hooks
// marked Removed are still found as a starting point, so a procedure that has just unhooked itself
// can pass the call on.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    World& w = W();
    int at = -1;
    for (size_t i = 0; i < w.Hooks.size(); ++i)
        if (w.Hooks[i].Handle == hook) at = static_cast<int>(i);
    if (at < 0) return 0;
    const int kind = w.Hooks[static_cast<size_t>(at)].Kind;
    const int next = NextHookIndex(kind, at);
    if (next < 0) return 0;
    HookDepthGuard guard;
    const Hook h = w.Hooks[static_cast<size_t>(next)];
    return h.Proc ? h.Proc(code, wParam, lParam) : 0;
}

// ---------------------------------------------------------------------------
// Timers and the clock

DWORD GetTickCount() { return W().Clock; }

// Starts a timer, or restarts the one with the same window and id. Without a window, an id that
// isn't in use is ignored and a new one is chosen, so the caller must keep the returned value for
// KillTimer.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC procedure) {
    World& w = W();
    if (window && !Lookup(window)) return 0;
    // The lower limit also protects AdvanceTo, which adds the interval until the due time has
    // passed and would never finish with an interval of 0.
    elapse = std::max<UINT>(elapse, 10);
    if (!window) {
        for (Timer& t : w.Timers)
            if (!t.Window && t.Id == id) {
                t.Interval = elapse;
                t.Proc = procedure;
                t.Due = w.Clock + elapse;
                return id;
            }
        id = w.NextTimerId++;
    } else {
        for (Timer& t : w.Timers)
            if (t.Window == window && t.Id == id) {
                t.Interval = elapse;
                t.Proc = procedure;
                t.Due = w.Clock + elapse;
                // A run that was waiting to be delivered is dropped, so after a restart the first
                // message comes a full interval later.
                t.Pending = false;
                return id ? id : 1;
            }
    }
    Timer t;
    t.Window = window;
    t.Id = id;
    t.Interval = elapse;
    t.Proc = procedure;
    t.Due = w.Clock + elapse;
    w.Timers.push_back(t);
    // A timer may have the id 0, but a return value of 0 means failure, so 1 is returned for it.
    // The timer itself keeps the id 0.
    return id ? id : 1;
}

bool KillTimer(HWND window, uintptr_t id) {
    World& w = W();
    for (auto it = w.Timers.begin(); it != w.Timers.end(); ++it)
        if (it->Window == window && it->Id == id) {
            w.Timers.erase(it);
            return true;
        }
    return false;
}

namespace qwin_user {

// Runs waiting messages up to the given number and returns how many were dispatched. It doesn't
// wait, so the clock stands still unless a handler moves it.
int Pump(int maxMessages) {
    int n = 0;
    MSG m;
    while (n < maxMessages && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // It stays for the loop that waits for it.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}

// Moves the clock to the target, stopping at each time a timer is due. With timers at 100 and 150
// and a target of 200, the handlers see 100, then 150. The timers are searched again at each stop,
// so one that a handler starts on the way still runs if it is due by the target.
void AdvanceTo(DWORD target, bool dispatch) {
    World& w = W();
    while (true) {
        bool any = false;
        DWORD next = 0;
        for (const Timer& t : w.Timers)
            if (static_cast<int32_t>(t.Due - target) <= 0 && (!any || static_cast<int32_t>(t.Due - next) < 0)) {
                next = t.Due;
                any = true;
            }
        if (!any) break;
        if (static_cast<int32_t>(next - w.Clock) > 0) w.Clock = next;
        for (Timer& t : w.Timers)
            if (static_cast<int32_t>(t.Due - w.Clock) <= 0) {
                // Intervals that were missed fall together into one run. With a due time of 100,
                // an interval of 30 and the clock at 170, the due time goes to 130, 160 and 190,
                // and Pending is set once.
                t.Pending = true;
                while (static_cast<int32_t>(t.Due - w.Clock) <= 0) t.Due += t.Interval;
            }
        CheckHover();
        if (dispatch) Pump(100000);
    }
    // A handler may already have moved the clock beyond the target, and it must not be set back.
    if (static_cast<int32_t>(target - w.Clock) > 0) w.Clock = target;
    CheckHover();
    if (dispatch) Pump(100000);
}

}  // namespace qwin_user
