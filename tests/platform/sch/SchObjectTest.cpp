// The schematic objects' properties and geometry.
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SchTestHelper.h"

using namespace schtest;

namespace {

// Checks schematic objects through their interfaces: stored properties, moves, turns, mirrors,
// bounding boxes, vertices, aliases, copies, and what dumps and saved files show. Each test makes
// its own objects in the host given by the fixture, changes them and reads the results back,
// mostly against coordinates worked out by hand. Containers matter throughout, since turning or
// moving a component or sheet symbol has to carry its children along. Turns are counted in
// counter-clockwise quarters, with y growing upwards.
class SchObject : public SchHostTest {};

// Coordinate units in one mil: a vertex at 30 * kMil is dumped as 30mil.
constexpr int32_t kMil = 10000;

TLocation LocationOf(ISch_GraphicalObject* o) {
    TLocation at;
    EXPECT_EQ(o->GetState_Location(at), S_OK);
    return at;
}

int32_t OrientationOf(ISch_Pin* pin) {
    // Starts outside 0..3, so a read that leaves it alone cannot pass for a real orientation.
    int32_t o = -1;
    EXPECT_EQ(pin->GetState_Orientation(o), S_OK);
    return o;
}

TEST_F(SchObject, PropertiesKeepWhatIsWrittenThroughEveryInterface) {
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Name(u"CLK"));
    SCH_OK(pin->SetState_Designator(u"A1"));
    SCH_OK(pin->SetState_Electrical(7));
    SCH_OK(pin->SetState_IsHidden(true));
    SCH_OK(pin->SetState_HiddenNetName(u"VCC"));
    SCH_OK(pin->SetState_Symbol_OuterEdge(1));
    SCH_OK(pin->SetState_SwapId_Gate(u"G1"));
    SCH_OK(pin->SetState_OwnerPartId(2));
    // The same variables take several reads in a row, and each expected value differs from the one
    // before it, so a getter that wrote nothing would be noticed.
    WideString text;
    int32_t n = 0;
    bool flag = false;
    SCH_EXPECT_OK(pin->GetState_Name(text));
    EXPECT_EQ(text, u"CLK");
    SCH_EXPECT_OK(pin->GetState_Designator(text));
    EXPECT_EQ(text, u"A1");
    SCH_EXPECT_OK(pin->GetState_Electrical(n));
    EXPECT_EQ(n, 7);
    SCH_EXPECT_OK(pin->GetState_IsHidden(flag));
    EXPECT_TRUE(flag);
    SCH_EXPECT_OK(pin->GetState_HiddenNetName(text));
    EXPECT_EQ(text, u"VCC");
    SCH_EXPECT_OK(pin->GetState_Symbol_OuterEdge(n));
    EXPECT_EQ(n, 1);
    // The same property seen through a base interface.
    ComPtr<ISch_GraphicalObject> g = pin.as<ISch_GraphicalObject>();
    SCH_EXPECT_OK(g->GetState_OwnerPartId(n));
    EXPECT_EQ(n, 2);

    ComPtr<ISch_Arc> arc = Make<ISch_Arc>(eSchArc);
    SCH_OK(arc->SetState_StartAngle(12.5));
    double angle = 0;
    SCH_EXPECT_OK(arc->GetState_StartAngle(angle));
    EXPECT_DOUBLE_EQ(angle, 12.5);
}

// The pin starts 100 mil to the right of the component's location. One quarter turn takes the
// offset (100, 0) to (0, 100), so the pin lands at (100, 200) and its orientation goes from 0 to
// 1.
TEST_F(SchObject, TurningAndMirroringAComponentCarriesItsPins) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    SCH_OK(c->SetState_Location({100 * kMil, 100 * kMil}));
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Location({200 * kMil, 100 * kMil}));
    SCH_OK(c->AddSchObject(pin.get()));

    SCH_OK(c->SetState_Orientation(1));
    EXPECT_EQ(LocationOf(pin.get()), (TLocation{100 * kMil, 200 * kMil}));
    EXPECT_EQ(OrientationOf(pin.get()), 1);

    // Mirrored in the body's own frame: the turned pin now points down.
    SCH_OK(c->SetState_IsMirrored(true));
    EXPECT_EQ(LocationOf(pin.get()), (TLocation{100 * kMil, 0}));
    EXPECT_EQ(OrientationOf(pin.get()), 3);
    // Writing true again must not mirror a second time, which would send the pin back up to (100,
    // 200).
    SCH_OK(c->SetState_IsMirrored(true));
    EXPECT_EQ(LocationOf(pin.get()), (TLocation{100 * kMil, 0})) << "setting the same value changes nothing";

    // Moving the component moves what it holds.
    SCH_OK(c->SetState_Location({0, 0}));
    EXPECT_EQ(LocationOf(pin.get()), (TLocation{0, -100 * kMil}));
    SCH_OK(c->MoveByXY(5 * kMil, 5 * kMil));
    EXPECT_EQ(LocationOf(pin.get()), (TLocation{5 * kMil, -95 * kMil}));
}

