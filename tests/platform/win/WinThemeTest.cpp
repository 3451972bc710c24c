/*
 * Checks the simulated theme engine: the switch that turns themes on, the fixed part sizes and
 * colours, and the pixels drawn on a small memory surface. The usual path is to enable themes,
 * open a theme handle for a class list, call the theme function under test, and close the handle.
 * Opening a theme before the switch yields null, so a test that needs one enables themes first.
 * The last test covers the reported system version instead.
 */
#include <gtest/gtest.h>

#include "GdiTestHelper.h"
#include "WinHeadless.h"
#include "WinTheme.h"
#include "WindowTestHelper.h"

namespace {

using WinTheme = WorldTest;

TEST_F(WinTheme, ThemesAreOffUntilATestSwitchesThemOn) {
    HWND top = MakeTop(0, 0, 50, 50);
    HWND child = MakeChild(top, 0, 0, 10, 10);
    EXPECT_FALSE(IsThemeActive());
    EXPECT_EQ(OpenThemeData(top, u"BUTTON"), nullptr);
    // Drops the messages from window creation, so the counts of 1 below come from the switch
    // alone. Parent and child are both told.
    Recorder::Clear();
    headless::SetThemesEnabled(true);
    EXPECT_TRUE(IsThemeActive());
    EXPECT_TRUE(IsAppThemed());
    EXPECT_EQ(Recorder::Count(top, WM_THEMECHANGED), 1);
    EXPECT_EQ(Recorder::Count(child, WM_THEMECHANGED), 1);
    HTHEME t = OpenThemeData(top, u"Unknown;edit");  // the first known class of the list
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CloseThemeData(t), S_OK);
    // The first close ended the handle's life, so closing it again is reported as an invalid
    // argument.
    EXPECT_EQ(CloseThemeData(t), E_INVALIDARG);
    EXPECT_EQ(OpenThemeData(top, u"NoSuchClass"), nullptr);
}

TEST_F(WinTheme, PartSizesAndColoursAreFixed) {
    headless::SetThemesEnabled(true);
    HTHEME button = OpenThemeData(nullptr, u"BUTTON");
    HTHEME edit = OpenThemeData(nullptr, u"EDIT");
    HTHEME scroll = OpenThemeData(nullptr, u"SCROLLBAR");
    TSize size{};
    ASSERT_EQ(GetThemePartSize(button, nullptr, BP_CHECKBOX, CBS_CHECKEDNORMAL, nullptr, TS_TRUE, &size), S_OK);
    EXPECT_EQ(size, (TSize{13, 13}));
    ASSERT_EQ(GetThemePartSize(scroll, nullptr, SBP_ARROWBTN, ABS_UPNORMAL, nullptr, TS_TRUE, &size), S_OK);
    EXPECT_EQ(size, (TSize{17, 17}));
    // A push button stretches to its bounds and has no size of its own, so the query fails.
    EXPECT_EQ(GetThemePartSize(button, nullptr, BP_PUSHBUTTON, PBS_NORMAL, nullptr, TS_TRUE, &size), E_FAIL);
    struct Case {
        int State;
        COLORREF Fill, Text;
    };
    for (const Case& c : {Case{ETS_NORMAL, RGB(255, 255, 255), RGB(0, 0, 0)},
                          Case{ETS_DISABLED, RGB(235, 235, 228), RGB(161, 161, 146)},
                          Case{ETS_READONLY, RGB(235, 235, 228), RGB(0, 0, 0)}}) {
        // 1 is a colour that no case expects. A call that returned S_OK without writing its output
        // would fail the comparisons, which a start value of 0 would hide for black text.
        COLORREF fill = 1, text = 1;
        EXPECT_EQ(GetThemeColor(edit, EP_EDITTEXT, c.State, TMT_FILLCOLOR, &fill), S_OK);
        EXPECT_EQ(GetThemeColor(edit, EP_EDITTEXT, c.State, TMT_TEXTCOLOR, &text), S_OK);
        EXPECT_EQ(fill, c.Fill) << c.State;
        EXPECT_EQ(text, c.Text) << c.State;
    }
    TRect content{};
    const TRect bounds{0, 0, 75, 23};
    GetThemeBackgroundContentRect(button, nullptr, BP_PUSHBUTTON, PBS_NORMAL, &bounds, &content);
    // The content lies 3 pixels inside each edge: 75 - 3 = 72 and 23 - 3 = 20.
    EXPECT_EQ(content, (TRect{3, 3, 72, 20}));
    CloseThemeData(button);
    CloseThemeData(edit);
    CloseThemeData(scroll);
}

