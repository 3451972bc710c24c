// Dimensions and their kinds, coordinates, violations and embedded objects.
#include <gtest/gtest.h>

#include <memory>

#include "PcbStubClient.h"
#include "RT_PcbDimensions.h"

namespace {

// Drives the dimension, coordinate, violation and embedded-object wrappers against a recording
// stub in place of the host. A test queues the host's answers, runs Exchange, then checks either
// the wrapper's fields or the recorded calls, which are kept as text in the order made. The first
// argument of an exchange call is the mode, printed as 0 for cPcbStore and 1 for cPcbFetch. A
// queued "n=value" fills the argument at position n, counted from 0, so in most records the values
// start at 2, after mode and handle. The stub belongs to the fixture, so no answers or calls pass
// from one test to the next.
class PcbDimensions : public ::testing::Test {
protected:
    PcbStubClient stub;
};

TEST_F(PcbDimensions, NewDimensionsReportTheirKinds) {
    EXPECT_EQ(TPcbDimension().DimensionKind, 8);
    EXPECT_EQ(TPcbDimension().ObjectKind, 13);
    // The pairs are the kind asked for and the kind the new object reports. Kind 9 is left out
    // because the factory answers null for it, as checked below.
    const std::pair<uint8_t, uint8_t> kinds[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                                                 {6, 6}, {7, 7}, {8, 8}, {10, 10}};
    for (auto [asked, reported] : kinds) {
        // The factory hands over ownership, so the caller has to delete the result.
        std::unique_ptr<TPcbDimension> d(CreatePcbDimensionOfKind(asked, nullptr));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->DimensionKind, reported);
    }
    EXPECT_EQ(CreatePcbDimensionOfKind(9, nullptr), nullptr);
    EXPECT_NE(dynamic_cast<TPCBRadialDimension*>(CreatePcbDimensionOfKind(10, nullptr)), nullptr);
    TPCBAngularDimension a;
    EXPECT_EQ(a.DimensionKind, 2);
    // An angular dimension starts with 1 and 0 rather than two zeros. A store of an untouched one
    // sends exactly these, as KindsExchangeTheBaseThenTheirOwnRecord checks.
    EXPECT_EQ(a.AngularValue1, 1);
    EXPECT_EQ(a.AngularValue2, 0);
}

TEST_F(PcbDimensions, ExchangeSendsMainRecordReferencesThenExtendedRecord) {
    auto d = std::make_unique<TPcbDimension>(FakeHandle(0xD0));
    // Nearly every field gets a different number, so two arguments passed in the wrong order show
    // up in the recorded text.
    d->StateFlags = 1;
    d->ObjectWord = 2;
    d->Moveable = 1;
    d->X = 3;
    d->Y = 4;
    d->DimValue3 = 5;
    d->DimValue4 = 6;
    d->Layer = Mechanical1;
    d->DimValue5 = 7;
    // DimValue6 to DimValue8 stay unset, which gives the three zeros before 11 in the main record.
    // DimValue15 and DimValue18 give the zeros in the extended one.
    d->DimValue9 = 11;
    d->DimByte4 = 12;
    d->DimValue1 = 21;
    d->DimValue2 = 22;
    d->DimValue10 = 23;
    d->DimByte1 = 24;
    d->DimValue11 = 25;
    d->DimText1 = "t1";
    d->DimByte2 = 26;
    d->DimValue12 = 27;
    d->DimText2 = "t2";
    d->DimText3 = "t3";
    d->DimValue13 = 2.5;
    d->DimValue14 = 28;
    d->DimValue16 = 30;
    d->DimByte3 = 31;
    d->DimValue17 = 32;
    d->DimValue19 = 34;
    // This count, not the contents of References, decides how many entries a store sends.
    d->ReferenceCount = 2;
    d->References[0] = {FakeHandle(0xE1), 10, 20, 0};
    d->References[1] = {FakeHandle(0xE2), 30, 40, -1};
    d->Exchange(cPcbStore);
    std::vector<std::string> expected = {
        "PcbApi_GetObjectBitField2(0,#d0,0)",
        "PcbApi_GetObjectBitField3(0,#d0,0)",
        "PcbApi_QueryDimension(0,#d0,1,2,1,3,4,5,6,57,7,0,0,0,11,12)",
        "PcbApi_References_Count(0,#d0,2)",
        "PcbApi_References_At(0,#d0,0,#e1,10,20,0)",
        "PcbApi_References_At(0,#d0,1,#e2,30,40,-1)",
        "PcbApi_QueryExtDimension(0,#d0,8,21,22,23,24,25,'t1',26,27,'t2','t3',2.5,28,0,30,31,32,0,34)",
    };
    // Compares the whole list, so an extra call or a changed order fails too. Mechanical1 appears
    // as 57, and the 8 after the handle in the extended record is the DimensionKind.
    EXPECT_EQ(stub.Calls(), expected);
}

