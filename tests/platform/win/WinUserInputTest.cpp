/*
 * Feeds simulated mouse, keyboard and file-drop input to recorded windows and checks which window
 * gets which message, in what order and with what coordinates. Input calls queue their work, and
 * windows see it when PumpMessages runs, so a typical test clears the recorder, injects input,
 * pumps and then reads the log. Handlers set through the Recorder can react on the way, for
 * example by taking the capture. Focus, activation, capture, key state, caret and clipboard are
 * state shared by the windows of a test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "WinHeadless.h"
#include "WinUser.h"
#include "WindowTestHelper.h"

namespace {

using WinUserInput = WorldTest;

TEST_F(WinUserInput, FocusChangesSendKillThenSet) {
    HWND top = MakeTop(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
    HWND a = MakeChild(top, 0, 0, 50, 50);
    HWND b = MakeChild(top, 60, 0, 50, 50);
    SetFocus(a);
    // Log()[0] is read below, so earlier messages must be gone for it to be the kill message.
    Recorder::Clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(Recorder::Messages(nullptr, {WM_KILLFOCUS, WM_SETFOCUS}),
              (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
    EXPECT_EQ(Recorder::Log()[0].Window, a);
    EXPECT_EQ(reinterpret_cast<HWND>(Recorder::Log()[0].WParam), b);  // kill: the new focus
    EXPECT_EQ(GetFocus(), b);
    // Disabling the focus window takes the focus away.
    EnableWindow(b, false);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WinUserInput, FocusActivatesTheTopLevelWindow) {
    HWND one = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND two = MakeTop(200, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND child = MakeChild(one, 0, 0, 10, 10);
    // The visible window created last has become the active one, so the focus change below really
    // has to switch windows.
    EXPECT_EQ(GetActiveWindow(), two);
    Recorder::Clear();
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), one);
    EXPECT_EQ(GetFocus(), child);
    // The window that loses activation hears it for its frame first and then for itself.
    EXPECT_EQ(Recorder::Messages(two, {WM_NCACTIVATE, WM_ACTIVATE}), (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE}));
    EXPECT_EQ(GetTopWindow(nullptr), one);  // brought to the top
}

TEST_F(WinUserInput, MouseGoesToTheChildUnderIt) {
    HWND top = MakeTop(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
    HWND left = MakeChild(top, 0, 0, 100, 100);
    HWND right = MakeChild(top, 100, 0, 100, 100);
    HWND inner = MakeChild(right, 10, 10, 20, 20);
    Recorder::Clear();
    // Points are in the client area of top. (150, 50) lies in right, which starts at (100, 0), and
    // becomes (50, 50). (115, 15) lies in inner, which starts at (110, 10), and becomes (5, 5).
    // (5, 150) is below the children and stays with top.
    headless::Click(top, 150, 50);
    headless::Click(top, 115, 15);
    headless::Click(top, 5, 150);
    headless::PumpMessages();
    std::vector<std::pair<HWND, LPARAM>> downs;
    for (const Logged& l : Recorder::Log())
        if (l.Message == WM_LBUTTONDOWN) downs.emplace_back(l.Window, l.LParam);
    EXPECT_EQ(downs, (std::vector<std::pair<HWND, LPARAM>>{
                         {right, MAKELPARAM(50, 50)}, {inner, MAKELPARAM(5, 5)}, {top, MAKELPARAM(5, 150)}}));
    EXPECT_EQ(Recorder::Count(left, WM_LBUTTONDOWN), 0);
    // The key state follows the messages as they are taken.
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WinUserInput, RegionsAndHiddenOrDisabledChildrenAreLookedThrough) {
    HWND top = MakeTop(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    HWND shaped = MakeChild(top, 0, 0, 100, 100);
    // The region belongs to the window after this call, so the test must not delete it.
    SetWindowRgn(shaped, CreateRectRgn(50, 0, 100, 100), false);  // only its right half
    HWND hidden = MakeChild(top, 100, 0, 100, 100, WS_CHILD);
    HWND disabled = MakeChild(top, 200, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    EXPECT_EQ(WindowFromPoint(TPoint{10, 10}), top);
    EXPECT_EQ(WindowFromPoint(TPoint{60, 10}), shaped);
    // The hidden child is made without WS_VISIBLE, so the point falls through to top.
    EXPECT_EQ(WindowFromPoint(TPoint{150, 10}), top);
    // A disabled child takes no mouse input, and its parent is found instead.
    EXPECT_EQ(WindowFromPoint(TPoint{250, 10}), top);
    (void)hidden;
    (void)disabled;
}

TEST_F(WinUserInput, TransparentHitTestsFallThroughToTheParent) {
    HWND top = MakeTop(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    HWND glass = MakeChild(top, 0, 0, 100, 100);
    Recorder::SetHandler(glass, [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_NCHITTEST) return false;
        // HTTRANSPARENT says to look further at the window beneath, so glass covers the point yet
        // isn't returned.
        r = HTTRANSPARENT;
        return true;
    });
    EXPECT_EQ(WindowFromPoint(TPoint{10, 10}), top);
}

TEST_F(WinUserInput, CaptureTakesAllMouseInputAndIsToldWhenLost) {
    HWND top = MakeTop(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    HWND a = MakeChild(top, 0, 0, 100, 100);
    HWND b = MakeChild(top, 100, 0, 100, 100);
    Recorder::SetHandler(a, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        // The capture is taken while the queue is being pumped, after the move and the release
        // were injected. The move still reaches a, so the target of a mouse message is settled
        // when it is taken from the queue, not when it is injected.
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return false;
    });
    Recorder::Clear();
    headless::MouseDown(top, 10, 10);
    headless::MouseMove(top, 150, 50);  // over b, but a holds the mouse
    headless::MouseUp(top, 250, 150);
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(b, WM_MOUSEMOVE), 0);
    std::vector<LPARAM> moves;
    // a sits at the origin of top, so its coordinates equal the injected ones, even at (250, 150)
    // far outside its 100 by 100 area. Had b received the move, it would have been (50, 50).
    for (const Logged& l : Recorder::Log())
        if (l.Window == a && (l.Message == WM_MOUSEMOVE || l.Message == WM_LBUTTONUP)) moves.push_back(l.LParam);
    EXPECT_EQ(moves, (std::vector<LPARAM>{MAKELPARAM(150, 50), MAKELPARAM(250, 150)}));  // a's coordinates
    EXPECT_EQ(GetCapture(), nullptr);
    // Letting go of the capture voluntarily is also announced to the old owner, once.
    EXPECT_EQ(Recorder::Count(a, WM_CAPTURECHANGED), 1);
    // Taking the capture away tells the old owner who has it now.
    SetCapture(a);
    // Leaves the capture change as the first logged message, which the LParam check relies on.
    Recorder::Clear();
    SetCapture(b);
    ASSERT_EQ(Recorder::Count(a, WM_CAPTURECHANGED), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(Recorder::Log()[0].LParam), b);
}

TEST_F(WinUserInput, ClicksOnTheFrameAreNonClientMessages) {
    HWND top = MakeTop(100, 100, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, "Caption");
    Recorder::Clear();
    // The window starts at y 100, so this screen point is 10 pixels below its top edge.
    headless::MouseMoveScreen(150, 110);  // in the caption
    headless::PumpMessages();
    ASSERT_EQ(Recorder::Count(top, WM_NCMOUSEMOVE), 1);
    for (const Logged& l : Recorder::Log())
        if (l.Message == WM_NCMOUSEMOVE) {
            // Mouse messages for the frame carry the hit-test code in WPARAM, unlike client
            // messages, which carry key flags there.
            EXPECT_EQ(static_cast<LRESULT>(l.WParam), HTCAPTION);
        }
    // The close button closes the window.
    TRect r;
    GetWindowRect(top, &r);
    // A null window means that the point is in screen coordinates. For a window from (100, 100) to
    // (300, 250) it comes to (286, 113), inside the close button.
    headless::Click(nullptr, r.Right - 4 - 2 - 8, r.Top + 4 + 2 + 7);
    headless::PumpMessages();
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WinUserInput, KeysGoToTheFocusAndMakeCharacters) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND edit = MakeChild(top, 0, 0, 50, 20);
    SetFocus(edit);
    Recorder::Clear();
    headless::TypeText("aB1!");
    headless::PressKey(VK_RETURN);
    // Ctrl with a letter makes a control character: 'C' is 0x43, and 0x43 - 0x40 gives the \x03 at
    // the end of the expected text.
    headless::PressKey('C', headless::kCtrl);
    headless::PumpMessages();
    std::string chars;
    for (const Logged& l : Recorder::Log())
        if (l.Window == edit && l.Message == WM_CHAR) chars += static_cast<char>(l.WParam);
    EXPECT_EQ(chars, std::string("aB1!\r\x03"));
    // Each key is down, char, up.
    const auto keys = Recorder::Messages(edit, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    // The first key typed is a lower-case a, which needs no Shift, so its three messages stand at
    // the front undisturbed.
    EXPECT_EQ(std::vector<UINT>(keys.begin(), keys.begin() + 3), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // Typing B must not leave Shift held down for later input.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WinUserInput, KeyStateFollowsTheMessagesAsyncStateTheInput) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    SHORT during = 0;
    Recorder::SetHandler(top, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        // Samples the state while X is being handled, because after pumping Control is up again
        // and nothing could be seen.
        if (m == WM_KEYDOWN && wp == 'X') during = GetKeyState(VK_CONTROL);
        return false;
    });
    headless::KeyDown(VK_CONTROL);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // not taken yet
    headless::PressKey('X');
    headless::KeyUp(VK_CONTROL);
    headless::PumpMessages();
    // Control had already been released in the raw input when X was handled. The handler still saw
    // it down, because GetKeyState goes by the messages taken so far, and the key-up was still
    // queued.
    EXPECT_LT(during, 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);
}

TEST_F(WinUserInput, AltKeysAreSystemKeys) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    Recorder::Clear();
    headless::PressKey('F', headless::kAlt);
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(top, WM_SYSKEYDOWN), 2);  // Alt, then F
    ASSERT_EQ(Recorder::Count(top, WM_SYSCHAR), 1);
    for (const Logged& l : Recorder::Log())
        if (l.Message == WM_SYSCHAR) {
            // The character is lower case because Alt is held without Shift, although the key
            // itself is named 'F'.
            EXPECT_EQ(l.WParam, static_cast<WPARAM>('f'));
        }
}

TEST_F(WinUserInput, MouseLeaveIsPostedWhenTheMouseLeaves) {
    HWND top = MakeTop(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    HWND a = MakeChild(top, 0, 0, 100, 100);
    Recorder::SetHandler(a, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        // A leave request is used up once it is answered, so the handler asks again on each move.
        // Repeated requests for the same window don't add up: two moves inside a lead to one leave
        // message.
        if (m == WM_MOUSEMOVE) {
            TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
            TrackMouseEvent(&t);
        }
        return false;
    });
    headless::MouseMove(top, 10, 10);
    headless::MouseMove(top, 20, 20);
    headless::PumpMessages();
    // Both points lie inside a, so nothing has been left yet.
    EXPECT_EQ(Recorder::Count(a, WM_MOUSELEAVE), 0);
    headless::MouseMove(top, 200, 20);
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(a, WM_MOUSELEAVE), 1);
    // Asking while the mouse is elsewhere answers at once.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a, 0};
    // The mouse still rests at (200, 20), outside a, so the request is answered without any
    // further move and the count goes from 1 to 2.
    TrackMouseEvent(&t);
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(a, WM_MOUSELEAVE), 2);
}

TEST_F(WinUserInput, HoverComesAfterTheMouseRests) {
    HWND top = MakeTop(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    // The mouse must be over the window before the request, or there would be nothing to hover on.
    headless::MouseMove(top, 10, 10);
    headless::PumpMessages();
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER, top, 100};
    TrackMouseEvent(&t);
    // The hover time is 100 ms of simulated time. 99 is one short of it, and the next 1 completes
    // it. AdvanceClock also delivers what has come due, so no separate pump is needed.
    headless::AdvanceClock(99);
    EXPECT_EQ(Recorder::Count(top, WM_MOUSEHOVER), 0);
    headless::AdvanceClock(1);
    EXPECT_EQ(Recorder::Count(top, WM_MOUSEHOVER), 1);
}

TEST_F(WinUserInput, DoubleClicksOnlyWhenAsked) {
    HWND top = MakeTop(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    Recorder::Clear();
    // Two Click calls at the same point count as separate clicks, even though the test doesn't
    // move the clock between them.
    headless::Click(top, 10, 10);
    headless::Click(top, 10, 10);
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(top, WM_LBUTTONDOWN), 2);
    EXPECT_EQ(Recorder::Count(top, WM_LBUTTONDBLCLK), 0);
    headless::DoubleClick(top, 10, 10);
    headless::PumpMessages();
    // The counts run on from above. A double click is one press and one WM_LBUTTONDBLCLK, so the
    // presses go from 2 to 3.
    EXPECT_EQ(Recorder::Count(top, WM_LBUTTONDOWN), 3);
    EXPECT_EQ(Recorder::Count(top, WM_LBUTTONDBLCLK), 1);
    // Raw presses further apart than the double-click time are two clicks.
    Recorder::Clear();
    headless::MouseDown(top, 10, 10);
    headless::MouseUp(top, 10, 10);
    headless::PumpMessages();
    // One millisecond past the limit is enough to part the two presses. The simulated clock has to
    // be moved by hand for this.
    headless::AdvanceClock(GetDoubleClickTime() + 1);
    headless::MouseDown(top, 10, 10);
    headless::MouseUp(top, 10, 10);
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(top, WM_LBUTTONDBLCLK), 0);
}

TEST_F(WinUserInput, MouseHooksSeeMouseMessagesAndMayEatThem) {
    HWND top = MakeTop(0, 0, 300, 200, WS_POPUP | WS_VISIBLE);
    // A hook procedure is a plain function pointer, so its lambda can't capture and has to reach
    // the list and the handle through statics. Statics outlive the test, hence the clear before
    // use.
    static std::vector<std::pair<int, UINT>> seen;
    static HHOOK hook = nullptr;
    seen.clear();
    hook = SetWindowsHookEx(
        WH_MOUSE,
        [](int code, WPARAM msg, LPARAM l) -> LRESULT {
            seen.emplace_back(code, static_cast<UINT>(msg));
            // A nonzero result drops the message. The HC_ACTION check limits this to messages
            // really being taken, not just looked at.
            if (code == HC_ACTION && msg == WM_LBUTTONDOWN) return 1;  // eaten
            return CallNextHookEx(hook, code, msg, l);
        },
        nullptr, GetCurrentThreadId());
    Recorder::Clear();
    headless::Click(top, 10, 10);
    MSG m{};
    // Looking without removing runs the hook too, with HC_NOREMOVE. This comes before the pump so
    // that it is the first entry in seen. That entry is a move, since Click moves the mouse before
    // it presses.
    PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(top, WM_LBUTTONDOWN), 0);
    // Only the press was eaten, and the release still arrives on its own.
    EXPECT_EQ(Recorder::Count(top, WM_LBUTTONUP), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (std::pair<int, UINT>{HC_NOREMOVE, WM_MOUSEMOVE}));
    // The hook would otherwise go on eating presses for whatever runs next on this thread.
    UnhookWindowsHookEx(hook);
}

TEST_F(WinUserInput, ClickingAnInactiveWindowActivatesIt) {
    HWND one = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND two = MakeTop(200, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), two);
    Recorder::Clear();
    headless::Click(one, 10, 10);
    headless::PumpMessages();
    EXPECT_EQ(GetActiveWindow(), one);
    // The window is asked and activated before it sees the press, so a press handler can rely on
    // being active.
    EXPECT_EQ(Recorder::Messages(one, {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}),
              (std::vector<UINT>{WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}));
    for (const Logged& l : Recorder::Log())
        if (l.Window == one && l.Message == WM_ACTIVATE) {
            // The activation kind is in the low word of WPARAM. The high word tells whether the
            // window is minimized, so it has to be cut off.
            EXPECT_EQ(LOWORD(l.WParam), WA_CLICKACTIVE);
        }
}

TEST_F(WinUserInput, SetCursorPicksTheClassCursor) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    // Starts without a cursor, so an arrow found later must have been set by the mouse move.
    SetCursor(nullptr);
    headless::MouseMove(top, 5, 5);
    headless::PumpMessages();
    // System cursors are shared, so loading the arrow again gives the same handle to compare with.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
}

TEST_F(WinUserInput, CaretCountsShowsAndHides) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(CreateCaret(top, nullptr, 1, 14));
    EXPECT_FALSE(headless::Caret().Visible);  // made hidden
    ShowCaret(top);
    SetCaretPos(7, 3);
    auto c = headless::Caret();
    EXPECT_TRUE(c.Visible);
    EXPECT_EQ(c.Position, (TPoint{7, 3}));
    EXPECT_EQ(c.Size, (TSize{1, 14}));
    // Hiding is counted, not switched: two hides need two shows before the caret appears again.
    HideCaret(top);
    HideCaret(top);
    ShowCaret(top);
    EXPECT_FALSE(headless::Caret().Visible);  // hidden twice, shown once
    ShowCaret(top);
    EXPECT_TRUE(headless::Caret().Visible);
    // The caret goes away with the window that owns it, without a DestroyCaret call.
    DestroyWindow(top);
    EXPECT_EQ(headless::Caret().Window, nullptr);
}

TEST_F(WinUserInput, ClipboardTextInBothForms) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // one at a time
    // Emptying needs the clipboard to be open and comes before new data is set, so that no old
    // format stays beside it.
    EmptyClipboard();
    const char16_t text[] = u"caf\u00e9";
    // sizeof counts the terminating null as well: 5 units of 2 bytes make 10.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    // A movable block is known by its handle, and its memory can be reached only while it is
    // locked.
    std::memcpy(GlobalLock(g), text, sizeof text);
    GlobalUnlock(g);
    // The clipboard owns the block from here on, so the test doesn't free it.
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Only the Unicode form was stored. The ANSI form is derived from it, which turns U+00E9 into
    // the single byte \xe9.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "caf\xe9");
    GlobalUnlock(ansi);
    EXPECT_EQ(GlobalSize(GetClipboardData(CF_UNICODETEXT)), sizeof text);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
}

TEST_F(WinUserInput, DroppedFilesReachAWindowThatAcceptsThem) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND child = MakeChild(top, 10, 10, 50, 50);
    const std::string files[] = {"/tmp/a.pcb", "/tmp/b.sch"};
    // Neither the child nor its parent accepts files yet, so the drop is refused.
    EXPECT_FALSE(headless::DropFiles(child, 5, 5, files, 2));
    // Only the parent accepts. A drop on the child is then passed up to it.
    DragAcceptFiles(top, true);
    std::vector<std::string> got;
    TPoint at{};
    Recorder::SetHandler(top, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m != WM_DROPFILES) return false;
        HDROP d = reinterpret_cast<HDROP>(wp);
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT n = DragQueryFile(d, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char name[64];
            DragQueryFile(d, i, name, sizeof name);
            got.push_back(name);
        }
        DragQueryPoint(d, &at);
        // This releases the drop data, so it has to follow the last query on d.
        DragFinish(d);
        return true;
    });
    EXPECT_TRUE(headless::DropFiles(child, 5, 5, files, 2));
    headless::PumpMessages();
    EXPECT_EQ(got, (std::vector<std::string>{"/tmp/a.pcb", "/tmp/b.sch"}));
    // The point is given for the receiving window: the child's offset (10, 10) plus (5, 5).
    EXPECT_EQ(at, (TPoint{15, 15}));
}

}  // namespace
