// The wrappers of pads, vias, tracks, arcs, fills, regions, texts and
// embedded boards: what each exchange sends and fetches, in the host's order.
#include <gtest/gtest.h>

#include <algorithm>

#include "PcbStubClient.h"
#include "RT_PcbPrimitives.h"

namespace {

// One stub serves a whole test body, so tests that loop over cases call stub.Reset() themselves to
// drop the calls of the case before.
class PcbPrimitives : public ::testing::Test {
protected:
    PcbStubClient stub;
};

// The six values that most records share, with the layer as its raw Value. Vias and embedded
// boards do not use this list: a via sends a legacy layer number, and a board sends no layer, net
// or link.
std::vector<std::string> Common(const TPCBObject& o) {
    return {Arg(int64_t(o.StateFlags)), Arg(int64_t(o.ObjectWord)), Arg(int64_t(o.Layer.Value)),
            Arg(o.Net),                 Arg(int64_t(o.Moveable)),   Arg(int64_t(o.ObjectLink))};
}

// The fold appends the lists in the order they are passed, which is what lets a caller put values
// before the common ones, as RegionArgs does.
template <class... T>
std::vector<std::string> Join(std::vector<std::string> a, const T&... rest) {
    (a.insert(a.end(), rest.begin(), rest.end()), ...);
    return a;
}

// Derives the shared fields from the seed so that neighbouring arguments differ and a swap shows.
// Seed 1 gives StateFlags 2, ObjectWord 3, legacy layer 3, net #101, ObjectLink 5, X 11 and Y -12.
// The remainder by 30 keeps the legacy layer within 2 to 31.
void FillCommon(TPCBObject& o, int seed) {
    o.StateFlags = uint16_t(seed + 1);
    o.ObjectWord = uint16_t(seed + 2);
    o.Layer = LegacyLayerToLayer(uint8_t(seed % 30 + 2));
    o.Net = FakeHandle(uintptr_t(seed + 0x100));
    o.Moveable = 1;
    o.ObjectLink = seed + 4;
    o.X = seed * 10 + 1;
    o.Y = -(seed * 10 + 2);
}

// The values of one record, in the order the host takes them, for each kind.
std::vector<std::string> TrackArgs(const TPcbTrack& t) {
    return Join(Common(t), std::vector<std::string>{Arg(int64_t(t.X)), Arg(int64_t(t.Y)), Arg(int64_t(t.X2)),
                                                    Arg(int64_t(t.Y2)), Arg(int64_t(t.Width)),
                                                    Arg(int64_t(t.TrackValue1)), Arg(int64_t(t.TrackValue2)),
                                                    Arg(int64_t(t.TrackValue3))});
}
std::vector<std::string> ArcArgs(const TPcbArc& a) {
    return Join(Common(a), std::vector<std::string>{Arg(int64_t(a.X)), Arg(int64_t(a.Y)), Arg(int64_t(a.Radius)),
                                                    Arg(a.StartAngle), Arg(a.EndAngle), Arg(int64_t(a.LineWidth)),
                                                    Arg(int64_t(a.ArcValue))});
}
std::vector<std::string> FillArgs(const TPcbFill& f) {
    return Join(Common(f), std::vector<std::string>{Arg(int64_t(f.X)), Arg(int64_t(f.Y)), Arg(int64_t(f.X2)),
                                                    Arg(int64_t(f.Y2)), Arg(int64_t(f.FillValue)), Arg(f.Rotation)});
}
// RegionByte goes ahead of the common values, and RegionValue6 and RegionValue5 ahead of 1 to 4.
// The region's X and Y are not part of the record.
std::vector<std::string> RegionArgs(const TPCBRegion& r) {
    return Join(std::vector<std::string>{Arg(int64_t(r.RegionByte))}, Common(r),
                std::vector<std::string>{Arg(int64_t(r.RegionValue6)), Arg(int64_t(r.RegionValue5)),
                                         Arg(int64_t(r.RegionValue1)), Arg(int64_t(r.RegionValue2)),
                                         Arg(int64_t(r.RegionValue3)), Arg(int64_t(r.RegionValue4))});
}
// The layer passes through LayerToLegacy here, so the list is written out in full instead of
// starting from Common.
std::vector<std::string> ViaArgs(const TPcbVia& v) {
    return {Arg(int64_t(v.StateFlags)), Arg(int64_t(v.ObjectWord)), Arg(int64_t(LayerToLegacy(v.Layer))),
            Arg(v.Net),                 Arg(int64_t(v.Moveable)),   Arg(int64_t(v.ObjectLink)),
            Arg(int64_t(v.X)),          Arg(int64_t(v.Y)),          Arg(int64_t(v.Size)),
            Arg(int64_t(v.HoleSize)),   Arg(int64_t(v.ViaByte1)),   Arg(int64_t(v.ViaByte2)),
            Arg(int64_t(v.ViaFlagA)),   Arg(int64_t(v.ViaFlagB))};
}
std::vector<std::string> TextArgs(const TPcbText& t) {
    return Join(Common(t), std::vector<std::string>{Arg(int64_t(t.X)), Arg(int64_t(t.Y)), Arg(int64_t(t.Size)),
                                                    Arg(int64_t(t.StrokeFont)), Arg(t.Rotation),
                                                    Arg(int64_t(t.Mirrored)), Text(t.Text.str()),
                                                    Arg(int64_t(t.Width)), Arg(int64_t(t.TextValue1)),
                                                    Arg(int64_t(t.TextValue2))});
}
std::vector<std::string> TrueTypeArgs(const TPcbText& t) {
    return {Arg(int64_t(t.TrueTypeByte)), Text(t.FontName.str()), Arg(int64_t(t.Bold)),
            Arg(int64_t(t.Italic)),       Arg(int64_t(t.TrueTypeByte2)), Arg(int64_t(t.TrueTypeValue))};
}
// TextKind travels in this record, not in the one TextArgs describes; a change of kind reaches the
// host only through the bar code call.
std::vector<std::string> BarCodeArgs(const TPcbText& t) {
    return {Arg(int64_t(t.TextKind)), Arg(int64_t(t.BarCodeByte1)), Arg(int64_t(t.BarCodeByte2)),
            Arg(int64_t(t.BarCodeByte3))};
}
std::vector<std::string> EmbeddedBoardArgs(const TPcbEmbeddedBoard& e) {
    return {Arg(int64_t(e.StateFlags)),     Arg(int64_t(e.ObjectWord)),     Arg(int64_t(e.Moveable)),
            Arg(int64_t(e.X)),              Arg(int64_t(e.Y)),              Text(e.BoardDocument.str()),
            Arg(int64_t(e.EmbeddedValue1)), Arg(int64_t(e.EmbeddedValue2)), Arg(int64_t(e.EmbeddedValue3)),
            Arg(int64_t(e.EmbeddedValue4)), Arg(int64_t(e.EmbeddedValue5)), Arg(int64_t(e.EmbeddedFlag)),
            Arg(int64_t(e.EmbeddedByte))};
}
// The order is not that of the field numbers: PadValue5 comes before PadValue3, and PadText3 after
// PadValue1. With the two leading arguments counted, the four texts sit at positions 20, 24, 25
// and 27, which the tests below use as answer keys.
std::vector<std::string> PadArgs(const TPcbPad& p) {
    return Join(Common(p),
                std::vector<std::string>{
                    Arg(int64_t(p.X)),         Arg(int64_t(p.Y)),         Arg(int64_t(p.TopXSize)),
                    Arg(int64_t(p.TopYSize)),  Arg(int64_t(p.MidXSize)),  Arg(int64_t(p.MidYSize)),
                    Arg(int64_t(p.BotXSize)),  Arg(int64_t(p.BotYSize)),  Arg(int64_t(p.HoleSize)),
                    Arg(int64_t(p.TopShape)),  Arg(int64_t(p.MidShape)),  Arg(int64_t(p.BotShape)),
                    Text(p.Name.str()),        Arg(int64_t(p.PadByte1)),  Arg(int64_t(p.PadByte2)),
                    Arg(p.Rotation),           Text(p.PadText1.str()),    Text(p.PadText2.str()),
                    Arg(int64_t(p.PadValue1)), Text(p.PadText3.str()),    Arg(int64_t(p.PadByte3)),
                    Arg(int64_t(p.PadByte4)),  Arg(int64_t(p.PadValue2)), Arg(int64_t(p.PadValue5)),
                    Arg(int64_t(p.PadValue3)), Arg(int64_t(p.PadValue4)), Arg(int64_t(p.PadValue6)),
                    Arg(int64_t(p.PadFlagA)),  Arg(int64_t(p.PadFlagB))});
}

// Store a wrapper with distinct values and compare the record with the
// expected list; then answer a fetch with that list and store the fetched
// wrapper: it must send the same record.
template <class W, class Args>
void CheckRoundTrip(PcbStubClient& stub, const char* entry, W& filled, Args args) {
    stub.Reset();
    filled.Exchange(cPcbStore);
    // CallsOf sets aside the bit field calls made before the record. It has to match the whole
    // entry name: a pad also calls PcbApi_QueryPadStackMode, which begins with PcbApi_QueryPad.
    auto stores = stub.CallsOf(entry);
    // On a failure ASSERT_EQ returns from this helper only; the calling test goes on with its next
    // wrapper.
    ASSERT_EQ(stores.size(), 1u) << entry;
    // The list is read after the store, so it holds the values as the exchange left them in the
    // wrapper.
    std::vector<std::string> expected = args(filled);
    // The first two arguments, the direction and the handle, are not in the lists. The direction
    // is checked on its own below and is 0 for a store.
    EXPECT_EQ(ArgsAfter(stores[0], 2), expected) << entry;
    EXPECT_EQ(PcbStubClient::Args(stores[0])[0], "0");

    stub.Reset();
    // Element k of the list answers argument k + 2. For a track, X is element 6 and so answers
    // argument 8.
    stub.Queue(entry, 0, AnswersFrom(2, expected));
    // Only the handle is carried over, so the other values can match the list only by coming from
    // the host's answers.
    W fetched(filled.Handle);
    fetched.Exchange(cPcbFetch);
    EXPECT_EQ(args(fetched), expected) << entry << " fetch";
}

TEST_F(PcbPrimitives, EachRecordTravelsInTheHostsOrder) {
    TPcbTrack track(FakeHandle(0x11));
    FillCommon(track, 1);
    track.X2 = 31;
    track.Y2 = 32;
    track.Width = 33;
    track.TrackValue1 = 34;
    track.TrackValue2 = 35;
    track.TrackValue3 = 36;
    CheckRoundTrip(stub, "PcbApi_QueryTrack", track, TrackArgs);

    TPcbArc arc(FakeHandle(0x12));
    FillCommon(arc, 2);
    arc.Radius = 41;
    // 12.5 and 270.25 are exact in binary, so the angles can be compared as text without rounding.
    arc.StartAngle = 12.5;
    arc.EndAngle = 270.25;
    arc.LineWidth = 43;
    arc.ArcValue = 44;
    CheckRoundTrip(stub, "PcbApi_QueryArc", arc, ArcArgs);

    TPcbFill fill(FakeHandle(0x13));
    FillCommon(fill, 3);
    fill.X2 = 51;
    fill.Y2 = 52;
    fill.FillValue = 53;
    fill.Rotation = 45.5;
    CheckRoundTrip(stub, "PcbApi_QueryFill", fill, FillArgs);

    TPCBRegion region(FakeHandle(0x14));
    FillCommon(region, 4);
    region.RegionByte = 3;
    region.RegionValue1 = 61;
    region.RegionValue2 = 62;
    region.RegionValue3 = 63;
    region.RegionValue4 = 64;
    region.RegionValue5 = 65;
    region.RegionValue6 = 66;
    CheckRoundTrip(stub, "PcbApi_QueryRegion", region, RegionArgs);

    TPcbVia via(FakeHandle(0x15));
    FillCommon(via, 5);
    via.Size = 71;
    via.HoleSize = 72;
    via.ViaByte1 = 73;
    via.ViaByte2 = 74;
    // The flags differ from each other so that a swap of the two would show.
    via.ViaFlagA = 1;
    via.ViaFlagB = 0;
    CheckRoundTrip(stub, "PcbApi_QueryVia", via, ViaArgs);

    TPcbEmbeddedBoard board(FakeHandle(0x16));
    // This also sets a layer, a net and a link, which EmbeddedBoardArgs leaves out since the
    // board's record has no place for them.
    FillCommon(board, 6);
    board.BoardDocument = "Panel.PcbDoc";
    board.EmbeddedValue1 = 81;
    board.EmbeddedValue2 = 82;
    board.EmbeddedValue3 = 83;
    board.EmbeddedValue4 = 84;
    // Wider than 32 bits on purpose: cut to 32 it would become 0x23456789 and the lists would
    // differ.
    board.EmbeddedValue5 = 0x123456789LL;
    board.EmbeddedFlag = 1;
    board.EmbeddedByte = 86;
    CheckRoundTrip(stub, "PcbApi_QueryEmbeddedBoard", board, EmbeddedBoardArgs);
}

TEST_F(PcbPrimitives, ExchangesBeginWithTheBitFields) {
    TPcbArc arc(FakeHandle(1));
    arc.Exchange(cPcbFetch);
    // The whole call log is compared, so the order counts: both bit field calls come before the
    // record, on a fetch too.
    EXPECT_EQ(stub.Names(), (std::vector<std::string>{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3",
                                                       "PcbApi_QueryArc"}));
}

TEST_F(PcbPrimitives, TrackAndFillMoveBothPoints) {
    TPcbTrack t;
    t.X = 1;
    t.Y = 2;
    t.X2 = 3;
    t.Y2 = 4;
    t.MoveBy(10, 20);
    EXPECT_EQ(t.X, 11);
    EXPECT_EQ(t.Y, 22);
    EXPECT_EQ(t.X2, 13);
    EXPECT_EQ(t.Y2, 24);
    TPcbFill f;
    f.X2 = 5;
    // Starting from X 0 and X2 5, the move by -5 gives -5 and 0: the second point is shifted like
    // the first, not set relative to it.
    f.MoveBy(-5, 0);
    EXPECT_EQ(f.X, -5);
    EXPECT_EQ(f.X2, 0);
}

TEST_F(PcbPrimitives, ViaLayerTravelsAsItsLegacyNumber) {
    struct Case {
        TV7_Layer layer;
        uint8_t sent;
        TV7_Layer back;
    };
    // The conversion can lose the layer. MidLayer(40) goes out as 31, and after the store the
    // wrapper itself holds MidLayer30, so a store may change the layer of the via it was called
    // on.
    const Case cases[] = {{TopLayer, 1, TopLayer}, {BottomLayer, 32, BottomLayer}, {MidLayer(40), 31, MidLayer30},
                          {MultiLayer, 74, MultiLayer}};
    for (const auto& c : cases) {
        stub.Reset();
        TPcbVia v(FakeHandle(2));
        v.Layer = c.layer;
        v.Exchange(cPcbStore);
        // Position 4 is the layer, after the direction, the handle, StateFlags and ObjectWord.
        EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryVia")[0])[4], Arg(int64_t(c.sent)));
        EXPECT_EQ(v.Layer, c.back);
    }
    // The host's layer comes back as a layer value.
    stub.Queue("PcbApi_QueryVia", 0, {"4=32"});
    TPcbVia v(FakeHandle(2));
    v.Exchange(cPcbFetch);
    EXPECT_EQ(v.Layer, BottomLayer);
}

TEST_F(PcbPrimitives, ViaAsksTheHostForItsSizeAndShapeOnALayer) {
    TPcbVia v(FakeHandle(0x33));
    // A Size unlike any answer shows that GetSizeOnLayer takes its result from the host and not
    // from this field.
    v.Size = 5;
    stub.Queue("PcbApi_QueryPadOrViaSizeOnLayer", 0, {"2=700", "3=800"});
    EXPECT_EQ(v.GetSizeOnLayer(32), 700);
    // The host fails here yet still fills in 700. The getter must go by the result and return 0;
    // the shape getter below follows the same rule.
    stub.Queue("PcbApi_QueryPadOrViaSizeOnLayer", 1, {"2=700"});
    EXPECT_EQ(v.GetSizeOnLayer(32), 0);
    stub.Queue("PcbApi_QueryPadOrViaShapeOnLayer", 0, {"2=3"});
    EXPECT_EQ(v.GetShapeOnLayer(1), 3);
    stub.Queue("PcbApi_QueryPadOrViaShapeOnLayer", 1, {"2=3"});
    EXPECT_EQ(v.GetShapeOnLayer(1), 0);
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryPadOrViaSizeOnLayer")[0], "PcbApi_QueryPadOrViaSizeOnLayer(#33,32,0,0)");
}

// --- text -------------------------------------------------------------------

TEST_F(PcbPrimitives, NewTextHasTheTrueTypeDefaults) {
    // Nothing is exchanged in this test, so these values come from construction alone.
    TPcbText t;
    EXPECT_EQ(t.ObjectKind, 5);
    EXPECT_EQ(t.FontName, "Arial");
    EXPECT_EQ(t.TrueTypeValue, 200000);
    EXPECT_EQ(t.TextKind, 0);
    EXPECT_EQ(t.Bold, 0);
    EXPECT_EQ(t.Italic, 0);
}

TEST_F(PcbPrimitives, TextExchangesItsFourRecordsInOrder) {
    TPcbText t(FakeHandle(0x44));
    FillCommon(t, 7);
    t.Size = 600000;
    t.StrokeFont = 3;
    t.Rotation = 90;
    t.Mirrored = 1;
    t.SetText("R1");
    t.Width = 100000;
    t.TextValue1 = 91;
    t.TextValue2 = 92;
    t.SetTextKind(1);
    t.SetFontName("Courier New");
    t.SetBold(1);
    t.SetItalic(1);
    t.TrueTypeByte = 5;
    t.TrueTypeByte2 = 6;
    t.BarCodeByte1 = 7;
    t.BarCodeByte2 = 8;
    t.BarCodeByte3 = 9;
    // A failing text record neither stops the exchange nor shows in its result: the true type and
    // bar code records still go out and Exchange returns 0.
    stub.Queue("PcbApi_QueryText", 1);  // not passed on
    // The display string is asked for on a store as well, between the true type and bar code
    // records, and lands in DisplayString.
    stub.Queue("PcbApi_GetDesignatorDisplayString", 0, {"1='R1 shown'"});
    EXPECT_EQ(t.Exchange(cPcbStore), 0);
    EXPECT_EQ(stub.Names(),
              (std::vector<std::string>{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3", "PcbApi_QueryText",
                                        "PcbApi_QueryTrueTypeTextInfo", "PcbApi_GetDesignatorDisplayString",
                                        "PcbApi_QueryBarCodeTextInfo"}));
    auto calls = stub.Calls();
    // Calls 0 and 1 are the bit fields and call 4 is the display string, so the records with
    // values to compare are 2, 3 and 5.
    EXPECT_EQ(ArgsAfter(calls[2], 2), TextArgs(t));
    EXPECT_EQ(ArgsAfter(calls[3], 2), TrueTypeArgs(t));
    EXPECT_EQ(ArgsAfter(calls[5], 2), BarCodeArgs(t));
    EXPECT_EQ(t.DisplayString, "R1 shown");
}

TEST_F(PcbPrimitives, TextResultIsTheTrueTypeOneUnlessTheBarCodeFails) {
    struct Case {
        int trueType, barCode, result;
    };
    // The true type result is returned as it is, 1 or 2. The bar code result counts here only when
    // it is 1: {0, 1} gives 1, while {0, 2} still gives 0.
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 1}, Case{2, 0, 2}, Case{0, 2, 0}}) {
        stub.Reset();
        stub.Queue("PcbApi_QueryTrueTypeTextInfo", c.trueType);
        stub.Queue("PcbApi_QueryBarCodeTextInfo", c.barCode);
        TPcbText t(FakeHandle(1));
        EXPECT_EQ(t.Exchange(cPcbFetch), c.result) << c.trueType << " " << c.barCode;
    }
}

