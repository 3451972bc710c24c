/*
 * Draws with the functions of WinGdi.h on small bitmaps and compares single pixels with values
 * worked out by hand. A Surface from GdiTestHelper.h stands in for the device context in the
 * calls, and its At reads a pixel back through that context, so a clip still in force affects the
 * reading too. Several tests rely on a new surface being white. Pens, brushes and bitmaps are
 * mostly selected out of a context before they are deleted; one test deletes a selected pen on
 * purpose.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include "GdiTestHelper.h"
#include "WinGdi.h"
#include "WinUser.h"

namespace {

// A COLORREF holds red in its low byte, while a 32-bit pixel in memory holds blue there: kRed is
// 0x000000FF, but a red pixel is 0xFFFF0000.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Selects a pen and a brush for as long as it lives. Declare it after its surface, so that it is
// destroyed first, while the context still exists.
struct Objects {
    HDC Dc;
    HGDIOBJ OldPen, OldBrush;
    HPEN Pen;
    HBRUSH Brush;
    Objects(HDC dc, COLORREF pen, COLORREF brush, int width = 1)
        : Dc(dc), Pen(CreatePen(PS_SOLID, width, pen)), Brush(CreateSolidBrush(brush)) {
        OldPen = SelectObject(dc, Pen);
        OldBrush = SelectObject(dc, Brush);
    }
    ~Objects() {
        // The old objects go back first, so the pen and the brush are no longer in use when they
        // are deleted.
        SelectObject(Dc, OldPen);
        SelectObject(Dc, OldBrush);
        DeleteObject(Pen);
        DeleteObject(Brush);
    }
};

TEST(WinGdiDraw, FillRectWritesTheLayoutOfTheBitmap) {
    Surface s(10, 10);
    HBRUSH b = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
    // Covers columns 2 to 4 and rows 2 to 3.
    const TRect r{2, 2, 5, 4};
    FillRect(s, &r, b);
    DeleteObject(b);
    EXPECT_EQ(s.At(2, 2), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(s.At(4, 3), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(s.At(5, 3), kWhite);  // right and bottom are outside
    EXPECT_EQ(s.At(4, 4), kWhite);
    EXPECT_EQ(s.Raw(2, 2), 0xFF123456u);  // blue, green, red, alpha in memory
}

TEST(WinGdiDraw, SystemColoursAreResolved) {
    Surface s(4, 4);
    // The top bit marks the low bits as the number of a system colour, which is looked up when the
    // brush is used or the colour is set.
    HBRUSH b = CreateSolidBrush(0x80000000u | COLOR_BTNFACE);
    const TRect r{0, 0, 4, 4};
    FillRect(s, &r, b);
    DeleteObject(b);
    EXPECT_EQ(s.At(1, 1), GetSysColor(COLOR_BTNFACE));
    // A colour index + 1 in the place of a brush, as the platform allows.
    FillRect(s, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(s.At(1, 1), GetSysColor(COLOR_HIGHLIGHT));
    // The call returns the colour set before, which is black (0) in a new context.
    EXPECT_EQ(SetTextColor(s, 0x80000000u | COLOR_WINDOWTEXT), 0u);
    EXPECT_EQ(GetTextColor(s), GetSysColor(COLOR_WINDOWTEXT));
}

TEST(WinGdiDraw, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    Surface s(20, 20);
    Objects o(s, kRed, kBlue);
    // Covers columns 2 to 9 and rows 3 to 7, outline included. With the null pen below, the fill
    // ends at column 8 and row 6.
    Rectangle(s, 2, 3, 10, 8);
    EXPECT_EQ(s.At(2, 3), kRed);
    EXPECT_EQ(s.At(9, 7), kRed);  // the last pixel inside
    EXPECT_EQ(s.At(10, 7), kWhite);
    EXPECT_EQ(s.At(9, 8), kWhite);
    EXPECT_EQ(s.At(5, 5), kBlue);
    // Without a pen the fill is one pixel smaller to the right and bottom.
    SelectObject(s, GetStockObject(NULL_PEN));
    // Clears the first rectangle, or its red outline would still stand at (9, 6).
    s.Fill(kWhite);
    Rectangle(s, 2, 3, 10, 8);
    EXPECT_EQ(s.At(2, 3), kBlue);
    EXPECT_EQ(s.At(8, 6), kBlue);
    EXPECT_EQ(s.At(9, 6), kWhite);
    // Puts back the pen that the Objects value selected, before its destructor restores the older
    // one.
    SelectObject(s, o.Pen);
}

TEST(WinGdiDraw, LinesLeaveOutTheirEndPoint) {
    Surface s(20, 20);
    Objects o(s, kBlack, kWhite);
    MoveToEx(s, 2, 5, nullptr);
    // Draws columns 2 to 7. The current position still moves to (8, 5), so a line that goes on
    // from there draws the pixel left out here.
    LineTo(s, 8, 5);
    EXPECT_EQ(s.At(2, 5), kBlack);
    EXPECT_EQ(s.At(7, 5), kBlack);
    EXPECT_EQ(s.At(8, 5), kWhite);
    TPoint p;
    GetCurrentPositionEx(s, &p);
    EXPECT_EQ(p, (TPoint{8, 5}));
    // Diagonals step one pixel per row.
    MoveToEx(s, 0, 10, nullptr);
    // Sets (0, 10) to (4, 14), five pixels.
    LineTo(s, 5, 15);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.At(i, 10 + i), kBlack) << i;
    EXPECT_EQ(s.At(5, 15), kWhite);
}

TEST(WinGdiDraw, XorPensUndoThemselves) {
    Surface s(10, 10);
    s.Fill(RGB(10, 20, 30));
    Objects o(s, kWhite, kWhite);
    SetROP2(s, R2_XORPEN);
    MoveToEx(s, 0, 0, nullptr);
    LineTo(s, 9, 0);
    // White has all bits set, so the pen inverts each channel: 255 - 10 = 245, 255 - 20 = 235, 255
    // - 30 = 225. The same line drawn again inverts them back.
    EXPECT_EQ(s.At(3, 0), RGB(245, 235, 225));
    MoveToEx(s, 0, 0, nullptr);
    LineTo(s, 9, 0);
    EXPECT_EQ(s.At(3, 0), RGB(10, 20, 30));
}

TEST(WinGdiDraw, EllipsesAndPolygonsCoverTheirInside) {
    Surface s(40, 40);
    {
        Objects o(s, kBlack, kGreen);
        // The box ends before 20, so the outline touches column 0 and row 0.
        Ellipse(s, 0, 0, 20, 20);
        EXPECT_EQ(s.At(10, 10), kGreen);
        EXPECT_EQ(s.At(1, 1), kWhite);    // the corner is outside
        EXPECT_EQ(s.At(10, 0), kBlack);   // the outline at the top
        EXPECT_EQ(s.At(0, 10), kBlack);
        // The polygon closes itself from the last point to the first. Its slanted side runs where
        // x + y = 59: (24, 24) with 48 is inside, (36, 36) with 72 is outside, and (30, 20) lies
        // on the top edge.
        const TPoint triangle[] = {{20, 20}, {39, 20}, {20, 39}};
        Polygon(s, triangle, 3);
        EXPECT_EQ(s.At(24, 24), kGreen);
        EXPECT_EQ(s.At(36, 36), kWhite);
        EXPECT_EQ(s.At(30, 20), kBlack);
    }
}

TEST(WinGdiDraw, ClipRegionsLimitDrawing) {
    Surface s(20, 20);
    HRGN clip = CreateEllipticRgn(0, 0, 20, 20);
    SelectClipRgn(s, clip);
    // The context keeps its own copy of the region, so the handle can go at once.
    DeleteObject(clip);
    s.Fill(kRed);
    EXPECT_EQ(s.At(10, 10), kRed);
    EXPECT_EQ(s.At(0, 0), CLR_INVALID);  // outside the clip: not visible
    // A null region removes the clip. Only now can the corner be read, and it shows that the fill
    // did not reach it.
    SelectClipRgn(s, nullptr);
    EXPECT_EQ(s.At(0, 0), kWhite);
    // With no clip set, the exclusion starts from the whole surface and cuts out columns and rows
    // 5 to 9. The pixel at (7, 7) therefore keeps the red of the first fill.
    ExcludeClipRect(s, 5, 5, 10, 10);
    s.Fill(kBlue);
    SelectClipRgn(s, nullptr);
    EXPECT_EQ(s.At(7, 7), kRed);
    EXPECT_EQ(s.At(12, 12), kBlue);
}

TEST(WinGdiDraw, SaveAndRestoreBringBackObjectsAndClip) {
    Surface s(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    const int level = SaveDC(s);
    // SaveDC returns the level to restore, and 0 when it fails.
    EXPECT_GE(level, 1);
    SelectObject(s, red);
    IntersectClipRect(s, 0, 0, 2, 2);
    SetViewportOrgEx(s, 3, 3, nullptr);
    RestoreDC(s, level);
    EXPECT_NE(GetCurrentObject(s, OBJ_BRUSH), red);
    // GetClipRgn fills an existing region, so an empty one is made for it. Its result 0 means that
    // the context has no clip, as before the save.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(s, r), 0);
    TPoint org;
    GetViewportOrgEx(s, &org);
    EXPECT_EQ(org, (TPoint{0, 0}));
    DeleteObject(r);
    // The restore took this brush out of the context, so it is free to be deleted.
    DeleteObject(red);
}

TEST(WinGdiDraw, OriginsMoveDrawing) {
    Surface s(20, 20);
    SetViewportOrgEx(s, 5, 5, nullptr);
    SetWindowOrgEx(s, 2, 0, nullptr);
    HBRUSH b = CreateSolidBrush(kBlue);
    // Device = logical - window origin + viewport origin: x is 2 - 2 + 5 = 5 and y is 0 - 0 + 5 =
    // 5.
    const TRect r{2, 0, 3, 1};  // logical (2, 0) is device (5, 5)
    FillRect(s, &r, b);
    DeleteObject(b);
    // Both origins go back to 0, so that the coordinates read below are device pixels.
    SetViewportOrgEx(s, 0, 0, nullptr);
    SetWindowOrgEx(s, 0, 0, nullptr);
    EXPECT_EQ(s.At(5, 5), kBlue);
    EXPECT_EQ(s.At(2, 0), kWhite);
}

TEST(WinGdiDraw, BlockCopiesAndStretches) {
    Surface src(4, 2), dst(16, 8);
    // Red marks the top left corner and blue the bottom right one, so a shifted or mirrored copy
    // can be told from a right one.
    SetPixel(src, 0, 0, kRed);
    SetPixel(src, 3, 1, kBlue);
    EXPECT_TRUE(BitBlt(dst, 2, 2, 4, 2, src, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(2, 2), kRed);
    // Source (3, 1) moved by (2, 2).
    EXPECT_EQ(dst.At(5, 3), kBlue);
    EXPECT_EQ(dst.At(6, 3), kWhite);
    dst.Fill(kWhite);
    StretchBlt(dst, 0, 0, 8, 4, src, 0, 0, 4, 2, SRCCOPY);  // doubled
    EXPECT_EQ(dst.At(1, 1), kRed);
    EXPECT_EQ(dst.At(2, 1), kWhite);
    EXPECT_EQ(dst.At(7, 3), kBlue);
    // Source (3, 1) becomes the block of columns 6 to 7 and rows 2 to 3; this is its first pixel.
    EXPECT_EQ(dst.At(6, 2), kBlue);
    dst.Fill(kWhite);
    StretchBlt(dst, 3, 0, -4, 2, src, 0, 0, 4, 2, SRCCOPY);  // mirrored
    // With a width of -4 from x = 3, source column c lands in column 3 - c: red from column 0 goes
    // to 3, blue from column 3 goes to 0.
    EXPECT_EQ(dst.At(3, 0), kRed);
    EXPECT_EQ(dst.At(0, 1), kBlue);
    // Raster operations: invert the destination, then the source onto it.
    dst.Fill(kWhite);
    PatBlt(dst, 0, 0, 2, 2, DSTINVERT);
    EXPECT_EQ(dst.At(1, 1), kBlack);
    // Only the 2 x 2 corner was inverted to black. The source is combined by exclusive or, so the
    // rest of the rows meets it while still white.
    BitBlt(dst, 0, 0, 4, 2, src, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.At(0, 0), kRed);    // red ^ black
    EXPECT_EQ(dst.At(2, 0), kBlack);  // white ^ white
}

TEST(WinGdiDraw, HalftoneReductionAveragesTheSource) {
    Surface src(2, 1), dst(1, 1);
    SetPixel(src, 0, 0, RGB(0, 0, 0));
    SetPixel(src, 1, 0, RGB(200, 100, 50));
    SetStretchBltMode(dst, HALFTONE);
    StretchBlt(dst, 0, 0, 1, 1, src, 0, 0, 2, 1, SRCCOPY);
    // Half of each channel's sum: (0 + 200) / 2 = 100, (0 + 100) / 2 = 50 and (0 + 50) / 2 = 25.
    EXPECT_EQ(dst.At(0, 0), RGB(100, 50, 25));
    SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, 0, 0, 1, 1, src, 0, 0, 2, 1, SRCCOPY);
    // The centre of the only target pixel is 0.5, which maps to 0.5 x 2 = 1 in the source, the
    // second pixel.
    EXPECT_EQ(dst.At(0, 0), RGB(200, 100, 50));  // the nearest: the pixel under the centre
}

TEST(WinGdiDraw, MonochromeBitmapsMapToTextAndBackgroundColours) {
    // A "#" stands for a 1 bit and a "." for a 0 bit.
    const char* rows[] = {"#.", ".#"};
    HBITMAP mono = MonoBitmap(rows, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, mono);
    Surface dst(2, 2);
    SetTextColor(dst, kRed);
    SetBkColor(dst, kBlue);
    BitBlt(dst, 0, 0, 2, 2, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kBlue);  // 1 bits: the background colour
    EXPECT_EQ(dst.At(1, 0), kRed);   // 0 bits: the text colour
    // Colour into monochrome: the source's background colour becomes 1.
    SetBkColor(dst, kGreen);
    SetPixel(dst, 0, 1, kGreen);
    // Only pixels equal to the background colour become 1; the red one at (1, 0) becomes 0. Read
    // back from the monochrome bitmap, 1 is white and 0 is black.
    BitBlt(mem, 0, 0, 2, 2, dst, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mem, 0, 1), kWhite);
    EXPECT_EQ(GetPixel(mem, 1, 0), kBlack);
    // The bitmap leaves the context before either of them is deleted.
    SelectObject(mem, old);
    DeleteObject(mono);
    DeleteDC(mem);
}

TEST(WinGdiDraw, CompatibleBitmapsOfAFreshMemoryContextAreMonochrome) {
    // A new memory context holds a monochrome bitmap of one pixel until another is selected, and a
    // compatible bitmap takes its format from that. A colour bitmap has to be made from the
    // screen's context.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(mem, 8, 8);
    BITMAP bm{};
    GetObject(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(b);
    HDC screen = GetDC(nullptr);
    b = CreateCompatibleBitmap(screen, 8, 8);
    GetObject(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);  // not a DIB section
    ReleaseDC(nullptr, screen);
    DeleteObject(b);
    DeleteDC(mem);
}

TEST(WinGdiDraw, MaskedCopyKeepsTheDestinationWhereTheMaskIsSet) {
    Surface src(2, 1), dst(2, 1);
    src.Fill(kRed);
    dst.Fill(kBlue);
    const char* rows[] = {"#."};
    HBITMAP mask = MonoBitmap(rows, 1);
    MaskBlt(dst, 0, 0, 2, 1, src, 0, 0, mask, 0, 0, 0xCCAA0029);
    EXPECT_EQ(dst.At(0, 0), kBlue);  // mask 1: destination kept
    EXPECT_EQ(dst.At(1, 0), kRed);   // mask 0: source copied
    DeleteObject(mask);
}

TEST(WinGdiDraw, AlphaBlendUsesPremultipliedSourcePixels) {
    Surface src(2, 1), dst(2, 1);
    // Red at half coverage, premultiplied: (128, 0, 0) with alpha 128.
    src.Bits[0] = 0x80800000u;
    src.Bits[1] = 0x00000000u;  // fully transparent
    dst.Fill(RGB(0, 200, 100));
    // The constant alpha of 255 changes nothing, so the pixels' own alpha alone decides the mix.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst, 0, 0, 2, 1, src, 0, 0, 2, 1, bf));
    // Each channel: source + destination x (255 - 128) / 255.
    auto blended = [](int s, int d) { return s + (d * 127 + 127) / 255; };
    // Adding 127 before the division rounds to the nearest: 200 gives (25400 + 127) / 255 = 100
    // and 100 gives 50, so the pixel is (128, 100, 50).
    EXPECT_EQ(dst.At(0, 0), RGB(blended(128, 0), blended(0, 200), blended(0, 100)));
    // With alpha 0 and no colour, the source adds nothing and the destination stays.
    EXPECT_EQ(dst.At(1, 0), RGB(0, 200, 100));
    // A constant alpha without per-pixel alpha mixes evenly.
    src.Fill(kWhite);
    dst.Fill(kBlack);
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    AlphaBlend(dst, 0, 0, 2, 1, src, 0, 0, 2, 1, half);
    // (32640 + 127) / 255 = 128 in whole numbers.
    const int v = (255 * 128 + 127) / 255;
    EXPECT_EQ(dst.At(0, 0), RGB(v, v, v));
    // A negative width is refused here, whereas StretchBlt takes it as mirroring.
    EXPECT_FALSE(AlphaBlend(dst, 0, 0, -1, 1, src, 0, 0, 1, 1, half));
}

TEST(WinGdiDraw, TransparentBltSkipsTheKeyColour) {
    Surface src(3, 1), dst(6, 2);
    src.Fill(RGB(255, 0, 255));
    SetPixel(src, 1, 0, kGreen);
    dst.Fill(kBlue);
    // Doubled in both directions, the green pixel covers columns 2 to 3 of both rows. The columns
    // on either side come from the key colour and stay blue.
    TransparentBlt(dst, 0, 0, 6, 2, src, 0, 0, 3, 1, RGB(255, 0, 255));
    EXPECT_EQ(dst.At(0, 0), kBlue);
    EXPECT_EQ(dst.At(2, 1), kGreen);
    EXPECT_EQ(dst.At(3, 0), kGreen);
    EXPECT_EQ(dst.At(5, 1), kBlue);
}

TEST(WinGdiDraw, GradientFillRunsFromTheFirstToTheLastPixel) {
    Surface s(11, 3);
    // Channels have 16 bits with the colour in the high byte: 0x6400 is 100 and 0xFF00 is 255. The
    // second vertex (11, 3) lies just outside, so its colour is reached in column 10. Column 5 is
    // then (127, 50, 127).
    TRIVERTEX v[2] = {{0, 0, 0x0000, 0x0000, 0xFF00, 0}, {11, 3, 0xFF00, 0x6400, 0x0000, 0}};
    // The two numbers are indexes into the vertices: the upper left corner and the lower right
    // one.
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(GradientFill(s, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(s.At(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(s.At(10, 1), RGB(255, 100, 0));
    // The middle column is half way (channels in steps of (end - start) / 10).
    EXPECT_EQ(s.At(5, 2), RGB(0xFF00 / 2 >> 8, 0x6400 / 2 >> 8, (0xFF00 / 2) >> 8));
    // Vertical: every column of a row is the same.
    ASSERT_TRUE(GradientFill(s, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(s.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(s.At(7, 0), RGB(0, 0, 255));
    // Row 2 is the last of the three, so it has the full colour of the second vertex.
    EXPECT_EQ(s.At(7, 2), RGB(255, 100, 0));
    // Triangles take the colour of the nearest vertex at the corners.
    Surface t(20, 20);
    // Red at the top left, green at the top right and blue at the bottom left.
    TRIVERTEX tv[3] = {{0, 0, 0xFF00, 0, 0, 0}, {20, 0, 0, 0xFF00, 0, 0}, {0, 20, 0, 0, 0xFF00, 0}};
    GRADIENT_TRIANGLE tri{0, 1, 2};
    GradientFill(t, tv, 3, &tri, 1, GRADIENT_FILL_TRIANGLE);
    // Limits instead of exact values, because a pixel near a corner already has a little of the
    // other vertices' colours.
    EXPECT_GT(GetRValue(t.At(0, 0)), 230);
    EXPECT_GT(GetGValue(t.At(18, 0)), 200);
    EXPECT_EQ(t.At(19, 19), kWhite);  // outside the triangle
}

TEST(WinGdiDraw, DibSectionsOf24BitsBottomUp) {
    // Three pixels of 3 bytes make 9 bytes, so the padding to 12 matters here; the positive height
    // checked below means that the bottom row comes first.
    Surface s(3, 2, 24, false);
    auto* bits = reinterpret_cast<uint8_t*>(s.Bits);
    // Row 0 of the memory is the bottom row; rows are padded to 4 bytes.
    bits[0] = 0x30;  // blue
    bits[1] = 0x20;  // green
    bits[2] = 0x10;  // red
    EXPECT_EQ(s.At(0, 1), RGB(0x10, 0x20, 0x30));
    SetPixel(s, 2, 0, RGB(1, 2, 3));
    const uint8_t* top = bits + 12;  // stride: 9 bytes padded to 12
    // Pixel 2 starts at byte 2 x 3 = 6 with blue, so its red is byte 8.
    EXPECT_EQ(top[6], 3);
    EXPECT_EQ(top[8], 1);
    DIBSECTION ds{};
    // The full size comes back only for a DIB section; another bitmap fills just the BITMAP part.
    ASSERT_EQ(GetObject(s.Bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    EXPECT_EQ(ds.dsBm.bmBits, s.Bits);
}

TEST(WinGdiDraw, DibBitsInAndOut) {
    Surface s(2, 2);
    SetPixel(s, 1, 0, RGB(9, 8, 7));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;  // bottom-up rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    uint32_t out[4] = {};
    EXPECT_EQ(GetDIBits(s, s.Bitmap, 0, 2, out, &info, DIB_RGB_COLORS), 2);
    // The rows come bottom up, so (1, 0) is item 1 x 2 + 1 = 3. The mask drops the top byte, which
    // is not part of the colour.
    EXPECT_EQ(out[3] & 0xFFFFFF, 0x090807u);  // the top row is the second in memory
    // The first item is the left pixel of the bottom row, (0, 1), with red in the third byte from
    // the low end: 0x11.
    uint32_t in[4] = {0x00112233u, 0, 0, 0};
    SetDIBits(s, s.Bitmap, 0, 2, in, &info, DIB_RGB_COLORS);
    EXPECT_EQ(s.At(0, 1), RGB(0x11, 0x22, 0x33));
}

TEST(WinGdiDraw, ATurnedTransformTurnsBlockCopies) {
    Surface src(2, 1), dst(4, 4);
    SetPixel(src, 0, 0, kRed);
    SetPixel(src, 1, 0, kBlue);
    // A world transform can be set only in the advanced mode.
    SetGraphicsMode(dst, GM_ADVANCED);
    // 90 degrees clockwise on screen: x' = -y + 3, y' = x.
    XFORM turn{0, 1, -1, 0, 3, 0};
    ASSERT_TRUE(SetWorldTransform(dst, &turn));
    // Source pixel (0, 0) spans x and y from 0 to 1, which turns to x' from 2 to 3 and y' from 0
    // to 1: target pixel (2, 0). The next source pixel lands one row lower, at (2, 1).
    BitBlt(dst, 0, 0, 2, 1, src, 0, 0, SRCCOPY);
    // The transform goes back to identity first, because the compatible mode cannot be set again
    // while another one is in force.
    ModifyWorldTransform(dst, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dst, GM_COMPATIBLE);
    EXPECT_EQ(dst.At(2, 0), kRed);
    EXPECT_EQ(dst.At(2, 1), kBlue);
    EXPECT_EQ(dst.At(3, 0), kWhite);
}

TEST(WinGdiDraw, PatternAndHatchBrushes) {
    const char* rows[] = {"#.", ".#"};
    HBITMAP mono = MonoBitmap(rows, 2);
    HBRUSH pattern = CreatePatternBrush(mono);
    DeleteObject(mono);  // the brush keeps its own copy
    Surface s(4, 4);
    SetTextColor(s, kRed);
    SetBkColor(s, kGreen);
    const TRect all{0, 0, 4, 4};
    // A monochrome pattern has no colours of its own: 1 bits take the background colour and 0 bits
    // the text colour of the context. The 2 x 2 pattern repeats, so (2, 2) equals (0, 0).
    FillRect(s, &all, pattern);
    EXPECT_EQ(s.At(0, 0), kGreen);
    EXPECT_EQ(s.At(1, 0), kRed);
    EXPECT_EQ(s.At(2, 2), kGreen);
    DeleteObject(pattern);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kBlue);
    s.Fill(kWhite);
    // In transparent mode the gaps between the hatch lines are left alone; otherwise they would be
    // filled with the background colour, still green.
    SetBkMode(s, TRANSPARENT);
    FillRect(s, &all, hatch);
    EXPECT_EQ(s.At(0, 3), kBlue);
    EXPECT_EQ(s.At(0, 2), kWhite);
    DeleteObject(hatch);
}

TEST(WinGdiDraw, DeletedObjectsInAContextDoNotCrash) {
    Surface s(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(s, pen);
    // Deleted while still selected: the handle is dead from here on, and the context must not draw
    // with it.
    DeleteObject(pen);
    MoveToEx(s, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(s, 3, 0));  // falls back to the stock pen
    EXPECT_EQ(s.At(1, 0), kBlack);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(s, pen), nullptr);
    // Deleting a stock object reports success and does nothing, as the type check below shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
}

TEST(WinGdiDraw, EdgesFocusRectanglesAndFrameControls) {
    Surface s(30, 30);
    TRect r{0, 0, 10, 10};
    // BF_ADJUST shrinks the rectangle to the space inside the edge, whose two lines take 2 pixels
    // from each side. The outer line is checked at (0, 0) and (9, 9), the inner one at (1, 1) and
    // (8, 8).
    DrawEdge(s, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
    EXPECT_EQ(s.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(s.At(9, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(s.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(s.At(8, 8), GetSysColor(COLOR_3DLIGHT));
    // A focus rectangle drawn twice leaves nothing.
    s.Fill(RGB(40, 50, 60));
    const TRect f{2, 2, 20, 20};
    DrawFocusRect(s, &f);
    // The dots invert what is below them: 255 - 40 = 215, 255 - 50 = 205 and 255 - 60 = 195. That
    // is why drawing it again removes it.
    EXPECT_EQ(s.At(2, 2), RGB(215, 205, 195));
    EXPECT_EQ(s.At(3, 2), RGB(40, 50, 60));  // dotted
    DrawFocusRect(s, &f);
    EXPECT_EQ(s.At(2, 2), RGB(40, 50, 60));
    // A checked check box: 13 x 13 centred, the tick in the window text colour.
    s.Fill(kWhite);
    TRect box{0, 0, 19, 19};
    // (19 - 13) / 2 = 3, so the box covers pixels 3 to 15 in both directions.
    DrawFrameControl(s, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(s.At(3, 3), GetSysColor(COLOR_BTNSHADOW));  // box from (3, 3)
    EXPECT_EQ(s.At(9, 10), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(s.At(12, 12), GetSysColor(COLOR_WINDOW));
    HBITMAP boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
    BITMAP bm{};
    GetObject(boxes, sizeof bm, &bm);
    // The bitmap is a sheet of 4 columns and 3 rows of boxes.
    EXPECT_EQ(bm.bmWidth / 4, 13);
    EXPECT_EQ(bm.bmHeight / 3, 13);
    DeleteObject(boxes);
}

// The system bitmaps are drawn in the system colours of the moment: a second
// load gives the same pixels, and one after the colours changed the new ones.
TEST(WinGdiDraw, SystemBitmapsFollowTheSystemColours) {
    // Copies the raw bytes of a bitmap. The size comes from the bytes per row, so any padding is
    // compared as well.
    auto pixels = [](HBITMAP b) {
        BITMAP bm{};
        GetObject(b, sizeof bm, &bm);
        std::vector<uint8_t> bits(static_cast<size_t>(bm.bmWidthBytes) * static_cast<size_t>(bm.bmHeight));
        GetBitmapBits(b, static_cast<LONG>(bits.size()), bits.data());
        return bits;
    };
    for (uintptr_t id : {uintptr_t{OBM_CHECKBOXES}, uintptr_t{OBM_CHECK}, uintptr_t{OBM_COMBO}}) {
        HBITMAP first = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
        HBITMAP second = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
        ASSERT_TRUE(first && second) << id;
        EXPECT_NE(first, second);
        const std::vector<uint8_t> drawn = pixels(first);
        EXPECT_EQ(pixels(second), drawn) << id;
        // Each is its own: drawing on one leaves the other as it was.
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, first);
        const TRect all{0, 0, 13, 13};
        FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Taken out of the context first, so that the context can be deleted without holding on to
        // the bitmap.
        SelectObject(mem, old);
        DeleteDC(mem);
        EXPECT_EQ(pixels(second), drawn) << id;
        const int face = COLOR_BTNFACE;
        // The system colours are shared state, so the old one is kept and set again below. The
        // checks in between are EXPECTs and do not leave the test with pink still set.
        const COLORREF was = GetSysColor(face), pink = RGB(250, 120, 200);
        ASSERT_TRUE(SetSysColors(1, &face, &pink));
        HBITMAP recoloured = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
        const std::vector<uint8_t> now = pixels(recoloured);
        EXPECT_NE(now, drawn) << id;
        bool pinkSeen = false;  // the face colour shows somewhere
        // Four bytes to a pixel in the order blue, green, red, so red is at i + 2.
        for (size_t i = 0; i + 3 < now.size(); i += 4) pinkSeen = pinkSeen || RGB(now[i + 2], now[i + 1], now[i]) == pink;
        EXPECT_TRUE(pinkSeen) << id;
        ASSERT_TRUE(SetSysColors(1, &face, &was));
        HBITMAP back = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
        // With the old colour back, a new load matches the first one again, which shows that no
        // pink picture was kept.
        EXPECT_EQ(pixels(back), drawn) << id;
        for (HBITMAP b : {first, second, recoloured, back}) DeleteObject(b);
    }
}

TEST(WinGdiDraw, IconsDrawWithTheirMask) {
    Surface colour(2, 1), dst(2, 1);
    colour.Fill(kRed);
    const char* rows[] = {"#.", ".."};  // mask rows: 1 leaves the destination
    HBITMAP mask = MonoBitmap(rows, 1);
    HBITMAP colourCopy = CreateCompatibleBitmap(GetDC(nullptr), 2, 1);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, colourCopy);
    BitBlt(mem, 0, 0, 2, 1, colour, 0, 0, SRCCOPY);
    // The colour bitmap is taken out of the context before the icon is made from it.
    SelectObject(mem, old);
    DeleteDC(mem);
    ICONINFO ii{true, 0, 0, mask, colourCopy};
    HICON icon = CreateIconIndirect(&ii);
    // The icon keeps its own copies of both bitmaps, so these can go before it is drawn.
    DeleteObject(mask);
    DeleteObject(colourCopy);
    ASSERT_NE(icon, nullptr);
    dst.Fill(kBlue);
    EXPECT_TRUE(DrawIconEx(dst, 0, 0, icon, 2, 1, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(dst.At(1, 0), kRed);
    // A set mask bit keeps the screen's blue, and the red is then combined with it by exclusive
    // or, giving (255, 0, 255). Where the bit is 0 the screen is first cleared to black, so plain
    // red remains.
    EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 255));  // screen ^ colour where the mask is set
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is dead after DestroyIcon, and drawing with it reports failure.
    EXPECT_FALSE(DrawIconEx(dst, 0, 0, icon, 2, 1, 0, nullptr, DI_NORMAL));
}

}  // namespace
