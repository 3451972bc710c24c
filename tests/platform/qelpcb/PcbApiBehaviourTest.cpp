// What the entries do beyond keeping values: handles, containers and
// iterators, the pad stack, outlines, placement, lists and the board.
#include <climits>
#include <cstring>
#include <tuple>

#include "HostServerModule.h"
#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

// Gives each test a fresh PCB document and the handle of its board, with short ways to make
// objects on it. Nearly all entries used here answer 0 for success and 1 for a refusal.
class PcbApi : public QelPcbTest {
protected:
    // The base class has to be set up before a document can be made. A failed ASSERT here keeps
    // the test's body from running, so the tests can rely on board_.
    void SetUp() override {
        QelPcbTest::SetUp();
        path_ = Folder() + "board.PcbDoc";
        ASSERT_NE(NewDocument("PCB", path_), nullptr);
        // A new document becomes the current one, so the current board is the board just made.
        board_ = PCB(GetCurrentBoardHandle)();
        ASSERT_NE(board_, nullptr);
    }

    // CreateObject makes a free object that belongs to no board; the second call places it.
    // Without a container the object goes straight onto the board.
    PcbHandle Add(uint8_t kind, PcbHandle container = nullptr) {
        PcbHandle o = PCB(CreateObject)(kind);
        EXPECT_EQ(PCB(AddObjectToContainer)(container ? container : board_, o), 0);
        return o;
    }

    // A track's values: ends, width and layer.
    struct TrackValues {
        uint16_t stateFlags = 0, objectWord = 0;
        uint32_t layer = 1;
        PcbHandle net = nullptr;
        uint8_t moveable = 1;
        int32_t link = 0, x = 0, y = 0, x2 = 0, y2 = 0, width = 0, v1 = 0, v2 = 0, v3 = 0;
    };
    // The first argument gives the direction: 1 fetches the object's values into t and 0 stores
    // those of t in the object. The result is 0, or 1 when the handle is refused.
    int32_t Track(uint8_t d, PcbHandle h, TrackValues& t) {
        return PCB(QueryTrack)(d, h, &t.stateFlags, &t.objectWord, &t.layer, &t.net, &t.moveable, &t.link, &t.x, &t.y,
                               &t.x2, &t.y2, &t.width, &t.v1, &t.v2, &t.v3);
    }
    PcbHandle AddTrack(int32_t x, int32_t y, int32_t x2, int32_t y2, uint32_t layer = 1, PcbHandle container = nullptr) {
        PcbHandle h = Add(4, container);
        TrackValues t;
        // The fetch comes first so that the values not set below go back as the object had them,
        // since a store passes the full set.
        Track(1, h, t);
        // The width matters to the bounds test: half of 100000 is the margin around the ends.
        t.x = x, t.y = y, t.x2 = x2, t.y2 = y2, t.layer = layer, t.width = 100000;
        EXPECT_EQ(Track(0, h, t), 0);
        return h;
    }

    std::string path_;
    PcbHandle board_ = nullptr;
};

TEST_F(PcbApi, StaleAndForeignHandlesAreRefused) {
    PcbHandle track = AddTrack(0, 0, 10, 10);
    TrackValues t;
    EXPECT_EQ(Track(1, track, t), 0);
    EXPECT_EQ(PCB(DestroyObject)(track), 0);
    // A destroyed object's handle must be recognised as stale by fetches, by a second destruction
    // and by the question for its kind, which answers 0.
    EXPECT_EQ(Track(1, track, t), 1);
    EXPECT_EQ(PCB(DestroyObject)(track), 1);
    EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(track), 0);
    // The address of a plain variable was never given out as a handle. It must be refused as an
    // object, as a member and as an iterator.
    int local = 0;
    EXPECT_EQ(Track(0, &local, t), 1);
    EXPECT_EQ(PCB(AddObjectToContainer)(board_, &local), 1);
    EXPECT_EQ(PCB(GetFirstObject)(&local), nullptr);
    EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(nullptr), 0);
    EXPECT_TRUE(Objects(board_, 4).empty());
    // Addresses within a live object, aligned or not, are no objects.
    PcbHandle kept = AddTrack(0, 0, 20, 20);
    for (size_t offset : {1, 4, 8, 16, 24, 40}) {
        PcbHandle inside = static_cast<char*>(kept) + offset;
        EXPECT_EQ(Track(1, inside, t), 1) << offset;
        EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(inside), 0) << offset;
    }
    // The refused addresses have done nothing to the object they point into.
    EXPECT_EQ(Track(1, kept, t), 0);
}

// A closed document takes every handle of its board along, whether its
// board held most of the live objects or few of them; the board of the
// document left open keeps working.
TEST_F(PcbApi, AClosedBoardsHandlesAreRefusedAndTheOpenBoardKeepsWorking) {
    struct Case {
        int closedTracks, openTracks;
    } cases[] = {{200, 3}, {3, 200}, {100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.closedTracks) + " closed, " + std::to_string(c.openTracks) + " open");
        // Each round opens a second and a third document; the first of the two is closed while the
        // other stays open.
        ASSERT_NE(NewDocument("PCB", Folder() + "closed.PcbDoc"), nullptr);
        IServerDocument* closing = documents_.back().get();
        PcbHandle closedBoard = PCB(GetCurrentBoardHandle)();
        std::vector<PcbHandle> closed;
        for (int i = 0; i < c.closedTracks; ++i) closed.push_back(AddTrack(i, 0, i, 10, 1, closedBoard));
        // A component with a track inside puts one handle a level deeper, so closing has to reach
        // nested objects as well as those directly on the board.
        PcbHandle component = Add(9, closedBoard);
        PcbHandle inComponent = AddTrack(0, 0, 5, 5, 1, component);
        ASSERT_NE(NewDocument("PCB", Folder() + "open.PcbDoc"), nullptr);
        PcbHandle openBoard = PCB(GetCurrentBoardHandle)();
        std::vector<PcbHandle> open;
        // The start x is the index, and the layer and end differ from the closed board's tracks,
        // so each surviving track can be told apart below.
        for (int i = 0; i < c.openTracks; ++i) open.push_back(AddTrack(i, 1, i, 20, 32, openBoard));
        // Made but not placed, so this object belongs to neither board and has to survive the
        // closing.
        PcbHandle free = PCB(CreateObject)(4);

        host::CurrentHost()->Client()->CloseDocument(closing);
        // The list ends with the closing and the open document, in that order, so end() - 2 is the
        // closed one. Erasing it drops the test's own reference.
        documents_.erase(documents_.end() - 2);

        TrackValues t;
        for (PcbHandle h : {closed.front(), closed.back(), component, inComponent, closedBoard}) {
            EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(h), 0);
            EXPECT_EQ(Track(1, h, t), 1);
        }
        EXPECT_EQ(PCB(DestroyObject)(closed.front()), 1);
        // The container is refused because its board is gone, and the object offered to it stays
        // free and alive, with its kind 4.
        EXPECT_EQ(PCB(AddObjectToContainer)(closedBoard, free), 1);
        EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(free), 4);
        for (size_t i = 0; i < open.size(); ++i) {
            ASSERT_EQ(Track(1, open[i], t), 0);
            EXPECT_EQ(t.x, static_cast<int32_t>(i));
            EXPECT_EQ(t.y2, 20);
            EXPECT_EQ(t.layer, 32u);
        }
        EXPECT_EQ(PCB(AddObjectToContainer)(openBoard, free), 0);
        EXPECT_EQ(PCB(DestroyObject)(open.front()), 0);
        EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(open.front()), 0);
        // Objects come back in the order they were added: the first track was destroyed and the
        // free one joined last.
        std::vector<PcbHandle> expected(open.begin() + 1, open.end());
        expected.push_back(free);
        EXPECT_EQ(Objects(openBoard, 4), expected);

        host::CurrentHost()->Client()->CloseDocument(documents_.back().get());
        documents_.pop_back();
        // The formerly free track goes too this time, because it was placed on the board that has
        // now closed.
        for (PcbHandle h : {open.back(), free, openBoard}) EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(h), 0);
        // The document the fixture made is open still.
        EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(board_), 25);
        AddTrack(0, 0, 1, 1);
        EXPECT_EQ(Objects(board_, 4).size(), 1u);
        // Leaves the fixture's board empty again, so that the next round also finds exactly one
        // track.
        ASSERT_EQ(PCB(DestroyObject)(Objects(board_, 4).front()), 0);
    }
}

