// The host PCB interfaces over the same objects the entries reach: a value
// set one way reads back the other way.
#include <cmath>
#include <cstring>

#include "QelPcbTestHelper.h"
#include "RT_PCBProcs.h"
// Both servers' interfaces in one unit: a plug-in that builds a board from a
// schematic sees one rectangle type.
#include "SchInterfaces.h"

using namespace qelpcbtest;

namespace {

// Test fixture that keeps one board document open and reaches it two ways: through the interfaces
// held here and through the PCB(...) entries, which take handles. HandleOf leads from the first to
// the second. SaveAndReopen swaps both held pointers for those of a fresh host, so an interface a
// test took earlier belongs to the old host and has to be let go before that call.
class PcbInterfaces : public QelPcbTest {
protected:
    // The order matters: the base set-up comes first, then the new document, and only then is the
    // current board asked for, which is expected to be the one just made. A failed ASSERT here
    // ends the set-up, and GoogleTest then skips the test body, so tests can use server_ and
    // board_ without checking them.
    void SetUp() override {
        QelPcbTest::SetUp();
        path_ = Folder() + "board.PcbDoc";
        ASSERT_NE(NewDocument("PCB", path_), nullptr);
        server_ = Server();
        ASSERT_TRUE(server_);
        IPCB_Board* raw = nullptr;
        ASSERT_EQ(server_->GetCurrentPCBBoard(raw), S_OK);
        // attach takes over the reference the call handed out and adds none of its own. The same
        // pattern of raw pointer, call and attach is used wherever an interface comes back through
        // a raw pointer.
        board_ = ComPtr<IPCB_Board>::attach(raw);
        ASSERT_TRUE(board_);
    }

    // Interfaces go before the library that made them.
    void TearDown() override {
        board_ = nullptr;
        server_ = nullptr;
        QelPcbTest::TearDown();
    }

    // Saves the board, starts a fresh host and opens the board in it again.
    void SaveAndReopen() {
        // Saves the newest document in the list, so the board has to be the last one opened when
        // this is called. A failed ASSERT returns from this helper alone; callers that must stop
        // as well wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(Save(documents_.back().get(), path_), S_OK);
        board_ = nullptr;
        server_ = nullptr;
        Start();
        ASSERT_NE(Open(path_), nullptr);
        server_ = Server();
        ASSERT_TRUE(server_);
        // The fresh host is asked for the board by its path, not for the current board, so this
        // also checks that an opened file is found under the name it was saved to.
        ASSERT_EQ(server_->GetPCBBoardByPath(AnsiToWide(path_), *board_.put()), S_OK);
        ASSERT_TRUE(board_);
    }

    // Makes an object by its kind number (4 track, 2 pad, 3 via and so on) and returns it as T, or
    // null when the object does not answer T. With onBoard false the object stays off the board,
    // so a test can set its values first and add it itself. The checks are EXPECTs because
    // GoogleTest's ASSERT cannot be used in a function that returns a value.
    template <class T>
    ComPtr<T> Make(uint8_t kind, bool onBoard = true) {
        IPCB_Primitive* raw = nullptr;
        EXPECT_EQ(server_->PCBObjectFactory(kind, 0, 0, raw), S_OK);
        ComPtr<IPCB_Primitive> p = ComPtr<IPCB_Primitive>::attach(raw);
        if (onBoard) {
            EXPECT_EQ(board_->AddPCBObject(p.get()), S_OK);
        }
        return p.as<T>();
    }

    // Gives the handle that the PCB(...) entries take for the same object. It starts as null, so a
    // GetHandle that fails without writing gives null and no stray value. The handle carries no
    // reference to release.
    static PcbHandle HandleOf(IPCB_Primitive* p) {
        TPCBHandle h = nullptr;
        p->GetHandle(h);
        return h;
    }

