// The board translation's rules, planes and nets, run in a host started by
// the test over boards written for each case: width rules that fill up,
// topology, names that continue the board's own, per-layer clearances that
// merge, plane nets and the planes a board cannot hold.
#include <gtest/gtest.h>

#include "LayoutWriter.h"
#include "OrcadEntries.h"
#include "OrcadLayerMap.h"
#include "OrcadLoader.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_DocumentUtils.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "RT_PcbRules.h"
#include "ReportManager.h"
#include "TrellisTestHelper.h"

namespace {

using layouttest::TLayoutWriter;
using namespace trellistest;

struct TRuleSeen {
    int kind;
    std::string name, scope1, scope2;
    int32_t value;  // the gap, the maximum width or the topology
};

class TrellisRules : public TrellisInstall {
protected:
    void SetUp() override {
        StartHost();
        OpenOrCreateDocument(work_ + "target.PcbDoc", "PCB", "PCB Binary Files", document_, true);
        ASSERT_TRUE(document_);
        const PcbShortString path = PcbShortString::From(work_ + "target.PcbDoc");
        board_ = Pcb_GetBoardHandleFromFullFileName(&path);
        ASSERT_NE(board_, nullptr);
    }
    void TearDown() override {
        document_ = nullptr;
        StopHost();
    }
    // The wizard's road: the analysis fills the layer map, the import uses it.
    void Translate(const TLayoutWriter& w) {
        const std::string path = WorkFile("case" + std::to_string(++cases_) + ".MAX", w.Bytes());
        TOrcadLayerMap map;
        AnalyzeOrcadFile(path, "PCB", nullptr, &map, nullptr);
        TOrcadLoader loader;
        loader.Report = &report_;
        model_ = loader.Load(path, nullptr, 0);
        ASSERT_FALSE(IsLoadFailure(loader.Status));
        TOrcadTranslator translator(model_.get(), path, board_);
        translator.Report = &report_;
        ASSERT_TRUE(translator.TranslateBoardFromWizard(nullptr, &map, nullptr));
    }
    void AddRule(uint8_t kind, const std::string& name, const std::string& scope) {
        TPcbRuleEx rule(Pcb_CreateRuleObject(kind));
        rule.Exchange(cPcbFetch);
        rule.Name = name;
        rule.Scope1Expression = scope;
        rule.Exchange(cPcbStore);
        Pcb_AddObjectToContainer(board_, rule.Handle);
    }
    std::vector<TRuleSeen> Rules(int kind) const {
        std::vector<TRuleSeen> rules;
        TPcbRuleEx rule;
        ForEachBoardObject(board_, eRuleObject, [&](PcbHandle h) {
            rule.Handle = h;
            rule.Exchange(cPcbFetch);
            if (rule.RuleKind != kind) return true;
            int32_t value = 0, b = 0, c = 0;
            uint8_t topology = 0;
            if (kind == 0) Pcb_QueryRuleClearanceConstraint(cPcbFetch, h, &value);
            if (kind == 2) Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbFetch, h, &value, &b, &c);
            if (kind == 7) {
                Pcb_QueryRuleRoutingTopologyRule(cPcbFetch, h, &topology);
                value = topology;
            }
            rules.push_back({kind, rule.Name.str(), rule.Scope1Expression.str(), rule.Scope2Expression.str(), value});
            return true;
        });
        return rules;
    }

    ComPtr<IServerDocument> document_;
    PcbHandle board_ = nullptr;
    TReportManager report_;
    std::unique_ptr<TOrcadPCB> model_;
    int cases_ = 0;
};

TEST_F(TrellisRules, NetsOfOneWidthShareRulesUntilTheScopeIsFull) {
    TLayoutWriter w;
    w.Header().Global(0.001, 0);
    for (int i = 0; i < 41; ++i) w.Net("USUAL" + std::to_string(i), 10, 10);
    std::vector<std::string> wide;
    for (int i = 0; i < 40; ++i) wide.push_back("A_RATHER_LONG_NET_NAME_" + std::to_string(i));
    for (const std::string& n : wide) w.Net(n, 12, 20);
    w.Net("FAST", 10, 10, -1, 0x42).Net("PLAIN", 10, 10, -1, 0x10);
    w.End();
    Translate(w);
    const std::vector<TRuleSeen> widths = Rules(2);
    ASSERT_GE(widths.size(), 4u);
    EXPECT_EQ(widths[0].name, "Net_Width_1");
    EXPECT_EQ(widths[0].scope1, "All");
    std::string joined;
    for (size_t i = 1; i < widths.size(); ++i) {
        EXPECT_EQ(widths[i].name, "Net_Width_" + std::to_string(i + 1));
        EXPECT_LE(widths[i].scope1.size(), 255u);
        EXPECT_EQ(widths[i].value, 200000);
        joined += (joined.empty() ? "" : " Or ") + widths[i].scope1;
    }
    std::string expected;
    for (const std::string& n : wide) expected += (expected.empty() ? "" : " Or ") + ("InNet('" + n + "')");
    EXPECT_EQ(joined, expected);
    // Flags 0x40 and 0x02 together: topology 3; 0x10 gives the default 0.
    const std::vector<TRuleSeen> topologies = Rules(7);
    ASSERT_EQ(topologies.size(), 1u);
    EXPECT_EQ(topologies[0].scope1, "InNet('FAST')");
    EXPECT_EQ(topologies[0].value, 3);
}

