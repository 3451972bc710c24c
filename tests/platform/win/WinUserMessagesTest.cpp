/*
 * Tests the message queue, hooks and timers on a simulated clock. SendMessage calls the window
 * procedure directly, while PostMessage queues work that a peek, a GetMessage loop or PumpMessages
 * takes out later. Hooks see messages on the way, and timers come due when AdvanceClock moves the
 * time. Hook procedures and some callbacks can't capture, so they keep their results in statics,
 * which the tests reset before use.
 */
#include <gtest/gtest.h>

#include "WinHeadless.h"
#include "WinUser.h"
#include "WindowTestHelper.h"

namespace {

using WinUserMessages = WorldTest;

TEST_F(WinUserMessages, SendCallsAtOncePostWaitsForTheLoop) {
    HWND w = MakeTop(0, 0, 10, 10);
    Recorder::SetHandler(w, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m != WM_USER) return false;
        r = static_cast<LRESULT>(wp * 2);
        return true;
    });
    Recorder::Clear();
    EXPECT_EQ(SendMessage(w, WM_USER, 21, 0), 42);
    EXPECT_EQ(Recorder::Count(w, WM_USER), 1);
    EXPECT_TRUE(PostMessage(w, WM_USER, 1, 0));
    EXPECT_TRUE(PostMessage(w, WM_USER + 1, 2, 0));
    EXPECT_EQ(Recorder::Count(w, WM_USER), 1);  // not yet
    EXPECT_EQ(headless::PumpMessages(), 2);
    // The first WM_USER is the one sent directly. The other two are the posted ones, in the order
    // of posting.
    EXPECT_EQ(Recorder::Messages(w, {WM_USER, WM_USER + 1}), (std::vector<UINT>{WM_USER, WM_USER, WM_USER + 1}));
}

TEST_F(WinUserMessages, PeekWithoutRemoveLeavesTheMessage) {
    HWND w = MakeTop(0, 0, 10, 10);
    PostMessage(w, WM_USER + 3, 7, 8);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 3u);
    EXPECT_EQ(m.wParam, 7u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));  // still there
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinUserMessages, PeekFiltersByWindowAndRange) {
    HWND a = MakeTop(0, 0, 10, 10);
    HWND b = MakeTop(0, 0, 10, 10);
    HWND bChild = MakeChild(b, 0, 0, 5, 5);
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(bChild, WM_USER + 2, 0, 0);
    PostMessage(nullptr, WM_APP, 0, 0);  // a thread message
    MSG m{};
    // The message for a was posted first, yet the window filter passes over it and leaves it in
    // the queue.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));  // b and its children
    EXPECT_EQ(m.hwnd, bChild);
    // A window handle of -1 selects only messages that belong to no window.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP);
    // The one message left is WM_USER + 1, just below this range, so it must stay for the next
    // peek.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 1, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
}

TEST_F(WinUserMessages, QuitComesAfterPostedMessages) {
    HWND w = MakeTop(0, 0, 10, 10);
    // Quitting is remembered apart from the queue. Though requested first, it is reported only
    // once the posted message has been taken, and the exit code 3 arrives in wParam.
    PostQuitMessage(3);
    PostMessage(w, WM_USER, 0, 0);
    MSG m{};
    EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WinUserMessages, AWaitWithNothingToWaitForEndsTheLoop) {
    MSG m{};
    // Nothing is queued and nothing can arrive, so a real wait would never end. Here the loop gets
    // WM_QUIT, and the wait is counted as starved.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(headless::StarvedWaits(), 1);
}

TEST_F(WinUserMessages, TheIdleHandlerFeedsAWaitingLoop) {
    HWND w = MakeTop(0, 0, 10, 10);
    static int fed = 0;
    fed = 0;
    headless::SetIdleHandler(
        [](void* data) {
            // True means that new work may have been posted and the wait should look again. False
            // gives up, which ends the loop below after the values 1 and 2.
            if (fed == 2) return false;
            ++fed;
            PostMessage(static_cast<HWND>(data), WM_USER, static_cast<WPARAM>(fed), 0);
            return true;
        },
        w);
    MSG m{};
    std::vector<WPARAM> got;
    while (GetMessage(&m, nullptr, 0, 0)) got.push_back(m.wParam);
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
}

TEST_F(WinUserMessages, GetMessageHooksSeeEveryTakenMessageAndMayChangeIt) {
    HWND w = MakeTop(0, 0, 10, 10);
    static std::vector<std::pair<UINT, WPARAM>> seen;
    seen.clear();
    static HHOOK hook = nullptr;
    hook = SetWindowsHookEx(
        WH_GETMESSAGE,
        [](int code, WPARAM remove, LPARAM l) -> LRESULT {
            MSG* m = reinterpret_cast<MSG*>(l);
            seen.emplace_back(m->message, remove);
            // The hook works on the caller's own MSG, so the 99 written here is what PeekMessage
            // hands back.
            if (m->message == WM_USER) m->wParam = 99;
            return CallNextHookEx(hook, code, remove, l);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    PostMessage(w, WM_USER, 1, 0);
    MSG m{};
    // Looking and removing both run the hook. Its WPARAM tells them apart.
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(m.wParam, 99u);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER, PM_NOREMOVE}, {WM_USER, PM_REMOVE}}));
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    PostMessage(w, WM_USER, 1, 0);
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(seen.size(), 2u);
    // The handle is already gone, so a second removal fails.
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