    std::string path_;
    ComPtr<IPCB_ServerInterface> server_;
    ComPtr<IPCB_Board> board_;
};

TEST_F(PcbInterfaces, ATrackSetThroughItsInterfaceReadsBackThroughTheEntries) {
    auto track = Make<IPCB_Track>(4);
    ASSERT_TRUE(track);
    track->SetX1(10);
    track->SetY1(20);
    track->SetX2(30);
    track->SetY2(40);
    track->SetWidth(50);
    track->SetLayer(BottomLayer);
    uint16_t sf = 0, ow = 0;
    uint32_t layer = 0;
    PcbHandle net = nullptr;
    uint8_t mv = 0;
    int32_t link = 0, x = 0, y = 0, x2 = 0, y2 = 0, width = 0, v1 = 0, v2 = 0, v3 = 0;
    const PcbHandle h = HandleOf(track.get());
    // The first argument gives the direction: 1 fetches the record into the variables, 0 stores it
    // from them. The entry returns 0 when it succeeds.
    ASSERT_EQ(PCB(QueryTrack)(1, h, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &x2, &y2, &width, &v1, &v2, &v3), 0);
    EXPECT_EQ(std::vector<int32_t>({x, y, x2, y2, width}), std::vector<int32_t>({10, 20, 30, 40, 50}));
    EXPECT_EQ(layer, BottomLayer.Value);
    // And the other way.
    x = 111, layer = TopLayer.Value;
    // A store sends the whole record, not single fields. The variables still hold what the fetch
    // above brought, so just x and the layer change; storing from variables that were not filled
    // first would overwrite the net, the width and the rest.
    ASSERT_EQ(PCB(QueryTrack)(0, h, &sf, &ow, &layer, &net, &mv, &link, &x, &y, &x2, &y2, &width, &v1, &v2, &v3), 0);
    TCoord got = 0;
    track->GetX1(got);
    EXPECT_EQ(got, 111);
    TV7_Layer l;
    track->GetLayer(l);
    EXPECT_EQ(l, TopLayer);
    // The same object gives the same interface object.
    void* again = nullptr;
    bool found = false;
    ASSERT_EQ(server_->InterfaceOfHandle(h, IPCB_Track::IID, again, found), S_OK);
    ASSERT_TRUE(found);
    ComPtr<IPCB_Track> t2 = ComPtr<IPCB_Track>::attach(static_cast<IPCB_Track*>(again));
    EXPECT_EQ(t2.get(), track.get());
}

TEST_F(PcbInterfaces, ABoundingRectangleIsTheSameThroughTheInterfaceAndTheEntry) {
    auto track = Make<IPCB_Track>(4);
    ASSERT_TRUE(track);
    track->SetX1(1000);
    track->SetY1(2000);
    track->SetX2(51000);
    track->SetY2(2000);
    track->SetWidth(10000);
    TCoordRect viaInterface;
    ASSERT_EQ(track->GetBoundingRectangle(viaInterface), S_OK);
    TCoordRect viaEntry;
    ASSERT_EQ(PCB(QueryObjectBoundingRectangle)(HandleOf(track.get()), &viaEntry.Left, &viaEntry.Bottom,
                                                &viaEntry.Right, &viaEntry.Top),
              0);
    EXPECT_EQ(viaInterface, viaEntry);
    // The rectangle grows by half the width around the centre line.
    EXPECT_EQ(viaInterface, (TCoordRect{-4000, -3000, 56000, 7000}));
}

TEST_F(PcbInterfaces, ObjectsAnswerTheInterfacesOfTheirKindOnly) {
    // Each row pairs an object kind with an interface and says whether the object gives it. One
    // kind may answer several: 9 is both a component and a group, yet not a library component. The
    // rows with false guard against an object that answers whatever it is asked.
    struct Case {
        uint8_t kind;
        GUID iid;
        bool answers;
    } cases[] = {
        {4, IPCB_Track::IID, true},          {4, IPCB_Arc::IID, false},        {1, IPCB_Arc::IID, true},
        {2, IPCB_Pad::IID, true},            {2, IPCB_PadEx::IID, true},       {3, IPCB_Via::IID, true},
        {5, IPCB_Text::IID, true},           {6, IPCB_Fill::IID, true},        {8, IPCB_Net::IID, true},
        {8, IPCB_Group::IID, true},          {9, IPCB_Component::IID, true},   {9, IPCB_Group::IID, true},
        {9, IPCB_LibComponent::IID, false},  {10, IPCB_Polygon::IID, true},    {10, IPCB_Group::IID, true},
        {11, IPCB_Region::IID, true},        {11, IPCB_SegmentedRegion::IID, true},
        {22, IPCB_SplitPlane::IID, true},    {26, IPCB_BoardOutline::IID, true}, {16, IPCB_Rule::IID, true},
        {16, IPCB_PolygonConnectStyleRule::IID, true}, {15, IPCB_ObjectClass::IID, true},
        {13, IPCB_Primitive::IID, true},     {13, IPCB_Track::IID, false},     {4, IPCB_Board::IID, false},
    };
    for (const Case& c : cases) {
        PcbHandle h = PCB(CreateObject)(c.kind);
        void* object = nullptr;
        bool found = true;
        // Asking for an interface the object does not have is no failure: the call still returns
        // S_OK and the answer is in found. That is why found starts as true, so a call that
        // forgets to write it fails the rows that expect false.
        ASSERT_EQ(server_->InterfaceOfHandle(h, c.iid, object, found), S_OK);
        EXPECT_EQ(found, c.answers) << int(c.kind);
        // An interface that was found comes with a reference of its own, which has to be released
        // here since no ComPtr takes it over.
        if (object) static_cast<IUnknown*>(object)->Release();
    }
    void* object = nullptr;
    bool found = true;
    int local = 0;
    // The address of a local variable stands for a pointer that was not made by the editor. It
    // must be recognised as unknown and answered with not found, without being read as an object.
    EXPECT_EQ(server_->InterfaceOfHandle(&local, IPCB_Primitive::IID, object, found), S_OK);
    EXPECT_FALSE(found);
    EXPECT_EQ(object, nullptr);
    TPCBHandle boardHandle = nullptr;
    board_->GetHandle(boardHandle);
    EXPECT_EQ(boardHandle, PCB(GetCurrentBoardHandle)());
    uint8_t kind = 0;
    board_->GetObjectKind(kind);
    EXPECT_EQ(kind, 25);
}

TEST_F(PcbInterfaces, TextsPadsViasAndNetsShareTheirValuesWithTheEntries) {
    auto text = Make<IPCB_Text>(5);
    text->SetText(u"R1");
    text->SetSize(700000);
    text->SetUseTTFonts(true);
    text->SetFontName(u"Courier New");
    text->SetBold(true);
    uint8_t ttByte = 0, bold = 0, italic = 0, tt2 = 0, kind = 0, bc1, bc2, bc3;
    int32_t ttValue = 0;
    PcbShortString font{};
    const PcbHandle th = HandleOf(text.get());
    PCB(QueryTrueTypeTextInfo)(1, th, &ttByte, &font, &bold, &italic, &tt2, &ttValue);
    PCB(QueryBarCodeTextInfo)(1, th, &kind, &bc1, &bc2, &bc3);
    EXPECT_EQ(font.Str(), "Courier New");
    EXPECT_EQ(bold, 1);
    // Setting the TrueType flag through the interface shows up as text kind 1 in the bar code
    // record, so the two entries and the interface look at one shared kind.
    EXPECT_EQ(kind, 1);
    PcbShortString shown{};
    PCB(GetDesignatorDisplayString)(th, &shown);
    EXPECT_EQ(shown.Str(), "R1");

    auto pad = Make<IPCB_PadEx>(2);
    // The name given has 26 letters, so the last six, U to Z, are cut off. The setter does not
    // have to fail for that, and the test looks at the name read back.
    pad->SetName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    WideString name;
    pad->GetName(name);
    EXPECT_EQ(name, u"ABCDEFGHIJKLMNOPQRST");  // a pad name keeps 20 characters
    pad->SetMode(2);
    pad->SetXSizeOnLayer(MidLayer3, 450000);
    pad->SetShapeOnLayer(MidLayer3, 9);
    pad->SetCRPercentOnLayer(MidLayer3, 50);
    int32_t x = 0, y = 0, radius = 0;
    uint8_t shape = 0;
    const PcbHandle ph = HandleOf(pad.get());
    PCB(QueryPadOrViaSizeOnLayer)(ph, 4, &x, &y);
    PCB(QueryPadOrViaShapeOnLayer)(ph, 4, &shape);
    EXPECT_EQ(x, 450000);
    EXPECT_EQ(shape, 9);
    pad->SetYSizeOnLayer(MidLayer3, 300000);
    pad->GetCornerRadiusOnLayer(MidLayer3, radius);
    // The radius is a percentage of half the shorter side: the sides are 450000 and 300000, so
    // 300000 / 2 = 150000, and 50 percent of that is 75000. The Y size has to be set before this
    // is asked, as it is the shorter side.
    EXPECT_EQ(radius, 75000);
    pad->ResetPadStack();
    pad->SetMode(0);
    TCoord mid = 0;
    pad->GetXSizeOnLayer(MidLayer3, mid);
    // The two results start from different values, 0 and -1, so the comparison below cannot pass
    // when neither getter writes anything.
    TCoord midSide = -1;
    pad->GetMidXSize(midSide);
    EXPECT_EQ(mid, midSide);

    auto net = Make<IPCB_Net>(8);
    net->SetName(u"GND");
    PcbShortString netName{};
    uint16_t ow = 0;
    uint8_t nb = 0;
    int32_t nv = 0;
    PCB(QueryNet)(1, HandleOf(net.get()), &ow, &netName, &nb, &nv);
    EXPECT_EQ(netName.Str(), "GND");
    pad->SetNet(net.get());
    ComPtr<IPCB_Net> back;
    pad->GetNet(*back.put());
    EXPECT_EQ(back.get(), net.get());
    // The net lists the pad among its objects of kind 2 as soon as the pad's net is set, so
    // membership is visible from both ends.
    EXPECT_EQ(Objects(HandleOf(net.get()), 2), std::vector<PcbHandle>{ph});
    // The ComPtr keeps the interface object alive after its net is destroyed. SetNet therefore
    // gets a pointer that is valid to call but has no net behind it, and must refuse it.
    auto gone = Make<IPCB_Net>(8);
    server_->DestroyPCBObject(gone.get());
    EXPECT_NE(pad->SetNet(gone.get()), S_OK);  // a destroyed net is no net to join
}

// Vias of one size on every copper layer keep one list of their sizes
// between them: a change to one via's size on a layer is that via's alone,
// vias placed after it still share, and all read back the same from a save.
TEST_F(PcbInterfaces, ViasOfOneSizeOnEveryLayerShareItAndAChangeToOneIsItsOwn) {
    // Builds the via off the board, gives all 32 copper layers the same size and adds it last, so
    // it joins the board with its sizes complete. Each call gives an equal list, which is what
    // lets the vias share one.
    auto make = [&] {
        auto via = Make<IPCB_Via>(3, false);
        for (uint8_t l = 1; l <= 32; ++l) EXPECT_EQ(via->SetSizeOnLayer(LegacyLayerToLayer(l), 400000), S_OK);
        EXPECT_EQ(board_->AddPCBObject(via.get()), S_OK);
        return via;
    };
    auto first = make(), second = make();
    // The change falls between the second and the third via on purpose. The second shows that a
    // via already sharing the list is not altered, the third that a later via does not pick up the
    // changed list.
    ASSERT_EQ(first->SetSizeOnLayer(MidLayer3, 500000), S_OK);
    auto third = make();
    const PcbHandle vias[] = {HandleOf(first.get()), HandleOf(second.get()), HandleOf(third.get())};
    // Reads the sizes through the entry, layer 1 to 32, so the place in the result is the layer
    // number less one. The start values of -1 make a layer that was not answered stand out.
    auto sizes = [&](PcbHandle via) {
        std::vector<int32_t> out;
        for (uint8_t l = 1; l <= 32; ++l) {
            int32_t x = -1, y = -1;
            EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(via, l, &x, &y), 0);
            out.push_back(x);
        }
        return out;
    };
    std::vector<int32_t> uniform(32, 400000), changed = uniform;
    changed[3] = 500000;  // MidLayer3 is legacy layer 4
    EXPECT_EQ(sizes(vias[0]), changed);
    EXPECT_EQ(sizes(vias[1]), uniform);
    EXPECT_EQ(sizes(vias[2]), uniform);
    TCoord size = 0;
    ASSERT_EQ(second->GetSizeOnLayer(MidLayer3, size), S_OK);
    EXPECT_EQ(size, 400000);

    // These interfaces belong to the host that is about to be replaced, so they are let go first.
    // The handles in vias are of no use after the reopening either, and new ones are fetched from
    // the opened board.
    first = second = third = nullptr;
    SaveAndReopen();
    const std::vector<PcbHandle> again = Objects(BoardOf(path_), 3);
    ASSERT_EQ(again.size(), 3u);
    // The vias are expected back in the order they were placed, so the changed one comes first.
    EXPECT_EQ(sizes(again[0]), changed);
    EXPECT_EQ(sizes(again[1]), uniform);
    EXPECT_EQ(sizes(again[2]), uniform);
}

