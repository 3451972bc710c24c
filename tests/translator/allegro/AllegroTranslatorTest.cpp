// The board translation in a host started by the test: nets and the rules
// their properties imply, the board's connect styles, the layer stack, the
// display unit, the layer lookup, and the settings put back afterwards.
#include "AllegroTranslator.h"
#include "LayerMap_Allegro.h"
#include "Preference_Allegro.h"
#include "RT_PcbObjects.h"
#include "RampartTestHelper.h"

namespace {

using namespace rampartest;

struct RuleInfo {
    std::string name, scope;
    int32_t kind = -1;
    ComPtr<IPCB_Rule> rule;
};

class Translation : public RampartInstall {
protected:
    void SetUp() override {
        StartHost();
        board_ = NewBoard("translated.PcbDoc");
        ASSERT_TRUE(board_);
        server_ = AllegroPcbServer();
        ASSERT_TRUE(server_);
        ResetAllegroReadContext();
    }
    void TearDown() override {
        board_ = nullptr;
        server_ = nullptr;
        RampartInstall::TearDown();
    }

    TAllegroNet& AddNet(const char* name, std::vector<std::pair<const char*, const char*>> rules = {}) {
        auto net = std::make_unique<TAllegroNet>();
        net->Name = name;
        for (const auto& [key, value] : rules) net->AddRule({key, value});
        return design_.ConnectivityView.AddNet(std::move(net));
    }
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
        mapping->Name = name;
        mapping->Layer = mapped;
    }
    ComPtr<IPCB_Rule> AddRule(int32_t kind, const char* name) {
        IPCB_Rule* raw = nullptr;
        EXPECT_EQ(server_->PCBRuleFactory(kind, raw), S_OK);
        ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
        rule->SetName(AnsiToWide(name));
        EXPECT_EQ(board_->AddPCBObject(rule.get()), S_OK);
        return rule;
    }
    void Translate() {
        TAllegroTranslator translator(board_.get(), design_);
        translator.LogSection = log_;
        ASSERT_TRUE(translator.Translate(map_));
    }
    std::vector<ComPtr<IPCB_Primitive>> Objects(uint8_t kind) {
        std::vector<ComPtr<IPCB_Primitive>> objects;
        IPCB_BoardIterator* raw = nullptr;
        board_->BoardIterator_Create(raw);
        ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
        it->AddFilter_ObjectSet(1u << kind);
        it->AddFilter_AllLayers();
        IPCB_Primitive* object = nullptr;
        for (it->FirstPCBObject(object); object; it->NextPCBObject(object)) {
            objects.push_back(ComPtr<IPCB_Primitive>::attach(object));
            object = nullptr;
        }
        board_->BoardIterator_Destroy(it.get());
        return objects;
    }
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

    ComPtr<IPCB_Board> board_;
    ComPtr<IPCB_ServerInterface> server_;
    TAllegroDesign design_;
    TAllegroLayerMap map_;
    ComPtr<TRecordingSection> log_{new TRecordingSection};
};

