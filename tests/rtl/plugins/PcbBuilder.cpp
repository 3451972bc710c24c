// A server plug-in that builds boards wholly through the runtime's PCB
// wrappers, as an importer does. Its processes (on the current board):
//   BuildEveryKind     one object of every kind, each field given its own
//                      value, and the board record, layers and stack changed;
//                      answers "Objects=<n>"
//   RestoreEveryKind   fetches every object and the board record into fresh
//                      wrappers, overwrites the host's values with those of
//                      empty wrappers, then stores the fetched wrappers again,
//                      so the board ends as it was only when each wrapper
//                      fetched every value it stores; "Restore=False" leaves
//                      the board overwritten; answers "Objects=<n>"
// and an entry for the tests: the millimetre digits the start-up read.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ExternalForm.h"
#include "RT_ClientAPI.h"
#include "RT_CommandLauncher.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "RT_PcbDimensions.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"
#include "RT_Startup.h"
#include "Rt_Param.h"
#include "SysUtils.h"

namespace {

// Gives every field the next of a sequence of values, so that a value that
// lands in another field, or is lost, shows.
class Filler {
public:
    // The methods share one counter, so a call of any of them moves the others on. In a fresh
    // filler the first call gives 1007 and a second 1014; a Word after those two gives 509.
    int32_t Int() { return n_++ * 7 + 1000; }
    // Stays within 2 to 201, so it is never 0 or 1, the values a default or a plain flag would
    // have. The values come round again after 200 steps of the shared counter.
    uint8_t Byte() { return uint8_t(n_++ % 200 + 2); }
    uint16_t Word() { return uint16_t(n_++ * 3 + 500); }
    // The quarter is exact in binary, so a real can be compared for equality after a round trip,
    // and one cut to an integer on the way shows.
    double Real() { return n_++ + 0.25; }
    ShortString Text() { return "t" + std::to_string(n_++); }
    // Fills what every wrapper inherits. It has to run after the fetch, which would overwrite the
    // values, and before the fill of the kind, which may replace some of them, as FillPad does
    // with the layer. It takes seven numbers from the sequence; Moveable, Net and Layer are given
    // or fixed.
    void Common(TPCBObject& o, PcbHandle net) {
        o.X = Int();
        o.Y = Int();
        o.StateFlags = Word();
        o.BitField2 = Byte();
        o.BitField3 = Word();
        o.ObjectWord = Word();
        o.Moveable = 1;
        o.Net = net;
        o.ObjectLink = Int();
        o.Layer = TopLayer;
    }

private:
    // Starts at 1 and is never reset, so the values of an object depend on everything filled
    // before it. Adding or moving a fill shifts all later values.
    int n_ = 1;
};

// One object: made, fetched once as importers do, filled, stored, added.
template <class W>
PcbHandle Build(PcbHandle container, PcbHandle handle, PcbHandle net, Filler& f, void (*fill)(W&, Filler&)) {
    // A kind the host cannot create is left out before the filler is touched, so the objects after
    // it get the values this one would have had.
    if (!handle) return nullptr;
    W w(handle);
    // The fetch comes first so that a field that no fill sets is stored back with the host's own
    // value instead of the wrapper's default.
    w.Exchange(cPcbFetch);
    // For the net, the first object built, this gives X 1007, Y 1014, StateFlags 509, BitField2 6,
    // BitField3 515, ObjectWord 518 and ObjectLink 1049; its own fill goes on with NetByte 10 and
    // NetValue 1063.
    f.Common(w, net);
    fill(w, f);
    // Stored before it is added, so the container receives an object that already has its values.
    w.Exchange(cPcbStore);
    Pcb_AddObjectToContainer(container, handle);
    return handle;
}

// Takes two numbers for each vertex. The braces fix the order of the two calls, first coordinate
// before second, which a plain argument list would not do.
void FillOutline(TPcbOutline& o, Filler& f, int n) {
    std::vector<TPcbVertex> v;
    for (int i = 0; i < n; ++i) v.push_back({f.Int(), f.Int()});
    o.SetVertices(v.data(), v.size());
}

void FillDimension(TPcbDimension& d, Filler& f, PcbHandle referenced) {
    // DimValue13 is missing here because it is a real and is set on its own below.
    for (int32_t* v : {&d.DimValue1, &d.DimValue2, &d.DimValue3, &d.DimValue4, &d.DimValue5, &d.DimValue6,
                       &d.DimValue7, &d.DimValue8, &d.DimValue9, &d.DimValue10, &d.DimValue11, &d.DimValue12,
                       &d.DimValue14, &d.DimValue15, &d.DimValue16, &d.DimValue17, &d.DimValue18, &d.DimValue19})
        *v = f.Int();
    for (uint8_t* b : {&d.DimByte1, &d.DimByte2, &d.DimByte3, &d.DimByte4}) *b = f.Byte();
    d.DimText1 = f.Text();
    d.DimText2 = f.Text();
    d.DimText3 = f.Text();
    d.DimValue13 = f.Real();
    // The count has to match the entries filled. The second reference has a nil handle but values
    // of its own, so the exchange is also tried with a reference to no object.
    d.ReferenceCount = 2;
    d.References[0] = {referenced, f.Int(), f.Int(), f.Int()};
    d.References[1] = {nullptr, f.Int(), f.Int(), f.Int()};
}

// Sets the fields that only one class of dimension has, after the shared ones. The casts are tried
// one by one without an else, so an object that answers to several of them gets the fields of
// each. One that answers to none keeps just the shared values.
void FillDimensionOfKind(TPcbDimension& d, Filler& f, PcbHandle referenced) {
    FillDimension(d, f, referenced);
    if (auto* l = dynamic_cast<TPCBLinearDimension*>(&d)) l->LinearValue = f.Real();
    // The comma operator runs its operands from left to right, so the order of the values taken
    // from the filler is fixed here too.
    if (auto* a = dynamic_cast<TPCBAngularDimension*>(&d)) a->AngularValue1 = f.Int(), a->AngularValue2 = f.Int();
    if (auto* r = dynamic_cast<TPCBRadialDimension*>(&d)) r->RadialValue = f.Real();
    if (auto* l = dynamic_cast<TPCBLeaderDimension*>(&d))
        l->LeaderByte1 = f.Byte(), l->LeaderByte2 = f.Byte(), l->LeaderByte3 = f.Byte();
    if (auto* x = dynamic_cast<TPCBDatumDimension*>(&d)) x->DatumValue = f.Real();
    if (auto* b = dynamic_cast<TPCBBaselineDimension*>(&d)) {
        b->BaselineValue = f.Real();
        // Has to agree with the two locations filled below.
        b->TextLocationCount = 2;
        b->TextLocations[0] = {f.Int(), f.Int()};
        b->TextLocations[1] = {f.Int(), f.Int()};
    }
    if (auto* c = dynamic_cast<TPCBCenterDimension*>(&d)) c->CenterValue = f.Real();
}

void FillPad(TPcbPad& p, Filler& f) {
    // Replaces the TopLayer that Common has set; Build calls the fill after Common for this
    // reason.
    p.Layer = MultiLayer;
    for (int32_t* v : {&p.TopXSize, &p.TopYSize, &p.MidXSize, &p.MidYSize, &p.BotXSize, &p.BotYSize, &p.HoleSize,
                       &p.PadValue1, &p.PadValue2, &p.PadValue3, &p.PadValue4, &p.PadValue6})
        *v = f.Int();
    // Fixed values instead of the filler's, each different, so that an exchange of top, middle and
    // bottom would show. The same holds for the percentages.
    p.TopShape = 1, p.MidShape = 2, p.BotShape = 9;
    p.TopCRPercent = 10, p.MidCRPercent = 20, p.BotCRPercent = 30;
    p.Name = "P1";
    p.PadByte1 = f.Byte();
    p.PadByte2 = f.Byte();
    p.PadByte3 = f.Byte();
    p.PadByte4 = f.Byte();
    p.Rotation = f.Real();
    p.PadText1 = f.Text();
    p.PadText2 = f.Text();
    p.PadText3 = f.Text();
    // Shifted beyond 32 bits: a value cut to its lower half anywhere on the way would read back as
    // 0.
    p.PadValue5 = int64_t(f.Int()) << 34;
    p.PadFlagA = 1;
    p.PadFlagB = 1;
    p.StackMode = 2;  // every layer its own size and shape
    // Entry 0 of the arrays is left alone; the layers count from 1.
    for (int l = 1; l < cPcbLegacyLayerCount; ++l) {
        p.XSizeOnLayer[l] = f.Int();
        p.YSizeOnLayer[l] = f.Int();
        // Layers 1 to 7 get the shapes 2, 3, 9, 1, 2, 9 and 4, so neighbouring layers differ and a
        // shift by one layer shows.
        p.ShapeOnLayer[l] = uint8_t(l % 3 == 0 ? 9 : 1 + l % 4);
        p.CornerRadiusOnLayer[l] = f.Int();
        // Stays within 1 to 90 for any layer: layer 1 gets 2, layer 89 gets 90 and layer 90 starts
        // again at 1.
        p.CRPercentOnLayer[l] = uint8_t(l % 90 + 1);
    }
}

// Serves the free text as well as the designator and comment of the component. The strings come
// from the filler, so the three texts can be told apart.
void FillText(TPcbText& t, Filler& f) {
    t.Layer = TopOverlay;
    t.Size = f.Int();
    t.StrokeFont = 1;
    t.Rotation = f.Real();
    t.Mirrored = 1;
    t.Text = f.Text();
    t.Width = f.Int();
    t.TextValue1 = f.Int();
    t.TextValue2 = f.Int();
    t.TrueTypeByte = f.Byte();
    t.FontName = "Courier New";
    t.Bold = 1;
    t.Italic = 1;
    t.TrueTypeByte2 = f.Byte();
    t.TrueTypeValue = f.Int();
    t.TextKind = 1;
    t.BarCodeByte1 = f.Byte();
    t.BarCodeByte2 = f.Byte();
    t.BarCodeByte3 = f.Byte();
}

// Builds in an order that matters: the net first, since later objects are given its handle, then
// the track, which the dimensions refer to. The answer counts the objects added to the board
// itself; the two texts and the pad inside the component are not in it, nor is the board record.
int32_t BuildEveryKind(PcbHandle board) {
    Filler f;
    std::vector<PcbHandle> made;
    // Passes the handle through, so a result can be counted and used in one expression. Nil is
    // passed on too but not counted.
    auto keep = [&](PcbHandle h) {
        if (h) made.push_back(h);
        return h;
    };
    // If this fails, net is nil and the objects below are built without a net instead of being
    // left out.
    const PcbHandle net = keep(Build<TPcbNet>(board, Pcb_CreateObject(eNetObject), nullptr, f, [](TPcbNet& n, Filler& f) {
        n.Name = "GND";
        n.NetByte = f.Byte();
        n.NetValue = f.Int();
    }));
    // The handle is kept because each dimension names this track as its first reference.
    const PcbHandle track =
        keep(Build<TPcbTrack>(board, Pcb_CreateObject(eTrackObject), net, f, [](TPcbTrack& t, Filler& f) {
            t.X2 = f.Int(), t.Y2 = f.Int(), t.Width = f.Int();
            t.TrackValue1 = f.Int(), t.TrackValue2 = f.Int(), t.TrackValue3 = f.Int();
        }));
    keep(Build<TPcbArc>(board, Pcb_CreateObject(eArcObject), net, f, [](TPcbArc& a, Filler& f) {
        a.Radius = f.Int(), a.StartAngle = f.Real(), a.EndAngle = f.Real(), a.LineWidth = f.Int(), a.ArcValue = f.Int();
    }));
    keep(Build<TPcbVia>(board, Pcb_CreateObject(eViaObject), net, f, [](TPcbVia& v, Filler& f) {
        // Like the pad, the via replaces the layer that Common has set.
        v.Layer = MultiLayer;
        v.Size = f.Int(), v.HoleSize = f.Int(), v.ViaByte1 = f.Byte(), v.ViaByte2 = f.Byte();
        v.ViaFlagA = 1, v.ViaFlagB = 1;
    }));
    keep(Build<TPcbPad>(board, Pcb_CreateObject(ePadObject), net, f, FillPad));
    keep(Build<TPcbText>(board, Pcb_CreateObject(eTextObject), nullptr, f, FillText));
    keep(Build<TPcbFill>(board, Pcb_CreateObject(eFillObject), net, f, [](TPcbFill& x, Filler& f) {
        x.X2 = f.Int(), x.Y2 = f.Int(), x.FillValue = f.Int(), x.Rotation = f.Real();
    }));
    keep(Build<TPCBRegion>(board, Pcb_CreateObject(eRegionObject), net, f, [](TPCBRegion& r, Filler& f) {
        for (int32_t* v : {&r.RegionValue1, &r.RegionValue2, &r.RegionValue3, &r.RegionValue4, &r.RegionValue5,
                           &r.RegionValue6})
            *v = f.Int();
        r.RegionByte = f.Byte();
    }));
    keep(Build<TPcbFromTo>(board, Pcb_CreateObject(eFromToObject), net, f, [](TPcbFromTo& x, Filler& f) {
        x.X2 = f.Int(), x.Y2 = f.Int(), x.FromToByte1 = f.Byte(), x.FromToByte2 = f.Byte();
    }));
    keep(Build<TPcbManualFromTo>(board, Pcb_CreateObject(eManualFromToObject), nullptr, f,
                                 [](TPcbManualFromTo& m, Filler& f) {
                                     m.ManualText1 = f.Text(), m.ManualText2 = f.Text(), m.ManualText3 = f.Text();
                                     m.ManualValue = f.Int();
                                 }));
    // The fill is empty here and for the differential pair: only the values of Common are tried on
    // these two.
    keep(Build<TPcbComponentBody>(board, Pcb_CreateObject(eComponentBodyObject), nullptr, f,
                                  [](TPcbComponentBody&, Filler&) {}));
    keep(Build<TPcbDifferentialPair>(board, Pcb_CreateObject(eDifferentialPairObject), net, f,
                                     [](TPcbDifferentialPair&, Filler&) {}));
    keep(Build<TPcbEmbeddedBoard>(board, Pcb_CreateObject(eEmbeddedBoardObject), nullptr, f,
                                  [](TPcbEmbeddedBoard& e, Filler& f) {
                                      e.BoardDocument = "panel.PcbDoc";
                                      e.EmbeddedValue1 = f.Int(), e.EmbeddedValue2 = f.Int();
                                      e.EmbeddedValue3 = f.Int(), e.EmbeddedValue4 = f.Int();
                                      // As with PadValue5 of the pad, the low 32 bits are zero, so
                                      // a cut to 32 bits would show as 0.
                                      e.EmbeddedValue5 = int64_t(f.Int()) << 33;
                                      e.EmbeddedFlag = 1, e.EmbeddedByte = f.Byte();
                                  }));
    keep(Build<TPcbEmbedded>(board, Pcb_CreateObject(eEmbeddedObject), nullptr, f, [](TPcbEmbedded& e, Filler& f) {
        e.EmbeddedName = f.Text();
        // The wrapper owns this block. It is made anew here, whatever the fetch has left in the
        // pointer.
        e.EmbeddedData = std::make_unique<PcbEmbeddedData>();
        // The bytes wrap at 256: byte 0 is 1, byte 1 is 14, and byte 20 would be 261 and so
        // becomes 5. As 13 is odd, a value repeats only after 256 bytes.
        for (size_t i = 0; i < sizeof e.EmbeddedData->Bytes; ++i) e.EmbeddedData->Bytes[i] = uint8_t(i * 13 + 1);
    }));
    keep(Build<TPcbViolation>(board, Pcb_CreateObject(eViolationObject), nullptr, f, [](TPcbViolation& v, Filler& f) {
        v.ViolationText1 = f.Text(), v.ViolationText2 = f.Text();
        v.ViolationValue1 = f.Int(), v.ViolationValue2 = f.Int(), v.ViolationValue3 = f.Int();
    }));
    keep(Build<TPcbCoordinate>(board, Pcb_CreateObject(eCoordinateObject), nullptr, f,
                               [](TPcbCoordinate& c, Filler& f) {
                                   for (int32_t* v : {&c.CoordValue1, &c.CoordValue2, &c.CoordValue3, &c.CoordValue4,
                                                      &c.CoordValue5, &c.CoordValue6})
                                       *v = f.Int();
                               }));
    keep(Build<TPcbPolygon>(board, Pcb_CreateObject(ePolygonObject), net, f, [](TPcbPolygon& p, Filler& f) {
        p.PolyByte0 = f.Byte(), p.PolyByte1 = f.Byte(), p.PolyByte2 = f.Byte(), p.PolyByte3 = f.Byte();
        p.PolyValue1 = f.Int(), p.PolyValue2 = f.Int(), p.PolyValue3 = f.Int();
        p.PolyByte4 = f.Byte(), p.PolyHatchStyle = f.Byte();
        // The three outlines have 5, 4 and 6 vertices, so one stored in the place of another would
        // show by its length.
        FillOutline(p, f, 5);
    }));
    keep(Build<TPcbSplitPlane>(board, Pcb_CreateObject(eSplitPlaneObject), net, f, [](TPcbSplitPlane& s, Filler& f) {
        // A split plane lies on an internal plane, so the TopLayer of Common is replaced.
        s.Layer = InternalPlane1;
        s.SplitPlaneByte = f.Byte();
        FillOutline(s, f, 4);
    }));
    keep(Build<TPcbBoardOutline>(board, Pcb_CreateObject(eBoardOutlineObject), nullptr, f,
                                 [](TPcbBoardOutline& o, Filler& f) { FillOutline(o, f, 6); }));

    // A component with its designator, comment and a pad of its own.
    const PcbHandle name = Pcb_CreateObject(eTextObject), comment = Pcb_CreateObject(eTextObject);
    const PcbHandle component = Pcb_CreateObject(eComponentObject);
    if (component) {
        // The texts and the pad go into the component, not onto the board, and are filled and
        // stored before the component refers to them. Their handles are not passed to keep, so
        // they are not counted.
        Build<TPcbText>(component, name, nullptr, f, FillText);
        Build<TPcbText>(component, comment, nullptr, f, FillText);
        Build<TPcbPad>(component, Pcb_CreateObject(ePadObject), net, f, FillPad);
        // Build is not used here: the children have to be in place first and the store is of
        // another kind.
        TPcbComponent c(component);
        c.Exchange(cPcbFetch);
        f.Common(c, nullptr);
        c.Layer = BottomLayer;
        c.ChannelOffset = f.Int(), c.ComponentKind = 1;
        // Ties the two texts to their roles; being inside the component does not by itself say
        // which is the designator and which the comment.
        c.NameText = name, c.CommentText = comment;
        c.Pattern = "SOIC8";
        c.NameOn = 1, c.CommentOn = 1;
        c.ComponentValue1 = f.Int(), c.Rotation = f.Real(), c.ComponentByte1 = f.Byte();
        c.ComponentExValue1 = f.Int(), c.ComponentExByte1 = f.Byte(), c.ComponentExByte2 = f.Byte();
        c.ComponentExValue2 = f.Int();
        for (ShortString* s : {&c.SourceLink1, &c.SourceLink2, &c.SourceLink3, &c.SourceLink4, &c.SourceLink5,
                               &c.SourceLink6, &c.SourceLink7, &c.SourceLink8, &c.Default3DModel})
            *s = f.Text();
        // The placed store carries the component's primitives along when it moves. It runs while
        // the component already holds them.
        c.Exchange(cPcbStorePlaced);
        Pcb_AddObjectToContainer(board, component);
        made.push_back(component);
    }

    // Every kind of dimension.
    for (uint8_t kind : {1, 2, 3, 4, 5, 6, 7, 10}) {
        const PcbHandle h = Pcb_CreateDimensionObject(kind);
        // The wrapper is made even for a nil handle; the check below covers both, and the smart
        // pointer frees it on either way out.
        std::unique_ptr<TPcbDimension> d(CreatePcbDimensionOfKind(kind, h));
        if (!h || !d) continue;
        d->Exchange(cPcbFetch);
        f.Common(*d, nullptr);
        // Set after the fetch, so that the record stored carries the kind the object was created
        // with, whatever the fetch brought. DimensionKindOf reads it back later to choose the
        // wrapper class.
        d->DimensionKind = kind;
        FillDimensionOfKind(*d, f, track);
        d->Exchange(cPcbStore);
        Pcb_AddObjectToContainer(board, h);
        made.push_back(h);
    }

    // A net class and a component class.
    for (uint8_t memberKind : {0, 1}) {
        const PcbHandle h = Pcb_CreateClassObjectEx(memberKind);
        if (!h) continue;
        TPCBObjectClass c(h);
        c.Exchange(cPcbFetch);
        c.Name = memberKind == 0 ? "Power" : "Logic";
        c.ClassByte1 = f.Byte(), c.ClassByte2 = f.Byte();
        c.Members.Add(memberKind == 0 ? "GND" : "U1");
        // A name with an apostrophe, a blank and parentheses, so quoting or splitting of member
        // names on the way would show. The width rule uses the same name in its scope expression.
        c.Members.Add(memberKind == 0 ? "It's (odd)" : "U2");
        c.Exchange(cPcbStore);
        Pcb_AddObjectToContainer(board, h);
        made.push_back(h);
    }

    // Rules: the full record with its scopes, structured sub-scopes, and a
    // placement confinement with its values.
    if (const PcbHandle h = Pcb_CreateRuleObject(2)) {
        TPcbRule full(h);
        full.Exchange(cPcbFetch);
        for (uint8_t* b : {&full.RuleByte3, &full.RuleByte4, &full.RuleByte5, &full.RuleByte6, &full.RuleByte7,
                           &full.RuleByte8, &full.RuleByte9})
            *b = f.Byte();
        for (ShortString* t : {&full.RuleText1, &full.RuleText2, &full.RuleText3, &full.RuleText4, &full.RuleText5,
                               &full.RuleText6, &full.RuleText7, &full.RuleText8, &full.RuleText9, &full.RuleText10})
            *t = f.Text();
        for (int32_t* v : {&full.RuleValue1, &full.RuleValue2, &full.RuleValue3, &full.RuleValue4}) *v = f.Int();
        // The full record is stored before the next wrapper fetches from the same rule. In the
        // other order that wrapper would hold older values and could write them back over these.
        full.Exchange(cPcbStore);
        TPcbRuleEx r(h);
        r.Exchange(cPcbFetch);
        r.Name = "Width_GND";
        r.RuleExByte1 = f.Byte(), r.RuleExValue = f.Int(), r.RuleExByte2 = f.Byte();
        // The net name holds an apostrophe, the character that needs care inside an expression.
        r.Scope1Expression = ShortString(ScopeInNet("It's (odd)"));
        r.Scope2Expression = "All";
        r.Exchange(cPcbStore);
        int32_t widths[3] = {f.Int(), f.Int(), f.Int()};
        // The widths are not part of any of the rule wrappers, so they are exchanged by a call of
        // their own, through pointers in both directions.
        Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbStore, h, &widths[0], &widths[1], &widths[2]);
        Pcb_AddObjectToContainer(board, h);
        made.push_back(h);
    }
    if (const PcbHandle h = Pcb_CreateRuleObject(22)) {
        TPcbRuleExt r(h);
        r.Exchange(cPcbFetch);
        r.Name = "Room_U1";
        r.RuleExtByte1 = f.Byte(), r.RuleExtByte2 = f.Byte();
        TPcbSubScope sub;
        sub.SubScopeKind = 5;
        // Refers by name to the component class built above.
        sub.SubScopeName.Assign("Logic");
        sub.SubScopeByte1 = f.Byte(), sub.SubScopeByte2 = f.Byte();
        sub.SubScopeValue1 = f.Int(), sub.SubScopeValue2 = f.Int(), sub.SubScopeValue3 = f.Int();
        sub.SubScopeValue4 = f.Int();
        r.Scope1.Add(sub);
        r.Scope2.Add(1, "U2");
        r.Exchange(cPcbStore);
        // The confinement is no field of the rule wrapper: it is stored separately, through the
        // handle of the rule.
        TPcbConfinement c;
        c.Kind = 1;
        // The third value exceeds the first, and the fourth the second, by 100014: 100000 and two
        // steps of 7. The area can therefore never be empty or turned round.
        c.Area = {f.Int(), f.Int(), f.Int() + 100000, f.Int() + 100000};
        c.Layer = BottomLayer;
        c.Exchange(cPcbStore, h);
        Pcb_AddObjectToContainer(board, h);
        made.push_back(h);
    }

