// Alpha bitmaps and the compressed alpha stream; image lists and document
// icons.
#include <stdlib.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AlphaImage.h"
#include "ControlsTest.h"
#include "Images.h"
#include "Metafile.h"
#include "RT_Runtime.h"
#include "XPImages.h"
#include "XPSkinResources.h"
#include "ZLib.h"

namespace {

// Four bytes in the order in which the stream and the bitmap hold them. There is no padding, which
// the comparison by memcmp below needs.
struct Pixel {
    uint8_t b, g, r, a;
};

// An uncompressed alpha stream of a width x height image, rows given top
// first (stored bottom first).
std::string RawStream(int width, int height, const std::vector<Pixel>& topFirst) {
    std::string raw;
    // Writes the low byte first by shifting, so the stream is little-endian whatever the byte
    // order of the machine.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) raw.push_back(char(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        raw.push_back(char(v));
        raw.push_back(char(v >> 8));
    };
    const uint32_t n = uint32_t(width * height);
    // The leading size word counts the header and the pixels but not itself. A 3 x 2 image gives
    // 40 + 24 = 64, and the whole stream has 68 bytes.
    put32(40 + 4 * n);
    // From here the 40 bytes of a BITMAPINFOHEADER follow: its own size, width, height, one plane,
    // 32 bits per pixel, no compression, the size of the pixel data and four fields left at zero.
    put32(40);
    put32(uint32_t(width));
    put32(uint32_t(height));
    put16(1);
    put16(32);
    put32(0);
    put32(4 * n);
    for (int i = 0; i < 4; ++i) put32(0);
    // A positive height in the header means that the bottom row comes first, so the rows are
    // walked backwards.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const Pixel& p = topFirst[size_t(y * width + x)];
            raw += std::string{char(p.b), char(p.g), char(p.r), char(p.a)};
        }
    return raw;
}

std::string Compress(const std::string& raw) {
    // compressBound gives the largest size the result can have. compress2 then puts the true size
    // in the same variable, and the string is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                        uLong(raw.size()), Z_BEST_COMPRESSION),
              Z_OK);
    out.resize(size);
    return out;
}

std::string Decompress(const std::string& z) {
    // Offers 1 MiB of room, plenty for the small pictures here. A larger result would make
    // uncompress fail and the expectation report it.
    std::string out(1 << 20, '\0');
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(z.data()),
                         uLong(z.size())),
              Z_OK);
    out.resize(size);
    return out;
}

TMemoryStream StreamOf(const std::string& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    // Writing leaves the position at the end, so it is put back for the reader.
    s.SetPosition(0);
    return s;
}

// Copies the whole content from the start, wherever the position stands.
std::string BytesOf(TMemoryStream& s) { return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size())); }

// The pixel at (x, y) counted from the top, as the bitmap holds it.
Pixel At(const TAlphaBitmap& b, int x, int y) {
    // The bitmap also keeps its bottom row first, with four bytes per pixel and no gap between
    // rows. In a 3 x 2 bitmap the top-left pixel is at 4 * (1 * 3 + 0) = byte 12.
    const uint8_t* p = b.Bits() + 4 * ((b.Height() - 1 - y) * b.Width() + x);
    return Pixel{p[0], p[1], p[2], p[3]};
}

bool operator==(const Pixel& a, const Pixel& b) { return std::memcmp(&a, &b, 4) == 0; }

// Six pixels for a 3 x 2 image, top row first, mixing opaque, fully transparent and partly
// transparent ones. A transparent pixel with a colour of its own is among them.
const std::vector<Pixel> kSample = {{0, 0, 200, 128}, {255, 255, 255, 255}, {10, 20, 30, 0}, {90, 60, 30, 64},
                                    {1, 2, 3, 255},   {40, 80, 120, 200}};

class AlphaImage : public ControlsTest {};