TEST_F(PcbPrimitives, TextKeeps254Characters) {
    TPcbText t(FakeHandle(1));
    std::string longText(300, 'x');
    // The limit is kept in two places, by the setter here and by the fetch below, where the host
    // answers 255 characters at position 14, the text, and 254 remain.
    t.SetText(longText);
    EXPECT_EQ(t.Text.size(), 254u);
    stub.Queue("PcbApi_QueryText", 0, {"14='" + std::string(255, 'y') + "'"});
    t.Exchange(cPcbFetch);
    EXPECT_EQ(t.Text.str(), std::string(254, 'y'));
}

// --- pad --------------------------------------------------------------------

TEST_F(PcbPrimitives, PadRecordTravelsInTheHostsOrder) {
    TPcbPad p(FakeHandle(0x20));
    FillCommon(p, 8);
    int32_t v = 1000;
    // Twelve fields get 1000 to 1011 in turn, so each has a value of its own and a swapped pair
    // shows in the record.
    for (int32_t* f : {&p.TopXSize, &p.TopYSize, &p.MidXSize, &p.MidYSize, &p.BotXSize, &p.BotYSize, &p.HoleSize,
                       &p.PadValue1, &p.PadValue2, &p.PadValue3, &p.PadValue4, &p.PadValue6})
        *f = v++;
    uint8_t b = 1;
    // The nine bytes get 1 to 9. Even the two flags differ, as 8 and 9, so they cannot trade
    // places unnoticed.
    for (uint8_t* f : {&p.TopShape, &p.MidShape, &p.BotShape, &p.PadByte1, &p.PadByte2, &p.PadByte3, &p.PadByte4,
                       &p.PadFlagA, &p.PadFlagB})
        *f = b++;
    p.SetName("A1");
    p.PadText1 = "t1";
    p.PadText2 = "t2";
    p.PadText3 = "t3";
    p.Rotation = 33.5;
    // A negative value, so the sign has to survive both the store and the fetch.
    p.PadValue5 = -77;
    CheckRoundTrip(stub, "PcbApi_QueryPad", p, PadArgs);
}