// Mirror() works on the picture as seen, while the mirrored flag acts in the unturned frame, so
// the orientation has to change from 1 to 3 to make up for it. Check: the pin's own offset (10, 0)
// is mirrored to (-10, 0), and three quarter turns take it through (0, -10) and (10, 0) to (0,
// 10), where it was before.
TEST_F(SchObject, MirroringSeenFromOutsideTurnsTheBodyTheOtherWay) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Location({10 * kMil, 0}));
    SCH_OK(c->AddSchObject(pin.get()));
    SCH_OK(c->SetState_Orientation(1));  // pin at (0, 10) pointing up
    SCH_OK(c->Mirror({0, 0}));
    int32_t o = -1;
    bool mirrored = false;
    SCH_OK(c->GetState_Orientation(o));
    SCH_OK(c->GetState_IsMirrored(mirrored));
    EXPECT_EQ(o, 3);
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(LocationOf(pin.get()), (TLocation{0, 10 * kMil}));
    EXPECT_EQ(OrientationOf(pin.get()), 1) << "a pin pointing up still points up in a left-right mirror";
}

TEST_F(SchObject, LinesMoveByTheirEnds) {
    ComPtr<ISch_Line> line = Make<ISch_Line>(eSchLine);
    SCH_OK(line->SetState_Location({0, 0}));
    SCH_OK(line->SetState_Corner({10 * kMil, 0}));
    // Writing the location drags one end only, unlike MoveToXY below, which shifts both ends by
    // the same distance.
    SCH_OK(line->SetState_Location({0, 5 * kMil}));
    TLocation corner;
    SCH_OK(line->GetState_Corner(corner));
    EXPECT_EQ(corner, (TLocation{10 * kMil, 0})) << "the location is one end only";
    // The location goes from (0, 5) to (0, 0) mil, a shift of (0, -5), so the corner follows from
    // (10, 0) to (10, -5).
    SCH_OK(line->MoveToXY(0, 0));
    SCH_OK(line->GetState_Corner(corner));
    EXPECT_EQ(corner, (TLocation{10 * kMil, -5 * kMil})) << "moving takes both ends";
    // A quarter turn about the origin maps (x, y) to (-y, x), so (10, -5) becomes (5, 10).
    SCH_OK(line->RotateBy90({0, 0}, 1));
    SCH_OK(line->GetState_Corner(corner));
    EXPECT_EQ(corner, (TLocation{5 * kMil, 10 * kMil}));
}

// Moves past the edge of the coordinate range stop at the edge: a far end
// never wraps round to the other side.
TEST_F(SchObject, MovesStopAtTheEdgeOfTheCoordinateRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    ComPtr<ISch_Line> line = Make<ISch_Line>(eSchLine);
    // Only 10 units are left in each direction, so a move by (100, -100) passes both limits.
    SCH_OK(line->SetState_Location({kMax - 10, kMin + 10}));
    SCH_OK(line->SetState_Corner({0, 0}));
    SCH_OK(line->MoveByXY(100, -100));
    TLocation corner;
    SCH_OK(line->GetState_Corner(corner));
    EXPECT_EQ(LocationOf(line.get()), (TLocation{kMax, kMin}));
    // Each end stops on its own. The far end had room and moves the full distance, so the line's
    // shape changes when only one end reaches the limit.
    EXPECT_EQ(corner, (TLocation{100, -100}));
    // A move whose distance itself leaves the range.
    SCH_OK(line->SetState_Location({kMin, kMax}));
    // The distance from kMin to kMax is 4294967295, which 32 bits cannot hold; wrapped round it
    // would be -1. Taken in full, it pushes the corner from (100, -100) to the same limit as the
    // location, so both ends meet.
    SCH_OK(line->MoveToXY(kMax, kMin));
    SCH_OK(line->GetState_Corner(corner));
    EXPECT_EQ(LocationOf(line.get()), (TLocation{kMax, kMin}));
    EXPECT_EQ(corner, (TLocation{kMax, kMin}));
}

