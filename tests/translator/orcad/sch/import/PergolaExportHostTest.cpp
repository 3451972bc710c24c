// The library exporter on a host's schematic server: host libraries built
// object by object, exported into a record design in memory.
#include <gtest/gtest.h>

#include <fstream>

#include "FontTableManager.h"
#include "PageNameManager.h"
#include "PergolaTestHelper.h"
#include "RT_DocumentUtils.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "SchUtil.h"

namespace {

using fwtest::Fetch;

// Host coordinates run at 10000 to the mil, and one record unit is 100000 of them, ten mils. So
// 100 * kMil is 1000000 and comes out as 10 in the records.
constexpr int32_t kMil = 10000;

// Gives the corner points of a polyline in stored order. A graphic of another type, or a null one,
// gives an empty list, so a comparison with expected points fails instead of crashing.
std::vector<std::pair<int, int>> Vertices(TDboGraphicInstance* g) {
    std::vector<std::pair<int, int>> points;
    auto* line = dynamic_cast<TDboPolyLine*>(g);
    if (!line) return points;
    for (int i = 0; i < line->Vertices.GetCount(); ++i)
        points.push_back({line->Vertices.GetVertex(i)->X, line->Vertices.GetVertex(i)->Y});
    return points;
}

TEST(PergolaIeeeSymbols, ShapesAreDrawnAtTheLocationAndTurned) {
    TDboDesign design("ieee.OLB");
    // Integer division cuts towards zero, which the third case below relies on: 1099999 gives 10,
    // and -50000 gives 0 rather than -1 or 1. Y also changes sign, since host Y grows upwards and
    // record Y downwards.
    auto toX = [](int32_t x) { return x / 100000; };
    auto toY = [](int32_t y) { return -(y / 100000); };
    using Points = std::vector<std::pair<int, int>>;
    // The first two cases draw one symbol at the same spot, plain and turned once. A turn takes an
    // offset (dx, dy) from the location to (dy, -dx): the corner (18, -24) is (8, -4) from (10,
    // -20), becomes (-4, -8) and so lands on (6, -28). The location itself stays put.
    const struct {
        int kind;
        TLocation at;
        int orientation;
        Points points;
    } cases[] = {
        {11, {1000000, 2000000}, 0, {{10, -20}, {18, -24}, {10, -28}, {10, -20}}},
        {11, {1000000, 2000000}, 1, {{10, -20}, {6, -28}, {2, -20}, {10, -20}}},
        // Not multiples of a record unit: truncated before the turn.
        {17, {1099999, -50000}, 0, {{10, -5}, {22, 0}}},
        {33, {0, 0}, 0, {{0, 0}, {-6, -2}, {-6, 2}}},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so that the count of 1 speaks for this symbol alone.
        TDboGraphicInstanceList list(&design);
        DrawIeeeSymbol(&design, list, c.kind, c.at, c.orientation, toX, toY);
        ASSERT_EQ(list.GetCount(), 1) << c.kind;
        EXPECT_EQ(list.GetGraphic(0)->ID, 45);
        EXPECT_EQ(Vertices(list.GetGraphic(0)), c.points) << c.kind << " turned " << c.orientation;
    }
    // Kinds without a drawing, on both sides of the drawn range, must leave the list empty rather
    // than add a blank record or throw.
    for (int kind : {0, 35, -1}) {
        TDboGraphicInstanceList list(&design);
        DrawIeeeSymbol(&design, list, kind, {0, 0}, 0, toX, toY);
        EXPECT_EQ(list.GetCount(), 0) << kind;
    }
    // A circle in two arcs with one box; the second starts at 181 degrees.
    TDboGraphicInstanceList circle(&design);
    DrawIeeeSymbol(&design, circle, 1, {0, 0}, 0, toX, toY);
    ASSERT_EQ(circle.GetCount(), 2);
    auto* a = dynamic_cast<TDboArc*>(circle.GetGraphic(0));
    auto* b = dynamic_cast<TDboArc*>(circle.GetGraphic(1));
    // Both casts have to succeed before the fields are read; the fatal check ends the test here
    // otherwise.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ID, 42);
    // Each half carries the box of the whole circle, not of its own arc. Two different boxes would
    // be arcs of two different circles.
    EXPECT_EQ((std::vector<int>{a->BoundBoxLeft, a->BoundBoxTop, a->BoundBoxRight, a->BoundBoxBott}),
              (std::vector<int>{b->BoundBoxLeft, b->BoundBoxTop, b->BoundBoxRight, b->BoundBoxBott}));
    // The box is 6 wide, so the radius is 3, the figure behind both start points below.
    EXPECT_EQ(a->BoundBoxRight - a->BoundBoxLeft, 6);
    EXPECT_EQ(a->AStartX, 3);
    EXPECT_EQ(b->AStartX, -2);  // 3 cos 181 = -2.9995, truncated
}

// Fixture for library tests. A test fills library_ through Component() and Add(), calls Export()
// to turn the open library into a new design, and reads the records back, mostly through Normal().
class PergolaExportOnHost : public pgtest::SchHost {
protected:
    void SetUp() override {
        pgtest::SchHost::SetUp();
        // The font table is reached through a global accessor, so it is emptied here to keep fonts
        // of an earlier test out of this one.
        InitFontTableManager();
        FontTableManager().Clear();
        ComPtr<IServerDocument> made;
        path_ = work_ + "parts.SchLib";
        OpenOrCreateDocument(path_, "SCHLIB", "BINARY", made, true);
        // The typed host document is fetched by path from the schematic server, then asked for its
        // library interface. The document must be open by now, which is why the call above comes
        // first.
        library_ = Fetch<ISch_Document>(
                       [&](ISch_Document*& d) { return server_->GetSchDocumentByPath(AnsiToWide(path_), d); })
                       .as<ISch_Lib>();
        ASSERT_TRUE(library_);
        // The component a new library starts with is removed, so that counts of exported parts
        // cover just what the test itself adds.
        DeleteComponentFromLibrary(library_.get(), "Component_1");
    }
    void TearDown() override {
        // The reference to the library is let go before the base class takes the host down; the
        // other order would release a host object after its host.
        library_ = nullptr;
        pgtest::SchHost::TearDown();
    }
    ComPtr<ISch_Component> Component(const char* name) { return CreateLibraryComponent(library_.get(), name); }
    // Makes a host object of the given kind and hangs it on the component. T has to be the
    // interface that belongs to that kind. The object is attached while still at its defaults, and
    // the test sets its state afterwards through the returned pointer.
    template <class T>
    ComPtr<T> Add(ISch_Component* component, int32_t kind) {
        ComPtr<T> object = Make<T>(kind);
        EXPECT_TRUE(object) << kind;
        component->AddSchObject(object.get());
        return object;
    }
    // Runs the exporter over the library at path_ into a new design and hands that design to the
    // caller. The exporter holds a plain pointer to the design, so the design is created first and
    // outlives it. The library is left as it was, which lets a test export it more than once.
    std::unique_ptr<TDboDesign> Export(bool hollowRectangles = true) {
        auto design = std::make_unique<TDboDesign>(work_ + "out.OLB");
        TSCHLibraryExporter exporter(design.get(), path_);
        EXPECT_TRUE(exporter.HasLibrary());
        exporter.SetExportHollowRectangles(hollowRectangles);
        exporter.Export();
        return design;
    }
    // Finds the first view of a component's first package, which is the Normal view when there are
    // several. The conditions are tested from left to right, so no list is indexed while empty; an
    // unknown name or a missing package or view gives null, and callers assert on that.
    static TDboLibView* Normal(TDboDesign& d, const char* name) {
        TDboLibComponent* c = d.FindComponent(name);
        return c && c->Packages.GetCount() && c->Packages.Get(0)->Views.GetCount() ? c->Packages.Get(0)->Views.GetView(0)
                                                                                  : nullptr;
    }

