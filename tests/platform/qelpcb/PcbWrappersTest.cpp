// The runtime's PCB wrappers against the library, in the test's process as
// in a plug-in's: they bind the loaded QelPcb.dll by name.
#include "QelPcbTestHelper.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"

using namespace qelpcbtest;

namespace {

// Gives each test a running host with one new, shown PCB document. board_ is the handle of the
// current board, so it is read only after NewDocument has succeeded. doc_ is borrowed from the
// base fixture, and both go stale once the host is restarted.
class PcbWrappers : public QelPcbTest {
protected:
    void SetUp() override {
        QelPcbTest::SetUp();
        path_ = Folder() + "wrapped.PcbDoc";
        doc_ = NewDocument("PCB", path_);
        ASSERT_NE(doc_, nullptr);
        Pcb_BindEntryPoints();  // the library was loaded after this process bound
        board_ = Pcb_GetCurrentBoardHandle();
        ASSERT_NE(board_, nullptr);
    }

    std::string path_;
    IServerDocument* doc_ = nullptr;
    PcbHandle board_ = nullptr;
};

TEST_F(PcbWrappers, ABoardWrapperFetchesTheDocumentsBoard) {
    TPcbBoard board(board_);
    // Exchange(1) fetches the host's values into the wrapper and Exchange(0) writes them back; 0
    // is the success result.
    ASSERT_EQ(board.Exchange(1), 0);
    EXPECT_EQ(board.FileName.str(), path_);
    ASSERT_NE(board.Layers(1), nullptr);
    // Layer 1 is followed directly by 32 on a new board, and the stack walk below must agree with
    // that link.
    EXPECT_EQ(board.Layers(1)->NextLayer, 32);
    EXPECT_EQ(board.InternalPlane(39)->NetName.str(), "(No Net)");
    EXPECT_EQ(board.FirstStackLayer(), board.Layers(1));
    EXPECT_EQ(board.NextStackLayer(board.Layers(1)), board.Layers(32));
    // A drill pair is named top first whichever way the host gives it.
    auto pair = std::make_unique<TPcblayerPair>();
    pair->Layer1 = BottomLayer;
    pair->Layer2 = TopLayer;
    board.LayerPairs.push_back(std::move(pair));
    ASSERT_EQ(board.Exchange(0), 0);
    // A second wrapper on the same handle shows what the host stored. The pair's Name was never
    // set here, so the expected "top - bottom" text has to come from the round trip.
    TPcbBoard again(board_);
    again.Exchange(1);
    ASSERT_EQ(again.LayerPairs.size(), 1u);
    EXPECT_EQ(again.LayerPairs[0]->Name.str(), again.Layers(1)->Name.str() + " - " + again.Layers(32)->Name.str());
}

TEST_F(PcbWrappers, PrimitivesMadeThroughTheWrappersSurviveAFreshHost) {
    PcbHandle net = Pcb_CreateObject(eNetObject);
    TPcbNet n(net);
    n.Exchange(1);
    n.Name = "CLK";
    n.Exchange(0);
    Pcb_AddObjectToContainer(board_, net);

    TPcbTrack track(Pcb_CreateObject(eTrackObject));
    track.Exchange(1);
    track.X = 100, track.Y = 200, track.X2 = 300, track.Y2 = 400, track.Width = 50000;
    track.Layer = BottomLayer;
    // A track refers to its net by handle; after the reload that link is followed again to read
    // "CLK".
    track.Net = net;
    ASSERT_EQ(track.Exchange(0), 0);
    Pcb_AddObjectToContainer(board_, track.Handle);

    TPcbPolygon polygon(Pcb_CreateObject(ePolygonObject));
    polygon.Exchange(1);
    const TPcbVertex triangle[] = {{0, 0}, {1000, 0}, {0, 1000}};
    ASSERT_TRUE(polygon.SetVertices(triangle, 3));
    polygon.Layer = TopLayer;
    ASSERT_EQ(polygon.Exchange(0), 0);
    Pcb_AddObjectToContainer(board_, polygon.Handle);

    TPCBObjectClass cls(Pcb_CreateClassObjectEx(0));
    cls.Exchange(1);
    cls.Name = "Fast";
    cls.Members.Add("CLK");
    cls.Members.Add("DATA");
    ASSERT_EQ(cls.Exchange(0), 0);
    Pcb_AddObjectToContainer(board_, cls.Handle);

    ASSERT_EQ(Save(doc_, path_), S_OK);
    // Start stops the running host first, so doc_, board_ and all handles made above are dead from
    // here on. The entry points must be bound again before any wrapper is used.
    Start();
    ASSERT_NE(Open(path_), nullptr);
    Pcb_BindEntryPoints();
    const PcbHandle board = BoardOf(path_);
    ASSERT_NE(board, nullptr);

    const std::vector<PcbHandle> tracks = Objects(board, eTrackObject);
    ASSERT_EQ(tracks.size(), 1u);
    // The factory's result is owned here and is read without a call to Exchange, so it must arrive
    // already filled.
    std::unique_ptr<TPCBObject> t(CreatePCBObjectFromHandle(tracks[0]));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetX(), 100);
    EXPECT_EQ(t->GetY2(), 400);
    EXPECT_EQ(t->GetWidth(), 50000);
    EXPECT_EQ(t->Layer, BottomLayer);
    TPcbNet fetchedNet(t->Net);
    fetchedNet.Exchange(1);
    EXPECT_EQ(fetchedNet.Name.str(), "CLK");

    const std::vector<PcbHandle> polygons = Objects(board, ePolygonObject);
    ASSERT_EQ(polygons.size(), 1u);
    TPcbPolygon p(polygons[0]);
    p.Exchange(1);
    EXPECT_EQ(p.SegmentCount, 3);
    EXPECT_EQ(int32_t{p.Segments[1].X}, 1000);
    // Three vertices give SegmentCount 3, yet index 3 is read too: the outline is closed by an
    // extra entry repeating the first.
    EXPECT_EQ(int32_t{p.Segments[3].Y}, int32_t{p.Segments[0].Y});

    // A class fetch appends the host's members to what the wrapper holds.
    const std::vector<PcbHandle> classes = Objects(board, eClassObject);
    ASSERT_EQ(classes.size(), 1u);
    TPCBObjectClass c(classes[0]);
    c.Exchange(1);
    // Two fetches of two members give CLK, DATA, CLK, DATA: count 4, with DATA at index 3.
    c.Exchange(1);
    ASSERT_EQ(c.Members.Count(), 4);
    EXPECT_EQ(c.Members[3], "DATA");
    EXPECT_EQ(c.Name.str(), "Fast");
}

}  // namespace