TEST_F(PcbInterfaces, RulesShareNameScopesKindAndConstraints) {
    IPCB_Rule* raw = nullptr;
    // The rule is made by its kind number and is not added to the board in this test; names,
    // scopes and constraint values can be set and read on it all the same.
    ASSERT_EQ(server_->PCBRuleFactory(20, raw), S_OK);
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    rule->SetName(u"PolygonConnect");
    rule->SetScope1Expression(u"InNet('GND')");
    auto connect = rule.as<IPCB_PolygonConnectStyleRule>();
    ASSERT_TRUE(connect);
    connect->SetConnectStyle(1);
    connect->SetReliefConductorWidth(120000);
    const PcbHandle h = HandleOf(rule.get());
    uint8_t kind = 0, b1 = 0, b2 = 0;
    int32_t value = 0;
    PcbShortString s1{}, s2{}, name{};
    PCB(QueryRuleEx)(1, h, &kind, &b1, &value, &b2, &s1, &s2);
    PCB(QueryRuleExtEx)(1, h, &name);
    EXPECT_EQ(kind, 20);
    EXPECT_EQ(s1.Str(), "InNet('GND')");
    // The second scope was not set, and a scope left alone reads as "All".
    EXPECT_EQ(s2.Str(), "All");
    EXPECT_EQ(name.Str(), "PolygonConnect");
    uint8_t style = 0;
    int32_t a = 0, width = 0, count = 0, c = 0;
    PCB(QueryRulePowerPlaneConnectStyleRule)(1, h, &style, &a, &width, &count, &c);
    EXPECT_EQ(style, 1);
    EXPECT_EQ(width, 120000);
    int32_t gap = 80000;
    // The clearance value is stored on a rule of kind 20 and read back through the clearance
    // interface of that same rule, so this interface is not tied to one rule kind. The room
    // interface differs: a test further down expects a rule of kind 2 to refuse it.
    PCB(QueryRuleClearanceConstraint)(0, h, &gap);
    TCoord got = 0;
    rule.as<IPCB_ClearanceConstraint>()->GetGap(got);
    EXPECT_EQ(got, 80000);
}

TEST_F(PcbInterfaces, OutlinesOfPolygonsAndTheBoardAreTheEntriesSegments) {
    auto polygon = Make<IPCB_Polygon>(10);
    // The point count has to come before the segments, since SetSegment fills places that exist
    // already.
    polygon->SetPointCount(3);
    TPolySegment s;
    for (int i = 0; i < 3; ++i) {
        s.vx = i * 100;
        s.vy = i * 200;
        polygon->SetSegment(i, s);
    }
    s.Kind = ePolySegmentArc;
    s.cx = 5, s.cy = 6, s.Radius = 7, s.Angle1 = 90, s.Angle2 = 180, s.vx = 300, s.vy = 400;
    polygon->SetSegment(1, s);
    // A count past the limit is refused and leaves the outline as it was: the entry below still
    // reports 3 vertices.
    EXPECT_NE(polygon->SetPointCount(5001), S_OK);
    // The entry is told no capacity, so the array must have room for the largest outline it can
    // write. Being static keeps it off the stack.
    static PcbSegmentRecord records[PcbMaxSegmentRecords];
    uint16_t sf, ow;
    uint32_t layer;
    PcbHandle net;
    uint8_t mv, b1, b2, b3, b4, hatch, b0;
    int32_t v1, v2, v3, count = 0;
    ASSERT_EQ(PCB(QueryPolygon)(1, HandleOf(polygon.get()), &sf, &ow, &layer, &net, &mv, &b1, &b2, &b3, &v1, &v2, &b4,
                                &hatch, &v3, &b0, &count, records),
              0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(int32_t{records[3].X}, int32_t{records[0].X});  // the closing record repeats vertex 0
    EXPECT_EQ(records[1].Kind, 1);
    EXPECT_EQ(int32_t{records[1].X}, 300);
    TPolySegment back;
    polygon->GetSegment(1, back);
    EXPECT_EQ(back.Radius, 7);
    EXPECT_EQ(back.Angle2, 180);

    ComPtr<IPCB_BoardOutline> outline;
    ASSERT_EQ(board_->GetBoardOutline(*outline.put()), S_OK);
    ASSERT_TRUE(outline);
    uint8_t kind = 0;
    outline->GetObjectKind(kind);
    EXPECT_EQ(kind, 26);
    // The board's shape from the keep-out tracks that close around it.
    const int32_t corners[][2] = {{0, 0}, {1000000, 0}, {1000000, 500000}, {0, 500000}};
    // Each track runs from one corner to the next, and the remainder by 4 leads the last one from
    // (0, 500000) back to (0, 0). Without that closing track the keep-out layer would not surround
    // an area.
    for (int i = 0; i < 4; ++i) {
        auto track = Make<IPCB_Track>(4);
        track->SetX1(corners[i][0]);
        track->SetY1(corners[i][1]);
        track->SetX2(corners[(i + 1) % 4][0]);
        track->SetY2(corners[(i + 1) % 4][1]);
        track->SetLayer(KeepOutLayer);
    }
    ASSERT_EQ(board_->DefineOutlineFromLayer(KeepOutLayer), S_OK);
    int32_t points = 0;
    // The outline was fetched before the shape was defined and is not fetched again: the interface
    // follows the board's outline and is no copy of it from that time.
    outline->GetPointCount(points);
    ASSERT_EQ(points, 4);
    for (int i = 0; i < 4; ++i) {
        outline->GetSegment(i, back);
        EXPECT_EQ(back.vx, corners[i][0]) << i;
        EXPECT_EQ(back.vy, corners[i][1]) << i;
    }
}

TEST_F(PcbInterfaces, TheLayerStackIsTheLayerRecordsLinks) {
    ComPtr<IPCB_LayerStack> stack;
    ASSERT_EQ(board_->GetLayerStack(*stack.put()), S_OK);
    // InsertLayer takes the legacy layer numbers, where 1 is the top layer and 32 the bottom one.
    // Both inserted layers land above the bottom layer in the order they were added, which the
    // walk below shows.
    ASSERT_EQ(stack->InsertLayer(5), S_OK);   // mid layer 4
    ASSERT_EQ(stack->InsertLayer(39), S_OK);  // internal plane 1
    EXPECT_NE(stack->InsertLayer(33), S_OK);  // an overlay is no stack layer
    std::vector<TV7_Layer> order;
    ComPtr<IPCB_LayerObject> layer;
    stack->FirstLayer(*layer.put());
    // The walk ends when NextLayer leaves its result null. A new, empty pointer is used in each
    // turn, so the layer just visited is not taken for the next one.
    while (layer) {
        TV7_Layer id;
        layer->GetLayerID(id);
        order.push_back(id);
        ComPtr<IPCB_LayerObject> next;
        stack->NextLayer(layer.get(), *next.put());
        layer = next;
    }
    EXPECT_EQ(order, (std::vector<TV7_Layer>{TopLayer, MidLayer4, InternalPlane1, BottomLayer}));
    PcbShortString name{}, net{};
    int32_t copper;
    uint8_t lb1, lb2, prev = 0, next = 0, lb3;
    // The record of layer 5 shows the links that the insertions made: 1, the top layer, before it
    // and 39, the plane, after it.
    PCB(QueryLayer)(1, 5, PCB(GetCurrentBoardHandle)(), &name, &copper, &lb1, &lb2, &prev, &next, &lb3);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, 39);
    // Names and plane nets through the layer objects.
    ComPtr<IPCB_LayerObject> plane;
    stack->LayerObject(InternalPlane1, *plane.put());
    plane->SetName(u"GND plane");
    ASSERT_EQ(board_->SetInternalPlaneNetName(InternalPlane1, u"GND"), S_OK);
    PCB(QueryInternalPlane)(1, 39, PCB(GetCurrentBoardHandle)(), &name, &copper, &lb1, &lb2, &prev, &next, &net);
    EXPECT_EQ(name.Str(), "GND plane");
    EXPECT_EQ(net.Str(), "GND");
    WideString shown;
    board_->GetLayerName(InternalPlane1, shown);
    EXPECT_EQ(shown, u"GND plane");
    EXPECT_TRUE(plane.as<IPCB_InternalPlane>());
    EXPECT_FALSE(plane.as<IPCB_MechanicalLayer>());
    // Taking the plane out joins its neighbours again: the layer after 5 changes from 39 to 32.
    // Without that, the chain would still lead to a layer outside the stack.
    ASSERT_EQ(stack->RemoveFromStack(plane.get()), S_OK);
    PCB(QueryLayer)(1, 5, PCB(GetCurrentBoardHandle)(), &name, &copper, &lb1, &lb2, &prev, &next, &lb3);
    EXPECT_EQ(next, 32);
    EXPECT_NE(stack->RemoveFromStack(nullptr), S_OK);
}

