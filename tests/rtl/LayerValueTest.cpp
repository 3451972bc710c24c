// Layer values: constructors, predicates, kinds, conversions and groups.
#include "RT_PCB.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks that layer values keep fixed 32-bit numbers through construction, classification,
// conversion and saving. Constructor results and raw numbers are compared with literal values, so
// a change of encoding shows up as a failed number. Two parameterised suites run tables of
// constructor calls, one for results and one for error messages, and a third classifies raw
// values. The remaining tests cover legacy numbers, enumeration values, save forms and the chain
// of parent groups. The save and parent checks also sweep one large list of constructed layers,
// and error checks go through a helper that turns an exception into text.
constexpr uint32_t V(TV7_Layer l) { return l.Value; }

// Every layer the constructors can make, with the groups.
std::vector<TV7_Layer> EveryConstructedLayer() {
    // Duplicates are kept, since several routes lead to the same value: SignalLayer(1),
    // LayerFromKind(1) and LegacyLayerToLayer(1) all give 1.
    std::vector<TV7_Layer> all;
    for (int64_t n = 0; n <= 65535; ++n) all.push_back(SignalLayer(n));
    // Planes and mechanical layers start at 1 because their constructors raise on 0, whereas
    // SignalLayer(0) is accepted and gives the group value 0x01010000.
    for (int64_t n = 1; n <= 65535; ++n) all.push_back(InternalPlaneLayer(n));
    for (int64_t n = 1; n <= 65535; ++n) all.push_back(MechanicalLayer(n));
    for (int k = 0; k <= 26; ++k) all.push_back(LayerFromKind(k));
    // The counter is an int because a uint8_t could never exceed 255, and the loop would not end.
    for (int n = 0; n <= 255; ++n) all.push_back(LegacyLayerToLayer(static_cast<uint8_t>(n)));
    // 92 is the last accepted enumeration value; 93 raises an assertion.
    for (int v = 0; v <= 92; ++v) all.push_back(LayerFromEnumValue(static_cast<uint8_t>(v)));
    return all;
}

// Joins class name and message so that one string comparison checks both. Only Exception and
// classes derived from it are caught; anything else leaves the helper and fails the test.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
    // Returned when the call completes, so a missing exception shows up as a text mismatch.
    return "no exception";
}

struct ConstructorCase {
    const char* what;
    // Held as a callable so that the constructor runs inside the test body and not while the table
    // is being built.
    std::function<TV7_Layer()> make;
    uint32_t value;
};

class LayerConstructor : public ::testing::TestWithParam<ConstructorCase> {};

TEST_P(LayerConstructor, GivesTheValue) {
    // The text of the call is added to the failure output because the generated test names carry
    // only an index.
    EXPECT_EQ(V(GetParam().make()), GetParam().value) << GetParam().what;
}

