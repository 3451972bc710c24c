// Colours, fonts, the canvas, bitmaps and their BMP form, and the registry
// of picture formats.
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics.h"
#include "TempHome.h"
#include "WinUser.h"

namespace {

TEST(Graphics, ColoursResolveAndConvert) {
    // Colours are stored as 0x00BBGGRR, so pure red sits in the lowest byte.
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToString(clFuchsia), "clFuchsia");
    EXPECT_EQ(ColorToString(clWindow), "clWindow");
    // A colour without a name is written as $ and eight hex digits, the form StringToColor reads
    // back below.
    EXPECT_EQ(ColorToString(0x00123456), "$00123456");
    EXPECT_EQ(StringToColor("clBtnShadow"), clBtnShadow);
    EXPECT_EQ(StringToColor("$000000FF"), clRed);
    static int hooked = 0;
    // The hook sees the colour before it is named and may swap it; here 0x80000005 becomes
    // clWindow. It captures nothing, which is why the counter has to be static.
    ColorToStringHook = [](TColor c) {
        ++hooked;
        return c == static_cast<TColor>(0x80000005) ? clWindow : c;
    };
    EXPECT_EQ(ColorToString(static_cast<TColor>(0x80000005)), "clWindow");
    // The hook is global, so it is cleared before other tests convert colours.
    ColorToStringHook = nullptr;
    EXPECT_EQ(hooked, 1);
}

TEST(Graphics, FontSizeAndHeight) {
    TFont font;
    EXPECT_EQ(font.Name(), "Tahoma");
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Height(), -11);  // 8 points at 96 pixels per inch
    font.SetSize(10);
    // The height is -(size * 96 / 72), rounded: 10 points give 13.33 and so -13, and 8 points give
    // 10.67 and so -11. The minus sign means character height, without the leading.
    EXPECT_EQ(font.Height(), -13);
    int changes = 0;
    font.OnChange = [&](void*) { ++changes; };
    font.SetStyle(TFontStyles{fsBold, fsUnderline});
    // Setting an equal style again must not fire OnChange, so the count stays at 1.
    font.SetStyle(TFontStyles{fsBold, fsUnderline});
    EXPECT_EQ(changes, 1);
    LOGFONTA lf = font.LogFont();
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    TFont copy;
    copy.Assign(&font);
    EXPECT_TRUE(copy.Equals(font));
    EXPECT_NE(font.Handle(), nullptr);
}

TEST(Graphics, CanvasDrawsOnABitmap) {
    TBitmap bmp;
    bmp.SetSize(40, 30);
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    TCanvas* c = bmp.Canvas();
    EXPECT_EQ(c->Pixel(5, 5), clWhite);  // new bitmaps are white
    c->Brush()->SetColor(clRed);
    c->FillRect(TRect{0, 0, 20, 30});
    c->Pen()->SetColor(clBlue);
    c->MoveTo(0, 20);
    // A line leaves out its end point, so ending at 40 still colours x = 39, the last column.
    c->LineTo(40, 20);
    c->Brush()->SetColor(clLime);
    // FrameRect draws a one-pixel border with the brush, not the pen: it comes out lime although
    // the pen is blue, and the inside stays white.
    c->FrameRect(TRect{25, 2, 35, 12});
    EXPECT_EQ(c->Pixel(10, 10), clRed);
    EXPECT_EQ(c->Pixel(30, 20), clBlue);
    EXPECT_EQ(c->Pixel(25, 5), clLime);
    EXPECT_EQ(c->Pixel(30, 7), clWhite);
    EXPECT_EQ(c->ClipRect(), (TRect{0, 0, 40, 30}));
    // The rows are the pixel memory: blue, green, red.
    auto* row = static_cast<uint8_t*>(bmp.ScanLine(10));
    // Three bytes per pixel put pixel 10 at bytes 30 to 32, with red last. The pixel is clRed, so
    // byte 32 is 255 and byte 30, blue, is 0.
    EXPECT_EQ(row[10 * 3 + 2], 255);
    EXPECT_EQ(row[10 * 3 + 0], 0);
    // Rows run from 0 to 29, so 30 is the first one refused.
    EXPECT_THROW(bmp.ScanLine(30), EInvalidGraphic);
    EXPECT_GT(c->TextWidth("Hello"), c->TextWidth("Hi"));
    EXPECT_GT(c->TextHeight("X"), 8);
}