TEST_F(PcbInterfaces, BoardIteratorsFilterByKindLayerAndArea) {
    auto top = Make<IPCB_Track>(4);
    top->SetLayer(TopLayer);
    auto bottom = Make<IPCB_Track>(4);
    bottom->SetLayer(BottomLayer);
    bottom->SetX1(5000000);
    bottom->SetX2(5000000);
    auto arc = Make<IPCB_Arc>(1);
    arc->SetLayer(TopLayer);
    ComPtr<IPCB_BoardIterator> it;
    ASSERT_EQ(board_->BoardIterator_Create(*it.put()), S_OK);
    // Collects the handles the iterator gives under its present filters. Each call begins with
    // FirstPCBObject, so one iterator can be walked again after its filters change.
    auto walk = [&] {
        std::vector<PcbHandle> got;
        ComPtr<IPCB_Primitive> p;
        it->FirstPCBObject(*p.put());
        while (p) {
            got.push_back(HandleOf(p.get()));
            ComPtr<IPCB_Primitive> n;
            it->NextPCBObject(*n.put());
            p = n;
        }
        return got;
    };
    // The filter is a bit set in which bit n stands for kind n, so 1 << 4 lets tracks through.
    // Both tracks pass and the arc, kind 1, does not.
    it->AddFilter_ObjectSet(1u << 4);
    EXPECT_EQ(walk().size(), 2u);
    TLegacyLayerSet layers;
    layers.Set(1);
    // Filters add up: the kind filter above still holds. The arc also lies on the top layer, so a
    // layer filter that replaced the first would give two objects here and not one.
    it->AddFilter_LayerSet(layers);
    ASSERT_EQ(walk().size(), 1u);
    EXPECT_EQ(walk()[0], HandleOf(top.get()));
    it->AddFilter_Reset();
    // The reset drops the kind and layer filters, so the area alone decides. Just the second
    // track, moved to x = 5000000, lies between 4000000 and 6000000.
    it->AddFilter_Area(4000000, -10, 6000000, 10);
    ASSERT_EQ(walk().size(), 1u);
    EXPECT_EQ(walk()[0], HandleOf(bottom.get()));
}

// An interface may outlive what it stands for. Its calls must then fail with E_UNEXPECTED and not
// touch the object that is gone; this holds for a destroyed object and also for the board and
// layer stack of a closed document.
TEST_F(PcbInterfaces, InterfacesOfGoneObjectsFail) {
    auto track = Make<IPCB_Track>(4);
    ASSERT_EQ(server_->DestroyPCBObject(track.get()), S_OK);
    TCoord x = 0;
    EXPECT_EQ(track->GetX1(x), E_UNEXPECTED);
    EXPECT_EQ(track->SetX1(1), E_UNEXPECTED);
    uint8_t kind = 0;
    EXPECT_EQ(track->GetObjectKind(kind), E_UNEXPECTED);
    // A closed document takes its board along.
    ComPtr<IPCB_LayerStack> stack;
    board_->GetLayerStack(*stack.put());
    host::CurrentHost()->Client()->CloseDocument(documents_.front().get());
    // The fixture's own hold on the document goes as well. The list is empty from here on, so
    // nothing after this may use documents_.back() or SaveAndReopen.
    documents_.clear();
    WideString name;
    EXPECT_EQ(board_->GetFileName(name), E_UNEXPECTED);
    ComPtr<IPCB_LayerObject> first;
    EXPECT_EQ(stack->FirstLayer(*first.put()), E_UNEXPECTED);
}

