/*
 * Checks text measuring and drawing by comparing the calls with each other and with the pixels
 * they leave on a surface, so the tests do not depend on fixed glyph widths. A font owner selects
 * a new font into the context for the length of a scope. One helper gives the width of a text and
 * another gives the box around non-white pixels. Drawing tests therefore start from a white
 * surface and fill it white again before a second drawing is judged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GdiTestHelper.h"
#include "WinGdi.h"
#include "WinUser.h"

namespace {

// Keeps a new font selected in a context while it lives. Declare it after the surface, so that it
// is destroyed first and the context still exists when the old font goes back.
struct Font {
    HDC Dc;
    HFONT Handle;
    HGDIOBJ Old;
    Font(HDC dc, int height, int weight = FW_NORMAL, const char* face = "Tahoma")
        : Dc(dc), Handle(CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face)) {
        Old = SelectObject(dc, Handle);
    }
    ~Font() {
        // The old font is selected back before the delete, because a font should not be deleted
        // while a context still has it selected.
        SelectObject(Dc, Old);
        DeleteObject(Handle);
    }
};

int Width(HDC dc, const char16_t* text) {
    // The length -1 means that the text runs to its terminator.
    TSize s{};
    GetTextExtentPoint32W(dc, text, -1, &s);
    return s.cx;
}

// The box of the non-white pixels of a surface; empty when none.
TRect Ink(const Surface& s) {
    // The box starts inside out, so the first inked pixel sets all four sides. If there is none,
    // Right stays 0 and the empty rectangle is returned.
    TRect box{s.Width, s.Height, 0, 0};
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            if ((s.Raw(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                // Right and Bottom are exclusive: a single pixel at (3,4) gives the box
                // (3,4)-(4,5).
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.Right > box.Left ? box : TRect{};
}

TEST(WinGdiText, ExtentsAreSumsOfWholeAdvances) {
    Surface s(10, 10);
    Font f(s, -11);
    const char16_t text[] = u"Hello, World";
    int sum = 0;
    for (const char16_t* p = text; *p; ++p) {
        int w = 0;
        // First and last character are the same, so exactly one width is written to w.
        GetCharWidth32W(s, *p, *p, &w);
        EXPECT_GT(w, 0);
        sum += w;
    }
    // Holds only if each advance is a whole number and no kerning is applied between neighbours.
    EXPECT_EQ(Width(s, text), sum);
    EXPECT_EQ(Width(s, text), Width(s, text));  // the same every time
    EXPECT_GT(Width(s, u"WWWW"), Width(s, u"iiii"));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(s, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // The height -11 asks for characters of 11 units without the internal leading, so what the
    // cell has beyond 11 is that leading.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 11);
    TSize empty{};
    // A text of no characters has no width but still the height of a line.
    GetTextExtentPoint32W(s, u"", 0, &empty);
    EXPECT_EQ(empty, (TSize{0, tm.tmHeight}));
    // Character spacing adds to every character.
    SetTextCharacterExtra(s, 2);
    // The text has 12 characters and the last one gets the extra too, so the width grows by 24.
    EXPECT_EQ(Width(s, text), sum + 2 * 12);
    // The 8-bit form measures the same text the same.
    SetTextCharacterExtra(s, 0);
    TSize a{};
    GetTextExtentPoint32A(s, "Hello, World", 12, &a);
    EXPECT_EQ(a.cx, sum);
}

TEST(WinGdiText, SizesWeightsAndTheFaceName) {
    Surface s(10, 10);
    int small, large, bold, heightSmall, heightLarge;
    TEXTMETRIC tm{};
    {
        // Each font has its own block, so it is deselected and deleted before the next one is
        // made.
        Font f(s, -11);
        small = Width(s, u"Import wizard");
        GetTextMetrics(s, &tm);
        heightSmall = tm.tmHeight;
        char face[LF_FACESIZE];
        GetTextFace(s, sizeof face, face);
        EXPECT_STREQ(face, "Tahoma");  // the name asked for is kept
    }
    {
        Font f(s, -22);
        large = Width(s, u"Import wizard");
        GetTextMetrics(s, &tm);
        heightLarge = tm.tmHeight;
    }
    {
        Font f(s, -11, FW_BOLD);
        bold = Width(s, u"Import wizard");
    }
    // Advances are rounded to whole units at each size, so doubling the height does not double the
    // width exactly. For a small width of 60 the check accepts 108 to 132.
    EXPECT_NEAR(large, 2 * small, small / 5);
    EXPECT_NEAR(heightLarge, 2 * heightSmall, 2);
    EXPECT_GT(bold, small);
    // A positive height is the cell height.
    Font cell(s, heightSmall);
    // The cell height that -11 produced is asked for as a positive height and must come back
    // unchanged.
    GetTextMetrics(s, &tm);
    EXPECT_EQ(tm.tmHeight, heightSmall);
}

TEST(WinGdiText, FitAndCumulativeExtents) {
    Surface s(10, 10);
    Font f(s, -11);
    const char16_t text[] = u"abcdef";
    int dx[6];
    int fit = 0;
    TSize size{};
    const int three = Width(s, u"abc");
    // The limit is exactly the width of "abc", which shows that a prefix as wide as the limit
    // still fits. The array and the size cover all six characters, not just the three that fit.
    ASSERT_TRUE(GetTextExtentExPointW(s, text, 6, three, &fit, dx, &size));
    EXPECT_EQ(fit, 3);
    // Entry i holds the width of the first i + 1 characters, so dx[2] belongs to "abc".
    EXPECT_EQ(dx[2], three);
    EXPECT_EQ(dx[5], size.cx);
    ABC abc{};
    GetCharABCWidthsW(s, u'W', u'W', &abc);
    int w = 0;
    GetCharWidth32W(s, u'W', u'W', &w);
    // The three parts add up to the advance. The middle one is cast because it is unsigned while
    // the outer two may be negative.
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, w);
}

TEST(WinGdiText, TextIsDrawnInsideItsCell) {
    Surface s(100, 30);
    Font f(s, -16);
    SetBkMode(s, TRANSPARENT);
    SetTextColor(s, RGB(0, 0, 0));
    TextOutW(s, 10, 5, u"Hxg", 3);
    TSize ext{};
    GetTextExtentPoint32W(s, u"Hxg", 3, &ext);
    const TRect ink = Ink(s);
    EXPECT_GE(ink.Left, 10);
    // One pixel of overhang to the right of the cell is allowed.
    EXPECT_LE(ink.Right, 10 + ext.cx + 1);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Bottom, 5 + ext.cy);
    TEXTMETRIC tm{};
    GetTextMetrics(s, &tm);
    // The baseline lies tmAscent below the top of the cell at y = 5, so ink beyond it must come
    // from a descender.
    EXPECT_GT(ink.Bottom, 5 + tm.tmAscent);  // the descender of the "g"
    // The baseline alignment puts the baseline on y.
    s.Fill(RGB(255, 255, 255));
    SetTextAlign(s, TA_BASELINE);
    TextOutW(s, 10, 20, u"H", 1);
    // Bottom is exclusive, so the last row of the "H" is 19, directly above the baseline at y =
    // 20.
    EXPECT_EQ(Ink(s).Bottom, 20);
}

TEST(WinGdiText, OpaqueBackgroundsAndClipping) {
    Surface s(100, 30);
    Font f(s, -11);
    SetBkColor(s, RGB(0, 0, 255));
    SetBkMode(s, OPAQUE);
    TextOutW(s, 0, 0, u"ab", 2);
    TSize ext{};
    GetTextExtentPoint32W(s, u"ab", 2, &ext);
    // The corner of the cell lies below the letters and shows the background colour. The next
    // column, at ext.cx, is outside the cell and stays white.
    EXPECT_EQ(s.At(ext.cx - 1, ext.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(s.At(ext.cx, 0), RGB(255, 255, 255));
    s.Fill(RGB(255, 255, 255));
    SetBkMode(s, TRANSPARENT);
    const TRect clip{0, 0, 5, 30};
    // Four wide letters would run far past x = 5. The fill appears although the background mode is
    // TRANSPARENT, and row 25 is below the line of text, so its colour can come from the fill
    // alone.
    ExtTextOutW(s, 0, 0, ETO_CLIPPED | ETO_OPAQUE, &clip, u"WWWW", 4, nullptr);
    EXPECT_LE(Ink(s).Right, 5);
    EXPECT_EQ(s.At(4, 25), RGB(0, 0, 255));  // ETO_OPAQUE fills the rectangle
}

TEST(WinGdiText, DrawTextMeasuresLinesAndWords) {
    Surface s(10, 10);
    Font f(s, -11);
    TEXTMETRIC tm{};
    GetTextMetrics(s, &tm);
    // With DT_CALCRECT the rectangle is input and output: its width is the room given, and the
    // measured right and bottom come back in it. It is set up again before each measurement.
    TRect r{0, 0, 1000, 0};
    EXPECT_EQ(DrawTextW(s, u"One line", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(r.Right, Width(s, u"One line"));
    r = TRect{0, 0, 1000, 0};
    // "\r\n" counts as one line break, so the text has three lines and not four.
    EXPECT_EQ(DrawTextW(s, u"one\r\ntwo\nthree", -1, &r, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(r.Right, Width(s, u"three"));
    // Wrapping at the width of two words.
    const int narrow = Width(s, u"alpha beta");
    r = TRect{0, 0, narrow, 0};
    DrawTextW(s, u"alpha beta alpha beta", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    // The text breaks after the second word, and the space at the break does not add to the width
    // of the first line.
    EXPECT_EQ(r.Bottom, 2 * tm.tmHeight);
    EXPECT_LE(r.Right, narrow);
    // A word longer than the line stays whole.
    r = TRect{0, 0, 5, 0};
    DrawTextW(s, u"unbreakable", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r.Bottom, tm.tmHeight);
    // The rectangle grows past the 5 units it was given, so a caller cannot rely on wrapping to
    // keep the width.
    EXPECT_EQ(r.Right, Width(s, u"unbreakable"));
    // Prefixes: "&&" is one "&", a single "&" is not shown.
    r = TRect{0, 0, 1000, 0};
    DrawTextW(s, u"A&&B &File", -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Right, Width(s, u"A&B File"));
    r = TRect{0, 0, 1000, 0};
    // With DT_NOPREFIX the "&" is an ordinary character and counts in the width.
    DrawTextW(s, u"&File", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(r.Right, Width(s, u"&File"));
}

TEST(WinGdiText, EllipsesFitTheRectangle) {
    Surface s(10, 10);
    Font f(s, -11);
    // Half the width of a shorter caption is too narrow for the text, so it must be cut.
    const int width = Width(s, u"A long caption...") / 2;
    TRect r{0, 0, width, 0};
    DrawTextW(s, u"A long caption that does not fit", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(r.Right, width);
    EXPECT_GE(r.Right, Width(s, u"..."));
    const std::u16string tail = u"/file.pcb";
    // There is room for the start of the path, the dots and the file name. The path form cuts in
    // the middle, so the lower bound below expects the file name to be kept whole.
    const int pathWidth = Width(s, (u"/home/..." + tail).c_str());
    r = TRect{0, 0, pathWidth, 0};
    DrawTextW(s, u"/home/designs/boards/very/deep/file.pcb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_PATH_ELLIPSIS);
    EXPECT_LE(r.Right, pathWidth);
    EXPECT_GE(r.Right, Width(s, (u"..." + tail).c_str()));
}

TEST(WinGdiText, DrawTextAlignsAndUnderlinesThePrefixedCharacter) {
    Surface s(120, 40);
    Font f(s, -16);
    SetBkMode(s, TRANSPARENT);
    TRect r{0, 0, 120, 40};
    DrawTextW(s, u"&Hi", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const TRect ink = Ink(s);
    const int w = Width(s, u"Hi");
    TEXTMETRIC tm{};
    GetTextMetrics(s, &tm);
    // The same centring is worked out here to know where the text should be. The "&" takes no
    // room, so the width is that of "Hi".
    const int left = (120 - w) / 2, top = (40 - tm.tmHeight) / 2;
    EXPECT_GE(ink.Left, left);
    EXPECT_LE(ink.Right, left + w + 1);
    // The underline runs under the "H" only, below the baseline.
    const int hw = Width(s, u"H");
    int underlineRow = -1;
    // Looks for the first row under the baseline that is inked across the whole "H". The letter
    // has no descender, so such a row is the underline; one pixel is left out at each end.
    for (int y = top + tm.tmAscent; y < top + tm.tmHeight && underlineRow < 0; ++y) {
        bool full = true;
        for (int x = left + 1; x < left + hw - 1; ++x) full = full && (s.Raw(x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (full) underlineRow = y;
    }
    ASSERT_GE(underlineRow, 0);
    // Two pixels past the "H", on the same row, the surface is still white.
    EXPECT_EQ(s.Raw(left + hw + 2, underlineRow) & 0xFFFFFF, 0xFFFFFFu);
    // Hidden prefixes draw no underline.
    s.Fill(RGB(255, 255, 255));
    DrawTextW(s, u"&Hi", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_HIDEPREFIX);
    EXPECT_EQ(s.Raw(left + 2, underlineRow) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(WinGdiText, ATurnedTransformTurnsText) {
    Surface s(60, 120);
    Font f(s, -16);
    SetBkMode(s, TRANSPARENT);
    // World transforms are accepted only in the advanced graphics mode, so this comes before
    // SetWorldTransform.
    SetGraphicsMode(s, GM_ADVANCED);
    // A point (x, y) goes to (y + 10, 110 - x). The text starts at (10,110), and a point 40 units
    // along it lands at (10,70).
    XFORM up{0, -1, 1, 0, 10, 110};  // anticlockwise: reads bottom to top
    SetWorldTransform(s, &up);
    TextOutW(s, 0, 0, u"Vertical", 8);
    // Back to the identity, so that the width below is measured without the turn.
    ModifyWorldTransform(s, nullptr, MWT_IDENTITY);
    const TRect ink = Ink(s);
    const int w = Width(s, u"Vertical");
    EXPECT_GT(ink.Height(), ink.Width());
    // The turned text is as tall as the level text is wide, give or take 3 pixels at the edges.
    EXPECT_NEAR(ink.Height(), w, 3);
    EXPECT_LE(ink.Bottom, 111);
}

}  // namespace