TEST_F(AlphaImage, ReadsAStreamOfTheFormatWithPremultipliedPixels) {
    const std::string z = Compress(RawStream(3, 2, kSample));
    // 0x78 0xDA is the zlib header at the best compression level, the form in which the tests
    // expect compressed pictures to begin.
    ASSERT_EQ(uint8_t(z[0]), 0x78);
    ASSERT_EQ(uint8_t(z[1]), 0xDA);
    TMemoryStream s = StreamOf(z);
    TAlphaBitmap b;
    b.LoadFromStream(s);
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_TRUE(b.HasAlpha());
    // The loaded colours are multiplied by alpha / 255 and cut to whole numbers: 200 * 128 / 255 =
    // 100.4 gives 100, and 90 * 64 / 255 = 22.6 gives 22. With alpha 0 the colour is lost
    // altogether, so {10, 20, 30, 0} becomes all zeros.
    struct Case {
        int x, y;
        Pixel expected;
    } cases[] = {{0, 0, {0, 0, 100, 128}},    {1, 0, {255, 255, 255, 255}}, {2, 0, {0, 0, 0, 0}},
                 {0, 1, {22, 15, 7, 64}},     {1, 1, {1, 2, 3, 255}},       {2, 1, {31, 62, 94, 200}}};
    for (const Case& c : cases) EXPECT_TRUE(At(b, c.x, c.y) == c.expected) << c.x << "," << c.y;
    EXPECT_EQ(s.Position(), s.Size());  // the stream is left after the picture
}

TEST_F(AlphaImage, SavingKeepsColoursAcrossLoads) {
    TMemoryStream s = StreamOf(Compress(RawStream(3, 2, kSample)));
    TAlphaBitmap b;
    b.LoadFromStream(s);
    std::vector<Pixel> first;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) first.push_back(At(b, x, y));
    // Each round saves and loads the same bitmap again, so a rounding loss of even one step per
    // round would add up and show.
    for (int round = 0; round < 4; ++round) {
        TMemoryStream out;
        b.SaveToStream(out);
        const std::string saved = BytesOf(out);
        ASSERT_EQ(uint8_t(saved[0]), 0x78);
        ASSERT_EQ(uint8_t(saved[1]), 0xDA);
        const std::string raw = Decompress(saved);
        // Size word, header and six pixels: 4 + 40 + 24 = 68 bytes.
        ASSERT_EQ(raw.size(), size_t(4 + 40 + 4 * 6));
        // Straight alpha on disk: the half-transparent red is 200 again.
        EXPECT_EQ(uint8_t(raw[44 + 4 * 3 + 2]), 200) << round;  // top-left pixel, stored in the second row
        // The pixels begin at 44 and the first stored row takes 12 bytes, so the top-left pixel
        // starts at 56, with red at 58 and alpha at 59. In memory its red is 100, and 100 * 255 /
        // 128 = 199.2, so saving has to round up to reach 200.
        EXPECT_EQ(uint8_t(raw[44 + 4 * 3 + 3]), 128) << round;
        out.SetPosition(0);
        // Loads into the bitmap that was just saved, so the old pixels must be replaced.
        b.LoadFromStream(out);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_TRUE(At(b, x, y) == first[size_t(y * 3 + x)]) << round << " " << x << "," << y;
    }
}