    std::string path_;
    ComPtr<ISch_Lib> library_;
};

TEST_F(PergolaExportOnHost, DrawingObjectsBecomeTheirRecords) {
    ComPtr<ISch_Component> c = Component("SHAPES");
    auto arc = Add<ISch_Arc>(c.get(), eSchArc);
    arc->SetState_Location({0, 0});
    arc->SetState_Radius(100 * kMil);
    // From 10 to 370 degrees is a sweep of 360, so this arc closes on itself although its start
    // and end angles differ.
    arc->SetState_StartAngle(10);
    arc->SetState_EndAngle(370);
    auto pie = Add<ISch_Pie>(c.get(), eSchPie);
    pie->SetState_Location({0, 0});
    pie->SetState_Radius(100 * kMil);
    pie->SetState_StartAngle(0);
    pie->SetState_EndAngle(90);
    pie->SetState_IsSolid(true);
    auto solid = Add<ISch_Rectangle>(c.get(), eSchRectangle);
    solid->SetState_Location({0, -100 * kMil});
    solid->SetState_Corner({100 * kMil, 0});
    solid->SetState_IsSolid(true);
    // A solid rectangle with a white area is the one object here that the hollow rectangle option
    // affects. The rounded one below is solid too, but gets no area colour from the test.
    solid->SetState_AreaColor(0xFFFFFF);
    auto rounded = Add<ISch_RoundRectangle>(c.get(), eSchRoundRectangle);
    rounded->SetState_Location({0, -100 * kMil});
    rounded->SetState_Corner({100 * kMil, 0});
    rounded->SetState_IsSolid(true);

    // The same library is exported with the option on and off; everything but the plain
    // rectangle's fill must come out the same both times.
    for (bool hollow : {true, false}) {
        std::unique_ptr<TDboDesign> d = Export(hollow);
        TDboLibView* view = Normal(*d, "SHAPES");
        ASSERT_TRUE(view);
        // Records follow the order in which the objects were added, so the indexes 0 to 3 below
        // are arc, pie, rectangle and round rectangle.
        ASSERT_EQ(view->Graphics.GetCount(), 4);
        // An arc of a full turn is an ellipse.
        auto* ellipse = dynamic_cast<TDboEllipse*>(view->Graphics.GetGraphic(0));
        ASSERT_TRUE(ellipse);
        EXPECT_EQ(ellipse->ID, 43);
        // A radius of 100 mil is 10 record units, hence a box 20 wide.
        EXPECT_EQ(ellipse->BoundBoxRight - ellipse->BoundBoxLeft, 20);
        auto* filled = dynamic_cast<TDboFilledGraphic*>(view->Graphics.GetGraphic(1));
        ASSERT_TRUE(filled);
        // The quarter pie has no record of its own kind: its curve is broken into points and kept
        // as a filled shape of 33 vertices.
        EXPECT_EQ(filled->Vertices.GetCount(), 33);
        EXPECT_EQ(filled->FillStyle, 0);
        auto* box = dynamic_cast<TDboBox*>(view->Graphics.GetGraphic(2));
        ASSERT_TRUE(box);
        // With the option on, the white rectangle gets style 1; with it off, it keeps the 0 that
        // the solid pie has as well.
        EXPECT_EQ(box->FillStyle, hollow ? 1 : 0) << hollow;
        EXPECT_EQ(box->GetColor(), 47);
        auto* round = dynamic_cast<TDboBox*>(view->Graphics.GetGraphic(3));
        ASSERT_TRUE(round);
        EXPECT_EQ(round->FillStyle, 0) << hollow;
    }
}

TEST_F(PergolaExportOnHost, TheBodyIsPlacedFromItsTopLeftCornerWithItsIeeeSymbols) {
    ComPtr<ISch_Component> c = Component("BODY");
    auto line = Add<ISch_Line>(c.get(), eSchLine);
    // The line spans the body from (-100, -50) to (300, 150) mil, so the top-left corner, the
    // origin of the record, lies at (-100, 150).
    line->SetState_Location({-100 * kMil, -50 * kMil});
    line->SetState_Corner({300 * kMil, 150 * kMil});
    auto symbol = Add<ISch_Symbol>(c.get(), eSchIeeeSymbol);
    symbol->SetState_Symbol(11);
    symbol->SetState_Location({0, 50 * kMil});
    std::unique_ptr<TDboDesign> d = Export();
    TDboLibView* view = Normal(*d, "BODY");
    ASSERT_TRUE(view);
    // Width is 300 + 100 = 400 mil, or 40 units, and height 150 + 50 = 200 mil, or 20 units.
    EXPECT_EQ(view->Right, 40);
    EXPECT_EQ(view->Bottom, 20);
    ASSERT_EQ(view->Graphics.GetCount(), 2);
    auto* l = dynamic_cast<TDboLine*>(view->Graphics.GetGraphic(0));
    ASSERT_TRUE(l);
    // The start is at the left edge, 200 mil below the top, giving (0, 20); the end is 400 mil to
    // the right on the top edge, giving (40, 0).
    EXPECT_EQ((std::vector<int>{l->LStartX, l->LStartY, l->LEndX, l->LEndY}), (std::vector<int>{0, 20, 40, 0}));
    // The IEEE symbol moves with the body: (0, 50 mil) is 10 right of and 10 below its top-left corner.
    EXPECT_EQ(Vertices(view->Graphics.GetGraphic(1)),
              (std::vector<std::pair<int, int>>{{10, 10}, {18, 6}, {10, 2}, {10, 10}}));
}

TEST_F(PergolaExportOnHost, SymbolsModesAndParts) {
    ComPtr<ISch_Component> power = Component("VCC_ARROW");
    // This parameter sends a component to the design's symbols instead of its parts. The two
    // symbols here spell the value "true" and "True", and both must count.
    AddComponentParameter(power.get(), "IsSymbol", "true");
    // The symbol type becomes the record's ID, 33 below. TITLE leaves the parameter out and is
    // expected with 64.
    AddComponentParameter(power.get(), "SymbolType", "33");
    // A body away from the origin: the box is its own width and height.
    auto arrow = Add<ISch_Line>(power.get(), eSchLine);
    // From (100, 100) to (300, 200) mil the body is 200 by 100 mil, so 20 by 10 units. Measuring
    // from the origin would give 30 by 20.
    arrow->SetState_Location({100 * kMil, 100 * kMil});
    arrow->SetState_Corner({300 * kMil, 200 * kMil});
    ComPtr<ISch_Component> title = Component("TITLE");
    AddComponentParameter(title.get(), "IsSymbol", "True");
    ComPtr<ISch_Component> modes = Component("MODES");
    // Three display modes, of which two have a place as views, Normal and Convert; the third one
    // is dropped.
    modes->SetState_DisplayModeCount(3);
    ComPtr<ISch_Component> quad = Component("QUAD");
    // Three parts on top of the one a new component has make four, exported as four packages.
    for (int i = 0; i < 3; ++i) AddComponentPart(quad.get());
    quad->SetState_CurrentPartID(1);
    std::unique_ptr<TDboDesign> d = Export();
    ASSERT_EQ(d->GetSymbolCount(), 2);
    EXPECT_EQ(d->GetSymbol(0)->ViewName, "VCC_ARROW");
    EXPECT_EQ(d->GetSymbol(0)->ID, 33);
    EXPECT_EQ(d->GetSymbol(0)->Right, 20);
    EXPECT_EQ(d->GetSymbol(0)->Bottom, 10);
    EXPECT_EQ(d->GetSymbol(1)->ViewName, "TITLE");
    EXPECT_EQ(d->GetSymbol(1)->ID, 64);
    // A symbol must not turn up a second time among the parts.
    EXPECT_FALSE(d->FindComponent("VCC_ARROW"));
    TDboLibComponent* m = d->FindComponent("MODES");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->Packages.Get(0)->Views.GetCount(), 2);
    EXPECT_EQ(m->Packages.Get(0)->Views.GetView(0)->ViewName, "MODES.Normal");
    EXPECT_EQ(m->Packages.Get(0)->Views.GetView(1)->ViewName, "MODES.Convert");
    TDboLibComponent* q = d->FindComponent("QUAD");
    ASSERT_TRUE(q);
    ASSERT_EQ(q->Packages.GetCount(), 4);
    // Packages are named by the component and a part letter: index 3 is the fourth part, so "D" is
    // appended to "QUAD".
    EXPECT_EQ(q->Packages.Get(3)->Name, "QUADD");
    EXPECT_EQ(q->PartInfo->Parts.Get(3)->PartNumber, "D");
}