// Each net joins the first rule of its widths that has room for its name: a
// short name goes into a rule that long names have left nearly full, a long
// one opens a new rule, and nets of other widths keep to theirs, the
// board's own rule of those widths first.
TEST_F(TrellisRules, EachNetJoinsTheFirstRuleOfItsWidthsWithRoom) {
    {
        TPcbRuleEx own(Pcb_CreateRuleObject(2));
        own.Exchange(cPcbFetch);
        own.Name = "Own";
        own.Scope1Expression = "InNet('OWN')";
        own.Exchange(cPcbStore);
        int32_t maximum = 300000, minimum = 140000, preferred = 140000;
        Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbStore, own.Handle, &maximum, &minimum, &preferred);
        Pcb_AddObjectToContainer(board_, own.Handle);
    }
    auto longName = [](int i) { return std::string(43, 'N') + std::to_string(i); };  // 53 characters of scope
    TLayoutWriter w;
    w.Header().Global(0.001, 0);
    for (int i = 0; i < 12; ++i) w.Net("USUAL" + std::to_string(i), 10, 10);  // the most usual widths: the default
    w.Net(longName(1), 12, 20).Net("B1", 14, 30);
    for (int i = 2; i <= 5; ++i) w.Net(longName(i), 12, 20);  // the fifth no longer fits the first rule
    w.Net("SHORT1", 12, 20).Net("SHORT2", 12, 20).Net("B2", 14, 30).Net("B3", 14, 20);
    w.End();
    Translate(w);
    auto in = [](const std::vector<std::string>& nets) {
        std::string scope;
        for (const std::string& n : nets) scope += (scope.empty() ? "" : " Or ") + ("InNet('" + n + "')");
        return scope;
    };
    const std::vector<TRuleSeen> widths = Rules(2);
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_EQ(widths[0].name, "Own");
    EXPECT_EQ(widths[0].scope1, in({"OWN", "B1", "B2"}));
    EXPECT_EQ(widths[1].scope1, "All");
    EXPECT_EQ(widths[2].name, "Net_Width_2");
    EXPECT_EQ(widths[2].scope1, in({longName(1), longName(2), longName(3), longName(4), "SHORT1"}));
    EXPECT_EQ(widths[2].value, 200000);
    EXPECT_EQ(widths[3].name, "Net_Width_3");
    EXPECT_EQ(widths[3].scope1, in({longName(5), "SHORT2"}));
    EXPECT_EQ(widths[4].name, "Net_Width_4");
    EXPECT_EQ(widths[4].scope1, in({"B3"}));
    EXPECT_EQ(widths[4].value, 200000);
}

// The board-wide routing-layers rule is made from the first net with a
// routing mask of each translation: a second translation in the same
// process makes the same rules on its board.
TEST_F(TrellisRules, EachTranslationTakesTheRoutingLayersOfItsOwnFirstMaskedNet) {
    TLayoutWriter w;
    w.Header().Global(0.001, 2).Layer("TOP", 1).Layer("BOTTOM", 1);
    w.Net("PLAIN", 10, 10).Net("E", 10, 10, 1).Net("F", 10, 10, 3).Net("G", 10, 10, 1).End();
    auto scopes = [&] {
        std::vector<std::string> found;
        for (const TRuleSeen& r : Rules(9)) found.push_back(r.scope1);
        return found;
    };
    Translate(w);
    const std::vector<std::string> first = scopes();
    EXPECT_EQ(first, (std::vector<std::string>{"All", "InNet('F')"}));
    ComPtr<IServerDocument> other;
    OpenOrCreateDocument(work_ + "other.PcbDoc", "PCB", "PCB Binary Files", other, true);
    ASSERT_TRUE(other);
    const PcbShortString path = PcbShortString::From(work_ + "other.PcbDoc");
    board_ = Pcb_GetBoardHandleFromFullFileName(&path);
    ASSERT_NE(board_, nullptr);
    Translate(w);
    EXPECT_EQ(scopes(), first);
}