TEST_F(AlphaImage, PlainBitmapsLoadWithAKeyColour) {
    TBitmap plain;
    plain.SetSize(3, 2);
    plain.Canvas()->SetPixel(0, 0, clRed);
    plain.Canvas()->SetPixel(1, 0, clBlue);
    plain.Canvas()->SetPixel(2, 0, clLime);
    for (int x = 0; x < 3; ++x) plain.Canvas()->SetPixel(x, 1, clFuchsia);  // bottom row: the key
    // Only the middle of the bottom row changes; the bottom-left pixel, from which the key is
    // taken, stays fuchsia.
    plain.Canvas()->SetPixel(1, 1, clBlack);
    TMemoryStream file;
    plain.SaveToStream(file);
    const std::string bmp = BytesOf(file);
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    for (bool stored : {false, true}) {
        // A stored form puts a length word before the bitmap file.
        const std::string bytes = stored ? std::string("\x10\x00\x00\x00", 4) + bmp : bmp;
        TMemoryStream s = StreamOf(bytes);
        TAlphaBitmap b;
        b.LoadFromStream(s);
        ASSERT_EQ(b.Width(), 3) << stored;
        ASSERT_EQ(b.Height(), 2) << stored;
        // The alpha bytes are filled in, as the next checks show, but they come from the key
        // colour and not from the file, so the picture does not count as one with alpha.
        EXPECT_FALSE(b.HasAlpha());
        EXPECT_EQ(At(b, 0, 0).a, 255) << stored;
        EXPECT_EQ(At(b, 0, 0).r, 255) << stored;
        EXPECT_EQ(At(b, 0, 1).a, 0) << stored;  // key colour
        // Black differs from the key and stays opaque, although it lies in the same row.
        EXPECT_EQ(At(b, 1, 1).a, 255) << stored;

        // The background is a green that the picture does not contain, so a keyed-out pixel can be
        // told from a drawn one.
        Surface dest(3, 2, RGB(0, 128, 0));
        SurfaceCanvas dc(dest);
        b.Draw(&dc.canvas, TRect{0, 0, 3, 2});
        EXPECT_EQ(dest.At(0, 0), RGB(255, 0, 0));
        EXPECT_EQ(dest.At(1, 0), RGB(0, 0, 255));
        EXPECT_EQ(dest.At(0, 1), RGB(0, 128, 0));  // keyed out
        EXPECT_EQ(dest.At(1, 1), RGB(0, 0, 0));
    }
}

TEST_F(AlphaImage, AMetafileIsKeyedOutWhereItDrawsNothing) {
    TMetafile picture;
    picture.SetSize(4, 3);
    // A red block over the two left columns of the top two rows, a blue dot
    // at the bottom right.
    picture.AddStep([](TCanvas* c, const TPoint& o) {
        // The step is given an origin o and adds it to each coordinate, so the drawing follows
        // wherever the metafile is played.
        c->Brush()->SetColor(clRed);
        c->FillRect(TRect{o.X, o.Y, o.X + 2, o.Y + 2});
        c->SetPixel(o.X + 3, o.Y + 2, clBlue);
    });
    TAlphaBitmap b;
    b.Assign(&picture);
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), 3);
    EXPECT_FALSE(b.HasAlpha());
    EXPECT_TRUE(b.Transparent());
    // Pixels that no step drew hold fuchsia with alpha 0, written here as {255, 0, 255, 0}; drawn
    // ones have alpha 255.
    struct Case {
        int x, y;
        Pixel expected;
    } cases[] = {{0, 0, {0, 0, 255, 255}},    {1, 1, {0, 0, 255, 255}},   {3, 2, {255, 0, 0, 255}},
                 {2, 0, {255, 0, 255, 0}},    {0, 2, {255, 0, 255, 0}},   {3, 0, {255, 0, 255, 0}}};
    for (const Case& c : cases) EXPECT_TRUE(At(b, c.x, c.y) == c.expected) << c.x << "," << c.y;
    // Drawn, only what the metafile drew covers the background.
    Surface dest(4, 3, RGB(0, 128, 0));
    SurfaceCanvas dc(dest);
    b.Draw(&dc.canvas, TRect{0, 0, 4, 3});
    EXPECT_EQ(dest.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dest.At(3, 2), RGB(0, 0, 255));
    EXPECT_EQ(dest.At(2, 1), RGB(0, 128, 0));
    // An empty metafile leaves an empty bitmap.
    TMetafile none;
    b.Assign(&none);
    EXPECT_TRUE(b.Empty());
}

