/*
 * Checks how painting behaves in the headless window world: who gets WM_PAINT, in what order, and
 * how far the clip lets drawing reach. Most tests create windows of the recording class, give them
 * a handler that floods the client area with one colour, let headless::PumpMessages deliver the
 * pending paints, and read single pixels back from the window's image. As the fill ignores the
 * update area, a pixel that keeps its old colour shows that the clip held. Handlers go in before
 * the pump, because a paint already delivered is not repeated without a new invalidation.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "TempHome.h"
#include "WinHeadless.h"
#include "WinUser.h"
#include "WindowTestHelper.h"

namespace {

using WinUserPaint = WorldTest;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A window procedure handler that fills its whole client area in WM_PAINT.
Recorder::Handler Painter(COLORREF colour, std::vector<TRect>* painted = nullptr) {
    // The vector is captured as a bare pointer, so it must live as long as messages can still
    // reach this handler.
    return [colour, painted](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        // False hands the message on to DefWindowProc, so erasing and frame drawing keep their
        // default behaviour.
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        // BeginPaint also empties the update region; without it the window would stay due for
        // painting and WM_PAINT would keep coming.
        HDC dc = BeginPaint(h, &ps);
        if (painted) painted->push_back(ps.rcPaint);
        TRect all;
        GetClientRect(h, &all);
        HBRUSH b = CreateSolidBrush(colour);
        FillRect(dc, &all, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return true;
    };
}

// The colour of a window's top-level image at a point of the window's client area.
// Read from the image itself, so that nothing clips the look.
COLORREF Pixel(HWND window, int x, int y) {
    // The image belongs to the top-level window, so a child's point goes through screen
    // coordinates and then loses the top window's corner. With a borderless top at 0,0 and a child
    // at 20,20, point 5,5 of the child is read at 25,25.
    HWND top = GetAncestor(window, GA_ROOT);
    TPoint p{x, y};
    ClientToScreen(window, &p);
    TRect wr;
    GetWindowRect(top, &wr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, headless::WindowSurface(top));
    const COLORREF c = GetPixel(memory, p.X - wr.Left, p.Y - wr.Top);
    // The window's surface has to leave the memory context before that context is deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    return c;
}

TEST_F(WinUserPaint, InvalidationBringsOnePaintForTheUpdateArea) {
    HWND top = MakeTop(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    std::vector<TRect> painted;
    Recorder::SetHandler(top, Painter(kRed, &painted));
    headless::PumpMessages();
    // The first pump handles the paint owed since creation; its entry is dropped so that the
    // vector holds just what follows.
    painted.clear();
    const TRect a{10, 10, 20, 20}, b{30, 10, 40, 20};
    // The two squares are joined into one bounding box, from 10 on the left to 40 on the right.
    // One of the two calls asks for erasing, and that is enough for a single WM_ERASEBKGND over
    // the joint area.
    InvalidateRect(top, &a, true);
    InvalidateRect(top, &b, false);
    TRect box;
    EXPECT_TRUE(GetUpdateRect(top, &box, false));
    EXPECT_EQ(box, (TRect{10, 10, 40, 20}));
    Recorder::Clear();
    headless::PumpMessages();
    EXPECT_EQ(painted, (std::vector<TRect>{{10, 10, 40, 20}}));
    EXPECT_EQ(Recorder::Count(top, WM_ERASEBKGND), 1);
    EXPECT_FALSE(GetUpdateRect(top, &box, false));
    ValidateRect(top, nullptr);
    InvalidateRect(top, &a, false);
    // Validating the same square takes back the invalidation before the pump, so no second paint
    // is recorded.
    ValidateRect(top, &a);
    headless::PumpMessages();
    EXPECT_EQ(painted.size(), 1u);
}

TEST_F(WinUserPaint, PaintingIsClippedToTheUpdateRegion) {
    HWND top = MakeTop(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
    Recorder::SetHandler(top, Painter(kRed));
    headless::PumpMessages();
    EXPECT_EQ(Pixel(top, 50, 50), kRed);
    Recorder::SetHandler(top, Painter(kBlue));
    const TRect part{40, 40, 60, 60};
    InvalidateRect(top, &part, false);
    headless::PumpMessages();
    // The blue painter fills the entire client area, yet the change stays within 40 to 59: right
    // and bottom edges are exclusive, so column 60 is as untouched as column 39.
    EXPECT_EQ(Pixel(top, 50, 50), kBlue);
    EXPECT_EQ(Pixel(top, 39, 50), kRed);
    EXPECT_EQ(Pixel(top, 60, 50), kRed);
}

TEST_F(WinUserPaint, ParentsPaintBeforeChildrenAndClipChildrenKeepsThemApart) {
    for (const bool clipChildren : {false, true}) {
        // Both passes use the same log, so the world and the log are emptied to keep the first
        // pass out of the second one's order check.
        headless::ResetWorld();
        Recorder::Clear();
        HWND top = MakeTop(0, 0, 200, 100, WS_POPUP | WS_VISIBLE | (clipChildren ? WS_CLIPCHILDREN : 0));
        HWND child = MakeChild(top, 20, 20, 50, 50);
        Recorder::SetHandler(top, Painter(kRed));
        Recorder::SetHandler(child, Painter(kGreen));
        headless::PumpMessages();
        std::vector<HWND> first;
        for (const Logged& l : Recorder::Log())
            if (l.Message == WM_PAINT) first.push_back(l.Window);
        EXPECT_EQ(first, (std::vector<HWND>{top, child}));
        EXPECT_EQ(Pixel(child, 5, 5), kGreen);
        EXPECT_EQ(Pixel(top, 5, 5), kRed);
        // Invalidating the parent repaints the child only without WS_CLIPCHILDREN.
        Recorder::Clear();
        InvalidateRect(top, nullptr, true);
        headless::PumpMessages();
        // Without the style the parent's fill runs across the child's area, so the child has to
        // paint again. With it that area is cut out of the parent's clip and the child's pixels
        // survive.
        EXPECT_EQ(Recorder::Count(child, WM_PAINT), clipChildren ? 0 : 1) << clipChildren;
        EXPECT_EQ(Pixel(child, 5, 5), kGreen);
        std::vector<HWND> painters;
        for (const Logged& l : Recorder::Log())
            if (l.Message == WM_PAINT) painters.push_back(l.Window);
        if (!clipChildren) {
            EXPECT_EQ(painters, (std::vector<HWND>{top, child}));
        }
    }
}

TEST_F(WinUserPaint, AWindowRegionClipsItsPainting) {
    HWND top = MakeTop(0, 0, 200, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND child = MakeChild(top, 10, 10, 100, 50);
    Recorder::SetHandler(top, Painter(kRed));
    Recorder::SetHandler(child, Painter(kGreen));
    HRGN region = CreateRectRgn(0, 0, 50, 50);
    HRGN hole = CreateRectRgn(10, 10, 20, 20);
    // The result may overwrite one of its sources. What remains is a 50 x 50 square without its 10
    // to 20 hole, and the hole's own handle is no longer needed.
    CombineRgn(region, region, hole, RGN_DIFF);
    DeleteObject(hole);
    SetWindowRgn(child, region, true);
    headless::PumpMessages();
    EXPECT_EQ(Pixel(child, 5, 5), kGreen);
    // The parent has WS_CLIPCHILDREN and still paints here, so the clip leaves out the child's
    // region and not its full rectangle.
    EXPECT_EQ(Pixel(child, 15, 15), kRed);  // the hole shows the parent
    EXPECT_EQ(Pixel(child, 70, 5), kRed);   // outside the region
    // The window owns the region: the handle is gone.
    EXPECT_FALSE(DeleteObject(region));
}

TEST_F(WinUserPaint, ClipSiblingsKeepsALowerSiblingFromPaintingOverAHigherOne) {
    HWND top = MakeTop(0, 0, 200, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    // The child created first is the higher one. The two overlap from x = 30 to 60, so 40,10 lies
    // in both and 70,10 in the lower one alone.
    HWND upper = MakeChild(top, 0, 0, 60, 60, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND lower = MakeChild(top, 30, 0, 60, 60, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    Recorder::SetHandler(upper, Painter(kGreen));
    Recorder::SetHandler(lower, Painter(kBlue));
    headless::PumpMessages();
    // Invalidating the lower window alone makes it paint last, which would cover the overlap if
    // its clip did not exclude the higher sibling.
    InvalidateRect(lower, nullptr, false);
    headless::PumpMessages();
    EXPECT_EQ(Pixel(top, 40, 10), kGreen);  // upper stays on top
    EXPECT_EQ(Pixel(top, 70, 10), kBlue);
}

TEST_F(WinUserPaint, TheDefaultFrameIsDrawn) {
    HWND top = MakeTop(0, 0, 200, 100, WS_POPUP | WS_VISIBLE | WS_BORDER);
    Recorder::SetHandler(top, Painter(kRed));
    headless::PumpMessages();
    HDC dc = GetWindowDC(top);
    // A window DC starts at the window's corner rather than the client's, so 0,0 and 199,99 are
    // the outermost frame pixels and the one-pixel border puts the client at 1,1.
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetPixel(dc, 199, 99), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
    ReleaseDC(top, dc);
}

// The answer Redirect gives, changed by the test between calls; null means that it declines.
HDC gPrinting = nullptr;
HDC Redirect(HWND) { return gPrinting; }

TEST_F(WinUserPaint, GetWindowDCAsksTheRedirectionsFirst) {
    HWND top = MakeTop(0, 0, 100, 50, WS_POPUP | WS_VISIBLE | WS_BORDER);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 100, 50);
    HGDIOBJ old = SelectObject(memory, bmp);
    AddGetWindowDCRedirection(Redirect);
    gPrinting = nullptr;
    HDC own = GetWindowDC(top);
    EXPECT_NE(own, memory);  // a redirection that answers nothing passes on
    ReleaseDC(top, own);
    gPrinting = memory;
    EXPECT_EQ(GetWindowDC(top), memory);
    // The default frame painting goes into the redirected context.
    SendMessage(top, WM_NCPAINT, 1, 0);
    // A wParam of 1 stands for the whole frame. The default handling takes its context from
    // GetWindowDC too, which is why the corner pixel turns up in the bitmap.
    EXPECT_EQ(GetPixel(memory, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(ReleaseDC(top, memory), 1);
    EXPECT_EQ(GetPixel(memory, 0, 0), GetSysColor(COLOR_WINDOWFRAME));  // still alive
    // This has to come before the context is deleted, or later GetWindowDC calls would still be
    // answered with it.
    RemoveGetWindowDCRedirection(Redirect);
    EXPECT_NE(GetWindowDC(top), memory);
    // GDI does not delete a bitmap that is selected into a context, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(bmp);
    DeleteDC(memory);
}

TEST_F(WinUserPaint, PrintingRendersFrameClientAndChildren) {
    HWND top = MakeTop(0, 0, 100, 60, WS_POPUP | WS_BORDER);  // hidden
    HWND child = MakeChild(top, 10, 10, 20, 20);
    auto printer = [](COLORREF colour) {
        // Printing brings its target context in wParam, so there is no BeginPaint here. The client
        // rectangle starts at 0,0 for parent and child alike; the context's origin puts each fill
        // in its place.
        return [colour](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT&) {
            if (m != WM_PRINTCLIENT) return false;
            TRect r;
            GetClientRect(h, &r);
            HBRUSH b = CreateSolidBrush(colour);
            FillRect(reinterpret_cast<HDC>(wp), &r, b);
            DeleteObject(b);
            return true;
        };
    };
    Recorder::SetHandler(top, printer(kRed));
    Recorder::SetHandler(child, printer(kGreen));
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 100, 60);
    HGDIOBJ old = SelectObject(memory, bmp);
    EXPECT_TRUE(PrintWindow(top, memory, 0));
    EXPECT_EQ(GetPixel(memory, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetPixel(memory, 5, 5), kRed);
    EXPECT_EQ(GetPixel(memory, 1 + 10 + 5, 1 + 10 + 5), kGreen);
    // The child covers columns 11 to 30 (border 1, offset 10, width 20), so 31 is the first column
    // showing the parent again.
    EXPECT_EQ(GetPixel(memory, 1 + 30, 1 + 10), kRed);
    SelectObject(memory, old);
    DeleteObject(bmp);
    DeleteDC(memory);
}

TEST_F(WinUserPaint, AWindowIsSavedAsPngAlsoWhenHidden) {
    HWND top = MakeTop(0, 0, 40, 30, WS_POPUP);  // never shown
    HWND child = MakeChild(top, 20, 0, 20, 30);
    Recorder::SetHandler(top, Painter(kRed));
    Recorder::SetHandler(child, Painter(kBlue));
    const std::string path = TempFolder() + "/window.png";
    ASSERT_TRUE(headless::SaveWindowPng(top, path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 40);
    EXPECT_EQ(cairo_image_surface_get_height(png), 30);
    const auto* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels. The
    // mask drops the top byte, leaving red in the high bits, the reverse of a COLORREF.
    auto at = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF; };
    EXPECT_EQ(at(5, 5), 0xFF0000u);   // red in the image's RGB order
    EXPECT_EQ(at(30, 20), 0x0000FFu);  // the child's blue
    cairo_surface_destroy(png);
    // A child alone is the part of the image it covers.
    const std::string childPath = TempFolder() + "/child.png";
    ASSERT_TRUE(headless::SaveWindowPng(child, childPath));
    png = cairo_image_surface_create_from_png(childPath.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(png), 20);
    cairo_surface_destroy(png);
    // Saving must not show the window as a side effect.
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(headless::SaveWindowPng(top, "/nonexistent-folder/x.png"));
}

TEST_F(WinUserPaint, ScrollingMovesPixelsAndInvalidatesTheRest) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    Recorder::SetHandler(top, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
        const TRect upper{0, 0, 100, 50}, lower{0, 50, 100, 100};
        FillRect(dc, &upper, red);
        FillRect(dc, &lower, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(h, &ps);
        return true;
    });
    headless::PumpMessages();
    // With an empty handler the two-colour picture cannot be painted again, so the pixels below
    // come from the scroll alone.
    Recorder::SetHandler(top, nullptr);
    ScrollWindowEx(top, 0, -20, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    // Row 35 now shows former row 55, below the colour change at 50, while row 25 shows former row
    // 45, above it.
    EXPECT_EQ(Pixel(top, 10, 35), kBlue);  // moved up by 20
    EXPECT_EQ(Pixel(top, 10, 25), kRed);
    TRect box;
    ASSERT_TRUE(GetUpdateRect(top, &box, false));
    // Nothing is pumped after the scroll, so the 20 uncovered rows at the bottom are still waiting
    // as the update area.
    EXPECT_EQ(box, (TRect{0, 80, 100, 100}));
}

TEST_F(WinUserPaint, UpdateWindowPaintsAtOnce) {
    HWND top = MakeTop(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    Recorder::SetHandler(top, Painter(kGreen));
    Recorder::Clear();
    // No pump is needed: UpdateWindow sends WM_PAINT straight to the procedure, and sends nothing
    // when the update area is empty.
    UpdateWindow(top);
    EXPECT_EQ(Recorder::Count(top, WM_PAINT), 1);
    EXPECT_EQ(Pixel(top, 1, 1), kGreen);
    UpdateWindow(top);  // nothing left to paint
    EXPECT_EQ(Recorder::Count(top, WM_PAINT), 1);
}

}  // namespace