// A text or pin at a far corner whose extent passes the edge: its box ends at
// the edge instead of wrapping to the other side.
TEST_F(SchObject, TheBoxOfATextOrPinPastTheEdgeEndsAtTheEdge) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    ComPtr<ISch_Label> label = Make<ISch_Label>(eSchLabel);
    SCH_OK(label->SetState_Text(u"A text far wider than what is left of the range"));
    // Leaves 1000 units to the right and above, far less than the text needs. A wrapped sum would
    // give a negative Right, to the left of Left.
    SCH_OK(label->SetState_Location({kMax - 1000, kMax - 1000}));
    TCoordRect box;
    SCH_OK(label->GetState_BoundingRectangle(box));
    EXPECT_EQ(box.Left, kMax - 1000);
    EXPECT_EQ(box.Bottom, kMax - 1000);
    EXPECT_EQ(box.Right, kMax);
    EXPECT_EQ(box.Top, kMax);
    // A pin whose length reaches past the bottom left corner.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Location({kMin + 1000, kMin + 1000}));
    // 300 mil is 3000000 units, but only 1000 are left below the pin.
    SCH_OK(pin->SetState_PinLength(300 * kMil));
    SCH_OK(pin->SetState_Orientation(3));
    SCH_OK(pin->GetState_BoundingRectangle(box));
    // The pin points down, so just Bottom is cut off, at kMin. A pin has no width, which leaves
    // Left equal to Right.
    EXPECT_EQ(box, (TCoordRect{kMin + 1000, kMin, kMin + 1000, kMin + 1000}));
}

TEST_F(SchObject, RectanglesKeepTheirCornersInOrder) {
    ComPtr<ISch_Rectangle> r = Make<ISch_Rectangle>(eSchRectangle);
    SCH_OK(r->SetState_Location({0, 0}));
    SCH_OK(r->SetState_Corner({20 * kMil, 10 * kMil}));
    // The turn takes the corner (20, 10) to (-10, 20) and leaves (0, 0) in place. Location must
    // remain the lower left corner and Corner the upper right, so the coordinates are sorted again
    // into (-10, 0) and (0, 20).
    SCH_OK(r->RotateBy90({0, 0}, 1));
    TLocation at, corner;
    SCH_OK(r->GetState_Location(at));
    SCH_OK(r->GetState_Corner(corner));
    EXPECT_EQ(at, (TLocation{-10 * kMil, 0}));
    EXPECT_EQ(corner, (TLocation{0, 20 * kMil}));
    TCoordRect box;
    SCH_OK(r->GetState_BoundingRectangle(box));
    EXPECT_EQ(box, (TCoordRect{-10 * kMil, 0, 0, 20 * kMil}));
}