TEST_F(PcbApi, ObjectsOfEveryKindAreMadeAndOthersAreNot) {
    for (uint8_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 26}) {
        PcbHandle o = PCB(CreateObject)(kind);
        ASSERT_NE(o, nullptr) << int(kind);
        EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(o), kind);
    }
    // Kind 25 is what a board's handle reports, yet it cannot be made this way: boards come with
    // their documents.
    for (uint8_t kind : {0, 23, 24, 25, 27, 255}) EXPECT_EQ(PCB(CreateObject)(kind), nullptr) << int(kind);
}

TEST_F(PcbApi, RulesDimensionsAndClassesCarryTheKindTheyWereMadeWith) {
    PcbHandle rule = PCB(CreateRuleObject)(11);
    uint8_t ruleKind = 0, b1 = 0, b2 = 0;
    int32_t value = 0;
    PcbShortString s1{}, s2{};
    ASSERT_EQ(PCB(QueryRuleEx)(1, rule, &ruleKind, &b1, &value, &b2, &s1, &s2), 0);
    // The kind passed at creation is read back from the rule itself, and both of its scopes start
    // out as "All".
    EXPECT_EQ(ruleKind, 11);
    EXPECT_EQ(s1.Str(), "All");
    EXPECT_EQ(s2.Str(), "All");

    PcbHandle dim = PCB(CreateDimensionObject)(10);
    // There are two kinds here: 13 tells that the object is a dimension, and the 10 fetched below
    // tells which sort of dimension it is.
    EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(dim), 13);
    uint8_t dimKind = 0, bytes[3] = {};
    int32_t v[12] = {};
    PcbShortString t[3]{};
    double real = 0;
    ASSERT_EQ(PCB(QueryExtDimension)(1, dim, &dimKind, &v[0], &v[1], &v[2], &bytes[0], &v[3], &t[0], &bytes[1], &v[4],
                                     &t[1], &t[2], &real, &v[5], &v[6], &v[7], &bytes[2], &v[8], &v[9], &v[10]),
              0);
    EXPECT_EQ(dimKind, 10);
    // Classes answer with the object kind 15, whatever the 1 passed here selects.
    EXPECT_EQ(PCB(GetObjectIdFromObjectHandle)(PCB(CreateClassObjectEx)(1)), 15);
}

TEST_F(PcbApi, IteratorsWalkWhatTheContainerHoldsByMethodKindAndLayer) {
    PcbHandle component = Add(9);
    PcbHandle own = AddTrack(0, 0, 1, 1, 1);
    PcbHandle onBottom = AddTrack(0, 0, 1, 1, 32);
    PcbHandle inComponent = AddTrack(0, 0, 2, 2, 1, component);
    // Method 0 yields what the container holds directly, 1 what lies inside its components, and 2
    // both. Layer 0 stands for all layers. For the board, method 2 on layer 1 gives own and
    // inComponent, and leaves out onBottom because it is on layer 32.
    struct Case {
        PcbHandle container;
        uint8_t method;
        uint32_t layer;
        std::vector<PcbHandle> expected;
    } cases[] = {
        {board_, 0, 0, {own, onBottom}},
        {board_, 1, 0, {inComponent}},
        {board_, 2, 0, {own, onBottom, inComponent}},
        {board_, 2, 1, {own, inComponent}},
        {board_, 0, 32, {onBottom}},
        {component, 0, 0, {inComponent}},
        {component, 2, 0, {inComponent}},
    };
    for (const Case& c : cases) {
        std::vector<PcbHandle> got;
        PcbHandle it = PCB(CreateIterator)(c.container, 4, c.method, c.layer);
        // GetFirstObject starts the walk and a null handle ends it, so the loop must not advance
        // before the first call.
        for (PcbHandle o = PCB(GetFirstObject)(it); o; o = PCB(GetNextObject)(it)) got.push_back(o);
        PCB(DestroyIterator)(it);
        EXPECT_EQ(got, c.expected) << "method " << int(c.method) << " layer " << c.layer;
    }
    // Every kind at once (kind 0); the component holds its two texts too.
    EXPECT_EQ(Objects(component, 0).size(), 3u);
}

TEST_F(PcbApi, AWalkPassesOverObjectsDestroyedMeanwhile) {
    PcbHandle a = AddTrack(0, 0, 1, 1), b = AddTrack(0, 0, 2, 2), c = AddTrack(0, 0, 3, 3);
    PcbHandle it = PCB(CreateIterator)(board_, 4, 0, 0);
    EXPECT_EQ(PCB(GetFirstObject)(it), a);
    // This is the object the iterator would give next. The walk must go on to c instead of
    // returning a dead handle or stopping.
    PCB(DestroyObject)(b);
    EXPECT_EQ(PCB(GetNextObject)(it), c);
    EXPECT_EQ(PCB(GetNextObject)(it), nullptr);
    PCB(DestroyIterator)(it);
    EXPECT_EQ(PCB(GetNextObject)(it), nullptr);  // a destroyed iterator yields nothing
}

