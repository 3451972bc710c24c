/*
 * Checks the objects placed on a schematic page, such as ports, parts, blocks, pins and visible
 * properties, and the page and view that hold them. Several values change on the way through a
 * record: ports move according to their rotation, and visible properties take their text from the
 * owner. Tests therefore compare a fresh object after reading, not just the bytes. Names and
 * property texts go through the design's string table, so both objects must share the same design.
 * The version and the clock are global and are reset after use.
 */
#include <gtest/gtest.h>

#include "DboTestHelper.h"

using namespace dbotest;

namespace {

class DboPageObjects : public ::testing::Test {
protected:
    // Puts back the version that the other tests expect, even when a check in the test has failed.
    void TearDown() override { SetOrcadVersion(0x10001); }
    TDboDesign d{"p.DSN"};
};

TEST_F(DboPageObjects, DisplayFormatIsStoredOnlyByVersions2And0x10002) {
    TDboVisibleProp v(&d);
    v.DisplayFormat = 7;
    struct Case {
        int32_t version;
        size_t size;
    };
    for (Case c : {Case{0x10001, 13}, Case{1, 13}, Case{2, 15}, Case{0x10002, 15}}) {
        SetOrcadVersion(c.version);
        Bytes b = WriteRecord(v);
        EXPECT_EQ(b.size(), c.size) << std::hex << c.version;
        TDboVisibleProp back(&d);
        // The odd start value 9 shows that reading a 13-byte record sets the field to 1 instead of
        // leaving it as it was.
        back.DisplayFormat = 9;
        ReadRecord(back, b);
        EXPECT_EQ(back.DisplayFormat, c.size == 15 ? 7 : 1);
    }
}

TEST_F(DboPageObjects, PageSizesAreLookedUpExactly) {
    struct Case {
        const char* name;
        const char* stored;
        int32_t width, height;
    };
    // A known size name need not be stored under that name: "ORCC" and "TABLOID" set their
    // dimensions but are stored as "Custom". Case is ignored, and "Letter" is stored as "A".
    const Case cases[] = {{"ORCC", "Custom", 20600, 15600}, {"A4", "A4", 11500, 7600},
                          {"TABLOID", "Custom", 17000, 11000}, {"E", "E", 42200, 32200},
                          {"a", "A", 9700, 7200},               {"Letter", "A", 9700, 7200}};
    for (const Case& c : cases) {
        TDboPage page(&d);
        page.SetPageSize(c.name);
        EXPECT_EQ(page.PageSize, c.stored) << c.name;
        EXPECT_EQ(page.Width, c.width) << c.name;
        EXPECT_EQ(page.Height, c.height) << c.name;
    }
    TDboPage page(&d);
    page.SetCustomSize(1234, 567);
    EXPECT_EQ(page.PageSize, "Custom");
    EXPECT_EQ(page.Width, 1234);
}

TEST_F(DboPageObjects, APortIsMovedByItsRotationWhenRead) {
    struct Case {
        int rotation;
        int x, y;
    };
    // The port starts at (100, 200). Rotation 0 moves it by (0, 10), 1 by (10, 30), 2 by (30, 10)
    // and 3 by (10, 20), so the position read differs from the one written.
    for (Case c : {Case{0, 100, 210}, Case{1, 110, 230}, Case{2, 130, 210}, Case{3, 110, 220}}) {
        TDboPort port(&d);
        port.LocationX = 100, port.LocationY = 200;
        port.SetRotation(c.rotation);
        port.SetName("IN");
        port.VisibleProps.AddNew();
        TDboPort back(&d);
        ReadRecord(back, WriteRecord(port));
        EXPECT_EQ(back.LocationX, c.x) << c.rotation;
        EXPECT_EQ(back.LocationY, c.y) << c.rotation;
        EXPECT_EQ(back.Width, 30);
        EXPECT_EQ(back.Height, 20);
        EXPECT_EQ(back.VisibleProps.Get(0)->GetValue(), "IN") << "port texts show the port's name";
    }
    TDboPower power(&d);
    power.LocationX = 5;
    TDboPower back(&d);
    ReadRecord(back, WriteRecord(power));
    EXPECT_EQ(back.LocationX, 5) << "only ports move";
}

TEST_F(DboPageObjects, VisiblePropertiesAreRelativeToTheOwnerByRotationKind) {
    struct Case {
        int kind;
        int x, y;
    };
    // The pair (10, 20) is taken off (50, 80) by kind: 0 changes Y alone, 1 both, 2 X alone and 3
    // neither. Kind 7 is placed like 0.
    for (Case c : {Case{0, 50, 60}, Case{1, 40, 60}, Case{2, 40, 80}, Case{3, 50, 80}, Case{7, 50, 60}}) {
        TDboPart part(&d);
        TDboVisibleProp* v = part.AddVisibleProperty("Value", "10k", 50, 80, 10, 20, 2, c.kind, 5);
        EXPECT_EQ(v->LocationX, c.x) << c.kind;
        EXPECT_EQ(v->LocationY, c.y) << c.kind;
        EXPECT_EQ(v->FontID, 2);
        EXPECT_EQ(v->GetColor(), 5);
        // Only the low two bits are kept as rotation, so kind 7 is stored as 3 although it was
        // placed like kind 0.
        EXPECT_EQ(v->GetRotation(), c.kind & 3);
        EXPECT_EQ(v->GetValue(), "10k");
        // The call also sets an ordinary property on the part, which holds the value that the
        // visible one shows.
        EXPECT_EQ(part.FindProperty("value")->GetValue(), "10k");
        EXPECT_EQ(part.FindVisibleProperty("VALUE"), v);
    }
}

TEST_F(DboPageObjects, ReadVisiblePropertiesShowTheirPropertysValue) {
    TDboPart part(&d);
    part.AddVisibleProperty("Value", "10k", 0, 0, 0, 0, 1, 0, 48);
    // The field holds a string table reference, as returned by AddString; no property of this name
    // is added to the part.
    part.VisibleProps.AddNew()->UserPropNameIdx = d.GetLib()->AddString("Orphan");
    TDboPart back(&d);
    ReadRecord(back, WriteRecord(part));
    // The text is found again on reading, by looking up the visible property's name among the
    // owner's properties.
    EXPECT_EQ(back.VisibleProps.Get(0)->GetValue(), "10k");
    EXPECT_EQ(back.VisibleProps.Get(1)->GetValue(), "Orphan") << "no property: the name itself";
}

TEST_F(DboPageObjects, PartsTakeSearchIndicesTwoApart) {
    TDboPart first(&d), second(&d), third(&d);
    EXPECT_EQ(second.SearchIndex, first.SearchIndex + 2);
    EXPECT_EQ(third.SearchIndex, second.SearchIndex + 2);
    EXPECT_EQ(first.SearchIndex % 2, 0);
    EXPECT_EQ(first.Flags, 2);
    EXPECT_EQ(first.Unknown4, 24);
    EXPECT_EQ(first.GetSourceLibrary(), "C:\\QUORIN\\ORCADLIB.OLB");
    // The implementation type starts at bit 2, so 5 << 2 stores type 5 and replaces the default
    // flags. The 0x8000 bit lies above it, and setting it leaves the type readable.
    first.Flags = 5 << 2;
    first.SetFlag8000(true);
    EXPECT_EQ(first.GetImplementationType(), 5);
    EXPECT_TRUE(first.GetFlag8000());
    TDboPart back(&d);
    ReadRecord(back, WriteRecord(first));
    // The new part drew its own index when it was made; reading replaces that with the stored one,
    // so references by index stay valid.
    EXPECT_EQ(back.SearchIndex, first.SearchIndex);
    EXPECT_TRUE(back.GetFlag8000());
}

TEST_F(DboPageObjects, DefaultsOfNewPlacedObjects) {
    TDboPort port(&d);
    EXPECT_EQ(port.ID2, 1047);
    EXPECT_EQ(port.Unknown3, 3106);
    TDboOffPage off(&d);
    EXPECT_EQ(off.Unknown, 9411824);
    TDboPower power(&d);
    EXPECT_EQ(power.Unknown3, 49441);
    TDboTitleBlock tb(&d);
    EXPECT_EQ(tb.SearchIndex, 580);
    EXPECT_EQ(tb.Unknown2[0], 0x40);
    EXPECT_EQ(tb.Unknown2[1], 0x01);
    TDboHierarchicalBlock block(&d);
    EXPECT_EQ(block.SrcLib, 0);
    EXPECT_EQ(block.Unknown1, 0x73DD42C2);
    EXPECT_EQ(Hex(Bytes(block.Unknown4_8, block.Unknown4_8 + 20)),
              "18 18 00 00 00 00 00 00 00 00 30 00 00 00 00 00 00 00 00 00");
    block.SetName("SUB");
    block.SetImplementation("SHEET2");
    EXPECT_EQ(block.GetName(), "SUB");
    // The name is kept as a reference into the design's string table, not as text in the block.
    EXPECT_EQ(d.GetLib()->StringOfRef(block.NameIdx), "SUB");
    EXPECT_EQ(block.GetImplementation(), "SHEET2");
    // After SetImplementation the sheet and folder indexes refer to the same string.
    EXPECT_EQ(block.ImplementSheetIdx, block.ImplementFolderIdx);
}

TEST_F(DboPageObjects, PinListsDropUnknownTypesAfterOneByte) {
    TDboPinScalar pin(&d);
    pin.PinName = "A";
    Bytes one = WriteRecord(pin);
    TDboPinList list(&d);
    TBytes b;
    b.i16(2).raw(one).u8(99);
    // The unknown 99 is consumed and gives no item, so nothing is left although the list holds one
    // pin of the two announced.
    EXPECT_EQ(ReadRecord(list, b), 0u);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetPin(0)->PinName, "A");
    EXPECT_EQ(list.GetPin(0)->Position, 0);
    EXPECT_EQ(list.GetPin(0)->Attributes, 0x39);