TEST_F(PergolaExportOnHost, TextsAndPicturesKeepTheirBoxes) {
    ComPtr<ISch_Component> c = Component("TEXTS");
    auto frame = Add<ISch_TextFrame>(c.get(), eSchTextFrame);
    // The frame is 400 by 200 mil, which is the 40 by 20 box expected below.
    frame->SetState_Location({0, -200 * kMil});
    frame->SetState_Corner({400 * kMil, 0});
    frame->SetState_Text(u"A\r\nB");
    auto label = Add<ISch_Label>(c.get(), eSchLabel);
    label->SetState_Location({100 * kMil, -100 * kMil});
    label->SetState_Text(u"NOTE");
    // A 1 by 1 pixel bitmap file.
    const std::string bmp = work_ + "dot.bmp";
    {
        const unsigned char file[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                      0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 255, 0};
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the export opens it. Binary mode keeps the bytes from being
        // changed as line ends.
        std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(file), sizeof file);
    }
    auto image = Add<ISch_Image>(c.get(), eSchImage);
    image->SetState_Location({0, -200 * kMil});
    image->SetState_Corner({100 * kMil, 0});
    image->SetState_FileName(AnsiToWide(bmp));
    auto missing = Add<ISch_Image>(c.get(), eSchImage);
    // No file of this name is written, so this image stands for a picture that cannot be loaded.
    missing->SetState_FileName(AnsiToWide(work_ + "gone.bmp"));
    std::unique_ptr<TDboDesign> d = Export();
    TDboLibView* view = Normal(*d, "TEXTS");
    ASSERT_TRUE(view);
    // The missing picture gives no record.
    ASSERT_EQ(view->Graphics.GetCount(), 3);
    auto* text = dynamic_cast<TDboCommentText*>(view->Graphics.GetGraphic(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->BoundBoxRight - text->BoundBoxLeft, 40);
    EXPECT_EQ(text->BoundBoxBott - text->BoundBoxTop, 20);
    // The line break inside the frame's text has to survive as it was set.
    EXPECT_EQ(text->Txt, "A\r\nB");
    auto* note = dynamic_cast<TDboCommentText*>(view->Graphics.GetGraphic(1));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Txt, "NOTE");
    // Right and bottom once, not doubled: the box is the label's own size.
    TCoordRect box;
    // The label's size depends on the font, so the expected box is asked of the host instead of
    // being written down as numbers. One unit of play covers the rounding of the two edges. Host Y
    // grows upwards, hence top minus bottom.
    label->GetState_BoundingRectangle(box);
    EXPECT_NEAR(note->BoundBoxRight - note->BoundBoxLeft, (box.Right - box.Left) / 100000, 1);
    EXPECT_NEAR(note->BoundBoxBott - note->BoundBoxTop, (box.Top - box.Bottom) / 100000, 1);
    EXPECT_EQ(note->TxtLocationX, note->BoundBoxLeft);
    auto* picture = dynamic_cast<TDboBitmap*>(view->Graphics.GetGraphic(2));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->BmpLen, 44);
    EXPECT_EQ(picture->Width, 1);
    EXPECT_EQ(picture->Height, 1);
}

