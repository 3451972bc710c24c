// Every wrapper whose fetch and store use the same entries: stored with a
// distinct value in each field, fetched back into a fresh wrapper from what
// the store sent, and stored again: the second store sends exactly what the
// first did. So no value is lost or moved between fetch and store.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "PcbStubClient.h"
#include "RT_PcbDimensions.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"

namespace {

// Addresses differ between two wrappers; everything else must not.
std::vector<std::string> WithoutAddresses(std::vector<std::string> calls) {
    // The list came in by value, so editing it through a reference leaves the caller's copy alone.
    // An argument that starts with '@' shrinks to that one character: f(0,#aa,@12) becomes
    // f(0,#aa,@), while handles, numbers and texts stay and are still compared.
    for (auto& line : calls) {
        std::string out;
        auto args = PcbStubClient::Args(line);
        // Keeps the function name and its opening parenthesis. The line must contain one: if none
        // is found, npos + 1 wraps to 0 and the name is dropped.
        out = line.substr(0, line.find('(') + 1);
        for (size_t i = 0; i < args.size(); ++i) out += (i ? "," : "") + (args[i][0] == '@' ? std::string("@") : args[i]);
        line = out + ")";
    }
    return calls;
}

// Hands out test values from one running counter shared by all the makers, so two fields of the
// same kind get different values and a swap between them shows up. Results depend on the order of
// the calls, so adding a call in the middle changes the values that follow it.
class Filler {
public:
    // Steps by 7 from -93, so a wrapper with enough integers gets both signs: the 14th count gives
    // -2, the 15th gives 5. No count gives 0, so a field that was left at zero cannot pass for a
    // filled one.
    int32_t Int() { return n_++ * 7 - 100; }
    // Stays within 1 to 250 and is never 0; the values repeat after 250 counts.
    uint8_t Byte() { return uint8_t(n_++ % 250 + 1); }
    uint16_t Word() { return uint16_t(n_++ * 3 + 1000); }
    // The fraction 0.375 is 3/8, which a double holds exactly, so it shows whether the fraction
    // survives without bringing in a rounding error.
    double Real() { return n_++ + 0.375; }
    ShortString Text() { return "v" + std::to_string(n_++); }
    PcbHandle Handle() { return FakeHandle(0x1000 + n_++); }
    // Fills the fields shared through the base class and uses up counts 1 to 9. The first value a
    // test's own fill takes is therefore count 10, which Int turns into -30.
    void Common(TPCBObject& o) {
        o.StateFlags = Word();
        o.BitField2 = Byte();
        o.BitField3 = Word();
        o.ObjectWord = Word();
        o.Moveable = 1;
        o.Net = Handle();
        o.ObjectLink = Int();
        // The remainder keeps the number passed on within 1 to 82. With a fresh counter this is
        // count 7, so the layer number is 8.
        o.Layer = LegacyLayerToLayer(uint8_t(n_++ % 82 + 1));
        o.X = Int();
        o.Y = Int();
    }

private:
    int n_ = 1;
};

// W must derive from TPCBObject and be constructible from a handle. The ASSERT inside returns from
// this helper alone, so after a failure the calling test still goes on to its next wrapper type.
template <class W>
void ExpectRoundTrip(PcbStubClient& stub, const char* what, const std::function<void(W&, Filler&)>& fill,
                     const std::function<void(const W&, const W&)>& compare = nullptr) {
    // Both wrappers get the same handle because handles appear in the recorded calls and are not
    // masked; different ones would make the final comparison fail.
    auto a = std::make_unique<W>(FakeHandle(0xAA));
    Filler f;
    // The common fields come first so that a fill can overwrite them, as the component's fill does
    // with Layer.
    f.Common(*a);
    fill(*a, f);
    stub.Reset();
    a->Exchange(cPcbStore);
    // This is a copy, so it outlives the Reset below, which clears the stub for the fetch.
    auto sent = stub.Calls();
    ASSERT_FALSE(sent.empty()) << what;

    stub.Reset();
    stub.QueueReplay(sent);
    // Nothing fills this second wrapper by hand. A field that the fetch skips keeps its
    // constructed value, and the second store then sends that instead of the first wrapper's
    // value.
    auto b = std::make_unique<W>(FakeHandle(0xAA));
    b->Exchange(cPcbFetch);
    // An empty std::function tests false, so types without a direct check skip this. It looks at
    // the fields themselves, before the second store runs.
    if (compare) compare(*a, *b);

    stub.Reset();
    b->Exchange(cPcbStore);
    EXPECT_EQ(WithoutAddresses(stub.Calls()), WithoutAddresses(sent)) << what;
}

// The framework builds a new fixture for each test, but the many round trips inside one test share
// its stub, which is why the helper resets it before every exchange.
class PcbRoundTrip : public ::testing::Test {
protected:
    PcbStubClient stub;
};

TEST_F(PcbRoundTrip, Primitives) {
    ExpectRoundTrip<TPcbTrack>(stub, "track", [](TPcbTrack& t, Filler& f) {
        t.X2 = f.Int();
        t.Y2 = f.Int();
        t.Width = f.Int();
        t.TrackValue1 = f.Int();
        t.TrackValue2 = f.Int();
        t.TrackValue3 = f.Int();
    });
    ExpectRoundTrip<TPcbArc>(stub, "arc", [](TPcbArc& a, Filler& f) {
        a.Radius = f.Int();
        a.StartAngle = f.Real();
        a.EndAngle = f.Real();
        a.LineWidth = f.Int();
        a.ArcValue = f.Int();
    });
    ExpectRoundTrip<TPcbVia>(stub, "via", [](TPcbVia& v, Filler& f) {
        v.Size = f.Int();
        v.HoleSize = f.Int();
        v.ViaByte1 = f.Byte();
        v.ViaByte2 = f.Byte();
        v.ViaFlagA = f.Byte();
        v.ViaFlagB = f.Byte();
    });
    ExpectRoundTrip<TPcbFill>(stub, "fill", [](TPcbFill& x, Filler& f) {
        x.X2 = f.Int();
        x.Y2 = f.Int();
        x.FillValue = f.Int();
        x.Rotation = f.Real();
    });
    ExpectRoundTrip<TPCBRegion>(stub, "region", [](TPCBRegion& r, Filler& f) {
        // Going through pointers keeps the counter in field order: RegionValue1 to RegionValue6
        // receive -30, -23, -16, -9, -2 and 5.
        for (int32_t* v : {&r.RegionValue1, &r.RegionValue2, &r.RegionValue3, &r.RegionValue4, &r.RegionValue5,
                           &r.RegionValue6})
            *v = f.Int();
        r.RegionByte = f.Byte();
    });
    ExpectRoundTrip<TPcbText>(
        stub, "text",
        [](TPcbText& t, Filler& f) {
            t.Size = f.Int();
            t.StrokeFont = f.Int();
            t.Rotation = f.Real();
            // Flags take a plain 1 and do not advance the counter.
            t.Mirrored = 1;
            t.Text = f.Text();
            t.Width = f.Int();
            t.TextValue1 = f.Int();
            t.TextValue2 = f.Int();
            t.TrueTypeByte = f.Byte();
            t.FontName = f.Text();
            t.Bold = 1;
            t.Italic = 1;
            t.TrueTypeByte2 = f.Byte();
            t.TrueTypeValue = f.Int();
            t.TextKind = 1;
            t.BarCodeByte1 = f.Byte();
            t.BarCodeByte2 = f.Byte();
            t.BarCodeByte3 = f.Byte();
        },
        [](const TPcbText& a, const TPcbText& b) {
            // The recorded calls already cover these fields; comparing them directly names the
            // field when a text or the last bar code byte goes astray.
            EXPECT_EQ(b.Text, a.Text);
            EXPECT_EQ(b.FontName, a.FontName);
            EXPECT_EQ(b.BarCodeByte3, a.BarCodeByte3);
        });
    ExpectRoundTrip<TPcbEmbeddedBoard>(stub, "embedded board", [](TPcbEmbeddedBoard& e, Filler& f) {
        e.BoardDocument = f.Text();
        e.EmbeddedValue1 = f.Int();
        e.EmbeddedValue2 = f.Int();
        e.EmbeddedValue3 = f.Int();
        e.EmbeddedValue4 = f.Int();
        // The shift moves the value wholly above the low 32 bits, so any narrowing to 32 bits
        // would leave 0. This is count 15, so Int gives 5 and the field holds 42949672960. Keep
        // the count at 15 or later: earlier ones are negative, and shifting a negative value left
        // is undefined before C++20.
        e.EmbeddedValue5 = int64_t(f.Int()) << 33;
        e.EmbeddedFlag = 1;
        e.EmbeddedByte = f.Byte();
    });
    // The empty fill means that this type and the next are exercised with the common fields alone.
    ExpectRoundTrip<TPcbComponentBody>(stub, "component body", [](TPcbComponentBody&, Filler&) {});
    ExpectRoundTrip<TPcbDifferentialPair>(stub, "differential pair", [](TPcbDifferentialPair&, Filler&) {});
}

TEST_F(PcbRoundTrip, Groups) {
    ExpectRoundTrip<TPcbComponent>(
        stub, "component",
        [](TPcbComponent& c, Filler& f) {
            // Replaces the layer that Common chose, so the check below can compare the fetched
            // layer with a known constant.
            c.Layer = BottomLayer;
            c.ChannelOffset = f.Int();
            c.ComponentKind = f.Int();
            c.NameText = f.Handle();
            c.CommentText = f.Handle();
            c.Pattern = f.Text();
            c.NameOn = 1;
            c.CommentOn = 1;
            c.ComponentValue1 = f.Int();
            c.Rotation = f.Real();
            c.ComponentByte1 = f.Byte();
            c.ComponentExValue1 = f.Int();
            c.ComponentExByte1 = f.Byte();
            c.ComponentExByte2 = f.Byte();
            c.ComponentExValue2 = f.Int();
            // The nine texts run from "v22" to "v30", so a link that lands in its neighbour's
            // place is noticed.
            for (ShortString* s : {&c.SourceLink1, &c.SourceLink2, &c.SourceLink3, &c.SourceLink4, &c.SourceLink5,
                                   &c.SourceLink6, &c.SourceLink7, &c.SourceLink8, &c.Default3DModel})
                *s = f.Text();
        },
        [](const TPcbComponent& a, const TPcbComponent& b) {
            EXPECT_EQ(b.Layer, BottomLayer);
            EXPECT_EQ(b.SourceLink8, a.SourceLink8);
        });
    ExpectRoundTrip<TPcbNet>(stub, "net", [](TPcbNet& n, Filler& f) {
        n.Name = f.Text();
        n.NetByte = f.Byte();
        n.NetValue = f.Int();
    });
    ExpectRoundTrip<TPcbFromTo>(stub, "from-to", [](TPcbFromTo& x, Filler& f) {
        x.X2 = f.Int();
        x.Y2 = f.Int();
        x.FromToByte1 = f.Byte();
        x.FromToByte2 = f.Byte();
    });
    ExpectRoundTrip<TPcbManualFromTo>(stub, "manual from-to", [](TPcbManualFromTo& m, Filler& f) {
        m.ManualText1 = f.Text();
        m.ManualText2 = f.Text();
        m.ManualText3 = f.Text();
        m.ManualValue = f.Int();
    });
}

TEST_F(PcbRoundTrip, OutlinesAndRules) {
    ExpectRoundTrip<TPcbPolygon>(stub, "polygon", [](TPcbPolygon& p, Filler& f) {
        p.PolyByte0 = f.Byte();
        p.PolyByte1 = f.Byte();
        p.PolyByte2 = f.Byte();
        p.PolyByte3 = f.Byte();
        p.PolyValue1 = f.Int();
        p.PolyValue2 = f.Int();
        p.PolyValue3 = f.Int();
        p.PolyByte4 = f.Byte();
        p.PolyHatchStyle = f.Byte();
        // Just the count is set here; the fill leaves the segments themselves as the constructor
        // made them.
        p.SegmentCount = 17;
    });
    ExpectRoundTrip<TPcbSplitPlane>(stub, "split plane", [](TPcbSplitPlane& s, Filler& f) {
        s.SplitPlaneByte = f.Byte();
        s.SegmentCount = 4;
    });
    ExpectRoundTrip<TPcbRule>(stub, "rule", [](TPcbRule& r, Filler& f) {
        // The bytes, texts and integers are filled in three runs, so their counts follow on: bytes
        // 11 to 19, texts "v19" to "v28", then 103, 110, 117 and 124.
        for (uint8_t* b : {&r.RuleByte1, &r.RuleByte2, &r.RuleByte3, &r.RuleByte4, &r.RuleByte5, &r.RuleByte6,
                           &r.RuleByte7, &r.RuleByte8, &r.RuleByte9})
            *b = f.Byte();
        for (ShortString* t : {&r.RuleText1, &r.RuleText2, &r.RuleText3, &r.RuleText4, &r.RuleText5, &r.RuleText6,
                               &r.RuleText7, &r.RuleText8, &r.RuleText9, &r.RuleText10})
            *t = f.Text();
        for (int32_t* v : {&r.RuleValue1, &r.RuleValue2, &r.RuleValue3, &r.RuleValue4}) *v = f.Int();
    });
    ExpectRoundTrip<TPcbRuleEx>(stub, "rule with scopes", [](TPcbRuleEx& r, Filler& f) {
        r.RuleKind = f.Byte();
        r.Name = f.Text();
        r.RuleExByte1 = f.Byte();
        r.RuleExValue = f.Int();
        r.RuleExByte2 = f.Byte();
        // The expression holds quotes and parentheses of its own, so it also shows that such a
        // text survives being recorded and replayed.
        r.Scope1Expression = ShortString(ScopeInNet("A'B"));
        r.Scope2Expression = f.Text();
    });
}

TEST_F(PcbRoundTrip, Annotations) {
    // Shared by the dimension types: it takes the base class by reference, so the fills of the
    // derived types call it first and then set their own fields from the same counter, which has
    // reached 48 by then.
    auto fillDimension = [](TPcbDimension& d, Filler& f) {
        // DimValue13 is absent from this list because it is a real number; it is set on its own
        // below.
        for (int32_t* v : {&d.DimValue1, &d.DimValue2, &d.DimValue3, &d.DimValue4, &d.DimValue5, &d.DimValue6,
                           &d.DimValue7, &d.DimValue8, &d.DimValue9, &d.DimValue10, &d.DimValue11, &d.DimValue12,
                           &d.DimValue14, &d.DimValue15, &d.DimValue16, &d.DimValue17, &d.DimValue18, &d.DimValue19})
            *v = f.Int();
        for (uint8_t* b : {&d.DimByte1, &d.DimByte2, &d.DimByte3, &d.DimByte4}) *b = f.Byte();
        d.DimText1 = f.Text();
        d.DimText2 = f.Text();
        d.DimText3 = f.Text();
        d.DimValue13 = f.Real();
        d.ReferenceCount = 3;
        // Braces evaluate their items from left to right, so the values are the same on every
        // compiler. The first reference gets handle 0x1024 and the integers 159, 166 and 173. The
        // loop bound must match ReferenceCount.
        for (int i = 0; i < 3; ++i) d.References[i] = {f.Handle(), f.Int(), f.Int(), f.Int()};
    };
    ExpectRoundTrip<TPcbDimension>(stub, "dimension", fillDimension);
    ExpectRoundTrip<TPCBLinearDimension>(stub, "linear", [&](TPCBLinearDimension& d, Filler& f) {
        fillDimension(d, f);
        d.LinearValue = f.Real();
    });
    ExpectRoundTrip<TPCBAngularDimension>(stub, "angular", [&](TPCBAngularDimension& d, Filler& f) {
        fillDimension(d, f);
        d.AngularValue1 = f.Int();
        d.AngularValue2 = f.Int();
    });
    ExpectRoundTrip<TPCBLeaderDimension>(stub, "leader", [&](TPCBLeaderDimension& d, Filler& f) {
        fillDimension(d, f);
        d.LeaderByte1 = f.Byte();
        d.LeaderByte2 = f.Byte();
        d.LeaderByte3 = f.Byte();
    });
    ExpectRoundTrip<TPCBBaselineDimension>(stub, "baseline", [&](TPCBBaselineDimension& d, Filler& f) {
        fillDimension(d, f);
        d.BaselineValue = f.Real();
        // The count matches the two slots filled below, which receive 243, 250 and 257, 264.
        d.TextLocationCount = 2;
        d.TextLocations[0] = {f.Int(), f.Int()};
        d.TextLocations[1] = {f.Int(), f.Int()};
    });
    ExpectRoundTrip<TPCBRadialDiameterDimension>(stub, "radial diameter", [&](TPCBRadialDiameterDimension& d,
                                                                              Filler& f) {
        fillDimension(d, f);
        d.RadialValue = f.Real();
    });
    ExpectRoundTrip<TPcbCoordinate>(stub, "coordinate", [](TPcbCoordinate& c, Filler& f) {
        for (int32_t* v : {&c.CoordValue1, &c.CoordValue2, &c.CoordValue3, &c.CoordValue4, &c.CoordValue5,
                           &c.CoordValue6})
            *v = f.Int();
    });
    ExpectRoundTrip<TPcbViolation>(stub, "violation", [](TPcbViolation& v, Filler& f) {
        v.ViolationText1 = f.Text();
        v.ViolationText2 = f.Text();
        v.ViolationValue1 = f.Int();
        v.ViolationValue2 = f.Int();
        v.ViolationValue3 = f.Int();
    });
}

}  // namespace