TEST_F(PcbInterfaces, RegionsTakeTheirOutlineFromPointListsAndShapes) {
    auto region = Make<IPCB_Region>(11);
    ComPtr<IPCB_PointList> points;
    // The list is made with a fixed size of 3. Its places are 0 to 2, and setting place 3 is
    // refused and does not make the list longer.
    ASSERT_EQ(server_->CreatePointList(3, *points.put()), S_OK);
    points->SetPoint(0, 0, 0);
    points->SetPoint(1, 100, 0);
    points->SetPoint(2, 100, 100);
    EXPECT_NE(points->SetPoint(3, 1, 1), S_OK);
    ASSERT_EQ(region->SetOutlineContour(points.get()), S_OK);
    region->SetKind(1);
    ComPtr<IPCB_GeometricPolygon> shape;
    ASSERT_EQ(region->GetGeometricPolygon(*shape.put()), S_OK);
    int32_t contours = 0;
    shape->GetCount(contours);
    ASSERT_EQ(contours, 1);
    ComPtr<IPCB_Contour> contour;
    shape->GetContour(0, *contour.put());
    int32_t n = 0;
    contour->GetCount(n);
    // The contour keeps the three points as given and adds no closing point, unlike the segment
    // records of a polygon, which repeat the first vertex at the end.
    EXPECT_EQ(n, 3);
    TCoord x = 0, y = 0;
    contour->GetPoint(2, x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    // The outline of a round pad grown by an expansion.
    auto pad = Make<IPCB_Pad>(2);
    pad->SetTopXSize(600000);
    pad->SetTopYSize(600000);
    pad->SetTopShape(1);
    ComPtr<IPCB_GeometricPolygon> grown;
    ASSERT_EQ(server_->PrimitiveOutline(pad.get(), 1, 100000, *grown.put()), S_OK);
    ComPtr<IPCB_Contour> ring;
    grown->GetContour(0, *ring.put());
    ring->GetPoint(0, x, y);
    // The pad's radius is 600000 / 2 = 300000, and the expansion of 100000 makes it 400000. The
    // ring starts on the positive x axis of a pad at the origin, hence y = 0.
    EXPECT_EQ(x, 400000);
    EXPECT_EQ(y, 0);
}

TEST_F(PcbInterfaces, ALibraryMakesFootprintsAndTakesPrimitivesIntoTheCurrentOne) {
    // Opening a new library makes it the current one, which the next call relies on. The board
    // from the set-up stays open behind it, and board_ still points to that board.
    ASSERT_NE(NewDocument("PCBLIB", Folder() + "parts.PcbLib"), nullptr);
    ComPtr<IPCB_Library> library;
    ASSERT_EQ(server_->GetCurrentPCBLibrary(*library.put()), S_OK);
    ASSERT_TRUE(library);
    int32_t count = 0;
    library->GetComponentCount(count);
    EXPECT_EQ(count, 1);  // a new library holds one empty footprint
    ComPtr<IPCB_LibComponent> made;
    ASSERT_EQ(library->CreateNewComponent(*made.put()), S_OK);
    WideString name;
    made->GetName(name);
    EXPECT_EQ(name, u"PCBComponent_2");
    ComPtr<IPCB_LibComponent> current;
    library->GetCurrentComponent(*current.put());
    EXPECT_EQ(current.get(), made.get());
    ComPtr<IPCB_Board> libBoard;
    library->GetBoard(*libBoard.put());
    IPCB_Primitive* raw = nullptr;
    // The track is made by hand because Make would add it to board_, the board of the other
    // document. It has to go to the library's board, which puts it into the footprint that is
    // current, here the one just created.
    server_->PCBObjectFactory(4, 0, 0, raw);
    ComPtr<IPCB_Primitive> track = ComPtr<IPCB_Primitive>::attach(raw);
    ASSERT_EQ(libBoard->AddPCBObject(track.get()), S_OK);
    EXPECT_EQ(Objects(HandleOf(made.get()), 4), std::vector<PcbHandle>{HandleOf(track.get())});
    // Walking the library board walks the current footprint.
    EXPECT_EQ(Objects(HandleOf(libBoard.get()), 4), std::vector<PcbHandle>{HandleOf(track.get())});
    ASSERT_EQ(library->DeleteComponent(made.get()), S_OK);
    library->GetComponentCount(count);
    EXPECT_EQ(count, 1);
}

TEST_F(PcbInterfaces, NamedLayerSetsAndMechanicalPairsSurviveASave) {
    ComPtr<IPCB_LayerSetsCollection> sets;
    ASSERT_EQ(board_->GetLayerSets(*sets.put()), S_OK);
    ComPtr<IPCB_LayerSet> layers = NewLayerSet();
    ASSERT_TRUE(layers);
    for (TV7_Layer l : {TV7_Layer(TopLayer), TV7_Layer(BottomLayer)}) {
        // Include also hands back a pointer to the set, with a reference of its own. It has to be
        // released in each turn, or the set would outlive the host that made it.
        IPCB_LayerSet* self = nullptr;
        layers->Include(l, self);
        if (self) self->Release();
    }
    ComPtr<IPCB_BoardLayerSet> item;
    ASSERT_EQ(sets->Add(u"Outer", layers.get(), BottomLayer, 0, 0, 0, *item.put()), S_OK);
    ComPtr<IPCB_MechanicalLayerPairs> pairs;
    ASSERT_EQ(board_->GetMechanicalPairs(*pairs.put()), S_OK);
    int32_t index = -1;
    ASSERT_EQ(pairs->AddPair(LegacyLayerToLayer(57), LegacyLayerToLayer(60), index), S_OK);
    item = nullptr, sets = nullptr, pairs = nullptr, layers = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    // A fresh host reads the set with its layers and active layer.
    ASSERT_EQ(board_->GetLayerSets(*sets.put()), S_OK);
    // The set was stored as "Outer" and is looked up as "outer": finding it ignores case.
    ASSERT_EQ(sets->Find(u"outer", *item.put()), S_OK);
    ASSERT_TRUE(item);
    TV7_Layer active;
    item->GetActiveLayer(active);
    EXPECT_EQ(active, TV7_Layer(BottomLayer));
    ASSERT_EQ(item->GetLayers(*layers.put()), S_OK);
    for (auto [layer, in] : {std::pair{TV7_Layer(TopLayer), true}, std::pair{TV7_Layer(BottomLayer), true},
                             std::pair{TV7_Layer(MidLayer1), false}}) {
        // The variable starts as the opposite of the expected answer, so a Contains that writes
        // nothing fails the check.
        bool contains = !in;
        layers->Contains(layer, contains);
        EXPECT_EQ(contains, in) << layer.Value;
    }
    ASSERT_EQ(board_->GetMechanicalPairs(*pairs.put()), S_OK);
    bool defined = false;
    // The pair was added as 57 and 60 and is asked for as 60 and 57, so the order of the two
    // layers makes no difference.
    pairs->PairDefined(LegacyLayerToLayer(60), LegacyLayerToLayer(57), defined);
    EXPECT_TRUE(defined);
    item = nullptr, sets = nullptr, pairs = nullptr, layers = nullptr;
}

TEST_F(PcbInterfaces, WidthConstraintsBoardSettingsAndSystemOptions) {
    IPCB_Rule* raw = nullptr;
    ASSERT_EQ(server_->PCBRuleFactory(2, raw), S_OK);
    ComPtr<IPCB_MaxMinWidthConstraint> width = ComPtr<IPCB_Rule>::attach(raw).as<IPCB_MaxMinWidthConstraint>();
    ASSERT_TRUE(width);
    ASSERT_EQ(width->SetMinWidth(SignalLayersGroup, 40000), S_OK);
    ASSERT_EQ(width->SetFavoredWidth(TopLayer, 60000), S_OK);
    ASSERT_EQ(width->SetWidthMode(1), S_OK);
    ASSERT_EQ(width->SetMaxImpedance(55.5), S_OK);
    ASSERT_EQ(board_->AddPCBObject(width.get()), S_OK);
    TCoord value = -1;
    width->GetMinWidth(TopLayer, value);
    EXPECT_EQ(value, 0);  // kept per layer value: the group is not each layer
    // A setting never set reads off; an option never set reads on.
    bool on = true;
    // The variable is true before the call, so the false read below must have been written by it.
    // The option below is read with the variable still false, for the same reason.
    ASSERT_EQ(board_->GetBoardSetting(u"Anything", on), S_OK);
    EXPECT_FALSE(on);
    ASSERT_EQ(board_->SetBoardSetting(u"Kept", true), S_OK);
    ASSERT_EQ(server_->GetSystemOption(u"OnlineDRC", on), S_OK);
    EXPECT_TRUE(on);
    ASSERT_EQ(server_->SetSystemOption(u"OnlineDRC", false), S_OK);
    ASSERT_EQ(server_->GetSystemOption(u"OnlineDRC", on), S_OK);
    EXPECT_FALSE(on);
    width = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    // The board's settings and the rule's widths are saved with the board.
    ASSERT_EQ(board_->GetBoardSetting(u"Kept", on), S_OK);
    EXPECT_TRUE(on);
    IPCB_BoardIterator* rawIterator = nullptr;
    board_->BoardIterator_Create(rawIterator);
    ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(rawIterator);
    // Bit 16 lets rules through, and the first one found is taken to be the rule saved above. A
    // rule that came before it on the board would be checked in its place.
    it->AddFilter_ObjectSet(1u << 16);
    IPCB_Primitive* object = nullptr;
    it->FirstPCBObject(object);
    ComPtr<IPCB_Primitive> rule = ComPtr<IPCB_Primitive>::attach(object);
    board_->BoardIterator_Destroy(it.get());
    ASSERT_TRUE(rule);
    width = rule.as<IPCB_MaxMinWidthConstraint>();
    width->GetMinWidth(SignalLayersGroup, value);
    EXPECT_EQ(value, 40000);
    width->GetFavoredWidth(TopLayer, value);
    EXPECT_EQ(value, 60000);
    int32_t mode = 0;
    double ohms = 0;
    width->GetWidthMode(mode);
    width->GetMaxImpedance(ohms);
    EXPECT_EQ(mode, 1);
    EXPECT_DOUBLE_EQ(ohms, 55.5);
    // A new host session starts with the options on again.
    ASSERT_EQ(server_->GetSystemOption(u"OnlineDRC", on), S_OK);
    EXPECT_TRUE(on);
    width = nullptr;
    rule = nullptr;
}

TEST_F(PcbInterfaces, TextSettingsPlaneConnectionsComponentSourcesAndConfinementAreasSurviveASave) {
    ComPtr<IPCB_Text> text = Make<IPCB_Text>(5);
    ASSERT_EQ(text->SetKindValue(2), S_OK);
    ASSERT_EQ(text->SetDisplayOption2(3), S_OK);
    ASSERT_EQ(text->SetStyleFlag(true), S_OK);
    ComPtr<IPCB_Via> via = Make<IPCB_Via>(3);
    // The via is connected on plane 39 and the pad on plane 40. After the reopening the via is
    // also asked about 40 and must say no, which shows that the connection is kept for each plane
    // and not as one flag.
    ASSERT_EQ(via->SetPlaneConnection(39, true), S_OK);
    ComPtr<IPCB_PadEx> pad = Make<IPCB_PadEx>(2);
    ASSERT_EQ(pad->SetPlaneConnection(40, true), S_OK);
    ComPtr<IPCB_Component> component = Make<IPCB_Component>(9);
    ASSERT_EQ(component->SetSourceFootprint(u"SOIC8"), S_OK);
    ASSERT_EQ(component->SetDeviceType(u"LM358"), S_OK);
    IPCB_Rule* raw = nullptr;
    ASSERT_EQ(server_->PCBRuleFactory(22, raw), S_OK);
    ComPtr<IPCB_ConfinementConstraint> area = ComPtr<IPCB_Rule>::attach(raw).as<IPCB_ConfinementConstraint>();
    ASSERT_TRUE(area);
    ASSERT_EQ(area->SetConfinementKind(1), S_OK);
    ASSERT_EQ(area->SetPointCount(3), S_OK);
    const TCoord corners[3][2] = {{0, 0}, {100, 0}, {0, 100}};
    for (int32_t i = 0; i < 3; ++i) {
        TPolySegment s;
        s.vx = corners[i][0];
        s.vy = corners[i][1];
        ASSERT_EQ(area->SetSegment(i, s), S_OK);
    }
    ASSERT_EQ(board_->AddPCBObject(area.get()), S_OK);
    text = nullptr, via = nullptr, pad = nullptr, component = nullptr, area = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen());
    // Gives the first object of a kind from the reopened board. The iterator is destroyed before
    // the object is returned, which works because the object comes with its own reference and does
    // not depend on the iterator.
    auto first = [&](uint8_t kind) {
        IPCB_BoardIterator* rawIterator = nullptr;
        board_->BoardIterator_Create(rawIterator);
        ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(rawIterator);
        it->AddFilter_ObjectSet(1u << kind);
        it->AddFilter_AllLayers();
        IPCB_Primitive* object = nullptr;
        it->FirstPCBObject(object);
        board_->BoardIterator_Destroy(it.get());
        return ComPtr<IPCB_Primitive>::attach(object);
    };
    int32_t value = 0;
    bool on = false;
    text = first(5).as<IPCB_Text>();
    ASSERT_TRUE(text);
    text->GetKindValue(value);
    EXPECT_EQ(value, 2);
    text->GetDisplayOption2(value);
    EXPECT_EQ(value, 3);
    text->GetStyleFlag(on);
    EXPECT_TRUE(on);
    via = first(3).as<IPCB_Via>();
    via->GetPlaneConnection(39, on);
    EXPECT_TRUE(on);
    via->GetPlaneConnection(40, on);
    EXPECT_FALSE(on);
    pad = first(2).as<IPCB_PadEx>();
    pad->GetPlaneConnection(40, on);
    EXPECT_TRUE(on);
    component = first(9).as<IPCB_Component>();
    WideString name;
    component->GetSourceFootprint(name);
    EXPECT_EQ(name, u"SOIC8");
    component->GetDeviceType(name);
    EXPECT_EQ(name, u"LM358");
    area = first(16).as<IPCB_ConfinementConstraint>();
    ASSERT_TRUE(area);
    area->GetConfinementKind(value);
    EXPECT_EQ(value, 1);
    area->GetPointCount(value);
    EXPECT_EQ(value, 3);
    TPolySegment corner;
    area->GetSegment(1, corner);
    EXPECT_EQ(corner.vx, 100);
    area->GetSegment(3, corner);  // the closing vertex repeats the first
    EXPECT_EQ(corner.vx, 0);
    text = nullptr, via = nullptr, pad = nullptr, component = nullptr, area = nullptr;
}

}  // namespace