TEST_F(AlphaImage, AlphaPixelsBlendWhenDrawn) {
    TMemoryStream s = StreamOf(Compress(RawStream(2, 1, {{0, 0, 255, 255}, {0, 0, 255, 0}})));
    TAlphaBitmap b;
    b.LoadFromStream(s);
    Surface dest(4, 2, RGB(0, 0, 255));
    SurfaceCanvas dc(dest);
    // The 2 x 1 picture covers (1, 1) and (2, 1). The first pixel is opaque red; the second has
    // alpha 0 and lets the blue through.
    b.DrawAt(&dc.canvas, 1, 1);
    EXPECT_EQ(dest.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dest.At(2, 1), RGB(0, 0, 255));
    EXPECT_EQ(dest.At(0, 0), RGB(0, 0, 255));
    // Stretched from a source part.
    Surface wide(6, 2, RGB(0, 0, 255));
    SurfaceCanvas wc(wide);
    // The source part is only the opaque left pixel, so the far corner of the target turns red as
    // well. Had the transparent pixel been included, blue could have remained there.
    b.DrawRect(&wc.canvas, TRect{0, 0, 1, 1}, TRect{0, 0, 6, 2});
    EXPECT_EQ(wide.At(5, 1), RGB(255, 0, 0));
}

TEST_F(AlphaImage, ResizingAnchorsBottomLeftAndEmptiesAtZero) {
    TMemoryStream s = StreamOf(Compress(RawStream(2, 2, {{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}})));
    TAlphaBitmap b;
    b.LoadFromStream(s);
    // The bottom-left corner stays in place, so the new row appears at the top and the new column
    // at the right. The old top-left pixel moves from (0, 0) to (0, 1), and the old bottom-right
    // one from (1, 1) to (1, 2).
    b.SetSize(3, 3);
    EXPECT_TRUE(At(b, 0, 1) == (Pixel{1, 1, 1, 255}));
    EXPECT_TRUE(At(b, 1, 2) == (Pixel{4, 4, 4, 255}));
    EXPECT_TRUE(At(b, 0, 0) == (Pixel{0, 0, 0, 255}));  // new area: opaque black
    EXPECT_TRUE(At(b, 2, 2) == (Pixel{0, 0, 0, 255}));
    // One side of zero is enough to make the whole bitmap empty and drop its handle, though the
    // height was 3.
    b.SetWidth(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.GetHandle(), nullptr);
    Surface dest(3, 3, RGB(9, 9, 9));
    SurfaceCanvas dc(dest);
    b.Draw(&dc.canvas, TRect{0, 0, 3, 3});
    // An empty ink box means that no pixel differs from the background, so drawing an empty bitmap
    // changes nothing.
    EXPECT_TRUE(dest.InkBox(RGB(9, 9, 9), TRect{0, 0, 3, 3}) == TRect{});
    TAlphaBitmap fresh;
    EXPECT_TRUE(fresh.Empty());
    // An empty picture is stored and read back as empty.
    TMemoryStream stored;
    fresh.SaveToStream(stored);
    stored.SetPosition(0);
    b.LoadFromStream(stored);
    EXPECT_TRUE(b.Empty());
    fresh.SetSize(2, 1);
    // A bitmap sized from nothing starts like a grown area, in opaque black.
    EXPECT_TRUE(At(fresh, 1, 0) == (Pixel{0, 0, 0, 255}));
}

