// The base of the PCB object wrappers, the factory and the one-line routines.
#include <gtest/gtest.h>

#include <memory>

#include "PcbStubClient.h"
#include "RT_PcbDimensions.h"
#include "RT_PcbGroups.h"
#include "RT_PcbObjects.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"

namespace {

// Tests what the PCB wrappers share: the common values and their exchange, the bit accessors, the
// corner geometry, the per-layer getters, the factory that turns a host handle into a wrapper, and
// the routines that read or change one value of a handle. A wrapper is only a copy in memory, so
// plain setters change fields and the host sees them at the next store, apart from two setters
// that store at once. The handle routines build on the factory: they wrap and fetch, read or
// change one field, and store again if needed. The stub records each host call, which lets the
// tests also check that no call was made.
class PcbObject : public ::testing::Test {
protected:
    PcbStubClient stub;
};

// Builds the expected arguments of the common record from the object's own fields, in the order
// the host takes them. Mode and handle are left to the caller. It has to be kept in step with that
// record when a common value is added.
std::vector<std::string> CommonPrimitiveArgs(const TPCBObject& o) {
    // The casts send bytes and words through the integer form of Arg, so that they print as
    // numbers. Net is passed as a handle and prints with a leading #.
    return {Arg(int64_t(o.StateFlags)), Arg(int64_t(o.ObjectWord)), Arg(int64_t(o.Layer.Value)),
            Arg(o.Net),                 Arg(int64_t(o.ObjectLink)), Arg(int64_t(o.Moveable))};
}

TEST_F(PcbObject, ExchangeSendsBitFieldsThenThePrimitiveRecord) {
    TPCBObject o(FakeHandle(0x51));
    o.StateFlags = 0x1234;
    // Printed in decimal in the calls: 0x5A is 90, and 0x0102 below is 258.
    o.BitField2 = 0x5A;
    o.BitField3 = 0x0102;
    o.ObjectWord = 7;
    o.Layer = BottomLayer;
    o.Net = FakeHandle(0x77);
    o.ObjectLink = -3;
    o.Moveable = 1;
    stub.Queue("PcbApi_QueryPrimitive", 1);
    EXPECT_EQ(o.Exchange(cPcbStore), 1);

    auto calls = stub.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "PcbApi_GetObjectBitField2(0,#51,90)");
    EXPECT_EQ(calls[1], "PcbApi_GetObjectBitField3(0,#51,258)");
    EXPECT_EQ(stub.Names()[2], "PcbApi_QueryPrimitive");
    // Skips mode and handle, which CommonPrimitiveArgs does not produce.
    EXPECT_EQ(ArgsAfter(calls[2], 2), CommonPrimitiveArgs(o));
}

TEST_F(PcbObject, FetchFillsEveryCommonValue) {
    stub.Queue("PcbApi_GetObjectBitField2", 0, {"2=17"});
    // The value 4 has only bit 2 set, which is tenting at the bottom. The top flag is bit 1 and
    // stays clear.
    stub.Queue("PcbApi_GetObjectBitField3", 0, {"2=4"});
    stub.Queue("PcbApi_QueryPrimitive", 0, {"2=9", "3=11", "4=57", "5=#abc", "6=42", "7=1"});
    TPCBObject o(FakeHandle(1));
    EXPECT_EQ(o.Exchange(cPcbFetch), 0);
    EXPECT_EQ(o.BitField2, 17);
    EXPECT_EQ(o.BitField3, 4);
    EXPECT_EQ(o.StateFlags, 9);
    EXPECT_EQ(o.ObjectWord, 11);
    EXPECT_EQ(o.Layer, Mechanical1);
    EXPECT_EQ(o.Net, FakeHandle(0xabc));
    EXPECT_EQ(o.ObjectLink, 42);
    EXPECT_EQ(o.Moveable, 1);
    EXPECT_TRUE(o.GetTentingBottom());
    EXPECT_FALSE(o.GetTentingTop());
    // One tented side is enough for the combined getter, although SetTenting(true) sets both
    // sides.
    EXPECT_TRUE(o.GetTenting());
}