TEST_F(PcbApi, ANetHoldsWhatJoinsItAndContainersRefuseWhatMakesNoSense) {
    PcbHandle net = Add(8);
    PcbHandle a = AddTrack(0, 0, 1, 1), b = AddTrack(0, 0, 2, 2);
    // Joining a net does not take the track off the board: a is still in the board's list further
    // down.
    EXPECT_EQ(PCB(AddObjectToContainer)(net, a), 0);
    EXPECT_EQ(Objects(net, 4), std::vector<PcbHandle>{a});
    TrackValues t;
    Track(1, a, t);
    EXPECT_EQ(t.net, net);
    // Membership and the track's own net value change together, so leaving the net clears the
    // value.
    EXPECT_EQ(PCB(DeleteObjectFromContainer)(net, a), 0);
    Track(1, a, t);
    EXPECT_EQ(t.net, nullptr);
    EXPECT_EQ(PCB(DeleteObjectFromContainer)(board_, b), 0);
    EXPECT_EQ(Objects(board_, 4), std::vector<PcbHandle>{a});
    EXPECT_EQ(Track(1, b, t), 0);  // taken off the board, not destroyed
    EXPECT_EQ(PCB(AddObjectToContainer)(a, b), 1);  // a track holds nothing
    // An object cannot hold itself.
    EXPECT_EQ(PCB(AddObjectToContainer)(b, b), 1);
    PcbHandle component = Add(9);
    PcbHandle inner = AddTrack(0, 0, 1, 1, 1, component);
    // The component holds the track already, so the reverse would close a circle. The next line
    // refuses a board as a component's content.
    EXPECT_EQ(PCB(AddObjectToContainer)(inner, component), 1);
    EXPECT_EQ(PCB(AddObjectToContainer)(component, board_), 1);
}

// The pad's values of QueryPad, in order.
struct PadValues {
    uint16_t stateFlags = 0, objectWord = 0;
    uint32_t layer = 74;
    PcbHandle net = nullptr;
    uint8_t moveable = 1;
    int32_t link = 0, x = 0, y = 0;
    int32_t size[6] = {};  // top x, y, mid x, y, bottom x, y
    int32_t hole = 0;
    uint8_t shape[3] = {};
    PcbShortString name{};
    uint8_t b1 = 0, b2 = 0;
    double rotation = 0;
    PcbShortString t1{}, t2{};
    int32_t v1 = 0;
    PcbShortString t3{};
    uint8_t b3 = 0, b4 = 0;
    int32_t v2 = 0;
    int64_t v5 = 0;
    int32_t v3 = 0, v4 = 0, v6 = 0;
    uint8_t fa = 0, fb = 0;
};

// Works as Track does: 1 fetches into p and 0 stores from it. The six sizes go as x and y pairs
// for top, middle and bottom, and the three shapes in the same order.
int32_t Pad(uint8_t d, PcbHandle h, PadValues& p) {
    return PCB(QueryPad)(d, h, &p.stateFlags, &p.objectWord, &p.layer, &p.net, &p.moveable, &p.link, &p.x, &p.y,
                         &p.size[0], &p.size[1], &p.size[2], &p.size[3], &p.size[4], &p.size[5], &p.hole, &p.shape[0],
                         &p.shape[1], &p.shape[2], &p.name, &p.b1, &p.b2, &p.rotation, &p.t1, &p.t2, &p.v1, &p.t3,
                         &p.b3, &p.b4, &p.v2, &p.v5, &p.v3, &p.v4, &p.v6, &p.fa, &p.fb);
}

TEST_F(PcbApi, OutsideFullStackThePadSidesStandForEverySignalLayer) {
    PcbHandle pad = Add(2);
    PadValues p;
    // Fetching first keeps the values this test does not set.
    Pad(1, pad, p);
    // The three sides all differ, so an answer taken from the wrong side shows.
    int32_t sizes[6] = {600000, 400000, 500000, 500000, 700000, 300000};
    std::memcpy(p.size, sizes, sizeof sizes);
    p.shape[0] = 2, p.shape[1] = 1, p.shape[2] = 9;
    ASSERT_EQ(Pad(0, pad, p), 0);
    // Corner percentages of the sides, as the wrapper stores them for shape 9.
    PCB(SetCRPctOnLayer)(pad, 1, 10);
    PCB(SetCRPctOnLayer)(pad, 32, 40);
    // Layer 2 speaks for the whole middle here: the 25 set on it comes back for layers 17 and 31
    // too.
    PCB(SetCRPctOnLayer)(pad, 2, 25);
    // Layer 1 is the top side, 32 the bottom, and 2 to 31 share the middle values. Layer 33 is no
    // signal layer: the size question succeeds but answers 0, and so do shape and percentage.
    struct Case {
        uint8_t layer;
        int32_t x, y;
        uint8_t shape, percent;
    } cases[] = {
        {1, 600000, 400000, 2, 10}, {2, 500000, 500000, 1, 25}, {17, 500000, 500000, 1, 25},
        {31, 500000, 500000, 1, 25}, {32, 700000, 300000, 9, 40}, {33, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting values that no case expects show whether the entries really wrote an answer,
        // also where that answer is 0.
        int32_t x = -1, y = -1;
        uint8_t shape = 99, percent = 99;
        EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(pad, c.layer, &x, &y), 0);
        PCB(QueryPadOrViaShapeOnLayer)(pad, c.layer, &shape);
        PCB(QueryPadCRPercentageOnLayer)(pad, c.layer, &percent);
        EXPECT_EQ(x, c.x) << int(c.layer);
        EXPECT_EQ(y, c.y) << int(c.layer);
        EXPECT_EQ(shape, c.shape) << int(c.layer);
        EXPECT_EQ(percent, c.percent) << int(c.layer);
    }
    int32_t radius = 0;
    PCB(QueryPadCornerRadiusOnLayer)(pad, 32, &radius);
    // The radius is the percentage of half the shorter side: of 700000 by 300000 that is 150000,
    // and 40 percent of it is 60000.
    EXPECT_EQ(radius, 300000 / 2 * 40 / 100);
    // Layer 83 lies outside the range, which is refused, unlike layer 33 with its zeros.
    EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(pad, 83, &radius, &radius), 1);
}