    // The board record, a layer, an internal plane, the stack and grids.
    TPcbBoard b(board);
    // The record is fetched whole and then changed in places; what is not set below goes back as
    // the host gave it.
    b.Exchange(cPcbFetch);
    b.BoardValue1 = f.Int();
    b.CurrentLayer = 32;
    b.GridValue1 = f.Real();
    b.GridInt1 = f.Int();
    b.GridPair1 = {f.Real(), f.Real()};
    b.GridValue2 = b.GridPair1.Second;  // the host keeps the two equal
    b.TopDielectricMaterial = "Polyimide";
    b.TopDielectricHeight = f.Int();
    b.Layers(1)->Name = "Component side";
    b.Layers(1)->CopperThickness = f.Int();
    // The stack is a chain linked both ways, 1 to 2 to 32. Each link is set at both ends, so the
    // two directions agree when the record is stored.
    b.Layers(1)->NextLayer = 2;
    b.Layers(2)->PrevLayer = 1;
    b.Layers(2)->NextLayer = 32;
    b.Layers(2)->Name = "Signal 2";
    b.Layers(32)->PrevLayer = 2;
    // Connects the plane by the name of the net built first, not by its handle.
    b.InternalPlane(39)->NetName = "GND";
    b.PlotLayers[5] = 1;
    b.Exchange(cPcbStore);
    return static_cast<int32_t>(made.size());
}