// Pairs a getter and a setter with the bit they should touch. Member pointers let one loop check
// all the accessors in the same way.
struct BitCase {
    const char* what;
    bool (TPCBObject::*get)();
    void (TPCBObject::*set)(bool);
    uint16_t TPCBObject::*stateFlags;  // nullptr: the bit is in BitField3
    int bit;
};

TEST_F(PcbObject, BitSlotsReadAndWriteTheirBits) {
    const BitCase cases[] = {
        {"bit 4", &TPCBObject::GetStateBit4, &TPCBObject::SetStateBit4, &TPCBObject::StateFlags, 4},
        {"bit 11", &TPCBObject::GetStateBit11, &TPCBObject::SetStateBit11, &TPCBObject::StateFlags, 11},
        {"bit 12", &TPCBObject::GetStateBit12, &TPCBObject::SetStateBit12, &TPCBObject::StateFlags, 12},
        {"bit 13", &TPCBObject::GetStateBit13, &TPCBObject::SetStateBit13, &TPCBObject::StateFlags, 13},
        {"bit 14", &TPCBObject::GetStateBit14, &TPCBObject::SetStateBit14, &TPCBObject::StateFlags, 14},
        {"bit 15", &TPCBObject::GetStateBit15, &TPCBObject::SetStateBit15, &TPCBObject::StateFlags, 15},
        {"tenting top", &TPCBObject::GetTentingTop, &TPCBObject::SetTentingTop, nullptr, 1},
        {"tenting bottom", &TPCBObject::GetTentingBottom, &TPCBObject::SetTentingBottom, nullptr, 2},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, so a bit left over from an earlier case cannot hide a
        // fault.
        TPCBObject o;
        (o.*c.set)(true);
        uint16_t bits = c.stateFlags ? o.*c.stateFlags : o.BitField3;
        // Compares the whole word and not just the one bit, so a setter that also touches a
        // neighbour fails. Bit 11, for example, must give exactly 2048.
        EXPECT_EQ(bits, 1u << c.bit) << c.what;
        EXPECT_TRUE((o.*c.get)()) << c.what;
        (o.*c.set)(false);
        EXPECT_FALSE((o.*c.get)()) << c.what;
        // Both words are checked after clearing, whichever one the case uses, to catch a write to
        // the wrong field.
        EXPECT_EQ(o.StateFlags, 0) << c.what;
        EXPECT_EQ(o.BitField3, 0) << c.what;
    }
    // None of these accessors may reach the host; they only change the copy in memory.
    EXPECT_TRUE(stub.Calls().empty());

    TPCBObject o;
    const std::pair<int, bool (TPCBObject::*)()> field2[] = {
        {4, &TPCBObject::GetBitField2Bit4}, {0, &TPCBObject::GetBitField2Bit0}, {1, &TPCBObject::GetBitField2Bit1},
        {3, &TPCBObject::GetBitField2Bit3}, {5, &TPCBObject::GetBitField2Bit5}, {6, &TPCBObject::GetBitField2Bit6}};
    for (auto [bit, get] : field2) {
        // First only the tested bit is set, then every bit but that one. For bit 4 these are 0x10
        // and 0xEF, so a getter that reads any other bit fails one of the two.
        o.BitField2 = uint8_t(1u << bit);
        EXPECT_TRUE((o.*get)()) << bit;
        o.BitField2 = uint8_t(~(1u << bit));
        EXPECT_FALSE((o.*get)()) << bit;
    }
}