TEST_F(PcbPrimitives, PadTextsGoOutAndComeBackCutToTheirLength) {
    // A text longer than the field's 20 characters, one that shrinks, one
    // that grows past the field and one left empty.
    TPcbPad p(FakeHandle(0x23));
    // Assigning the field directly goes round SetName, so it can hold more than 20 characters; the
    // cut then falls to the exchange.
    p.Name = std::string(30, 'n');
    p.PadText1 = "a text of a pad longer than twenty";
    p.PadText2 = "t2";
    p.PadText3 = "";
    // Positions 20, 24, 25 and 27 are Name, PadText1, PadText2 and PadText3. The answers of 25 and
    // 255 characters are too long, the one of exactly 20 must survive whole.
    stub.Queue("PcbApi_QueryPad", 0,
               {"20='" + std::string(25, 'm') + "'", "24='x'", "25='" + std::string(20, 'y') + "'",
                "27='" + std::string(255, 'z') + "'"});
    EXPECT_EQ(p.Exchange(cPcbFetch), 0);
    const std::string sent = stub.CallsOf("PcbApi_QueryPad").at(0);
    // Searching for the text with the comma after it shows that it ends at 20 characters; the next
    // check rules out a longer run of n anywhere in the call.
    EXPECT_NE(sent.find(Text(std::string(20, 'n')) + ","), std::string::npos) << sent;
    EXPECT_EQ(sent.find(std::string(21, 'n')), std::string::npos) << sent;
    EXPECT_NE(sent.find(Text("a text of a pad long") + ","), std::string::npos) << sent;
    EXPECT_NE(sent.find(Text("t2") + ","), std::string::npos) << sent;
    EXPECT_EQ(p.Name.str(), std::string(20, 'm'));
    EXPECT_EQ(p.PadText1.str(), "x");
    EXPECT_EQ(p.PadText2.str(), std::string(20, 'y'));
    EXPECT_EQ(p.PadText3.str(), std::string(20, 'z'));
}