// The rows sit on the edges where the encoding changes. Signal numbers 1 to 31 are stored as they
// are, 32 to 65534 become 0x01010000 plus the number, and 65535 is the bottom layer, 32.
// MidLayer(n) equals SignalLayer(n + 1), so MidLayer(40) ends in 0x29, which is 41. Planes and
// mechanical layers leave the short numbers after 16. LayerOfKind ignores the index for a
// single-layer kind: kind 6 with 99 still gives 33.
INSTANTIATE_TEST_SUITE_P(
    Values, LayerConstructor,
    ::testing::Values(
        ConstructorCase{"SignalLayer(1)", [] { return SignalLayer(1); }, 1},
        ConstructorCase{"SignalLayer(2)", [] { return SignalLayer(2); }, 2},
        ConstructorCase{"SignalLayer(31)", [] { return SignalLayer(31); }, 31},
        ConstructorCase{"SignalLayer(32)", [] { return SignalLayer(32); }, 0x01010020},
        ConstructorCase{"SignalLayer(65534)", [] { return SignalLayer(65534); }, 0x0101FFFE},
        ConstructorCase{"SignalLayer(65535)", [] { return SignalLayer(65535); }, 32},
        ConstructorCase{"SignalLayer(0)", [] { return SignalLayer(0); }, 0x01010000},
        ConstructorCase{"MidLayer(0)", [] { return MidLayer(0); }, 1},
        ConstructorCase{"MidLayer(1)", [] { return MidLayer(1); }, 2},
        ConstructorCase{"MidLayer(30)", [] { return MidLayer(30); }, 31},
        ConstructorCase{"MidLayer(31)", [] { return MidLayer(31); }, 0x01010020},
        ConstructorCase{"MidLayer(40)", [] { return MidLayer(40); }, 0x01010029},
        ConstructorCase{"MidLayer(65534)", [] { return MidLayer(65534); }, 32},
        ConstructorCase{"InternalPlaneLayer(1)", [] { return InternalPlaneLayer(1); }, 39},
        ConstructorCase{"InternalPlaneLayer(16)", [] { return InternalPlaneLayer(16); }, 54},
        ConstructorCase{"InternalPlaneLayer(17)", [] { return InternalPlaneLayer(17); }, 0x01040011},
        ConstructorCase{"InternalPlaneLayer(65535)", [] { return InternalPlaneLayer(65535); }, 0x0104FFFF},
        ConstructorCase{"MechanicalLayer(1)", [] { return MechanicalLayer(1); }, 57},
        ConstructorCase{"MechanicalLayer(16)", [] { return MechanicalLayer(16); }, 72},
        ConstructorCase{"MechanicalLayer(17)", [] { return MechanicalLayer(17); }, 0x04000011},
        ConstructorCase{"LayerOfKind(5, 32)", [] { return LayerOfKind(5, 32); }, 0x04000020},
        ConstructorCase{"LayerOfKind(2, 3)", [] { return LayerOfKind(2, 3); }, 4},
        ConstructorCase{"LayerOfKind(4, 2)", [] { return LayerOfKind(4, 2); }, 40},
        ConstructorCase{"LayerOfKind(6, 99)", [] { return LayerOfKind(6, 99); }, 33},
        ConstructorCase{"LegacyLayerToLayer(0)", [] { return LegacyLayerToLayer(0); }, 0},
        ConstructorCase{"LegacyLayerToLayer(83)", [] { return LegacyLayerToLayer(83); }, 0},
        ConstructorCase{"LegacyLayerToLayer(200)", [] { return LegacyLayerToLayer(200); }, 0},
        ConstructorCase{"LayerFromInteger", [] { return LayerFromInteger(0x04000011); }, 0x04000011}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct FailureCase {
    std::function<void()> call;
    // Holds the message only; the test adds the class name prefix.
    const char* message;
};

class LayerConstructorFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LayerConstructorFailure, RaisesALayerExceptionNamingTheNumber) {
    EXPECT_EQ(MessageOf(GetParam().call), std::string("ELayerException: ") + GetParam().message);
}

// MidLayer(65535) reports SignalLayer(65536), since the number is raised by one before the range
// check. The range check sees the full 64-bit number: 0x100000005 is refused although its message
// shows an acceptable 5.
INSTANTIATE_TEST_SUITE_P(
    Messages, LayerConstructorFailure,
    ::testing::Values(FailureCase{[] { SignalLayer(65536); }, "Creating SignalLayer(65536)"},
                      FailureCase{[] { SignalLayer(-1); }, "Creating SignalLayer(-1)"},
                      FailureCase{[] { MidLayer(65535); }, "Creating SignalLayer(65536)"},
                      FailureCase{[] { InternalPlaneLayer(0); }, "Creating InternalPlaneLayer(0)"},
                      FailureCase{[] { InternalPlaneLayer(65536); }, "Creating InternalPlaneLayer(65536)"},
                      FailureCase{[] { MechanicalLayer(65536); }, "Creating MechanicalLayer(65536)"},
                      FailureCase{[] { MechanicalLayer(0); }, "Creating MechanicalLayer(0)"},
                      // The number is printed from its low 32 bits.
                      FailureCase{[] { SignalLayer(0x100000005LL); }, "Creating SignalLayer(5)"},
                      FailureCase{[] { SignalLayer(0xFFFFFFFFLL); }, "Creating SignalLayer(-1)"},
                      FailureCase{[] { TV7_Layer::CreateFromInteger_ForSave(1); }, "CreateFromInteger_ForSave(1)"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(LayerValue, LegacyNumbersMapOntoTheConstructorsAndBack) {
    // Numbers 1 to 82 are the whole legacy range and equal the layer value; 0 and numbers from 83
    // up give layer 0.
    for (int n = 1; n <= 82; ++n) {
        const TV7_Layer l = LegacyLayerToLayer(static_cast<uint8_t>(n));
        EXPECT_EQ(V(l), static_cast<uint32_t>(n)) << n;
        EXPECT_TRUE(HasLegacyNumber(l)) << n;
        EXPECT_EQ(l.Implicit(), n) << n;
        EXPECT_EQ(LayerToLegacy(l), n) << n;
    }
    // Stops at 30 because legacy number 32 is the bottom layer, while MidLayer(31) is the extended
    // value 0x01010020.
    for (int k = 1; k <= 30; ++k) EXPECT_EQ(LegacyLayerToLayer(static_cast<uint8_t>(k + 1)), MidLayer(k));
    for (int k = 1; k <= 16; ++k) {
        // Planes occupy 39 to 54 and mechanical layers 57 to 72, hence the offsets 38 and 56.
        EXPECT_EQ(LegacyLayerToLayer(static_cast<uint8_t>(38 + k)), InternalPlaneLayer(k));
        EXPECT_EQ(LegacyLayerToLayer(static_cast<uint8_t>(56 + k)), MechanicalLayer(k));
    }
}

TEST(LayerValue, NamedConstantsFollowTheLegacyTable) {
    EXPECT_EQ(V(TopLayer), 1u);
    EXPECT_EQ(V(MidLayer1), 2u);
    EXPECT_EQ(V(MidLayer30), 31u);
    EXPECT_EQ(V(BottomLayer), 32u);
    EXPECT_EQ(V(TopOverlay), 33u);
    EXPECT_EQ(V(BottomSolder), 38u);
    EXPECT_EQ(V(InternalPlane1), 39u);
    EXPECT_EQ(V(InternalPlane16), 54u);
    EXPECT_EQ(V(DrillGuide), 55u);
    EXPECT_EQ(V(KeepOutLayer), 56u);
    EXPECT_EQ(V(Mechanical1), 57u);
    EXPECT_EQ(V(Mechanical16), 72u);
    EXPECT_EQ(V(DrillDrawing), 73u);
    EXPECT_EQ(V(MultiLayer), 74u);
    EXPECT_EQ(V(ViaHoleLayer), 82u);
    EXPECT_EQ(V(TopPadMaster), 0x00010018u);
    EXPECT_EQ(V(BottomPadMaster), 0x00010019u);
    EXPECT_EQ(V(DRCDetailLayer), 0x0001001Au);
    // These enumerators use the legacy numbering, not the shifted one that LayerFromEnumValue
    // reads, where 84 stands for layer 82.
    EXPECT_EQ(static_cast<int>(eViaHoleLayer), 82);
    EXPECT_EQ(static_cast<int>(eMechanical16), 72);
}

struct KindCase {
    uint32_t layer;
    int kind;
    // For mid layers this is the signal number, so layer 2, which is MidLayer(1), has index 2.
    // Planes and mechanical layers count from 1 within their kind. The bottom layer gives 65535,
    // and the other single-layer kinds repeat their kind number.
    int indexInKind;
};

class LayerKindOf : public ::testing::TestWithParam<KindCase> {};

TEST_P(LayerKindOf, KindAndIndex) {
    // Built from the raw number, so values no constructor would return, such as 83, can be
    // classified too.
    const TV7_Layer l(GetParam().layer);
    EXPECT_EQ(static_cast<int>(GetLayerKind(l)), GetParam().kind);
    EXPECT_EQ(GetLayerIndexInKind(l), GetParam().indexInKind);
}

INSTANTIATE_TEST_SUITE_P(Table, LayerKindOf,
                         ::testing::Values(KindCase{0, 0, 0}, KindCase{1, 1, 1}, KindCase{2, 2, 2},
                                           KindCase{31, 2, 31}, KindCase{32, 3, 65535}, KindCase{33, 6, 6},
                                           KindCase{38, 11, 11}, KindCase{39, 4, 1}, KindCase{54, 4, 16},
                                           KindCase{55, 12, 12}, KindCase{56, 13, 13}, KindCase{57, 5, 1},
                                           KindCase{72, 5, 16}, KindCase{73, 14, 14}, KindCase{82, 23, 23},
                                           KindCase{83, 0, 0}, KindCase{0x00010018, 24, 0x18},
                                           KindCase{0x00010019, 25, 0x19}, KindCase{0x0001001A, 26, 0x1A},
                                           KindCase{0x01010020, 2, 32}, KindCase{0x01040011, 4, 17},
                                           KindCase{0x04000020, 5, 32}));

TEST(LayerValue, KindsGiveTheirValuesAndCounts) {
    // Indexed by kind. Kinds 2, 4 and 5 hold many layers, so they give a value with an empty low
    // half instead of one particular layer.
    const uint32_t values[27] = {0,  1,  0x01020000, 32, 0x01040000, 0x04000000, 33, 34, 35, 36, 37, 38, 55, 56,
                                 73, 74, 75,         76, 77,         78,         79, 80, 81, 82, 0x00010018,
                                 0x00010019, 0x0001001A};
    for (int k = 0; k <= 26; ++k) {
        EXPECT_EQ(V(LayerFromKind(k)), values[k]) << k;
        // The mechanical count is 32 although only 16 mechanical layers have legacy numbers;
        // numbers 17 and up use the extended form.
        EXPECT_EQ(LayerKindCount(k), k == 2 ? 30 : k == 4 ? 16 : k == 5 ? 32 : 1) << k;
    }
    EXPECT_THROW(LayerFromKind(27), EAssertionFailed);
}

TEST(LayerValue, Predicates) {
    // A zero low half marks a group, which does not count as a member of its own kind.
    EXPECT_FALSE(IsSignalLayer(TV7_Layer(0x01010000)));
    EXPECT_TRUE(IsSignalLayer(TV7_Layer(0x01010020)));
    EXPECT_FALSE(IsInternalPlaneLayer(TV7_Layer(0x01040000)));
    EXPECT_TRUE(IsInternalPlaneLayer(TV7_Layer(0x01040011)));
    EXPECT_TRUE(IsMechanicalLayer(MechanicalLayer(17)));
    EXPECT_FALSE(IsMechanicalLayer(MechanicalLayersGroup));
    EXPECT_TRUE(IsLayerIndexEmpty(AllLayersGroup));
    // NoLayer has a zero low half as well but is excluded from this predicate.
    EXPECT_FALSE(IsLayerIndexEmpty(NoLayer));
    EXPECT_TRUE(IsMidLayer(MidLayer(40)));
    EXPECT_FALSE(IsMidLayer(TopLayer));
    EXPECT_FALSE(IsMidLayer(BottomLayer));
    EXPECT_TRUE(IsLegacyOrExtendedLayer(TopPadMaster));
    EXPECT_FALSE(IsLegacyOrExtendedLayer(MidLayer(40)));
    EXPECT_TRUE(IsGenericMidLayer(TV7_Layer(0x01020000)));
    EXPECT_TRUE(IsLayerValueFFFF0000(AllLayersGroup));
    // The second argument uses the shifted enumeration numbering, where 2 means layer 1.
    EXPECT_TRUE(IsLayerEnumValue(TopLayer, 2));
    EXPECT_TRUE(IsLayerEnumValue(SignalLayersGroup, 89));
    // A null set places no restriction, so the layer counts as included.
    EXPECT_TRUE(IsLayerInSet(MidLayer(3), nullptr));
    // Design kinds end at 15, the kind of layer 74; kind 0 and kinds 16 to 26 are outside.
    for (int k = 0; k <= 26; ++k) EXPECT_EQ(IsDesignLayer(LayerOfKind(k, 1)), k >= 1 && k <= 15) << k;
    EXPECT_TRUE(IsDesignLayer(MidLayer(40)));
    EXPECT_TRUE(IsDesignLayer(MultiLayer));
    EXPECT_FALSE(IsDesignLayer(ConnectLayer));
    EXPECT_FALSE(IsDesignLayer(DRCDetailLayer));
}

TEST(LayerValue, LegacyNumbersOfIndexedLayers) {
    EXPECT_FALSE(HasLegacyNumber(MechanicalLayer(17)));
    // Without an exact legacy number, the conversion falls back to the last legacy layer of the
    // same kind: 72 for mechanical, 31 for mid, 54 for planes. Implicit() raises instead of
    // falling back.
    EXPECT_EQ(LayerToLegacy(MechanicalLayer(17)), 72);
    EXPECT_EQ(LayerToLegacy(MidLayer(40)), 31);
    EXPECT_EQ(LayerToLegacy(InternalPlaneLayer(300)), 54);
    EXPECT_FALSE(HasLegacyNumber(TopPadMaster));
    const std::string m = MessageOf([] { MechanicalLayer(17).Implicit(); });
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the source line number in the message free to change.
    EXPECT_EQ(m.rfind("EAssertionFailed: TV7_Layer.Implicit(Mechanical Layer 17) (RT_PCB, line ", 0), 0u) << m;
    // Pad masters have no legacy range of their own kind to fall back on, so the conversion
    // raises.
    EXPECT_THROW(LayerToLegacy(TopPadMaster), EAssertionFailed);
}

TEST(LayerValue, UnknownPartitionsFailTheKindAssertion) {
    const std::string m = MessageOf([] { GetLayerKind(TV7_Layer(0x02000005)); });
    EXPECT_EQ(m.rfind("EAssertionFailed: Could not find layer partition ID=33554437 (RT_PCB, line ", 0), 0u) << m;
    const std::string g = MessageOf([] { GetLayerKind(AllLayersGroup); });
    // The ID is printed as a signed number: 0xFFFF0000 appears as -65536.
    EXPECT_NE(g.find("ID=-65536"), std::string::npos) << g;
    EXPECT_THROW(LayerFromEnumValue(93), EAssertionFailed);
}

// Enumeration values run one ahead of layer values, with 0 and 1 both giving no layer. The DRC
// detail layer sits at 79, so the offset grows to two afterwards: 78 gives 77, but 80 gives 78.
// Values 87 to 92 are groups.
TEST(LayerValue, EnumerationValues) {
    struct {
        int value;
        uint32_t layer;
    } cases[] = {{0, 0},   {1, 0},   {2, 1},          {3, 2},          {32, 31},         {33, 32},
                 {34, 33}, {39, 38}, {40, 39},        {55, 54},        {56, 55},         {57, 56},
                 {58, 57}, {73, 72}, {74, 73},        {78, 77},        {79, 0x0001001A}, {80, 78},
                 {84, 82}, {85, 0x00010018}, {86, 0x00010019}, {87, 0x01020000}, {88, 0xFFFF0000},
                 {89, 0x01010000}, {90, 0x01040000}, {91, 0x01000000}, {92, 0x04000000}};
    for (const auto& c : cases) EXPECT_EQ(V(LayerFromEnumValue(static_cast<uint8_t>(c.value))), c.layer) << c.value;
}

TEST(LayerValue, SaveForm) {
    // 16777217 is 0x01000001, and the next literal, 16973830, is 0x01030006, whose low part is the
    // kind number 6 of the top overlay.
    EXPECT_EQ(ToInteger_ForSave(TopLayer), 16777217);
    EXPECT_EQ(ToInteger_ForSave(TopOverlay), 16973830);
    EXPECT_EQ(ToInteger_ForSave(MechanicalLayer(17)), 0x01020011);
    EXPECT_EQ(ToInteger_ForSave(MidLayersGroup), 0x01800006);
    EXPECT_EQ(LayerToPersistentId(NoLayer), 0x030000);
    EXPECT_EQ(LayerToPersistentId(DRCDetailLayer), 0x03001A);
    // The bottom layer is saved as signal number 65535, the number that SignalLayer also turns
    // into 32.
    EXPECT_EQ(LayerToPersistentId(BottomLayer), 65535);
    // Reading is lenient and turns an unknown id into NoLayer, while writing a layer of unknown
    // partition raises.
    EXPECT_EQ(PersistentIdToLayer(0x050001), NoLayer);
    EXPECT_EQ(LayerGroupFromId(7), NoLayer);
    EXPECT_THROW(LayerToPersistentId(TV7_Layer(0x02000005)), EAssertionFailed);
}

TEST(LayerValue, EveryConstructedLayerSurvivesItsSavedForms) {
    for (TV7_Layer l : EveryConstructedLayer()) {
        // ASSERT stops at the first mismatch; with close to 200,000 layers in the list, one broken
        // range would otherwise flood the output.
        ASSERT_EQ(PersistentIdToLayer(LayerToPersistentId(l)), l) << l.Value;
        ASSERT_EQ(TV7_Layer::CreateFromInteger_ForSave(ToInteger_ForSave(l)), l) << l.Value;
    }
}

TEST(LayerValue, ParentGroupsFormATree) {
    std::vector<uint32_t> walk;
    // The root's parent is NoLayer, which ends the walk. NoLayer itself reports AllLayersGroup as
    // parent, so a walk that did not stop there would go round in a circle.
    for (TV7_Layer l = TopLayer; !IsNoLayer(l); l = ParentLayerGroup(l)) walk.push_back(l.Value);
    EXPECT_EQ(walk, (std::vector<uint32_t>{1, 0x01010000, 0x01000000, 0xFFFF0000}));
    EXPECT_EQ(ParentLayerGroup(MidLayer(40)), MidLayersGroup);
    EXPECT_EQ(ParentLayerGroup(MidLayersGroup), SignalLayersGroup);
    EXPECT_EQ(ParentLayerGroup(MidLayer(5)), MidLayersGroup);
    EXPECT_EQ(ParentLayerGroup(InternalPlaneLayer(3)), InternalPlaneLayersGroup);
    EXPECT_EQ(ParentLayerGroup(InternalPlaneLayer(300)), InternalPlaneLayersGroup);
    EXPECT_EQ(ParentLayerGroup(MechanicalLayer(20)), MechanicalLayersGroup);
    EXPECT_EQ(ParentLayerGroup(MechanicalLayersGroup), AllLayersGroup);
    EXPECT_EQ(ParentLayerGroup(InternalPlaneLayersGroup), ElectricalLayersGroup);
    EXPECT_EQ(ParentLayerGroup(TopOverlay), AllLayersGroup);
    EXPECT_EQ(ParentLayerGroup(NoLayer), AllLayersGroup);
    EXPECT_EQ(ParentLayerGroup(TopPadMaster), AllLayersGroup);
    // An unassigned number in the low range still hangs under the root, but an unknown partition
    // gets no parent at all.
    EXPECT_EQ(ParentLayerGroup(TV7_Layer(200)), AllLayersGroup);
    EXPECT_EQ(ParentLayerGroup(TV7_Layer(0x02000005)), NoLayer);
    // Every constructed layer reaches the root.
    for (TV7_Layer l : EveryConstructedLayer()) {
        TV7_Layer p = l;
        int steps = 0;
        // The cap turns a cycle into a failure instead of an endless loop. The longest chain
        // pinned above, from a mid layer through the mid, signal, 0x01000000 and root groups to
        // NoLayer, takes five steps.
        while (!IsNoLayer(p) && steps < 8) {
            p = ParentLayerGroup(p);
            ++steps;
        }
        ASSERT_LT(steps, 8) << l.Value;
    }
}

}  // namespace
