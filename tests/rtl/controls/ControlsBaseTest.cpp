// Natural order, common graphics, control text and control utilities.
#include <cmath>

#include "CommonGraphics.h"
#include "ControlText.h"
#include "ControlsTest.h"
#include "DynLib.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "NaturalSort.h"
#include "SmoothText.h"
#include "WinHeadless.h"
#include "WinResources.h"
#include "XPUtils.h"

namespace {

// ---------------------------------------------------------------------------
// Natural order

TEST(NaturalSort, OrdersNumbersByValueAndTextWithoutCase) {
    // The comparison must return exactly -1, 0 or 1, not just a value of the right sign. "1.25"
    // before "1.5" shows that a decimal is one number: compared piece by piece, 25 would come
    // after 5. "2" with "02" and "a 1" with "a1" are ties, so leading zeros and blanks don't take
    // part in the order.
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"R9", "R10", -1},      {"R10", "R9", 1},      {"2", "02", 0},      {"1.25", "1.5", -1},
        {"Abc1", "abc1", 0},    {"apple", "Banana", -1}, {"banana", "Apple", 1}, {"-5", "3", -1},
        {"a 1", "a1", 0},       {"same", "same", 0},   {"x2y", "x10y", -1}, {"Sheet10", "sheet9", 1},
        {"", "", 0},            {"a", "", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(NaturalCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(NaturalSort, ParsesNumbersAndSplitsTokens) {
    // Starting at -1 proves that the empty text, which counts as a number, really writes 0 into
    // the result.
    double v = -1;
    EXPECT_TRUE(TryParseNumber("", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(TryParseNumber("+1.5", v));
    EXPECT_EQ(v, 1.5);
    // The whole text has to be a number: letters, a second point or a leading blank make the parse
    // fail. What is left in v after a failure is not checked.
    EXPECT_FALSE(TryParseNumber("abc", v));
    EXPECT_FALSE(TryParseNumber("1.2.3", v));
    EXPECT_FALSE(TryParseNumber(" 1", v));

    // The sign flag decides whether a leading "+" or "-" may belong to a number. With it "+12ab"
    // gives "+12"; without it "-3" gives "-" alone and leaves "3" for the next call.
    struct Case {
        const char* text;
        bool sign;
        const char *token, *rest;
    } cases[] = {{"+12ab", true, "+12", "ab"}, {"ab12", true, "ab", "12"}, {"-3", false, "-", "3"},
                 {"1.5x", false, "1.5", "x"}, {"", true, "", ""}};
    for (const Case& c : cases) {
        // NextToken cuts the token off the string it is given, so each case needs its own copy,
        // and the second check reads what remains there.
        AnsiString text = c.text;
        EXPECT_EQ(NextToken(text, c.sign), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    AnsiString blanks = " a b  c ";
    RemoveBlanks(blanks);
    EXPECT_EQ(blanks, "abc");
    // A decimal point alone is enough to count as numeric; no digit is needed.
    EXPECT_TRUE(ContainsNumeric("ab."));
    EXPECT_FALSE(ContainsNumeric("abc"));
}

// ---------------------------------------------------------------------------
// Common graphics

class CommonGraphics : public ControlsTest {};

TEST_F(CommonGraphics, FallbackGradientRunsFromStartToEndAndFillsEveryRow) {
    // Eleven columns make ten steps, so column x lies x/10 of the way: column 5 is (100, 50, 0)
    // and column 10 is exactly the end colour. The final argument true runs the gradient from left
    // to right, false from top to bottom.
    Surface s(11, 4);
    FallbackGradientFill(s.dc, TRect{0, 0, 11, 4}, static_cast<TColor>(RGB(0, 0, 0)),
                         static_cast<TColor>(RGB(200, 100, 0)), true);
    EXPECT_EQ(s.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(s.At(5, 0), RGB(100, 50, 0));
    EXPECT_EQ(s.At(10, 0), RGB(200, 100, 0));
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 11; ++x) EXPECT_EQ(s.At(x, y), s.At(x, 0)) << x << "," << y;

    // One pixel long in the direction of the gradient: the start colour.
    Surface one(5, 1);
    // Running downwards over a height of 1 leaves zero steps between the first and last row, the
    // case where a division by the step count has to be avoided.
    FallbackGradientFill(one.dc, TRect{0, 0, 5, 1}, clRed, clBlue, false);
    EXPECT_EQ(one.At(3, 0), RGB(255, 0, 0));
}

TEST_F(CommonGraphics, SystemGradientAndFallbackAgreeWithinRounding) {
    InitGradientFill();
    ASSERT_TRUE(GradientFillBound());
    // One pixel of width is enough because the gradient runs downwards; the 60 rows show all of
    // it.
    Surface bound(1, 60), fallback(1, 60);
    GradientFillProc(bound.dc, TRect{0, 0, 1, 60}, static_cast<TColor>(RGB(10, 200, 30)),
                     static_cast<TColor>(RGB(250, 20, 130)), false);
    FallbackGradientFill(fallback.dc, TRect{0, 0, 1, 60}, static_cast<TColor>(RGB(10, 200, 30)),
                         static_cast<TColor>(RGB(250, 20, 130)), false);
    for (int y = 0; y < 60; ++y) {
        const COLORREF a = bound.At(0, y), b = fallback.At(0, y);
        // The two routines may round differently, so each channel may be off by up to 2.
        EXPECT_LE(std::abs(GetRValue(a) - GetRValue(b)), 2) << y;
        EXPECT_LE(std::abs(GetGValue(a) - GetGValue(b)), 2) << y;
        EXPECT_LE(std::abs(GetBValue(a) - GetBValue(b)), 2) << y;
    }
    // Without the imaging library the fallback is used.
    ASSERT_TRUE(headless::HideSystemLibrary("msimg32.dll", true));
    // The library is looked up again only after the old binding is dropped, so Done comes before
    // Init both when hiding the library and when showing it again. The second round leaves the
    // system routine bound for whatever runs next.
    DoneGradientFill();
    InitGradientFill();
    EXPECT_FALSE(GradientFillBound());
    headless::HideSystemLibrary("msimg32.dll", false);
    DoneGradientFill();
    InitGradientFill();
    EXPECT_TRUE(GradientFillBound());
}

// A 9 x 9 cell whose nine parts (inner rectangle 3..6) have their own colours.
struct NineCell {
    // Red tells the column and green the row, in the steps 40, 120 and 200, so a single pixel of
    // the result reveals which source part it came from. Part(2, 1) is RGB(200, 120, 90).
    static COLORREF Part(int column, int row) { return RGB(40 + 80 * column, 40 + 80 * row, 90); }
    NineCell() : s(9, 9) {
        // The integer division by 3 sends pixels 0 to 2, 3 to 5 and 6 to 8 to parts 0, 1 and 2.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) SetPixel(s.dc, x, y, Part(x / 3, y / 3));
    }
    Surface s;
};

TEST_F(CommonGraphics, NineGridKeepsCornersAndStretchesTheRest) {
    NineCell cell;
    Surface dest(40, 30, RGB(0, 0, 0));
    // GDI allows a bitmap to be selected into only one memory DC at a time. Selecting the old
    // bitmap back frees the cell's bitmap for the drawing routine, and SelectObject returns its
    // handle on the way.
    HBITMAP bitmap = static_cast<HBITMAP>(SelectObject(cell.s.dc, cell.s.old));
    DrawNineGrid(TRect{5, 5, 35, 25}, TRect{3, 3, 6, 6}, TRect{0, 0, 9, 9}, dest.dc, bitmap, false);
    // Puts the bitmap back, so that the surface again holds the pairing of DC and bitmap it had
    // before the call.
    SelectObject(cell.s.dc, bitmap);
    // The target is 30 x 20 pixels and the corners stay 3 x 3, so the top left one covers 5 to 7
    // and the bottom right one 32 to 34 by 22 to 24. Probing both ends of these corners, (5, 5)
    // with (7, 7) and (34, 24) with (32, 22), catches a corner that was stretched or shrunk.
    struct Probe {
        int x, y, column, row;
    } probes[] = {{5, 5, 0, 0},   {7, 7, 0, 0},   {34, 24, 2, 2}, {32, 22, 2, 2}, {34, 5, 2, 0}, {5, 24, 0, 2},
                  {20, 15, 1, 1}, {5, 15, 0, 1},  {20, 5, 1, 0},  {34, 15, 2, 1}, {20, 24, 1, 2}};
    for (const Probe& p : probes) EXPECT_EQ(dest.At(p.x, p.y), NineCell::Part(p.column, p.row)) << p.x << "," << p.y;
    // These two points lie just outside the target: right and bottom are exclusive, so (35, 25) is
    // the first pixel past it.
    EXPECT_EQ(dest.At(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(dest.At(35, 25), RGB(0, 0, 0));
}

TEST_F(CommonGraphics, NineGridSmallerThanItsCornersOverlapsThem) {
    NineCell cell;
    // Two corners of 3 pixels don't fit into 4, so the right and bottom ones start at 4 - 3 = 1
    // and cover part of the others. Only row 0 and column 0 still show the corners drawn earlier.
    Surface dest(4, 4, RGB(0, 0, 0));
    HBITMAP bitmap = static_cast<HBITMAP>(SelectObject(cell.s.dc, cell.s.old));
    DrawNineGrid(TRect{0, 0, 4, 4}, TRect{3, 3, 6, 6}, TRect{0, 0, 9, 9}, dest.dc, bitmap, false);
    SelectObject(cell.s.dc, bitmap);
    EXPECT_EQ(dest.At(0, 0), NineCell::Part(0, 0));
    EXPECT_EQ(dest.At(0, 3), NineCell::Part(0, 2));
    EXPECT_EQ(dest.At(3, 0), NineCell::Part(2, 0));
    EXPECT_EQ(dest.At(1, 1), NineCell::Part(2, 2));  // the last corner drawn
}

TEST_F(CommonGraphics, ColourKeyCopiesLeaveKeyPixelsAlone) {
    const COLORREF key = RGB(255, 0, 255);
    // The source is all key colour but for a 2 x 2 blue block at 2 to 3, so both kinds of pixel
    // are tested by one copy.
    Surface src(6, 6, key);
    src.Fill(TRect{2, 2, 4, 4}, RGB(0, 0, 200));
    for (bool stretched : {false, true}) {
        Surface dest(12, 12, RGB(10, 120, 10));
        if (stretched)
            TransparentStretchCopy(dest.dc, 0, 0, 12, 12, src.dc, 0, 0, 6, 6, static_cast<TColor>(key));
        else
            TransparentCopy(dest.dc, 0, 0, 6, 6, src.dc, 0, 0, static_cast<TColor>(key));
        // The stretched copy doubles 6 pixels to 12, so the block moves to 4 to 7. With k = 2 its
        // first pixel is 2 * 2 = 4 and its last 4 * 2 - 1 = 7; with k = 1 they are 2 and 3.
        const int k = stretched ? 2 : 1;
        EXPECT_EQ(dest.At(0, 0), RGB(10, 120, 10)) << stretched;
        EXPECT_EQ(dest.At(2 * k, 2 * k), RGB(0, 0, 200)) << stretched;
        EXPECT_EQ(dest.At(4 * k - 1, 4 * k - 1), RGB(0, 0, 200)) << stretched;
        EXPECT_EQ(dest.At(5 * k, 1), RGB(10, 120, 10)) << stretched;
    }
    // A source entirely of the key colour changes nothing.
    Surface allKey(5, 5, key), dest(5, 5, RGB(1, 2, 3));
    TransparentCopy(dest.dc, 0, 0, 5, 5, allKey.dc, 0, 0, static_cast<TColor>(key));
    // InkBox gives the box around the pixels that differ from the given colour; an empty rectangle
    // means that none do.
    EXPECT_TRUE(dest.InkBox(RGB(1, 2, 3), TRect{0, 0, 5, 5}) == TRect{});
}

TEST_F(CommonGraphics, HueSaturationLightness) {
    // All three values run from 0 to 255, hue included, so green at a third of the circle is 85
    // and blue 170. For (128, 64, 64) the lightness is (128 + 64) / 2 = 96 and the saturation 64 /
    // 192 of 255, which is 85. A hue of -1 marks a grey, which has none.
    struct Case {
        COLORREF colour;
        int hue, saturation, lightness;
    } cases[] = {{RGB(255, 0, 0), 0, 255, 128}, {RGB(0, 255, 0), 85, 255, 128}, {RGB(0, 0, 255), 170, 255, 128},
                 {RGB(255, 255, 255), -1, 0, 255}, {RGB(128, 64, 64), 0, 85, 96}};
    for (const Case& c : cases) {
        // The 77 is a marker that shows whether the hue was written; a grey must leave it in
        // place. The other two start at 1, a value that no case expects.
        uint8_t h = 77, s = 1, l = 1;
        RGBToHSL(static_cast<TColor>(c.colour), h, s, l);
        EXPECT_EQ(h, c.hue < 0 ? 77 : c.hue) << std::hex << c.colour;  // a grey leaves the hue alone
        EXPECT_EQ(s, c.saturation) << std::hex << c.colour;
        EXPECT_EQ(l, c.lightness) << std::hex << c.colour;
    }
    // With no saturation the hue must not matter: each channel gets the lightness, 128 or 0x80.
    for (int hue : {0, 100, 255}) EXPECT_EQ(HSLToRGB(static_cast<uint8_t>(hue), 0, 128), TColor(0x808080));
    for (COLORREF c : {RGB(200, 30, 90), RGB(12, 180, 240), RGB(90, 90, 20)}) {
        uint8_t h = 0, s = 0, l = 0;
        RGBToHSL(static_cast<TColor>(c), h, s, l);
        const COLORREF back = static_cast<COLORREF>(HSLToRGB(h, s, l));
        // Three rounded bytes can't hold each colour exactly, so the way there and back may shift
        // a channel by up to 4.
        EXPECT_LE(std::abs(GetRValue(back) - GetRValue(c)), 4) << std::hex << c;
        EXPECT_LE(std::abs(GetGValue(back) - GetGValue(c)), 4) << std::hex << c;
        EXPECT_LE(std::abs(GetBValue(back) - GetBValue(c)), 4) << std::hex << c;
    }
    EXPECT_EQ(BlendColors(clRed, clBlue, 0), TColor(RGB(255, 0, 0)));
    EXPECT_EQ(BlendColors(clRed, clBlue, 1), TColor(RGB(0, 0, 255)));
    // The factor is the share of the second colour, and the result is rounded: 255 * 0.25 = 63.75
    // becomes 64.
    EXPECT_EQ(BlendColors(clBlack, clWhite, 0.25), TColor(RGB(64, 64, 64)));
    // clBtnFace names a system colour rather than an RGB value. Blending it with itself must still
    // give the real colour behind it.
    EXPECT_EQ(BlendColors(clBtnFace, clBtnFace, 0.5), TColor(GetSysColor(COLOR_BTNFACE)));
}

// ---------------------------------------------------------------------------
// Control text

TEST(ControlText, StripsMnemonicPrefixes) {
    // The position counts from 1 in the stripped text, and 0 means no mnemonic. "Save &As" gives 6
    // because "A" is the sixth character once the "&" is gone. With several marks the last one
    // wins, as in "&a&b", and in "&&&x" the first pair becomes a literal "&" while the third marks
    // "x" at position 2.
    struct Case {
        const char16_t *text, *stripped;
        int position;
    } cases[] = {{u"&File", u"File", 1}, {u"a&&b", u"a&b", 0}, {u"Save &As", u"Save As", 6},
                 {u"&a&b", u"ab", 2},    {u"plain", u"plain", 0}, {u"&&&x", u"&x", 2}};
    for (const Case& c : cases) {
        // The wide and the ANSI overload have to agree on both the text and the position.
        WideString out;
        EXPECT_EQ(StripMnemonic(WideString(c.text), out), c.position);
        EXPECT_EQ(out, WideString(c.stripped));
        AnsiString ansi;
        EXPECT_EQ(StripMnemonic(WideToAnsiString(c.text), ansi), c.position);
        EXPECT_EQ(ansi, WideToAnsiString(c.stripped));
    }
}

class ControlTextDrawing : public ControlsTest {
protected:
    TFont font;
    void SetUp() override {
        // An override replaces the base version, so the base set-up has to be called here or it
        // would not run.
        ControlsTest::SetUp();
        font.SetName("Tahoma");
        font.SetHeight(-11);
        font.SetColor(clBlack);
    }
};

TEST_F(ControlTextDrawing, AlignsTheMeasuredTextInItsRectangle) {
    // Plain and smooth text go through the same checks, so the two ways of drawing can't drift
    // apart in where they place it.
    for (uint8_t smooth : {uint8_t(0), ctfSmooth}) {
        struct Case {
            uint8_t alignment, layout;
        } cases[] = {{caLeft, clTop}, {caRight, clBottom}, {caCenter, clCenter}};
        for (const Case& c : cases) {
            Surface s(140, 50);
            SurfaceCanvas sc(s);
            const TRect r{10, 5, 130, 45};
            TSize size{};
            CalcControlTextSize(&sc.canvas, r, u"Hello", &font, smooth, ceNone, size);
            // A size near zero would make the box checks below meaningless, so the test stops
            // here.
            ASSERT_GT(size.cx, 10);
            ASSERT_GT(size.cy, 5);
            DrawControlText(&sc.canvas, r, u"Hello", &font, clFontColor, c.alignment, c.layout, smooth, ceNone);
            const TRect ink = s.InkBox(RGB(255, 255, 255), TRect{0, 0, 140, 50});
            ASSERT_FALSE(ink == TRect{}) << int(smooth);
            // Works out the expected corner of the text from the measured size alone. A text 30
            // wide, centred in the 120 of the rectangle, starts at 10 + (120 - 30) / 2 = 55.
            int left = r.Left, top = r.Top;
            if (c.alignment == caRight) left = r.Right - size.cx;
            if (c.alignment == caCenter) left = r.Left + (r.Width() - size.cx) / 2;
            if (c.layout == clBottom) top = r.Bottom - size.cy;
            if (c.layout == clCenter) top = r.Top + (r.Height() - size.cy) / 2;
            // The ink lies inside the text's box (smooth glyphs may reach one
            // pixel into the neighbouring cell).
            EXPECT_GE(ink.Left, left - 1) << int(smooth) << " " << int(c.alignment);
            EXPECT_LE(ink.Right, left + size.cx + 1) << int(smooth) << " " << int(c.alignment);
            EXPECT_GE(ink.Top, top) << int(smooth) << " " << int(c.layout);
            EXPECT_LE(ink.Bottom, top + size.cy) << int(smooth) << " " << int(c.layout);
            EXPECT_LE(ink.Left - left, 3) << int(smooth) << " " << int(c.alignment);
        }
    }
}

TEST_F(ControlTextDrawing, MnemonicsUnderlineUnlessNoPrefix) {
    for (uint8_t smooth : {uint8_t(0), ctfSmooth}) {
        struct Ink {
            TRect box;
            int count = 0;
        };
        // Each text gets a fresh white surface, so the boxes and pixel counts of the variants can
        // be compared directly.
        auto inkOf = [&](const char16_t* text, uint8_t flags) {
            Surface s(120, 30);
            SurfaceCanvas sc(s);
            DrawControlText(&sc.canvas, TRect{0, 0, 120, 30}, text, &font, clBlack, caLeft, clTop, flags | smooth,
                            ceNone);
            Ink ink{s.InkBox(RGB(255, 255, 255), TRect{0, 0, 120, 30})};
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 120; ++x) ink.count += s.At(x, y) != RGB(255, 255, 255);
            return ink;
        };
        const Ink plain = inkOf(u"File", 0), marked = inkOf(u"&File", 0), shown = inkOf(u"&File", ctfNoPrefix),
                  doubled = inkOf(u"&&", 0), single = inkOf(u"&", ctfNoPrefix);
        EXPECT_LE(std::abs(marked.box.Right - plain.box.Right), 1) << int(smooth);  // no "&" drawn
        EXPECT_GT(marked.count, plain.count + 3) << int(smooth);                    // the underline
        EXPECT_GT(shown.box.Right, plain.box.Right + 3) << int(smooth);             // the "&" itself
        EXPECT_EQ(doubled.box, single.box) << int(smooth);  // "&&" is one "&", nothing underlined
        EXPECT_EQ(doubled.count, single.count) << int(smooth);
    }
}

TEST_F(ControlTextDrawing, DisabledTextIsEmbossedInTheSystemColours) {
    for (uint8_t smooth : {uint8_t(0), ctfSmooth}) {
        // The background is neither white nor near the text colours: its red and blue of 0 keep it
        // out of the light count, so only the embossing can add to it. The large bold font gives
        // strokes with enough solid pixels to count.
        Surface s(100, 40, RGB(0, 128, 0));
        SurfaceCanvas sc(s);
        TFont big;
        big.SetHeight(-24);
        big.SetStyle(TFontStyles{fsBold});
        DrawControlText(&sc.canvas, TRect{2, 2, 98, 38}, u"HIH", &big, clRed, caLeft, clTop, ctfDisabled | smooth,
                        ceNone);
        // Adds up the differences of the three channels and accepts less than 24, which leaves
        // room for slightly blended smooth pixels.
        auto near = [](COLORREF a, COLORREF b) {
            return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                       std::abs(GetBValue(a) - GetBValue(b)) <
                   24;
        };
        int shadow = 0, light = 0, red = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x) {
                const COLORREF c = s.At(x, y);
                shadow += near(c, GetSysColor(COLOR_BTNSHADOW));
                // The light copy shows at the strokes' edges, blended with them.
                light += GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) > 150;
                red += near(c, RGB(255, 0, 0));
            }
        EXPECT_GT(shadow, 5) << int(smooth);
        EXPECT_GT(light, 2) << int(smooth);
        // The red passed in must not show at all; disabled text ignores the requested colour.
        EXPECT_EQ(red, 0) << int(smooth);
    }
}

TEST_F(ControlTextDrawing, SmoothEmptyTextIsOneLineOfX) {
    Surface s(50, 50);
    SurfaceCanvas sc(s);
    TSize size{};
    CalcControlTextSize(&sc.canvas, TRect{0, 0, 50, 50}, u"", &font, ctfSmooth, ceNone, size);
    // The canvas needs the same font before TextHeight is asked, or the comparison would use
    // another line height.
    sc.canvas.SetFont(&font);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, sc.canvas.TextHeight("X"));
    CalcControlTextSize(&sc.canvas, TRect{0, 0, 50, 50}, u"", &font, ctfSmooth | ctfVertical, ceNone, size);
    // Vertical text swaps the axes, so the height of the empty line shows up as width.
    EXPECT_EQ(size.cx, sc.canvas.TextHeight("X"));
    EXPECT_EQ(size.cy, 0);
}

TEST_F(ControlTextDrawing, SmoothWordWrapAddsLines) {
    Surface s(200, 200);
    SurfaceCanvas sc(s);
    TSize one{}, wrapped{};
    CalcControlTextSize(&sc.canvas, TRect{0, 0, 200, 200}, u"alpha beta gamma", &font, ctfSmooth, ceNone, one);
    // Half the width of the single line can't hold all three words, so at least two lines are
    // needed.
    const TRect narrow{0, 0, one.cx / 2, 200};
    CalcControlTextSize(&sc.canvas, narrow, u"alpha beta gamma", &font, ctfSmooth | ctfWordWrap, ceNone, wrapped);
    EXPECT_GE(wrapped.cy, 2 * one.cy);
    EXPECT_LE(wrapped.cx, narrow.Width());
    // "\r\n" has to count as one break: two breaks would give three lines instead of exactly two.
    CalcControlTextSize(&sc.canvas, narrow, u"one\r\ntwo", &font, ctfSmooth | ctfWordWrap, ceNone, wrapped);
    EXPECT_EQ(wrapped.cy, 2 * one.cy);
}

TEST_F(ControlTextDrawing, SmoothEllipsisShortensToFit) {
    struct Case {
        const char16_t* text;
        uint8_t mode;
        int width;
    } cases[] = {{u"A rather long caption here", ceEnd, 70},
                 {u"C:\\Some\\Deep\\Folder\\file.txt", cePath, 90},
                 {u"Another long caption", ceWord, 60}};
    for (const Case& c : cases) {
        Surface s(200, 30);
        SurfaceCanvas sc(s);
        // The rectangle starts at 10 and ends well before the surface does, so text running over
        // either side leaves ink that the box check can see.
        const TRect r{10, 0, 10 + c.width, 30};
        DrawControlText(&sc.canvas, r, c.text, &font, clBlack, caLeft, clTop, ctfSmooth | ctfNoPrefix, c.mode);
        const TRect ink = s.InkBox(RGB(255, 255, 255), TRect{0, 0, 200, 30});
        EXPECT_GE(ink.Left, r.Left) << int(c.mode);
        EXPECT_LE(ink.Right, r.Right + 1) << int(c.mode);
        EXPECT_GT(ink.Right, r.Right - 15) << int(c.mode);  // the text was shortened, not dropped
    }
    // The path mode keeps the file name after the last "\": the shortened path
    // draws exactly the same right part as the name alone, right-aligned.
    Surface full(300, 30), name(300, 30);
    SurfaceCanvas fc(full), nc(name);
    DrawControlText(&fc.canvas, TRect{0, 0, 150, 30}, u"C:\\Some\\Deep\\Folder\\file.txt", &font, clBlack, caRight,
                    clTop, ctfSmooth | ctfNoPrefix, cePath);
    DrawControlText(&nc.canvas, TRect{0, 0, 150, 30}, u"\\file.txt", &font, clBlack, caRight, clTop,
                    ctfSmooth | ctfNoPrefix, ceNone);
    const TRect nameInk = name.InkBox(RGB(255, 255, 255), TRect{0, 0, 300, 30});
    for (int y = nameInk.Top; y < nameInk.Bottom; ++y)
        for (int x = nameInk.Left; x < nameInk.Right; ++x) EXPECT_EQ(full.At(x, y), name.At(x, y)) << x << "," << y;
    const TRect fullInk = full.InkBox(RGB(255, 255, 255), TRect{0, 0, 300, 30});
    EXPECT_LT(fullInk.Left, nameInk.Left - 10);  // something of the folder part stays
}

TEST_F(ControlTextDrawing, VerticalTextReadsInTheTurnedDirection) {
    // "." then "MMMM": the first character has little ink, so the end it is
    // drawn at is the lighter one.
    for (uint8_t smooth : {uint8_t(0), ctfSmooth}) {
        // Counts the ink in the upper or lower half of the drawn text. The middle is taken from
        // the ink's own box, so the result doesn't depend on where the text was centred.
        auto inkAt = [&](uint8_t flags, bool firstHalf) {
            Surface s(40, 120);
            SurfaceCanvas sc(s);
            DrawControlText(&sc.canvas, TRect{0, 0, 40, 120}, u".MMMM", &font, clBlack, caCenter, clCenter,
                            flags | smooth, ceNone);
            const TRect box = s.InkBox(RGB(255, 255, 255), TRect{0, 0, 40, 120});
            EXPECT_GT(box.Height(), box.Width()) << int(flags);  // turned
            const int mid = (box.Top + box.Bottom) / 2;
            int ink = 0;
            for (int y = firstHalf ? box.Top : mid; y < (firstHalf ? mid : box.Bottom); ++y)
                for (int x = 0; x < 40; ++x) ink += s.At(x, y) != RGB(255, 255, 255);
            return ink;
        };
        // Clockwise text reads downwards, so the "." is at the top and the upper half is lighter.
        // Without the flag it reads upwards and the lower half is the lighter one.
        EXPECT_LT(inkAt(ctfVertical | ctfClockwise, true), inkAt(ctfVertical | ctfClockwise, false)) << int(smooth);
        EXPECT_GT(inkAt(ctfVertical, true), inkAt(ctfVertical, false)) << int(smooth);
    }
}

TEST_F(ControlTextDrawing, SmoothCacheEvictsAWholeFontPastAThousand) {
    // Other smooth text may already have filled the cache; emptying it first makes the counts
    // below exact.
    FreeSmoothTextCache();
    Surface s(20, 20);
    SurfaceCanvas sc(s);
    TFont f;
    f.SetHeight(-8);
    // This font is never used for measuring. It only has the same name and height as the loop's
    // first one, so finding it shows that the cache goes by a font's attributes and not by the
    // object.
    TFont first;
    first.SetHeight(-8);
    first.SetName("Font1");
    for (int i = 1; i <= 1001; ++i) {
        f.SetName("Font" + std::to_string(i));
        sc.canvas.SetFont(&f);
        // Measuring is enough to put the font into the cache; nothing has to be drawn.
        SmoothTextWidth(&sc.canvas, u"a", TRect{0, 0, 20, 20}, 0);
        if (i == 1000) {
            EXPECT_EQ(SmoothFontCount(), 1000);
            EXPECT_TRUE(SmoothFontCached(&first));
        }
    }
    // The 1001st font pushes out the first, so the count stays at 1000 while the newest is kept.
    EXPECT_EQ(SmoothFontCount(), 1000);
    EXPECT_FALSE(SmoothFontCached(&first));
    EXPECT_TRUE(SmoothFontCached(&f));
    FreeSmoothTextCache();
    EXPECT_EQ(SmoothFontCount(), 0);
}

// ---------------------------------------------------------------------------
// Control utilities

class ControlUtilities : public ControlsTest {};

TEST_F(ControlUtilities, LaysOutGlyphAndCaption) {
    Surface s(10, 10);
    SurfaceCanvas sc(s);
    TFont font;
    TSize text{};
    // The width of 84 is what a 16 pixel glyph leaves of a 100 pixel button.
    CalcControlTextSize(&sc.canvas, TRect{0, 0, 84, 30}, u"OK", &font, 0, ceNone, text);
    ASSERT_GT(text.cx, 0);
    const TSize glyph{16, 16};
    // The glyph position is absolute, but textLeft and textTop count from the client's corner,
    // which is added when they are checked. A margin or spacing of -1 asks for automatic
    // placement.
    struct Case {
        const char* what;
        TRect client;
        const char16_t* caption;
        int layout, margin, spacing;
        TPoint glyphPos;
        int textLeft, textTop;  // -1: not checked
    };
    // With margin and spacing both automatic, the free width is split into three gaps: before the
    // glyph, between glyph and text, and after the text. A text 14 wide leaves 70, so each gap is
    // 23.
    const int equal = (100 - (16 + text.cx)) / 3;
    // The numbers follow from the 16 pixel glyph. On the right with margin 5 it starts at 100 - 5
    // - 16 = 79, and the text ends 3 before it. With margin 4 and automatic spacing the text is
    // centred in the remaining 80. Below with margin 6 it starts at 80 - 6 - 16 = 58. Without a
    // caption it is simply centred, (100 - 16) / 2 = 42.
    const Case cases[] = {
        {"equal gaps", {0, 0, 100, 30}, u"OK", blGlyphLeft, -1, -1, {equal, 7}, equal + 16 + equal, (30 - text.cy) / 2},
        {"no caption", {0, 0, 100, 30}, u"", blGlyphLeft, -1, -1, {42, 7}, -1, -1},
        {"glyph right", {0, 0, 100, 30}, u"OK", blGlyphRight, 5, 3, {100 - 21, 7}, 100 - 21 - 3 - text.cx, -1},
        {"glyph above, moved", {10, 20, 60, 100}, u"", blGlyphTop, -1, -1, {10 + 17, 20 + 32}, -1, -1},
        {"margin given", {0, 0, 100, 30}, u"OK", blGlyphLeft, 4, -1, {4, 7}, 4 + 16 + (80 - text.cx) / 2, -1},
        {"glyph below", {0, 0, 40, 80}, u"OK", blGlyphBottom, 6, 2, {12, 80 - 22}, -1, 80 - 22 - 2 - text.cy},
    };
    for (const Case& c : cases) {
        TSize content{-1, -1};
        TPoint glyphPos{};
        TRect textRect{};
        LayoutButtonContent(&sc.canvas, c.client, &font, c.caption, glyph, c.layout, c.margin, c.spacing, content,
                            glyphPos, textRect, 0);
        EXPECT_EQ(glyphPos.X, c.glyphPos.X) << c.what;
        EXPECT_EQ(glyphPos.Y, c.glyphPos.Y) << c.what;
        if (c.textLeft >= 0) {
            EXPECT_EQ(textRect.Left, c.client.Left + c.textLeft) << c.what;
        }
        if (c.textTop >= 0) {
            EXPECT_EQ(textRect.Top, c.client.Top + c.textTop) << c.what;
        }
        EXPECT_EQ(textRect.Width(), c.caption[0] ? text.cx : 0) << c.what;
    }
    // Equal gaps: the remainder of the division by three goes to the far end.
    TSize content{};
    TPoint g{};
    TRect t{};
    LayoutButtonContent(&sc.canvas, TRect{0, 0, 100, 30}, &font, u"OK", glyph, blGlyphLeft, -1, -1, content, g, t, 0);
    // The content size is glyph plus text without the gaps, and as high as the taller of the two.
    EXPECT_EQ(content.cx, 16 + text.cx);
    EXPECT_EQ(content.cy, std::max<int>(16, text.cy));
    // The division drops at most 2 pixels. For a text 14 wide the gaps are 23, 23 and 24.
    EXPECT_GE(100 - t.Right, equal);
    EXPECT_LE(100 - t.Right, equal + 2);
}

TEST_F(ControlUtilities, FormBoundsAreSavedPerClass) {
    // A global key under which the bounds are stored; the test gives it a path of its own and
    // clears it at the end.
    FormsKey = "Software\\Quorin\\ControlsTest\\Forms";
    TForm* form = CreateForm<TForm>(nullptr);
    form->SetBounds(10, 20, 300, 200);
    RestoreFormBounds(form, true, true);  // nothing saved yet
    EXPECT_EQ(form->BoundsRect(), (TRect{10, 20, 310, 220}));
    form->SetBounds(50, 60, 400, 250);
    // The first flag stands for the size and the second for the position. Only 400 x 250 is stored
    // here, so the restore below keeps the corner at (10, 20) and gives 10 + 400 = 410 and 20 +
    // 250 = 270.
    SaveFormBounds(form, true, false);
    form->SetBounds(10, 20, 300, 200);
    RestoreFormBounds(form, true, true);
    EXPECT_EQ(form->BoundsRect(), (TRect{10, 20, 410, 270}));
    form->SetBounds(70, 80, 300, 200);
    SaveFormBounds(form, false, true);
    form->SetBounds(0, 0, 100, 100);
    // The size saved earlier must not come back, since only the position is asked for: the form
    // moves to (70, 80) and stays 100 x 100.
    RestoreFormBounds(form, false, true);
    EXPECT_EQ(form->BoundsRect(), (TRect{70, 80, 170, 180}));
    delete form;
    FormsKey.clear();
}

TEST_F(ControlUtilities, MonitorModuleAndMessageWindow) {
    MONITORINFO near{}, far{};
    GetMonitorInfoAt(TPoint{10, 10}, near);
    // This point is far off the desktop, yet the call must still deliver a monitor, here the same
    // one as for the near point.
    GetMonitorInfoAt(TPoint{-50000, 90000}, far);
    // The structure is 40 bytes long: two rectangles of 16 and two fields of 4. Windows requires
    // cbSize to be set before it fills in the rest.
    EXPECT_EQ(near.cbSize, 40u);
    EXPECT_EQ(far.cbSize, 40u);
    EXPECT_EQ(far.rcMonitor, near.rcMonitor);
    EXPECT_GT(near.rcWork.Width(), 0);

    static const char glyph[] = "glyph";
    // The handle is made up and serves only as a value to recognise in the results.
    HMODULE fake = reinterpret_cast<HMODULE>(uintptr_t(0x5150));
    RegisterModuleResource(fake, RT_BITMAP, "BBOK", glyph, sizeof glyph);
    // The name is matched without regard to case, but the type has to match too: the same name as
    // RT_RCDATA finds nothing.
    EXPECT_EQ(FindModuleWithResource("bbok", RT_BITMAP), fake);
    EXPECT_EQ(FindModuleWithResource("BBOK", RT_RCDATA), nullptr);
    EXPECT_EQ(FindModuleWithResource("NOSUCH", RT_BITMAP), nullptr);
    EXPECT_EQ(FindModuleWithResource("XPPUSHBUTTON", RT_RCDATA), GetCurrentModuleHandle());
    // Takes the entry out again, so that later lookups don't find the made-up module.
    UnregisterModuleResources(fake);
    EXPECT_EQ(FindModuleWithResource("BBOK", RT_BITMAP), nullptr);

    TCustomWndProcObject object;
    std::vector<UINT> seen;
    object.OnMessage = [&](TMessage& m, bool& handled) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_USER + 5) {
            m.Result = 42;
            handled = true;
        }
    };
    // Setting handled makes m.Result the answer that SendMessage returns. The next message is left
    // unhandled and goes on to the default procedure.
    EXPECT_EQ(SendMessage(object.Handle(), WM_USER + 5, 0, 0), 42);
    EXPECT_EQ(SendMessage(object.Handle(), WM_USER + 6, 0, 0), 0);  // the default procedure's answer
    // The handler sees both messages in the order sent, including the one it passes on.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 5, WM_USER + 6}));
}

}  // namespace