TEST_F(PcbPrimitives, PadTextsTheHostLeavesAloneComeBackCutToTheirLength) {
    // A store whose host writes nothing back: a name set past its 20
    // characters (the field written directly) comes back cut; one that fits,
    // one that is empty and one of exactly 20 come back as they went; the
    // same for a fetch whose host answers the text it was sent.
    struct Case {
        std::string sent, kept;
    };
    const std::string twenty(20, 'n');
    for (uint8_t d : {cPcbStore, cPcbFetch}) {
        for (const Case& c : {Case{std::string(31, 'n'), twenty}, Case{"A1", "A1"}, Case{"", ""},
                              Case{twenty, twenty}, Case{twenty + "x", twenty}}) {
            stub.Reset();
            // Only Name gets an answer. PadText1 is left alone by the host in both directions and
            // must still come back cut.
            if (d == cPcbFetch) stub.Queue("PcbApi_QueryPad", 0, {"20='" + c.kept + "'"});
            TPcbPad p(FakeHandle(0x24));
            p.Name = c.sent;
            p.PadText1 = c.sent;
            EXPECT_EQ(p.Exchange(d), 0);
            EXPECT_EQ(p.Name.str(), c.kept) << int(d) << " " << c.sent;
            EXPECT_EQ(p.PadText1.str(), c.kept) << int(d) << " " << c.sent;
        }
    }
}

