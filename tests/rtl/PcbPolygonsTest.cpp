// Polygons, split planes and the board outline: the vertex array and its
// bound, and what each exchange sends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "PcbStubClient.h"
#include "RT_PcbPolygons.h"

namespace {

// gtest builds this fixture anew for each test, so every test starts with its own stub.
class PcbPolygons : public ::testing::Test {
protected:
    PcbStubClient stub;
};

// Vertex i is (10i, 10i + 1): no two vertices are alike and X never equals Y, so a checked
// coordinate tells which vertex and which axis it came from.
std::vector<TPcbVertex> Ring(size_t n) {
    std::vector<TPcbVertex> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = {int32_t(i * 10), int32_t(i * 10 + 1)};
    return v;
}

TEST_F(PcbPolygons, ATriangleIsClosedByRepeatingItsFirstVertex) {
    TPcbPolygon p;
    // A byte left in the closing record beforehand shows that SetVertices overwrites the whole
    // record there, not only its X and Y.
    p.Segments[3].HostValues[0] = 0x55;
    std::vector<TPcbVertex> tri = {{0, 0}, {100, 0}, {0, 100}};
    ASSERT_TRUE(p.SetVertices(tri.data(), tri.size()));
    EXPECT_EQ(p.SegmentCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.Segments[i].Kind, 0);
        EXPECT_EQ(int32_t{p.Segments[i].X}, tri[i].X);
        EXPECT_EQ(int32_t{p.Segments[i].Y}, tri[i].Y);
    }
    EXPECT_EQ(std::memcmp(&p.Segments[3], &p.Segments[0], sizeof(PcbSegmentRecord)), 0);
    EXPECT_TRUE(p.Message().empty());
}

TEST_F(PcbPolygons, FiveThousandVerticesUseEveryRecord) {
    auto p = std::make_unique<TPcbSplitPlane>();
    auto ring = Ring(5000);
    ASSERT_TRUE(p->SetVertices(ring.data(), ring.size()));
    // The count leaves out the closing record. 5000 vertices fill records 0 to 4999 and the copy
    // of vertex 0, (0, 1), goes into record 5000, so the array needs one record more than the
    // bound.
    EXPECT_EQ(p->SegmentCount, 5000);
    EXPECT_EQ(int32_t{p->Segments[4999].X}, 49990);
    EXPECT_EQ(int32_t{p->Segments[5000].X}, 0);
    EXPECT_EQ(int32_t{p->Segments[5000].Y}, 1);
}

TEST_F(PcbPolygons, LongerOutlinesAreRefusedWithAMessage) {
    auto p = std::make_unique<TPcbPolygon>(FakeHandle(0x10));
    std::vector<TPcbVertex> tri = {{0, 0}, {100, 0}, {0, 100}};
    p->SetVertices(tri.data(), tri.size());
    auto ring = Ring(5001);
    EXPECT_FALSE(p->SetVertices(ring.data(), ring.size()));
    EXPECT_EQ(p->Message(), "Outline of 5001 vertices refused: at most 5000 vertices fit");
    EXPECT_EQ(p->SegmentCount, 3);  // untouched
    // Still the closing copy of the triangle's (0, 0); vertex 3 of the refused ring would have put
    // 30 here.
    EXPECT_EQ(int32_t{p->Segments[3].X}, 0);

    // A count set by hand beyond the array is not sent either.
    p->SegmentCount = 6000;
    EXPECT_EQ(p->Exchange(cPcbStore), 1);
    EXPECT_EQ(p->Message(), "Outline of 6000 vertices refused: at most 5000 vertices fit");
    // A negative count is refused as well. The call log, still empty after both exchanges, shows
    // that the result 1 was given without asking the host.
    p->SegmentCount = -1;
    EXPECT_EQ(p->Exchange(cPcbStorePlaced), 1);
    EXPECT_TRUE(stub.Calls().empty());
}