TEST_F(WinTheme, CheckBoxesDrawTheirState) {
    headless::SetThemesEnabled(true);
    HTHEME button = OpenThemeData(nullptr, u"BUTTON");
    Surface s(13, 13);
    const TRect r{0, 0, 13, 13};
    ASSERT_EQ(DrawThemeBackground(button, s, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, &r, nullptr), S_OK);
    EXPECT_EQ(s.At(0, 0), RGB(28, 81, 128));  // the frame
    // Kept from the unchecked box to prove that the green at this pixel comes from the tick and
    // not from the box itself.
    const COLORREF unchecked = s.At(6, 7);
    DrawThemeBackground(button, s, BP_CHECKBOX, CBS_CHECKEDNORMAL, &r, nullptr);
    EXPECT_EQ(s.At(6, 7), RGB(33, 161, 33));  // the tick
    EXPECT_NE(unchecked, RGB(33, 161, 33));
    DrawThemeBackground(button, s, BP_CHECKBOX, CBS_CHECKEDDISABLED, &r, nullptr);
    EXPECT_EQ(s.At(0, 0), RGB(201, 199, 186));
    // The clip rectangle limits the drawing.
    s.Fill(RGB(255, 255, 255));
    const TRect clip{0, 0, 5, 13};
    // The box is still laid out in the full r, but only x 0 to 4 may change. Pixel (12, 0) is on
    // the frame of that box, so it stays white only if the clip is honoured.
    DrawThemeBackground(button, s, BP_CHECKBOX, CBS_CHECKEDNORMAL, &r, &clip);
    EXPECT_EQ(s.At(12, 0), RGB(255, 255, 255));
    CloseThemeData(button);
}

TEST_F(WinTheme, TextIsDrawnInThePartsColour) {
    headless::SetThemesEnabled(true);
    HTHEME button = OpenThemeData(nullptr, u"BUTTON");
    Surface s(80, 20);
    const TRect r{0, 0, 80, 20};
    // The length -1 means that the text ends at its null character.
    DrawThemeText(button, s, BP_PUSHBUTTON, PBS_DISABLED, u"WWW", -1, DT_LEFT | DT_TOP | DT_SINGLELINE, 0, &r);
    bool found = false;
    // One pixel of the exact disabled colour is enough, so the test doesn't depend on where the
    // glyphs fall.
    for (int y = 0; y < 20 && !found; ++y)
        for (int x = 0; x < 80 && !found; ++x) found = s.At(x, y) == RGB(161, 161, 146);
    EXPECT_TRUE(found);
    TRect extent{};
    GetThemeTextExtent(button, s, BP_PUSHBUTTON, PBS_NORMAL, u"WWW", -1, DT_SINGLELINE, &r, &extent);
    TSize plain{};
    GetTextExtentPoint32W(s, u"WWW", 3, &plain);
    // Measuring through the theme must agree with plain GDI, or layouts that mix the two would not
    // line up.
    EXPECT_EQ(extent.Width(), plain.cx);
    CloseThemeData(button);
}

TEST_F(WinTheme, TheParentBackgroundIsPaintedUnderAChild) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    // The child starts at parent x 40, so the colour change at parent x 50 falls at x 10 on the
    // child's surface.
    HWND child = MakeChild(top, 40, 30, 20, 20);
    // The parent paints a vertical split: red left of x 50, blue right of it.
    Recorder::SetHandler(top, [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        // The background may be asked for through either message, and both carry the device
        // context in WPARAM.
        if (m != WM_ERASEBKGND && m != WM_PRINTCLIENT) return false;
        HDC dc = reinterpret_cast<HDC>(wp);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
        const TRect left{0, 0, 50, 100}, right{50, 0, 100, 100};
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        // A nonzero result to WM_ERASEBKGND says that the background has been erased.
        r = 1;
        return true;
    });
    Surface s(20, 20);
    EXPECT_EQ(DrawThemeParentBackground(child, s, nullptr), S_OK);
    EXPECT_EQ(s.At(9, 5), RGB(255, 0, 0));   // parent x 49
    EXPECT_EQ(s.At(10, 5), RGB(0, 0, 255));  // parent x 50
    TPoint org;
    GetWindowOrgEx(s, &org);
    EXPECT_EQ(org, (TPoint{0, 0}));  // the context is given back as it was
}

TEST_F(WinTheme, TheSystemVersionIsATestSwitch) {
    OSVERSIONINFO v{};
    // GetVersionEx needs the structure size filled in before the call.
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionEx(&v));
    EXPECT_EQ(v.dwMajorVersion, 5u);
    EXPECT_EQ(v.dwMinorVersion, 1u);
    EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
    // The default above is 5.1, so the minor number must drop from 1 to 0 here.
    headless::SetSystemVersion(5, 0);
    GetVersionEx(&v);
    EXPECT_EQ(v.dwMinorVersion, 0u);
}

}  // namespace
