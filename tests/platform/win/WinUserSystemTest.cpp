/*
 * Pins down the system-wide side of the headless world: colours, metrics, the monitor, scroll bar
 * state and global memory. The tests compare against fixed values, so a change to the emulated
 * desktop shows up here. Colours are shared by windows and system brushes alike, and the test that
 * changes them also puts them back.
 */
#include <gtest/gtest.h>

#include "GdiTestHelper.h"
#include "WinHeadless.h"
#include "WinUser.h"
#include "WindowTestHelper.h"

namespace {

using WinUserSystem = WorldTest;

TEST_F(WinUserSystem, ClassicColoursAndMetrics) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    EXPECT_EQ(GetSystemMetrics(SM_CXHSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    // An unknown index answers 0 rather than failing.
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    NONCLIENTMETRICS ncm{};
    // The size field must be filled in before the call, as it tells the callee which layout it is
    // writing to.
    ncm.cbSize = sizeof ncm;
    EXPECT_EQ(sizeof ncm, 340u);
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_STREQ(ncm.lfCaptionFont.lfFaceName, "Tahoma");
    EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
    UINT lines = 0;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(lines, 3u);
}

TEST_F(WinUserSystem, ChangedColoursReachWindowsAndBrushes) {
    HWND top = MakeTop(0, 0, 10, 10);
    // Fetched before the colour changes, so that the fill below shows whether an existing brush
    // picks up the new one.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    Recorder::Clear();
    const int index = COLOR_BTNFACE;
    const COLORREF pink = RGB(255, 200, 200);
    ASSERT_TRUE(SetSysColors(1, &index, &pink));
    EXPECT_EQ(Recorder::Count(top, WM_SYSCOLORCHANGE), 1);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), pink);
    Surface s(2, 2);
    const TRect r{0, 0, 2, 2};
    FillRect(s, &r, face);  // the system brush follows its colour
    EXPECT_EQ(s.At(0, 0), pink);
    // Undone here, since other tests such as ClassicColoursAndMetrics expect the classic value.
    headless::ResetSysColors();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
}

TEST_F(WinUserSystem, TheNearestMonitorAndItsWorkArea) {
    // The point lies left of and below the screen, so a monitor is found just because the nearest
    // one is asked for.
    HMONITOR m = MonitorFromPoint(TPoint{-500, 5000}, MONITOR_DEFAULTTONEAREST);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MonitorFromPoint(TPoint{-500, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(m, &info));
    EXPECT_EQ(info.rcMonitor, (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(info.rcWork, (TRect{0, 0, 1024, 738}));
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);
}

TEST_F(WinUserSystem, ScrollInfoKeepsThePositionInRangeAndShowsTheBar) {
    HWND top = MakeTop(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    TRect client;
    GetClientRect(top, &client);
    EXPECT_EQ(client.Right, 200);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
    // The requested 500 is cut to 99 - 10 + 1 = 90, the last position at which a full page still
    // fits, and the call returns the position actually set.
    EXPECT_EQ(SetScrollInfo(top, SB_VERT, &si, true), 90);  // at most max - page + 1
    EXPECT_TRUE(GetWindowLong(top, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(top, &client);
    // Setting the range added WS_VSCROLL by itself, and the bar takes its width from the client
    // area.
    EXPECT_EQ(client.Right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(top, SB_VERT, &out);
    EXPECT_EQ(out.nMax, 99);
    EXPECT_EQ(out.nPage, 10u);
    EXPECT_EQ(out.nPos, 90);
    // A page as large as the range hides the bar again.
    si = SCROLLINFO{sizeof si, SIF_PAGE, 0, 0, 200, 0, 0};
    // SIF_PAGE alone keeps the range 0 to 99 and ignores the other zero fields. A page of 200
    // exceeds its 100 units, so 0 is the one position left and 90 drops to it.
    SetScrollInfo(top, SB_VERT, &si, true);
    EXPECT_FALSE(GetWindowLong(top, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 0);
}

TEST_F(WinUserSystem, GlobalMemoryLocksAndSizes) {
    // GHND asks for a movable, zeroed block, which the last byte confirms.
    HGLOBAL g = GlobalAlloc(GHND, 10);
    EXPECT_EQ(GlobalSize(g), 10u);
    auto* p = static_cast<uint8_t*>(GlobalLock(g));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], 0);
    EXPECT_FALSE(GlobalUnlock(g));  // no lock left
    // Null means success here; the handle is dead afterwards and locking it gives null.
    EXPECT_EQ(GlobalFree(g), nullptr);
    EXPECT_EQ(GlobalLock(g), nullptr);
}

}  // namespace