// What a Capture library cannot hold is named in the export's log, object
// by object; what it can, footprints and pin maps, goes out.
TEST_F(PergolaExportOnHost, WhatALibraryCannotHoldIsNamedInTheLog) {
    // The log is shared and would still hold lines of earlier exports, which could satisfy the
    // checks below by mistake.
    ExportLog().Clear();
    ComPtr<ISch_Component> c = Component("ODD");
    // Each object from here on has one feature that gets its own line in the log: the third mode,
    // an area colour, the round corners, the pie, the curve, the justification, the pin without
    // length and its swap group.
    c->SetState_DisplayModeCount(3);
    auto rounded = Add<ISch_RoundRectangle>(c.get(), eSchRoundRectangle);
    rounded->SetState_Location({0, -100 * kMil});
    rounded->SetState_Corner({100 * kMil, 0});
    rounded->SetState_AreaColor(0x123456);
    auto pie = Add<ISch_Pie>(c.get(), eSchPie);
    pie->SetState_Radius(50 * kMil);
    pie->SetState_EndAngle(90);
    auto bezier = Add<ISch_Bezier>(c.get(), eSchBezier);
    auto label = Add<ISch_Label>(c.get(), eSchLabel);
    label->SetState_Text(u"MID");
    label->SetState_Justification(4);
    auto pin = Add<ISch_Pin>(c.get(), eSchPin);
    pin->SetState_Designator(u"7");
    pin->SetState_PinLength(0);
    pin->SetState_SwapId_Gate(u"1");
    // Two footprints with the same pin map, added in this order, which decides their property
    // numbers later on. The map names pin 7, the pin made above.
    for (const char* name : {"SO8", "DIP8"}) {
        auto footprint = Add<ISch_Implementation>(c.get(), eSchImplementation);
        footprint->SetState_ModelType(u"PCBLIB");
        footprint->SetState_ModelName(AnsiToWide(name));
        footprint->SetState_MapAsString(u"(7:A)");
    }
    // A model of a kind other than a footprint is logged by name and kind and not exported.
    auto model = Add<ISch_Implementation>(c.get(), eSchImplementation);
    model->SetState_ModelType(u"SIM");
    model->SetState_ModelName(u"OPAMP");
    AddComponentParameter(c.get(), "Value", "10k");
    // A second component under a name already in use; the design must end up with one "ODD", and
    // the log has to say so.
    Component("ODD");
    std::unique_ptr<TDboDesign> d = Export();
    const std::vector<AnsiString>& lines = ExportLog().Lines();
    // Joins the log into one text, so that each expected line is looked up anywhere in it: neither
    // order nor additional lines matter, and a failure can print the whole log.
    const std::string log = [&] {
        std::string text;
        for (const AnsiString& l : lines) text += l + "\n";
        return text;
    }();
    for (const char* line :
         {"Part ODD: display mode 3 not written", "Part ODD: drawing colour 0x123456 not written",
          "Part ODD: a round rectangle written as a rectangle", "Part ODD: a pie written as a filled polygon",
          "Part ODD: a bezier curve written as the polyline of its control points",
          "Part ODD: justification 4 of a label not written", "Part ODD: pin 7 has no length",
          "Part ODD: pin swap groups not written", "Part ODD: model \"OPAMP\" of kind SIM not written",
          "Part ODD: a second component of that name not written"})
        EXPECT_TRUE(pgtest::Contains(log, line)) << line << "\n" << log;
    // Both footprints with their maps; none of them current.
    TDboLibComponent* odd = d->FindComponent("ODD");
    ASSERT_TRUE(odd);
    ASSERT_EQ(d->GetComponentCount(), 1);
    const TDboLibPartInfo& info = *odd->PartInfo;
    // With neither footprint marked as current, the part's own footprint field is expected to hold
    // the one added last.
    EXPECT_EQ(info.CompFootprint, "DIP8");
    ASSERT_TRUE(info.FindProperty("Quorin-Footprint0"));
    // Numbering starts at 0 and follows the order of adding, so SO8 is 0 and DIP8 is 1, and a pin
    // map carries the number of its footprint.
    EXPECT_EQ(info.FindProperty("Quorin-Footprint0")->GetValue(), "SO8");
    ASSERT_TRUE(info.FindProperty("Quorin-Footprint1"));
    EXPECT_EQ(info.FindProperty("Quorin-Footprint1")->GetValue(), "DIP8");
    ASSERT_TRUE(info.FindProperty("Quorin-PinMap1"));
    EXPECT_EQ(info.FindProperty("Quorin-PinMap1")->GetValue(), "(7:A)");
    // The property is expected to exist even when no footprint is current; it is then empty.
    ASSERT_TRUE(info.FindProperty("Quorin-CurrentFootprint"));
    EXPECT_EQ(info.FindProperty("Quorin-CurrentFootprint")->GetValue(), "");
    // The value a comment stands for goes out as the part's value.
    TDboLibView* view = Normal(*d, "ODD");
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->FindProperty("Value"));
    EXPECT_EQ(view->FindProperty("Value")->GetValue(), "10k");
}