TEST_F(WinUserMessages, CallWndProcHooksRunNewestFirstAndChain) {
    HWND w = MakeTop(0, 0, 10, 10);
    static std::vector<int> order;
    static HHOOK first = nullptr, second = nullptr;
    order.clear();
    first = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int c, WPARAM wp, LPARAM l) -> LRESULT {
            if (reinterpret_cast<CWPSTRUCT*>(l)->message == WM_USER + 7) order.push_back(1);
            // Passing the call on is what lets the older hook run. Without it in the second hook,
            // order would hold only 2.
            return CallNextHookEx(first, c, wp, l);
        },
        nullptr, 0);
    second = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int c, WPARAM wp, LPARAM l) -> LRESULT {
            if (reinterpret_cast<CWPSTRUCT*>(l)->message == WM_USER + 7) order.push_back(2);
            return CallNextHookEx(second, c, wp, l);
        },
        nullptr, 0);
    Recorder::Clear();
    SendMessage(w, WM_USER + 7, 0, 0);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(Recorder::Count(w, WM_USER + 7), 1);  // the procedure still gets it
    UnhookWindowsHookEx(first);
    UnhookWindowsHookEx(second);
}

TEST_F(WinUserMessages, AHookMayUnhookItselfWhileRunning) {
    HWND w = MakeTop(0, 0, 10, 10);
    static HHOOK self = nullptr;
    static int calls = 0;
    calls = 0;
    self = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int c, WPARAM wp, LPARAM l) -> LRESULT {
            ++calls;
            // The hook is removed in the middle of its own call. Calling the next hook with the
            // removed handle must still work, and the second send must no longer come here.
            UnhookWindowsHookEx(self);
            return CallNextHookEx(self, c, wp, l);
        },
        nullptr, 0);
    SendMessage(w, WM_USER, 0, 0);
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(WinUserMessages, TimersFireOnlyWhenTheClockMoves) {
    HWND w = MakeTop(0, 0, 10, 10);
    // The clock need not start at zero, so times are compared relative to this.
    const DWORD start = GetTickCount();
    std::vector<DWORD> firedAt;
    Recorder::SetHandler(w, [&](HWND, UINT m, WPARAM id, LPARAM, LRESULT&) {
        if (m == WM_TIMER && id == 5) firedAt.push_back(GetTickCount());
        return false;
    });
    EXPECT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
    headless::PumpMessages();
    EXPECT_TRUE(firedAt.empty());
    headless::AdvanceClock(99);
    EXPECT_TRUE(firedAt.empty());
    headless::AdvanceClock(1);
    EXPECT_EQ(firedAt, (std::vector<DWORD>{start + 100}));
    headless::AdvanceClock(250);  // due at 200 and 300, each at its own time
    EXPECT_EQ(firedAt, (std::vector<DWORD>{start + 100, start + 200, start + 300}));
    // The clock ends at 100 + 250, not at the last firing, so the next one would have been due 50
    // ms later.
    EXPECT_EQ(GetTickCount(), start + 350);
    EXPECT_TRUE(KillTimer(w, 5));
    headless::AdvanceClock(1000);
    EXPECT_EQ(firedAt.size(), 3u);
    EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(WinUserMessages, ADueTimerWaitingInTheQueueFiresOnce) {
    HWND w = MakeTop(0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    // With false the clock moves but no messages are delivered. The missed periods don't pile up,
    // and one WM_TIMER is left for the pump.
    headless::AdvanceClock(100, false);  // ten periods, nobody pumping
    Recorder::Clear();
    headless::PumpMessages();
    EXPECT_EQ(Recorder::Count(w, WM_TIMER), 1);
}

TEST_F(WinUserMessages, TimerProceduresAndThreadTimers) {
    static int calls = 0;
    calls = 0;
    // Without a window the requested id 0 isn't used. The returned id is the one that KillTimer
    // needs.
    const uintptr_t id = SetTimer(nullptr, 0, 50, [](HWND, UINT, uintptr_t, DWORD) { ++calls; });
    EXPECT_NE(id, 0u);
    // 120 ms cover the periods ending at 50 and 100, hence two calls.
    headless::AdvanceClock(120);
    EXPECT_EQ(calls, 2);
    KillTimer(nullptr, id);
    headless::AdvanceClock(120);
    EXPECT_EQ(calls, 2);
}

TEST_F(WinUserMessages, DestroyingAWindowDropsItsTimersAndMessages) {
    HWND w = MakeTop(0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    PostMessage(w, WM_USER, 0, 0);
    DestroyWindow(w);
    MSG m{};
    // Five periods pass after the window is gone, so a surviving timer would show up in the peek,
    // as would the posted WM_USER.
    headless::AdvanceClock(50, false);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinUserMessages, RegisteredMessagesAreStablePerName) {
    const UINT a = RegisterWindowMessage("Quorin.Refresh");
    // Registered messages start at 0xC000, above the WM_USER and WM_APP ranges, so they can't
    // clash with those.
    EXPECT_GE(a, 0xC000u);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessage("quorin.refresh"), a);
    EXPECT_NE(RegisterWindowMessage("Other"), a);
}

}  // namespace