TEST_F(Translation, MakesNetsAndAClearanceRulePerNetWithASpacing) {
    // A host net that differs only in case is taken, not doubled.
    IPCB_Primitive* raw = nullptr;
    ASSERT_EQ(server_->PCBObjectFactory(eNetObject, 0, 0, raw), S_OK);
    ComPtr<IPCB_Net> existing = ComPtr<IPCB_Primitive>::attach(raw).as<IPCB_Net>();
    existing->SetName(u"sig'1");
    board_->AddPCBObject(existing.get());
    AddRule(0, "Net_Clearance_4");
    AddRule(2, "Net_Clearance_9");  // another kind: not counted
    design_.BoardView.Units = cAllegroMM;
    AllegroReadContext().DefaultUnit = cAllegroMM;
    AddNet("SIG'1", {{"NET_SPACING_TYPE", "8MIL"}});
    AddNet("SIG2", {{"NET_SPACING_TYPE", "0.254"}});
    AddNet("SIG3", {{"NET_SPACING_TYPE", "0"}});
    AddNet("SIG4", {{"NET_SPACING_TYPE", "DEFAULT"}});
    AddNet("SIG5");
    Translate();
    EXPECT_EQ(NetNames(), (std::vector<std::string>{"sig'1", "SIG2", "SIG3", "SIG4", "SIG5"}));
    std::vector<std::string> clearances;
    for (const RuleInfo& r : Rules()) {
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
    AddRule(2, "Width");
    const std::vector<std::pair<const char*, const char*>> narrow = {{"NET_MIN_LINE_WIDTH", "4"},
                                                                     {"NET_ETCH_WIDTH_AVERAGE", "6"}};
    const std::vector<std::pair<const char*, const char*>> wide = {{"NET_MIN_LINE_WIDTH", "0.2MM"},
                                                                   {"NET_ETCH_WIDTH_AVERAGE", "10MIL"}};
    const std::vector<std::pair<const char*, const char*>> impedance = {{"NET_IMPEDANCE_AVERAGE", "50 ohms"},
                                                                        {"NET_IMPEDANCE_MINIMUM", "45 ohms"},
                                                                        {"NET_IMPEDANCE_MAXIMUM", "55 ohms"}};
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
    ASSERT_EQ(widths.size(), 3u);
    // The largest group changes the board's own width rule.
    auto widthsOf = [](const RuleInfo& r) {
        ComPtr<IPCB_MaxMinWidthConstraint> w = r.rule.as<IPCB_MaxMinWidthConstraint>();
        TCoord min = 0, max = 0, favored = 0;
        w->GetMinWidth(SignalLayersGroup, min);
        w->GetMaxWidth(SignalLayersGroup, max);
        w->GetFavoredWidth(SignalLayersGroup, favored);
        return std::to_string(min) + "/" + std::to_string(max) + "/" + std::to_string(favored);
    };
    EXPECT_EQ(widths["Width"].scope, "All");
    EXPECT_EQ(widthsOf(widths["Width"]), "40000/60000/60000");  // mils, the board's units
    // The others get rules of their own; a net of the group is in any net.
    EXPECT_EQ(widths["Net_Width_1"].scope, "InNet('W1') Or InNet('W2')");
    EXPECT_EQ(widthsOf(widths["Net_Width_1"]), "78740/100000/100000");
    EXPECT_EQ(widths["Net_Width_2"].scope, "InNet('Z1')");
    ComPtr<IPCB_MaxMinWidthConstraint> z = widths["Net_Width_2"].rule.as<IPCB_MaxMinWidthConstraint>();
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
    EXPECT_DOUBLE_EQ(ImpedanceValue("75"), 75);
}

TEST_F(Translation, NetsWithoutWidthTextsLeaveTheBoardsWidthRuleAlone) {
    ComPtr<IPCB_Rule> width = AddRule(2, "Width");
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
    EXPECT_EQ(Rules().size(), 1u);
}

TEST_F(Translation, ConnectStylesFollowThePreferencesAndSettingsArePutBack) {
    ComPtr<IPCB_Rule> plane = AddRule(6, "PlaneConnect");
    ComPtr<IPCB_Rule> polygon = AddRule(20, "PolygonConnect");
    AllegroImporterPreferences = new TAllegroImporterPreference;
    AllegroImporterPreferences->PlaneConnectStyleDirect = false;
    server_->SetSystemOption(cAllegroSystemOption, true);
    Translate();
    delete AllegroImporterPreferences;
    AllegroImporterPreferences = nullptr;
    int32_t planeStyle = -1, polygonStyle = -1;
    plane.as<IPCB_PowerPlaneConnectStyleRule>()->GetConnectStyle(planeStyle);
    polygon.as<IPCB_PolygonConnectStyleRule>()->GetConnectStyle(polygonStyle);
    EXPECT_EQ(planeStyle, 0);
    EXPECT_EQ(polygonStyle, 1);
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
    AddLayer("SKIPPED", cLayerSignal, NoLayer);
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
    translator.LayerMap = &map_;
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("all"), MultiLayer);
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("top"), TopLayer);
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("ELSEWHERE"), Mechanical16);
    EXPECT_EQ(translator.HostLayerOfAllegroLayer("elsewhere"), Mechanical16);  // said once per name
    EXPECT_EQ(log_->Text(),
              "W: Unable to locate layer mapping for layer ELSEWHERE, setting layer to Mechanical Layer 16\n");
    EXPECT_THROW(TAllegroTranslator(nullptr, design_), EAssertionFailed);
}

}  // namespace