    TDboPinPropsList props(&d);
    // Here too the type byte is dropped; the 1 behind it is what remains unread.
    EXPECT_EQ(ReadRecord(props, TBytes().i16(1).u8(18).u8(1)), 1u);
    EXPECT_EQ(props.GetCount(), 0);

    TDboPartAndBlockList parts(&d);
    // Unlike the pin lists, this list leaves an unknown type byte in the stream.
    EXPECT_EQ(ReadRecord(parts, TBytes().i16(1).u8(14)), 1u) << "nothing consumed";
}

TEST_F(DboPageObjects, PinAttributesAreSetBitByBit) {
    TDboPinBus pin(&d);
    EXPECT_EQ(pin.ID, 27);
    EXPECT_EQ(pin.ID2, 27);
    // Starting from 0 removes the default bits, so 0x20 + 0x02 gives exactly 0x22.
    pin.Attributes = 0;
    pin.SetAttribute20(true);
    pin.SetAttribute02(true);
    EXPECT_EQ(pin.Attributes, 0x22);
    pin.SetAttribute02(false);
    EXPECT_FALSE(pin.GetAttribute02());
    EXPECT_TRUE(pin.GetAttribute20());
    EXPECT_FALSE(pin.GetAttribute04());
}

TEST_F(DboPageObjects, APageAndItsListsReadBack) {
    TDboPage page(&d);
    page.PageName = "P1";
    page.Ports.Add(new TDboPort(&d));
    page.PartsAndBlocks.Add(new TDboPart(&d));
    page.PartsAndBlocks.Add(new TDboHierarchicalBlock(&d));
    page.WiresAndBuses.Add(new TDboBus(&d));
    // Writing a page stamps it with the current time, so the clock is fixed for the write and
    // released straight after it.
    SetDboFixedClock(77);
    Bytes b = WriteRecord(page);
    SetDboFixedClock(0);
    EXPECT_EQ(b[0], 10);
    TDboPage back(&d);
    EXPECT_EQ(ReadRecord(back, b), 0u);
    EXPECT_EQ(back.lTime, 77);
    // Both time fields receive the same stamp.
    EXPECT_EQ(back.hTime, 77);
    EXPECT_EQ(back.PartsAndBlocks.GetCount(), 2);
    // The list holds mixed kinds, and reading makes the right class for each stored item.
    EXPECT_STREQ(back.PartsAndBlocks.GetItem(1)->ClassName(), "TDboHierarchicalBlock");
    EXPECT_STREQ(back.WiresAndBuses.GetItem(0)->ClassName(), "TDboBus");
}

