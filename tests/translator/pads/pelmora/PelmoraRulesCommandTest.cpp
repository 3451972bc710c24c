// The design rules of a PADS board from the user's side: `quorin import` of
// the real board, `quorin dump` of the saved board and the ".LOG" beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "PadsImporterPreferences.h"
#include "QuorinProgram.h"
#include "Registry.h"
#include "road/PadsRoadDump.h"
#include "RealData.h"

namespace {

// Units of the dump's lengths per mil: a gap of 100000 is 10 mil, 35000 is 3.5 mil.
constexpr long long kMil = 10000;

// Runs the import in a folder of its own under root_ and with a home of its own, so that the log
// settings made in SetUp belong to the test.
class PelmoraRules : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("QUORIN_HOME");
        root_ = (std::filesystem::path(home ? home : "/tmp") / ("rules-" + std::to_string(std::random_device{}())))
                    .string() +
                "/";
        std::filesystem::create_directories(root_ + "out");
        // The old home has been read by now to build root_. The switch comes before the registry
        // writes, so whatever looks up the home from here on finds the one under root_, which
        // TearDown deletes.
        setenv("QUORIN_HOME", (root_ + "home").c_str(), 1);
        // The log keeps event lines too.
        TRegistryIniFile ini(GetPadsPreferencesKey());
        // The test counts the log's "Created ..." lines, so it depends on events being kept.
        ini.WriteBool("Report", "LogAllEvents", true);
        ini.WriteBool("Report", "LogAllWarnings", true);
        ini.WriteBool("Report", "LogAllErrors", true);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    quorintest::QuorinRun Quorin(std::vector<std::string> args) const {
        return quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_, std::move(args));
    }

    std::string root_;
};

// One row of the expected table. Kind and both scopes are compared for each rule; of the other
// fields just those named in Values are, so an empty map leaves them open.
struct TExpectedRule {
    int Kind;
    std::string Scope1, Scope2;
    std::map<std::string, std::string> Values;
};

