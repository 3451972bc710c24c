// The PCB sections: texts, drawing items, decals, pad stacks, vias, part
// types, parts, jumpers, clusters, routes, pours, layer data, rules and CAM.
#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsRules.h"
#include "PadsShapes.h"
#include "PadsTestHelper.h"

using namespace padstest;

namespace {

// The large fixture is read once and shared by the tests of this suite. They must therefore leave
// it unchanged, or the outcome would depend on the order in which they run. A test that needs a
// changed design has to load its own.
class PadsAllSections : public ::testing::Test {
protected:
    // GoogleTest calls this static method once, before the first test of the suite, and
    // TearDownTestSuite once after the last. The pointer is owned here and is null outside that
    // span, so the accessors below may be used only inside a test.
    static void SetUpTestSuite() { loaded_ = new TLoaded(LoadPads(Fixture("pcb_all_sections_mils_v2005_2.asc"))); }
    static void TearDownTestSuite() {
        delete loaded_;
        loaded_ = nullptr;
    }
    TPadsFileStructure& S() { return loaded_->S(); }
    // Board is dereferenced without a check, so a load that made no board would crash here and not
    // fail neatly. Whether this same file loads is tested by EachUnitSystem.
    TPADSPCBBoard& B() { return *loaded_->S().Board; }
    TRecordingLog& Log() { return *loaded_->Log; }
    static TLoaded* loaded_;
};
// A static data member that isn't inline needs one definition outside its class, or the linker
// reports it as undefined.
TLoaded* PadsAllSections::loaded_ = nullptr;

// The items are searched in list order and the first with exactly this name is returned, or null.
// The pointer belongs to the board. Tests use null both as a guard and as proof that a bad item
// was left out.
const TPADSLine* FindLine(const TPADSPCBBoard& b, const char* name) {
    for (int i = 0; i < b.Lines->Count(); ++i)
        if (b.GetLine(i)->Name == name) return b.GetLine(i);
    return nullptr;
}

}  // namespace

// These are the settings before the first section, partly kept in the file's parameters and partly
// on the board, such as the routing layer.
TEST_F(PadsAllSections, HeaderBlock) {
    const TPADSParameters& p = S().Parameters;
    EXPECT_EQ(p.DisplayUnits, 1);
    EXPECT_EQ(B().MaxRoutingLayer, 4);
    EXPECT_EQ(p.ViaMode, "T");
    EXPECT_DOUBLE_EQ(p.DefaultLineWidth, 8);
    EXPECT_DOUBLE_EQ(p.TextSize, 100);
    EXPECT_DOUBLE_EQ(p.TextLineWidth, 10);
    EXPECT_DOUBLE_EQ(p.OriginX, 1000);
    EXPECT_DOUBLE_EQ(p.OriginY, 2000);
    // KPTHATCHGRID is tested before HATCHGRID and skipped.
    EXPECT_DOUBLE_EQ(p.HatchGrid, 10);
    EXPECT_DOUBLE_EQ(p.RouteLineWidth, 12);
    EXPECT_DOUBLE_EQ(p.ThermalLineWidth, 15);
    EXPECT_EQ(p.ThermalFlags, 2097152);
    EXPECT_EQ(S().GetThermalSpokeCount(), 4);
    EXPECT_DOUBLE_EQ(p.HatchAngle, 45);
    // The messages are compared as the reader writes them, spelling included, so a corrected word
    // there must be changed here at the same time.
    EXPECT_TRUE(Log().Has(2, "Board origin information succesfuly loaded."));
    EXPECT_TRUE(Log().Has(2, "Loaded maximum routing layer global setting."));
}

TEST_F(PadsAllSections, FreeTexts) {
    // A text that fails leaves no entry. The indexes below therefore count only the good texts,
    // and the text with the bad mirror word can't shift them.
    ASSERT_EQ(B().Texts->Count(), 3);
    const TPadsText* t = B().GetText(0);
    EXPECT_EQ(t->Text, "Board title");
    EXPECT_EQ(t->FontName, "Romansim Stroke Font");
    EXPECT_TRUE(t->StrokeFont);
    EXPECT_EQ(t->Justification, 1);
    const TPadsText* reuse = B().GetText(1);
    EXPECT_EQ(reuse->Text, "Hello reuse");
    EXPECT_TRUE(reuse->Mirrored);
    EXPECT_EQ(reuse->Justification, 5);
    // The reuse name and instance are extra data of a text that belongs to a reused block. They
    // are read without taking anything from the text itself, which is still Hello reuse.
    EXPECT_EQ(reuse->ReuseName(), "BLOCK1");
    EXPECT_EQ(reuse->ReuseInstance(), "INST1");
    const TPadsText* bold = B().GetText(2);
    EXPECT_EQ(bold->Text, "Second text");
    EXPECT_TRUE(bold->Bold);
    EXPECT_EQ(bold->FontName, "Arial");
    EXPECT_EQ(bold->Justification, 9);
    // The text with mirror word X fails; the section goes on.
    EXPECT_TRUE(Log().Has(0, "Error in line: 27. Mirror information for text data incorrect."));
}

TEST_F(PadsAllSections, DrawingItems) {
    const TPADSLine* board = FindLine(B(), "BOARD_OUTLINE");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->LineKind, cLineKindBoard);
    // GetLayer on the item and on its corner must agree on the board layer, as code that draws may
    // ask at either level.
    EXPECT_EQ(board->GetLayer(), cPadsLayerBoard);
    ASSERT_EQ(board->PieceListCount(), 1);
    EXPECT_EQ(board->GetPiece(0)->CornerListCount(), 5);
    EXPECT_EQ(board->GetPiece(0)->GetCorner(0)->GetLayer(), cPadsLayerBoard);

    const TPADSLine* copper = FindLine(B(), "GND_COPPER");
    ASSERT_NE(copper, nullptr);
    EXPECT_EQ(copper->NetName, "GND");
    // Layer is the number stored with the piece, whereas GetLayer may map it:
    // InchesKeepOutsAndDimensions has a piece whose Layer is cPadsLayerAll and whose GetLayer is
    // the board layer.
    EXPECT_EQ(copper->GetPiece(0)->Layer, 1);

    const TPADSLine* keepout = FindLine(B(), "KEEPOUT1");
    ASSERT_NE(keepout, nullptr);
    // static_cast makes no check, so this relies on a keep-out's piece being a TPadsLinePolygon.
    // For another class the read of Flags would be undefined.
    const auto* piece = static_cast<const TPadsLinePolygon*>(keepout->GetPiece(0));
    EXPECT_EQ(piece->Layer, cPadsLayerBottom);  // -1 on a keep-out from V4.0 on
    // P gives 1 and R gives 4, as the later case PR with 5 shows. The marks for the whole file are
    // no plain copy of these bits: the route mark is set, yet the placement mark stays false
    // although bit 1 is on.
    EXPECT_EQ(piece->Flags, 1 + 4 + 8);
    EXPECT_TRUE(S().HasRouteKeepOuts);
    EXPECT_FALSE(S().HasPlacementKeepOuts);
    EXPECT_FALSE(S().HasCopperKeepOuts);

    const TPADSLine* dimension = FindLine(B(), "DIM_WIDTH");
    ASSERT_NE(dimension, nullptr);
    EXPECT_EQ(dimension->LineKind, cLineKindDimension);
    ASSERT_EQ(dimension->TextListCount(), 1);
    EXPECT_EQ(dimension->GetShapeText(0)->Text, "4000");

    const TPADSLine* arc = FindLine(B(), "ARC_LINE");
    ASSERT_NE(arc, nullptr);
    const TPadsLinePrimitive* c = arc->GetPiece(0)->GetCorner(0);
    EXPECT_TRUE(c->IsArc);
    // The corner keeps the angles as the file has them, in tenths of a degree: 900 and 1800.
    // GetArc turns them into degrees, so Start below is 90.
    EXPECT_DOUBLE_EQ(c->StartAngle, 900);
    EXPECT_DOUBLE_EQ(c->SweepAngle, 1800);
    TPadsArcGeometry g;
    // GetArc fills g and returns whether the corner is an arc it can describe. g is meaningless
    // after a false result, hence the ASSERT before its members are read.
    ASSERT_TRUE(arc->GetPiece(0)->GetArc(0, g));
    EXPECT_DOUBLE_EQ(g.X + g.CenterOffset, 500);
    EXPECT_DOUBLE_EQ(g.Radius, 100);
    EXPECT_DOUBLE_EQ(g.Start, 90);

    // An unknown kind word drops the whole item. Two errors are logged, one with the place in the
    // line and one with the item's name.
    EXPECT_EQ(FindLine(B(), "BADKIND"), nullptr);
    EXPECT_TRUE(Log().HasPrefix(0, "Unknown line type in line: 65 at position: 8. Line kind: WEIRD"));
    EXPECT_TRUE(Log().Has(0, "Error loading line object: BADKIND. Data will be discarded."));
}