// Parts are told apart by a single letter, so 26 is the limit. The 26 added here make 27 with the
// first one, one more than fits, and the export must throw rather than write a part without a
// letter.
TEST_F(PergolaExportOnHost, MoreThanTwentySixPartsAreRefused) {
    ComPtr<ISch_Component> many = Component("MANY");
    for (int i = 0; i < 26; ++i) AddComponentPart(many.get());
    auto design = std::make_unique<TDboDesign>(work_ + "out.OLB");
    // The exporter is built by hand here so that EXPECT_THROW encloses nothing but the export call
    // itself.
    TSCHLibraryExporter exporter(design.get(), path_);
    EXPECT_THROW(exporter.Export(), Exception);
}

}  // namespace

namespace {

// Fixture for sheet tests. A test usually exports the empty sheet first to learn the page
// geometry, turns record points into host points with Host(), places its objects there, then
// exports again into a second design and compares the records with the points it began with.
class PergolaSheetExportOnHost : public pgtest::SchHost {
protected:
    void SetUp() override {
        pgtest::SchHost::SetUp();
        InitFontTableManager();
        ComPtr<IServerDocument> made;
        const std::string path = work_ + "sheet.SchDoc";
        OpenOrCreateDocument(path, "SCH", "BINARY", made, true);
        sheet_ = Fetch<ISch_Document>(
            [&](ISch_Document*& d) { return server_->GetSchDocumentByPath(AnsiToWide(path), d); });
        ASSERT_TRUE(sheet_);
    }
    void TearDown() override {
        // As in the library fixture, the sheet is released before the host goes down.
        sheet_ = nullptr;
        pgtest::SchHost::TearDown();
    }
    template <class T>
    ComPtr<T> Add(int32_t kind) {
        ComPtr<T> object = Make<T>(kind);
        EXPECT_TRUE(object) << kind;
        sheet_->AddSchObject(object.get());
        return object;
    }
    // Adds a wire through the given points. The vertex count is set first, so that the vertices
    // exist when they are filled in; the host numbers them from 1, hence the i + 1.
    ComPtr<ISch_Wire> Wire(const std::vector<TLocation>& points) {
        auto wire = Add<ISch_Wire>(eSchWire);
        wire->SetState_VerticesCount(static_cast<int32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) wire->SetState_Vertex(static_cast<int32_t>(i + 1), points[i]);
        return wire;
    }
    // The page the sheet becomes (owned by the design's view).
    TDboPage& Export(TDboDesign& design) {
        auto* page = new TDboPage(&design);
        auto* view = new TDboViewDirEntry(&design);
        view->Schematics.AddPage(page);
        design.AddView(view);
        TSCHSheetExporter(&design, page, names_, sheet_.get()).Export();
        return *page;
    }
    // A record point of the page in host units.
    static TLocation Host(TDboPage& page, int x, int y) {
        return {x * 100000 + page.GridHorWidth * 10000, ((page.Height - page.GridVertWidth) / 10 - y) * 100000};
    }