// A sheet symbol 400 x 200 mil at (100, 500) with an entry on each side;
// turned about a point off the box by each quarter turn, its box and every
// entry's point must be where the turn takes them.
TEST_F(SchObject, TurningASheetSymbolTurnsItsBoxAndEntries) {
    struct Entry {
        // Distances are in mil here and are multiplied by kMil where they are used.
        int32_t side, distance;
    } const entries[] = {{0, 50}, {1, 150}, {2, 100}, {3, 300}};
    // The point of an entry on a box with this corner and size.
    auto pointOf = [](TLocation at, int32_t w, int32_t h, int32_t side, int32_t d) {
        switch (side) {
            case 1: return TLocation{at.X + w, at.Y - d};
            case 2: return TLocation{at.X + d, at.Y};
            case 3: return TLocation{at.X + d, at.Y - h};
            default: return TLocation{at.X, at.Y - d};
        }
    };
    const TLocation at{100 * kMil, 500 * kMil}, center{30 * kMil, 40 * kMil};
    const int32_t w = 400 * kMil, h = 200 * kMil;
    // (x, y) turned by n quarter turns about the centre.
    auto turned = [&](TLocation p, int32_t n) {
        int64_t x = p.X - center.X, y = p.Y - center.Y;
        // Each pass swaps the offsets and then negates the new x, which is (x, y) to (-y, x), one
        // counter-clockwise quarter turn. The order matters: negating before the swap would turn
        // the other way.
        for (int32_t i = 0; i < n; ++i) std::swap(x, y), x = -x;
        return TLocation{static_cast<int32_t>(center.X + x), static_cast<int32_t>(center.Y + y)};
    };
    struct Case {
        int32_t turns;
        int32_t sides[4];  // where the left, right, top and bottom entries go
    } const cases[] = {{0, {0, 1, 2, 3}}, {1, {3, 2, 0, 1}}, {2, {1, 0, 3, 2}}, {3, {2, 3, 1, 0}}};
    for (const Case& c : cases) {
        ComPtr<ISch_SheetSymbol> symbol = Make<ISch_SheetSymbol>(eSchSheetSymbol);
        SCH_OK(symbol->SetState_Location(at));
        SCH_OK(symbol->SetState_XSize(w));
        SCH_OK(symbol->SetState_YSize(h));
        std::vector<ComPtr<ISch_SheetEntry>> made;
        for (const Entry& e : entries) {
            ComPtr<ISch_SheetEntry> entry = Make<ISch_SheetEntry>(eSchSheetEntry);
            SCH_OK(entry->SetState_Side(e.side));
            SCH_OK(entry->SetState_DistanceFromTop(e.distance * kMil));
            SCH_OK(symbol->AddSchObject(entry.get()));
            // Keeps the entries in the order of the table, so that the index i below picks the
            // matching expected side.
            made.push_back(entry);
        }
        SCH_OK(symbol->RotateBy90(center, c.turns));
        TLocation now;
        int32_t nw = 0, nh = 0;
        SCH_OK(symbol->GetState_Location(now));
        SCH_OK(symbol->GetState_XSize(nw));
        SCH_OK(symbol->GetState_YSize(nh));
        // An odd number of quarter turns swaps width and height; an even number keeps them.
        const bool odd = c.turns % 2 == 1;
        EXPECT_EQ(nw, odd ? h : w) << c.turns;
        EXPECT_EQ(nh, odd ? w : h) << c.turns;
        // The turned corners span the new box.
        const TLocation a = turned(at, c.turns), b = turned({at.X + w, at.Y - h}, c.turns);
        EXPECT_EQ(now, (TLocation{std::min(a.X, b.X), std::max(a.Y, b.Y)})) << c.turns;
        for (size_t i = 0; i < made.size(); ++i) {
            int32_t side = -1, d = -1;
            SCH_OK(made[i]->GetState_Side(side));
            SCH_OK(made[i]->GetState_DistanceFromTop(d));
            EXPECT_EQ(side, c.sides[i]) << c.turns << " entry " << i;
            // Comparing points rather than distances covers distances that have to be measured
            // from the other end. With one turn the top entry at 100 mil moves to the left side,
            // where its distance becomes 400 - 100 = 300.
            EXPECT_EQ(pointOf(now, nw, nh, side, d),
                      turned(pointOf(at, w, h, entries[i].side, entries[i].distance * kMil), c.turns))
                << c.turns << " entry " << i;
        }
    }
}

TEST_F(SchObject, ArcAnglesFollowTurnsAndMirrors) {
    struct Case {
        bool mirror;
        int32_t turns;
        double start, end;
    } cases[] = {{false, 1, 90, 180}, {false, 3, 270, 360}, {true, 0, 90, 180}, {false, 4, 0, 90}};
    for (const auto& c : cases) {
        ComPtr<ISch_Arc> arc = Make<ISch_Arc>(eSchArc);
        SCH_OK(arc->SetState_StartAngle(0));
        SCH_OK(arc->SetState_EndAngle(90));
        if (c.mirror) {
            SCH_OK(arc->Mirror({0, 0}));
        }
        if (c.turns) {
            SCH_OK(arc->RotateBy90({0, 0}, c.turns));
        }
        double start = -1, end = -1;
        SCH_OK(arc->GetState_StartAngle(start));
        SCH_OK(arc->GetState_EndAngle(end));
        EXPECT_DOUBLE_EQ(start, c.start) << c.turns << (c.mirror ? " mirrored" : "");
        EXPECT_DOUBLE_EQ(end, c.end) << c.turns << (c.mirror ? " mirrored" : "");
    }
}