TEST(Graphics, BitmapsRoundTripAsBmpAndResizeKeepingPixels) {
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap bmp;
        bmp.SetPixelFormat(format);
        // An odd width brings in row padding: at 24 bits a row has 7 * 3 = 21 bytes of pixels and
        // is padded to 24, while at 32 bits its 28 bytes need none.
        bmp.SetSize(7, 5);
        // Three different channel values, so swapped red and blue would show up.
        bmp.Canvas()->Brush()->SetColor(static_cast<TColor>(0x00336699));
        bmp.Canvas()->FillRect(TRect{0, 0, 3, 2});
        TMemoryStream stream;
        bmp.SaveToStream(stream);
        // Saving leaves the position at the end of the stream; loading has to start from the
        // beginning.
        stream.SetPosition(0);
        TBitmap back;
        back.LoadFromStream(stream);
        EXPECT_EQ(back.Width(), 7);
        EXPECT_EQ(back.Height(), 5);
        EXPECT_EQ(back.PixelFormat(), format);
        EXPECT_EQ(back.Canvas()->Pixel(1, 1), static_cast<TColor>(0x00336699));
        EXPECT_EQ(back.Canvas()->Pixel(5, 4), clWhite);
        // Growing keeps the old pixels at the top left and fills the new area with white.
        back.SetSize(10, 10);
        EXPECT_EQ(back.Canvas()->Pixel(1, 1), static_cast<TColor>(0x00336699));
        EXPECT_EQ(back.Canvas()->Pixel(9, 9), clWhite);
    }
}

// A 2 x 2, 8-bit bitmap file with a palette, written by hand.
std::string EightBitBmp() {
    // Builds the file field by field: a 14-byte file header, a 40-byte info header, two palette
    // entries and two rows, 14 + 40 + 8 + 8 = 70 bytes in all. The tests below also cut and patch
    // this data at fixed offsets, so the layout must not shift.
    std::string s;
    auto put16 = [&](int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    // Lowest byte first, as the BMP format stores its numbers.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    int palette = 2 * 4, pixels = 2 * 4;  // rows padded to 4 bytes
    s += "BM";
    put32(14 + 40 + palette + pixels);
    put32(0);
    put32(14 + 40 + palette);
    put32(40);
    put32(2);
    // The height is positive, which means the rows are stored from the bottom up.
    put32(2);
    put16(1);
    put16(8);
    put32(0);
    put32(pixels);
    put32(0);
    put32(0);
    put32(2);
    put32(0);
    put32(0x00FF0000);  // index 0: red (blue, green, red, 0 bytes)
    put32(0x0000FF00);  // index 1: green
    // bottom row first: bottom = 1 0, top = 0 1
    s += std::string("\x01\x00\x00\x00", 4);
    // The explicit length is needed because the row contains zero bytes; built from the bare
    // literal, this string would be empty.
    s += std::string("\x00\x01\x00\x00", 4);
    return s;
}

TEST(Graphics, PalettedBitmapsAreReadIntoTrueColour) {
    std::string data = EightBitBmp();
    TBitmap bmp;
    bmp.LoadFromMemory(data.data(), data.size());
    EXPECT_EQ(bmp.PixelFormat(), pf24bit);
    EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), clRed);
    EXPECT_EQ(bmp.Canvas()->Pixel(1, 0), clLime);
    // Index 1 in the row stored first, so lime here shows that the rows were turned the right way
    // up.
    EXPECT_EQ(bmp.Canvas()->Pixel(0, 1), clLime);
    EXPECT_EQ(bmp.TransparentColor(), clLime);  // the bottom-left pixel
}