    ComPtr<ISch_Document> sheet_;
    // Shared by all exports within one test, while the pages and designs are new or passed in.
    TPageNameManager names_;
};

TEST_F(PergolaSheetExportOnHost, AWireThroughAJunctionIsCutThere) {
    // The page geometry comes from the sheet: an export of the empty sheet gives it.
    TDboDesign design("sheet.DSN");
    TDboPage& empty = Export(design);
    // All three points are on one horizontal line, with the junction in the middle of the single
    // wire from a to b.
    const TLocation a = Host(empty, 10, 30), mid = Host(empty, 30, 30), b = Host(empty, 50, 30);
    Wire({a, b});
    auto junction = Add<ISch_Junction>(eSchJunction);
    junction->SetState_Location(mid);
    // A design of its own keeps the empty page of the first export out of the counts.
    TDboDesign second("sheet2.DSN");
    TDboPage& page = Export(second);
    EXPECT_EQ(page.PageName, "sheet.SchDoc");
    ASSERT_EQ(page.WiresAndBuses.GetCount(), 2);
    TDboWireBus* left = page.WiresAndBuses.GetWireBus(0);
    TDboWireBus* right = page.WiresAndBuses.GetWireBus(1);
    EXPECT_EQ((std::vector<int>{left->StartX, left->StartY, left->EndX, left->EndY}),
              (std::vector<int>{10, 30, 30, 30}));
    EXPECT_EQ((std::vector<int>{right->StartX, right->StartY, right->EndX, right->EndY}),
              (std::vector<int>{30, 30, 50, 30}));
    // The flag tells which end touches the junction: 0x02 for the left piece, which ends there,
    // and 0x01 for the right piece, which starts there.
    EXPECT_EQ(left->Junction, 0x02);
    EXPECT_EQ(right->Junction, 0x01);
    // No net label is on the sheet, so the wire has no name to refer to.
    EXPECT_EQ(left->NetName, -1);
    // One wire net per Capture wire written.
    EXPECT_EQ(page.WireNets.GetCount(), 2);
}

TEST_F(PergolaSheetExportOnHost, APartOnItsSecondPartNamesItsViewAndReference) {
    TDboDesign design("sheet.DSN");
    TDboPage& geometry = Export(design);
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    c->SetState_LibReference(u"GATE");
    c->SetState_PartCount(2);
    // The host counts parts from 1, so this is the second one: letter "B" in the view name and
    // reference, but 1 in PartNo, which counts from 0.
    c->SetState_CurrentPartID(2);
    c->SetState_Location(Host(geometry, 100, 100));
    sheet_->AddSchObject(c.get());
    // Designator and comment are objects the component already has; they are fetched and filled
    // rather than added.
    Fetch<ISch_Designator>([&](ISch_Designator*& d) { return c->GetState_SchDesignator(d); })->SetState_Text(u"U1");
    Fetch<ISch_Parameter>([&](ISch_Parameter*& p) { return c->GetState_SchComment(p); })->SetState_Text(u"7400");
    // "Value" gets the text "x" to compete with the comment "7400", which must win. "Tolerance" is
    // an ordinary parameter and has to come through.
    for (const char16_t* name : {u"Value", u"Tolerance"}) {
        ComPtr<ISch_Parameter> p = Make<ISch_Parameter>(eSchParameter);
        p->SetState_Name(name);
        p->SetState_Text(u"x");
        p->SetState_IsHidden(true);
        c->AddSchObject(p.get());
    }
    TDboDesign second("sheet2.DSN");
    TDboPage& page = Export(second);
    ASSERT_EQ(page.PartsAndBlocks.GetCount(), 1);
    auto* part = dynamic_cast<TDboPart*>(page.PartsAndBlocks.GetItem(0));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->ViewName, "GATEB.Normal");
    EXPECT_EQ(part->SrcPkg, "GATE");
    EXPECT_EQ(part->PartNo, 1);
    EXPECT_EQ(part->GetDesignator(), "U1");
    EXPECT_EQ(part->GetValue(), "7400");
    TDboVisibleProp* reference = part->FindVisibleProperty("Part Reference");
    ASSERT_TRUE(reference);
    // The reference joins the designator and the part letter, "U1" and "B", while the designator
    // alone stays "U1".
    EXPECT_EQ(reference->GetValue(), "U1B");
    // The comment is the part's value; the parameters "Comment" and "Value" are not exported.
    EXPECT_TRUE(part->FindProperty("Tolerance"));
    EXPECT_FALSE(part->FindProperty("Comment"));
    ASSERT_TRUE(part->FindVisibleProperty("Value"));
    EXPECT_EQ(part->FindVisibleProperty("Value")->GetValue(), "7400");
    // Not in the design: placed from an empty box, no pin properties.
    EXPECT_EQ(part->LocationX, 100);
    EXPECT_EQ(part->LocationY, 100);
    EXPECT_EQ(part->PinProps.GetCount(), 0);
}

