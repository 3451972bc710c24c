// The board translation in a host started by the test: nets and the rules
// their properties imply, the board's connect styles, the layer stack, the
// display unit, the layer lookup, the settings put back afterwards, and the
// objects of small extracts read through the reader (mirrored components,
// vias on planes, split planes and cut-outs, free pins, confinement names).
#include <cmath>
#include <filesystem>

#include "AllegroReader.h"
#include "AllegroTranslator.h"
#include "LayerMap_Allegro.h"
#include "Preference_Allegro.h"
#include "RT_PcbObjects.h"
#include "RampartTestHelper.h"

namespace {

using namespace rampartest;

// Narrow-text copy of a host rule's name and scope. It also keeps a reference to the rule itself,
// so that a test can ask it for the interface of its kind, such as the clearance or the width
// constraint.
struct RuleInfo {
    std::string name, scope;
    // Stays -1 unless the host writes a kind; the kinds compared in the tests are 0 and 2.
    int32_t kind = -1;
    ComPtr<IPCB_Rule> rule;
};

// Fixture with one host board and one model. A test fills design_ and map_ by hand through AddNet
// and AddLayer, or from text through LoadExtract, then calls Translate and reads the result back
// from board_ through Objects, Rules or NetNames.
class Translation : public RampartInstall {
protected:
    void SetUp() override {
        // The host has to run before a board can be made in it or its server interface be fetched.
        StartHost();
        board_ = NewBoard("translated.PcbDoc");
        ASSERT_TRUE(board_);
        server_ = AllegroPcbServer();
        ASSERT_TRUE(server_);
        // The read context outlives a single test, and some tests change its default unit, so each
        // one starts from a reset context.
        ResetAllegroReadContext();
    }
    void TearDown() override {
        // Members of a fixture are destroyed only after TearDown has returned. The host references
        // are therefore dropped by hand before the base class does its own clearing up.
        board_ = nullptr;
        server_ = nullptr;
        RampartInstall::TearDown();
    }

    // Hands the net over to design_, which owns it from then on; the reference returned points
    // into the model. The properties are added in the order given, as texts, so units and odd
    // values reach the translator unparsed.
    TAllegroNet& AddNet(const char* name, std::vector<std::pair<const char*, const char*>> rules = {}) {
        auto net = std::make_unique<TAllegroNet>();
        net->Name = name;
        for (const auto& [key, value] : rules) net->AddRule({key, value});
        return design_.ConnectivityView.AddNet(std::move(net));
    }
    // Adds a stack-up layer together with the mapping that sends it to a host layer. The
    // dielectric constant is a text, so that a test can pass one that is no number.
    void AddLayer(const char* name, uint8_t type, TV7_Layer mapped, const char* constant = "4.5") {
        auto layer = std::make_unique<TAllegroLayer>();
        layer->SetName(name);
        layer->LayerType = type;
        layer->Thickness = 12000;
        layer->DielectricThickness = 50000;
        layer->DielectricConstant = constant;
        layer->Material = "FR-4";
        design_.LayerStackupView.AddLayer(std::move(layer));
        TLayerMapping* mapping = map_.AddMappingObject();
        // The mapping finds its layer by name, so both must carry the same one.
        mapping->Name = name;
        mapping->Layer = mapped;
    }
    // Puts a rule on the board before the import, as if the user had made it. The kinds used here
    // are 0 for clearance, 2 for width, 6 for the plane connect style and 20 for the polygon
    // connect style.
    ComPtr<IPCB_Rule> AddRule(int32_t kind, const char* name) {
        IPCB_Rule* raw = nullptr;
        EXPECT_EQ(server_->PCBRuleFactory(kind, raw), S_OK);
        // attach takes over the reference the factory handed out and adds none, so the rule is
        // released once.
        ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
        rule->SetName(AnsiToWide(name));
        EXPECT_EQ(board_->AddPCBObject(rule.get()), S_OK);
        return rule;
    }
    // Runs one import with a fresh translator. A failing ASSERT_TRUE leaves only this helper, so
    // the calling test still goes on, including to any clean-up that follows the call.
    void Translate() {
        TAllegroTranslator translator(board_.get(), design_);
        translator.LogSection = log_;
        ASSERT_TRUE(translator.Translate(map_));
    }
    // Collects the board's objects of one kind, on all layers, in the order of the host's
    // iterator. Several tests rely on that order when they index the result.
    std::vector<ComPtr<IPCB_Primitive>> Objects(uint8_t kind) {
        std::vector<ComPtr<IPCB_Primitive>> objects;
        IPCB_BoardIterator* raw = nullptr;
        board_->BoardIterator_Create(raw);
        ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
        // The filter is a set of bits, one per object kind, so the kind must be below 32.
        it->AddFilter_ObjectSet(1u << kind);
        it->AddFilter_AllLayers();
        IPCB_Primitive* object = nullptr;
        for (it->FirstPCBObject(object); object; it->NextPCBObject(object)) {
            objects.push_back(ComPtr<IPCB_Primitive>::attach(object));
            // The vector owns the reference now. With the pointer cleared, a call that finds
            // nothing and writes nothing still ends the loop, instead of adding the last object
            // twice.
            object = nullptr;
        }
        board_->BoardIterator_Destroy(it.get());
        return objects;
    }
    // Takes a snapshot of name, scope and kind for each rule on the board, both those made
    // beforehand and those the import added.
    std::vector<RuleInfo> Rules() {
        std::vector<RuleInfo> rules;
        for (const auto& object : Objects(eRuleObject)) {
            RuleInfo info;
            info.rule = object.as<IPCB_Rule>();
            WideString text;
            info.rule->GetName(text);
            info.name = WideToAnsiString(text);
            info.rule->GetScope1Expression(text);
            info.scope = WideToAnsiString(text);
            info.rule->GetRuleKind(info.kind);
            rules.push_back(info);
        }
        return rules;
    }
    std::vector<std::string> NetNames() {
        std::vector<std::string> names;
        for (const auto& object : Objects(eNetObject)) {
            WideString name;
            object.as<IPCB_Net>()->GetName(name);
            names.push_back(WideToAnsiString(name));
        }
        return names;
    }