TEST_F(TrellisRules, NewRuleNamesContinueTheBoardsNumbers) {
    AddRule(0, "Clearance_1", "InNet('X')");
    AddRule(0, "Clearance_7", "InNet('Y')");
    AddRule(0, "Clearance_x", "InNet('Z')");
    TLayoutWriter w;
    w.Header().Global(0.001, 0).End();
    Translate(w);
    const std::vector<TRuleSeen> clearances = Rules(0);
    ASSERT_EQ(clearances.size(), 4u);
    EXPECT_EQ(clearances[3].name, "Clearance_8");
    EXPECT_EQ(clearances[3].scope1, "All");
}

TEST_F(TrellisRules, ALayersClearancesMergeIntoOneRuleAndTheUsualOneMakesNone) {
    TLayoutWriter w;
    w.Header().Global(0.001, 3).Layer("ANY", 0);
    w.Layer("TOP", 1, 12);     // every spacing differs from the usual 8
    w.Layer("BOTTOM", 1, 8);   // the usual spacing: no rule
    w.Layer("INNER1", 1, 8);
    w.End();
    Translate(w);
    const std::vector<TRuleSeen> clearances = Rules(0);
    ASSERT_EQ(clearances.size(), 2u) << clearances.back().scope1;
    EXPECT_EQ(clearances[0].scope1, "All");
    EXPECT_EQ(clearances[0].value, 80000);
    EXPECT_EQ(clearances[1].name, "Clearance_2");
    EXPECT_EQ(clearances[1].scope1, "OnLayer('Top Layer') And (IsThruPin Or IsSMTPin Or IsWire Or IsVia)");
    EXPECT_EQ(clearances[1].scope2, "OnLayer('Top Layer') And (IsThruPin Or IsSMTPin Or IsWire Or IsVia)");
    EXPECT_EQ(clearances[1].value, 120000);
}

TEST_F(TrellisRules, PlanesGetTheirNetsAndExtraPlanesAWarning) {
    TLayoutWriter w;
    w.Header().Global(0.001, 6).Layer("ANY", 0);
    for (const char* plane : {"P1", "P2", "P3", "P4", "P5", "P6"}) w.Layer(plane, 2);
    w.Net("VCC", 10, 10).Net("GND", 10, 10, -1, 0, 0x20);
    // Layer 2 is GND's plane; GND keeps 15 from others on layer 1.
    w.Name("").Record(17, 52).I8(0, 12).I8(1, 11).I8(2, 6).I16(4, 2).I16(6, 2);
    w.Name("").Record(17, 52).I8(0, 16).I8(1, 11).I8(2, 6).I16(4, 2).I16(6, 1).I32(16, 15);
    w.End();
    Translate(w);
    TPcbBoard board(board_);
    board.Exchange(cPcbFetch);
    EXPECT_EQ(board.InternalPlane(eInternalPlane1)->NetName.str(), "(No Net)");
    EXPECT_EQ(board.InternalPlane(eInternalPlane2)->NetName.str(), "GND");
    EXPECT_EQ(report_.ImportWarningCount, 2);
    ASSERT_FALSE(report_.ImportWarnings.empty());
    EXPECT_EQ(report_.ImportWarnings[0].Text, "WARNING: Extra Internal Planes are ignored.");
    const std::vector<TRuleSeen> clearances = Rules(0);
    ASSERT_EQ(clearances.size(), 2u);
    EXPECT_EQ(clearances[1].scope1, "OnLayer('InternalPlane1') And InNet('GND')");
    EXPECT_EQ(clearances[1].scope2, "OnLayer('InternalPlane1')");
    EXPECT_EQ(clearances[1].value, 150000);
}

TEST_F(TrellisRules, ANetNameCannotChangeWhatItsRuleCovers) {
    TLayoutWriter w;
    w.Header().Global(0.001, 0);
    for (int i = 0; i < 3; ++i) w.Net("N" + std::to_string(i), 10, 10);
    w.Net("X') Or InNet('Y", 12, 20);
    w.End();
    Translate(w);
    const std::vector<TRuleSeen> widths = Rules(2);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[1].scope1, "InNet('X'') Or InNet(''Y')");
}

}  // namespace