TEST_F(PcbPrimitives, PadFetchReadsEveryLayerAndCollectsTheCornerPercentages) {
    // Full stack: layer 1 at 10 %, 2..30 at 20 + i, 31 at 40 %, 32 at 60 %.
    stub.SetDefault("PcbApi_QueryPadStackMode", 0, {"2=2"});
    // One answer per layer is queued for each of the four entries. They are used up in turn, so
    // answer i meets layer i only because the fetch walks the layers from 0 to 82.
    for (int i = 0; i < 83; ++i) {
        int pct = i == 1 ? 10 : i == 31 ? 40 : i == 32 ? 60 : (i >= 2 && i <= 30) ? 20 + i : 0;
        stub.Queue("PcbApi_QueryPadCRPercentageOnLayer", 0, std::vector<std::string>{"2=" + std::to_string(pct)});
        stub.Queue("PcbApi_QueryPadOrViaSizeOnLayer", 0,
                   std::vector<std::string>{"2=" + std::to_string(1000 + i), "3=" + std::to_string(2000 + i)});
        stub.Queue("PcbApi_QueryPadOrViaShapeOnLayer", 0, std::vector<std::string>{"2=" + std::to_string(i % 4)});
        stub.Queue("PcbApi_QueryPadCornerRadiusOnLayer", 0, std::vector<std::string>{"2=" + std::to_string(i * 3)});
    }
    TPcbPad p(FakeHandle(0x21));
    EXPECT_EQ(p.Exchange(cPcbFetch), 0);
    EXPECT_EQ(p.StackMode, 2);
    EXPECT_EQ(p.TopCRPercent, 10);
    // The last mid layer decides: layer 31 answered 40, while layer 2 had answered 22 and layer 30
    // had answered 50, so this is neither the smallest nor the largest.
    EXPECT_EQ(p.MidCRPercent, 40);
    EXPECT_EQ(p.BotCRPercent, 60);
    for (int i = 0; i < 83; ++i) {
        EXPECT_EQ(p.GetXSizeOnLayer(uint8_t(i)), 1000 + i);
        EXPECT_EQ(p.GetYSizeOnLayer(uint8_t(i)), 2000 + i);
        EXPECT_EQ(p.GetShapeOnLayer(uint8_t(i)), i % 4);
        EXPECT_EQ(p.GetCornerRadiusOnLayer(uint8_t(i)), i * 3);
    }
    // Per layer, in this order: shape, sizes, corner radius, percentage.
    auto names = stub.Names();
    // Two bit field calls, the pad record and the stack mode make 4, and 83 layers with four calls
    // each add 332: 336 in all.
    ASSERT_EQ(names.size(), 4u + 83 * 4);
    EXPECT_EQ(names[3], "PcbApi_QueryPadStackMode");
    EXPECT_EQ(stub.Calls()[4], "PcbApi_QueryPadOrViaShapeOnLayer(#21,0,0)");
    EXPECT_EQ(names[5], "PcbApi_QueryPadOrViaSizeOnLayer");
    EXPECT_EQ(names[6], "PcbApi_QueryPadCornerRadiusOnLayer");
    EXPECT_EQ(names[7], "PcbApi_QueryPadCRPercentageOnLayer");
    EXPECT_EQ(stub.Calls().back(), "PcbApi_QueryPadCRPercentageOnLayer(#21,82,0)");
}