TEST_F(PergolaSheetExportOnHost, PinsTakeTheirPlacesOnThePartAndANoErcMarkNegatesThem) {
    TDboDesign design("sheet.DSN");
    TDboPage& geometry = Export(design);
    // The part is put into the design itself, so that the sheet's component finds its view and
    // pins under the name "RES".
    TDboLibComponent* res = pgtest::AddComponent(design, "RES", "R", {"RES"}, {"RES"});
    TDboLibView& view = pgtest::ViewOf(*res);
    view.Right = 50, view.Bottom = 20;
    // The same box in host coordinates: 500 by 200 mil matches 50 by 20 units, with the top-left
    // corner at the component's origin.
    view.HostMinX = 0, view.HostMaxX = 500 * kMil, view.HostMinY = -200 * kMil, view.HostMaxY = 0;
    // The pins leave the body on the left and right at half height and end 10 units outside it, at
    // (-10, 10) and (60, 10).
    pgtest::AddPin(design, view, "1", 0, 10, -10, 10);
    pgtest::AddPin(design, view, "2", 50, 10, 60, 10);
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    c->SetState_LibReference(u"RES");
    c->SetState_Location(Host(geometry, 100, 100));
    sheet_->AddSchObject(c.get());
    auto mark = Add<ISch_NoERC>(eSchNoErc);
    mark->SetState_Location(Host(geometry, 160, 110));  // the end of pin 2
    // This export goes into the first design again, not a second one, because that is where the
    // "RES" part lives.
    TDboPage& page = Export(design);
    ASSERT_EQ(page.PartsAndBlocks.GetCount(), 1);
    auto* part = dynamic_cast<TDboPart*>(page.PartsAndBlocks.GetItem(0));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->ViewName, "RES.Normal");
    ASSERT_EQ(part->PinProps.GetCount(), 2);
    EXPECT_EQ(part->PinProps.GetPinProps(0)->PinNumber, 1);
    // Pin places are page points of the outer ends: part location (100, 100) plus (-10, 10) is
    // (90, 110), and plus (60, 10) is (160, 110).
    EXPECT_EQ(part->PinProps.GetPinProps(0)->LocationX, 90);
    EXPECT_EQ(part->PinProps.GetPinProps(0)->LocationY, 110);
    // The mark sits on the end of pin 2, so its number is written as -2; pin 1 has no mark and
    // stays positive.
    EXPECT_EQ(part->PinProps.GetPinProps(1)->PinNumber, -2);
    EXPECT_EQ(part->PinProps.GetPinProps(1)->LocationX, 160);
}

TEST_F(PergolaSheetExportOnHost, AWireOfFiftyVerticesIsNotCutFurther) {
    TDboDesign design("sheet.DSN");
    TDboPage& geometry = Export(design);
    std::vector<TLocation> points;
    // The points zigzag between Y 20 and 40, so that no two neighbouring segments form one
    // straight line.
    for (int i = 0; i < 50; ++i) points.push_back(Host(geometry, 10 + 10 * i, (i % 2) ? 40 : 20));
    Wire(points);
    auto junction = Add<ISch_Junction>(eSchJunction);
    junction->SetState_Location(Host(geometry, 15, 30));  // mid-way on the first segment
    TDboDesign second("sheet2.DSN");
    // Fifty vertices make 49 segments, each a wire record. A cut at the junction, which lies on
    // the segment from (10, 20) to (20, 40), would have made 50.
    EXPECT_EQ(Export(second).WiresAndBuses.GetCount(), 49);
}