// The settings the PADS importer writes: slot drills, the SMD set-up, the
// pad defaults and recalculation, the via set-up, per-layer via sizes that
// outlast a simpler pad mode, and the component's union and text placement;
// each is saved with the board.
TEST_F(PcbInterfaces, ImportSettingsOfPadsViasAndComponentsAreKeptAndSaved) {
    auto pad = Make<IPCB_Pad>(2);
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->SetHoleType(2), S_OK);
    pad->SetHoleWidth(400000);
    pad->SetHoleRotation(45);
    pad->SetupSmdPad();
    pad->SetPasteMaskExpansionMode(0);
    pad->SetSolderMaskExpansionMode(0);
    pad->SetHoleOffset(10, -20);
    pad->Recalculate();
    // The second call is there to be counted: the dump below must show Recalculations=2, so the
    // calls are added up and not merely noted as having happened.
    pad->Recalculate();
    uint8_t kind = 0;
    TCoord width = 0;
    double rotation = 0;
    pad->GetHoleType(kind);
    pad->GetHoleWidth(width);
    pad->GetHoleRotation(rotation);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(width, 400000);
    EXPECT_EQ(rotation, 45);

    auto via = Make<IPCB_Via>(3);
    ASSERT_TRUE(via);
    EXPECT_EQ(via->Init(), S_OK);
    // The sizes are set in mode 2, the full stack, the signal group before the mid group. After
    // the change to mode 1 the top and bottom still read 600000 and the middle 400000, so the
    // simpler mode does not discard them.
    via->SetMode(2);
    via->SetSizeOnLayer(SignalLayersGroup, 600000);
    via->SetSizeOnLayer(MidLayersGroup, 400000);
    via->SetMode(1);
    TCoord top = 0, mid = 0, bottom = 0;
    via->GetSizeOnLayer(TopLayer, top);
    via->GetSizeOnLayer(MidLayer1, mid);
    via->GetSizeOnLayer(BottomLayer, bottom);
    EXPECT_EQ(top, 600000);
    EXPECT_EQ(mid, 400000);
    EXPECT_EQ(bottom, 600000);

    auto component = Make<IPCB_Component>(9);
    ASSERT_TRUE(component);
    component->SetUnionIndex(7);
    component->SetNameAutoPosition(false);
    component->SetCommentAutoPosition(true);
    int32_t index = 0;
    bool name = true, comment = false;
    component->GetUnionIndex(index);
    component->GetNameAutoPosition(name);
    component->GetCommentAutoPosition(comment);
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(name);
    EXPECT_TRUE(comment);

    const std::string dump = Dump(documents_.back().get());
    // Each text spans several neighbouring settings, so it also fixes their order and their number
    // format in the dump. A new setting printed between two of them would fail this test.
    for (const char* part : {"HoleType=2 HoleWidth=400000 HoleRotation=45.0 SmdSetups=1", "HoleOffsetX=10 HoleOffsetY=-20",
                             "Recalculations=2", "ViaInits=1", "UnionIndex=7 NameAutoPosition=0 CommentAutoPosition=1"})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
}