// The wrapper of the object's class, unfetched; nil for a kind without one.
std::unique_ptr<TPCBObject> WrapperOf(PcbHandle h, uint8_t dimensionKind) {
    const uint8_t kind = Pcb_GetObjectIdFromObjectHandle(h);
    if (kind == eDimensionObject) return std::unique_ptr<TPCBObject>(CreatePcbDimensionOfKind(dimensionKind, h));
    return std::unique_ptr<TPCBObject>(CreatePCBWrapperOfKind(kind, h));
}

uint8_t DimensionKindOf(PcbHandle h) {
    // A wrapper of the common base is enough to read the kind, and has to be, since the right
    // class is not known until then. Nothing is stored.
    TPcbDimension probe(h);
    probe.Exchange(cPcbFetch);
    return probe.DimensionKind;
}

// The three wrappers of a rule share one host object.
struct RuleWrappers {
    TPcbRule full;
    TPcbRuleEx ex;
    TPcbRuleExt ext;
    TPcbConfinement confinement;
    // Zero from the start, so storing an untouched set writes zero widths over the host's.
    int32_t widths[3] = {};
    explicit RuleWrappers(PcbHandle h) : full(h), ex(h), ext(h) {}
    // Goes through the wrappers in the same order for fetching and storing. The flag has to fit
    // the kind of the rule: it chooses between the confinement and the widths, and the caller must
    // pass the same value each time.
    void Exchange(uint8_t d, bool confined) {
        full.Exchange(d);
        ex.Exchange(d);
        ext.Exchange(d);
        if (confined)
            confinement.Exchange(d, full.Handle);
        else
            Pcb_QueryRuleMaxMinWidthConstraintExt(d, full.Handle, &widths[0], &widths[1], &widths[2]);
    }
};