TEST_F(PergolaSheetExportOnHost, PortsTitleBlocksAndPowerTakeTheirSymbols) {
    TDboDesign design("sheet.DSN");
    TDboPage& geometry = Export(design);
    const TLocation at = Host(geometry, 100, 100);
    auto port = Add<ISch_Port>(eSchPort);
    port->SetState_Name(u"IN");
    port->SetState_Style(4);
    port->SetState_Width(200000);
    port->SetState_Location(at);
    port->SetState_IOType(1);
    // The wire leaves the port's location downwards for 10 units. Where it meets the port is what
    // selects the "-L" symbol.
    Wire({at, {at.X, at.Y - 1000000}});
    auto power = Add<ISch_PowerObject>(eSchPowerObject);
    power->SetState_Style(6);
    power->SetState_Text(u"GND");
    power->SetState_Location(Host(geometry, 200, 200));
    ComPtr<ISch_Component> title = Make<ISch_Component>(eSchComponent);
    title->SetState_LibReference(u"TITLE");
    // This kind is what makes the component a title block: it must appear among the title blocks
    // and not among the parts.
    title->SetState_ComponentKind(2);
    title->SetState_Location(Host(geometry, 300, 300));
    sheet_->AddSchObject(title.get());
    TDboDesign second("sheet2.DSN");
    TDboPage& page = Export(second);
    ASSERT_EQ(page.Ports.GetCount(), 1);
    TDboPort* p = page.Ports.Get(0);
    EXPECT_EQ(p->SymName, "PORTNO-L");
    EXPECT_EQ(p->GetRotation(), 1);
    EXPECT_EQ(p->LocationX, 100 - 10);
    // The reader moves a port of rotation 1 by (10, 30): written that much back.
    EXPECT_EQ(p->LocationY, 100 - 30);
    EXPECT_EQ(p->GetName(), "IN");
    EXPECT_EQ(p->PortType, 2);
    // No symbol library: the power object keeps its symbol name alone.
    ASSERT_EQ(page.Powers.GetCount(), 1);
    // The name follows from the power object's style, not from its text "GND".
    EXPECT_EQ(page.Powers.Get(0)->SymName, "GND_EARTH");
    EXPECT_EQ(page.PartsAndBlocks.GetCount(), 0);
    ASSERT_EQ(page.TitleBlocks.GetCount(), 1);
    EXPECT_EQ(page.TitleBlocks.Get(0)->SymName, "TITLE");
    EXPECT_EQ(page.TitleBlocks.Get(0)->Height, 200);
    EXPECT_EQ(page.TitleBlocks.Get(0)->Width, 400);
    EXPECT_EQ(page.TitleBlocks.Get(0)->LocationX, 300);
    EXPECT_EQ(page.TitleBlocks.Get(0)->LocationY, 300);
}

}  // namespace

namespace {

// Where a port's wire meets it decides its symbol's side; the location is
// written back by the shift the reader gives the rotation (0: 10 down; 1: 10
// right and 30 down), a right-hand symbol measured from its far end.
TEST_F(PergolaSheetExportOnHost, APortIsWrittenBackByTheShiftTheReaderGivesIt) {
    TDboDesign design("sheet.DSN");
    TDboPage& geometry = Export(design);
    // The offsets dx and dy are in record units from the port's location. In the second row the
    // wire is at the far end, 5 to the right, and the symbol is 30 long, so X moves by 5 - 30 =
    // -25; the shift for rotation 0 makes Y -10.
    struct Case {
        int32_t style;
        int wireAt;  // 0: at the location, 1: at the far end
        const char* symbol;
        int rotation, dx, dy;
    } const cases[] = {
        {0, 0, "PORTNO-L", 0, 0, -10},
        {2, 1, "PORTRIGHT-R", 0, 5 - 30, -10},
        {4, 0, "PORTNO-L", 1, -10, -30},
        {6, 1, "PORTLEFT-R", 1, -10, -5},
    };
    const int32_t width = 500000;  // 5 record units
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Ports stand 200 units apart, far more than their width and wires take up, so a wire can
        // meet no port but its own.
        const TLocation at = Host(geometry, 100 + 200 * static_cast<int>(i), 300);
        auto port = Add<ISch_Port>(eSchPort);
        port->SetState_Name(AnsiToWide("P" + std::to_string(i)));
        port->SetState_Style(c.style);
        port->SetState_Width(width);
        port->SetState_Location(at);
        // Styles from 4 up stand upright: the width then runs along Y, upwards in host
        // coordinates, and the far end is above the location.
        const bool vertical = c.style >= 4;
        const TLocation end = vertical ? TLocation{at.X, at.Y + width} : TLocation{at.X + width, at.Y};
        const TLocation meet = c.wireAt ? end : at;
        // The wire leaves the port away from it.
        const TLocation away = vertical ? TLocation{meet.X, c.wireAt ? meet.Y + 1000000 : meet.Y - 1000000}
                                        : TLocation{c.wireAt ? meet.X + 1000000 : meet.X - 1000000, meet.Y};
        Wire({meet, away});
    }
    TDboDesign second("sheet2.DSN");
    TDboPage& page = Export(second);
    ASSERT_EQ(page.Ports.GetCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Ports are expected in the order they were added; the name check shows at once if a case
        // is compared with the wrong port.
        TDboPort* p = page.Ports.Get(static_cast<int>(i));
        EXPECT_EQ(p->GetName(), "P" + std::to_string(i));
        EXPECT_EQ(p->SymName, c.symbol) << i;
        EXPECT_EQ(p->GetRotation(), c.rotation) << i;
        // For the second case this is 100 + 200 - 25 = 275, with Y at 300 - 10 = 290.
        EXPECT_EQ(p->LocationX, 100 + 200 * static_cast<int>(i) + c.dx) << i;
        EXPECT_EQ(p->LocationY, 300 + c.dy) << i;
    }
}

}  // namespace