TEST_F(SchObject, VerticesCountFromOneAndCarryTheLocation) {
    ComPtr<ISch_Wire> wire = Make<ISch_Wire>(eSchWire);
    SCH_OK(wire->SetState_VerticesCount(2));
    SCH_OK(wire->SetState_Vertex(1, {10 * kMil, 10 * kMil}));
    SCH_OK(wire->SetState_Vertex(2, {50 * kMil, 10 * kMil}));
    // The location of a wire is its first vertex, not a separate value.
    EXPECT_EQ(LocationOf(wire.get()), (TLocation{10 * kMil, 10 * kMil}));
    SCH_OK(wire->SetState_VerticesCount(3));
    TLocation v;
    SCH_OK(wire->GetState_Vertex(3, v));
    EXPECT_EQ(v, (TLocation{50 * kMil, 10 * kMil})) << "a new vertex starts at the last one";
    // With three vertices, 0 and 4 are the nearest indexes outside the range on either side.
    for (int32_t bad : {0, 4, -1}) {
        EXPECT_EQ(wire->GetState_Vertex(bad, v), E_UNEXPECTED) << bad;
        EXPECT_NE(TakeError().find("out of the range 1..3"), std::string::npos);
        EXPECT_EQ(wire->SetState_Vertex(bad, v), E_UNEXPECTED) << bad;
        TakeError();
    }
    EXPECT_EQ(wire->SetState_VerticesCount(-1), E_UNEXPECTED);
    TakeError();
    // Moving the location moves the whole wire.
    SCH_OK(wire->SetState_Location({0, 0}));
    SCH_OK(wire->GetState_Vertex(2, v));
    EXPECT_EQ(v, (TLocation{40 * kMil, 0}));
    TCoordRect box;
    SCH_OK(wire->GetState_BoundingRectangle(box));
    EXPECT_EQ(box, (TCoordRect{0, 0, 40 * kMil, 0}));
}