    // Reads the extract into design_ with its default layer map.
    void LoadExtract(const std::string& text) {
        // The extract is written to a real file in the test's work folder, because the reader
        // loads from a path.
        const std::string path = work_ + "extract.alg";
        WriteFile(path, text);
        TAllegroReader reader(nullptr, 0, log_.get());
        // A failure prints what the reader logged. It ends only this helper, which is why callers
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(reader.Load(design_, path)) << log_->Text();
        // Needs the layers the reader has just put into design_, so it comes after Load.
        SetupDefaultLayerMapping(design_, map_);
    }

    ComPtr<IPCB_Board> board_;
    ComPtr<IPCB_ServerInterface> server_;
    // Keeps its content between calls of Translate, so the same model can be imported into a
    // second board.
    TAllegroDesign design_;
    TAllegroLayerMap map_;
    ComPtr<TRecordingSection> log_{new TRecordingSection};
};

TEST_F(Translation, MakesNetsAndAClearanceRulePerNetWithASpacing) {
    // A host net that differs only in case is taken, not doubled.
    IPCB_Primitive* raw = nullptr;
    // Object made in the host before the import; its name differs from the model's SIG'1 only in
    // case.
    ASSERT_EQ(server_->PCBObjectFactory(eNetObject, 0, 0, raw), S_OK);
    ComPtr<IPCB_Net> existing = ComPtr<IPCB_Primitive>::attach(raw).as<IPCB_Net>();
    existing->SetName(u"sig'1");
    board_->AddPCBObject(existing.get());
    // New clearance rules go on counting after this one, from 5. Had the rule of kind 2 below been
    // counted as well, they would start at 10.
    AddRule(0, "Net_Clearance_4");
    AddRule(2, "Net_Clearance_9");  // another kind: not counted
    // With millimetres as the unit of both the model and the read context, the bare 0.254 below
    // means 0.254 mm, which is 10 mils or 100000 host units. 8MIL names its own unit and gives
    // 80000 whatever the default is.
    design_.BoardView.Units = cAllegroMM;
    AllegroReadContext().DefaultUnit = cAllegroMM;
    AddNet("SIG'1", {{"NET_SPACING_TYPE", "8MIL"}});
    AddNet("SIG2", {{"NET_SPACING_TYPE", "0.254"}});
    // A spacing of zero, a text that is no number and a missing property all lead to the same
    // result: the net is made, but no clearance rule for it.
    AddNet("SIG3", {{"NET_SPACING_TYPE", "0"}});
    AddNet("SIG4", {{"NET_SPACING_TYPE", "DEFAULT"}});
    AddNet("SIG5");
    Translate();
    EXPECT_EQ(NetNames(), (std::vector<std::string>{"sig'1", "SIG2", "SIG3", "SIG4", "SIG5"}));
    std::vector<std::string> clearances;
    for (const RuleInfo& r : Rules()) {
        // Leaves the rule made beforehand and the rules of other kinds out of the list; only a
        // clearance rule can be asked for a gap.
        if (r.kind != 0 || r.name == "Net_Clearance_4") continue;
        TCoord gap = 0;
        r.rule.as<IPCB_ClearanceConstraint>()->GetGap(gap);
        clearances.push_back(r.name + " " + r.scope + " " + std::to_string(gap));
    }
    // The host's name of the net, its quote doubled so that it stays one name.
    EXPECT_EQ(clearances, (std::vector<std::string>{"Net_Clearance_5 InNet('sig''1') 80000",
                                                    "Net_Clearance_6 InNet('SIG2') 100000"}));
    int32_t unit = -1;
    board_->GetDisplayUnit(unit);
    EXPECT_EQ(unit, 0);  // millimetres: metric
}

TEST_F(Translation, GroupsNetsByTheirWidthTextsIntoRules) {
    // The board's own width rule, which the largest group of nets is expected to take over.
    AddRule(2, "Width");
    const std::vector<std::pair<const char*, const char*>> narrow = {{"NET_MIN_LINE_WIDTH", "4"},
                                                                     {"NET_ETCH_WIDTH_AVERAGE", "6"}};
    const std::vector<std::pair<const char*, const char*>> wide = {{"NET_MIN_LINE_WIDTH", "0.2MM"},
                                                                   {"NET_ETCH_WIDTH_AVERAGE", "10MIL"}};
    const std::vector<std::pair<const char*, const char*>> impedance = {{"NET_IMPEDANCE_AVERAGE", "50 ohms"},
                                                                        {"NET_IMPEDANCE_MINIMUM", "45 ohms"},
                                                                        {"NET_IMPEDANCE_MAXIMUM", "55 ohms"}};
    // The groups are interleaved on purpose: W1 comes first, but the narrow texts have three nets
    // against two wide ones and one with impedances. Size decides who gets the board's rule, not
    // order.
    AddNet("W1", wide);
    AddNet("N1", narrow);
    AddNet("W2", wide);
    AddNet("N2", narrow);
    AddNet("Z1", impedance);
    AddNet("N3", narrow);
    AddNet("PLAIN");
    Translate();
    std::map<std::string, RuleInfo> widths;
    for (const RuleInfo& r : Rules())
        if (r.kind == 2) widths[r.name] = r;
    // Three rules for three groups: the changed Width and two new ones.
    ASSERT_EQ(widths.size(), 3u);
    // The largest group changes the board's own width rule.
    auto widthsOf = [](const RuleInfo& r) {
        ComPtr<IPCB_MaxMinWidthConstraint> w = r.rule.as<IPCB_MaxMinWidthConstraint>();
        TCoord min = 0, max = 0, favored = 0;
        // The widths are read for the signal layers as a group, not layer by layer.
        w->GetMinWidth(SignalLayersGroup, min);
        w->GetMaxWidth(SignalLayersGroup, max);
        w->GetFavoredWidth(SignalLayersGroup, favored);
        return std::to_string(min) + "/" + std::to_string(max) + "/" + std::to_string(favored);
    };
    // The scope stays All, so N1, N2 and N3 are covered without being named.
    EXPECT_EQ(widths["Width"].scope, "All");
    EXPECT_EQ(widthsOf(widths["Width"]), "40000/60000/60000");  // mils, the board's units
    // The others get rules of their own; a net of the group is in any net.
    EXPECT_EQ(widths["Net_Width_1"].scope, "InNet('W1') Or InNet('W2')");
    // 0.2 mm is 7.874 mils, hence 78740 units; 10MIL gives 100000. The average text supplies both
    // the maximum and the favored width.
    EXPECT_EQ(widthsOf(widths["Net_Width_1"]), "78740/100000/100000");
    EXPECT_EQ(widths["Net_Width_2"].scope, "InNet('Z1')");
    ComPtr<IPCB_MaxMinWidthConstraint> z = widths["Net_Width_2"].rule.as<IPCB_MaxMinWidthConstraint>();
    // Starts at 0 so that the expected 1, the mode of a rule driven by impedance, must come from
    // the host.
    int32_t mode = 0;
    double favored = 0, min = 0, max = 0;
    z->GetWidthMode(mode);
    z->GetFavoredImpedance(favored);
    z->GetMinImpedance(min);
    z->GetMaxImpedance(max);
    EXPECT_EQ(mode, 1);
    EXPECT_DOUBLE_EQ(favored, 50);
    EXPECT_DOUBLE_EQ(min, 45);
    EXPECT_DOUBLE_EQ(max, 55);
    // PLAIN asks for nothing and gets no rule.
    EXPECT_DOUBLE_EQ(ImpedanceValue("abc"), 0);
    // A number without a unit is read as it stands, while a text without a number gives 0.
    EXPECT_DOUBLE_EQ(ImpedanceValue("75"), 75);
}

TEST_F(Translation, NetsWithoutWidthTextsLeaveTheBoardsWidthRuleAlone) {
    ComPtr<IPCB_Rule> width = AddRule(2, "Width");
    // An odd value that no text in the model could produce, so any change to the rule would show.
    width.as<IPCB_MaxMinWidthConstraint>()->SetMinWidth(SignalLayersGroup, 12345);
    AddNet("A");
    AddNet("B");
    Translate();
    TCoord min = 0;
    width.as<IPCB_MaxMinWidthConstraint>()->GetMinWidth(SignalLayersGroup, min);
    EXPECT_EQ(min, 12345);
    WideString scope;
    width->GetScope1Expression(scope);
    EXPECT_EQ(scope, u"All");
    // The count proves that no further rule was added beside the untouched one.
    EXPECT_EQ(Rules().size(), 1u);
}

TEST_F(Translation, ConnectStylesFollowThePreferencesAndSettingsArePutBack) {
    ComPtr<IPCB_Rule> plane = AddRule(6, "PlaneConnect");
    ComPtr<IPCB_Rule> polygon = AddRule(20, "PolygonConnect");
    // The preferences are a global pointer that the translator reads during the import. The test
    // owns the object, and must delete it and clear the pointer so that later tests do not meet a
    // dangling one.
    AllegroImporterPreferences = new TAllegroImporterPreference;
    AllegroImporterPreferences->PlaneConnectStyleDirect = false;
    // Switched on beforehand, so that an option put back to its former value can be told from one
    // merely left off.
    server_->SetSystemOption(cAllegroSystemOption, true);
    Translate();
    delete AllegroImporterPreferences;
    AllegroImporterPreferences = nullptr;
    int32_t planeStyle = -1, polygonStyle = -1;
    plane.as<IPCB_PowerPlaneConnectStyleRule>()->GetConnectStyle(planeStyle);
    polygon.as<IPCB_PolygonConnectStyleRule>()->GetConnectStyle(polygonStyle);
    EXPECT_EQ(planeStyle, 0);
    EXPECT_EQ(polygonStyle, 1);
    // Each variable starts with the opposite of what is expected; a getter that wrote nothing
    // would fail the checks.
    bool setting = true, option = false;
    board_->GetBoardSetting(cAllegroBoardSetting, setting);
    server_->GetSystemOption(cAllegroSystemOption, option);
    EXPECT_FALSE(setting);
    EXPECT_TRUE(option);
    int32_t unit = -1;
    board_->GetDisplayUnit(unit);
    EXPECT_EQ(unit, 1);  // mils: imperial
}

TEST_F(Translation, StacksTheCopperLayersInStackUpOrder) {
    AddLayer("TOP", cLayerSignal, TopLayer);
    // Mapped to no host layer, so it must be missing from the stack without breaking the chain
    // from TOP to GND.
    AddLayer("SKIPPED", cLayerSignal, NoLayer);
    // The text cannot be read as a number; the dielectric constant is expected to become 0 while
    // the other values still arrive.
    AddLayer("GND", cLayerPlane, InternalPlane1, "not a number");
    AddLayer("BOTTOM", cLayerSignal, BottomLayer);
    AddLayer("NOTES", cLayerMechanical, Mechanical3);
    design_.CompleteLayers(nullptr);  // host layers as the model proposes
    Translate();
    IPCB_LayerStack* rawStack = nullptr;
    board_->GetLayerStack(rawStack);
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    std::vector<std::string> order;
    IPCB_LayerObject* raw = nullptr;
    stack->FirstLayer(raw);
    // Walks the stack from the first layer down. NextLayer needs the current layer, so the
    // reference to it is replaced only after the call; a null next layer ends the loop.
    for (ComPtr<IPCB_LayerObject> layer = ComPtr<IPCB_LayerObject>::attach(raw); layer;) {
        WideString name;
        layer->GetName(name);
        order.push_back(WideToAnsiString(name));
        IPCB_LayerObject* next = nullptr;
        stack->NextLayer(layer.get(), next);
        layer = ComPtr<IPCB_LayerObject>::attach(next);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"TOP", "GND", "BOTTOM"}));
    IPCB_LayerObject* rawPlane = nullptr;
    stack->LayerObject(InternalPlane1, rawPlane);
    ComPtr<IPCB_LayerObject> plane = ComPtr<IPCB_LayerObject>::attach(rawPlane);
    TCoord thickness = 0;
    plane->GetCopperThickness(thickness);
    EXPECT_EQ(thickness, 12000);
    IPCB_DielectricObject* rawDielectric = nullptr;
    plane->GetDielectric(rawDielectric);
    ComPtr<IPCB_DielectricObject> dielectric = ComPtr<IPCB_DielectricObject>::attach(rawDielectric);
    // Starts at -1, so that the 0 expected below must have been written by the host object.
    double constant = -1;
    TCoord height = 0;
    dielectric->GetDielectricConstant(constant);
    dielectric->GetDielectricHeight(height);
    EXPECT_EQ(constant, 0);
    EXPECT_EQ(height, 50000);
    // A stack-up layer of no copper kind proposes no host layer of its own,
    // so the host layer the user gave it keeps its name.
    WideString mechanical;
    board_->GetLayerName(Mechanical3, mechanical);
    EXPECT_EQ(mechanical, u"Mechanical Layer 3");
}