TEST_F(PadsAllSections, ViasAndPadStacks) {
    // The via is asked for in lower case, while other tests spell it STANDARDVIA. Lookups of named
    // board items thus ignore letter case.
    const TPadsVia* through = B().FindVia("standardvia");
    ASSERT_NE(through, nullptr);
    EXPECT_TRUE(through->InViaSection);
    EXPECT_DOUBLE_EQ(through->GetHoleSize(), 20);
    EXPECT_DOUBLE_EQ(through->GetViaDiameter(), 40);
    const TPadsVia* blind = B().FindVia("BLIND12");
    ASSERT_NE(blind, nullptr);
    // A blind via is told by its layer span, here 1 to 2. A span that reached from the first to
    // the last layer would make it a through via.
    EXPECT_EQ(blind->StartLayer, 1);
    EXPECT_EQ(blind->EndLayer, 2);
    EXPECT_DOUBLE_EQ(blind->GetViaDiameter(), 30);
    const TPadsVia* thermal = B().FindVia("THERMVIA");
    ASSERT_NE(thermal, nullptr);
    const TPad* pad = thermal->FindPad(1);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->Shape, cPadRoundThermal);
    // A via's thermal gives its outer size, the spoke angle, the spoke width
    // and the count.
    EXPECT_DOUBLE_EQ(pad->Length, 70);
    EXPECT_DOUBLE_EQ(pad->SpokeWidth, 8);
    EXPECT_DOUBLE_EQ(pad->ThermalRotation, 45);
    EXPECT_EQ(pad->SpokeCount, 4);
    // The mark belongs to the whole file and is set once anything in it has a thermal, so it
    // doesn't say which via or pad that was.
    EXPECT_TRUE(S().HasThermals);
}

TEST_F(PadsAllSections, Decals) {
    const TPADSFootPrint* r = B().FindFootprint("R0805");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->LocalUnits, cPadsUnitsMils);
    EXPECT_EQ(r->PieceListCount(), 2);
    // A copper piece of a decal can be tied to a pin. The number is kept as text, so it is
    // compared with "1" and not with 1.
    EXPECT_EQ(static_cast<const TPadsLinePolygon*>(r->GetPiece(1))->PinNumber, "1");
    ASSERT_EQ(r->TextListCount(), 1);
    EXPECT_EQ(r->GetShapeText(0)->Text, "R0805");
    ASSERT_EQ(r->Labels->Count(), 1);
    EXPECT_EQ(r->Labels->GetLabel(0)->Text, "Ref.Des.");
    EXPECT_EQ(r->Labels->GetLabel(0)->RightReading, 1);
    ASSERT_EQ(r->Pins->Count(), 2);
    EXPECT_DOUBLE_EQ(r->GetPin(0)->X, -40);
    // GetPin counts from 0 but PinIndex from 1, so the second pin has index 2.
    EXPECT_EQ(r->GetPin(1)->PinIndex, 2);
    const TPadStack* smd = r->FindPadStack(0);
    ASSERT_NE(smd, nullptr);
    // The start value of -1 is no valid position. If IsSmdPad answered true without setting it,
    // the check for 0 would fail.
    int index = -1;
    EXPECT_TRUE(smd->IsSmdPad(index));
    EXPECT_EQ(index, 0);
    const TPadStack* finger = r->FindPadStack(2);
    ASSERT_NE(finger, nullptr);
    EXPECT_FALSE(finger->Hole->PlatedHole);
    // A finger pad has, beside its size, an orientation, a length and an offset along the finger.
    // They are checked on the stack's first pad, here 90, 80 and 10.
    EXPECT_EQ(finger->PadCount(), 4);
    EXPECT_EQ(finger->GetPad(0)->Shape, cPadRectFinger);
    EXPECT_DOUBLE_EQ(finger->GetPad(0)->FingerRotation, 90);
    EXPECT_DOUBLE_EQ(finger->GetPad(0)->Length, 80);
    EXPECT_DOUBLE_EQ(finger->GetPad(0)->FingerOffset, 10);

    const TPADSFootPrint* dip = B().FindFootprint("DIP8");
    ASSERT_NE(dip, nullptr);
    // Units are kept for each decal. DIP8 is metric in a file in mils, and its hole size of 0.9
    // stays in millimetres, so code that uses a decal's numbers must go by LocalUnits and not by
    // the file's units.
    EXPECT_EQ(dip->LocalUnits, cPadsUnitsMetric);
    EXPECT_EQ(dip->Pins->Count(), 8);
    const TPadStack* stack = dip->GetPadStack(0);
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->Hole->PlatedHole);
    EXPECT_DOUBLE_EQ(stack->GetHoleSize(), 0.9);
    EXPECT_TRUE(S().HasMidLayerPads);
    // The blanks that pad these messages to a common column are part of the text that is compared.
    EXPECT_TRUE(Log().Has(2, "Loaded Footprint       :DIP8"));
    EXPECT_TRUE(Log().Has(2, "Number of pins         :8"));
}

