// The wrappers of host PCB objects, the board and its layers against the
// host's PCB library: what a read-change-write keeps, the argument orders
// of the exchanges, the factory and the neutral answers without a library.
#include <gtest/gtest.h>

#include "BarbicanBoard.h"
#include "BarbicanPcbObjects.h"
#include "BarbicanTestHost.h"
#include "OrvelObjects.h"
#include "OrvelParser.h"

using namespace barbican;
using barbican_test::TestHost;

namespace {

TEST(BarbicanWrappers, WithoutTheLibraryEntriesAnswerNeutrally) {
    // Binding again with no host running drops entries left by an earlier test in the same
    // process; the count of 0 confirms that the calls below meet no library.
    BindPcbApi();  // no host: QelPcb is not loaded
    ASSERT_EQ(PcbBoundCount(), 0);
    PcbShortString text = PcbShortString::From("x");
    uint16_t word = 0;
    int32_t value = 0;
    const int32_t answers[] = {
        PcbApi_QueryManualFromTo(1, nullptr, &word, &text, &text, &text, &value),
        PcbApi_GetMemberFromClassAt(nullptr, 0, &text),
        PcbApi_AddMemberToClass(nullptr, &text),
        PcbApi_RemoveAllMembersFromClass(nullptr),
        PcbApi_QueryPadstack(1, nullptr, &text),
        PcbApi_QueryBoardLayerPairsCount(nullptr, value),
        PcbApi_QueryPad_ExternalPadstack(),
    };
    // For these calls 1 means failure and 0 success. CreateObject signals failure with a null
    // handle instead, and AddObjectToContainer still answers 0 without a library, so its result
    // cannot be used to detect one.
    for (int32_t a : answers) EXPECT_EQ(a, 1);
    uint8_t shape = 7;
    int32_t x = 0, y = 0;
    EXPECT_EQ(PcbApi_QueryShapeInPadstack(1, nullptr, 1, shape, x, y), 1);
    EXPECT_EQ(shape, 0);  // a failed read clears the shape
    EXPECT_EQ(PcbApi_CreateObject(okPad), nullptr);
    EXPECT_EQ(PcbApi_AddObjectToContainer(nullptr, nullptr), 0);
    // A wrapper keeps its copy when nothing answers.
    TPcbPad pad(nullptr);
    // A value set by hand shows whether the fetch overwrites the copy. The pad's Exchange answers
    // 0 even though nothing was read, so 0 alone does not prove that the fields are fresh.
    pad.X = 5;
    EXPECT_EQ(pad.Exchange(cPcbFetch), 0);
    EXPECT_EQ(pad.X, 5);
    TPCBPadstackObject stack(nullptr);
    // The padstack behaves differently from the pad: its fetch reports 1 and also clears the
    // layer's Shape, because the failed shape query below it sets the shape to 0.
    stack.Layers[3].Shape = 2;
    EXPECT_EQ(stack.Exchange(cPcbFetch), 1);
    EXPECT_EQ(stack.Layers[3].Shape, 0);
}

// Each test gets its own fixture object, so a host is started before the test body and stopped
// after it. Handles and documents from one test must not be carried into another. The folder name
// is the same for all of them within a process, which works because the tests run one after
// another and each TestHost clears the folder first.
class BarbicanObjects : public ::testing::Test {
protected:
    TestHost host_{"barbican_objects"};
};

TEST_F(BarbicanObjects, PadReadChangeWriteKeepsEveryOtherValue) {
    PcbHandle board = host_.NewBoard("PCB", "pads.PcbDoc");
    ASSERT_NE(board, nullptr);
    PcbHandle h = PcbApi_CreateObject(okPad);
    ASSERT_NE(h, nullptr);
    PcbApi_AddObjectToContainer(board, h);
    TPcbPad first(h);
    // Fetch comes before the changes because a store passes the wrapper's whole set of values to
    // the host, not only the ones that were changed. Storing a wrapper that was never fetched
    // would write its initial values over the pad's.
    ASSERT_EQ(first.Exchange(cPcbFetch), 0);
    // SetName cuts at 20 characters, so the shortened name is what gets stored and is compared
    // again after the round trip.
    first.SetName("A pad name longer than twenty");
    EXPECT_EQ(first.Name, "A pad name longer th");
    // The x and y sizes differ on purpose: an exchange that swapped two neighbouring arguments
    // would show in the comparisons below.
    first.TopXSize = 600000, first.TopYSize = 400000, first.TopShape = 2, first.HoleSize = 0;
    first.SetLayer(1);
    first.Rotation = 30.0;
    first.PadByteA = 3;
    first.HostByte = 1;
    first.HostValue = 77;
    first.Exchange(cPcbStore);

    // A second wrapper on the same handle starts from the host's values, changes X alone and
    // stores. The third wrapper then reads the result, so every comparison below is against what
    // the host kept and not against a local copy.
    TPcbPad read(h);
    read.Exchange(cPcbFetch);
    const int32_t x = read.X;
    read.X = x + 123;
    read.Exchange(cPcbStore);

    TPcbPad after(h);
    after.Exchange(cPcbFetch);
    EXPECT_EQ(after.X, x + 123);
    EXPECT_EQ(after.Y, read.Y);
    EXPECT_EQ(after.Name, "A pad name longer th");
    EXPECT_EQ(after.GetLayer(), 1);
    EXPECT_EQ(after.TopXSize, 600000);
    EXPECT_EQ(after.TopYSize, 400000);
    EXPECT_EQ(after.TopShape, 2);
    EXPECT_EQ(after.MidXSize, read.MidXSize);
    EXPECT_EQ(after.BotYSize, read.BotYSize);
    EXPECT_EQ(after.HoleSize, 0);
    EXPECT_EQ(after.Rotation, 30.0);
    EXPECT_EQ(after.PadByteA, 3);
    EXPECT_EQ(after.PadByteB, read.PadByteB);
    EXPECT_EQ(after.Flags, read.Flags);
    EXPECT_EQ(after.HostWord, read.HostWord);
    // One side is made a std::string so that the characters are compared, not two pointers.
    EXPECT_EQ(std::string(after.PadText1.Str()), read.PadText1.Str());

    // The primitive's own exchange passes HostValue before HostByte: what
    // the pad stored in those places reads back through it unchanged.
    TPCBObject primitive(okPad, h);
    ASSERT_EQ(primitive.Exchange(cPcbFetch), 0);
    EXPECT_EQ(primitive.HostByte, 1);
    EXPECT_EQ(primitive.HostValue, 77);
    EXPECT_EQ(primitive.GetLayer(), 1);

    // Sizes on a layer come from the host.
    EXPECT_EQ(after.GetXSizeOnLayer(1), 600000);
    // The width on a layer is the smaller of the two sizes here, 400000 of 600000 by 400000, while
    // GetXSizeOnLayer gives the x size itself.
    EXPECT_EQ(after.GetWidthOnLayer(1), 400000);
}

TEST_F(BarbicanObjects, FactoryMakesTheWrapperOfEachKind) {
    host_.NewBoard("PCB", "kinds.PcbDoc");
    // Each row pairs a kind with a test for its wrapper class. The lambdas capture nothing, so
    // they convert to plain function pointers that fit in the table.
    const struct {
        uint8_t kind;
        bool (*is)(TPCBObject*);
    } cases[] = {
        {okArc, [](TPCBObject* o) { return dynamic_cast<TPcbArc*>(o) != nullptr; }},
        {okPad, [](TPCBObject* o) { return dynamic_cast<TPcbPad*>(o) != nullptr; }},
        {okVia, [](TPCBObject* o) { return dynamic_cast<TPcbVia*>(o) != nullptr; }},
        {okTrack, [](TPCBObject* o) { return dynamic_cast<TPcbTrack*>(o) != nullptr; }},
        {okText, [](TPCBObject* o) { return dynamic_cast<TPcbText*>(o) != nullptr; }},
        {okFill, [](TPCBObject* o) { return dynamic_cast<TPcbFill*>(o) != nullptr; }},
        {okNet, [](TPCBObject* o) { return dynamic_cast<TPcbNet*>(o) != nullptr; }},
        {okComponent, [](TPCBObject* o) { return dynamic_cast<TPcbComponent*>(o) != nullptr; }},
        {okPolygon, [](TPCBObject* o) { return dynamic_cast<TPcbPolygon*>(o) != nullptr; }},
    };
    for (const auto& c : cases) {
        PcbHandle h = PcbApi_CreateObject(c.kind);
        ASSERT_NE(h, nullptr) << int(c.kind);
        // Only the handle is passed, so the factory has to find the kind from the host object. The
        // test checks both the C++ class and the ObjectId, since either could be wrong alone.
        auto wrapper = CreateWrapperForHandle(h);
        ASSERT_NE(wrapper, nullptr) << int(c.kind);
        EXPECT_TRUE(c.is(wrapper.get())) << int(c.kind);
        EXPECT_EQ(wrapper->ObjectId, c.kind);
    }
    // A null handle is a valid argument throughout: the factory gives no wrapper, and the getters
    // answer 0 or an empty text.
    EXPECT_EQ(CreateWrapperForHandle(nullptr), nullptr);
    EXPECT_EQ(HandleGetX(nullptr), 0);
    EXPECT_EQ(HandleGetText(nullptr), "");

    // Handle functions: a track's second point moves on its own.
    PcbHandle track = PcbApi_CreateObject(okTrack);
    // Four different values show that each setter changes its own coordinate and leaves the other
    // three as they were.
    HandleSetX(track, 10), HandleSetY(track, 20), HandleSetX2(track, 30), HandleSetY2(track, 40);
    EXPECT_EQ(HandleGetX(track), 10);
    EXPECT_EQ(HandleGetY(track), 20);
    EXPECT_EQ(HandleGetX2(track), 30);
    EXPECT_EQ(HandleGetY2(track), 40);
    // A pad has no second point: X2 is its X and setting it changes nothing.
    PcbHandle pad = PcbApi_CreateObject(okPad);
    HandleSetX(pad, 5);
    HandleSetX2(pad, 99);
    EXPECT_EQ(HandleGetX(pad), 5);
    EXPECT_EQ(HandleGetX2(pad), 5);
}

TEST_F(BarbicanObjects, ComponentOwnsItsDesignatorAndCommentTexts) {
    PcbHandle board = host_.NewBoard("PCB", "component.PcbDoc");
    PcbHandle c = PcbApi_CreateObject(okComponent);
    ASSERT_NE(c, nullptr);
    PcbApi_AddObjectToContainer(board, c);
    TPcbComponent component(c);
    // The fetch fills NameText and CommentText with the handles of two separate text objects, so
    // it must succeed before either is wrapped or edited.
    ASSERT_EQ(component.Exchange(cPcbFetch), 0);
    ASSERT_NE(component.NameText, nullptr);
    ASSERT_NE(component.CommentText, nullptr);
    EXPECT_NE(component.NameText, component.CommentText);
    EXPECT_EQ(HandleGetObjectId(component.NameText), okText);
    EXPECT_EQ(HandleGetObjectId(component.CommentText), okText);
    TPcbText designator(component.NameText);
    designator.Exchange(cPcbFetch);
    // Text longer than 254 characters is cut when it is set, before anything reaches the host.
    designator.SetText(std::string(300, 'U'));
    EXPECT_EQ(designator.Text.size(), 254u);
    designator.SetText("U7");
    designator.Exchange(cPcbStore);
    // The component was not fetched again after the designator was stored through its own wrapper,
    // so GetName reflects the text object's current content.
    EXPECT_EQ(component.GetName(), "U7");

    // A pad of the component is found by designator and name, exactly.
    PcbHandle pad = PcbApi_CreateObject(okPad);
    TPcbPad p(pad);
    p.Exchange(cPcbFetch);
    p.SetName("3");
    p.Exchange(cPcbStore);
    // The pad goes into the component, not onto the board, and this is done after its name has
    // been stored. FindHostPad needs both links: board to component, and component to pad.
    PcbApi_AddObjectToContainer(c, pad);
    TOrvelObject model(nullptr);
    // The search starts from this board handle, so it has to be set before FindHostPad is called.
    model.Board = board;
    EXPECT_EQ(model.FindHostPad("U7", "3"), pad);
    // Both names must match in full and in case: "u7" and the shorter "U" find nothing, and
    // neither does a pad name that the component lacks.
    EXPECT_EQ(model.FindHostPad("u7", "3"), nullptr);
    EXPECT_EQ(model.FindHostPad("U7", "4"), nullptr);
    EXPECT_EQ(model.FindHostPad("U", "3"), nullptr);
}

TEST_F(BarbicanObjects, ClassesRulesAndScopes) {
    host_.NewBoard("PCB", "rules.PcbDoc");
    PcbHandle h = PcbApi_CreateClassObject(0);
    ASSERT_NE(h, nullptr);
    TPCBObjectClass cls(h);
    cls.Exchange(cPcbFetch);
    cls.Name = "Power";
    // The members come back in the order in which they were stored; the comparison below depends
    // on it.
    cls.Members = {"GND", "VCC"};
    cls.Exchange(cPcbStore);
    TPCBObjectClass read(h);
    read.Exchange(cPcbFetch);
    EXPECT_EQ(read.Name, "Power");
    EXPECT_EQ(read.Members, (std::vector<std::string>{"GND", "VCC"}));
    read.Members.clear();
    read.Exchange(cPcbStore);  // an empty list empties the host's class
    TPCBObjectClass empty(h);
    empty.Exchange(cPcbFetch);
    EXPECT_TRUE(empty.Members.empty());

    PcbHandle r = PcbApi_CreateRuleObject(2);
    TPcbRuleExt rule(r);
    ASSERT_EQ(rule.Exchange(cPcbFetch), 0);
    EXPECT_EQ(rule.RuleKind, 2);
    rule.RuleName = "Width";
    // The two entries use different fields: the first carries its value in ScopeByteA, the second
    // in ScopeName. Together they check that both forms survive the exchange and that the entries
    // keep their order.
    TScopeEntry layer;
    layer.ScopeKind = 2;
    layer.ScopeByteA = 1;
    TScopeEntry net;
    net.ScopeKind = 8;
    net.ScopeName = "GND";
    rule.Scope1.Entries = {layer, net};
    rule.Exchange(cPcbStore);
    TPcbRuleExt again(r);
    again.Exchange(cPcbFetch);
    EXPECT_EQ(again.RuleName, "Width");
    ASSERT_EQ(again.Scope1.Entries.size(), 2u);
    EXPECT_EQ(again.Scope1.Entries[0].ScopeByteA, 1);
    EXPECT_EQ(again.Scope1.Entries[1].ScopeName, "GND");
    // Scope2 was never filled, so it must come back empty; entries of Scope1 appearing here would
    // mean that the two lists had been mixed up.
    EXPECT_TRUE(again.Scope2.Entries.empty());

    // A rule the host does not answer is not asked further: its scopes stay.
    TPcbRuleExt stray(nullptr);
    stray.Scope1.Entries = {net};
    EXPECT_EQ(stray.Exchange(cPcbFetch), 1);
    EXPECT_EQ(stray.Scope1.Entries.size(), 1u);
}

TEST_F(BarbicanObjects, CornersAndCentreLines) {
    // A flat rectangle (no height) gives its corners on the centre line.
    TPcbTrack flat(nullptr);
    flat.X = 0, flat.Y = 100, flat.X2 = 1000, flat.Y2 = 100;
    // The corners are four x, y pairs: even indices hold x and odd ones y, so c[0] and c[2] are
    // the two ends in x and c[7] is the last corner's y.
    int32_t c[8];
    flat.Corners(0, c);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[2], 1000);
    EXPECT_EQ(c[1], 100);
    EXPECT_EQ(c[7], 100);
    // A square pad's centre line is its location.
    PcbHandle board = host_.NewBoard("PCB", "corners.PcbDoc");
    PcbHandle h = PcbApi_CreateObject(okPad);
    PcbApi_AddObjectToContainer(board, h);
    TPcbPad pad(h);
    pad.Exchange(cPcbFetch);
    pad.X = 5000, pad.Y = 7000;
    // Top, middle and bottom sizes are set alike, so the answer does not depend on which of them
    // layer 1 uses.
    pad.TopXSize = pad.TopYSize = pad.MidXSize = pad.MidYSize = pad.BotXSize = pad.BotYSize = 600;
    // The sizes are stored before EndsOnLayer is called because sizes on a layer come from the
    // host, not from this wrapper's fields.
    pad.Exchange(cPcbStore);
    int32_t ends[4];
    pad.EndsOnLayer(1, ends);
    EXPECT_EQ(ends[0], 5000);
    EXPECT_EQ(ends[1], 7000);
    EXPECT_EQ(ends[2], 5000);
    EXPECT_EQ(ends[3], 7000);
    // An unturned oblong pad's centre line runs along x.
    pad.TopXSize = 1000, pad.TopYSize = 600, pad.MidXSize = 1000, pad.MidYSize = 600, pad.BotXSize = 1000,
    pad.BotYSize = 600;
    pad.Exchange(cPcbStore);
    pad.EndsOnLayer(1, ends);
    // The centre line is shorter than the pad by its width: 1000 - 600 = 400, so it reaches 200 to
    // each side of x = 5000, from 4800 to 5200. With equal sizes the difference is 0 and both ends
    // meet at the centre, as above.
    EXPECT_EQ(ends[0], 4800);
    EXPECT_EQ(ends[2], 5200);
    EXPECT_EQ(ends[1], 7000);
}

