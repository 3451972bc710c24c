/*
 * Checks library records, namely packages, views, parts, pins and the package directory, both in
 * memory and as stored bytes. Records are written from one object and read into another, or built
 * by hand with TBytes where the writer would not produce the wanted bytes. Some state is not
 * carried by the record, such as whether a package includes its views, and must be set on the
 * reading object first.
 */
#include <gtest/gtest.h>

#include "DboTestHelper.h"

using namespace dbotest;

namespace {

TEST(DboLibObjects, APartPinMarkerTakesTwoBytesAndGivesNoPin) {
    TDboDesign d("l.OLB");
    TDboLibPartPinList pins(&d);
    TBytes b;
    // Three turns are announced. The first gives pin "1"; FF 00 uses up the second without an
    // item; "3" with 5 is the third. The EE after them is the single unread byte.
    b.i16(3).str("1").u8(127).u8(0xFF).u8(0x00).str("3").u8(5).u8(0xEE);
    EXPECT_EQ(ReadRecord(pins, b), 1u);
    ASSERT_EQ(pins.GetCount(), 2);
    EXPECT_EQ(pins.GetPartPin(0)->PinNumber, "1");
    EXPECT_EQ(pins.GetPartPin(1)->PinNumber, "3");
    EXPECT_EQ(pins.GetPartPin(1)->Unknown, 5);
}

TEST(DboLibObjects, ACachedPackageIsStoredWithoutItsViews) {
    TDboDesign d("l.OLB");
    TDboLibPackage package(&d);
    package.Name = "P";
    auto* view = new TDboLibView(&d);
    view->ViewName = "P.Normal";
    package.AddView(view);
    Bytes with = WriteRecord(package);
    package.WithViews = false;
    Bytes without = WriteRecord(package);
    // The full form is longer by a 2-byte view count and the view itself. No marker tells the
    // forms apart, so the reader's WithViews must match the writer's before reading.
    EXPECT_EQ(with.size(), without.size() + 2 + WriteRecord(*view).size());
    TDboLibPackage back(&d);
    back.WithViews = false;
    EXPECT_EQ(ReadRecord(back, without), 0u);
    EXPECT_EQ(back.Views.GetCount(), 0);
    // The view names are stored apart from the views, so they survive in the short form.
    EXPECT_EQ(back.ViewNames, std::vector<AnsiString>{"P.Normal"});
    TDboLibPackage full(&d);
    EXPECT_EQ(ReadRecord(full, with), 0u);
    ASSERT_EQ(full.Views.GetCount(), 1);
    EXPECT_EQ(full.Views.GetView(0)->ViewName, "P.Normal");
}

TEST(DboLibObjects, AddViewKeepsTheFirstViewOfAName) {
    TDboDesign d("l.OLB");
    TDboLibPackage package(&d);
    auto* normal = new TDboLibView(&d);
    normal->ViewName = "Normal";
    auto* again = new TDboLibView(&d);
    again->ViewName = "NORMAL";
    EXPECT_FALSE(package.AddView(normal));
    // Names are compared without regard to case, so this one is a duplicate. Both calls return
    // false, so the result does not show which view was kept.
    EXPECT_FALSE(package.AddView(again));
    ASSERT_EQ(package.Views.GetCount(), 1);
    EXPECT_EQ(package.Views.GetView(0), normal);
    EXPECT_THROW(package.AddView(nullptr), EAssertionFailed);
    auto* unnamed = new TDboLibView(&d);
    EXPECT_THROW(package.AddView(unnamed), EAssertionFailed);
    // After the exception the view still belongs to the caller, who has to delete it.
    delete unnamed;
}

TEST(DboLibObjects, UnknownStrIsReadButWrittenEmpty) {
    TDboDesign d("l.OLB");
    TDboLibPartInfo info(&d);
    info.CompName = "C";
    info.UnknownStr = "kept";
    Bytes b = WriteRecord(info);
    TDboLibPartInfo back(&d);
    ReadRecord(back, b);
    EXPECT_EQ(back.UnknownStr, "");
    // A handmade record with the text set reads it.
    Bytes handmade = TBytes().u8(31).i16(0).str("C").str("L").str("R").str("odd").str("F").i16(0);
    EXPECT_EQ(ReadRecord(back, handmade), 0u);
    EXPECT_EQ(back.UnknownStr, "odd");
    EXPECT_EQ(back.CompFootprint, "F");
    Bytes again = WriteRecord(back);
    // Only the three characters of "odd" disappear; the length word and the terminator of the
    // empty text are still written.
    EXPECT_EQ(again.size(), handmade.size() - 3);
}

TEST(DboLibObjects, ComponentQueriesAndLookups) {
    TDboDesign d("l.OLB");
    TDboLibComponent c(&d);
    EXPECT_EQ(c.GetViewCount(), 0);
    EXPECT_FALSE(c.HasSinglePackage());
    // With no packages this lookup gives null instead of throwing, and the view count above is 0.
    EXPECT_EQ(c.Packages.GetPackageOrNil(0), nullptr);
    auto* package = c.Packages.AddNew();
    auto* view = new TDboLibView(&d);
    view->ViewName = "V";
    auto* pin = new TDboPinScalar(&d);
    pin->OffsetX = 7, pin->OffsetY = 9;
    view->Pins.Add(pin);
    package->AddView(view);
    EXPECT_TRUE(c.HasSinglePackage());
    EXPECT_EQ(c.GetViewCount(), 1);
    EXPECT_EQ(view->GetFirstPinX(), 7);
    EXPECT_EQ(view->GetFirstPinY(), 9);
    c.PartInfo->AddPart(new TDboLibPart(&d));
    EXPECT_EQ(c.GetPartCount(), 1);
    // One part exists, so index 1 is just past the end and gives null.
    EXPECT_EQ(c.PartInfo->Parts.GetPartOrNil(1), nullptr);
    EXPECT_NE(c.PartInfo->Parts.GetPartOrNil(0), nullptr);
    EXPECT_EQ(c.PartInfo->Parts.Get(0)->Unknown, -1);
    EXPECT_EQ(package->Unknown1_2, -1);
    EXPECT_EQ(package->LibPath, "");
    EXPECT_EQ(TDboLibPartInfo(&d).LibPath, "");
}

TEST(DboLibObjects, ViewFlags) {
    TDboDesign d("l.OLB");
    TDboLibView v(&d);
    v.SetFlag01(true);
    // The setter is inverted: false sets bit 2, so together with bit 0 the value is 1 + 4 = 5.
    v.SetFlag04Inverted(false);
    EXPECT_EQ(v.IType_PinBit, 0x05);
    EXPECT_TRUE(v.GetFlag01());
    EXPECT_FALSE(v.IsFlag04Clear());
    v.SetFlag04Inverted(true);
    v.SetFlag02(true);
    // The implementation type starts at bit 3, so 5 adds 0x28. With bits 0 and 1 set this makes
    // 0x2B, and clearing bit 0 below leaves 0x2A.
    v.IType_PinBit |= 5 << 3;
    EXPECT_TRUE(v.IsFlag04Clear());
    EXPECT_EQ(v.GetImplementationType(), 5);
    v.SetFlag01(false);
    EXPECT_EQ(v.IType_PinBit, 0x2A);
}

TEST(DboLibObjects, ThePackageDirectoryHasADate) {
    TDboDesign d("l.OLB");
    TDboLibPkgDirEntryList dir(&d);
    dir.Date = 0x01020304;
    dir.AddNew()->EntryName = "A";
    // Eight bytes print as 23 characters: the date in four bytes, the count 1, then the length 1
    // of the entry name.
    EXPECT_EQ(Hex(WriteRecord(dir)).substr(0, 23), "04 03 02 01 01 00 01 00");
    TDboLibPkgDirEntryList back(&d);
    EXPECT_EQ(ReadRecord(back, WriteRecord(dir)), 0u);
    EXPECT_EQ(back.GetEntry(0)->EntryName, "A");
}

}  // namespace