TEST_F(PcbPrimitives, FullStackStoreSendsEveryLayer) {
    TPcbPad p(FakeHandle(0x22));
    p.StackMode = 2;
    for (int i = 0; i < 83; ++i) {
        p.ShapeOnLayer[i] = uint8_t(i % 10);
        p.XSizeOnLayer[i] = 100 + i;
        p.YSizeOnLayer[i] = 200 + i;
        p.CRPercentOnLayer[i] = uint8_t(i);
        p.CornerRadiusOnLayer[i] = 999;  // never stored
    }
    EXPECT_EQ(p.Exchange(cPcbStore), 0);
    auto calls = stub.Calls();
    // The same four calls open a store, but each layer then has three calls instead of four, since
    // the corner radius is not sent.
    ASSERT_EQ(calls.size(), 4u + 83 * 3);
    for (int i = 0; i < 83; ++i) {
        std::string l = std::to_string(i);
        // Layer i starts at call 4 + 3i. For layer 12 that is call 40 with shape 2, then 41 with
        // sizes 112 and 212, then 42 with percentage 12.
        EXPECT_EQ(calls[4 + 3 * i], "PcbApi_SetPadShapeOnLayer(#22," + l + "," + std::to_string(i % 10) + ")");
        EXPECT_EQ(calls[5 + 3 * i],
                  "PcbApi_SetPadSizeOnLayer(#22," + l + "," + std::to_string(100 + i) + "," + std::to_string(200 + i) + ")");
        EXPECT_EQ(calls[6 + 3 * i], "PcbApi_SetCRPctOnLayer(#22," + l + "," + l + ")");
    }
}