// --- board and layers

TEST(BarbicanLayers, NamesAndNumbers) {
    // Case is ignored, but the whole name must match: "Top" and "Top Layer " with a trailing blank
    // both give 0. Since 0 is also the number of "Any Layer", a result of 0 does not tell that
    // name from an unknown one.
    const struct {
        const char* text;
        int layer;
    } cases[] = {{"top layer", 1},      {"TOP LAYER", 1},         {"Top Layer", 1},        {"Top", 0},
                 {"Top Layer ", 0},     {"Any Layer", 0},         {"Mid Layer 30", 31},    {"Bottom Layer", 32},
                 {"internal plane 16", 54}, {"Mechanical Layer 4", 60}, {"BackGround", 76}, {"Via Hole Layer", 82}};
    for (const auto& c : cases) EXPECT_EQ(StringToLayer(c.text), c.layer) << c.text;
    // Numbers past the last layer, 82, give an empty name instead of reading beyond the table.
    EXPECT_EQ(LayerToString(83), "");
    EXPECT_EQ(LayerToString(255), "");
    EXPECT_EQ(LayerToString(76), "BackGround");
    EXPECT_EQ(LayerToString(0), "Any Layer");
    // The internal names are a second set, written without blanks, and are not the ones
    // LayerToString gives.
    EXPECT_EQ(InternalLayerName(37), "TopSolder");
    EXPECT_EQ(InternalLayerName(80), "GridColor10");
    // Every layer's name must lead back to its own number, so no two layers from 1 to 82 may share
    // a name, even in different case.
    for (int layer = 1; layer <= 82; ++layer) {
        EXPECT_EQ(StringToLayer(LayerToString(layer)), layer) << layer;
        EXPECT_EQ(ElectricalLayers().test(layer), (layer >= 1 && layer <= 32) || (layer >= 39 && layer <= 54))
            << layer;
    }
    // The two ranges hold 32 layers (1 to 32) and 16 layers (39 to 54), 48 together.
    EXPECT_EQ(ElectricalLayers().count(), 48u);
}

