/*
 * Checks the life of windows: creation and destruction messages, order among siblings, frames,
 * moving, showing, styles, classes and coordinates. The usual path is to create windows through
 * MakeTop and MakeChild, clear the recorder so that creation messages don't count, make one call,
 * and compare the logged messages or the resulting geometry. Where a test needs its own window
 * procedure, a captureless lambda serves, and its state sits in static variables that are reset at
 * the start because they outlive the test run.
 */
#include <gtest/gtest.h>

#include "WinUser.h"
#include "WindowTestHelper.h"

namespace {

using WinUserWindows = WorldTest;

// Used as a filter, so membership counts and not the order. The two destroy messages are listed so
// that an unexpected teardown during creation would show in the comparison.
const std::vector<UINT> kLifecycle = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                      WM_SIZE,          WM_MOVE,     WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                      WM_WINDOWPOSCHANGED, WM_DESTROY, WM_NCDESTROY};

TEST_F(WinUserWindows, CreationSendsItsMessagesInOrder) {
    // With WS_VISIBLE the window is shown inside the creating call, which is why the expected list
    // runs on past WM_MOVE to the showing messages.
    HWND top = MakeTop(10, 20, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, "Main");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Recorder::Messages(top, kLifecycle),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                 WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    char text[16];
    // The buffer size includes the terminator; the returned length does not.
    EXPECT_EQ(GetWindowText(top, text, sizeof text), 4);
    EXPECT_STREQ(text, "Main");
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_EQ(GetActiveWindow(), top);  // shown top-level windows are activated
    EXPECT_EQ(GetFocus(), top);         // and the default activation takes the focus
}

TEST_F(WinUserWindows, CreateAnsweringMinusOneFailsAndDestroys) {
    Recorder::Clear();
    // A class whose WM_CREATE refuses.
    static std::vector<UINT> seen;
    seen.clear();
    WNDCLASS wc{};
    wc.lpszClassName = "Refuser";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        seen.push_back(m);
        // Answering -1 to WM_CREATE makes CreateWindowEx tear the half-made window down and return
        // null.
        if (m == WM_CREATE) return -1;
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
    // The class was registered as "Refuser"; the lookup ignores case.
    EXPECT_EQ(CreateWindowEx(0, "REFUSER", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_NCDESTROY), seen.end());
    // Frees the name, so that a repeated run can register the class again.
    UnregisterClass("Refuser", nullptr);
}

TEST_F(WinUserWindows, DestroySendsDestroyDownAndNcDestroyUp) {
    HWND top = MakeTop(0, 0, 100, 100);
    HWND child = MakeChild(top, 0, 0, 50, 50);
    HWND grandchild = MakeChild(child, 0, 0, 10, 10);
    Recorder::Clear();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Logged& l : Recorder::Log())
        if (l.Message == WM_DESTROY || l.Message == WM_NCDESTROY) order.emplace_back(l.Window, l.Message);
    // WM_DESTROY reaches parents while their children still exist; WM_NCDESTROY is the last
    // message, so a parent gets it after its descendants are finished.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{top, WM_DESTROY},
                                                         {child, WM_DESTROY},
                                                         {grandchild, WM_DESTROY},
                                                         {grandchild, WM_NCDESTROY},
                                                         {child, WM_NCDESTROY},
                                                         {top, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grandchild));
    // Dead handles are errors, never crashes.
    EXPECT_FALSE(SetWindowPos(child, nullptr, 0, 0, 5, 5, 0));
    EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(child, WM_USER, 0, 0));
}

TEST_F(WinUserWindows, OwnedWindowsGoWithTheirOwner) {
    HWND owner = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    // Without WS_CHILD the parent argument makes an owner, not a parent, so the window stays
    // top-level. That is why GA_PARENT gives the desktop while GetParent gives the owner.
    HWND owned = CreateWindowEx(0, Recorder::ClassName(), "", WS_POPUP | WS_VISIBLE, 10, 10, 20, 20, owner, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetParent(owned), owner);  // a popup's parent is its owner
    EXPECT_EQ(GetAncestor(owned, GA_PARENT), GetDesktopWindow());
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WinUserWindows, ChildrenJoinTheBottomOfTheOrder) {
    HWND top = MakeTop(0, 0, 100, 100);
    HWND a = MakeChild(top, 0, 0, 10, 10);
    HWND b = MakeChild(top, 0, 0, 10, 10);
    HWND c = MakeChild(top, 0, 0, 10, 10);
    // GW_CHILD gives the topmost child and GW_HWNDNEXT walks downwards, so creation order reads
    // from top to bottom.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    // The second argument names the window to be placed behind: c, a, b becomes a, b, c again.
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_TRUE(IsChild(top, c));
    EXPECT_FALSE(IsChild(a, c));
}