TEST_F(PcbPrimitives, SimpleStackStoreSendsTheThreePercentagesPerRoundedLayer) {
    struct Case {
        std::vector<int> roundedLayers;
    };
    for (const Case& c : {Case{{}}, Case{{1}}, Case{{1, 5, 32}}}) {
        stub.Reset();
        TPcbPad p(FakeHandle(0x23));
        p.StackMode = 0;
        p.TopCRPercent = 11;
        p.MidCRPercent = 22;
        p.BotCRPercent = 33;
        for (int l : c.roundedLayers) p.ShapeOnLayer[l] = cPadShapeRoundedRectangle;
        // A layer with another shape adds no calls, so layer 7 must leave the expected list as it
        // is.
        p.ShapeOnLayer[7] = 1;
        p.Exchange(cPcbStore);
        std::vector<std::string> expected;
        // The three calls are the same whichever layer is rounded: top to layer 1, bottom to 32,
        // mid to 2, in that order. They are repeated for each rounded layer, so {1, 5, 32} gives
        // nine calls.
        for (size_t i = 0; i < c.roundedLayers.size(); ++i) {
            expected.push_back("PcbApi_SetCRPctOnLayer(#23,1,11)");
            expected.push_back("PcbApi_SetCRPctOnLayer(#23,32,33)");
            expected.push_back("PcbApi_SetCRPctOnLayer(#23,2,22)");
        }
        EXPECT_EQ(stub.CallsOf("PcbApi_SetCRPctOnLayer"), expected);
        EXPECT_TRUE(stub.CallsOf("PcbApi_SetPadShapeOnLayer").empty());
        EXPECT_TRUE(stub.CallsOf("PcbApi_SetPadSizeOnLayer").empty());
    }
}

TEST_F(PcbPrimitives, FetchForStoreReadsWhatTheStoreGivesBack) {
    // A pad fetched for a store, changed and stored again sends the host
    // what a whole fetch would have had it send; outside full-stack mode the
    // per-layer sizes and radii, which such a store does not send, are not
    // read, nor the percentages of layers other than the three sides'.
    struct Case {
        const char* stackMode;
        bool full;
    };
    // Modes 0 and 1 are both outside full-stack mode; only 2 makes the per-layer values travel.
    for (const Case& c : {Case{"2=0", false}, Case{"2=1", false}, Case{"2=2", true}}) {
        stub.Reset();
        stub.SetDefault("PcbApi_QueryPadStackMode", 0, {c.stackMode});
        stub.SetDefault("PcbApi_QueryPadOrViaShapeOnLayer", 0, {"2=9"});
        stub.SetDefault("PcbApi_QueryPadOrViaSizeOnLayer", 0, {"2=500", "3=600"});
        stub.SetDefault("PcbApi_QueryPadCRPercentageOnLayer", 0, {"2=15"});
        stub.SetDefault("PcbApi_QueryPadCornerRadiusOnLayer", 0, {"2=7"});
        // Fetches a new pad either whole or for a store, notes the entries used, renames the pad
        // and returns the calls of the store that follows. ClearLog drops the recorded calls but
        // leaves the default answers in force for the next step.
        auto storeAfter = [&](bool whole, std::vector<std::string>& fetched) {
            stub.ClearLog();
            TPcbPad p(FakeHandle(0x25));
            EXPECT_EQ(whole ? p.Exchange(cPcbFetch) : p.FetchForStore(), 0);
            fetched = stub.Names();
            p.SetName("P1");
            stub.ClearLog();
            EXPECT_EQ(p.Exchange(cPcbStore), 0);
            return stub.Calls();
        };
        std::vector<std::string> wholeFetch, partFetch;
        const std::vector<std::string> wholeStore = storeAfter(true, wholeFetch);
        const std::vector<std::string> partStore = storeAfter(false, partFetch);
        // This is the rule FetchForStore has to keep: any value a store sends must have been read
        // first, or the store would overwrite the host's value with the wrapper's initial one.
        EXPECT_EQ(partStore, wholeStore) << c.stackMode;
        auto count = [](const std::vector<std::string>& names, const char* entry) {
            return std::count(names.begin(), names.end(), entry);
        };
        EXPECT_EQ(count(partFetch, "PcbApi_QueryPad"), 1);
        // Shapes are read for all 83 layers in every mode, because a store outside full-stack mode
        // looks through them for rounded layers to decide how often to send the percentages.
        EXPECT_EQ(count(partFetch, "PcbApi_QueryPadOrViaShapeOnLayer"), 83);
        EXPECT_EQ(count(partFetch, "PcbApi_QueryPadOrViaSizeOnLayer"), c.full ? 83 : 0) << c.stackMode;
        EXPECT_EQ(count(partFetch, "PcbApi_QueryPadCornerRadiusOnLayer"), c.full ? 83 : 0) << c.stackMode;
        EXPECT_EQ(count(partFetch, "PcbApi_QueryPadCRPercentageOnLayer"), c.full ? 83 : 3) << c.stackMode;
        if (c.full) EXPECT_EQ(partFetch, wholeFetch);
    }
}