// Asks for one kind at a time, so the result is ordered by kind. The handles are collected and
// each iterator destroyed before the caller changes anything, so no iterator is open while objects
// are stored.
std::vector<PcbHandle> Contents(PcbHandle container) {
    std::vector<PcbHandle> out;
    for (uint8_t kind = 1; kind <= eBoardOutlineObject; ++kind) {
        PcbHandle it = Pcb_CreateIterator(container, kind, 0, 0);
        for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) out.push_back(o);
        Pcb_DestroyIterator(it);
    }
    return out;
}

int32_t RestoreEveryKind(PcbHandle board, bool restore) {
    std::vector<PcbHandle> handles;
    // An object that is found both on the board and inside its component must be handled once: a
    // second round would fetch and count it again. The vector keeps the order of finding, which
    // the set would lose.
    std::set<PcbHandle> seen;
    for (PcbHandle h : Contents(board)) {
        if (seen.insert(h).second) handles.push_back(h);
        // Goes one level down; what a component found inside another one holds is not looked for.
        if (Pcb_GetObjectIdFromObjectHandle(h) == eComponentObject)
            for (PcbHandle child : Contents(h))
                if (seen.insert(child).second) handles.push_back(child);
    }
    // Counts the primitives inside components too, so the number can be higher than the one
    // BuildEveryKind answers for the same board.
    int32_t count = 0;
    for (PcbHandle h : handles) {
        const uint8_t kind = Pcb_GetObjectIdFromObjectHandle(h);
        // Rules take a way of their own, since no single wrapper covers all the values of a rule.
        if (kind == eRuleObject) {
            uint8_t ruleKind = 0;
            {
                TPcbRuleEx probe(h);
                probe.Exchange(cPcbFetch);
                ruleKind = probe.RuleKind;
            }
            const bool confined = ruleKind == 22;
            RuleWrappers fetched(h), empty(h);
            // The order is the point: everything is fetched before the empty set overwrites the
            // host's values. A value that the wrappers store but do not fetch is then lost, and
            // the restored board differs from the first one.
            fetched.Exchange(cPcbFetch, confined);
            empty.Exchange(cPcbStore, confined);
            if (restore) fetched.Exchange(cPcbStore, confined);
            ++count;
            continue;
        }
        const uint8_t dimensionKind = kind == eDimensionObject ? DimensionKindOf(h) : 0;
        std::unique_ptr<TPCBObject> fetched = WrapperOf(h, dimensionKind);
        // The same class, empty: every value it stores is its default.
        std::unique_ptr<TPCBObject> empty = WrapperOf(h, dimensionKind);
        // A kind without a wrapper is left as it is and not counted.
        if (!fetched || !empty) continue;
        fetched->Exchange(cPcbFetch);
        // A plain store: a placed store would move the component's
        // primitives with it.
        empty->Exchange(cPcbStore);
        if (restore) fetched->Exchange(cPcbStore);
        ++count;
    }
    // The board record goes through the same three steps but is not part of the count.
    TPcbBoard fetchedBoard(board), emptyBoard(board);
    fetchedBoard.Exchange(cPcbFetch);
    emptyBoard.Exchange(cPcbStore);
    if (restore) fetchedBoard.Exchange(cPcbStore);
    return count;
}