// One row of the frame table: the styles to create a window with and the client area they must
// leave.
struct FrameCase {
    DWORD Style;
    DWORD ExStyle;
    TRect Client;  // in window coordinates of a 200 x 100 window
};

class FrameTest : public WorldTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, ClientAreaFollowsTheFrame) {
    const FrameCase& c = GetParam();
    HWND top = MakeTop(0, 0, 300, 300);
    HWND w = MakeChild(top, 10, 10, 200, 100, c.Style | WS_CHILD, c.ExStyle);
    TRect client, window;
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    TPoint origin{0, 0};
    ClientToScreen(w, &origin);
    // Joins the client origin, taken relative to the window's corner, with the client size. For
    // WS_BORDER the origin is 1,1 and the size 198 x 98, giving {1, 1, 199, 99}.
    EXPECT_EQ((TRect{origin.X - window.Left, origin.Y - window.Top, origin.X - window.Left + client.Right,
                     origin.Y - window.Top + client.Bottom}),
              c.Client);
    TRect adjusted{0, 0, client.Right, client.Bottom};
    // The reverse calculation must grow the client back to 200 x 100. AdjustWindowRectEx takes no
    // account of scroll bars, so those rows are left out.
    if (!(c.Style & (WS_HSCROLL | WS_VSCROLL))) {
        AdjustWindowRectEx(&adjusted, c.Style, false, c.ExStyle);
        EXPECT_EQ(adjusted.Width(), 200);
        EXPECT_EQ(adjusted.Height(), 100);
    }
}

// The last row adds up as follows: the client edge takes 2 on each side, leaving 2 to 198 and 2 to
// 98, then bars of 16 cut the right to 182 and the bottom to 82.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTest,
    ::testing::Values(FrameCase{0, 0, {0, 0, 200, 100}}, FrameCase{WS_BORDER, 0, {1, 1, 199, 99}},
                      FrameCase{0, WS_EX_CLIENTEDGE, {2, 2, 198, 98}}, FrameCase{0, WS_EX_STATICEDGE, {1, 1, 199, 99}},
                      FrameCase{WS_THICKFRAME, 0, {4, 4, 196, 96}},
                      FrameCase{WS_CAPTION, 0, {3, 22, 197, 97}},  // fixed frame 3, caption 19
                      FrameCase{WS_VSCROLL, 0, {0, 0, 184, 100}}, FrameCase{WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, {2, 2, 182, 82}}));

