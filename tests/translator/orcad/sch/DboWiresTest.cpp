/*
 * Checks the records for wires, buses, nets and marks, mostly by writing a record and reading the
 * bytes into a second one. Where the layout itself matters, the test compares the hex text or the
 * size instead. The design in each test is never loaded; it is there because the records need an
 * owner.
 */
#include <gtest/gtest.h>

#include "DboTestHelper.h"

using namespace dbotest;

namespace {

TEST(DboWires, TheWireListChoosesByTheTypeByte) {
    TDboDesign d("w.DSN");
    TDboBus bus(&d);
    TDboWire wire(&d);
    Bytes b21 = WriteRecord(bus), b20 = WriteRecord(wire);
    TDboWireBusList list(&d);
    // The written records begin with their own type byte, so they can follow the count directly.
    // The bus comes first to show that order is kept.
    EXPECT_EQ(ReadRecord(list, TBytes().i16(2).raw(b21).raw(b20)), 0u);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetWireBus(0)->ClassName(), "TDboBus");
    EXPECT_STREQ(list.GetWireBus(1)->ClassName(), "TDboWire");
    // A byte 22 gives no item; the next turn reads from the same place.
    TDboWireBusList odd(&d);
    // Only the two count bytes are used up. Both turns meet the 22 and neither moves past it, so
    // that byte and the whole of b20 remain.
    EXPECT_EQ(ReadRecord(odd, TBytes().i16(2).u8(22).raw(b20)), b20.size() + 1);
    EXPECT_EQ(odd.GetCount(), 0);
}

TEST(DboWires, WiresAndAliasesKeepTheirDefaultsAndFields) {
    TDboDesign d("w.DSN");
    TDboWire wire(&d);
    EXPECT_EQ(wire.ObjectID, 18);
    EXPECT_EQ(wire.GetColor(), 48);
    auto* alias = wire.Aliases.AddNew();
    EXPECT_EQ(alias->ID, 49);
    EXPECT_EQ(alias->Undefined, -1);
    alias->SetRotation(3);
    alias->Name = "DATA0";
    EXPECT_EQ(alias->GetRotation(), 3);
    // 0x102 has the low byte 2, while the full value must still come back from the stream
    // unchanged.
    alias->Rot = 0x102;
    EXPECT_EQ(alias->GetRotation(), 2) << "the low byte of Rot";
    // 70000 does not fit in 16 bits, so a coordinate cut to that size would be noticed.
    wire.StartX = -5, wire.EndY = 70000;
    TDboWire back(&d);
    EXPECT_EQ(ReadRecord(back, WriteRecord(wire)), 0u);
    EXPECT_EQ(back.StartX, -5);
    EXPECT_EQ(back.EndY, 70000);
    ASSERT_EQ(back.Aliases.GetCount(), 1);
    EXPECT_EQ(back.Aliases.Get(0)->Name, "DATA0");
    EXPECT_EQ(back.Aliases.Get(0)->Rot, 0x102);
}

TEST(DboWires, ABusNetIsStoredWithItsReferences) {
    TDboDesign d("w.DSN");
    TDboBusNet net(&d);
    net.NetID = 5, net.d0 = 1, net.d1 = 2, net.d2 = 3;
    net.References.AddNew()->Reference = 10;
    net.References.AddNew()->Reference = -1;
    // In order: the id in 4 bytes, d0 to d2 in one byte each, a 2-byte count, then 4 bytes per
    // reference, with -1 as FF FF FF FF.
    EXPECT_EQ(Hex(WriteRecord(net)), "05 00 00 00 01 02 03 02 00 0A 00 00 00 FF FF FF FF");
}

TEST(DboWires, NetAliasesAreFoundIgnoringCase) {
    TDboDesign d("w.DSN");
    TDboNetAliasList aliases(&d);
    auto* a = aliases.AddNew();
    a->Alias = "VCC", a->NetID = 12;
    EXPECT_EQ(aliases.FindNetID("vcc"), 12);
    // -1 stands for a name that is not in the list.
    EXPECT_EQ(aliases.FindNetID("GND"), -1);
    TDboNetAliasList back(&d);
    ReadRecord(back, WriteRecord(aliases));
    EXPECT_EQ(back.FindNetID("Vcc"), 12);
}

TEST(DboWires, EntriesMarksAndBookmarksHaveFixedLayouts) {
    TDboDesign d("w.DSN");
    TDboBusEntry entry(&d);
    // The sums follow the layout group by group and come to 31, 47 and 37 bytes. A string costs
    // its length plus 3, so the name "M" takes 4 bytes and an empty text 3.
    EXPECT_EQ(WriteRecord(entry).size(), 1u + 6 + 16 + 8);
    TDboDRCMark mark(&d);
    mark.Name = "M";
    EXPECT_EQ(WriteRecord(mark).size(), 1u + 10 + 4 + 12 + 4 + 7 + 9);
    TDboBookMark book(&d);
    EXPECT_EQ(WriteRecord(book).size(), 1u + 6 + 4 + 3 + 12 + 4 + 7);
    book.TxtID = "B1";
    book.LocX = 3;
    TDboBookMark back(&d);
    EXPECT_EQ(ReadRecord(back, WriteRecord(book)), 0u);
    EXPECT_EQ(back.TxtID, "B1");
    EXPECT_EQ(back.LocX, 3);
}

}  // namespace