TEST_F(DboPageObjects, AViewWithoutItsStorageKeepsAnEmptySchematic) {
    std::string path = ScratchPath("views.DSN");
    {
        auto root = CreateCompoundFile(path);
        {
            // Writes a directory by hand with one entry: date, count, name and 22 further bytes.
            // The block around it closes the stream before the commit.
            auto s = root->CreateStream("Views Directory");
            s->WriteInt32("Date", 1);
            s->WriteInt16("Count", static_cast<uint16_t>(1));
            s->WriteString("Name", "LOST");
            uint8_t data[22] = {};
            s->WriteBytes("UnknownData", data, 22);
        }
        // The storage for views exists but is empty, so the entry "LOST" points to nothing.
        root->CreateStorage("Views");
        root->Commit();
    }
    TDboDesign design(path);
    ASSERT_TRUE(design.OpenForRead());
    auto s = design.GetRootStorage()->OpenStream("Views Directory");
    // Reading the directory creates the view from its entry. The missing storage is no error: the
    // view stays in the list with no pages, and its schematic still refers back to it.
    design.GetViewDirectory().Read(*s);
    ASSERT_EQ(design.GetViewCount(), 1);
    EXPECT_EQ(design.GetView(0)->Name, "LOST");
    EXPECT_EQ(design.GetView(0)->Schematics.Pages.GetCount(), 0);
    EXPECT_EQ(design.GetView(0)->Schematics.GetViewEntry(), design.GetView(0));
}

}  // namespace