TEST(BarbicanLayers, ANewBoardWrapperHoldsEveryLayer) {
    TPcbBoard board(nullptr);
    int layers = 0, planes = 0;
    for (int layer = 1; layer <= 82; ++layer) {
        ASSERT_NE(board.LayerObject(layer), nullptr);
        ++layers;
        EXPECT_EQ(board.LayerObject(layer)->Name, InternalLayerName(layer));
        // Planes are recognised by their class, and a new one carries the text "(No Net)" instead
        // of an empty net name.
        if (auto* plane = dynamic_cast<TInternalPlane*>(board.LayerObject(layer))) {
            ++planes;
            EXPECT_EQ(plane->NetName, "(No Net)");
        }
    }
    EXPECT_EQ(layers, 82);
    EXPECT_EQ(planes, 16);
    // Layer numbers start at 1, so 0 has no object and callers must expect a null pointer for it.
    EXPECT_EQ(board.LayerObject(0), nullptr);
    EXPECT_EQ(board.LayerObject(1)->Name, "TopLayer");
    EXPECT_EQ(board.LayerObject(82)->Name, "ViaHoleLayer");
    // At 10000 units to the mil this default is 1.4 mil.
    EXPECT_EQ(board.LayerObject(1)->CopperThickness, 14000);
    EXPECT_EQ(board.TopDielectric.Material, "FR-4");
    // With the library absent a board has no layer pairs.
    BindPcbApi();
    board.Exchange(cPcbFetch);
    EXPECT_TRUE(board.LayerPairs.empty());
}