void BuildProcess(IUnknown*, char* parameters, int32_t size) {
    const int32_t n = BuildEveryKind(Pcb_GetCurrentBoardHandle());
    WriteProcessResult(parameters, size, "Objects=" + IntToStr(static_cast<int64_t>(n)));
}

void RestoreProcess(IUnknown*, char* parameters, int32_t size) {
    AnsiString restore;
    GetParameterFromString(parameters, "Restore", restore);
    // Only "False", in any case of letters, leaves the board overwritten; an empty text or any
    // other value restores. The text is taken out before the answer goes into the same buffer.
    const int32_t n = RestoreEveryKind(Pcb_GetCurrentBoardHandle(), !SameText(restore, "False"));
    WriteProcessResult(parameters, size, "Objects=" + IntToStr(static_cast<int64_t>(n)));
}

class TPcbBuilderModule : public TServerModule {
public:
    explicit TPcbBuilderModule(IClient* client) : TServerModule(client, "PcbBuilder") {}
    void RegisterCommands() override {
        // The name is what a caller launches the process by, so it has to stay as the tests spell
        // it.
        CommandLauncher->RegisterCommand("BuildEveryKind", BuildProcess);
        CommandLauncher->RegisterCommand("RestoreEveryKind", RestoreProcess);
    }
    // The plug-in has processes but no documents of its own, so a request for one yields nil.
    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>& document) override {
        document = nullptr;
    }
};

// Initialised as a constant, before any code of the library runs, so no later initialiser can put
// 0 over what Start has written.
constinit int32_t gDigitsAtStart = 0;

// Reads the digits once; a later change of the setting does not alter what the tests see.
void Start() { gDigitsAtStart = FractionalDigitsMM(); }

}  // namespace

// There is no stop function, as Start acquires nothing that has to be released.
QUORIN_LIBRARY_STARTUP(Start, nullptr)

QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
    return CreateServerModule<TPcbBuilderModule>(module, client);
}

// The millimetre digits as the runtime's start-up left them.
QUORIN_EXPORT int32_t PcbBuilder_DigitsAtStart() { return gDigitsAtStart; }