TEST_F(PadsAllSections, PartTypesPartsJumpersClusters) {
    const TPADSPartType* res = B().FindPartType("RES0805");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->AttributeCount, 1);
    EXPECT_EQ(res->PinMapCount, 2);
    // Pin map entries are counted from 1, unlike the lists around them. The number after the last
    // entry gives an empty string, so asking too far is harmless but must be told from a real
    // name.
    EXPECT_EQ(res->GetPinMapEntry(1), "1");
    EXPECT_EQ(res->GetPinMapEntry(2), "2");
    EXPECT_EQ(res->GetPinMapEntry(3), "");
    const TPADSPartType* dip = B().FindPartType("DIP8PART");
    ASSERT_NE(dip, nullptr);
    EXPECT_EQ(dip->LogicFamily, "CON");
    EXPECT_EQ(dip->Units, cPadsUnitsMils);
    EXPECT_EQ(dip->GateCount, 1);
    EXPECT_EQ(dip->SignalPinCount, 1);
    // Four counts and the line end: the older layout, the first is the gate count.
    const TPADSPartType* old = B().FindPartType("OLDTYPE");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GateCount, 1);
    EXPECT_EQ(old->AttributeCount, 0);

    ASSERT_EQ(B().Parts->Count(), 3);
    const TPadsPart* r1 = B().Parts->FindAs<TPadsPart>("R1");
    ASSERT_NE(r1, nullptr);
    EXPECT_DOUBLE_EQ(r1->GetRefDesY(), 50);
    // The two pointers are compared, not the contents: the part must lead to the very object in
    // the board's list, not to a copy or to another decal with the same data.
    EXPECT_EQ(B().GetPartFootprint(r1), B().FindFootprint("R0805"));
    const TPadsPart* r2 = B().Parts->FindAs<TPadsPart>("R2");
    ASSERT_NE(r2, nullptr);
    EXPECT_TRUE(r2->Glued);
    EXPECT_TRUE(r2->Mirrored);
    EXPECT_EQ(B().GetPartFootprint(r2), B().FindFootprint("R0805"));
    const TPadsPart* u1 = B().Parts->FindAs<TPadsPart>("U1");
    ASSERT_NE(u1, nullptr);
    // U1 takes a decal other than the first of its part type. The index is 1 and the lookup below
    // ends at DIP8, so GetPartFootprint has to take the choice into account.
    EXPECT_EQ(u1->AltDecalIndex, 1);
    EXPECT_EQ(B().GetPartFootprint(u1), B().FindFootprint("DIP8"));
    // BAD1's glue word fails it; its label lines are still consumed.
    EXPECT_EQ(B().Parts->FindAs<TPadsPart>("BAD1"), nullptr);

    const TPadsJumper* j = B().FindJumper("J1");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->Word, "W");
    EXPECT_DOUBLE_EQ(j->Value3, 300);
    ASSERT_EQ(B().Clusters->Count(), 1);
    // The cluster list holds a common base type, and ItemAs gives the entry as a TPadsCluster. The
    // count of 1 is asserted first, so index 0 exists.
    const auto* cl = B().Clusters->ItemAs<TPadsCluster>(0);
    EXPECT_EQ(cl->ClusterName, "CL1");
    EXPECT_EQ(cl->Value3, 3);
    EXPECT_EQ(cl->Text3, "C");
}

TEST_F(PadsAllSections, RoutesAndTheConnectionWalk) {
    ASSERT_EQ(B().Signals->Count(), 4);
    const TPadsSignal* gnd = B().FindSignal("gnd");
    ASSERT_NE(gnd, nullptr);
    // Two *SIGNAL* blocks of one name make one signal.
    ASSERT_EQ(gnd->ConnectionCount(), 2);
    // The connections of the joined signal follow the file: the one of the first block is 0 and
    // the one of the second block is 1.
    const TPadsPinPairConnection* c = gnd->GetConnection(0);
    EXPECT_EQ(c->PinA, "R1.1");
    EXPECT_EQ(c->PinB, "R2.1");
    EXPECT_DOUBLE_EQ(c->Width, 12);
    ASSERT_EQ(c->SegmentCount(), 4);
    // The segments are checked in order because one reads on from the state of another: the first
    // ends at a via, and the next two are arcs.
    EXPECT_EQ(c->GetSegment(0)->ViaName, "STANDARDVIA");
    EXPECT_EQ(c->GetSegment(1)->ArcDirection, "CW");
    // After CW the via test does not run again.
    EXPECT_EQ(c->GetSegment(2)->ArcDirection, "CW");
    EXPECT_EQ(c->GetSegment(2)->ViaName, "");
    const TPadsTrackOrArc* td = c->GetSegment(3);
    EXPECT_TRUE(td->Teardrop);
    EXPECT_TRUE(td->PadTeardrop);
    EXPECT_TRUE(td->NetTeardrop);
    // Seldom used values, such as the teardrop length and the jumper name, are reached through
    // Rare() and don't sit in the segment itself. The flags are checked first and tell whether
    // these values mean anything.
    EXPECT_DOUBLE_EQ(td->Rare().PadTeardropLength, 20);
    EXPECT_TRUE(S().HasTeardrops);
    const TPadsSignal* vcc = B().FindSignal("VCC");
    ASSERT_NE(vcc, nullptr);
    EXPECT_TRUE(vcc->GetConnection(0)->GetSegment(0)->Thermal);
    EXPECT_EQ(vcc->GetConnection(0)->GetSegment(1)->Rare().JumperName, "J1");
    EXPECT_EQ(vcc->GetConnection(0)->GetSegment(1)->Rare().JumperEnd, "S");
    // XX9 is no part: its line is read as a corner of the last connection and fails.
    EXPECT_TRUE(Log().Has(0, "Error in line: 192. Bad connection/track data."));
    EXPECT_EQ(B().FindSignal("LATE")->GetConnection(0)->SegmentCount(), 2);

    // The signal EMPTY sorts first and has no connection; the walk goes on
    // to the connections of all later signals.
    std::vector<std::string> walked;
    // FirstConnection sets the start and NextConnection goes on from a position that the board
    // keeps, since no position is passed in. Two walks on one board would thus disturb each other,
    // and every walk has to begin with FirstConnection.
    for (TPadsPinPairConnection* k = B().FirstConnection(); k; k = B().NextConnection())
        walked.push_back(k->PinA + "-" + k->PinB);
    // The extra parentheses keep the braces together. Without them the preprocessor would split
    // the list at its commas and pass too many arguments to the macro.
    EXPECT_EQ(walked, (std::vector<std::string>{"R1.1-R2.1", "U1.4-R2.2", "U1.1-U1.2", "R1.2-U1.8"}));
    // The pair is asked for in the reverse order: the connection runs from U1.4 to R2.2.
    // FindConnection must accept either direction.
    EXPECT_EQ(B().FindConnection("R2.2", "U1.4"), gnd->GetConnection(1));
}

TEST_F(PadsAllSections, PoursAndLayerMarks) {
    // A pour that fails is not put in the list, so only the good one is counted, and it is at
    // index 0.
    ASSERT_EQ(B().Pours->Count(), 1);
    const TPadsPour* pour = B().GetPour(0);
    EXPECT_EQ(pour->PourFlags, "HATOUT");
    EXPECT_EQ(pour->Owner, "-");
    EXPECT_EQ(pour->NetName, "GND");
    const auto* piece = static_cast<const TPadsPourPolygon*>(pour->GetPiece(0));
    EXPECT_EQ(piece->PointCount, 3);
    EXPECT_EQ(piece->ArcCount, 1);
    // Points and arcs are counted apart but share the list of corners: 3 points and 1 arc make 4
    // corners. A loop over PointCount alone would miss the last corner.
    ASSERT_EQ(piece->CornerListCount(), 4);
    EXPECT_TRUE(piece->GetCorner(1)->IsArc);
    TPadsArcGeometry g;
    EXPECT_TRUE(piece->GetArc(1, g));
    EXPECT_DOUBLE_EQ(g.Radius, 100);
    // The sweep is in degrees here as well, so 180 is a half circle with the radius of 100.
    EXPECT_DOUBLE_EQ(g.Sweep, 180);
    // BADPOUR's second corner fails: the piece and the pour are left out.
    EXPECT_TRUE(Log().Has(0, "Bad line primitive data from line: 205. Primitive not loaded."));
    EXPECT_TRUE(Log().Has(0, "Error loading pour shape: BADPOUR"));
    // Pour outline on layer 1, tracks on layers 1 and 2.
    EXPECT_TRUE(S().GetLayer(1)->HasPourOutline);
    // These marks are drawn from routes and pours and not from the layer data itself, so they are
    // complete only after the whole file has been read. A layer with tracks and a pour outline,
    // such as layer 1, is no plane candidate.
    EXPECT_TRUE(S().GetLayer(1)->HasTracks);
    EXPECT_TRUE(S().GetLayer(2)->HasTracks);
    EXPECT_FALSE(S().GetLayer(1)->IsPlaneCandidate());
}