TEST_F(AlphaImage, GreyedGlyphKeepsItsKey) {
    TBitmap plain;
    plain.SetSize(2, 2);
    plain.Canvas()->SetPixel(0, 0, clBlack);
    plain.Canvas()->SetPixel(1, 0, clWhite);
    plain.Canvas()->SetPixel(0, 1, clFuchsia);  // bottom-left: the key
    plain.Canvas()->SetPixel(1, 1, static_cast<TColor>(RGB(100, 0, 0)));
    TAlphaBitmap b;
    b.Assign(&plain);
    TAlphaBitmap copy;
    // Copied before the greying, to show at the end that the change does not reach the copy.
    copy.Assign(&b);
    b.SetGrayed(true);
    // The grey value is halved towards white: black gives 255 - (255 - 0) / 2 = 255 - 127 = 128,
    // and white stays at 255.
    EXPECT_TRUE(At(b, 0, 0) == (Pixel{128, 128, 128, 255}));
    EXPECT_TRUE(At(b, 1, 0) == (Pixel{255, 255, 255, 255}));
    EXPECT_TRUE(At(b, 0, 1) == (Pixel{255, 0, 255, 0}));  // key untouched
    // g = 77 * 100 / 256 = 30; 255 - (255 - 30) / 2 = 143
    EXPECT_TRUE(At(b, 1, 1) == (Pixel{143, 143, 143, 255}));
    // The copy made before has pixels of its own.
    EXPECT_TRUE(At(copy, 0, 0) == (Pixel{0, 0, 0, 255}));
}

TEST_F(AlphaImage, ErrorsLeaveTheImageAlone) {
    TAlphaBitmap b;
    TMemoryStream good = StreamOf(Compress(RawStream(1, 1, {{5, 6, 7, 255}})));
    // The 1 x 1 picture that must survive each failed load below.
    b.LoadFromStream(good);
    // Each row breaks at another stage. The cut streams cannot be unpacked in full; a size word of
    // 8 is less than the 40 bytes of the header; and 0x2C = 44 leaves room for one pixel, where a
    // 4 x 4 picture needs 64 bytes. The last one has the right first two bytes and nothing valid
    // after them.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", Compress(RawStream(2, 2, {{1, 1, 1, 255}, {1, 1, 1, 255}, {1, 1, 1, 255}, {1, 1, 1, 255}})).substr(0, 20)},
        {"size word too small", Compress(RawStream(1, 1, {{1, 1, 1, 255}}).replace(0, 4, std::string("\x08\0\0\0", 4)))},
        {"pixels beyond the size",
         Compress(RawStream(4, 4, std::vector<Pixel>(16, Pixel{1, 1, 1, 255})).replace(0, 4, std::string("\x2C\0\0\0", 4)))},
        {"cut compressed data", Compress(RawStream(3, 2, kSample)).substr(0, Compress(RawStream(3, 2, kSample)).size() / 2)},
        {"not a picture", std::string("\x78\xDA garbage", 10)},
    };
    for (const Case& c : cases) {
        TMemoryStream s = StreamOf(c.bytes);
        EXPECT_ANY_THROW(b.LoadFromStream(s)) << c.what;
        // The width is checked along with the pixel, so a load that changes the size before it
        // fails would be noticed.
        EXPECT_EQ(b.Width(), 1) << c.what;
        EXPECT_TRUE(At(b, 0, 0) == (Pixel{5, 6, 7, 255})) << c.what;
    }
    uint16_t format = 0;
    HANDLE data = nullptr;
    HPALETTE palette = nullptr;
    // Written out as a try block because the message is checked too, not only the type.
    try {
        b.SaveToClipboardFormat(format, data, palette);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message(), "Clipboard does not support alpha images");
    }
    EXPECT_THROW(b.LoadFromClipboardFormat(0, nullptr, nullptr), EInvalidGraphicOperation);
}

TEST_F(AlphaImage, PicturesOfTheImgFormat) {
    ASSERT_NE(TPicture::FileFormatClass("IMG"), nullptr);
    // The extension matters: the picture chooses its graphic class by it when it loads the file.
    const std::string file = TempFile("glyph.img");
    {
        TMemoryStream s = StreamOf(Compress(RawStream(2, 1, {{0, 0, 255, 255}, {0, 255, 0, 128}})));
        TAlphaBitmap b;
        b.LoadFromStream(s);
        b.SaveToFile(file);
    }
    TPicture picture;
    picture.LoadFromFile(file);
    auto* loaded = dynamic_cast<TAlphaBitmap*>(picture.Graphic());
    ASSERT_NE(loaded, nullptr);
    // Green 255 at alpha 128 becomes 255 * 128 / 255 = 128 when loaded, so the alpha survived the
    // trip through the file.
    EXPECT_TRUE(At(*loaded, 1, 0) == (Pixel{0, 128, 0, 128}));
}