TEST_F(PcbPolygons, PolygonExchangeSendsItsValuesAndTheArray) {
    auto p = std::make_unique<TPcbPolygon>(FakeHandle(0x11));
    p->StateFlags = 1;
    p->ObjectWord = 2;
    p->Layer = TopLayer;
    p->Net = FakeHandle(0x12);
    p->Moveable = 1;
    p->PolyByte0 = 10;
    p->PolyByte1 = 11;
    p->PolyByte2 = 12;
    p->PolyByte3 = 13;
    p->PolyValue1 = 100000;
    p->PolyValue2 = 200000;
    p->PolyValue3 = 300000;
    p->PolyByte4 = 14;
    p->PolyHatchStyle = 3;
    p->X = 77;
    std::vector<TPcbVertex> tri = {{0, 0}, {100, 0}, {0, 100}};
    p->SetVertices(tri.data(), tri.size());
    // The 4 stands for a host result; the exchange has to hand it back unchanged.
    stub.Queue("PcbApi_QueryPolygon", 4);
    EXPECT_EQ(p->Exchange(cPcbStore), 4);
    // PolyValue3 and PolyByte0 travel late, as 300000 and 10, just before the vertex count 3 and
    // the array's address. X, set to 77 above, is not sent.
    EXPECT_EQ(stub.Calls(), std::vector<std::string>{"PcbApi_QueryPolygon(0,#11,1,2,1,#12,1,11,12,13,100000,200000,14,3,"
                                                     "300000,10,3," +
                                                     Address(&p->Segments[0]) + ")"});
}

TEST_F(PcbPolygons, FetchedCountsStayWithinTheArray) {
    auto p = std::make_unique<TPcbPolygon>(FakeHandle(0x13));
    // Answers are keyed by argument position, counted from 0: in a polygon call 16 is the vertex
    // count and 4 the layer; in a split plane call 8 is the count. 7000 is cut to 5000, -5 raised
    // to 0, and 12 kept.
    stub.Queue("PcbApi_QueryPolygon", 0, {"16=7000"});
    p->Exchange(cPcbFetch);
    EXPECT_EQ(p->SegmentCount, 5000);
    stub.Queue("PcbApi_QuerySplitPlane", 0, {"8=-5"});
    auto s = std::make_unique<TPcbSplitPlane>(FakeHandle(0x14));
    s->Exchange(cPcbFetch);
    EXPECT_EQ(s->SegmentCount, 0);
    stub.Queue("PcbApi_QueryPolygon", 0, {"16=12", "4=57"});
    p->Exchange(cPcbFetch);
    EXPECT_EQ(p->SegmentCount, 12);
    EXPECT_EQ(p->Layer, Mechanical1);
}

TEST_F(PcbPolygons, BoardOutlineIsAPolygonOfItsOwnKind) {
    auto o = std::make_unique<TPcbBoardOutline>(FakeHandle(0x15));
    EXPECT_EQ(o->ObjectKind, 26);
    EXPECT_EQ(o->GetObjectKind(), 26);
    o->Exchange(cPcbFetch);
    // The outline shares the polygon's host entry, so only ObjectKind tells the two apart: 26 here
    // against 10 for a plain polygon.
    EXPECT_EQ(stub.Names(), std::vector<std::string>{"PcbApi_QueryPolygon"});
    auto p = std::make_unique<TPcbPolygon>();
    EXPECT_EQ(p->ObjectKind, 10);
}

TEST_F(PcbPolygons, SplitPlaneExchangeSendsItsValuesAndTheArray) {
    auto s = std::make_unique<TPcbSplitPlane>(FakeHandle(0x16));
    EXPECT_EQ(s->ObjectKind, 22);
    s->StateFlags = 5;
    s->Layer = InternalPlane1;
    s->Net = FakeHandle(0x17);
    s->SplitPlaneByte = 9;
    std::vector<TPcbVertex> sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    s->SetVertices(sq.data(), sq.size());
    s->Exchange(cPcbStore);
    // InternalPlane1 goes out as 39, and the 4 is the count without the closing record. ObjectWord
    // and Moveable were not set and go out as 0.
    EXPECT_EQ(stub.Calls(),
              std::vector<std::string>{"PcbApi_QuerySplitPlane(0,#16,5,0,39,#17,0,9,4," + Address(&s->Segments[0]) + ")"});
    // X and Y are not exchanged: the base's getters give them unchanged.
    s->X = 3;
    EXPECT_EQ(s->GetX(), 3);
}

}  // namespace