TEST_F(PadsAllSections, LayerData) {
    // The LAYER inside the document list is no layer data.
    EXPECT_TRUE(S().LayersLoaded);
    ASSERT_EQ(S().Layers->Count(), 6);
    // FindLayer goes by the layer's number. GetLayer goes by its position in the list, as
    // FailedLayerDataIsReadAgain shows, where layer 1 is at position 0. The two can differ when a
    // file leaves out layers.
    const TPadsLayer* top = S().FindLayer(1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->LayerName, "Top");
    EXPECT_EQ(top->Component, "Y");
    EXPECT_EQ(top->AssociatedSolderMask, "Solder Mask Top");
    EXPECT_DOUBLE_EQ(top->CopperThickness, 1.2);
    EXPECT_EQ(top->Colors->Colors[TPadsLayerColors::Via], 3);
    EXPECT_EQ(top->Colors->Colors[TPadsLayerColors::KeepOut], 13);
    // Layer_3 and Layer_0 have the form that a layer without a name gets, as
    // LayerNamesAreMadeUnique shows for number 5.
    EXPECT_EQ(S().FindLayer(3)->LayerName, "Layer_3");
    EXPECT_EQ(S().FindLayer(0)->LayerName, "Layer_0");
    ASSERT_EQ(S().PlaneNetCount(), 1);
    EXPECT_EQ(S().PlaneNetName(0), "GND");
    EXPECT_EQ(S().PlaneNetLayer(0), 2);
    // A mask layer is asked for by board side and answered by layer number: 25 and 28 for the
    // solder masks, 23 for the top paste mask.
    EXPECT_EQ(S().GetSolderMaskLayer(cPadsLayerTop), 25);
    EXPECT_EQ(S().GetSolderMaskLayer(cPadsLayerBottom), 28);
    EXPECT_EQ(S().GetPasteMaskLayer(cPadsLayerTop), 23);
    EXPECT_EQ(S().GetLayerName(2), "GND Plane");
}

TEST_F(PadsAllSections, Rules) {
    const TPadsRulesCollection& r = *S().Rules;
    EXPECT_EQ(S().RulesUnits, cPadsUnitsMils);
    // The four rules are then taken by position, so this count guards the calls to Rule(0) to
    // Rule(3) below.
    ASSERT_EQ(r.RuleList->Count(), 4);
    const TPadsRule* clearance = r.RuleList->Rule(0);
    EXPECT_EQ(clearance->Kind, cPadsRuleClearance);
    EXPECT_EQ(clearance->ScopeCode, 1);
    EXPECT_DOUBLE_EQ(clearance->MainClearance, 10);
    EXPECT_DOUBLE_EQ(clearance->Clearance.Values[33], 5);  // MIN_TRACK_WIDTH
    // An unknown word in a rule gives a warning only. The rule that contains it stays and keeps
    // the values read around it.
    EXPECT_TRUE(Log().Has(1, "Unknown token: BOGUS_KEY in line: 333"));

    const TPadsRule* route = r.RuleList->Rule(1);
    EXPECT_EQ(route->Kind, cPadsRuleRoute);
    EXPECT_EQ(route->ForScope.ScopeType, cPadsScopeNetClass);
    EXPECT_EQ(route->ForScope.ScopeName, "Tolvar Created NetClass - 1");
    // A rule made for several nets is kept as a rule for one net class. The class is created while
    // reading, gets a generated name and holds the nets A, B and C.
    const TPadsNetClass* created = S().FindNetClass("Tolvar Created NetClass - 1");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Nets->CommaText(), "A,B,C");
    EXPECT_EQ(route->LayerScope.ScopeName, "2");
    EXPECT_EQ(route->ScopeCode, 4);
    // The set holds one bit for each layer number, so bit 1 is layer 1. The count is checked as
    // well, because one right bit doesn't rule out others.
    EXPECT_TRUE(route->Route.ValidLayers.test(1));
    EXPECT_EQ(route->Route.ValidLayers.count(), 1u);
    EXPECT_EQ(route->Route.Flags[1].Given, 1);
    EXPECT_EQ(route->Route.Flags[1].Letter, 'Y');
    EXPECT_EQ(route->Route.MaxNumberOfVias, 4);
    ASSERT_EQ(r.ViaTypes->Count(), 1);
    EXPECT_EQ(r.ViaTypes->Strings(0), "STANDARDVIA");
    // Every via name in this list carries the rule that named it as its attached object. The
    // object is the rule in RuleList itself, so the list must not outlive the rules.
    EXPECT_EQ(r.ViaTypes->Objects(0), route);

    const TPadsRule* speed = r.RuleList->Rule(2);
    EXPECT_EQ(speed->Kind, cPadsRuleHighSpeed);
    EXPECT_EQ(speed->LayerScope.ScopeType, cPadsScopeLayer);
    EXPECT_EQ(speed->LayerScope.ScopeName, "");  // 65 is the limit plus one
    EXPECT_EQ(speed->ScopeCode, 3);
    EXPECT_EQ(speed->HighSpeed.ShieldNet.Letter, '*');
    // A letter such as * is kept apart from numbers, which are stored by position in Values.
    EXPECT_DOUBLE_EQ(speed->HighSpeed.Values[1], 5000);

    const TPadsRule* pair = r.RuleList->Rule(3);
    EXPECT_EQ(pair->Kind, cPadsRuleDiffPair);
    // A pair rule uses both scopes for its two nets: LATE is in the first and VCC in the second.
    EXPECT_EQ(pair->ForScope.ScopeName, "LATE");
    EXPECT_EQ(pair->AgainstScope.ScopeName, "VCC");
    EXPECT_EQ(pair->DiffPair.Width, 6);
    ASSERT_EQ(pair->LayerGapWidths.size(), 1u);
    EXPECT_EQ(pair->LayerGapWidths[0].LayerName, "Top");
    EXPECT_EQ(pair->LayerGapWidths[0].Gap, 8);

    EXPECT_EQ(r.NetClasses->Count(), 4);
    // A class without nets draws a warning but stays in the list, so code that uses a class has to
    // cope with an empty one.
    EXPECT_NE(S().FindNetClass("EMPTYCLASS"), nullptr);
    EXPECT_TRUE(Log().Has(1, "Empty Net class: EMPTYCLASS in line: 293"));
    const TPadsPinPairGroup* group = S().FindPinPairGroup("PAIRS");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->PinPairs->Count(), 2);
    // The marks are joined into one condition. A failure here doesn't tell which of the three is
    // missing.
    EXPECT_TRUE(S().HasRoutingRules && S().HasHighSpeedRules && S().HasClearanceRules);
}

TEST_F(PadsAllSections, CamDocuments) {
    const TPADSCamDocumentList& docs = *S().CamSection->Documents;
    EXPECT_EQ(docs.Directory, "cam");
    ASSERT_EQ(docs.Count(), 3);
    // IndexOf gives -1 for a name that isn't there. All three names must exist side by side, so
    // each document can be found on its own.
    EXPECT_NE(docs.IndexOf("GERBER"), -1);
    EXPECT_NE(docs.IndexOf("GERBER1"), -1);
    EXPECT_NE(docs.IndexOf("GERBER2"), -1);
    const TPADSCamDocument* mask = docs.FindAs<TPADSCamDocument>("GERBER");
    EXPECT_EQ(mask->PlotType, 4);
    EXPECT_EQ(mask->DeviceType, 2);
    // HasLayer is tested with two layers that the document plots and with one that it doesn't,
    // because a method that answered true to everything would pass the first two lines.
    EXPECT_TRUE(mask->HasLayer(25));
    EXPECT_TRUE(mask->HasLayer(5));
    EXPECT_FALSE(mask->HasLayer(31));
    EXPECT_DOUBLE_EQ(S().CamSection->SolderMaskOversize(), 4);
    EXPECT_DOUBLE_EQ(S().CamSection->PasteMaskOversize(cPadsLayerTop), 2);
    EXPECT_TRUE(S().CamSection->HasPasteMaskOversize());
    EXPECT_EQ(docs.FindAs<TPADSCamDocument>("GERBER2")->PlotType, 2);
}