TEST_F(Translation, LooksUpLayersByNameWithAWarningForAnUnknownOne) {
    AddLayer("TOP", cLayerSignal, TopLayer);
    TAllegroTranslator translator(board_.get(), design_);
    translator.LogSection = log_;
    // Translate sets no map here because it is not called, so the lookup gets its map directly.
    translator.LayerMap = &map_;
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("all"), MultiLayer);
    // Layer names are compared without regard to case: top finds the mapping of TOP, and the name
    // all stands for every layer.
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("top"), TopLayer);
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("ELSEWHERE"), Mechanical16);
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("elsewhere"), Mechanical16);  // said once per name
    // Two failed lookups leave a single line, so the names already reported are compared without
    // regard to case too.
    EXPECT_EQ(log_->Text(),
              "W: Unable to locate layer mapping for layer ELSEWHERE, setting layer to Mechanical Layer 16\n");
    // A translator cannot be built without a board; the constructor itself throws.
    EXPECT_THROW(TAllegroTranslator(nullptr, design_), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Objects

const std::vector<std::string> kBoard = {"A!BOARD_NAME!BOARD_UNITS!", "J!", "S!objects!mils!"};
// Fields are separated by exclamation marks: an A row names the columns, an S row holds data by
// position. In the default map TOP becomes TopLayer, GND the first internal plane, INNER the first
// mid layer and BOTTOM BottomLayer, which the tests below rely on.
const std::vector<std::string> kLayers = {"A!LAYER_SUBCLASS!LAYER_CONDUCTOR!LAYER_USE!LAYER_ARTWORK!", "J!",
                                          "S!!NO!!!",
                                          "S!TOP!YES!!POSITIVE!",
                                          "S!GND!YES!EMBEDDED_PLANE!NEGATIVE!",
                                          "S!INNER!YES!!POSITIVE!",
                                          "S!BOTTOM!YES!!POSITIVE!"};
// Ties pins to nets by component and pin number, so a pin row whose own net column is empty still
// gets its net.
const std::vector<std::string> kNets = {"A!NET_NAME!REFDES!PIN_NUMBER!PIN_NAME!", "J!", "S!N!U1!1!A!",
                                        "S!GND!U1!2!G!"};
// Column names without data: no net has a spacing, so no clearance rules mix with the rules a test
// counts.
const std::vector<std::string> kNoRules = {"A!NET_NAME!NET_SPACING_TYPE!", "J!"};
// V24 has a drill row of 12 mils, the source of the via holes; P60 has none, so its pads are not
// drilled.
const std::vector<std::string> kStacks = {"A!PAD_NAME!LAYER!PADSHAPE1!", "J!", "S!V24!TOP!CIRCLE!",
                                          "S!V24!~DRILL!12!", "S!P60!TOP!CIRCLE!"};
// Rows are matched to these columns by position, so a row has to keep an empty field for each
// column it does not use.
const char* const kGeometryHeader =
    "A!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!RECORD_TAG!GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!GRAPHIC_DATA_4!"
    "GRAPHIC_DATA_5!GRAPHIC_DATA_6!GRAPHIC_DATA_7!GRAPHIC_DATA_8!GRAPHIC_DATA_9!GRAPHIC_DATA_10!NET_NAME!PAD_FLASH!"
    "PAD_STACK_NAME!PAD_SHAPE_NAME!DRILL_HOLE_X!DRILL_HOLE_Y!PAD_TYPE!";
// Pin and symbol rows have columns of their own: the symbol and its designator come first, and the
// graphic data goes from 5 straight to 10.
const char* const kDefinitionsHeader =
    "A!SYM_NAME!REFDES!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!RECORD_TAG!GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!"
    "GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_10!NET_NAME!PAD_FLASH!PIN_NUMBER!PIN_NAME!PIN_X!PIN_Y!"
    "PAD_STACK_NAME!PAD_SHAPE_NAME!PIN_TYPE!DRILL_HOLE_X!DRILL_HOLE_Y!PAD_TYPE!";

// A box of four lines of one record tag, of one object type.
std::vector<std::string> Box(const std::string& cls, const std::string& sub, const std::string& tag,
                             const std::string& type, int x1, int y1, int x2, int y2, const std::string& net = "") {
    // The corners in drawing order; the modulo below joins the last one to the first. A box from
    // 0,0 to 10,10 runs 0,0 to 10,0 to 10,10 to 0,10 and back. The object type lands in
    // GRAPHIC_DATA_10, the net in NET_NAME, and six empty pad columns follow.
    const int xs[] = {x1, x2, x2, x1}, ys[] = {y1, y1, y2, y2};
    std::vector<std::string> lines;
    for (int k = 0; k < 4; ++k)
        lines.push_back("S!" + cls + "!" + sub + "!LINE!" + tag + "!" + std::to_string(xs[k]) + "!" +
                        std::to_string(ys[k]) + "!" + std::to_string(xs[(k + 1) % 4]) + "!" +
                        std::to_string(ys[(k + 1) % 4]) + "!0!!!!!" + type + "!" + net + "!!!!!!!");
    return lines;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

std::string Board(std::vector<std::string> geometry, std::vector<std::string> definitions = {},
                  std::vector<std::string> instances = {}) {
    // The parameters are copies, so the column names can be put in front without touching the
    // caller's rows. A part left empty still gets its header.
    geometry.insert(geometry.begin(), {kGeometryHeader, "J!"});
    definitions.insert(definitions.begin(), {kDefinitionsHeader, "J!"});
    instances.insert(instances.begin(), {"A!SYM_TYPE!SYM_NAME!REFDES!SYM_X!SYM_Y!SYM_MIRROR!SYM_ROTATE!", "J!"});
    return Extract({kBoard, kLayers, kNets, kNoRules, kStacks, geometry, definitions, instances});
}

std::string Name(const ComPtr<IPCB_Primitive>& rule) {
    WideString name;
    rule.as<IPCB_Rule>()->GetName(name);
    return WideToAnsiString(name);
}

TEST(AllegroAngles, QuadrantsAndPolarPoints) {
    // A quadrant includes its lower bound: 90 already belongs to the second. 360 wraps round to
    // the first, and angles outside 0 to 360 give 0.
    const struct {
        double angle;
        int quadrant;
    } quadrants[] = {{0, 1}, {89.9, 1}, {90, 2}, {180, 3}, {270, 4}, {359.9, 4}, {360, 1}, {-1, 0}, {360.5, 0}};
    for (const auto& c : quadrants) EXPECT_EQ(QuadrantOfAngle(c.angle), c.quadrant) << c.angle;
    // All points lie on a circle of radius 10 around 100,50. At 135 degrees both offsets are 10
    // divided by the root of 2, about 7.07, to the left and upwards.
    const struct {
        double angle, x, y;
    } points[] = {{0, 110, 50}, {90, 100, 60}, {135, 100 - 10 / std::sqrt(2.0), 50 + 10 / std::sqrt(2.0)},
                  {180, 90, 50}, {270, 100, 40}, {315, 100 + 10 / std::sqrt(2.0), 50 - 10 / std::sqrt(2.0)}};
    for (const auto& c : points) {
        double x = 0, y = 0;
        EXPECT_EQ(PolarPointByQuadrant(10, c.angle, 100, 50, x, y), 0);
        EXPECT_NEAR(x, c.x, 1e-9) << c.angle;
        EXPECT_NEAR(y, c.y, 1e-9) << c.angle;
    }
    double x = 0, y = 0;
    // An angle out of range returns an error code, yet still sets the point to the centre; x and y
    // were 0 before the call.
    EXPECT_EQ(PolarPointByQuadrant(10, -1, 100, 50, x, y), -4);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

TEST_F(Translation, ConfinementRulesAreNumberedAcrossImportsKeepInsAndKeepOutsAlike) {
    ASSERT_NO_FATAL_FAILURE(LoadExtract(Board(Joined({Box("PACKAGE KEEPOUT", "TOP", "1 1 0", "Shape", 0, 0, 10, 10),
                                                      Box("PACKAGE KEEPOUT", "TOP", "2 1 0", "Shape", 20, 0, 30, 10),
                                                      Box("PACKAGE KEEPIN", "TOP", "3 1 0", "Polygon", 0, 0, 100, 100),
                                                      Box("ROUTE KEEPIN", "TOP", "4 1 0", "Polygon", 0, 0, 90, 90)}))));
    Translate();
    const auto first = Objects(eRuleObject);
    ASSERT_EQ(first.size(), 3u);  // a routing keep-in makes nothing
    const std::string name = Name(first[0]);
    ASSERT_EQ(name.rfind("CompsKeepOut", 0), 0u) << name;
    // The counter lives longer than one import, so the first number depends on what ran before and
    // is read from the name. The prefix has 12 characters; the digits follow.
    const int n = std::stoi(name.substr(12));
    EXPECT_EQ(Name(first[1]), "CompsKeepOut" + std::to_string(n + 1));
    // Keep-ins share the counter of the keep-outs, so only the prefix differs and the number goes
    // on.
    EXPECT_EQ(Name(first[2]), "CompsKeepin" + std::to_string(n + 2));
    int32_t kind = -1;
    first[2].as<IPCB_ConfinementConstraint>()->GetConfinementKind(kind);
    EXPECT_EQ(kind, 0);
    // A second import goes on counting.
    board_ = NewBoard("second.PcbDoc");
    // The same model goes into the new board. The first import used n to n + 2, so this one starts
    // at n + 3.
    Translate();
    EXPECT_EQ(Name(Objects(eRuleObject)[0]), "CompsKeepOut" + std::to_string(n + 3));
}

TEST_F(Translation, AMirroredComponentGoesToTheBottomWithItsPadSidesExchanged) {
    // The pin lies off the instance's origin: a component that turned what
    // it holds would move it.
    const std::string pin = "S!SOIC!U1!PIN!%s!CIRCLE!1 1 0!150!200!%s!%s!!!!!1!A!150!200!P60!CIRCLE 60!IO!!!!";
    ASSERT_NO_FATAL_FAILURE(LoadExtract(Board(
        {}, {Format(pin.c_str(), "TOP", "60", "60"), Format(pin.c_str(), "BOTTOM", "40", "40")},
        {"S!PACKAGE!SOIC!U1!100!200!YES!180!"})));
    // The instance stands at 100,200, mirrored and turned by 180 degrees, while its pin is at
    // 150,200 in board coordinates.
    Translate();
    const auto components = Objects(eComponentObject);
    ASSERT_EQ(components.size(), 1u);
    TV7_Layer layer;
    components[0]->GetLayer(layer);
    EXPECT_EQ(layer, BottomLayer);
    double rotation = 0;
    components[0].as<IPCB_Component>()->GetRotation(rotation);
    EXPECT_EQ(rotation, 180);
    const auto pads = Objects(ePadObject);
    ASSERT_EQ(pads.size(), 1u);
    ComPtr<IPCB_Pad> pad = pads[0].as<IPCB_Pad>();
    TCoord top = 0, bottom = 0, x = 0, y = 0;
    pad->GetTopXSize(top);
    pad->GetBotXSize(bottom);
    pad->GetX(x);
    pad->GetY(y);
    // The 40 mils of the BOTTOM row end up on top and the 60 mils of the TOP row at the bottom.
    EXPECT_EQ(top, 400000);
    EXPECT_EQ(bottom, 600000);
    // The extract's own place, after the move into place.
    EXPECT_EQ(x, 1500000);
    EXPECT_EQ(y, 2000000);
    // On two sides with no drill, the last one found decides the pad's side.
    pads[0]->GetLayer(layer);
    EXPECT_EQ(layer, BottomLayer);
    IPCB_Net* net = nullptr;
    pads[0]->GetNet(net);
    ASSERT_NE(net, nullptr);
    WideString netName;
    net->GetName(netName);
    // GetNet hands out a reference in a raw pointer, so it is released by hand once the name is
    // read.
    net->Release();
    // The net column of the pin rows is empty; N comes from the net list, through U1 and pin 1.
    EXPECT_EQ(netName, u"N");
}

TEST_F(Translation, ViasSpanTheirCopperAndJoinPlanesThroughThermalAndDirectPads) {
    // The gaps take the layer, the pad size, the flash name, the x of the drill hole and the pad
    // type. All rows share one record tag, so the hole's place, x 100 or 200, is what separates
    // the two vias.
    const std::string entry = "S!VIA CLASS!%s!CIRCLE!1 1 0!!!%s!!!!!!!!N!%s!V24!!%s!100!%s!";
    ASSERT_NO_FATAL_FAILURE(LoadExtract(Board({Format(entry.c_str(), "TOP", "24", "", "100", "Regular"),
                                               Format(entry.c_str(), "GND", "30", "", "100", "Thermal"),
                                               Format(entry.c_str(), "INNER", "20", "", "100", "Regular"),
                                               Format(entry.c_str(), "TOP", "24", "", "200", "Regular"),
                                               Format(entry.c_str(), "GND", "30", "", "200", "Regular")})));
    Translate();
    const auto vias = Objects(eViaObject);
    ASSERT_EQ(vias.size(), 2u);
    // The first via reaches INNER and has a thermal pad on GND, so it joins the plane. The second
    // ends at the plane with a regular pad and stays unconnected.
    const struct {
        TV7_Layer low, high;
        bool plane;
    } expected[] = {{TopLayer, MidLayer1, true}, {TopLayer, InternalPlane1, false}};
    for (size_t i = 0; i < 2; ++i) {
        ComPtr<IPCB_Via> via = vias[i].as<IPCB_Via>();
        TV7_Layer low, high;
        via->GetLowLayer(low);
        via->GetHighLayer(high);
        EXPECT_EQ(low, expected[i].low) << i;
        EXPECT_EQ(high, expected[i].high) << i;
        bool connected = false;
        via->GetPlaneConnection(eInternalPlane1, connected);
        EXPECT_EQ(connected, expected[i].plane) << i;
        TCoord size = 0, hole = 0;
        via->GetSize(size);
        via->GetHoleSize(hole);
        EXPECT_EQ(size, 240000) << i;  // the largest signal-layer pad; plane pads do not count
        // The 12 mils of the drill row of V24.
        EXPECT_EQ(hole, 120000) << i;
    }
}

TEST_F(Translation, PlaneCopperIsASplitPlaneAndNamedVoidsFollowTheAutoCutoutSwitch) {
    ASSERT_NO_FATAL_FAILURE(LoadExtract(Board(Joined({Box("ETCH", "GND", "1 1 0", "Shape", 0, 0, 100, 100, "GND"),
                                                      Box("ETCH", "GND", "1 2 0", "Void", 10, 10, 20, 20),
                                                      Box("ETCH", "GND", "1 3 0", "Void", 30, 30, 40, 40, "N"),
                                                      Box("ANTI ETCH", "ALL", "2 1 0", "NotConnect", 50, 50, 60, 60)}))));
    AllegroImporterPreferences = new TAllegroImporterPreference;
    // With the switch off, the void that carries the net N is not cut out.
    AllegroImporterPreferences->ImportAutoCutouts = false;
    Translate();
    delete AllegroImporterPreferences;
    AllegroImporterPreferences = nullptr;
    // Copper on a plane layer must not turn into a polygon as well.
    EXPECT_TRUE(Objects(ePolygonObject).empty());
    const auto planes = Objects(eSplitPlaneObject);
    ASSERT_EQ(planes.size(), 1u);
    TV7_Layer layer;
    planes[0]->GetLayer(layer);
    EXPECT_EQ(layer, InternalPlane1);
    int32_t count = 0;
    planes[0].as<IPCB_SplitPlane>()->GetPointCount(count);
    // Four lines give four points; the closing corner is not repeated.
    EXPECT_EQ(count, 4);
    // Only the void without a net is cut out.
    const auto regions = Objects(eRegionObject);
    ASSERT_EQ(regions.size(), 1u);
    TPolySegment corner;
    regions[0].as<IPCB_SegmentedRegion>()->GetSegment(0, corner);
    // 10 mils, the first corner of the void without a net; the one named N would start at 30.
    EXPECT_EQ(corner.vx, 100000);
    EXPECT_EQ(corner.vy, 100000);
    // Anti-etch on every layer: split lines on the negative plane only.
    const auto tracks = Objects(eTrackObject);
    // One track per line of the box. The layer named ALL is not spread over TOP, INNER and BOTTOM,
    // or there would be more.
    ASSERT_EQ(tracks.size(), 4u);
    for (const auto& track : tracks) {
        track->GetLayer(layer);
        EXPECT_EQ(layer, InternalPlane1);
    }
}

TEST_F(Translation, FreePinsOnTwoCopperLayersAreMultiLayerPadsAndTheStepsSayWhatTheyDo) {
    // The empty designator makes the pin a free one. The drill place tells pins apart: two rows at
    // x 100 are one pad on two copper layers, the single row at 300 is a pad on TOP alone.
    const std::string pin = "S!FREE!!PIN!%s!CIRCLE!1 1 0!!!!!!!!!1!!!!P60!CIRCLE!!%s!100!!";
    ASSERT_NO_FATAL_FAILURE(LoadExtract(Board(
        {}, {Format(pin.c_str(), "TOP", "100"), Format(pin.c_str(), "INNER", "100"), Format(pin.c_str(), "TOP", "300")})));
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    // Built here instead of through the Translate helper, which sets no status handler.
    TAllegroTranslator translator(board_.get(), design_);
    translator.StatusHandler = status;
    ASSERT_TRUE(translator.Translate(map_));
    const auto pads = Objects(ePadObject);
    ASSERT_EQ(pads.size(), 2u);
    TV7_Layer layer;
    pads[0]->GetLayer(layer);
    EXPECT_EQ(layer, MultiLayer);
    pads[1]->GetLayer(layer);
    EXPECT_EQ(layer, TopLayer);
    const std::vector<std::string> steps = {"Translating Components...", "Translating Single Layer objects...",
                                            "Translating vias...", "Rebuilding Copper Pour Polygons..."};
    size_t next = 0;
    // Looks for the steps as a subsequence: they must come in this order, but other texts may
    // stand between them.
    for (const std::string& text : status->Text1)
        if (next < steps.size() && text == steps[next]) ++next;
    EXPECT_EQ(next, steps.size());
    EXPECT_NE(std::find(status->Text2.begin(), status->Text2.end(), "Translating objects..."), status->Text2.end());
}

}  // namespace
