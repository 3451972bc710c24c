// Layer names: the two namings, printing, parsing, round trips, the layer
// string list and the short-string forms.
#include "RT_PCB.h"
#include "RT_PCBCoordinates.h"
#include "RT_PCBProcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gathers values from every maker over its whole range: 65536 + 65535 + 65535 + 27 + 256 + 93 =
// 196982 entries. Many repeat, since the makers overlap on the legacy layers.
std::vector<TV7_Layer> EveryConstructedLayer() {
    std::vector<TV7_Layer> all;
    for (int64_t n = 0; n <= 65535; ++n) all.push_back(SignalLayer(n));
    for (int64_t n = 1; n <= 65535; ++n) all.push_back(InternalPlaneLayer(n));
    for (int64_t n = 1; n <= 65535; ++n) all.push_back(MechanicalLayer(n));
    for (int k = 0; k <= 26; ++k) all.push_back(LayerFromKind(k));
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int n = 0; n <= 255; ++n) all.push_back(LegacyLayerToLayer(static_cast<uint8_t>(n)));
    for (int v = 0; v <= 92; ++v) all.push_back(LayerFromEnumValue(static_cast<uint8_t>(v)));
    return all;
}

// One row gives a raw layer value with its text in the display naming and in the identifier
// naming.
struct PrintCase {
    uint32_t layer;
    const char* display;
    const char* id;
};

class LayerPrinting : public ::testing::TestWithParam<PrintCase> {};

TEST_P(LayerPrinting, BothNamings) {
    const TV7_Layer l(GetParam().layer);
    EXPECT_EQ(LayerToString(l), GetParam().display);
    EXPECT_EQ(LayerToStringById(l), GetParam().id);
}