TEST_F(PcbApi, InFullStackEveryLayerKeepsItsOwnShapeAndSize) {
    PcbHandle pad = Add(2);
    // Mode 2 is the full stack. It is stored before the per-layer values, which then belong to
    // their one layer.
    uint8_t mode = 2;
    ASSERT_EQ(PCB(QueryPadStackMode)(0, pad, &mode), 0);
    PCB(SetPadSizeOnLayer)(pad, 5, 123, 456);
    PCB(SetPadShapeOnLayer)(pad, 5, 3);
    PCB(SetCRPctOnLayer)(pad, 5, 40);
    int32_t x = 0, y = 0;
    uint8_t shape = 0, percent = 0;
    PCB(QueryPadOrViaSizeOnLayer)(pad, 5, &x, &y);
    PCB(QueryPadOrViaShapeOnLayer)(pad, 5, &shape);
    // Asked on the neighbour of the layer that was set: outside full stack both would give the
    // same middle value.
    PCB(QueryPadCRPercentageOnLayer)(pad, 6, &percent);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(percent, 0);  // layer 6 is not layer 5 in full stack
    // A via is round with its size on every copper layer.
    PcbHandle via = Add(3);
    uint16_t sf = 0, ow = 0;
    uint8_t legacy = 74, mv = 1, vb1 = 0, vb2 = 0, fa = 0, fb = 0;
    PcbHandle net = nullptr;
    int32_t link = 0, vx = 0, vy = 0, size = 500000, hole = 250000;
    PCB(QueryVia)(0, via, &sf, &ow, &legacy, &net, &mv, &link, &vx, &vy, &size, &hole, &vb1, &vb2, &fa, &fb);
    PCB(QueryPadOrViaSizeOnLayer)(via, 20, &x, &y);
    PCB(QueryPadOrViaShapeOnLayer)(via, 20, &shape);
    EXPECT_EQ(x, 500000);
    EXPECT_EQ(shape, 1);
}

// A copy is a free object of the same values with an identity of its own:
// changing one changes nothing of the other, whether their per-layer values
// were shared or not, and a component's copy holds copies of its primitives.
TEST_F(PcbApi, ACopyHoldsItsOriginsValuesAndChangesApart) {
    // The origin is copied once while free and once while placed, since a placed object keeps its
    // records differently.
    for (bool placedFirst : {false, true}) {
        SCOPED_TRACE(placedFirst ? "origin placed" : "origin free");
        PcbHandle pad = PCB(CreateObject)(2);
        uint8_t mode = 2;
        ASSERT_EQ(PCB(QueryPadStackMode)(0, pad, &mode), 0);
        PCB(SetPadSizeOnLayer)(pad, 5, 123, 456);
        PCB(SetPadShapeOnLayer)(pad, 5, 3);
        if (placedFirst) ASSERT_EQ(PCB(AddObjectToContainer)(board_, pad), 0);
        PcbHandle copy = PCB(ReplicateObject)(pad);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, pad);
        // This succeeds in both rounds, so a copy does not inherit its origin's place on the
        // board.
        ASSERT_EQ(PCB(AddObjectToContainer)(board_, copy), 0) << "a copy is free";
        PCB(SetPadSizeOnLayer)(copy, 5, 789, 987);
        int32_t x = 0, y = 0;
        uint8_t shape = 0;
        // The pad is read after its copy was changed: still 123 by 456, so the two do not write to
        // the same values.
        PCB(QueryPadOrViaSizeOnLayer)(pad, 5, &x, &y);
        EXPECT_EQ(x, 123);
        EXPECT_EQ(y, 456);
        PCB(QueryPadOrViaSizeOnLayer)(copy, 5, &x, &y);
        PCB(QueryPadOrViaShapeOnLayer)(copy, 5, &shape);
        EXPECT_EQ(x, 789);
        EXPECT_EQ(y, 987);
        // The shape was not set on the copy, so the 3 was brought over from the origin.
        EXPECT_EQ(shape, 3);
        // Cleared first, so that the 2 below comes from the fetch and not from the earlier store.
        mode = 0;
        ASSERT_EQ(PCB(QueryPadStackMode)(1, copy, &mode), 0);
        EXPECT_EQ(mode, 2);
    }
    PcbHandle component = Add(9);
    AddTrack(100, 0, 200, 0, 1, component);
    PcbHandle copy = PCB(ReplicateObject)(component);
    ASSERT_NE(copy, nullptr);
    PcbHandle it = PCB(CreateIterator)(copy, 4, 0, 0);
    PcbHandle track = PCB(GetFirstObject)(it);
    ASSERT_NE(track, nullptr);
    // The copy holds exactly one track, as the component does.
    EXPECT_EQ(PCB(GetNextObject)(it), nullptr);
    PCB(DestroyIterator)(it);
    TrackValues t;
    ASSERT_EQ(Track(1, track, t), 0);
    EXPECT_EQ(t.x, 100);
    EXPECT_EQ(t.x2, 200);
    // Destroying the copy's track must leave the component's own in place, which the next walk
    // checks.
    EXPECT_EQ(PCB(DestroyObject)(track), 0);
    it = PCB(CreateIterator)(component, 4, 0, 0);
    EXPECT_NE(PCB(GetFirstObject)(it), nullptr) << "the origin keeps its own";
    PCB(DestroyIterator)(it);
    // Nothing to copy: a stale handle and the board itself.
    PcbHandle gone = PCB(CreateObject)(2);
    ASSERT_EQ(PCB(DestroyObject)(gone), 0);
    EXPECT_EQ(PCB(ReplicateObject)(gone), nullptr);
    // A board belongs to its document, so it has no free copy.
    EXPECT_EQ(PCB(ReplicateObject)(board_), nullptr);
}

// The per-layer answers are kept between questions: a change to the pad
// between two questions shows in the second, and the questions only a pad
// answers refuse a via whose answers are the ones kept.
TEST_F(PcbApi, PerLayerAnswersFollowChangesAndPadQuestionsRefuseVias) {
    PcbHandle pad = Add(2);
    int32_t x = 0, y = 0, radius = -1;
    // This first question is there to have an answer kept; the two changes after it make that
    // answer out of date.
    ASSERT_EQ(PCB(QueryPadOrViaSizeOnLayer)(pad, 1, &x, &y), 0);
    PCB(SetPadSizeOnLayer)(pad, 1, 111000, 222000);
    PCB(SetCRPctOnLayer)(pad, 1, 50);
    EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(pad, 1, &x, &y), 0);
    EXPECT_EQ(x, 111000);
    EXPECT_EQ(y, 222000);
    EXPECT_EQ(PCB(QueryPadCornerRadiusOnLayer)(pad, 1, &radius), 0);
    // The shorter side is x this time: 111000 / 2 is 55500, and 50 percent of it is 27750.
    EXPECT_EQ(radius, 111000 / 2 * 50 / 100);

    PcbHandle via = Add(3);
    uint8_t shape = 0, percent = 77;
    // Asking about the via on the same layer makes its answers the ones kept, just before the
    // questions that only a pad answers.
    ASSERT_EQ(PCB(QueryPadOrViaShapeOnLayer)(via, 1, &shape), 0);
    EXPECT_EQ(shape, 1);
    radius = -1;
    EXPECT_EQ(PCB(QueryPadCornerRadiusOnLayer)(via, 1, &radius), 1);
    EXPECT_EQ(PCB(QueryPadCRPercentageOnLayer)(via, 1, &percent), 1);
    // A refused question leaves the caller's variables untouched, so both markers are still there.
    EXPECT_EQ(radius, -1);
    EXPECT_EQ(percent, 77);
    // The pad answers again once it is asked for.
    EXPECT_EQ(PCB(QueryPadCRPercentageOnLayer)(pad, 1, &percent), 0);
    EXPECT_EQ(percent, 50);
}