TEST_F(BarbicanObjects, BoardReadModifyWriteKeepsWhatItDoesNotSet) {
    PcbHandle h = host_.NewBoard("PCB", "board.PcbDoc");
    ASSERT_NE(h, nullptr);
    TPcbBoard board(h);
    ASSERT_EQ(board.Exchange(cPcbFetch), 0);
    EXPECT_NE(board.FileName.find("board.PcbDoc"), std::string::npos) << board.FileName;
    // The stack runs from the top layer down.
    ASSERT_NE(board.FirstStackLayer(), nullptr);
    EXPECT_EQ(board.FirstStackLayer()->LayerId, eTopLayer);
    // Positions count from 1 within the given set of layers; 0 means that the layer has no place
    // in the stack, as for the overlay below.
    EXPECT_EQ(board.StackPosition(ElectricalLayers(), board.LayerObject(eTopLayer)), 1);
    EXPECT_EQ(board.StackPosition(ElectricalLayers(), board.LayerObject(eTopOverlay)), 0);

    // A pair reported as low Bottom, high Top, and the other way round: the
    // top layer is named first, by the names the host gives its layers.
    TPcblayerPair pair;
    pair.LowLayer = eBottomLayer, pair.HighLayer = eTopLayer;
    const std::string topFirst = board.LayerObject(eTopLayer)->Name + " - " + board.LayerObject(eBottomLayer)->Name;
    EXPECT_EQ(board.PairName(pair), topFirst);
    std::swap(pair.LowLayer, pair.HighLayer);
    EXPECT_EQ(board.PairName(pair), topFirst);
    // The same on a wrapper that keeps the default names, with a stack of
    // the top layer above the bottom one; layers outside the stack come
    // low layer first.
    TPcbBoard fresh(nullptr);
    // Layers 2 to 82 get a previous layer and the top layer is left as it was, so none of the
    // others looks like the start of a stack. The next two lines link top and bottom in both
    // directions, making a stack of just these two.
    for (int layer = 2; layer <= 82; ++layer) fresh.LayerObject(layer)->PrevLayer = 1;
    fresh.LayerObject(eTopLayer)->NextLayer = eBottomLayer;
    fresh.LayerObject(eBottomLayer)->PrevLayer = eTopLayer;
    pair.LowLayer = eBottomLayer, pair.HighLayer = eTopLayer;
    EXPECT_EQ(fresh.PairName(pair), "TopLayer - BottomLayer");
    // Neither mechanical layer is in the stack, so the names follow the pair's fields: LowLayer is
    // the higher number here and still comes first.
    pair.LowLayer = eMechanical1 + 1, pair.HighLayer = eMechanical1;
    EXPECT_EQ(fresh.PairName(pair), "Mechanical2 - Mechanical1");

    // Layer 2's value is noted before the store as a control: changing the top layer must not
    // disturb its neighbour.
    const int32_t thickness = board.LayerObject(2)->CopperThickness;
    board.LayerObject(eTopLayer)->CopperThickness = 20000;
    board.Exchange(cPcbStore);
    TPcbBoard again(h);
    again.Exchange(cPcbFetch);
    EXPECT_EQ(again.LayerObject(eTopLayer)->CopperThickness, 20000);
    EXPECT_EQ(again.LayerObject(2)->CopperThickness, thickness);
    EXPECT_EQ(again.FileName, board.FileName);
    EXPECT_EQ(again.BoardValueA, board.BoardValueA);
    EXPECT_EQ(again.LayerObject(eTopLayer)->NextLayer, board.LayerObject(eTopLayer)->NextLayer);
    EXPECT_EQ(again.LayerPairs.size(), board.LayerPairs.size());
    // The sizes were compared just above, but EXPECT_EQ does not stop the test, so the loop relies
    // on both lists being equally long when it indexes them together.
    for (size_t i = 0; i < again.LayerPairs.size(); ++i) {
        EXPECT_EQ(again.LayerPairs[i].LowLayer, board.LayerPairs[i].LowLayer);
        EXPECT_EQ(again.LayerPairs[i].PairByteA, board.LayerPairs[i].PairByteA);
        EXPECT_EQ(again.LayerPairs[i].PairByteB, board.LayerPairs[i].PairByteB);
    }
}