TEST_F(AlphaImage, SkinImagesAndTheirResources) {
    unsigned long size = 0;
    const unsigned char* data = XPSkinResourceData("XPCHECKBOX", size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0x78);
    EXPECT_EQ(data[1], 0xDA);
    TAlphaImage image("XPCHECKBOX");
    EXPECT_EQ(image.Width, 13);
    EXPECT_EQ(image.Height, 156);
    EXPECT_EQ(image.ResourceName, "XPCHECKBOX");
    EXPECT_THROW(TAlphaImage("NOSUCHSKIN"), EResNotFound);

    TAlphaImage small;
    TMemoryStream s = StreamOf(Compress(RawStream(2, 1, {{255, 255, 255, 255}, {192, 192, 192, 128}})));
    small.LoadFromStream(s);
    small.ReplaceColor(clWhite, clRed);
    // Bits holds blue, green, red and alpha for each pixel. White turned to red leaves blue at 0
    // and red at 255, and the alpha byte stays as it was.
    EXPECT_EQ(small.Bits[0], 0);
    EXPECT_EQ(small.Bits[2], 255);
    EXPECT_EQ(small.Bits[3], 255);
    // The search compares the colours as stored: 192 * 128 / 255 = 96.4 is held as 96. The new
    // colour is written as given, blue 255, and not scaled to the alpha of 128.
    small.ReplaceColor(static_cast<TColor>(RGB(96, 96, 96)), clBlue);  // premultiplied silver at alpha 128
    EXPECT_EQ(small.Bits[4], 255);
    EXPECT_EQ(small.Bits[7], 128);
    small.Clear();
    // After Clear there is no bitmap handle any more.
    EXPECT_EQ(small.Handle, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Image lists and document icons

namespace {

// Gives each test an installation folder of its own, named by the environment variable, with the
// two folders that the tests fill with pictures. The main image list and the names it remembers
// are shared by the program, so they are dropped before and after each test.
class DocumentImages : public ControlsTest {
protected:
    std::string install;
    void SetUp() override {
        ControlsTest::SetUp();
        // Takes the folder in which temporary files are made. The slash is added because the paths
        // below are simply appended to it.
        install = std::filesystem::path(TempFile("x")).parent_path().string() + "/";
        setenv("QUORIN_INSTALL_DIR", install.c_str(), 1);
        std::filesystem::create_directories(install + "System/DocumentImages");
        std::filesystem::create_directories(install + "System/Buttons");
        // A list left from an earlier test would keep its added images and names, and the fixed
        // indexes the tests expect would no longer hold.
        FreeImageListForm();
    }
    void TearDown() override {
        // Dropped while the folder and the variable still exist; the base class comes last, the
        // reverse of SetUp.
        FreeImageListForm();
        unsetenv("QUORIN_INSTALL_DIR");
        ControlsTest::TearDown();
    }
    // A 16 x 16 picture with a key-coloured bottom-left pixel.
    void WritePicture(const std::string& path, TColor colour) {
        TBitmap b;
        b.SetSize(16, 16);
        b.Canvas()->Brush()->SetColor(colour);
        b.Canvas()->FillRect(TRect{0, 0, 16, 16});
        b.Canvas()->SetPixel(0, 15, clFuchsia);
        b.SaveToFile(path);
    }
    // Counts the entries of the temporary folder whose name starts with the prefix; rfind with
    // position 0 matches only at the start. Other programs' folders may be there too, so the test
    // compares the count before and after. If the folder cannot be opened, ec takes the error and
    // the loop does not run.
    static int IconFolders() {
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec))
            n += e.path().filename().string().rfind("QzrIcon-", 0) == 0;
        return n;
    }
};

TEST_F(DocumentImages, NamesFindFolderPicturesOnceAndAgainAfterAMiss) {
    TCustomImageList* list = GetMainImageList();
    ASSERT_NE(list, nullptr);
    // The list starts with 207 images, so the first one added gets index 207.
    EXPECT_EQ(list->Count(), 207);
    WritePicture(install + "System/DocumentImages/PCBDOC.bmp", clRed);
    WritePicture(install + "System/Buttons/SCHLIB.bmp", clBlue);
    EXPECT_EQ(GetDocumentImageIndex("PCBDOC"), 207);
    std::filesystem::remove(install + "System/DocumentImages/PCBDOC.bmp");
    // The file is gone by now, so the answer can only come from memory; the lower-case name shows
    // that the names are compared without case.
    EXPECT_EQ(GetDocumentImageIndex("pcbdoc"), 207);  // remembered, no disk
    // This picture lies in Buttons and not in DocumentImages; both folders are searched.
    EXPECT_EQ(GetDocumentImageIndex("SCHLIB"), 208);
    EXPECT_EQ(list->Count(), 209);
    const std::vector<uint32_t>* pixels = list->ImagePixels(207);
    ASSERT_NE(pixels, nullptr);
    // Here the rows count from the top, so the bottom-left pixel of the 16 x 16 image is at 15 *
    // 16 = 240. Its top byte, the alpha, is 0.
    EXPECT_EQ((*pixels)[15 * 16] >> 24, 0u);         // the key is transparent
    EXPECT_EQ((*pixels)[0], 0xFFFF0000u);            // red, opaque (BGRA little-endian as 0xAARRGGBB)
    // A miss adds no image and is not remembered, so the same name succeeds below once its file
    // exists.
    EXPECT_EQ(GetDocumentImageIndex("MISSING"), -1);
    EXPECT_EQ(list->Count(), 209);
    WritePicture(install + "System/Buttons/MISSING.bmp", clGreen);
    EXPECT_EQ(GetDocumentImageIndex("MISSING"), 209);
    // Names that are not bare file names find nothing.
    WritePicture(install + "System/secret.bmp", clGreen);
    // The file does exist one folder up from DocumentImages, so -1 shows that the name was refused
    // and not merely not found.
    EXPECT_EQ(GetDocumentImageIndex("../secret"), -1);
}

TEST_F(DocumentImages, UnknownKindsTakeTheShellsIconInAPrivateFolder) {
    const int before = IconFolders();
    const int xyz = GetDocumentImageIndex("UNKNOWN.xyz");
    const int abc = GetDocumentImageIndex("unknown.abc");
    ASSERT_EQ(xyz, 207);
    ASSERT_EQ(abc, 208);
    // The same name in another case gives the same index, so no further image is added.
    EXPECT_EQ(GetDocumentImageIndex("UNKNOWN.XYZ"), xyz);
    TCustomImageList* list = GetMainImageList();
    EXPECT_NE(*list->ImagePixels(xyz), *list->ImagePixels(abc));  // the extension decides the icon
    EXPECT_EQ(IconFolders(), before);                              // nothing left behind
    // Names with a slash, a backslash or a colon are refused even though they begin like an
    // unknown kind. The checks after the loop show that they added no image and wrote no file
    // outside.
    const char* unsafe[] = {"UNKNOWN/../../x.txt", "UNKNOWN\\x.txt", "UNKNOWN:x"};
    for (const char* name : unsafe) EXPECT_EQ(GetDocumentImageIndex(name), -1) << name;
    EXPECT_EQ(list->Count(), 209);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "x.txt"));
}