// Objects of a kind start from the same values; what one of them changes is
// its own, a value set back to the kind's reads, dumps and saves as if never
// changed, and an angle of -0 stays apart from the kind's 0.
TEST_F(SchObject, ObjectsOfAKindStartAlikeAndKeepOnlyTheirOwnChanges) {
    struct Case {
        const char* what;
        int32_t kind;
        std::function<void(ISch_BasicContainer*)> change;
        // Chooses whether the changed object's dump line must equal that of a new object or differ
        // from it.
        bool backToTheKinds;  // the change ends on the kind's own values
    };
    // The order is fixed by the indexes further down: case i owns the dump lines from 4 * i on.
    const Case cases[] = {
        {"wire vertices", eSchWire,
         [](ISch_BasicContainer* o) {
             ComPtr<ISch_Wire> w = ComPtr<ISch_BasicContainer>(o).as<ISch_Wire>();
             SCH_OK(w->SetState_VerticesCount(2));
             SCH_OK(w->SetState_Vertex(2, {30 * kMil, 0}));
         },
         false},
        {"arc angle of -0", eSchArc,
         [](ISch_BasicContainer* o) { SCH_OK(ComPtr<ISch_BasicContainer>(o).as<ISch_Arc>()->SetState_StartAngle(-0.0)); },
         false},
        {"pin name and back", eSchPin,
         [](ISch_BasicContainer* o) {
             ComPtr<ISch_Pin> pin = ComPtr<ISch_BasicContainer>(o).as<ISch_Pin>();
             SCH_OK(pin->SetState_Name(u"CLK"));
             SCH_OK(pin->SetState_PinLength(50 * kMil));
             SCH_OK(pin->SetState_Name(u""));
             // The case ends on the values a new pin has, so 30 mil here has to stay in step with
             // the default pin length.
             SCH_OK(pin->SetState_PinLength(30 * kMil));
         },
         true},
        {"rectangle turned four times", eSchRectangle,
         [](ISch_BasicContainer* o) {
             ComPtr<ISch_GraphicalObject> g = ComPtr<ISch_BasicContainer>(o).as<ISch_GraphicalObject>();
             // Four quarter turns about the same point add up to none, so the corners must come
             // back exactly.
             for (int i = 0; i < 4; ++i) SCH_OK(g->RotateBy90({0, 0}, 1));
         },
         true},
        {"port moved", eSchPort,
         [](ISch_BasicContainer* o) {
             SCH_OK(ComPtr<ISch_BasicContainer>(o).as<ISch_GraphicalObject>()->SetState_Location({5 * kMil, 7 * kMil}));
         },
         false},
    };
    const std::string path = Path("alike.SchDoc");
    ComPtr<ISch_Document> sheet = NewSheet(path);
    ASSERT_TRUE(sheet);
    // The dump line of each object, by its place on the sheet.
    auto lines = [&] {
        std::vector<std::string> v;
        std::istringstream in(Dump(path));
        std::string line;
        // Three lines come before the objects. Lines that start with a space are left out below,
        // so each object on the sheet counts as one entry.
        std::getline(in, line);
        std::getline(in, line);
        std::getline(in, line);  // the document's own line
        // Up to the junctions the wiring implies, listed after the objects.
        while (std::getline(in, line) && line.rfind("Implied junctions (", 0) != 0)
            if (line.rfind(' ', 0) != 0) v.push_back(line);
        return v;
    };
    for (const Case& c : cases) {
        ComPtr<ISch_BasicContainer> changed = Make<ISch_BasicContainer>(c.kind);
        ComPtr<ISch_BasicContainer> untouched = Make<ISch_BasicContainer>(c.kind);
        SCH_OK(sheet->AddSchObject(changed.get()));
        SCH_OK(sheet->AddSchObject(untouched.get()));
        // The change is made once both objects are on the sheet, so if they shared their values,
        // it would show in the untouched one.
        c.change(changed.get());
        // A copy is the changed object's, and changing the copy leaves it.
        ComPtr<ISch_BasicContainer> copy;
        // Copied after the change, so the copy starts from the changed values.
        SCH_OK(changed->Replicate(*copy.put()));
        SCH_OK(sheet->AddSchObject(copy.get()));
        // Marks the copy alone. The checks below look for this part number in the copy's line and
        // make sure that neither the original nor a new object shows it.
        SCH_OK(copy.as<ISch_GraphicalObject>()->SetState_OwnerPartId(3));
        ComPtr<ISch_BasicContainer> later = Make<ISch_BasicContainer>(c.kind);
        SCH_OK(sheet->AddSchObject(later.get()));

        const std::vector<std::string> l = lines();
        ASSERT_GE(l.size(), 4u) << c.what;
        // Each round adds four objects, so the last four lines are, in order, the changed one, the
        // untouched one, the copy and the later one.
        const std::string& a = l[l.size() - 4];
        const std::string& b = l[l.size() - 3];
        const std::string& copied = l[l.size() - 2];
        const std::string& fresh = l[l.size() - 1];
        EXPECT_EQ(b, fresh) << c.what << ": an untouched object and a later one start alike";
        if (c.backToTheKinds)
            EXPECT_EQ(a, fresh) << c.what;
        else
            EXPECT_NE(a, fresh) << c.what;
        EXPECT_NE(copied.find("OwnerPartId=3"), std::string::npos) << c.what << ": " << copied;
        EXPECT_EQ(a.find("OwnerPartId=3"), std::string::npos) << c.what << ": " << a;
        EXPECT_EQ(fresh.find("OwnerPartId=3"), std::string::npos) << c.what << ": " << fresh;
    }
    const std::vector<std::string> l = lines();
    // The wire's vertices and the arc's -0 are the changed objects' only.
    ASSERT_EQ(l.size(), 4 * std::size(cases));
    // Vertex 1 was never written and reads as the origin.
    EXPECT_NE(l[0].find("Vertices=[(0mil,0mil) (30mil,0mil)]"), std::string::npos) << l[0];
    EXPECT_NE(l[1].find("Vertices=[]"), std::string::npos) << l[1];
    // -0.0 == 0.0 is true in floating point, so a plain comparison with the kind's value would
    // drop the sign. The space at the end of the text keeps it from matching the start of a longer
    // number.
    EXPECT_NE(l[4].find("StartAngle=-0 "), std::string::npos) << l[4];
    EXPECT_NE(l[5].find("StartAngle=0 "), std::string::npos) << l[5];
    EXPECT_NE(l[16].find("Location=(5mil,7mil)"), std::string::npos) << l[16];

    // Saved and opened again in a fresh host, every object reads the same.
    const std::vector<std::string> before = lines();
    Save(path);
    Start();
    ASSERT_TRUE(OpenServerDocument(path));
    EXPECT_EQ(lines(), before);
}