TEST_F(BarbicanObjects, LayerPairsPassTheSecondByteFirst) {
    PcbHandle h = host_.NewBoard("PCB", "pairs.PcbDoc");
    TPcbBoard board(h);
    board.Exchange(cPcbFetch);
    // A board without pairs gets one, so that index 0 exists for the assignments below.
    if (board.LayerPairs.empty()) board.LayerPairs.push_back({});
    board.LayerPairs[0].LowLayer = eTopLayer, board.LayerPairs[0].HighLayer = eBottomLayer;
    // The two bytes differ so that their order can be seen: equal values would pass whichever way
    // round they were sent.
    board.LayerPairs[0].PairByteA = 5, board.LayerPairs[0].PairByteB = 9;
    board.Exchange(cPcbStore);
    // The host's own entry: its fifth value is the pair's byte B.
    auto at = BARBICAN_PCB(QueryBoardLayerPairAt);
    // The entry is called directly below, so a null pointer has to end the test here.
    ASSERT_NE(at, nullptr);
    uint32_t low = 0, high = 0;
    uint8_t fifth = 0, sixth = 0;
    // The pair index counts from 0. Calling the entry directly leaves out the wrapper's own fetch,
    // which would hide the swap by undoing it on the way back.
    at(cPcbFetch, h, 0, &low, &high, &fifth, &sixth);
    EXPECT_EQ(fifth, 9);
    EXPECT_EQ(sixth, 5);
}

}  // namespace