TEST_F(PcbObject, TwoSettersStoreAtOnce) {
    TPCBObject o(FakeHandle(2));
    o.SetStateBit3AndStore(true);
    EXPECT_TRUE(o.GetStateBit3());
    // The 8 after the handle is StateFlags with only bit 3 set, sent by the setter itself without
    // a call to Exchange.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryPrimitive"), std::vector<std::string>{"PcbApi_QueryPrimitive(0,#2,8,0,0,#0,0,0)"});

    stub.Reset();
    // This pair works the other way round: it answers true while bit 8 is 0, so passing false sets
    // the bit.
    EXPECT_TRUE(o.GetStateBit8Clear());
    o.SetStateBit8ClearAndStore(false);  // sets bit 8
    // Bit 3 is still set from the call above, so the flags are 8 + 256 = 264.
    EXPECT_EQ(o.StateFlags, 8 | 256);
    EXPECT_FALSE(o.GetStateBit8Clear());
    o.SetStateBit8ClearAndStore(true);
    EXPECT_EQ(o.StateFlags, 8);
    // One store for each of the two setter calls; the getters between them send nothing.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryPrimitive").size(), 2u);

    // The others wait for the next store.
    stub.Reset();
    o.SetStateBit4(true);
    o.SetTenting(true);
    EXPECT_TRUE(o.GetTentingTop() && o.GetTentingBottom());
    EXPECT_TRUE(stub.Calls().empty());
}

TEST_F(PcbObject, BaseAnswersNeutralValuesForClassSlots) {
    TPCBObject o;
    o.X = 5;
    o.Y = 6;
    // The base has no second point and answers its first one instead. The matching setters do
    // nothing, so X stays 5 after SetX2(100).
    EXPECT_EQ(o.GetX2(), 5);
    EXPECT_EQ(o.GetY2(), 6);
    o.SetX2(100);
    o.SetY2(100);
    EXPECT_EQ(o.X, 5);
    EXPECT_EQ(o.GetHoleSize(), 0);
    EXPECT_EQ(o.GetName(), "");
    EXPECT_EQ(o.GetRotation(), 0.0);
    EXPECT_EQ(o.GetText(), "");
    EXPECT_FALSE(o.GetFlagA());
    // Names and texts set on the base are dropped without an error, and the getter goes on
    // answering an empty string.
    o.SetName("x");
    o.SetText("y");
    EXPECT_EQ(o.GetName(), "");
    // The legacy number is translated into a layer value and back: 74 is MultiLayer in both
    // directions.
    o.SetLegacyLayer(74);
    EXPECT_EQ(o.Layer, MultiLayer);
    EXPECT_EQ(o.GetLegacyLayer(), 74);
    // The offsets are added to the point: 5 - 10 = -5 and 6 + 4 = 10.
    o.MoveBy(-10, 4);
    EXPECT_EQ(o.X, -5);
    EXPECT_EQ(o.Y, 10);
}

// Two points and a margin, with the corners expected for them. Corners 1 and 2 lie on the low Y
// side and 3 and 4 on the high one, and within each pair the low X comes first.
struct CornerCase {
    int32_t x1, y1, x2, y2, margin;
    int32_t cx[4], cy[4];
};