// ---------------------------------------------------------------------------
// The unit systems and older layouts

TEST(PadsUnitFiles, EachUnitSystem) {
    struct TCase {
        const char* File;
        uint8_t Version, Units;
        // The factor gives host units for one file unit. A mil is 10000, an inch 1000 mils or
        // 10000000, and a millimetre 10000 / 0.0254 or about 393700.79. For basic units 38100 make
        // a mil. That quotient is written with decimals, since whole-number division would give 0.
        double Factor;
    };
    const TCase cases[] = {
        {"pcb_all_sections_mils_v2005_2.asc", 20, cPadsUnitsMils, 10000},
        {"pcb_metric_v5_0.asc", 17, cPadsUnitsMetric, 393700.78740157484},
        {"pcb_inches_v4_0.asc", 16, cPadsUnitsInches, 10000000},
        {"pcb_basic_v3_0.asc", 14, cPadsUnitsBasic, 10000.0 / 38100.0},
        {"pcb_no_units_v2.asc", 13, cPadsUnitsMetric, 393700.78740157484},
    };
    for (const TCase& c : cases) {
        TLoaded l = LoadPads(Fixture(c.File));
        SCOPED_TRACE(c.File);
        // EXPECT is used and not ASSERT, so a file that fails doesn't keep the remaining unit
        // systems from being checked.
        EXPECT_TRUE(l.Result);
        EXPECT_EQ(l.S().FileVersion, c.Version);
        EXPECT_EQ(l.S().FileUnits, c.Units);
        EXPECT_DOUBLE_EQ(l.S().CoordinateFactor, c.Factor);
    }
}

TEST(PadsUnitFiles, MetricV5Texts) {
    TLoaded l = LoadPads(Fixture("pcb_metric_v5_0.asc"));
    const TPADSPCBBoard& b = *l.S().Board;
    ASSERT_EQ(b.Texts->Count(), 2);
    EXPECT_EQ(b.GetText(0)->Text, "Metric text");
    // The old layout can have a number more in a text record, and it can have the text on the same
    // line. The two texts cover these forms.
    EXPECT_EQ(b.GetText(0)->ExtraNumber, 7);
    EXPECT_EQ(b.GetText(1)->Text, "Inline text words");
    // One TEXTSIZE value: 100 and 10 mils in file units.
    EXPECT_DOUBLE_EQ(l.S().Parameters.TextSize, 1000000 / 393700.78740157484);
    // Worked out: 100 mils are 1000000 host units, and divided by the factor this gives 2.54 mm.
    // 10 mils give 0.254 mm in the same way. The defaults are thus converted to the units of the
    // file.
    EXPECT_DOUBLE_EQ(l.S().Parameters.TextLineWidth, 100000 / 393700.78740157484);
    // MAXIMUMLAYER 40 is within the limit of 64 but beyond the 30 layers.
    EXPECT_EQ(b.MaxRoutingLayer, 2);
    const TPadsPart* c1 = b.GetPart(0);
    ASSERT_NE(c1, nullptr);
    EXPECT_DOUBLE_EQ(c1->GetRefDesY(), 1.5);
}

TEST(PadsUnitFiles, InchesKeepOutsAndDimensions) {
    TLoaded l = LoadPads(Fixture("pcb_inches_v4_0.asc"));
    const TPADSPCBBoard& b = *l.S().Board;
    EXPECT_DOUBLE_EQ(l.S().Parameters.OriginX, 1.5);
    const TPADSLine* ko = FindLine(b, "KO1");
    ASSERT_NE(ko, nullptr);
    EXPECT_EQ(ko->GetPiece(0)->Layer, cPadsLayerInner);  // -2 on a keep-out
    EXPECT_EQ(ko->GetPiece(1)->Layer, cPadsLayerAll);
    // The stored layer of this second piece means all layers, but GetLayer has to name one and
    // gives the board layer. Code that must treat such a keep-out as reaching through the board
    // has to look at Layer.
    EXPECT_EQ(ko->GetPiece(1)->GetLayer(), cPadsLayerBoard);
    EXPECT_TRUE(l.S().HasPlacementKeepOuts);
    EXPECT_TRUE(l.S().HasRouteKeepOuts);
    EXPECT_EQ(FindLine(b, "DIM1")->LineKind, cLineKindDimension);
}

TEST(PadsUnitFiles, BasicV3DecalsAreBasicWhateverTheirWord) {
    TLoaded l = LoadPads(Fixture("pcb_basic_v3_0.asc"));
    const TPADSPCBBoard& b = *l.S().Board;
    const TPADSFootPrint* f = b.FindFootprint("SOT23");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LocalUnits, cPadsUnitsBasic);
    EXPECT_EQ(f->Labels->Count(), 1);
    // Treating the decal as basic is the rule for this version and not a fallback, so no warning
    // may be logged. A decal library differs: there a missing unit word is warned about, as the
    // BROKEN decal shows.
    EXPECT_EQ(l.Log->Count(1), 0);
    EXPECT_EQ(FindLine(b, "D_1")->LineKind, cLineKindDimension);
}

TEST(PadsUnitFiles, OlderLayoutsBeforeV3) {
    TLoaded l = LoadPads(Fixture("pcb_no_units_v2.asc"));
    const TPADSPCBBoard& b = *l.S().Board;
    EXPECT_EQ(b.GetText(0)->Text, "Old text");
    const TPADSFootPrint* f = b.FindFootprint("OLDDEC");
    ASSERT_NE(f, nullptr);
    EXPECT_DOUBLE_EQ(f->LegacyValue3, 7);
    // The hole size is 0.7 in the file's own numbers. A file without a unit word is metric, as the
    // table in EachUnitSystem says, so this is in millimetres.
    EXPECT_DOUBLE_EQ(f->GetPadStack(0)->GetHoleSize(), 0.7);
    const TPadsPart* r9 = b.GetPart(0);
    EXPECT_DOUBLE_EQ(r9->GetRefDesX(), 1.5);
    EXPECT_DOUBLE_EQ(r9->RefDesValue3, 3.5);
    // This old part type has no pin map, and the count is 0. The type itself must still be found.
    EXPECT_EQ(b.FindPartType("OLDPT")->PinMapCount, 0);
}

TEST(PadsUnitFiles, PadsPcbV5ViasArcsAndLayerLetters) {
    TLoaded l = LoadPads(Fixture("pads_pcb_v5_old_layout.asc"));
    const TPADSPCBBoard& b = *l.S().Board;
    // A decal named STANDARDVIA in a PADS-PCB file is a via.
    EXPECT_EQ(b.FindFootprint("STANDARDVIA"), nullptr);
    const TPadsVia* via = b.FindVia("STANDARDVIA");
    ASSERT_NE(via, nullptr);
    // The via came from the decals, so InViaSection is false. It is the flag that tells it from a
    // via read in the via section, such as STANDARDVIA in the large fixture.
    EXPECT_FALSE(via->InViaSection);
    EXPECT_EQ(via->PadCount(), 3);
    // Seven numbers after X and Y: the third is dropped.
    const TPadsLinePrimitive* c = FindLine(b, "ARC7")->GetPiece(0)->GetCorner(0);
    EXPECT_DOUBLE_EQ(c->ArcX1, -50);
    EXPECT_DOUBLE_EQ(c->ArcY2, 50);
    const TPadsPinPairConnection* k = b.GetSignal(0)->GetConnection(0);
    ASSERT_EQ(k->SegmentCount(), 3);
    // The old layout gives a letter for the layer. It is kept as read next to the number, and the
    // width is kept with the segment.
    EXPECT_EQ(k->GetSegment(0)->LayerLetter, "T");
    EXPECT_EQ(k->GetSegment(0)->Layer, 2);
    EXPECT_DOUBLE_EQ(k->GetSegment(0)->Width, 12);
    EXPECT_EQ(k->GetSegment(1)->Layer, 2);
    EXPECT_EQ(k->GetSegment(2)->ViaName, "STANDARDVIA");
    EXPECT_EQ(k->GetSegment(2)->Layer, 1);
}