TEST_F(PcbPrimitives, FetchRecordReadsNoLayer) {
    stub.SetDefault("PcbApi_QueryPadStackMode", 0, {"2=2"});
    TPcbPad p(FakeHandle(0x26));
    // A marker in a per-layer table. It is still there after FetchRecord, so those tables keep
    // their earlier contents even though the pad reports full-stack mode.
    p.XSizeOnLayer[5] = 77;
    EXPECT_EQ(p.FetchRecord(), 0);
    EXPECT_EQ(p.StackMode, 2);
    EXPECT_EQ(p.XSizeOnLayer[5], 77);
    auto names = stub.Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "PcbApi_QueryPadStackMode");
    EXPECT_TRUE(stub.CallsOf("PcbApi_QueryPadOrViaShapeOnLayer").empty());
}

TEST_F(PcbPrimitives, FailedPadRecordStopsBeforeTheStack) {
    for (uint8_t d : {cPcbFetch, cPcbStore}) {
        stub.Reset();
        stub.Queue("PcbApi_QueryPad", 1);
        TPcbPad p(FakeHandle(0x24));
        // With full-stack mode set, a store that went on after the failure would send every layer;
        // the last call being the pad record shows that neither direction does.
        p.StackMode = 2;
        EXPECT_EQ(p.Exchange(d), 1);
        EXPECT_EQ(stub.Names().back(), "PcbApi_QueryPad");
    }
}

TEST_F(PcbPrimitives, PadShapeSlotsOnALayer) {
    TPcbPad p;
    p.X = 0;
    p.Y = 0;
    p.Layer = MultiLayer;
    p.XSizeOnLayer[1] = 600000;
    p.YSizeOnLayer[1] = 400000;
    // The width is the smaller of the two sizes, here 400000 of 600000 by 400000.
    EXPECT_EQ(p.GetWidthOnLayer(1), 400000);
    // Axis ends of a wide pad lie along the X axis, a square pad's at its centre.
    EXPECT_EQ(p.GetXOnLayer(1), -100000);
    EXPECT_EQ(p.GetYOnLayer(1), 0);
    EXPECT_EQ(p.GetX2OnLayer(1), 100000);
    EXPECT_EQ(p.GetY2OnLayer(1), 0);
    // A tall pad: along the Y axis.
    p.XSizeOnLayer[2] = 400000;
    p.YSizeOnLayer[2] = 600000;
    EXPECT_EQ(p.GetXOnLayer(2), 0);
    // For a tall pad the signs turn round: the first end is at positive Y and the second at
    // negative Y.
    EXPECT_EQ(p.GetYOnLayer(2), 100000);
    EXPECT_EQ(p.GetY2OnLayer(2), -100000);
    p.X = 5;
    p.Y = 6;
    // Equal sizes leave a difference of 0, so both ends fall on the centre (5, 6).
    p.XSizeOnLayer[3] = p.YSizeOnLayer[3] = 50;
    EXPECT_EQ(p.GetXOnLayer(3), 5);
    EXPECT_EQ(p.GetY2OnLayer(3), 6);
    // Corners of a zero-size pad are its centre; of the 600 x 400 pad, its box.
    EXPECT_EQ(p.GetCorner1XOnLayer(4, 0), 5);
    EXPECT_EQ(p.GetCorner3YOnLayer(4, 0), 6);
    EXPECT_EQ(p.GetCorner1XOnLayer(1, 0), 5 - 300000);
    EXPECT_EQ(p.GetCorner1YOnLayer(1, 0), 6 - 200000);
    // The second argument widens the box on each side: half of 600000 plus 100 gives 300100 from
    // the centre. Corner 1 is the low X, low Y corner and corner 4 the opposite one.
    EXPECT_EQ(p.GetCorner4XOnLayer(1, 100), 5 + 300100);
    EXPECT_EQ(p.GetCorner4YOnLayer(1, 100), 6 + 200100);
    // The tables are read at the asked layer, whatever the pad's own layer.
    EXPECT_EQ(p.GetXSizeOnLayer(1), 600000);
    // Layer 200 lies beyond the 83 entries of the table and gives 0 instead of reading past its
    // end.
    EXPECT_EQ(p.GetXSizeOnLayer(200), 0);
}

TEST_F(PcbPrimitives, PadNameKeeps20Characters) {
    TPcbPad p;
    // 25 letters go in and the name ends at T, the 20th. SetName cuts at once, without waiting for
    // an exchange.
    p.SetName("ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(p.GetName(), "ABCDEFGHIJKLMNOPQRST");
}

}  // namespace