// A track has two points and no rotation, so its corners are the base's.
TEST_F(PcbObject, CornersOfTheRotatedBox) {
    // The margin widens the box on all four sides: 0 to 100 with a margin of 10 becomes -10 to
    // 110. Equal points give four equal corners, so an empty box needs no special treatment by
    // callers.
    const CornerCase cases[] = {
        {50, 60, 50, 60, 0, {50, 50, 50, 50}, {60, 60, 60, 60}},
        {0, 0, 100, 50, 0, {0, 100, 0, 100}, {0, 0, 50, 50}},
        {0, 0, 100, 50, 10, {-10, 110, -10, 110}, {-10, -10, 60, 60}},
        {0, 0, 100, 0, 0, {0, 100, 0, 100}, {0, 0, 0, 0}},  // zero height
        // Centre -1 (each half truncated toward zero), so the ends are
        // nearest(-2.5) and nearest(0.5), halves to even.
        {-3, 0, 0, 0, 0, {-2, 0, -2, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TPcbTrack t;
        t.X = c.x1;
        t.Y = c.y1;
        t.X2 = c.x2;
        t.Y2 = c.y2;
        int32_t xs[4] = {t.GetCorner1X(c.margin), t.GetCorner2X(c.margin), t.GetCorner3X(c.margin),
                         t.GetCorner4X(c.margin)};
        int32_t ys[4] = {t.GetCorner1Y(c.margin), t.GetCorner2Y(c.margin), t.GetCorner3Y(c.margin),
                         t.GetCorner4Y(c.margin)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(xs[i], c.cx[i]) << "corner " << i + 1 << " of " << c.x1 << "," << c.x2;
            EXPECT_EQ(ys[i], c.cy[i]) << "corner " << i + 1 << " of " << c.x1 << "," << c.x2;
        }
    }
}

TEST_F(PcbObject, CornersFollowTheRotation) {
    // A 100 x 50 fill turned by 90 degrees about its centre (50, 25).
    TPcbFill f;
    f.X = 0;
    f.Y = 0;
    f.X2 = 100;
    f.Y2 = 50;
    f.Rotation = 90;
    // Corner 1 lies at -50, -25 from the centre. A quarter turn counterclockwise takes it to 25,
    // -50, which is 75, -25 on the board. Corner 4 goes the same way from 50, 25 to -25, 50, and
    // so to 25, 75.
    EXPECT_EQ(f.GetCorner1X(0), 75);
    EXPECT_EQ(f.GetCorner1Y(0), -25);
    EXPECT_EQ(f.GetCorner4X(0), 25);
    EXPECT_EQ(f.GetCorner4Y(0), 75);
}

TEST_F(PcbObject, OnLayerSlotsCompareTheWholeLayerValue) {
    TPcbText t;
    t.Layer = TopLayer;
    t.Size = 600000;
    t.Width = 5;
    t.X = 7;
    // The layer number asked for must be the object's own layer, here 1 for TopLayer. For another
    // layer the answer is 0, which cannot be told apart from a real value of 0.
    EXPECT_EQ(t.GetSizeOnLayer(1), 600000);
    EXPECT_EQ(t.GetSizeOnLayer(32), 0);
    // A text has no separate X size, so its Size is returned.
    EXPECT_EQ(t.GetXSizeOnLayer(1), 600000);
    EXPECT_EQ(t.GetWidthOnLayer(1), 5);
    EXPECT_EQ(t.GetWidthOnLayer(2), 0);
    EXPECT_EQ(t.GetXOnLayer(1), 7);
    EXPECT_EQ(t.GetXOnLayer(0), 0);
    // In the component record a mid layer beyond the range is sent as 31. These getters do not
    // convert that way, so 31 does not match here.
    t.Layer = MidLayer(40);  // beyond the legacy range: no legacy number equals it
    EXPECT_EQ(t.GetSizeOnLayer(31), 0);
}

TEST_F(PcbObject, BoundsSlotsAskTheHost) {
    // A default is used instead of a queued answer because each getter asks the host again. This
    // call has no mode, so the handle is argument 0 and left, bottom, right and top are 1 to 4.
    stub.SetDefault("PcbApi_QueryObjectBoundingRectangle", 0, {"1=-1", "2=-2", "3=3", "4=4"});
    TPCBObject o(FakeHandle(9));
    EXPECT_EQ(o.GetBoundsLeft(), -1);
    EXPECT_EQ(o.GetBoundsBottom(), -2);
    EXPECT_EQ(o.GetBoundsRight(), 3);
    EXPECT_EQ(o.GetBoundsTop(), 4);
    int32_t l, b, r, t;
    EXPECT_EQ(o.GetBoundingRect(l, b, r, t), 0);
    EXPECT_EQ(r, 3);
    // An answer of 1 is reported as false. The second call finds nothing queued and gives true.
    stub.Queue("PcbApi_QueryObjectImport_FromUser", 1);
    EXPECT_FALSE(o.ImportFromUser());
    EXPECT_TRUE(o.ImportFromUser());
    // Here the host's number is returned unchanged and is not turned into a bool.
    stub.Queue("PcbApi_QueryObjectGraphicallyInvalidate", 3);
    EXPECT_EQ(o.GraphicallyInvalidate(), 3);
}

// Ties a host kind number to the ObjectKind its wrapper must report and to the call that proves
// the right record was fetched.
struct FactoryCase {
    int kind;
    uint8_t objectKind;  // 0: no wrapper
    const char* entry;   // the record entry of its fetch
};

TEST_F(PcbObject, FactoryWrapsEachKindInItsClassAndFetches) {
    // Kinds 12 and 18 fetch only the common primitive record, and 26 uses the same record as
    // polygon kind 10. Kinds 0, 23 to 25 and 27 upwards, tried here with 27 and 200, have no
    // class.
    const FactoryCase cases[] = {
        {1, 1, "PcbApi_QueryArc"},         {2, 2, "PcbApi_QueryPad"},
        {3, 3, "PcbApi_QueryVia"},         {4, 4, "PcbApi_QueryTrack"},
        {5, 5, "PcbApi_QueryText"},        {6, 6, "PcbApi_QueryFill"},
        {7, 7, "PcbApi_QueryFromTo"},      {8, 8, "PcbApi_QueryNet"},
        {9, 9, "PcbApi_QueryComponent"},   {10, 10, "PcbApi_QueryPolygon"},
        {11, 11, "PcbApi_QueryRegion"},    {12, 12, "PcbApi_QueryPrimitive"},
        {13, 13, "PcbApi_QueryDimension"}, {14, 14, "PcbApi_QueryCoordinate"},
        {15, 15, "PcbApi_QueryClass"},     {16, 16, "PcbApi_QueryRule"},
        {17, 17, "PcbApi_QueryManualFromTo"}, {18, 18, "PcbApi_QueryPrimitive"},
        {19, 19, "PcbApi_QueryViolation"}, {20, 20, "PcbApi_QueryEmbedded"},
        {21, 21, "PcbApi_QueryEmbeddedBoard"}, {22, 22, "PcbApi_QuerySplitPlane"},
        {26, 26, "PcbApi_QueryPolygon"},   {0, 0, nullptr},
        {23, 0, nullptr},                  {24, 0, nullptr},
        {25, 0, nullptr},                  {27, 0, nullptr},
        {200, 0, nullptr},
    };
    for (const auto& c : cases) {
        stub.Reset();
        stub.SetDefault("PcbApi_GetObjectIdFromObjectHandle", c.kind);
        std::unique_ptr<TPCBObject> o(CreatePCBObjectFromHandle(FakeHandle(0x60)));
        // For a kind without a class the factory returns null after the single question about the
        // kind. Callers therefore have to check the result even when the handle is not null.
        if (!c.objectKind) {
            EXPECT_EQ(o, nullptr) << c.kind;
            EXPECT_EQ(stub.Names(), std::vector<std::string>{"PcbApi_GetObjectIdFromObjectHandle"});
            continue;
        }
        ASSERT_NE(o, nullptr) << c.kind;
        EXPECT_EQ(o->GetObjectKind(), c.objectKind);
        EXPECT_EQ(o->Handle, FakeHandle(0x60));
        // Creating the wrapper already fetches it, and does so once, so the caller needs no
        // Exchange of its own before reading.
        EXPECT_EQ(stub.CallsOf(c.entry).size(), 1u) << c.entry;
        EXPECT_EQ(PcbStubClient::Args(stub.CallsOf(c.entry)[0])[0], "1") << "a fetch";
    }
    stub.SetDefault("PcbApi_GetObjectIdFromObjectHandle", 26);
    std::unique_ptr<TPCBObject> outline(CreatePCBObjectFromHandle(FakeHandle(0x60)));
    // The record entry cannot tell an outline from a polygon, as both use PcbApi_QueryPolygon, so
    // the class itself is checked.
    EXPECT_NE(dynamic_cast<TPcbBoardOutline*>(outline.get()), nullptr);
    stub.Reset();
    // A null handle is answered before anything is asked of the host.
    EXPECT_EQ(CreatePCBObjectFromHandle(nullptr), nullptr);
    EXPECT_TRUE(stub.Calls().empty());
}

TEST_F(PcbObject, CoordinateRoutinesWrapFetchAndFree) {
    stub.SetDefault("PcbApi_GetObjectIdFromObjectHandle", eTrackObject);
    // Each routine below wraps the handle anew, so the answer must be repeatable. In the track
    // record the six common values take positions 2 to 7, which puts X, Y, X2 and Y2 at 8 to 11.
    stub.SetDefault("PcbApi_QueryTrack", 0, {"8=111", "9=222", "10=333", "11=444"});
    PcbHandle track = FakeHandle(0x70);
    EXPECT_EQ(GetPCBObjectX(track), 111);
    EXPECT_EQ(GetPCBObjectY(track), 222);
    EXPECT_EQ(GetPCBObjectX2(track), 333);
    EXPECT_EQ(GetPCBObjectY2(track), 444);

    stub.Reset();
    EXPECT_EQ(GetPCBObjectX(nullptr), 0);
    EXPECT_EQ(GetPCBObjectY2(nullptr), 0);
    SetPCBObjectX(nullptr, 5);
    // Starts with old contents, since the routine must empty the text for a null handle rather
    // than leave it as it was.
    ShortString text = "stale";
    GetPCBObjectText(nullptr, text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(stub.Calls().empty());

    // A kind without a class answers 0 and stores nothing.
    stub.SetDefault("PcbApi_GetObjectIdFromObjectHandle", 24);
    EXPECT_EQ(GetPCBObjectX(FakeHandle(0x71)), 0);
    SetPCBObjectY(FakeHandle(0x71), 9);
    // One question about the kind for each routine, and neither a fetch nor a store after it.
    EXPECT_EQ(stub.Names(), (std::vector<std::string>{"PcbApi_GetObjectIdFromObjectHandle",
                                                       "PcbApi_GetObjectIdFromObjectHandle"}));
}

TEST_F(PcbObject, SetX2OfAViaStoresOnlyWhatTheViaExchanges) {
    stub.SetDefault("PcbApi_GetObjectIdFromObjectHandle", eViaObject);
    stub.Queue("PcbApi_QueryVia", 0, {"4=32", "8=1000", "9=2000", "10=500"});
    SetPCBObjectX2(FakeHandle(0x80), 99999);
    auto vias = stub.CallsOf("PcbApi_QueryVia");
    // A setter costs two exchanges: a fetch to fill the wrapper and a store to send it back. The
    // fetch is needed because the store sends all values of the record, and unfetched ones would
    // overwrite the host's.
    ASSERT_EQ(vias.size(), 2u);
    EXPECT_EQ(PcbStubClient::Args(vias[0])[0], "1");
    // The fetched values go back as they came, and 99999 nowhere.
    EXPECT_EQ(vias[1], "PcbApi_QueryVia(0,#80,0,0,32,#0,0,0,1000,2000,500,0,0,0,0,0)");

    // A track's second point does change.
    stub.Reset();
    stub.SetDefault("PcbApi_GetObjectIdFromObjectHandle", eTrackObject);
    SetPCBObjectX2(FakeHandle(0x81), 99999);
    auto tracks = stub.CallsOf("PcbApi_QueryTrack");
    ASSERT_EQ(tracks.size(), 2u);
    // Argument 10 is X2, the same position the track fetch fills in
    // CoordinateRoutinesWrapFetchAndFree.
    EXPECT_EQ(PcbStubClient::Args(tracks[1])[10], "99999");
}

TEST_F(PcbObject, BodiesAndPairsExchangeTheCommonValues) {
    TPcbComponentBody body(FakeHandle(3));
    TPcbDifferentialPair pair(FakeHandle(4));
    EXPECT_EQ(body.ObjectKind, 12);
    EXPECT_EQ(pair.ObjectKind, 18);
    body.Exchange(cPcbStore);
    pair.Exchange(cPcbFetch);
    // Both classes make the same three calls, one in a store and one in a fetch, and add no record
    // of their own. Only ObjectKind tells them apart here.
    EXPECT_EQ(stub.Names(), (std::vector<std::string>{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3",
                                                       "PcbApi_QueryPrimitive", "PcbApi_GetObjectBitField2",
                                                       "PcbApi_GetObjectBitField3", "PcbApi_QueryPrimitive"}));
}

}  // namespace