TEST(PadsUnitFiles, TwoHundredFiftyLayers) {
    TLoaded l = LoadPads(Fixture("pcb_250_layers_v2005_2.asc"));
    EXPECT_TRUE(l.S().Is250LayerFile);
    EXPECT_EQ(l.S().LayerCount, 250);
    EXPECT_EQ(l.S().MaxRoutingLayerLimit, 64);
    // The routing layer 60 is within the limit of 64 and below the 250 layers, so it is kept. In
    // the metric V5 file 40 is also within 64 but above that file's 30 layers, and there the value
    // becomes 2.
    EXPECT_EQ(l.S().Board->MaxRoutingLayer, 60);
    EXPECT_EQ(l.S().Board->Signals->Count(), 2);
}

TEST(PadsDecalLibrary, EveryDecalGetsAPartAndAPartType) {
    TLoaded l = LoadPads(Fixture("decal_library_v4.d"));
    ASSERT_TRUE(l.Result);
    const TPADSPCBBoard& b = *l.S().Board;
    EXPECT_EQ(l.S().FileVersion, cPadsVersionDecalLibrary);
    ASSERT_EQ(b.Footprints->Count(), 2);
    const TPADSFootPrint* sot = b.FindFootprint("SOT23");
    ASSERT_NE(sot, nullptr);
    EXPECT_EQ(sot->AttributeCount, 0);
    EXPECT_EQ(sot->Pins->Count(), 3);
    ASSERT_EQ(sot->TextListCount(), 1);
    EXPECT_EQ(sot->GetShapeText(0)->Text, "Ref.Des.");
    EXPECT_EQ(sot->GetShapeText(0)->Justification, 5);
    // A decal library has no parts of its own. For each decal a part and a part type of the same
    // name are made, so that code written for boards can show it. The last check of this group
    // goes from the part to its type and on to the same decal object.
    const TPadsPart* part = b.Parts->FindAs<TPadsPart>("SOT23");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->PartTypeText, "SOT23");
    EXPECT_DOUBLE_EQ(part->RefDesX, 100);
    ASSERT_EQ(part->Labels->Count(), 1);
    EXPECT_EQ(part->Labels->GetLabel(0)->Visibility, 2);
    EXPECT_EQ(part->Labels->GetLabel(0)->Text, "Ref.Des.");
    const TPADSPartType* type = b.FindPartType("SOT23");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->LogicFamily, "CAP");
    EXPECT_EQ(b.GetPartFootprint(part), sot);
    // A decal whose piece fails stays, with its part and part type.
    EXPECT_NE(b.FindFootprint("BROKEN"), nullptr);
    EXPECT_NE(b.FindPartType("BROKEN"), nullptr);
    // The units of this decal fall back to basic because its unit word is missing, and a warning
    // says so.
    EXPECT_EQ(b.FindFootprint("BROKEN")->LocalUnits, cPadsUnitsBasic);
    EXPECT_TRUE(l.Log->Has(1, "WARNING: Footprint: BROKEN has no local units defined. Using basic units instead."));
}

// ---------------------------------------------------------------------------
// Edge cases of single records

TEST(PadsRecords, PieceLayerMinusOneByVersion) {
    // The same body is read under two versions, so only the header can cause the difference. From
    // V4.0 on a level of -1 becomes the bottom layer, while in V3.5 it stays -1.
    const char* body = "*LINES*\nCU COPPER 0 0 1 0 N1\nCOPCLS 3 5 -1\n0 0\n1 0\n0 0\n*END*\n";
    TLoaded v4 = LoadText(std::string("!POWERPCB-V4.0-MILS!\n") + body);
    TLoaded v35 = LoadText(std::string("!POWERPCB-V3.5-MILS!\n") + body);
    EXPECT_EQ(v4.S().Board->GetLine(0)->GetPiece(0)->Layer, cPadsLayerBottom);
    EXPECT_EQ(v35.S().Board->GetLine(0)->GetPiece(0)->Layer, -1);
}

// A piece line of a file read with the newest layout carries a line style
// before its level, unless the section's remarks give the older layout or
// the line has too few fields for it; a remark holds for its own section.
TEST(PadsRecords, PieceLayoutFromTheSectionsRemarksOrTheFieldCount) {
    // The remarks list the fields of the piece lines that follow. The first two have no LINESTYLE
    // and so announce the older layout, for drawing items and for decals; the third has it before
    // LEVEL.
    const char* older = "*REMARK* PIECETYPE CORNERS WIDTHHGHT LEVEL RESTRICTIONS\n";
    const char* olderDecal = "*REMARK* PIECETYPE CORNERS WIDTH LEVEL PINNUM\n";
    const char* newer = "*REMARK* PIECETYPE CORNERS WIDTHHGHT LINESTYLE LEVEL [RESTRICTIONS]\n";
    // A worked pair: COPCLS 4 10 1 3 under the older remark is level 1 and pin 3, where the newest
    // layout would take 1 as the style and 3 as the level. CLOSED 4 10 26 without a remark has no
    // room for a style, so 26 is the level.
    const struct {
        const char* Header;
        bool Decal;       // the piece in a decal, else a drawing item
        const char* Remark;
        const char* Piece;
        int32_t Layer;
        const char* Pin;  // of a decal's copper piece
        uint8_t Flags;    // of a keep-out
    } cases[] = {
        {"!PADS-POWERPCB-V9.5-BASIC!", false, "", "CLOSED 4 10 0 26", 26, "", 0},
        {"!PADS-POWERPCB-V9.5-BASIC!", false, "", "CLOSED 4 10 26", 26, "", 0},
        {"!PADS-POWERPCB-V9.0-BASIC!", false, older, "CLOSED 4 10 0", 0, "", 0},
        {"!PADS-POWERPCB-V9.5-BASIC!", false, newer, "CLOSED 4 10 0 26", 26, "", 0},
        {"!PADS-POWERPCB-V9.5-BASIC!", false, "", "KPTCLS 4 10 1 R", 1, "", 4},
        {"!PADS-POWERPCB-V9.5-BASIC!", false, "", "KPTCLS 4 10 0 1 PR", 1, "", 5},
        {"!PADS-POWERPCB-V9.0-BASIC!", false, older, "KPTCLS 4 10 2 P", 2, "", 1},
        {"!PADS-POWERPCB-V9.0-BASIC!", true, olderDecal, "COPCLS 4 10 1 3", 1, "3", 0},
        {"!PADS-POWERPCB-V9.5-BASIC!", true, "", "COPCLS 4 10 0 1 3", 1, "3", 0},
        {"!PADS-POWERPCB-V9.0-BASIC!", true, olderDecal, "CLOSED 4 1500 25", 25, "", 0},
        {"!POWERPCB-V2005.2-MILS!", false, "", "CLOSED 4 10 26", 26, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Header) + " " + c.Remark + c.Piece);
        // The four corners match the 4 in every piece line above. A different number would leave
        // lines over or take lines from what follows.
        const std::string corners = "\n0 0\n10 0\n10 10\n0 0\n";
        const std::string body = c.Decal ? std::string("*PARTDECAL*\n") + c.Remark + "D1 I 0 0 1 0 0 0 0\n" + c.Piece
                                         : std::string("*LINES*\n") + c.Remark + "L1 LINES 0 0 1 0\n" + c.Piece;
        TLoaded l = LoadText(std::string(c.Header) + "\n" + body + corners + "*END*\n");
        // Footprints and drawing items share this base class, so the checks after the load are the
        // same for both.
        const TPadsAbstractComplexPolygon* owner = nullptr;
        if (c.Decal)
            owner = l.S().Board->FindFootprint("D1");
        else if (l.S().Board->Lines->Count() == 1)
            owner = l.S().Board->GetLine(0);
        // ASSERT would end the test at the first bad case. ADD_FAILURE with continue reports it
        // and goes on to the next, and it also keeps a null owner from being used below.
        if (!owner || owner->Pieces->Count() != 1) {
            ADD_FAILURE() << "the piece was not read: " << l.Log->Dump(0);
            continue;
        }
        const TPadsAbstractPolygon* piece = owner->GetPiece(0);
        EXPECT_EQ(piece->Layer, c.Layer);
        EXPECT_EQ(piece->PinNumber, c.Pin);
        EXPECT_EQ(static_cast<const TPadsLinePolygon*>(piece)->Flags, c.Flags);
        EXPECT_EQ(piece->CornerListCount(), 4);
        EXPECT_EQ(l.Log->Count(0), 0) << l.Log->Dump(0);
    }
    // A remark of the drawing items says nothing of the decals after them.
    TLoaded two = LoadText(std::string("!PADS-POWERPCB-V9.5-BASIC!\n*LINES*\n") + older +
                           "L1 LINES 0 0 1 0\nCLOSED 4 10 26\n0 0\n10 0\n10 10\n0 0\n*PARTDECAL*\n"
                           "D1 I 0 0 1 0 0 0 0\nCOPCLS 4 10 0 1 3\n0 0\n10 0\n10 10\n0 0\n*END*\n");
    ASSERT_NE(two.S().Board->FindFootprint("D1"), nullptr);
    ASSERT_EQ(two.S().Board->FindFootprint("D1")->Pieces->Count(), 1);
    // The line reads COPCLS 4 10 0 1 3: style 0, level 1, pin 3. Had the remark of the drawing
    // items still been in force, the level would be 0 and the pin 1.
    EXPECT_EQ(two.S().Board->FindFootprint("D1")->GetPiece(0)->Layer, 1);
    EXPECT_EQ(two.S().Board->FindFootprint("D1")->GetPiece(0)->PinNumber, "3");
    EXPECT_EQ(two.S().Board->GetLine(0)->GetPiece(0)->Layer, 26);
}