// The rows sit around the steps between value forms. Mid layer 30 is still the legacy value 31,
// while 40 is 0x01010029 because mid layer n has index n + 1 (0x29 = 41). Planes and mechanical
// layers use n itself, so 17 gives 0x11. Value 83 prints like NoLayer. The generator numbers the
// cases because test names cannot hold the blanks of the texts.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerPrinting,
    ::testing::Values(PrintCase{0, "No Layer", "NoLayer"}, PrintCase{1, "Top Layer", "TopLayer"},
                      PrintCase{2, "Mid Layer 1", "MidLayer1"}, PrintCase{31, "Mid Layer 30", "MidLayer30"},
                      PrintCase{0x01010029, "Mid Layer 40", "MidLayer40"}, PrintCase{32, "Bottom Layer", "BottomLayer"},
                      PrintCase{39, "Internal Plane 1", "InternalPlane1"},
                      PrintCase{0x01040011, "Internal Plane 17", "InternalPlane17"},
                      PrintCase{57, "Mechanical Layer 1", "Mechanical1"},
                      PrintCase{0x04000011, "Mechanical Layer 17", "Mechanical17"},
                      PrintCase{33, "Top Overlay", "TopOverlay"}, PrintCase{37, "Top Solder Mask", "TopSolder"},
                      PrintCase{38, "Bottom Solder Mask", "BottomSolder"}, PrintCase{56, "Keep Out Layer", "KeepOutLayer"},
                      PrintCase{74, "Multi Layer", "MultiLayer"}, PrintCase{76, "BackGround", "BackGroundLayer"},
                      PrintCase{77, "DRC Errors", "DRCErrorLayer"}, PrintCase{80, "Grid Color 10", "GridColor10"},
                      PrintCase{82, "Via Hole Layer", "ViaHoleLayer"},
                      PrintCase{0x00010018, "Top Pad Master", "TopPadMaster"},
                      PrintCase{0x0001001A, "DRC Details", "DRCDetailLayer"}, PrintCase{83, "No Layer", "NoLayer"},
                      PrintCase{0xFFFF0000, "All Layers", ""}, PrintCase{0x01000000, "Electrical Layers", ""},
                      PrintCase{0x01010000, "Signal Layers", ""}, PrintCase{0x01020000, "Mid Layers", ""},
                      PrintCase{0x01040000, "Internal Plane Layers", ""},
                      PrintCase{0x04000000, "Mechanical Layers", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Both parsers get the same text. An expected 0 is NoLayer, which stands for an unrecognised text
// as well as for the name of NoLayer itself.
struct ParseCase {
    const char* text;
    uint32_t display;  // StringToLayer
    uint32_t id;       // StringToLayerById
};

class LayerParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LayerParsing, BothNamings) {
    // The text is streamed into the failure message because the case name carries only an index.
    EXPECT_EQ(StringToLayer(GetParam().text).Value, GetParam().display) << GetParam().text;
    EXPECT_EQ(StringToLayerById(GetParam().text).Value, GetParam().id) << GetParam().text;
}

// Case does not matter, but a name of one naming is unknown to the other parser. Numbers follow
// the layer values: "Mechanical Layer 5" is 57 + 4 = 61, "Internal Plane 2" is 39 + 1 = 40, and
// "Mid Layer 0" lands on index 1, the top layer. A prefix followed by no number, or by x, gives 0
// without raising.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerParsing,
    ::testing::Values(ParseCase{"Top Layer", 1, 0}, ParseCase{"tOP lAYER", 1, 0}, ParseCase{"TopLayer", 0, 1},
                      ParseCase{"mechanical layer 5", 61, 0}, ParseCase{"Mechanical Layer ", 0, 0},
                      ParseCase{"Mechanical5", 0, 61}, ParseCase{"MidLayer3", 0, 4}, ParseCase{"Mid Layer 3", 4, 0},
                      ParseCase{"Mid Layer 40", 0x01010029, 0}, ParseCase{"Signal Layers", 0x01010000, 0},
                      ParseCase{"Internal Plane Layers", 0x01040000, 0}, ParseCase{"Internal Plane 2", 40, 0},
                      ParseCase{"All Layers", 0xFFFF0000, 0}, ParseCase{"BackGround", 76, 0},
                      ParseCase{"BackGround Layer", 0, 0}, ParseCase{"BackGroundLayer", 0, 76},
                      ParseCase{"No Layer", 0, 0}, ParseCase{"", 0, 0}, ParseCase{"Nonsense", 0, 0},
                      ParseCase{"DRC Details", 0x0001001A, 0}, ParseCase{"Mid Layer 0", 1, 0},
                      ParseCase{"Mid Layer x", 0, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A known prefix with a readable number goes on to the layer's constructor, which checks the
// range. Mid layer 65535 would need index 65536, one more than 16 bits hold.
TEST(LayerNames, NumbersOutOfRangeRaiseFromTheConstructor) {
    EXPECT_THROW(StringToLayer("Internal Plane 0"), ELayerException);
    EXPECT_THROW(StringToLayer("Mid Layer 65535"), ELayerException);
    EXPECT_THROW(StringToLayerById("Mechanical0"), ELayerException);
}

TEST(LayerNames, EveryConstructedLayerRoundTrips) {
    for (TV7_Layer l : EveryConstructedLayer()) {
        // ASSERT stops at the first mismatch, which keeps a general failure from printing close to
        // 200,000 messages.
        ASSERT_EQ(StringToLayer(LayerToString(l)), l) << l.Value << " " << LayerToString(l);
        // Values without an index are checked through their display name only.
        if (!IsLayerIndexEmpty(l)) {
            ASSERT_EQ(StringToLayerById(LayerToStringById(l)), l) << l.Value << " " << LayerToStringById(l);
            ASSERT_EQ(ShortStringToLayer(LayerToShortString(l)), l) << l.Value;
        }
    }
}

TEST(LayerNames, KindAndGroupTables) {
    // The trailing blank is part of the display prefix, as the number is appended directly: "Mid
    // Layer " and 3 give "Mid Layer 3".
    EXPECT_EQ(LayerKindToDisplayName(TLayerKind::MidLayer), "Mid Layer ");
    EXPECT_EQ(LayerKindToDisplayName(TLayerKind::Mechanical), "Mechanical Layer ");
    EXPECT_EQ(LayerKindToIdName(TLayerKind::InternalPlane), "InternalPlane");
    // Kinds run from 0 to 26, so 27 is the first one outside the table and fails an assertion.
    EXPECT_THROW(LayerKindToIdName(static_cast<TLayerKind>(27)), EAssertionFailed);
    EXPECT_EQ(LayerGroupToName(87), "Mid Layers");
    EXPECT_EQ(LayerGroupToName(92), "Mechanical Layers");
    // Group numbers run from 87 to 92. The neighbours on both sides are accepted without raising,
    // unlike a kind out of range.
    EXPECT_EQ(LayerGroupToName(86), "");
    EXPECT_EQ(LayerGroupToName(93), "");
}

TEST(LayerNames, ValuesWithoutANameFailAnAssertion) {
    EXPECT_THROW(LayerToString(TV7_Layer(0x02000005)), EAssertionFailed);
    // An extended value whose kind byte has no name.
    EXPECT_THROW(LayerToString(TV7_Layer(0x000100FF)), EAssertionFailed);
    // A partition word without index that is no group.
    EXPECT_THROW(LayerToString(TV7_Layer(0x02000000)), EAssertionFailed);
    // The identifier form does not raise for the same value that fails an assertion in the display
    // form.
    EXPECT_EQ(LayerToStringById(TV7_Layer(0x02000000)), "");
}

TEST(LayerNames, AnyLayerForms) {
    ShortString s;
    // In this form NoLayer reads as "Any Layer", and the reverse function maps that text back in
    // any case. Other layers keep their display names.
    LayerToShortStringOrAny(NoLayer, s);
    EXPECT_EQ(s.str(), "Any Layer");
    LayerToShortStringOrAny(TopOverlay, s);
    EXPECT_EQ(s.str(), "Top Overlay");
    EXPECT_EQ(ShortStringToLayerOrAny("any layer"), NoLayer);
    EXPECT_EQ(ShortStringToLayerOrAny("bottom layer"), BottomLayer);
    EXPECT_EQ(ShortStringToLayerOrAny("Mechanical Layer 20"), MechanicalLayer(20));
}

TEST(LayerStringListTest, CarriesALayerWithEachString) {
    TLayerStringList list;
    EXPECT_EQ(list.AddLayer("Top", TopLayer), 0);
    EXPECT_EQ(list.AddLayer("Far", MechanicalLayer(30)), 1);
    // Inserting at 1 moves "Far" to index 2, and its layer has to move with it.
    list.InsertLayer(1, "Plane", InternalPlaneLayer(2));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetLayer(0), TopLayer);
    EXPECT_EQ(list.GetLayer(1), InternalPlaneLayer(2));
    EXPECT_EQ(list.GetLayer(2), MechanicalLayer(30));
    list.SetLayer(0, AllLayersGroup);
    EXPECT_EQ(list.GetLayer(0), AllLayersGroup);
    EXPECT_EQ(list[2], "Far");
    // Index 3 equals the count, so it is the first one out of range.
    EXPECT_THROW(list.GetLayer(3), EStringListError);
}

}  // namespace