TEST_F(PcbDimensions, ResultIsBothRecordsResultsAnded) {
    struct Case {
        int main, extended, result;
    };
    // One failing record is enough to make the result 0, whichever of the two it is. The pair 3
    // and 1 gives 3 & 1 = 1, so the main record's number is not passed through as it is.
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{0, 1, 0}, Case{1, 1, 1}, Case{3, 1, 1}}) {
        stub.Reset();
        stub.Queue("PcbApi_QueryDimension", c.main);
        stub.Queue("PcbApi_QueryExtDimension", c.extended);
        auto d = std::make_unique<TPcbDimension>(FakeHandle(1));
        EXPECT_EQ(d->Exchange(cPcbFetch), c.result) << c.main << " " << c.extended;
    }
}

TEST_F(PcbDimensions, ReferencesStopAtTheEndOfTheList) {
    // The host claims 250 references, but the list has room for 200. The count must be cut before
    // the entries are read, or the loop would write past the array.
    stub.Queue("PcbApi_References_Count", 0, {"2=250"});
    auto d = std::make_unique<TPcbDimension>(FakeHandle(2));
    d->Exchange(cPcbFetch);
    EXPECT_EQ(d->ReferenceCount, 200);
    // The flag is how a caller learns that the host had more references than were kept.
    EXPECT_TRUE(d->ReferencesCut);
    EXPECT_EQ(stub.CallsOf("PcbApi_References_At").size(), 200u);

    // A store never sends more than the list holds.
    stub.Reset();
    // A caller can set the public count to anything, so the store limits it as well: 1000 goes out
    // as 200, followed by 200 entries.
    d->ReferenceCount = 1000;
    d->Exchange(cPcbStore);
    EXPECT_EQ(stub.CallsOf("PcbApi_References_Count"), std::vector<std::string>{"PcbApi_References_Count(0,#2,200)"});
    EXPECT_EQ(stub.CallsOf("PcbApi_References_At").size(), 200u);

    stub.Reset();
    // A negative count becomes 0 and no entry is read. The cut flag, still set from the first
    // fetch, has to be cleared by this one.
    stub.Queue("PcbApi_References_Count", 0, {"2=-3"});
    d->Exchange(cPcbFetch);
    EXPECT_EQ(d->ReferenceCount, 0);
    EXPECT_FALSE(d->ReferencesCut);
    EXPECT_TRUE(stub.CallsOf("PcbApi_References_At").empty());
}

TEST_F(PcbDimensions, FetchedReferencesFillTheList) {
    stub.Queue("PcbApi_References_Count", 0, {"2=2"});
    // Position 2 holds the index, so an entry's object, X, Y and anchor are positions 3 to 6.
    // Queued answers are used in order, the first for entry 0.
    stub.Queue("PcbApi_References_At", 0, {"3=#a", "4=1", "5=2", "6=-1"});
    stub.Queue("PcbApi_References_At", 0, {"3=#b", "4=3", "5=4", "6=5"});
    auto d = std::make_unique<TPcbDimension>(FakeHandle(3));
    d->Exchange(cPcbFetch);
    EXPECT_EQ(d->References[0].Object, FakeHandle(0xa));
    EXPECT_EQ(d->References[0].Anchor, -1);
    EXPECT_EQ(d->References[1].Object, FakeHandle(0xb));
    EXPECT_EQ(d->References[1].Y, 4);
}