TEST_F(DocumentImages, CompressedImageListData) {
    TXPImageList list(nullptr);
    TXPImageList empty(nullptr);
    TBitmap b;
    // The list cuts a wide bitmap into images of its own size: 32 x 16 gives two of 16 x 16, which
    // is why Count is 2 below.
    b.SetSize(32, 16);  // two images
    b.Canvas()->Brush()->SetColor(clTeal);
    b.Canvas()->FillRect(TRect{0, 0, 32, 16});
    list.AddMasked(&b, clFuchsia);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.StoresCompressedBitmap(nullptr));
    // An empty list has nothing to store.
    EXPECT_FALSE(empty.StoresCompressedBitmap(nullptr));
    EXPECT_FALSE(list.StoresCompressedBitmap(&empty));  // the ancestor already has a list
    // An ancestor that is no image list, here a bitmap, does not keep the data from being stored.
    EXPECT_TRUE(list.StoresCompressedBitmap(&b));
    EXPECT_STREQ(TXPImageList::StoredPropertyName, "CompressedBitmap");

    TMemoryStream stored;
    list.WriteCompressedBitmap(stored);
    const std::string bytes = BytesOf(stored);
    EXPECT_EQ(uint8_t(bytes[0]), 0x78);
    EXPECT_EQ(uint8_t(bytes[1]), 0xDA);
    stored.SetPosition(0);
    TXPImageList copy(nullptr);
    copy.ReadCompressedBitmap(stored);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(*copy.ImagePixels(1), *list.ImagePixels(1));

    // The first text fails to decompress; the second decompresses well but holds no image list.
    // Both must end in the same message.
    for (const std::string& bad : {std::string("not compressed"), Compress("not an image list")}) {
        TMemoryStream s = StreamOf(bad);
        try {
            copy.ReadCompressedBitmap(s);
            ADD_FAILURE() << "no exception";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Failed to read ImageList data from stream");
        }
        // The two images read before are still there after the failure.
        EXPECT_EQ(copy.Count(), 2);
    }
}