// A square pad line of a file read with the newest layout carries its
// corner radius before the drill, unless the section's remarks give pad
// lines without it.
TEST(PadsRecords, PadCornerRadiusAsTheSectionsRemarksSay) {
    // Without a remark, S 10 35 is radius 10 and drill 35. Under a remark that lists no corner
    // radius, S 35 is drill 35 with radius 0. For RF the numbers 0 60 0 are the orientation,
    // length and offset, so 5 35 after them is again the radius and the drill.
    const struct {
        const char* Remark;
        const char* Pad;
        double Radius, Drill;
    } cases[] = {
        {"", "-2 60 S 10 35", 10, 35},
        {"*REMARK* LEVEL SIZE SHAPE IDIA [CORNERRADIUS] [DRILL [PLATED]]\n", "-2 60 S 10 35", 10, 35},
        {"*REMARK* LEVEL SIZE SHAPE IDIA [DRILL [PLATED]]\n", "-2 60 S 35", 0, 35},
        {"*REMARK* LEVEL SIZE SHAPE FINORI FINLENGTH FINOFFSET [DRILL [PLATED]]\n", "-2 20 RF 0 60 0 35", 0, 35},
        {"", "-2 20 RF 0 60 0 5 35", 5, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Remark) + c.Pad);
        // The decal is as small as it can be: one terminal and one pad stack, whose PAD line
        // announces one level. The line under test is that level.
        TLoaded l = LoadText(std::string("!PADS-POWERPCB-V9.5-MILS!\n*PARTDECAL*\n") + c.Remark +
                             "D1 I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 1\n" + c.Pad + "\n*END*\n");
        const TPADSFootPrint* d = l.S().Board->FindFootprint("D1");
        ASSERT_NE(d, nullptr) << l.Log->Dump(0);
        ASSERT_NE(d->FindPadStack(0), nullptr);
        const TPad* pad = d->FindPadStack(0)->GetPad(0);
        ASSERT_NE(pad, nullptr);
        EXPECT_DOUBLE_EQ(pad->CornerRadius, c.Radius);
        EXPECT_DOUBLE_EQ(pad->Drill, c.Drill);
    }
}

TEST(PadsRecords, LabelWithoutStyleWordKeepsAnEmptyText) {
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*PART*\nR1 R 0 0 0 U N 0 -1 0 -1 1\n"
                         "VALUE 0 0 0 1 10 1 N LEFT UP\nRef.Des.\nR2 R 0 0 0 U N 0 -1 0 -1 0\n*END*\n");
    // The label lacks its style line, so Ref.Des. stands where the style is expected. R2 must
    // still be found, which shows that the incomplete label doesn't consume the next part's line.
    ASSERT_EQ(l.S().Board->Parts->Count(), 2);
    const TPadsPart* r1 = l.S().Board->Parts->FindAs<TPadsPart>("R1");
    ASSERT_EQ(r1->Labels->Count(), 1);
    EXPECT_EQ(r1->Labels->GetLabel(0)->Text, "");
    EXPECT_TRUE(l.Log->Contains(1, ". Nothing to load, empty line!"));
}

TEST(PadsRecords, TerminalWordsAndPadStackLines) {
    // The decal announces two terminals, but the second line begins with XX and not with T. The
    // whole decal is dropped, not just that terminal, since its pins would no longer match the
    // count.
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*PARTDECAL*\nD1 I 0 0 0 2 1 0 0\nT100 200 0 0 1\nXX 1 2 3\n"
                         "PAD 0 3 N\n-2 50 R\n-1 50 R\n0 50 R\n*END*\n");
    const TPADSFootPrint* f = l.S().Board->FindFootprint("D1");
    ASSERT_EQ(f, nullptr);  // the second terminal is no terminal
    EXPECT_TRUE(l.Log->Has(0, "Invalid pin data discarded."));
    // This is the same decal with one terminal, and it loads. The X value follows the T without a
    // blank, so T100 200 is the point 100, 200.
    TLoaded ok = LoadText("!POWERPCB-V2005.2-MILS!\n*PARTDECAL*\nD1 I 0 0 0 1 1 0 0\nT100 200 0 0 1\n"
                          "PAD 0 3 N\n-2 50 R\n-1 50 R\n0 50 Q\n*END*\n");
    const TPADSFootPrint* g = ok.S().Board->FindFootprint("D1");
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(g->GetPin(0)->X, 100);
    EXPECT_DOUBLE_EQ(g->GetPin(0)->Y, 200);
    EXPECT_EQ(g->GetPin(0)->PinIndex, 1);
    const TPadStack* s = g->GetPadStack(0);
    EXPECT_FALSE(s->Hole->PlatedHole);
    // The N on the PAD line makes the hole unplated. The level lines end after the shape, so no
    // drill is given and it is 0.
    EXPECT_DOUBLE_EQ(s->Hole->Drill, 0);
    EXPECT_EQ(s->PadCount(), 3);
    // The shape Q is unknown. The pad is kept as a round one with a warning, so all three levels
    // are still there.
    EXPECT_EQ(s->GetPad(2)->Shape, cPadRound);
    EXPECT_TRUE(ok.Log->HasPrefix(1, "Unknown pad shape: Q in line:"));
}