// A plane connection is kept per layer on any object: a fetch where none was
// stored leaves the caller's values alone, and a stored one comes back on
// its layer only.
TEST_F(PcbApi, PlaneConnectionsAreKeptPerLayerOnAnyObject) {
    PcbHandle via = Add(3);
    // The marker 0xEE is none of the values stored here, so it shows whether a fetch wrote
    // anything.
    uint8_t connection = 0xEE, mode = 0xEE;
    // Finding nothing stored is not an error: the result is 0 all the same, so a caller has to set
    // its defaults beforehand.
    EXPECT_EQ(PCB(QueryPadConnectToLayer)(1, via, 40, &connection, &mode), 0);
    EXPECT_EQ(connection, 0xEE);
    EXPECT_EQ(mode, 0xEE);
    connection = 2, mode = 1;
    // This entry stores with direction 2, where the track and pad entries store with 0.
    ASSERT_EQ(PCB(QueryPadConnectToLayer)(2, via, 40, &connection, &mode), 0);
    connection = mode = 0xEE;
    // Either output may be null, so each value can be fetched alone.
    PCB(QueryPadConnectToLayer)(1, via, 40, &connection, nullptr);
    PCB(QueryPadConnectToLayer)(1, via, 40, nullptr, &mode);
    EXPECT_EQ(connection, 2);
    EXPECT_EQ(mode, 1);
    connection = mode = 0xEE;
    PCB(QueryPadConnectToLayer)(1, via, 41, &connection, &mode);
    EXPECT_EQ(connection, 0xEE);
    EXPECT_EQ(mode, 0xEE);
    // A missing object is refused, unlike a missing connection.
    EXPECT_EQ(PCB(QueryPadConnectToLayer)(1, nullptr, 40, &connection, &mode), 1);
}

// A placed object lets go of the room its records kept for more values; it
// keeps every value, and takes new ones, defaults among them, as before.
TEST_F(PcbApi, AnObjectKeepsEveryValueWhenPlacedAndChangedAgain) {
    struct Case {
        const char* what;
        TrackValues first, second;
    };
    // Builds a full set of values from a few numbers. With v = 9 the last three become 9, 18 and
    // 27, so values stored in each other's place would show.
    auto values = [](int32_t x, int32_t y, int32_t x2, int32_t y2, uint32_t layer, int32_t width, int32_t v) {
        TrackValues t;
        t.x = x, t.y = y, t.x2 = x2, t.y2 = y2, t.layer = layer, t.width = width, t.v1 = v, t.v2 = 2 * v, t.v3 = 3 * v;
        t.stateFlags = static_cast<uint16_t>(v), t.link = v;
        return t;
    };
    const Case cases[] = {
        {"defaults, then every value", values(0, 0, 0, 0, 1, 100000, 0), values(5, -6, 7, -8, 32, 1, 9)},
        {"every value, then defaults", values(5, -6, 7, -8, 32, 1, 9), values(0, 0, 0, 0, 1, 100000, 0)},
        {"every value, then others", values(1, 2, 3, 4, 2, 5, 6), values(-10, 20, INT32_MIN, INT32_MAX, 31, 7, 8)},
    };
    // Puts all fourteen values in one tuple, so that a single comparison covers the whole track.
    auto all = [](const TrackValues& t) {
        return std::make_tuple(t.stateFlags, t.objectWord, t.layer, t.net, t.moveable, t.link, t.x, t.y, t.x2, t.y2,
                               t.width, t.v1, t.v2, t.v3);
    };
    PcbHandle net = Add(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcbHandle h = PCB(CreateObject)(4);
        TrackValues t = c.first;
        ASSERT_EQ(Track(0, h, t), 0);
        // The first values are stored before the object is placed and the second after, so both
        // states of its records take a store.
        ASSERT_EQ(PCB(AddObjectToContainer)(board_, h), 0);
        TrackValues read;
        ASSERT_EQ(Track(1, h, read), 0);
        EXPECT_EQ(all(read), all(c.first));
        t = c.second;
        ASSERT_EQ(Track(0, h, t), 0);
        // Joining the net adds one more value to a record that is already placed.
        ASSERT_EQ(PCB(AddObjectToContainer)(net, h), 0);
        ASSERT_EQ(Track(1, h, read), 0);
        EXPECT_EQ(read.net, net);
        // The net is the one expected difference from c.second. It was checked above and is
        // cleared, so the rest can be compared whole.
        read.net = nullptr;
        EXPECT_EQ(all(read), all(c.second));
    }
    // A pad's per-layer values given after it was placed join those before.
    PcbHandle pad = PCB(CreateObject)(2);
    uint8_t mode = 2;
    ASSERT_EQ(PCB(QueryPadStackMode)(0, pad, &mode), 0);
    PCB(SetPadSizeOnLayer)(pad, 1, 11, 12);
    ASSERT_EQ(PCB(AddObjectToContainer)(board_, pad), 0);
    // Layer 1 got its 11 and 12 before the placing; layers 2 to 32 follow the same formula, up to
    // 321 and 322. One check can then cover values from both sides of the placing.
    for (uint8_t layer = 2; layer <= 32; ++layer) PCB(SetPadSizeOnLayer)(pad, layer, 10 * layer + 1, 10 * layer + 2);
    for (uint8_t layer = 1; layer <= 32; ++layer) {
        int32_t x = 0, y = 0;
        PCB(QueryPadOrViaSizeOnLayer)(pad, layer, &x, &y);
        EXPECT_EQ(x, 10 * layer + 1) << int(layer);
        EXPECT_EQ(y, 10 * layer + 2) << int(layer);
    }
}

// The number of vertices offered and the result the store has to give, 0 for taken and 1 for
// refused.
struct OutlineCase {
    int32_t vertices;
    int32_t result;
};