// What the PADS importer's area steps need: a room rule with its outline,
// the outline's and a polygon's settings, the plane rebuild calls noted as
// board updates, and each zoom run kept on the board with its view.
TEST_F(PcbInterfaces, RoomsOutlineSettingsPlaneRebuildsAndZoomRuns) {
    IPCB_Rule* raw = nullptr;
    ASSERT_EQ(server_->PCBRuleFactory(22, raw), S_OK);
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    ComPtr<IPCB_RoomRule> room = rule.as<IPCB_RoomRule>();
    ASSERT_TRUE(room);
    ASSERT_EQ(room->SetPointCount(3), S_OK);
    for (int i = 0; i < 3; ++i) {
        TPolySegment s;
        s.vx = i * 1000;
        // The vertices come out as (0,0), (1000,0) and (2000,1000). The dump checked at the end
        // counts three but prints four, because the first is repeated to close the outline.
        s.vy = i == 2 ? 1000 : 0;
        ASSERT_EQ(room->SetSegment(i, s), S_OK);
    }
    ASSERT_EQ(room->SetRoomSetting(1), S_OK);
    ASSERT_EQ(board_->AddPCBObject(rule.get()), S_OK);
    // Only rules of kind 22 are rooms.
    ASSERT_EQ(server_->PCBRuleFactory(2, raw), S_OK);
    ComPtr<IPCB_Rule> width = ComPtr<IPCB_Rule>::attach(raw);
    EXPECT_FALSE(width.as<IPCB_RoomRule>());

    ComPtr<IPCB_BoardOutline> outline;
    ASSERT_EQ(board_->GetBoardOutline(*outline.put()), S_OK);
    ASSERT_EQ(outline->SetOutlineSettings(0, 100000, 4), S_OK);
    auto polygon = Make<IPCB_Polygon>(10);
    ASSERT_EQ(polygon->SetPolygonKind(1), S_OK);
    int32_t kind = 0;
    polygon->GetPolygonKind(kind);
    EXPECT_EQ(kind, 1);

    const size_t before = host::CurrentHost()->BoardUpdates().size();
    ASSERT_EQ(board_->RebuildSplitPlanes(39), S_OK);
    ASSERT_EQ(board_->SplitPlanesDone(), S_OK);
    const auto& updates = host::CurrentHost()->BoardUpdates();
    // Updates pile up in the host, so the test looks at the two added since before was taken. They
    // must be noted in the order of the calls.
    ASSERT_EQ(updates.size(), before + 2);
    EXPECT_NE(updates[before].find("RebuildSplitPlanes 39"), std::string::npos);
    EXPECT_NE(updates[before + 1].find("SplitPlanesDone"), std::string::npos);

    // RunProcess gets a writable buffer with its size, not a constant string. No view is passed
    // along, which is why the dump shows "none" for the view of this zoom run.
    char buffer[255] = "Action = Redraw";
    EXPECT_EQ(host::CurrentHost()->RunProcess("PCB:Zoom", buffer, sizeof buffer), S_OK);
    const std::string dump = Dump(documents_.back().get());
    EXPECT_NE(dump.find("ZoomRuns=\"Action = Redraw\" ZoomViews=\"none\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("OutlineSetting1=0 OutlineSetting2=100000 OutlineSetting3=4"), std::string::npos);
    EXPECT_NE(dump.find("RuleKind=22"), std::string::npos);
    EXPECT_NE(dump.find("RoomSetting=1"), std::string::npos);
    EXPECT_NE(dump.find("Outline (3 vertices): (0,0) (1000,0) (2000,1000) (0,0)"), std::string::npos);
    rule = nullptr, room = nullptr, width = nullptr, outline = nullptr, polygon = nullptr;
}

namespace {

// A linear dimension made by the factory (dimension kind 1): two references
// made when set, its settings kept as given, the unit code within its range.
TEST_F(PcbInterfaces, ALinearDimensionKeepsItsReferencesAndSettings) {
    IPCB_Primitive* raw = nullptr;
    ASSERT_EQ(server_->PCBObjectFactory(13, 1, 0, raw), S_OK);
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
    ComPtr<IPCB_LinearDimension> dim = object.as<IPCB_LinearDimension>();
    ASSERT_TRUE(dim);
    raw = nullptr;
    ASSERT_EQ(server_->PCBObjectFactory(13, 2, 0, raw), S_OK);
    ComPtr<IPCB_Primitive> angular = ComPtr<IPCB_Primitive>::attach(raw);
    EXPECT_FALSE(angular.as<IPCB_LinearDimension>()) << "only linear dimensions answer it";

    int32_t count = 0;
    ASSERT_EQ(dim->GetReferencesCount(count), S_OK);
    EXPECT_EQ(count, 2);
    TDimensionReference r;
    // A value other than zero is put in first, so the zero read below shows that fetching an unset
    // reference clears what the variable held. An empty reference has a null object, zero
    // coordinates and the anchor -1.
    r.X = 7;
    ASSERT_EQ(dim->GetReference(1, r), S_OK);
    EXPECT_EQ(r.Object, nullptr);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Anchor, -1);
    // There are two references, at 0 and 1. An index past the end or below zero is refused, and a
    // refused call adds no reference.
    EXPECT_NE(dim->GetReference(2, r), S_OK);
    EXPECT_NE(dim->SetReference(-1, r), S_OK);

    PcbHandle track = PCB(CreateObject)(4);
    TDimensionReference onTrack{track, 100, 200, 3};
    ASSERT_EQ(dim->SetReference(1, onTrack), S_OK);
    TDimensionReference back;
    ASSERT_EQ(dim->GetReference(1, back), S_OK);
    EXPECT_EQ(back.Object, track);
    EXPECT_EQ(back.X, 100);
    EXPECT_EQ(back.Y, 200);
    EXPECT_EQ(back.Anchor, 3);
    ASSERT_EQ(dim->GetReference(0, back), S_OK);
    EXPECT_EQ(back.Object, nullptr) << "the reference before a set one is made empty";
    int local = 0;
    // The reference holds a bare handle, so it is checked when it is set: an address that is no
    // object of the editor is turned down and not stored.
    EXPECT_NE(dim->SetReference(0, TDimensionReference{&local, 0, 0, -1}), S_OK) << "not an object of the editor";

    int32_t unit = 0;
    ASSERT_EQ(dim->GetTextDimensionUnit(unit), S_OK);
    EXPECT_EQ(unit, 5);
    // A new dimension starts with unit 5, and 6 already lies outside the range, so the setter
    // refuses it with E_INVALIDARG.
    EXPECT_EQ(dim->SetTextDimensionUnit(6), E_INVALIDARG);
    ASSERT_EQ(dim->SetTextDimensionUnit(2), S_OK);
    ASSERT_EQ(dim->GetTextDimensionUnit(unit), S_OK);
    EXPECT_EQ(unit, 2);
    ASSERT_EQ(dim->SetTextFormat(u"10mil"), S_OK);
    WideString format;
    ASSERT_EQ(dim->GetTextFormat(format), S_OK);
    EXPECT_EQ(format, WideString(u"10mil"));
    ASSERT_EQ(dim->SetExtensionOffset(11), S_OK);
    ASSERT_EQ(dim->SetExtensionLineExtension(22), S_OK);
    TCoord a = 0, b = 0;
    ASSERT_EQ(dim->GetExtensionOffset(a), S_OK);
    ASSERT_EQ(dim->GetExtensionLineExtension(b), S_OK);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
}

// A pad's answers on its layers follow every change, however it is made:
// through the entries, through the pad's interface, by its stack mode; a
// second pad asked in between, or a via, answers its own.
// The entries answer a pad's or via's questions on every layer from one walk
// of its stack; the interface works each answer out on its own. Both say
// the same on every layer, whatever the stack mode and whatever was set on
// signal layers, on layers of no side, or on the sides.
TEST_F(PcbInterfaces, TheEntriesAnswerOnEveryLayerWhatTheInterfaceSays) {
    auto legacy = [](uint8_t l) { return LegacyLayerToLayer(l); };
    struct Case {
        const char* what;
        uint8_t mode;
        bool perLayer;  // sizes, shapes and corners set on single layers
    } cases[] = {
        {"simple stack, sides only", 0, false}, {"simple stack, layers set", 0, true},
        {"top-mid-bottom stack, layers set", 1, true}, {"full stack, sides only", 2, false},
        {"full stack, layers set", 2, true},
    };
    for (const Case& c : cases) {
        auto pad = Make<IPCB_PadEx>(2);
        // Top, middle and bottom get different sizes and shapes, so an answer taken from the wrong
        // side differs from the right one and cannot pass by chance.
        pad->SetTopXSize(600000), pad->SetTopYSize(400000), pad->SetTopShape(2);
        pad->SetMidXSize(500000), pad->SetMidYSize(450000), pad->SetMidShape(1);
        pad->SetBotXSize(700000), pad->SetBotYSize(300000), pad->SetBotShape(9);
        pad->SetMode(c.mode);
        if (c.perLayer) {
            int k = 0;
            // The remainders leave some layers with just part of their values set. The third
            // layer, 5, gets the sizes 103000 and 91500 and a corner of 30 percent but no shape;
            // the fourth, 31, gets the X size 104000 and shape 1 but no Y size. Values left out
            // must fall back alike in both ways of asking.
            for (uint8_t l : {1, 2, 5, 31, 32, 33, 40, 74, 82}) {
                ++k;
                pad->SetXSizeOnLayer(legacy(l), 100000 + 1000 * k);
                if (k % 2) pad->SetYSizeOnLayer(legacy(l), 90000 + 500 * k);
                if (k % 3) pad->SetShapeOnLayer(legacy(l), static_cast<uint8_t>(k % 4 + 1));
                pad->SetCRPercentOnLayer(legacy(l), static_cast<uint8_t>(10 * k));
            }
        }
        // This is set in every case, also where no layer was set singly, and replaces the 20
        // percent that the loop gave layer 2.
        pad->SetCRPercentOnLayer(legacy(2), 25);
        const PcbHandle h = HandleOf(pad.get());
        for (uint8_t l = 1; l <= 82; ++l) {
            // Skips numbers that name no layer, and numbers whose layer leads back to another
            // number, so that each layer is compared under its own number.
            if (!HasLegacyNumber(legacy(l)) || LayerToLegacy(legacy(l)) != l) continue;
            int32_t x = -1, y = -1, radius = -1;
            uint8_t shape = 99, percent = 99;
            ASSERT_EQ(PCB(QueryPadOrViaSizeOnLayer)(h, l, &x, &y), 0);
            ASSERT_EQ(PCB(QueryPadOrViaShapeOnLayer)(h, l, &shape), 0);
            ASSERT_EQ(PCB(QueryPadCRPercentageOnLayer)(h, l, &percent), 0);
            ASSERT_EQ(PCB(QueryPadCornerRadiusOnLayer)(h, l, &radius), 0);
            // These start from other values than the entry's variables above (-2 against -1, 98
            // against 99). If neither side wrote an answer, the comparison would still fail.
            TCoord ix = -2, iy = -2, iradius = -2;
            uint8_t ishape = 98, ipercent = 98;
            pad->GetXSizeOnLayer(legacy(l), ix);
            pad->GetYSizeOnLayer(legacy(l), iy);
            pad->GetShapeOnLayer(legacy(l), ishape);
            pad->GetCRPercentOnLayer(legacy(l), ipercent);
            pad->GetCornerRadiusOnLayer(legacy(l), iradius);
            EXPECT_EQ(x, ix) << c.what << ", layer " << int(l);
            EXPECT_EQ(y, iy) << c.what << ", layer " << int(l);
            EXPECT_EQ(shape, ishape) << c.what << ", layer " << int(l);
            EXPECT_EQ(percent, ipercent) << c.what << ", layer " << int(l);
            EXPECT_EQ(radius, iradius) << c.what << ", layer " << int(l);
        }
    }
    // A via: round with its one size on its copper layers, or the sizes set
    // per layer in full-stack mode.
    for (uint8_t mode : {0, 2}) {
        auto via = Make<IPCB_Via>(3);
        via->SetSize(500000);
        via->SetMode(mode);
        if (mode == 2) via->SetSizeOnLayer(legacy(7), 320000);
        const PcbHandle h = HandleOf(via.get());
        for (uint8_t l = 1; l <= 82; ++l) {
            if (!HasLegacyNumber(legacy(l)) || LayerToLegacy(legacy(l)) != l) continue;
            int32_t x = -1, y = -1;
            uint8_t shape = 99;
            ASSERT_EQ(PCB(QueryPadOrViaSizeOnLayer)(h, l, &x, &y), 0);
            ASSERT_EQ(PCB(QueryPadOrViaShapeOnLayer)(h, l, &shape), 0);
            TCoord size = -2;
            via->GetSizeOnLayer(legacy(l), size);
            EXPECT_EQ(x, size) << "via, mode " << int(mode) << ", layer " << int(l);
            EXPECT_EQ(y, size) << "via, mode " << int(mode) << ", layer " << int(l);
            // Layers 1 to 32 are copper, where a via is round, shape 1. On the other layers it has
            // no shape, and the entry gives 0.
            EXPECT_EQ(shape, l <= 32 ? 1 : 0) << "via, mode " << int(mode) << ", layer " << int(l);
        }
    }
}

TEST_F(PcbInterfaces, APadAnswersOnItsLayersWhatItHoldsAfterEachChange) {
    auto pad = Make<IPCB_PadEx>(2);
    auto other = Make<IPCB_PadEx>(2);
    const PcbHandle ph = HandleOf(pad.get()), oh = HandleOf(other.get());
    pad->SetMode(2);
    other->SetMode(2);
    // The other pad gets its own size on the same layer, so an answer kept for one pad and given
    // for the other would show.
    other->SetXSizeOnLayer(MidLayer3, 777);
    auto sizeOn = [](PcbHandle h, uint8_t layer) {
        int32_t x = -1, y = -1;
        EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(h, layer, &x, &y), 0);
        return std::make_pair(x, y);
    };
    auto shapeOn = [](PcbHandle h, uint8_t layer) {
        uint8_t shape = 99;
        EXPECT_EQ(PCB(QueryPadOrViaShapeOnLayer)(h, layer, &shape), 0);
        return int(shape);
    };
    auto cornerOn = [](PcbHandle h, uint8_t layer) {
        int32_t radius = -1;
        uint8_t percent = 99;
        EXPECT_EQ(PCB(QueryPadCornerRadiusOnLayer)(h, layer, &radius), 0);
        EXPECT_EQ(PCB(QueryPadCRPercentageOnLayer)(h, layer, &percent), 0);
        return std::make_pair(radius, int(percent));
    };
    // Every layer asked once, as an exchange asks.
    for (uint8_t layer = 0; layer <= 82; ++layer) sizeOn(ph, layer), shapeOn(ph, layer), cornerOn(ph, layer);
    const auto before = sizeOn(ph, 4);

    pad->SetXSizeOnLayer(MidLayer3, 450000);
    pad->SetYSizeOnLayer(MidLayer3, 300000);
    EXPECT_EQ(sizeOn(ph, 4), std::make_pair(450000, 300000));
    EXPECT_NE(sizeOn(ph, 4), before);
    pad->SetShapeOnLayer(MidLayer3, 9);
    EXPECT_EQ(shapeOn(ph, 4), 9);
    pad->SetCRPercentOnLayer(MidLayer3, 50);
    EXPECT_EQ(cornerOn(ph, 4), std::make_pair(300000 / 2 * 50 / 100, 50));

    // The other pad answers its own values, and the first again its own.
    EXPECT_EQ(sizeOn(oh, 4).first, 777);
    EXPECT_EQ(sizeOn(ph, 4).first, 450000);

    // This change goes through the entry, while the ones before went through the interface. The
    // answers must follow both.
    ASSERT_EQ(PCB(SetPadSizeOnLayer)(ph, 4, 1000, 2000), 0);
    EXPECT_EQ(sizeOn(ph, 4), std::make_pair(1000, 2000));

    // Outside full stack the mid side stands for layer 4.
    pad->SetMode(0);
    pad->SetMidXSize(123000);
    pad->SetMidYSize(124000);
    EXPECT_EQ(sizeOn(ph, 4), std::make_pair(123000, 124000));
    pad->SetMode(2);
    // The sizes set for the single layer were not lost while mode 0 was on: back in full stack,
    // the 1000 and 2000 are answered again and not the mid side's values.
    EXPECT_EQ(sizeOn(ph, 4), std::make_pair(1000, 2000));

    // A via answers a size and shape, no corners; a pad let go answers nothing.
    auto via = Make<IPCB_Via>(3);
    via->SetSize(500000);
    const PcbHandle vh = HandleOf(via.get());
    EXPECT_EQ(sizeOn(vh, 20), std::make_pair(500000, 500000));
    EXPECT_EQ(shapeOn(vh, 20), 1);
    int32_t radius = 0;
    // These entries return 1 when they have no answer, here because a via has no corners.
    EXPECT_EQ(PCB(QueryPadCornerRadiusOnLayer)(vh, 20, &radius), 1);
    // The pad is asked once more right before it goes, so it is the last one answered when it is
    // destroyed. The interface is let go first, and after that its handle must give 1 and not the
    // answer from before.
    sizeOn(oh, 1);
    other = nullptr;
    ASSERT_EQ(PCB(DestroyObject)(oh), 0);
    int32_t x = 0, y = 0;
    EXPECT_EQ(PCB(QueryPadOrViaSizeOnLayer)(oh, 1, &x, &y), 1);
}

}  // namespace