TEST_F(DocumentImages, BitmapsLoadAsCompressedBitmaps) {
    TGraphicClass bmp = TPicture::FileFormatClass("bmp");
    ASSERT_NE(bmp, nullptr);
    // The extension "bmp" leads to the compressing class, while "bmpx" still reaches the plain
    // one.
    EXPECT_STREQ(bmp->Name, "TCompressedBitmap");
    ASSERT_NE(TPicture::FileFormatClass("bmpx"), nullptr);
    EXPECT_STREQ(TPicture::FileFormatClass("bmpx")->Name, "TBitmap");
    const std::string file = install + "picture.bmp";
    WritePicture(file, clNavy);
    TPicture picture;
    picture.LoadFromFile(file);
    // LoadFromFile makes the graphic from the class registered for the extension, so the cast
    // succeeds only with the compressing class in force.
    auto* loaded = dynamic_cast<TCompressedBitmap*>(picture.Graphic());
    ASSERT_NE(loaded, nullptr);

    TMemoryStream stored;
    loaded->WriteData(stored);
    const std::string bytes = BytesOf(stored);
    EXPECT_EQ(uint8_t(bytes[0]), 0x78);
    // Unpacked, the data is an ordinary bitmap file, which begins with "BM".
    EXPECT_EQ(Decompress(bytes).substr(0, 2), "BM");
    stored.SetPosition(0);
    TCompressedBitmap back;
    back.ReadData(stored);
    EXPECT_EQ(back.Width(), 16);
    // The pixel at (3, 3) lies away from the fuchsia corner at the bottom left, so it shows the
    // fill colour.
    EXPECT_EQ(back.Canvas()->Pixel(3, 3), clNavy);

    UnregisterCompressedBitmapFormats();
    EXPECT_STREQ(TPicture::FileFormatClass("bmp")->Name, "TBitmap");
    // The registration is shared by the whole program, so it is put back before the test ends;
    // later tests would otherwise get TBitmap for "bmp".
    RegisterCompressedBitmapFormats();
    EXPECT_STREQ(TPicture::FileFormatClass("bmp")->Name, "TCompressedBitmap");
}

}  // namespace