TEST(Graphics, BrokenBitmapDataRaisesAndKeepsTheOldImage) {
    TBitmap bmp;
    bmp.SetSize(3, 3);
    std::string good = EightBitBmp();
    // The short case keeps 60 bytes, which ends inside the palette: the pixels would only start at
    // byte 62.
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"not a bitmap", "PK\x03\x04 something else entirely....."},
        {"cut short", good.substr(0, 60)},
        {"huge size",
         [] {
             std::string s = EightBitBmp();
             // Bytes 18 to 21 hold the width, lowest byte first, so it becomes 0x7FFFFFFF, far
             // more than the data can fill.
             s[18] = '\xFF', s[19] = '\xFF', s[20] = '\xFF', s[21] = '\x7F';
             return s;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(bmp.LoadFromMemory(c.data.data(), c.data.size()), EInvalidGraphic) << c.what;
        // A failed load must leave the 3 x 3 image in place.
        EXPECT_EQ(bmp.Width(), 3) << c.what;
    }
}

TEST(Graphics, TransparentBitmapsDrawWithoutTheirKeyColour) {
    TBitmap glyph;
    glyph.SetSize(4, 4);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(TRect{0, 0, 4, 4});
    glyph.Canvas()->Brush()->SetColor(clBlack);
    glyph.Canvas()->FillRect(TRect{1, 1, 3, 3});
    glyph.SetTransparent(true);
    // The key colour comes from the bottom-left pixel. The black square covers only 1 to 2 in both
    // directions, so that corner is still fuchsia.
    EXPECT_EQ(glyph.TransparentColor(), clFuchsia);
    TBitmap target;
    target.SetSize(4, 4);
    target.Canvas()->Draw(0, 0, &glyph);
    EXPECT_EQ(target.Canvas()->Pixel(0, 0), clWhite);
    EXPECT_EQ(target.Canvas()->Pixel(2, 2), clBlack);
}

// Adds nothing to TBitmap; it is a separate type only so that dynamic_cast can tell which class
// was created.
struct TTestGraphic : TBitmap {};

TEST(Graphics, PicturesChooseTheirClassByExtension) {
    TPicture::RegisterFileFormat("tst", "Test pictures", GraphicClassOf<TTestGraphic>("TTestGraphic"));
    EXPECT_NE(TPicture::FileFormatClass(".TST"), nullptr);
    EXPECT_EQ(TPicture::FileFormatClass("bmp"), GraphicClassOf<TBitmap>("TBitmap"));
    EXPECT_NE(TPicture::GraphicFilter().find("Test pictures (*.tst)|*.tst"), std::string::npos);
    std::string file = TempFolder() + "/picture.tst";
    {
        // Saved by a plain TBitmap, so the class found after loading can only come from the .tst
        // extension.
        TBitmap b;
        b.SetSize(3, 2);
        b.SaveToFile(file);
    }
    TPicture picture;
    picture.LoadFromFile(file);
    ASSERT_NE(dynamic_cast<TTestGraphic*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 3);
    // Copies keep the class.
    TPicture copy;
    copy.Assign(&picture);
    EXPECT_NE(dynamic_cast<TTestGraphic*>(copy.Graphic()), nullptr);
    EXPECT_THROW(picture.LoadFromFile(TempFolder() + "/x.unknownext"), EInvalidGraphic);
    // The registry is shared, so the test format is taken out again, and the lookup then finds
    // nothing.
    TPicture::UnregisterGraphicClass(GraphicClassOf<TTestGraphic>("TTestGraphic"));
    EXPECT_EQ(TPicture::FileFormatClass("tst"), nullptr);
}

}  // namespace