// Inherits the board fixture and adds a parameter, so each count runs against a fresh board.
class PcbApiOutline : public PcbApi, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(PcbApiOutline, AnOutlineTakesItsVerticesAndAClosingRecordAndNoMore) {
    // A few records more than the limit leave room to see a write past the end. The array is
    // static and shared by the runs, which is why each one clears it first.
    static PcbSegmentRecord records[PcbMaxSegmentRecords + 5];
    PcbHandle poly = Add(10);
    uint16_t sf = 0, ow = 0;
    uint32_t layer = 1;
    PcbHandle net = nullptr;
    uint8_t mv = 1, b1 = 0, b2 = 0, b3 = 0, b4 = 0, hatch = 0, b0 = 0;
    int32_t v1 = 0, v2 = 0, v3 = 0, count = GetParam().vertices;
    std::memset(records, 0, sizeof records);
    // The bound on i keeps a count above the limit from writing outside the array, and a negative
    // count skips the loop.
    for (int32_t i = 0; i < count && i < PcbMaxSegmentRecords; ++i) records[i].X = i, records[i].Y = 2 * i;
    // The closing record follows the vertices and repeats the first: with 3 vertices it is
    // records[3]. The count does not include it.
    if (count >= 0 && count < PcbMaxSegmentRecords) records[count] = records[0];
    EXPECT_EQ(PCB(QueryPolygon)(0, poly, &sf, &ow, &layer, &net, &mv, &b1, &b2, &b3, &v1, &v2, &b4, &hatch, &v3, &b0,
                                &count, records),
              GetParam().result);
    // Overwrites the input with a pattern, so that whatever is found afterwards was written by the
    // fetch.
    std::memset(records, 0xAB, sizeof records);
    int32_t fetched = -1;
    PCB(QueryPolygon)(1, poly, &sf, &ow, &layer, &net, &mv, &b1, &b2, &b3, &v1, &v2, &b4, &hatch, &v3, &b0, &fetched,
                      records);
    if (GetParam().result == 0) {
        EXPECT_EQ(fetched, GetParam().vertices);
        EXPECT_EQ(int32_t{records[fetched].X}, int32_t{records[0].X});
        // X was set to the index, so the last vertex must hold fetched - 1: 4999 for 5000
        // vertices.
        EXPECT_EQ(int32_t{records[fetched - 1].X}, fetched - 1);
        EXPECT_EQ(records[fetched + 1 < PcbMaxSegmentRecords + 5 ? fetched + 1 : 0].Kind, 0xAB);  // nothing past it
    } else {
        EXPECT_EQ(fetched, 0);  // a refused store keeps the old outline (none)
    }
}

// 5000 vertices are the most that are taken and 5001 are one too many; a negative count is refused
// as well.
INSTANTIATE_TEST_SUITE_P(Counts, PcbApiOutline,
                         ::testing::Values(OutlineCase{3, 0}, OutlineCase{5000, 0}, OutlineCase{5001, 1},
                                           OutlineCase{-1, 1}));

// The component's values of QueryComponent.
struct ComponentValues {
    // The field legacy carries the side: 1 for the top and 32 for the bottom. The fields name and
    // comment are handles of the two text objects that come with a component.
    uint16_t sf = 0, ow = 0;
    uint8_t legacy = 1, mv = 1;
    PcbHandle name = nullptr, comment = nullptr;
    PcbShortString pattern{};
    uint8_t nameOn = 1, commentOn = 0;
    int32_t x = 0, y = 0, v1 = 0;
    double rotation = 0;
    uint8_t b1 = 0;
};
// Direction 1 fetches and 0 stores the component's values alone. Direction 2 stores them and takes
// the primitives along to the new placement.
int32_t Component(uint8_t d, PcbHandle h, ComponentValues& c) {
    return PCB(QueryComponent)(d, h, &c.sf, &c.ow, &c.legacy, &c.mv, &c.name, &c.comment, &c.pattern, &c.nameOn,
                               &c.commentOn, &c.x, &c.y, &c.v1, &c.rotation, &c.b1);
}