TEST_F(SchObject, PinCoversItsLengthInItsDirection) {
    // No location is set, so each box starts at the origin and stretches 30 mil right, up, left or
    // down for orientations 0 to 3, with no thickness across.
    struct Case {
        int32_t orientation;
        TCoordRect box;
    } cases[] = {{0, {0, 0, 30 * kMil, 0}},
                 {1, {0, 0, 0, 30 * kMil}},
                 {2, {-30 * kMil, 0, 0, 0}},
                 {3, {0, -30 * kMil, 0, 0}}};
    for (const auto& c : cases) {
        ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
        SCH_OK(pin->SetState_PinLength(30 * kMil));
        SCH_OK(pin->SetState_Orientation(c.orientation));
        TCoordRect box;
        SCH_OK(pin->GetState_BoundingRectangle(box));
        EXPECT_EQ(box, c.box) << c.orientation;
    }
}

TEST_F(SchObject, LabelCoversItsTextByJustification) {
    ComPtr<ISch_Label> left = Make<ISch_Label>(eSchLabel);
    SCH_OK(left->SetState_Text(u"NET"));
    TCoordRect l;
    // The default label starts at the origin, so its Right and Top are the width and height of the
    // text. The cases below are built from these measured values and do not depend on exact font
    // sizes.
    SCH_OK(left->GetState_BoundingRectangle(l));
    EXPECT_EQ(l.Left, 0);
    EXPECT_EQ(l.Bottom, 0);
    EXPECT_GT(l.Right, 0);
    EXPECT_GT(l.Top, 0);
    struct Case {
        int32_t justification;
        int32_t left, bottom;
    } cases[] = {{2, -l.Right, 0}, {8, -l.Right, -l.Top}, {4, -l.Right / 2, -l.Top / 2}, {6, 0, -l.Top}};
    for (const auto& c : cases) {
        ComPtr<ISch_Label> label = Make<ISch_Label>(eSchLabel);
        SCH_OK(label->SetState_Text(u"NET"));
        SCH_OK(label->SetState_Justification(c.justification));
        TCoordRect box;
        SCH_OK(label->GetState_BoundingRectangle(box));
        EXPECT_EQ(box.Left, c.left) << c.justification;
        EXPECT_EQ(box.Bottom, c.bottom) << c.justification;
        EXPECT_EQ(box.Right - box.Left, l.Right) << c.justification;
    }
    ComPtr<ISch_Label> up = Make<ISch_Label>(eSchLabel);
    SCH_OK(up->SetState_Text(u"NET"));
    SCH_OK(up->SetState_Orientation(1));
    TCoordRect box;
    SCH_OK(up->GetState_BoundingRectangle(box));
    // Turned by a quarter, the text's width is measured along y, so the height of this box must
    // equal the width of the unturned one.
    EXPECT_EQ(box.Top - box.Bottom, l.Right) << "a turned text runs upwards";
}

TEST_F(SchObject, ComponentCoversWhatItHolds) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Rectangle> body = Make<ISch_Rectangle>(eSchRectangle);
    SCH_OK(body->SetState_Location({0, 0}));
    SCH_OK(body->SetState_Corner({100 * kMil, 50 * kMil}));
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Location({100 * kMil, 20 * kMil}));
    SCH_OK(pin->SetState_PinLength(30 * kMil));
    SCH_OK(c->AddSchObject(body.get()));
    SCH_OK(c->AddSchObject(pin.get()));
    TCoordRect box;
    SCH_OK(c->GetState_BoundingRectangle(box));
    // The pin sticks out past the body: it starts at 100 mil and is 30 mil long, while the body
    // alone sets the top at 50 mil.
    EXPECT_EQ(box.Right, 130 * kMil);
    EXPECT_EQ(box.Top, 50 * kMil);
    EXPECT_LE(box.Left, 0);
}