// The field after a terminal's coordinates is the pin's name (1, A, G1);
// a terminal without it has none, and every terminal keeps its position.
TEST(PadsRecords, TerminalsKeepThePinNameTheFileGives) {
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*PARTDECAL*\nD1 I 0 0 0 4 1 0 0\nT-100 0 -100 0 A\n"
                         "T100 0 100 0 G1 \nT0 100 0 100\nT0 -100 0 -100 19\nPAD 0 1\n-2 50 R\n*END*\n");
    const TPADSFootPrint* f = l.S().Board->FindFootprint("D1");
    ASSERT_NE(f, nullptr) << l.Log->Dump(cLogError);
    ASSERT_EQ(f->Pins->Count(), 4);
    // The second name is followed by a blank in the file, which must not become part of it. The
    // third terminal ends after its coordinates and has an empty name.
    const char* const names[] = {"A", "G1", "", "19"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f->GetPin(i)->Name, names[i]) << i;
        // PinIndex follows the order of the terminals and not their names: the pin named 19 has
        // index 4.
        EXPECT_EQ(f->GetPin(i)->PinIndex, i + 1);
    }
    EXPECT_DOUBLE_EQ(f->GetPin(1)->X, 100);
    EXPECT_DOUBLE_EQ(f->GetPin(3)->Y, -100);
    EXPECT_EQ(l.Log->Count(cLogError), 0) << l.Log->Dump(cLogError);
}

// A part type whose attribute-line count (2^31 - 1) runs past the end of
// the file, found by fuzzing: the count drove a loop that read nothing once
// the last line was gone. The load ends at the end of the file with the
// part type it read.
TEST(PadsDamagedFiles, AnAttributeCountPastTheEndOfTheFileEndsAtTheEnd) {
    for (const char* fixture :
         {"damaged/pads-parttype-attribute-count-loop.asc", "damaged/parttype-attribute-count-timeout-found.asc"}) {
        SCOPED_TRACE(fixture);
        padstest::TLoaded loaded = padstest::LoadPads(padstest::Fixture(fixture));
        // The load succeeds although the end was reached without *END*. The problem shows in the
        // log and not in the result, so a caller that needs to know has to read the log.
        EXPECT_TRUE(loaded.Result);
        EXPECT_TRUE(loaded.Log->Contains(cLogError, "End of file was reached before *END* token"))
            << loaded.Log->Dump(cLogError);
        // The exact number of errors doesn't matter here. The bound catches a loop that logs on
        // every turn, which would pass 100 at once.
        EXPECT_LT(loaded.Log->Count(cLogError), 100);
    }
    padstest::TLoaded small = padstest::LoadPads(padstest::Fixture("damaged/pads-parttype-attribute-count-loop.asc"));
    EXPECT_NE(small.S().Board->FindPartType("38100GIN"), nullptr);
}

TEST(PadsRecords, LayerNamesAreMadeUnique) {
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*MISC*\nLAYER DATA\n{\nLAYER 5\n{\nLAYER_NAME Layer_5\n}\n"
                         "LAYER 5\n{\nLAYER_TYPE X\n}\n}\n*END*\n");
    // Both blocks have the number 5 and both are kept. The second has no name, so it would be
    // called Layer_5 by its number; the first already has that name, and the second becomes
    // Layer_5_1.
    ASSERT_EQ(l.S().Layers->Count(), 2);
    EXPECT_EQ(l.S().GetLayer(1)->LayerName, "Layer_5_1");
}

TEST(PadsRecords, FailedLayerDataIsReadAgain) {
    // The word thick is no number, so the first block fails and layer data still counts as not
    // loaded. That is why the second block is read at all.
    TLoaded l = LoadText("!POWERPCB-V2005.2-MILS!\n*MISC*\nLAYER DATA\n{\nLAYER 1\n{\nLAYER_THICKNESS thick\n}\n}\n"
                         "LAYER DATA\n{\nLAYER 1\n{\nLAYER_NAME Top\n}\n}\n*END*\n");
    EXPECT_TRUE(l.S().LayersLoaded);
    // One layer is left, so the failed attempt must not leave its half-read layer 1 behind.
    ASSERT_EQ(l.S().Layers->Count(), 1);
    EXPECT_EQ(l.S().GetLayer(0)->LayerName, "Top");
    EXPECT_TRUE(l.Log->Has(0, "Error loading information for layer: 1"));
    EXPECT_TRUE(l.Log->Has(0, "Error loading information about layers."));
}

TEST(PadsRecords, RuleScopesAndLayers) {
    // The lambda builds a file with a single rule, in which only the first scope and the layer
    // vary. The cases can then differ in exactly these two.
    auto rules = [](const char* forScope, int layer) {
        return "!POWERPCB-V3.5-MILS!\n*MISC*\nRULES_SECTION MILS\n{\nNET_CLASS DATA\nGROUP DATA\nDESIGN RULES\n{\n"
               "RULE_SET (1)\n{\nFOR :\n{\n" +
               std::string(forScope) + "\n}\nAGAINST :\n{\nDEFAULT :\n}\nLAYER " + std::to_string(layer) +
               "\nCLEARANCE_RULE :\n{\nTRACK_TO_TRACK 5\n}\n}\n}\n}\n*END*\n";
    };
    TLoaded l31 = LoadText(rules("NET_CLASS PWR", 31));
    ASSERT_EQ(l31.S().Rules->RuleList->Count(), 1);
    // A V3.5 file has 30 layers. One more, 31, means every layer, so the scope has no layer name
    // and the code for a net class is 3. A real layer such as 2 turns it into 4, and 32 is out of
    // range and logged as an error.
    EXPECT_EQ(l31.S().Rules->RuleList->Rule(0)->LayerScope.ScopeName, "");
    EXPECT_EQ(l31.S().Rules->RuleList->Rule(0)->ScopeCode, 3);
    TLoaded l2 = LoadText(rules("NET_CLASS PWR", 2));
    EXPECT_EQ(l2.S().Rules->RuleList->Rule(0)->ScopeCode, 4);
    TLoaded l32 = LoadText(rules("NET_CLASS PWR", 32));
    EXPECT_TRUE(l32.Log->HasPrefix(0, "Layer information out of range for ruleset :(1) in line:"));
    TLoaded bad = LoadText(rules("WHAT X", 0));
    // An unknown scope word costs the whole rule, because it would be unclear to what the rule
    // applies. It is logged as a warning and not as an error.
    EXPECT_EQ(bad.S().Rules->RuleList->Count(), 0);
    EXPECT_TRUE(bad.Log->HasPrefix(1, "Unknown token: WHAT in line:"));
    // No rule left: the three rule marks are cleared.
    EXPECT_FALSE(bad.S().HasClearanceRules);
}

// Files found by fuzzing: a count read from the file drove a loop whose turn
// read nothing (a pad stack that is no "PAD" line, labels at the end of a
// file without a final line end), for up to 2^31 turns and gigabytes of log.
// Each now ends its loop with one error line and the load goes on.
TEST(PadsDamagedFiles, ACountThatReadsNothingEndsItsLoopWithOneErrorLine) {
    // Each case names a file and a part of the error that must appear. The first text is shorter
    // and leaves open what could not be read.
    struct Case {
        const char* fixture;
        const char* what;
    } const cases[] = {
        {"damaged/pads-padstack-count-loop.asc", "Nothing could be read for "},
        {"damaged/padstack-count-loop-found.asc", "Nothing could be read for a pad stack"},
        {"damaged/pads-label-count-loop.asc", "Nothing could be read for a label"},
        {"damaged/label-count-loop-found.asc", "Nothing could be read for a label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        padstest::TLoaded loaded = padstest::LoadPads(padstest::Fixture(c.fixture));
        // The result flag isn't tested here. What counts is that the loop ended and said why, and
        // that the log stayed small.
        EXPECT_TRUE(loaded.Log->Contains(cLogError, c.what)) << loaded.Log->Dump(cLogError);
        EXPECT_LT(loaded.Log->Count(cLogError), 1000);  // was two a turn for 2^31 turns
    }
}