TEST_F(PcbApi, APlacedComponentTakesItsPrimitivesAlongButNotItsTexts) {
    PcbHandle component = Add(9);
    PcbHandle track = AddTrack(100, 0, 200, 0, 1, component);
    ComponentValues c;
    // Fetched before any change, so that the stores below pass the component's own text handles
    // and other values back.
    Component(1, component, c);
    ASSERT_NE(c.name, nullptr);
    ASSERT_NE(c.comment, nullptr);
    // Turned a quarter and flipped at the origin, then moved: mode 2 each time.
    c.rotation = 90;
    c.legacy = 32;
    ASSERT_EQ(Component(2, component, c), 0);
    c.x = 1000, c.y = 2000;
    ASSERT_EQ(Component(2, component, c), 0);
    TrackValues t;
    Track(1, track, t);
    EXPECT_EQ(t.layer, 32u);
    EXPECT_EQ(t.x, 1000);  // (100, 0) mirrored to (-100, 0), turned to (0, -100), moved
    EXPECT_EQ(t.y, 2000 - 100);
    EXPECT_EQ(t.x2, 1000);
    EXPECT_EQ(t.y2, 2000 - 200);
    // A plain store (mode 0) moves only the component.
    c.x = 0;
    ASSERT_EQ(Component(0, component, c), 0);
    Track(1, track, t);
    // The component's x is now 0, but the track is still at 1000.
    EXPECT_EQ(t.x, 1000);
    // The designator text stayed where it was made.
    uint16_t sf, ow;
    uint32_t layer;
    PcbHandle net;
    uint8_t mv, mirrored;
    // Starting at -1 makes sure that the zeros compared below were fetched.
    int32_t link, x = -1, y = -1, size, font, width, v1, v2;
    double rotation;
    PcbShortString text{};
    PCB(QueryText)(1, c.name, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &size, &font, &rotation, &mirrored, &text,
                   &width, &v1, &v2);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Primitives keep their place in the component's frame: one placement puts
// them in one place, whatever placements came before it.
TEST_F(PcbApi, APlacementPutsThePrimitivesInOnePlaceWhateverThePath) {
    // One placement: position, rotation in degrees and side, stored together with mode 2.
    struct Step {
        int32_t x, y;
        double rotation;
        uint8_t legacy;
    };
    // Each path ends here, so all must give the same track. Its second end goes from (200, 0) to
    // (-200, 0), then to (0, -200) and at last to (1000, 1800).
    const Step final{1000, 2000, 90, 32};
    // Turning and flipping do not commute when each step is applied to the last result, and
    // repeated steps could drift. The paths differ in just that, so they only agree if the place
    // is worked out from the component's own frame.
    const std::vector<std::vector<Step>> paths = {
        {final},
        {{0, 0, 90, 1}, {0, 0, 90, 32}, final},          // turned on the top, then flipped
        {{0, 0, 0, 32}, {0, 0, 90, 32}, final},          // flipped, then turned
        {{500, -700, 180, 32}, {-30, 40, 270, 1}, final},  // wandering about
        {final, {0, 0, 0, 1}, final},                    // back to the origin and out again
    };
    for (size_t i = 0; i < paths.size(); ++i) {
        PcbHandle component = Add(9);
        PcbHandle track = AddTrack(100, 0, 200, 0, 1, component);
        ComponentValues c;
        Component(1, component, c);
        for (const Step& s : paths[i]) {
            // Just the placement changes from step to step; the rest of c stays as fetched.
            c.x = s.x, c.y = s.y, c.rotation = s.rotation, c.legacy = s.legacy;
            ASSERT_EQ(Component(2, component, c), 0);
        }
        TrackValues t;
        Track(1, track, t);
        // (100, 0) mirrored to (-100, 0), turned to (0, -100), moved.
        EXPECT_EQ(std::vector<int32_t>({t.x, t.y, t.x2, t.y2}), std::vector<int32_t>({1000, 1900, 1000, 1800}))
            << "path " << i;
        EXPECT_EQ(t.layer, 32u) << "path " << i;
    }
}

TEST_F(PcbApi, ClassMembersAndRuleSubScopesAreLists) {
    PcbHandle cls = PCB(CreateClassObjectEx)(0);
    const PcbShortString gnd = PcbShortString::From("GND"), vcc = PcbShortString::From("VCC");
    EXPECT_EQ(PCB(AddMemberToClass)(cls, &gnd), 0);
    EXPECT_EQ(PCB(AddMemberToClass)(cls, &vcc), 0);
    PcbShortString m{};
    // Members are counted from 0 in the order they were added, so index 1 is the second.
    EXPECT_EQ(PCB(GetMemberFromClassAt)(cls, 1, &m), 0);
    EXPECT_EQ(m.Str(), "VCC");
    EXPECT_EQ(PCB(GetMemberFromClassAt)(cls, 2, &m), 1);  // the end of the list
    EXPECT_EQ(PCB(RemoveAllMembersFromClass)(cls), 0);
    EXPECT_EQ(PCB(GetMemberFromClassAt)(cls, 0, &m), 1);

    PcbHandle rule = PCB(CreateRuleObject)(2);
    EXPECT_EQ(PCB(GetState_SubScopesCount)(rule, 0), 0);
    // A name of 255 characters has to come back whole, without its last character lost to a
    // closing zero.
    const PcbShortString longName = PcbShortString::From(std::string(255, 'n'));
    PCB(SetState_AddSubscope)(rule, 1, 7, &longName, 1, 2, 3, 4, 5, 6);
    PCB(SetState_AddSubscope)(rule, 2, 7, &longName, 1, 2, 3, 4, 5, 6);  // no third scope
    // The sub-scopes of the two scopes are separate lists: the entry added to scope 1 does not
    // show in scope 0.
    EXPECT_EQ(PCB(GetState_SubScopesCount)(rule, 0), 0);
    EXPECT_EQ(PCB(GetState_SubScopesCount)(rule, 1), 1);
    uint8_t kind = 0, b1 = 0, b2 = 0;
    int32_t v[4] = {};
    PcbShortString name{};
    PCB(GetState_SubscopeAt)(rule, 1, 0, &kind, &name, &b1, &b2, &v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(name.Str(), std::string(255, 'n'));
    // The last number passed was 6, so the values came back in the order they were given.
    EXPECT_EQ(v[3], 6);
    PCB(SetState_DeleteAllSubScopes)(rule, 1);
    EXPECT_EQ(PCB(GetState_SubScopesCount)(rule, 1), 0);
}

TEST_F(PcbApi, ANewBoardHasNamedLayersAStackAndItsDocumentsFileName) {
    PcbShortString name{}, net{};
    int32_t copper = 0;
    uint8_t b1, b2, prev = 9, next = 9, b3;
    ASSERT_EQ(PCB(QueryLayer)(1, 1, board_, &name, &copper, &b1, &b2, &prev, &next, &b3), 0);
    EXPECT_EQ(copper, 14000);
    // The stack of a new board goes from layer 1 straight to layer 32, and the 0 before layer 1
    // means there is none above it.
    EXPECT_EQ(prev, 0);
    EXPECT_EQ(next, 32);
    EXPECT_FALSE(name.Str().empty());
    ASSERT_EQ(PCB(QueryInternalPlane)(1, 39, board_, &name, &copper, &b1, &b2, &prev, &next, &net), 0);
    EXPECT_EQ(net.Str(), "(No Net)");
    PcbShortString material{};
    uint8_t type = 0;
    double constant = 0;
    int32_t height = 0;
    ASSERT_EQ(PCB(QueryLayerDielectric)(1, 1, board_, &material, &type, &constant, &height), 0);
    EXPECT_EQ(material.Str(), "FR-4");
    EXPECT_EQ(constant, 4.8);
    EXPECT_EQ(height, 126000);
    // Both ends of the range are tried: 83 and 0 are no layers, and both are refused.
    EXPECT_EQ(PCB(QueryLayer)(1, 83, board_, &name, &copper, &b1, &b2, &prev, &next, &b3), 1);
    EXPECT_EQ(PCB(QueryLayer)(1, 0, board_, &name, &copper, &b1, &b2, &prev, &next, &b3), 1);

    int32_t v0 = 0, v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0;
    uint8_t bb1 = 0, bb2 = 0;
    uint32_t current = 0;
    // A different name is stored on purpose. The store succeeds, but the fetch still gives the
    // document's own path, so a board cannot be renamed this way.
    PcbShortString file = PcbShortString::From("/elsewhere/renamed.PcbDoc");
    ASSERT_EQ(PCB(QueryBoard)(0, board_, &v0, &file, &bb1, &v1, &v2, &v3, &v4, &bb2, &current, &v5), 0);
    ASSERT_EQ(PCB(QueryBoard)(1, board_, &v0, &file, &bb1, &v1, &v2, &v3, &v4, &bb2, &current, &v5), 0);
    EXPECT_EQ(file.Str(), path_);
    int32_t pairs = -1;
    EXPECT_EQ(PCB(QueryBoardLayerPairsCount)(board_, &pairs, 1), 0);
    EXPECT_EQ(pairs, 0);
    // The handle is live but belongs to a track, so being valid is not enough: it has to be a
    // board's.
    EXPECT_EQ(PCB(QueryBoard)(1, Add(4), &v0, &file, &bb1, &v1, &v2, &v3, &v4, &bb2, &current, &v5), 1);
}

TEST_F(PcbApi, BoardsAreFoundByTheirFilesAndTheFocusedOneIsCurrent) {
    const std::string second = Folder() + "Second.PcbDoc";
    IServerDocument* doc2 = NewDocument("PCB", second);
    ASSERT_NE(doc2, nullptr);
    PcbHandle board2 = PCB(GetCurrentBoardHandle)();
    EXPECT_NE(board2, board_);
    // The name has no folder and another case than the file. The lookup by file name still finds
    // the board, while the lookup by full name gives null.
    const PcbShortString bare = PcbShortString::From("second.pcbdoc");
    EXPECT_EQ(PCB(GetBoardHandleFromFileName)(&bare), board2);
    EXPECT_EQ(PCB(GetBoardHandleFromFullFileName)(&bare), nullptr);
    EXPECT_EQ(BoardOf(path_), board_);
    const PcbShortString none = PcbShortString::From("/nowhere.PcbDoc");
    EXPECT_EQ(PCB(GetBoardHandleFromFullFileName)(&none), nullptr);
    // Focusing the first document makes its board current again.
    documents_.front()->Focus();
    // The newer document had become current when it was made; focus, not age, decides.
    EXPECT_EQ(PCB(GetCurrentBoardHandle)(), board_);
}

TEST_F(PcbApi, BoundsDesignatorTextsAndTheSpatialWalk) {
    PcbHandle track = AddTrack(0, 0, 1000000, 0);
    int32_t l, b, r, t;
    ASSERT_EQ(PCB(QueryObjectBoundingRectangle)(track, &l, &b, &r, &t), 0);
    // The bounds include the line's width: half of 100000 is added on every side, so x runs from 0
    // - 50000 to 1000000 + 50000.
    EXPECT_EQ(l, -50000);
    EXPECT_EQ(r, 1050000);
    EXPECT_EQ(b, -50000);
    EXPECT_EQ(t, 50000);

    PcbHandle far = AddTrack(5000000, 5000000, 6000000, 5000000);
    PcbHandle wrongLayer = AddTrack(0, 0, 10, 10, 32);
    const uint32_t layers[] = {1};
    // Bit 3 of the mask asks for tracks, which are kind 4. The list of layers has one entry, layer
    // 1.
    PcbHandle it = PCB(CreateSpatialIterator)(board_, -1, -1, 1u << 3, 1, layers, 10, 10);
    std::vector<PcbHandle> got;
    for (PcbHandle o = PCB(GetFirstSpatialObject)(it); o; o = PCB(GetNextSpatialObject)(it)) got.push_back(o);
    PCB(DestroySpatialIterator)(it);
    // The second track is on the right layer but far off, and the third is close by but on layer
    // 32, so each is left out for a reason of its own.
    EXPECT_EQ(got, std::vector<PcbHandle>{track});
    (void)far;
    (void)wrongLayer;

    PcbHandle component = Add(9);
    ComponentValues c;
    Component(1, component, c);
    uint16_t sf = 0, ow = 0;
    uint32_t layer = 33;
    PcbHandle net = nullptr;
    uint8_t mv = 1, mirrored = 0;
    int32_t link = 0, x = 0, y = 0, size = 0, font = 0, width = 0, v1 = 0, v2 = 0;
    double rotation = 0;
    PcbShortString text = PcbShortString::From(std::string(255, 'D'));
    // The designator is changed through its own text object, whose handle came with the
    // component's values.
    PCB(QueryText)(0, c.name, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &size, &font, &rotation, &mirrored, &text,
                   &width, &v1, &v2);
    PcbShortString shown{};
    PCB(GetDesignatorDisplayString)(c.name, &shown);
    EXPECT_EQ(shown.Str(), std::string(255, 'D'));
    // The component's handle gives the same string as its designator text, and a null handle gives
    // an empty one.
    PCB(GetDesignatorDisplayString)(component, &shown);
    EXPECT_EQ(shown.Str(), std::string(255, 'D'));
    PCB(GetDesignatorDisplayString)(nullptr, &shown);
    EXPECT_EQ(shown.Str(), "");
}

// A server of the test's own, to see what SendCommand runs.
class EchoServer : public host::HostServerModule {
public:
    EchoServer() : host::HostServerModule(u"Echo") {
        // The answer is joined in a string of its own before it is written over the parameters it
        // was made from.
        AddProcess("Say", [](IUnknown*, char* parameters, int32_t size) {
            ReturnText(parameters, size, std::string("Heard=") + parameters);
        });
    }
};

TEST_F(PcbApi, SendCommandRunsAHostProcessInTheCallersBuffer) {
    ComPtr<IServerModule> echo(new EchoServer);
    // The server has to be registered before the host can find "Echo:Say" by the part in front of
    // the colon.
    ASSERT_TRUE(host::CurrentHost()->RegisterServerModule(echo.get()));
    char buffer[4096] = "Name=Value";
    EXPECT_EQ(PCB(SendCommand)("Echo:Say", buffer, sizeof buffer, 0), 0);
    EXPECT_STREQ(buffer, "Heard=Name=Value");
    // No server has this name, and the call reports that with 1.
    EXPECT_EQ(PCB(SendCommand)("Nobody:Say", buffer, sizeof buffer, 0), 1);
    // Four characters without a closing zero: the text has no end within the size given, so it
    // must be refused and not read on past the buffer.
    char unterminated[4];
    std::memset(unterminated, 'x', sizeof unterminated);
    EXPECT_EQ(PCB(SendCommand)("Echo:Say", unterminated, sizeof unterminated, 0), 1);
}

TEST_F(PcbApi, PercentDisplayMovesTheHostsBarInWholePercent) {
    host::Host& h = *host::CurrentHost();
    const PcbShortString caption = PcbShortString::From("Importing");
    PCB(Percent_Init)(&caption, 200);
    EXPECT_TRUE(h.ProgressActive());
    EXPECT_EQ(h.ProgressCaption(), u"Importing");
    // Of 200 announced steps 100 are made, which is 50 percent. The bar advances once per whole
    // percent, here on every second update, and not once per call.
    for (int i = 0; i < 100; ++i) PCB(Percent_Update)();
    EXPECT_EQ(h.ProgressAdvances(), 50);
    PCB(Percent_Finish)();
    EXPECT_FALSE(h.ProgressActive());
}

TEST_F(PcbApi, EntriesNobodyDescribesAnswerTheirNeutralValue) {
    // Only there to have an address to pass.
    int args = 0;
    EXPECT_EQ(PCB(QueryFocusedPrimitive)(board_, &args), 0);
    EXPECT_EQ(PCB(CreateRobot)(nullptr, nullptr), 0);
    // The entry is fetched by its exported name and cast to its type before the call; null
    // arguments still give the neutral 0.
    EXPECT_EQ(reinterpret_cast<PCBAPI_GetUnaryRuleForPrimitive_t>(EntryAddress("PCBAPI_GetUnaryRuleForPrimitive"))(
                  nullptr, nullptr),
              0);
    // Every name of the table is exported.
    for (const char* name : PcbApiEntryNames) EXPECT_NE(EntryAddress(name), nullptr) << name;
}

}  // namespace