TEST_F(SchObject, AliasesAreKeptOnceIgnoringCase) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    SCH_OK(c->AddAlias(u"7400"));
    SCH_OK(c->AddAlias(u"74LS00"));
    // Differs from the alias before it in case only. The call still succeeds, but nothing is added
    // and the first spelling stays.
    SCH_OK(c->AddAlias(u"74ls00"));
    int32_t count = 0;
    SCH_OK(c->GetState_AliasCount(count));
    EXPECT_EQ(count, 2);
    WideString alias;
    // Aliases count from zero, unlike the vertices of a wire, so 1 is the second alias and 2 is
    // already past the end.
    SCH_OK(c->GetState_Alias(1, alias));
    EXPECT_EQ(alias, u"74LS00");
    EXPECT_EQ(c->GetState_Alias(2, alias), E_UNEXPECTED);
    TakeError();
}

TEST_F(SchObject, ReplicateGivesAFreeDeepCopy) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    SCH_OK(c->SetState_LibReference(u"NAND"));
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(pin->SetState_Name(u"A"));
    SCH_OK(c->AddSchObject(pin.get()));
    ComPtr<ISch_Document> sheet = NewSheet(Path("r.SchDoc"));
    SCH_OK(sheet->AddSchObject(c.get()));

    ComPtr<ISch_BasicContainer> copy;
    SCH_OK(c->Replicate(*copy.put()));
    ComPtr<ISch_Component> twin = copy.as<ISch_Component>();
    ASSERT_TRUE(twin);
    ComPtr<ISch_BasicContainer> container;
    SCH_OK(twin->GetState_Container(*container.put()));
    // The original lies on a sheet, but the copy belongs to no container until it is added to one.
    EXPECT_FALSE(container);
    // Renamed after the copy was made: if the copy shared the original's pin, the read below would
    // give B instead of A.
    SCH_OK(pin->SetState_Name(u"B"));
    ComPtr<ISch_Iterator> it;
    SCH_OK(twin->SchIterator_Create(*it.put()));
    SCH_OK(it->AddObjectKindFilter(MkSet({eSchPin})));
    ComPtr<ISch_BasicContainer> first;
    SCH_OK(it->FirstSchObject(*first.put()));
    ASSERT_TRUE(first);
    WideString name;
    SCH_OK(first.as<ISch_Pin>()->GetState_Name(name));
    EXPECT_EQ(name, u"A");
    ComPtr<ISch_BasicContainer> none;
    EXPECT_EQ(sheet->Replicate(*none.put()), E_UNEXPECTED) << "documents are not replicated";
    TakeError();
}

}  // namespace

namespace {

// Library importers fix a component's fields and complete its part; both
// are kept on the objects (and so in dumps and files).
TEST_F(SchObject, AComponentKeepsItsFixedFieldsAndWhetherItsPartWasCompleted) {
    ComPtr<ISch_Component> component = Make<ISch_Component>(eSchComponent);
    // Starts as true, so the check for false passes only if the getter writes the value.
    bool flag = true;
    SCH_EXPECT_OK(component->GetState_FieldsLocked(flag));
    EXPECT_FALSE(flag);
    SCH_OK(component->SetState_FieldsLocked(true));
    SCH_EXPECT_OK(component->GetState_FieldsLocked(flag));
    EXPECT_TRUE(flag);
    ISch_Designator* raw = nullptr;
    SCH_EXPECT_OK(component->GetState_SchDesignator(raw));
    ComPtr<ISch_Designator> designator = ComPtr<ISch_Designator>::attach(raw);
    // The component has a designator from the start; none is added here.
    ASSERT_TRUE(designator);
    SCH_OK(designator->SetState_Locked(true));
    SCH_EXPECT_OK(designator->GetState_Locked(flag));
    EXPECT_TRUE(flag);
    // The completion itself shows in dumps (PartUpdated=True), which the
    // library import's command test reads back.
    SCH_OK(component->UpdatePart());
}

}  // namespace