// The real board's three default rule sets: 17 rules from the clearance
// rule, 7 from the high-speed rule and 4 from the routing rule, named with
// one shared counter; no via-count rule (MAX_NUMBER_OF_VIAS -1).
TEST_F(PelmoraRules, TheRealBoardsRuleSetsBecomeHostRules) {
    const std::string file = std::string(QUORIN_REALDATA_DIR) + "/pads_pcb/TMS1mmX19CarrierPADS9.5.asc";
    QUORIN_NEED_REALDATA(file);
    const quorintest::QuorinRun run = Quorin({"import", file, "--out", root_ + "out"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = root_ + "out/Imported TMS1mmX19CarrierPADS9.5.PrjPcb/";
    const quorintest::QuorinRun dump = Quorin({"dump", folder + "TMS1mmX19CarrierPADS9.5.PcbDoc"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto records = padsroad::ParseDump(dump.out);
    std::vector<padsroad::TDumpRecord> fromFile;
    // The board has further rules of other origin, so those with this name prefix are picked out.
    // rfind with position 0 tests the start of the name only, and the dump's order is kept for the
    // comparison by index.
    for (const auto& r : padsroad::RecordsOf(records, "Rule"))
        if (r.Get("Name").rfind("'Default' PADS rule", 0) == 0) fromFile.push_back(r);
    const std::string track = "(IsTrack Or IsArc)";
    // The order of the rows is part of the check, since row i is compared with the i-th rule. A
    // pair of different scopes, such as pin and track, stands twice, once each way round, while a
    // pair of equal scopes stands once.
    const std::vector<TExpectedRule> expected = {
        // clearance rule (1)
        {24, "All", "All", {{"QueryRuleClearanceConstraint.gap", "100000"}}},
        {2, "All", "All", {}},
        {12, "All", "All", {{"PlaneClearance", "150000"}}},
        {0, "IsVia", "IsVia", {{"QueryRuleClearanceConstraint.gap", "100000"}, {"NetScope", "1"}}},
        {23, "All", "All", {{"Distance", "100000"}}},
        {46, "All", "All", {{"Distance", "100000"}}},
        {0, "All", "All", {{"QueryRuleClearanceConstraint.gap", "100000"}, {"NetScope", "0"}}},
        {0, track, track, {{"QueryRuleClearanceConstraint.gap", "80000"}}},
        {0, "IsThruPin", track, {{"QueryRuleClearanceConstraint.gap", "60000"}}},
        {0, track, "IsThruPin", {{"QueryRuleClearanceConstraint.gap", "60000"}}},
        {0, "IsThruPin", "IsThruPin", {{"QueryRuleClearanceConstraint.gap", "60000"}}},
        {0, "IsSMTPin", track, {{"QueryRuleClearanceConstraint.gap", "60000"}}},
        {0, track, "IsSMTPin", {{"QueryRuleClearanceConstraint.gap", "60000"}}},
        {0, "IsSMTPin", "IsThruPin", {{"QueryRuleClearanceConstraint.gap", "60000"}}},
        {0, "IsThruPin", "IsSMTPin", {{"QueryRuleClearanceConstraint.gap", "60000"}}},
        {0, "IsSMTPin", "IsSMTPin", {{"QueryRuleClearanceConstraint.gap", "35000"}}},
        {0, "InPolygon", "InPolygon", {{"QueryRuleClearanceConstraint.gap", "200000"}}},
        // high-speed rule (2)
        {3, "All", "All", {{"MinLength", "0"}, {"MaxLength", "499999983"}}},
        {1, "All", "All", {{"LayerRelation", "0"}, {"ParallelLimit", "10000000"}, {"ParallelGap", "2000000"}}},
        {1, "All", "All", {{"LayerRelation", "1"}, {"ParallelLimit", "10000000"}, {"ParallelGap", "2000000"}}},
        {33, "All", "All", {{"ImpedanceMin", "50.0"}, {"ImpedanceMax", "150.0"}}},
        {36, "All", "All", {{"MaxFlightTime", "10.0"}}},
        {37, "All", "All", {{"MaxFlightTime", "10.0"}}},
        {4, "InNetClass('All Nets')", "All", {{"Tolerance", "2000000"}}},
        // routing rule (3)
        {7, "All", "All", {{"Topology", "0"}}},
        {8, "All", "All", {{"RoutingPriority", "3"}}},
        {9, "All", "All", {}},
        {11, "All", "All",
         {{"PreferredHoleWidth", "200000"}, {"MinHoleWidth", "200000"}, {"MaxHoleWidth", "200000"},
          {"PreferredViaWidth", "400000"}, {"MinViaWidth", "400000"}, {"MaxViaWidth", "400000"}}},
    };
    // ASSERT, because the loop indexes fromFile by the table's length. The message shows the dump
    // from its rules section on.
    ASSERT_EQ(fromFile.size(), expected.size()) << dump.out.substr(dump.out.find("Rules ("), 6000);
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& r = fromFile[i];
        const TExpectedRule& e = expected[i];
        // The first rule has the bare name and the numbers start at 2: index 1 is "_2" and the
        // last, index 27, is "_28", counted on across the three rule sets.
        EXPECT_EQ(r.Get("Name"), i == 0 ? std::string("'Default' PADS rule") : "'Default' PADS rule_" + std::to_string(i + 1));
        // The fallback is -1 because 0 is itself a kind in the table, so a missing field cannot
        // pass for one.
        EXPECT_EQ(r.Int("RuleKind", -1), e.Kind) << i;
        EXPECT_EQ(r.Get("Scope1Expression"), e.Scope1) << i;
        EXPECT_EQ(r.Get("Scope2Expression"), e.Scope2) << i;
        for (const auto& [field, value] : e.Values) EXPECT_EQ(r.Get(field), value) << i << " " << field;
    }
    // The per-layer values: widths 6, 10 and 100 mil on the signal layers;
    // routing on the top and bottom layers only.
    for (const char* line : {"MinWidth: 16842752=60000", "FavoredWidth: 16842752=100000", "MaxWidth: 16842752=1000000",
                             "RoutingLayerEnabled: 1=1 2=0 3=0"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line;
    // The end of the routing layers' line, whose start is among the texts above: layer 1 and layer
    // 32 are on. The line break makes sure that nothing follows layer 32.
    EXPECT_NE(dump.out.find(" 31=0 32=1\n"), std::string::npos);
    // Kind 18 is the via-count rule. All rules of the board are searched, not just those picked by
    // name.
    for (const auto& r : padsroad::RecordsOf(records, "Rule")) EXPECT_NE(r.Int("RuleKind", -1), 18) << r.Get("Name");
    // The board-wide rules: the plane connect style of the file's thermal
    // settings and the solder mask of its CAM documents.
    const auto plane = padsroad::FindRecord(records, "Rule", "Name", "Power Plane Connect Style - from global settings");
    // A record without a kind means that no rule of that name was found.
    ASSERT_FALSE(plane.Kind.empty());
    EXPECT_EQ(plane.Int("QueryRulePowerPlaneConnectStyleRule.distanceA"), 20 * kMil);

    const std::string log = quorintest::ReadWholeFile(folder + "TMS1mmX19CarrierPADS9.5.LOG");
    // Exact counts per text; 0 means the line must be absent. The lines of rule (1) add up to the
    // table's 17 rows: 11 + 1 clearance constraints, which are its 12 rows of kind 0, and five
    // single rules.
    const std::map<std::string, int> lines = {
        {"Created Clearance Constraint from PADS clearance rule: (1).", 11},
        {"Created Clearance Constraint from PADS routing rule: (1).", 1},
        {"Created Component Clearance Constraint from PADS routing rule: (1).", 1},
        {"Created Width Constraint from PADS routing rule: (1).", 1},
        {"Created Power Plane Clearance from PADS routing rule: (1).", 1},
        {"Created SMD To Corner Constraint from PADS routing rule: (1).", 1},
        {"Created SMD To Plane Constraint from PADS routing rule: (1).", 1},
        {"Created Parallel Segment Constraint from PADS routing rule: (2).", 1},
        {"Created Routing Layers from PADS routing rule: (3).", 1},
        {"Created Routing Via Style from PADS routing rule: (3).", 1},
        {"Created defaultPower Plane Connect Style.", 1},
        {"Values for copper-to-via and copper-to-pad clearance are different.", 0},
    };
    for (const auto& [text, count] : lines) {
        int n = 0;
        // The search goes on behind each hit, so one place in the log is counted once.
        for (size_t at = 0; (at = log.find(text, at)) != std::string::npos; at += text.size()) ++n;
        EXPECT_EQ(n, count) << text;
    }
}

}  // namespace