TEST_F(PcbDimensions, KindsExchangeTheBaseThenTheirOwnRecord) {
    struct Case {
        uint8_t kind;
        const char* entry;
        int hostResult;
        int result;
    };
    // The host answers 1 for every own record, yet only the linear dimension returns it; the
    // others return 0. Kinds 3 and 10 share the radial record.
    const Case cases[] = {
        {1, "PcbApi_QueryLinearDimension", 1, 1},   {2, "PcbApi_QueryAngularDimension", 1, 0},
        {3, "PcbApi_QueryRadialDimension", 1, 0},   {4, "PcbApi_QueryLeaderDimension", 1, 0},
        {5, "PcbApi_QueryDatumDimension", 1, 0},    {6, "PcbApi_QueryBaselineDimension", 1, 0},
        {7, "PcbApi_QueryCenterDimension", 1, 0},   {10, "PcbApi_QueryRadialDimension", 1, 0},
    };
    for (const auto& c : cases) {
        stub.Reset();
        stub.Queue("PcbApi_QueryDimension", 1);  // the base's result is dropped
        stub.Queue("PcbApi_QueryExtDimension", 1);
        stub.Queue(c.entry, c.hostResult);
        std::unique_ptr<TPcbDimension> d(CreatePcbDimensionOfKind(c.kind, FakeHandle(4)));
        EXPECT_EQ(d->Exchange(cPcbStore), c.result) << c.entry;
        auto names = stub.Names();
        auto ext = std::find(names.begin(), names.end(), "PcbApi_QueryExtDimension");
        ASSERT_NE(ext, names.end());
        // Without this check the next line could read past the end when no own record was sent.
        ASSERT_NE(ext + 1, names.end());
        EXPECT_EQ(*(ext + 1), c.entry);
        EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryExtDimension")[0])[2], std::to_string(c.kind));
    }
    TPCBAngularDimension a(FakeHandle(5));
    stub.Reset();
    a.Exchange(cPcbStore);
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryAngularDimension"), std::vector<std::string>{"PcbApi_QueryAngularDimension(0,#5,1,0)"});
}

TEST_F(PcbDimensions, BaselineFetchesExactlyItsTextLocations) {
    stub.Queue("PcbApi_TextLocations_Count", 0, {"2=3"});
    // Entry i gets X = i * 10 and Y = i * 10 + 1, so the third location reads 20, 21.
    for (int i = 0; i < 3; ++i)
        stub.Queue("PcbApi_TextLocations_At", 0,
                   std::vector<std::string>{"3=" + std::to_string(i * 10), "4=" + std::to_string(i * 10 + 1)});
    auto b = std::make_unique<TPCBBaselineDimension>(FakeHandle(6));
    EXPECT_EQ(b->Exchange(cPcbFetch), 0);
    EXPECT_EQ(b->TextLocationCount, 3);
    auto at = stub.CallsOf("PcbApi_TextLocations_At");
    ASSERT_EQ(at.size(), 3u);
    // The first 31 characters end just after the index. What follows is the coordinates passed in,
    // which this test leaves open.
    EXPECT_EQ(at[2].substr(0, 31), "PcbApi_TextLocations_At(1,#6,2,");
    EXPECT_EQ(b->TextLocations[2].X, 20);
    EXPECT_EQ(b->TextLocations[2].Y, 21);
    // The baseline's own value comes first.
    auto names = stub.Names();
    auto own = std::find(names.begin(), names.end(), "PcbApi_QueryBaselineDimension");
    ASSERT_NE(own, names.end());
    EXPECT_EQ(*(own + 1), "PcbApi_TextLocations_Count");
}

TEST_F(PcbDimensions, TextLocationsStopAtTheEndOfTheList) {
    // Text locations have the same limit as references: of 500 announced, 200 are read and the cut
    // flag is set.
    stub.Queue("PcbApi_TextLocations_Count", 0, {"2=500"});
    auto b = std::make_unique<TPCBBaselineDimension>(FakeHandle(7));
    b->Exchange(cPcbFetch);
    EXPECT_EQ(b->TextLocationCount, 200);
    EXPECT_TRUE(b->TextLocationsCut);
    EXPECT_EQ(stub.CallsOf("PcbApi_TextLocations_At").size(), 200u);
}

TEST_F(PcbDimensions, MissingReferencesAreAddedAsTheImportersDo) {
    stub.Queue("PcbApi_References_Count", 0, {"2=1"});
    // The host already has 1 of the 3 wanted references, so 3 - 1 = 2 are added. Each has a null
    // object, point 0, 0 and anchor -1.
    AddMissingDimensionReferences(FakeHandle(8), 3);
    std::vector<std::string> expected = {
        "PcbApi_References_Count(1,#8,0)",
        "PcbApi_References_Add(#8,#0,0,0,-1)",
        "PcbApi_References_Add(#8,#0,0,0,-1)",
    };
    EXPECT_EQ(stub.Calls(), expected);
}

TEST_F(PcbDimensions, CoordinateViolationAndEmbeddedRecords) {
    TPcbCoordinate c(FakeHandle(0xC1));
    c.StateFlags = 1;
    c.ObjectWord = 2;
    c.Moveable = 1;
    c.X = 3;
    c.Y = 4;
    c.Layer = TopOverlay;
    c.CoordValue1 = 5;
    // CoordValue2 to CoordValue5 stay unset and travel as the four zeros between 5 and 10.
    // TopOverlay travels as 33.
    c.CoordValue6 = 10;
    c.Exchange(cPcbStore);
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryCoordinate"),
              std::vector<std::string>{"PcbApi_QueryCoordinate(0,#c1,1,2,1,3,4,33,5,0,0,0,0,10)"});
    EXPECT_EQ(c.ObjectKind, 14);

    TPcbViolation v(FakeHandle(0xC2));
    EXPECT_EQ(v.ObjectKind, 19);
    stub.Queue("PcbApi_QueryViolation", 0, {"2='Clearance'", "3='U1-1'", "4=1", "5=2", "6=3"});
    v.Exchange(cPcbFetch);
    EXPECT_EQ(v.ViolationText1, "Clearance");
    EXPECT_EQ(v.ViolationText2, "U1-1");
    EXPECT_EQ(v.ViolationValue3, 3);

    TPcbEmbedded e(FakeHandle(0xC3));
    EXPECT_EQ(e.ObjectKind, 20);
    // Stops the test here if there is no buffer, since the next line reads through the pointer.
    ASSERT_NE(e.EmbeddedData, nullptr);
    // Index 4095 checks that the buffer reaches 4096 bytes and that its far end starts as zero.
    EXPECT_EQ(e.EmbeddedData->Bytes[4095], 0);
    e.EmbeddedName = "blob";
    e.Exchange(cPcbStore);
    // The host is given the address of the wrapper's own buffer, not a copy of the bytes, so the
    // wrapper must outlive the call.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryEmbedded"),
              std::vector<std::string>{"PcbApi_QueryEmbedded(0,#c3,'blob'," + Address(e.EmbeddedData.get()) + ")"});
}

}  // namespace