TEST_F(WinUserWindows, SizingSendsPosChangingThenSizeAndMove) {
    HWND top = MakeTop(0, 0, 300, 300);
    HWND w = MakeChild(top, 10, 10, 50, 50, WS_CHILD | WS_VISIBLE | WS_BORDER);
    Recorder::Clear();
    EXPECT_TRUE(SetWindowPos(w, nullptr, 20, 30, 80, 60, SWP_NOZORDER));
    EXPECT_EQ(Recorder::Messages(w, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    for (const Logged& l : Recorder::Log()) {
        // The log holds messages of the parent as well, and its sizes would not match.
        if (l.Window != w) continue;
        if (l.Message == WM_SIZE) {
            // The 80 x 60 window loses one border pixel on each side.
            EXPECT_EQ(l.LParam, MAKELPARAM(78, 58));  // client: less the border
        }
        if (l.Message == WM_MOVE) {
            // The window goes to 20,30 and its client area begins one border pixel further in.
            EXPECT_EQ(l.LParam, MAKELPARAM(21, 31));  // client origin in the parent
        }
    }
    // A move alone sends no WM_SIZE.
    Recorder::Clear();
    // SWP_NOSIZE makes the call ignore the zero width and height.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    EXPECT_EQ(Recorder::Count(w, WM_SIZE), 0);
    EXPECT_EQ(Recorder::Count(w, WM_MOVE), 1);
}

TEST_F(WinUserWindows, PosChangingMayChangeThePosition) {
    HWND top = MakeTop(0, 0, 300, 300);
    HWND w = MakeChild(top, 0, 0, 50, 50);
    Recorder::SetHandler(w, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        // The message carries a pointer to the pending position, so writing to it changes what is
        // applied. The width becomes 33 and the height keeps the requested 100. Returning false
        // lets the default handling run as well.
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 33;
        return false;
    });
    SetWindowPos(w, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE);
    TRect r;
    GetClientRect(w, &r);
    EXPECT_EQ(r, (TRect{0, 0, 33, 100}));
}

TEST_F(WinUserWindows, ShowAndHide) {
    HWND top = MakeTop(0, 0, 100, 100);
    HWND child = MakeChild(top, 0, 0, 10, 10, WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(child));
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_FALSE(ShowWindow(child, SW_SHOW));  // it was hidden
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    Recorder::Clear();
    ShowWindow(top, SW_SHOW);
    // The child's own WS_VISIBLE was set earlier; showing the parent is all it still lacked.
    EXPECT_TRUE(IsWindowVisible(child));
    // Activation and focus happen within the showing, before WM_WINDOWPOSCHANGED closes it.
    EXPECT_EQ(Recorder::Messages(top, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    // Hiding the sole top-level window leaves nothing to pass activation or focus to.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WinUserWindows, MaximiseAndRestore) {
    HWND top = MakeTop(50, 50, 200, 100, WS_OVERLAPPEDWINDOW);
    ShowWindow(top, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(top));
    TRect r, work;
    GetWindowRect(top, &r);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // A maximised window exceeds the work area by its sizing frame, 4 pixels on each side, so that
    // the frame falls outside.
    EXPECT_EQ(r, (TRect{work.Left - 4, work.Top - 4, work.Right + 4, work.Bottom + 4}));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    GetWindowRect(top, &r);
    // Restoring brings back the rectangle from before: 50 + 200 and 50 + 100.
    EXPECT_EQ(r, (TRect{50, 50, 250, 150}));
}

TEST_F(WinUserWindows, StylesWindowDataAndProperties) {
    HWND top = MakeTop(0, 0, 100, 100);
    Recorder::Clear();
    SetWindowLong(top, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    EXPECT_EQ(Recorder::Messages(top, {WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(GetWindowLong(top, GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOOLWINDOW));
    SetWindowLongPtr(top, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(top, GWLP_USERDATA), 1234);
    int data = 7;
    EXPECT_TRUE(SetProp(top, "Owner", &data));
    EXPECT_EQ(GetProp(top, "OWNER"), &data);  // names without regard to case
    EXPECT_EQ(RemoveProp(top, "owner"), &data);
    EXPECT_EQ(GetProp(top, "Owner"), nullptr);
    // Replacing the window procedure: CallWindowProc reaches the old one.
    static WNDPROC previous = nullptr;
    static int calls = 0;
    calls = 0;
    // The unary plus turns the lambda into a plain function pointer that can be stored as an
    // integer. The call returns the replaced procedure, which the new one needs in order to
    // forward messages.
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        top, GWLP_WNDPROC, reinterpret_cast<intptr_t>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER + 5) ++calls;
            return CallWindowProc(previous, h, m, w, l);
        })));
    SendMessage(top, WM_USER + 5, 0, 0);
    EXPECT_EQ(calls, 1);
    // The recorder logged the message too, which proves that it was passed on.
    EXPECT_EQ(Recorder::Count(top, WM_USER + 5), 1);
}

TEST_F(WinUserWindows, ClassesAreFoundWithoutCaseAndPerModule) {
    WNDCLASS wc{};
    wc.lpszClassName = "TShared";
    wc.lpfnWndProc = DefWindowProc;
    int moduleA = 0, moduleB = 0;
    // The addresses of two locals serve as distinct module handles; just their difference matters.
    wc.hInstance = &moduleA;
    EXPECT_NE(RegisterClass(wc), 0);
    EXPECT_EQ(RegisterClass(wc), 0);  // the same module twice
    wc.hInstance = &moduleB;
    EXPECT_NE(RegisterClass(wc), 0);  // another module has its own
    HWND w = CreateWindowEx(0, "tshared", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, &moduleB, nullptr);
    ASSERT_NE(w, nullptr);
    char name[32];
    GetClassName(w, name, sizeof name);
    // The name comes back as it was registered, not as it was spelled at creation.
    EXPECT_STREQ(name, "TShared");
    // A class cannot go while one of its windows exists, so the same call succeeds after
    // DestroyWindow.
    EXPECT_FALSE(UnregisterClass("TShared", &moduleB));  // still in use
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClass("TShared", &moduleB));
    EXPECT_TRUE(UnregisterClass("TShared", &moduleA));
}

TEST_F(WinUserWindows, CoordinatesMapBetweenWindows) {
    HWND top = MakeTop(100, 50, 300, 300, WS_POPUP | WS_BORDER);
    HWND child = MakeChild(top, 10, 20, 100, 100, WS_CHILD | WS_VISIBLE | WS_BORDER);
    TPoint p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p, (TPoint{100 + 1 + 10 + 1, 50 + 1 + 20 + 1}));
    ScreenToClient(top, &p);
    // The child's client origin is 112,72 on the screen and the parent's is 101,51, which leaves
    // 11,21.
    EXPECT_EQ(p, (TPoint{11, 21}));
    TPoint q{5, 5};
    MapWindowPoints(child, top, &q, 1);
    // The same 11,21 offset between the two client areas is added to 5,5.
    EXPECT_EQ(q, (TPoint{16, 26}));
    TRect r;
    GetWindowRect(child, &r);
    // The window rectangle includes the child's own border, so it starts at 111,71, one pixel
    // before its client area.
    EXPECT_EQ(r, (TRect{111, 71, 211, 171}));
}

}  // namespace