namespace {

// A move adds in 64 bits: a coordinate that would pass the range's edge is
// held at it (never wrapped), and the host notes the object; a move inside
// the range is exact and says nothing.
TEST_F(PcbInterfaces, AMoveBeyondTheCoordinateRangeIsHeldAtItsEdgeAndSaid) {
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    // Each coordinate is held on its own. In the third row x1 becomes INT32_MIN + INT32_MAX = -1
    // exactly, while x2 would be twice INT32_MAX and stays at INT32_MAX; y1 becomes INT32_MIN +
    // 20, which still fits. A track held at one end therefore changes its length.
    struct Case {
        int32_t x1, x2, dx, dy;
        int32_t movedX1, movedX2, movedY1;
        bool noted;
    } const cases[] = {
        {kMin, 0, -1, 0, kMin, -1, 20, true},
        {0, kMax, 1, 0, 1, kMax, 20, true},
        {kMin, kMax, kMax, kMin, -1, kMax, kMin + 20, true},
        {100, 200, 10, -5, 110, 210, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + " " + std::to_string(c.x2) + " by " + std::to_string(c.dx));
        auto track = Make<IPCB_Track>(4);
        ASSERT_TRUE(track);
        track->SetX1(c.x1);
        track->SetY1(20);
        track->SetX2(c.x2);
        track->SetY2(20);
        // All rows run in one host and its messages add up, so the count is taken before each
        // move. A move that is held adds one message, an exact one none.
        const size_t notesBefore = host::CurrentHost()->Messages().size();
        ASSERT_EQ(track->MoveByXY(c.dx, c.dy), S_OK);
        TCoord x1 = 0, x2 = 0, y1 = 0;
        track->GetX1(x1);
        track->GetX2(x2);
        track->GetY1(y1);
        EXPECT_EQ(std::vector<int32_t>({x1, x2, y1}), std::vector<int32_t>({c.movedX1, c.movedX2, c.movedY1}));
        const std::vector<std::string>& notes = host::CurrentHost()->Messages();
        ASSERT_EQ(notes.size(), notesBefore + (c.noted ? 1 : 0));
        // The note names the place the track had before the move, so it is compared with the
        // starting x1 and y = 20 and not with the new coordinates.
        if (c.noted) EXPECT_NE(notes.back().find("Track at (" + std::to_string(c.x1) + ", 20)"), std::string::npos) << notes.back();
    }
    // A polygon's vertex is held as well.
    auto polygon = Make<IPCB_Polygon>(10);
    polygon->SetPointCount(3);
    TPolySegment s;
    for (int i = 0; i < 3; ++i) {
        s.vx = i == 0 ? kMin + 5 : i * 100;
        s.vy = 0;
        polygon->SetSegment(i, s);
    }
    // Vertex 0 starts 5 above the lowest value, so a move by -10 would pass it by 5 and is held
    // there. Vertex 1 moves in full from 100 to 90, so holding one vertex does not shorten the
    // move of the others.
    ASSERT_EQ(polygon->MoveByXY(-10, 0), S_OK);
    TPolySegment moved;
    polygon->GetSegment(0, moved);
    EXPECT_EQ(int32_t{moved.vx}, kMin);
    polygon->GetSegment(1, moved);
    EXPECT_EQ(int32_t{moved.vx}, 90);
}

}  // namespace
