/*
 * Pins down the stored layout of placed and library graphics by writing objects to bytes, checking
 * sizes and single bytes, and reading them into fresh objects. ReadRecord returns the number of
 * bytes left unread, so 0 means the whole record was used. Layouts depend on a global version
 * number that the fixture resets. The later tests cover list reading that stops early, length
 * checks on bitmap blocks and the pixel offset of exported BMP files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "DboTestHelper.h"

using namespace dbotest;

namespace {

class DboGraphics : public ::testing::Test {
protected:
    // The version is global state; left at 2, it would change record sizes in the tests that run
    // afterwards.
    void TearDown() override { SetOrcadVersion(0x10001); }
    TDboDesign d{"g.DSN"};
};

TEST_F(DboGraphics, PageKindsCarryTheInstanceHeaderAndTheVersionExtra) {
    TDboBox page(&d);
    TDboLibBox lib(&d);
    SetOrcadVersion(0x10001);
    EXPECT_EQ(WriteRecord(page).size(), 1u + 52 + 32);
    EXPECT_EQ(WriteRecord(lib).size(), 1u + 32);
    SetOrcadVersion(0x10002);
    EXPECT_EQ(WriteRecord(page).size(), 1u + 52 + 32);
    // Version 2 adds 8 bytes to the page kind, 85 becoming 93, while the library kind stays at 33.
    SetOrcadVersion(2);
    EXPECT_EQ(WriteRecord(page).size(), 1u + 52 + 32 + 8);
    EXPECT_EQ(WriteRecord(lib).size(), 1u + 32);
}

TEST_F(DboGraphics, VerticesAreStoredYFirst) {
    TDboVertices v(&d);
    v.AddVertex(100, -5);
    // Count 1 comes first, then Y = -5 as FB FF, then X = 100 as 64 00.
    EXPECT_EQ(Hex(WriteRecord(v)), "01 00 FB FF 64 00");
    TDboVertices back(&d);
    ReadRecord(back, WriteRecord(v));
    EXPECT_EQ(back.GetVertex(0)->X, 100);
    EXPECT_EQ(back.GetVertex(0)->Y, -5);
}

TEST_F(DboGraphics, TheInstanceHeaderHoldsTheOwnersDisplayWord) {
    TDboLine line(&d);
    line.SetColor(5);
    line.SetRotation(3);
    line.SetMirror(1);
    TDboGraphicInstanceData& h = *line.GetInstanceData();
    EXPECT_EQ(h.Header[6], 8);
    EXPECT_EQ(h.Header[9], 1);
    EXPECT_EQ(h.Name, 0x02020000);
    EXPECT_EQ(h.Owner, 0xFFFF);
    EXPECT_EQ(h.UsrData1, 1);
    EXPECT_EQ(h.ObjectType, 56);
    EXPECT_EQ(h.ObjectType2, 41);
    Bytes b = WriteRecord(line);
    // ID, Header[13], GR_ID, four bounds, the location, then the owner's word.
    EXPECT_EQ(b[1 + 13 + 4 + 8 + 4], 0x05);
    // Rotation fills the low two bits of this byte and mirror the next one: 3 + (1 << 2) = 7.
    EXPECT_EQ(b[1 + 13 + 4 + 8 + 4 + 1], 0x07);
    TDboLine back(&d);
    ReadRecord(back, b);
    EXPECT_EQ(back.GetColor(), 5);
    EXPECT_EQ(back.GetRotation(), 3);
    EXPECT_EQ(back.GetMirror(), 1);
    EXPECT_EQ(back.GetInstanceData()->GR_ID, h.GR_ID);
}

TEST_F(DboGraphics, GraphicsGetConsecutiveNumbersAndNoDefaultColour) {
    TDboArc a(&d);
    TDboEllipse b(&d);
    EXPECT_EQ(b.GetInstanceData()->GR_ID, a.GetInstanceData()->GR_ID + 1);
    EXPECT_EQ(a.RotColMirr, 0);
    struct Case {
        int code;
        int page;
        int lib;
    };
    // Each page code is also the creation code, and its library code lies 15 lower, as with 57 and
    // 42.
    for (Case c : {Case{57, 57, 42}, Case{60, 60, 45}, Case{59, 59, 44}, Case{62, 62, 47}, Case{61, 61, 46}}) {
        std::unique_ptr<TDboGraphicInstance> g(CreateDboGraphicByType(&d, c.code));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->GetInstanceData()->ObjectType, c.page);
        EXPECT_EQ(g->GetInstanceData()->ObjectType2, c.lib);
    }
    for (int code : {39, 49, 50, 54, 63, 0}) EXPECT_EQ(CreateDboGraphicByType(&d, code), nullptr) << code;
    // A graphic made from a library code has no instance header, so GetInstanceData can return
    // null.
    std::unique_ptr<TDboGraphicInstance> lib(CreateDboGraphicByType(&d, 47));
    EXPECT_EQ(lib->GetInstanceData(), nullptr);
    EXPECT_STREQ(lib->ClassName(), "TDboLibBitmap");
}

TEST_F(DboGraphics, AnIEEEPolylineHasOneMoreByte) {
    TDboLibIEEE ieee(&d);
    auto* poly = new TDboLibIEEEPolyLine(&d);
    poly->ID = 45;
    poly->Unknown = 0xAB;
    ieee.Graphics.Add(poly);
    ieee.IEEESym = "X";
    Bytes b = WriteRecord(ieee);
    // ID, Unknown1, Unknown2, location, count, then the polyline:
    // ID, style, width, the extra byte, an empty vertex list.
    EXPECT_EQ(b.size(), 1u + 1 + 2 + 4 + 2 + (1 + 8 + 1 + 2) + 4);
    // The polyline starts at offset 10 (1 + 1 + 2 + 4 + 2); its ID, style and width take 9 bytes,
    // which puts the extra byte at 19.
    EXPECT_EQ(b[10 + 9], 0xAB);
    TDboLibIEEE back(&d);
    EXPECT_EQ(ReadRecord(back, b), 0u);
    ASSERT_EQ(back.Graphics.GetCount(), 1);
    EXPECT_STREQ(back.Graphics.GetGraphic(0)->ClassName(), "TDboLibIEEEPolyLine");
    TDboLibPolyLine plain(&d);
    EXPECT_EQ(WriteRecord(plain).size(), 1u + 8 + 2);
}

TEST_F(DboGraphics, AnIEEEListTakesOnlyLibraryKinds40To46) {
    TDboLibIEEEGraphicInstanceList list(&d);
    // The code is looked at but not consumed, so the refused 47 remains as the one unread byte.
    EXPECT_EQ(ReadRecord(list, TBytes().i16(1).u8(47)), 1u);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(DboGraphics, AnUnknownCodeStopsTheList) {
    TDboGraphicInstanceList list(&d);
    TDboLibLine line(&d);
    Bytes one = WriteRecord(line);
    TBytes b;
    b.i16(3).raw(one).u8(50).raw(one);
    // Two turns remain at code 50, but reading ends there: the 50 and the whole second line stay
    // unread.
    EXPECT_EQ(ReadRecord(list, b), one.size() + 1);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(DboGraphics, CommentTextsKeepTheLowHalfOfTheFontID) {
    TDboLibCommentText t(&d);
    Bytes b = WriteRecord(t);
    b[1 + 24] = 0x03, b[1 + 24 + 2] = 0x01;  // FontID 0x00010003
    TDboLibCommentText back(&d);
    ReadRecord(back, b);
    EXPECT_EQ(back.FontID, 3);
    back.FontID = 0x10005;
    // Writing alters the object: a second write of back would store 5 instead of 0x10005.
    Bytes w = WriteRecord(back);
    EXPECT_EQ(w[1 + 24 + 2], 1) << "the held value is written";
    EXPECT_EQ(back.FontID, 5) << "and masked afterwards";
}

TEST_F(DboGraphics, BitmapLengthsAreCheckedAgainstTheStream) {
    TDboLibBitmap empty(&d);
    Bytes b = WriteRecord(empty);
    EXPECT_EQ(b.size(), 1u + 36);
    TDboLibBitmap back(&d);
    EXPECT_EQ(ReadRecord(back, b), 0u);
    EXPECT_TRUE(back.Bmp.empty());

    // A length far beyond the stream fails before anything is allocated.
    Bytes huge = b;
    huge[33] = 0xFF, huge[34] = 0xFF, huge[35] = 0xFF, huge[36] = 0x7F;
    TDboLibBitmap bad(&d);
    // Position 0x25 is 37, just past the ID and the 36 fixed bytes; the number in brackets is the
    // length asked for.
    EXPECT_EQ(FileIOMessage([&] { ReadRecord(bad, huge); }), "Reading stream: S 00000025(2147483647)");
    Bytes negative = b;
    // The top bit makes the signed 32-bit length negative, which has to fail too.
    negative[36] = 0x80;
    EXPECT_NE(FileIOMessage([&] { ReadRecord(bad, negative); }), "");
    Bytes shortBlock = TBytes().raw(b).get();
    shortBlock[33] = 10;
    shortBlock.push_back(1);
    EXPECT_EQ(FileIOMessage([&] { ReadRecord(bad, shortBlock); }), "Reading stream: S 00000025(10)");
}

// Builds a 40-byte BITMAPINFOHEADER for a 4 x 2 image; the caller appends colour table, masks and
// pixels.
std::vector<uint8_t> Dib(int bits, uint32_t compression, uint32_t used) {
    TBytes b;
    b.i32(40).i32(4).i32(2).i16(1).i16(bits).i32(compression).i32(0).i32(0).i32(0).i32(used).i32(0);
    return b.get();
}

TEST_F(DboGraphics, TheBmpPixelOffsetCountsTheColourTableAndMasks) {
    struct Case {
        int bits;
        uint32_t compression;
        uint32_t used;
        uint32_t offset;
    };
    // With used = 0, depths up to 8 bits have a full table: 8 bits give 256 entries of 4 bytes and
    // an offset of 1078. Compression 3 puts three 4-byte masks after the header instead.
    const Case cases[] = {
        {24, 0, 0, 14 + 40},
        {8, 0, 0, 14 + 40 + 256 * 4},
        {8, 0, 16, 14 + 40 + 16 * 4},
        {1, 0, 0, 14 + 40 + 2 * 4},
        {4, 0, 0, 14 + 40 + 16 * 4},
        {16, 3, 0, 14 + 40 + 12},
        {32, 3, 0, 14 + 40 + 12},
        {32, 0, 0, 14 + 40},
    };
    for (const Case& c : cases) {
        TDboBitmap bmp(&d);
        std::vector<uint8_t> dib = Dib(c.bits, c.compression, c.used);
        dib.resize(dib.size() + 2000, 0x11);
        bmp.SetBitmap(dib);
        EXPECT_EQ(bmp.PixelDataOffset(), c.offset) << c.bits << " bits";
        EXPECT_EQ(bmp.Width, 4);
        EXPECT_EQ(bmp.Height, 2);
    }
    TDboBitmap bmp(&d);
    std::vector<uint8_t> dib = Dib(8, 0, 2);
    // Two colours of 4 bytes, then two rows of four 8-bit pixels, which need no padding because
    // rows are multiples of 4 bytes.
    dib.insert(dib.end(), {0, 0, 0, 0, 255, 255, 255, 0, 1, 0, 1, 0, 0, 1, 0, 1});
    bmp.SetBitmap(dib);
    std::string path = ScratchPath("image.bmp");
    ASSERT_TRUE(bmp.SaveBmpFile(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // Comparing one byte of the size field is enough, since 14 + 56 = 70 fits in it.
    EXPECT_EQ(file[2], 14 + dib.size());
    EXPECT_EQ(file[10], 14 + 40 + 8) << "pixels start after the two colours";
    bmp.SetBitmap({});
    EXPECT_EQ(bmp.BmpLen, 0);
}

}  // namespace
