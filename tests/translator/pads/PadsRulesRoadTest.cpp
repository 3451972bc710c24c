// PADS design rules on the developer's road: each handmade board is read,
// translated and saved, and its rules, classes, from-tos and differential
// pairs are read back with `quorin dump`; every scope expression written is
// checked by the host's scope language and must name objects of the board.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "HostApi.h"
#include "PadsRules.h"
#include "PadsTestHelper.h"
#include "PadsTranslator.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "road/PadsRoad.h"
#include "road/PadsRoadDump.h"
#include "RealData.h"

using namespace padstest;
using padsroad::TDumpRecord;

namespace {

constexpr long long kMil = 10000;

ComPtr<IPCB_ServerInterface> PcbServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(client->GetServerModuleByName(u"PCB", raw)) || !raw) return nullptr;
    return ComPtr<IServerModule>::attach(raw).as<IPCB_ServerInterface>();
}

class PadsRules : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = folder_.Path();
        std::filesystem::create_directories(root_ + "install/System");
        std::filesystem::create_directories(root_ + "out");
        std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/QelPcb.dll", root_ + "install/System/QelPcb.dll");
        std::filesystem::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        padsroad::StartHost(root_ + "install/", root_ + "home/");
    }
    void TearDown() override { padsroad::StopHost(); }

    padsroad::TRoadResult Run(const std::string& file, const padsroad::TBeforeTranslate& hook = {}) {
        log_ = ComPtr<TRecordingLog>(new TRecordingLog);
        padsroad::TRoadResult r = padsroad::TranslateFile(file, root_ + "out/", log_.get(), nullptr, hook);
        dump_.clear();
        records_.clear();
        if (!r.Document.empty()) {
            const quorintest::QuorinRun dump =
                quorintest::RunQuorinProgram(std::string(QUORIN_SYSTEM_DIR) + "/../", root_, {"dump", r.Document});
            dump_ = dump.out;
            records_ = padsroad::ParseDump(dump_);
        }
        return r;
    }
    std::vector<TDumpRecord> Rules() const { return padsroad::RecordsOf(records_, "Rule"); }
    std::vector<TDumpRecord> RulesOfKind(int kind) const {
        std::vector<TDumpRecord> out;
        for (const TDumpRecord& r : Rules())
            if (r.Int("RuleKind", -1) == kind) out.push_back(r);
        return out;
    }
    TDumpRecord Rule(const std::string& name) const { return padsroad::FindRecord(records_, "Rule", "Name", name); }
    // The dump lines of one rule: its record and the value lines below it.
    std::string RuleBlock(const TDumpRecord& rule) const {
        const std::string head = "  Rule #" + std::to_string(rule.Number) + " ";
        const size_t at = dump_.find(head);
        if (at == std::string::npos) return {};
        const size_t end = dump_.find("\n  Rule #", at + 1);
        return dump_.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    int Count(uint8_t kind, const std::string& prefix) const {
        int n = 0;
        for (const auto& l : log_->Lines)
            if (l.Kind == kind && l.Text.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Every scope expression of the board parses, and every name it refers
    // to is an object of the board of that kind.
    void ExpectScopesValid() const {
        ComPtr<IPCB_ServerInterface> server = PcbServer();
        ASSERT_TRUE(server);
        std::map<std::string, std::set<std::string>> names;
        for (const TDumpRecord& n : padsroad::RecordsOf(records_, "Net")) names["Net"].insert(n.Get("Name"));
        names["NetClass"].insert("All Nets");  // the host's own class of every net
        for (const TDumpRecord& c : padsroad::RecordsOf(records_, "Class"))
            names[c.Int("ClassKind") == 2 ? "FromToClass" : "NetClass"].insert(c.Get("Name"));
        for (const TDumpRecord& f : padsroad::RecordsOf(records_, "ManualFromTo")) names["FromTo"].insert(f.Get("Name"));
        for (const TDumpRecord& d : padsroad::RecordsOf(records_, "DifferentialPair"))
            names["DifferentialPair"].insert(d.Get("Name"));
        for (const TDumpRecord& r : Rules()) {
            for (const char* field : {"Scope1Expression", "Scope2Expression"}) {
                const std::string e = r.Get(field);
                if (e.empty()) continue;
                bool valid = false;
                WideString refs;
                server->CheckScopeExpression(AnsiToWide(e), valid, refs);
                EXPECT_TRUE(valid) << r.Get("Name") << " " << field << ": " << e;
                std::istringstream lines(WideToAnsiString(refs));
                for (std::string line; std::getline(lines, line);) {
                    const size_t colon = line.find(':');
                    const std::string kind = line.substr(0, colon), name = line.substr(colon + 1);
                    if (kind == "Layer" || kind == "Name") continue;
                    EXPECT_TRUE(names[kind].count(name)) << r.Get("Name") << " names a missing " << kind << " '" << name
                                                         << "' in " << e;
                }
            }
        }
    }

    TempFolder folder_;
    std::string root_;
    ComPtr<TRecordingLog> log_;
    std::string dump_;
    std::vector<TDumpRecord> records_;
};

// The boards' second layer as an internal plane.
void PlaneOnLayer2(TPadsFileStructure&, TPadsTranslator&, std::vector<TV7_Layer>& table, TPADSImporterOption&) {
    table[2] = InternalPlaneLayer(1);
}

const std::string kCopper = "(IsTrack Or IsArc Or IsThruPin Or IsSMTPin Or IsVia Or IsFill Or InPolygon)";

// The host's scope language: what it accepts and what it names.
TEST_F(PadsRules, TheScopeLanguageAcceptsTheConditionsAndRefusesTheRest) {
    ComPtr<IPCB_ServerInterface> server = PcbServer();
    ASSERT_TRUE(server);
    const struct {
        const char* Expression;
        bool Valid;
        const char* Names;
    } cases[] = {
        {"All", true, ""},
        {"OnTopLayer", true, ""},
        {"InNet('GND') And OnLayer('Top')", true, "Net:GND\nLayer:Top\n"},
        {"InNetClass('All Nets')", true, "NetClass:All Nets\n"},
        {"InNet('O''BRIEN')", true, "Net:O'BRIEN\n"},
        {"InFromTo('N (U1-1 : U2-3)') And (IsTrack Or IsArc)", true, "FromTo:N (U1-1 : U2-3)\n"},
        {"(Name='U1-1') Or (Name='U2-3')", true, "Name:U1-1\nName:U2-3\n"},
        {"IsVia And (ViaDiameter=40) And (HoleSize=20.5)", true, ""},
        {"InDifferentialPair('DiffPairObj')", true, "DifferentialPair:DiffPairObj\n"},
        {"InFromToClass('GRP') And (IsTrack Or IsArc Or IsThruPin)", true, "FromToClass:GRP\n"},
        {"", false, ""},
        {"InNet('GND') And", false, ""},
        {"InNet('GND", false, ""},
        {"InNet(GND)", false, ""},
        {"IsSomething", false, ""},
        {"(IsVia", false, ""},
        {"InNet('A') InNet('B')", false, ""},
    };
    for (const auto& c : cases) {
        bool valid = !c.Valid;
        WideString names;
        server->CheckScopeExpression(AnsiToWide(c.Expression), valid, names);
        EXPECT_EQ(valid, c.Valid) << c.Expression;
        EXPECT_EQ(WideToAnsiString(names), c.Names) << c.Expression;
    }
}

// Clearance rules: the default rule's main rule, object-pair rules, width,
// plane clearance and same-net rules; narrower scopes write what differs.
TEST_F(PadsRules, ClearanceRulesWriteTheMainRuleAndWhatDiffers) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_rules_clearance_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    ExpectScopesValid();
    // Default pairs of 6, TRACK_TO_TRACK 8, VIA_TO_TRACK 10: main 6, one track
    // rule, two directed via/track rules.
    std::vector<TDumpRecord> clearances;
    for (const TDumpRecord& c : RulesOfKind(0))
        if (c.Get("Name").rfind("'Default'", 0) == 0) clearances.push_back(c);
    ASSERT_EQ(clearances.size(), 5u) << dump_;
    const TDumpRecord sameNet = clearances[0];
    EXPECT_EQ(sameNet.Get("Scope1Expression"), "IsVia");
    EXPECT_EQ(sameNet.Get("Scope2Expression"), "IsVia");
    EXPECT_EQ(sameNet.Int("NetScope"), 1);
    EXPECT_EQ(sameNet.Int("QueryRuleClearanceConstraint.gap"), 4 * kMil);
    const TDumpRecord main = clearances[1];
    EXPECT_EQ(main.Get("Scope1Expression"), "All");
    EXPECT_EQ(main.Get("Scope2Expression"), "All");
    EXPECT_EQ(main.Int("QueryRuleClearanceConstraint.gap"), 6 * kMil);
    const struct {
        const char* First;
        const char* Second;
        long long Gap;
    } pairs[] = {{"(IsTrack Or IsArc)", "(IsTrack Or IsArc)", 8 * kMil},
                 {"IsVia", "(IsTrack Or IsArc)", 10 * kMil},
                 {"(IsTrack Or IsArc)", "IsVia", 10 * kMil}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(clearances[2 + i].Get("Scope1Expression"), pairs[i].First) << i;
        EXPECT_EQ(clearances[2 + i].Get("Scope2Expression"), pairs[i].Second) << i;
        EXPECT_EQ(clearances[2 + i].Int("QueryRuleClearanceConstraint.gap"), pairs[i].Gap) << i;
    }
    // Names: one base name, the shared counter in creation order.
    std::vector<std::string> names;
    for (const TDumpRecord& rule : Rules()) names.push_back(rule.Get("Name"));
    const std::vector<std::string> firstNames = {
        "'Default' PADS rule",   "'Default' PADS rule_2", "'Default' PADS rule_3", "'Default' PADS rule_4",
        "'Default' PADS rule_5", "'Default' PADS rule_6", "'Default' PADS rule_7", "'Default' PADS rule_8",
        "'Default' PADS rule_9", "'Default' PADS rule_10"};
    ASSERT_GE(names.size(), firstNames.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 10), firstNames);
    // COPPER_TO_VIA 12 and COPPER_TO_PAD 15: one plane clearance of 15 and
    // the warning, for the default rule only (the class rules repeat them).
    const std::vector<TDumpRecord> planes = RulesOfKind(12);
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].Int("PlaneClearance"), 15 * kMil);
    EXPECT_EQ(Count(cLogWarning, "Values for copper-to-via and copper-to-pad clearance are different. Bigger value used!"), 1);
    // The component clearance is written for the default rule although
    // BODY_TO_BODY is 0.
    const std::vector<TDumpRecord> bodies = RulesOfKind(24);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].Int("QueryRuleClearanceConstraint.gap"), 0);
    // Widths: the default rule's, and the class rule whose widths differ; the
    // class rule equal to its parent gets no rule at all.
    const std::vector<TDumpRecord> widths = RulesOfKind(2);
    ASSERT_EQ(widths.size(), 2u) << dump_;
    EXPECT_NE(RuleBlock(widths[0]).find("MaxWidth: 16842752=500000"), std::string::npos) << RuleBlock(widths[0]);
    EXPECT_NE(RuleBlock(widths[0]).find("MinWidth: 16842752=50000"), std::string::npos);
    EXPECT_NE(RuleBlock(widths[0]).find("FavoredWidth: 16842752=80000"), std::string::npos);
    EXPECT_EQ(widths[1].Get("Name"), "'Class' PADS rule");
    EXPECT_EQ(widths[1].Get("Scope1Expression"), "InNetClass('PWR')");
    EXPECT_NE(RuleBlock(widths[1]).find("MaxWidth: 16842752=600000"), std::string::npos);
    for (const TDumpRecord& rule : Rules()) {
        if (rule.Get("Name").rfind("'Class'", 0) == 0) {
            EXPECT_EQ(rule.Int("RuleKind"), 2) << rule.Get("Name");
        }
    }
    EXPECT_EQ(RulesOfKind(23).size(), 1u);
    EXPECT_EQ(RulesOfKind(23)[0].Int("Distance"), 3 * kMil);
    EXPECT_EQ(RulesOfKind(46).size(), 1u);
    EXPECT_EQ(RulesOfKind(46)[0].Int("Distance"), 2 * kMil);
    // A net on a layer (code 6): the net and layer on the first side, the
    // copper objects on the second; "All" goes, the net name keeps its "All".
    const TDumpRecord layered = Rule("'Net vs. Layer' PADS rule");
    ASSERT_FALSE(layered.Kind.empty()) << dump_;
    EXPECT_EQ(layered.Get("Scope1Expression"), "InNet('BAll1') And OnLayer('Top')");
    EXPECT_EQ(layered.Get("Scope2Expression"), kCopper);
    EXPECT_EQ(layered.Int("QueryRuleClearanceConstraint.gap"), 9 * kMil);
    // A rule on two nets: the reader's class of them, named as a net rule;
    // its main rule differs from the default one, and none of its pairs
    // differs from its main rule.
    const TDumpRecord twoNets = Rule("'Net' PADS rule");
    ASSERT_FALSE(twoNets.Kind.empty()) << dump_;
    EXPECT_EQ(twoNets.Get("Scope1Expression").rfind("InNetClass('Tolvar Created NetClass - ", 0), 0u);
    EXPECT_EQ(twoNets.Get("Scope2Expression"), kCopper);
    EXPECT_EQ(twoNets.Int("QueryRuleClearanceConstraint.gap"), 12 * kMil);
    int twoNetRules = 0;
    for (const TDumpRecord& rule : RulesOfKind(0)) twoNetRules += rule.Get("Name").rfind("'Net' PADS rule", 0) == 0;
    EXPECT_EQ(twoNetRules, 1);
    // The net classes with their members; an empty class is still made.
    const TDumpRecord pwr = padsroad::FindRecord(records_, "Class", "Name", "PWR");
    ASSERT_FALSE(pwr.Kind.empty());
    EXPECT_EQ(pwr.Int("ClassKind"), 0);
    EXPECT_FALSE(padsroad::FindRecord(records_, "Class", "Name", "EMPTY").Kind.empty());
    EXPECT_NE(dump_.find("Members (2)\n      Name=\"GND\"\n      Name=\"VCC\""), std::string::npos) << dump_;
    EXPECT_EQ(Count(cLogEvent, "Created Clearance Constraint from PADS clearance rule: (1)."), 4);
}

// With clearance rules off the board's clearance rules stay; the plane
// connect rules of the board go in every case.
TEST_F(PadsRules, ReplacedRuleKindsFollowTheOptions) {
    for (bool clearance : {true, false}) {
        SCOPED_TRACE(clearance);
        const padsroad::TRoadResult r = Run(
            Fixture("pcb_rules_clearance_mils_v2005_2.asc"),
            [&](TPadsFileStructure&, TPadsTranslator& translator, std::vector<TV7_Layer>&, TPADSImporterOption& options) {
                options.SetImportClearanceRules(clearance);
                for (int32_t kind : {0, 6, 51}) {
                    ComPtr<IPCB_Rule> rule = translator.NewRule(kind);
                    ASSERT_TRUE(rule);
                    rule->SetName(AnsiToWide("old " + std::to_string(kind)));
                    translator.Board->AddPCBObject(rule.get());
                }
            });
        ASSERT_TRUE(r.Translated) << r.Error;
        EXPECT_EQ(Rule("old 0").Kind.empty(), clearance) << dump_;
        EXPECT_TRUE(Rule("old 6").Kind.empty());
        EXPECT_FALSE(Rule("old 51").Kind.empty());
        EXPECT_EQ(RulesOfKind(12).empty(), !clearance);
    }
}

// A file without clearance, routing or high-speed rules makes no rules and
// classes and removes none, even with a differential pair.
TEST_F(PadsRules, AFileWithoutRuleFlagsMakesAndRemovesNothing) {
    const padsroad::TRoadResult r = Run(
        Fixture("pcb_rules_only_diff_pair_mils_v2005_2.asc"),
        [&](TPadsFileStructure&, TPadsTranslator& translator, std::vector<TV7_Layer>&, TPADSImporterOption&) {
            ComPtr<IPCB_Rule> rule = translator.NewRule(6);
            ASSERT_TRUE(rule);
            rule->SetName(u"kept");
            translator.Board->AddPCBObject(rule.get());
        });
    ASSERT_TRUE(r.Translated) << r.Error;
    ASSERT_EQ(Rules().size(), 1u) << dump_;
    EXPECT_EQ(Rules()[0].Get("Name"), "kept");
    EXPECT_TRUE(padsroad::RecordsOf(records_, "Class").empty());
    EXPECT_TRUE(padsroad::RecordsOf(records_, "DifferentialPair").empty());
}

// Routing, high-speed and differential-pair rules.
TEST_F(PadsRules, RoutingHighSpeedAndDifferentialPairRules) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_rules_routing_mils_v2005_2.asc"), PlaneOnLayer2);
    ASSERT_TRUE(r.Translated) << r.Error;
    ExpectScopesValid();
    // Topology and priority of both routing rules: 150 gives 50, -150 -50.
    const std::vector<TDumpRecord> topologies = RulesOfKind(7), priorities = RulesOfKind(8);
    ASSERT_EQ(topologies.size(), 2u) << dump_;
    EXPECT_EQ(topologies[0].Int("Topology", -1), 4);
    EXPECT_EQ(topologies[1].Int("Topology", -1), 6);
    ASSERT_EQ(priorities.size(), 2u);
    EXPECT_EQ(priorities[0].Int("RoutingPriority"), 50);
    EXPECT_EQ(priorities[1].Int("RoutingPriority"), -50);
    EXPECT_EQ(priorities[1].Get("Scope1Expression"), "InNet('SIGA')");
    // Routing layers: the valid signal layers with a routing direction (the
    // inner layer's direction is none of the known ones).
    const std::vector<TDumpRecord> layers = RulesOfKind(9);
    ASSERT_EQ(layers.size(), 1u);
    const std::string block = RuleBlock(layers[0]);
    EXPECT_NE(block.find("RoutingLayerEnabled: 1=1 2=0 "), std::string::npos) << block;
    EXPECT_NE(block.find(" 31=0 32=1"), std::string::npos) << block;
    EXPECT_EQ(Count(cLogWarning, "WARNING: No layers defined for: (R2)."), 1);
    EXPECT_EQ(Count(cLogEvent, "Created Routing Layers from PADS routing rule: (R1)."), 1);
    // The missing via is named, the next via gives the only via style.
    EXPECT_EQ(Count(cLogError, "Can't find PADS via with name: 'NOSUCHVIA. Via won't be added to board."), 1);
    const std::vector<TDumpRecord> styles = RulesOfKind(11);
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].Int("PreferredHoleWidth"), 10 * kMil);
    EXPECT_EQ(styles[0].Int("MinHoleWidth"), 10 * kMil);
    EXPECT_EQ(styles[0].Int("MaxViaWidth"), 24 * kMil);
    ASSERT_EQ(RulesOfKind(18).size(), 1u);
    EXPECT_EQ(RulesOfKind(18)[0].Int("MaxViaCount"), 7);
    // MAX_DELAY alone: both flight times with the raw value.
    for (int kind : {36, 37}) {
        ASSERT_EQ(RulesOfKind(kind).size(), 1u) << kind;
        EXPECT_EQ(RulesOfKind(kind)[0].Real("MaxFlightTime"), 7.5);
        EXPECT_EQ(RulesOfKind(kind)[0].Get("Scope1Expression"), "InNet('SIGB')");
    }
    // The class rule: length, stub, tandem (adjacent layers), impedance and
    // a matched-length tolerance of -5 written as 5.
    const TDumpRecord stub = RulesOfKind(5).at(0);
    EXPECT_EQ(stub.Int("StubLength"), 25 * kMil);
    const std::vector<TDumpRecord> parallel = RulesOfKind(1);
    ASSERT_EQ(parallel.size(), 1u);
    EXPECT_EQ(parallel[0].Int("LayerRelation"), 1);
    EXPECT_EQ(parallel[0].Int("ParallelGap"), 12 * kMil);
    EXPECT_EQ(RulesOfKind(33).at(0).Real("ImpedanceMin"), 40);
    const std::vector<TDumpRecord> matched = RulesOfKind(4);
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(matched[0].Int("Tolerance"), 5 * kMil);
    EXPECT_EQ(matched[0].Get("Scope1Expression"), "InNetClass('PWR')");
    // Differential pairs: the first pair by its name, the second with the
    // shared counter; gaps on the outer layers and the named inner layer,
    // not on the plane.
    const std::vector<TDumpRecord> pairs = padsroad::RecordsOf(records_, "DifferentialPair");
    ASSERT_EQ(pairs.size(), 2u) << dump_;
    EXPECT_EQ(pairs[0].Get("Name"), "DiffPairObj");
    EXPECT_EQ(pairs[1].Get("Name").rfind("DiffPairObj_", 0), 0u);
    EXPECT_NE(pairs[0].Get("PositiveNet").find("SIGA"), std::string::npos);
    EXPECT_NE(pairs[0].Get("NegativeNet").find("SIGB"), std::string::npos);
    const std::vector<TDumpRecord> routing = RulesOfKind(51);
    ASSERT_EQ(routing.size(), 2u);
    EXPECT_EQ(routing[0].Get("Scope1Expression"), "InDifferentialPair('DiffPairObj')");
    EXPECT_EQ(routing[0].Get("Scope2Expression"), "");
    const std::string gaps = RuleBlock(routing[0]);
    EXPECT_NE(gaps.find("MinGap: 1=80000 3=90000 32=80000"), std::string::npos) << gaps;
    EXPECT_EQ(Count(cLogEvent, "Created Differential Pairs Routing from PADS differential pairs rule: DP1."), 1);
    // The pair on connections: the error, no pair, no routing rule.
    EXPECT_EQ(Count(cLogError, "Unsupported differential pair scoping found in DPPINS. Pin Pair scoping not allowed.  "
                               "Differential Pair was not created."),
              1);
    // A pair whose second net is missing: no pair and no rule naming none.
    EXPECT_EQ(Count(cLogError, "Differential pair nets not found on the board for DPGONE"), 1);
    // Length and width rules of each net of DP1, named as net rules.
    int netLengths = 0, netWidths = 0;
    for (const TDumpRecord& rule : RulesOfKind(3)) netLengths += rule.Get("Name").rfind("'Net' PADS rule", 0) == 0;
    for (const TDumpRecord& rule : RulesOfKind(2)) netWidths += rule.Get("Name").rfind("'Net' PADS rule", 0) == 0;
    EXPECT_EQ(netLengths, 2);
    EXPECT_GE(netWidths, 2);
    EXPECT_FALSE(Rule("'Net' PADS rule").Kind.empty());
}

// Groups and connections become from-to classes and from-tos named after
// the net and pads; a connection scope names its from-to.
TEST_F(PadsRules, GroupsAndConnectionsBecomeFromTos) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_rules_fromtos_mils_v2005_2.asc"));
    ASSERT_TRUE(r.Translated) << r.Error;
    ExpectScopesValid();
    std::map<std::string, int> fromTos;
    for (const TDumpRecord& f : padsroad::RecordsOf(records_, "ManualFromTo")) fromTos[f.Get("Name")]++;
    // Two groups list U1.1,U2.3: two from-tos of that name; the rule on
    // U2.3,U1.1 finds the name registered and makes no third.
    // The against connection of a connection-against-connection rule gets
    // its from-to too, so that its condition names one.
    const std::map<std::string, int> expected = {
        {"N (U1-1 : U2-3)", 2}, {"P (U1-2 : U2-2)", 1}, {"S (U3-1 : U3-2)", 1}};
    EXPECT_EQ(fromTos, expected) << log_->Dump(1) << log_->Dump(0);
    const TDumpRecord n = padsroad::FindRecord(records_, "ManualFromTo", "Name", "N (U1-1 : U2-3)");
    EXPECT_EQ(n.Get("FromPad"), "U1-1");
    EXPECT_EQ(n.Get("ToPad"), "U2-3");
    EXPECT_EQ(n.Get("NetName"), "N");
    const TDumpRecord grp = padsroad::FindRecord(records_, "Class", "Name", "GRP");
    EXPECT_EQ(grp.Int("ClassKind"), 2);
    const TDumpRecord pinPair = Rule("'PinPairs ' PADS rule");
    ASSERT_FALSE(pinPair.Kind.empty()) << dump_;
    EXPECT_EQ(pinPair.Get("Scope1Expression"), "InFromTo('N (U1-1 : U2-3)')");
    EXPECT_EQ(pinPair.Int("QueryRuleClearanceConstraint.gap"), 20 * kMil);
    const TDumpRecord group = Rule("'Group' PADS rule");
    ASSERT_FALSE(group.Kind.empty());
    EXPECT_EQ(group.Get("Scope1Expression"), "InFromToClass('GRP') And IsSMTPin");
    const TDumpRecord pinPins = Rule("'PinPairs vs. PinPairs' PADS rule");
    ASSERT_FALSE(pinPins.Kind.empty()) << dump_;
    EXPECT_EQ(pinPins.Get("Scope1Expression"), "InFromTo('N (U1-1 : U2-3)')");
    EXPECT_EQ(pinPins.Get("Scope2Expression"), "InFromTo('P (U1-2 : U2-2)') And " + kCopper);
    // A net against a connection on a layer gets the for, against and layer
    // conditions like the other layered scopes.
    const TDumpRecord netPin = Rule("'PinPairs vs. Net on Layer' PADS rule");
    ASSERT_FALSE(netPin.Kind.empty()) << dump_;
    EXPECT_EQ(netPin.Get("Scope1Expression"), "InNet('N') And OnLayer('Top')");
    EXPECT_EQ(netPin.Get("Scope2Expression"), "InFromTo('S (U3-1 : U3-2)') And OnLayer('Top') And " + kCopper);
    EXPECT_EQ(netPin.Int("QueryRuleClearanceConstraint.gap"), 15 * kMil);
    // A connection the model does not have.
    EXPECT_EQ(Count(cLogWarning, "WARNING: Connection not found:U7.1,U8.1 can't create the manual from-To."), 1);
}

// Bad scopes: absent nets, classes and groups, a layer on a plane and a
// quote in a net name.
TEST_F(PadsRules, BadScopesAreSkippedOrQuotedAndTheImportGoesOn) {
    const padsroad::TRoadResult r = Run(Fixture("pcb_rules_bad_scopes_mils_v2005_2.asc"), PlaneOnLayer2);
    ASSERT_TRUE(r.Translated) << r.Error;
    ExpectScopesValid();
    for (const char* name : {"NOSUCH", "NOCLASS", "NOGROUP"})
        EXPECT_EQ(dump_.find(name), std::string::npos) << name;
    EXPECT_GE(Count(cLogWarning, "PADS rule (ABSENTNET) names the net 'NOSUCH'"), 1) << log_->Dump(1);
    EXPECT_EQ(Count(cLogWarning, "PADS rule (ABSENTCLASS) names the net class 'NOCLASS'"), 2);
    EXPECT_EQ(Count(cLogWarning, "PADS rule (ABSENTGROUP) names the group 'NOGROUP'"), 1);
    EXPECT_EQ(Count(cLogWarning, "PADS 'Layer scope' for 'All on Layer' PADS rule is not mapped to signal layer."), 1);
    EXPECT_EQ(Count(cLogWarning, "Clearance Constraint can't be created from 'All on Layer' PADS rule"), 1);
    const TDumpRecord quoted = Rule("'Net' PADS rule");
    ASSERT_FALSE(quoted.Kind.empty()) << dump_;
    EXPECT_EQ(quoted.Get("Scope1Expression"), "InNet('O''BRIEN')");
}

// CAM masks and the board-wide plane connect rule.
TEST_F(PadsRules, CamMasksAndTheGlobalPlaneConnectRule) {
    for (int32_t flags : {2097152, 2097152 | 4194304}) {
        SCOPED_TRACE(flags);
        const padsroad::TRoadResult r =
            Run(Fixture("pcb_rules_cam_masks_mils_v2005_2.asc"),
                [&](TPadsFileStructure& s, TPadsTranslator&, std::vector<TV7_Layer>&, TPADSImporterOption&) {
                    s.Parameters.ThermalFlags = flags;
                });
        ASSERT_TRUE(r.Translated) << r.Error;
        const TDumpRecord plane = Rule("Power Plane Connect Style - from global settings");
        ASSERT_FALSE(plane.Kind.empty()) << dump_;
        EXPECT_EQ(plane.Int("QueryRulePowerPlaneConnectStyleRule.conductorCount"), flags == 2097152 ? 4 : 2);
        EXPECT_EQ(plane.Int("QueryRulePowerPlaneConnectStyleRule.distanceB"), 12 * kMil);
        EXPECT_EQ(plane.Int("QueryRulePowerPlaneConnectStyleRule.distanceA"), 20 * kMil);
        EXPECT_EQ(Count(cLogEvent, "Created defaultPower Plane Connect Style."), 1);
        // 133350 basic units (3.5 mil) halved is 1.75, 2 mil.
        const std::vector<TDumpRecord> solder = RulesOfKind(13);
        ASSERT_EQ(solder.size(), 1u);
        EXPECT_EQ(solder[0].Int("Expansion"), 20000);
        EXPECT_EQ(solder[0].Get("Scope1Expression"), "All");
        EXPECT_EQ(solder[0].Get("Name"), "Solder Mask Expansion from CAM settings");
        // Paste 4 mil on top and 6 on the bottom: 2 and 3 mil by side.
        const std::vector<TDumpRecord> paste = RulesOfKind(14);
        ASSERT_EQ(paste.size(), 2u);
        EXPECT_EQ(paste[0].Get("Scope1Expression"), "OnTopLayer");
        EXPECT_EQ(paste[0].Int("Expansion"), 2 * kMil);
        EXPECT_EQ(paste[1].Get("Scope1Expression"), "OnBottomLayer");
        EXPECT_EQ(paste[1].Int("Expansion"), 3 * kMil);
    }
}

// Pads and their stacks: equal thermals share one rule, stacks without a
// thermal share rules of at most 950 characters, anti-pads give plane
// clearances.
TEST_F(PadsRules, PadStacksShareThermalAndNoThermalRules) {
    std::string f = "!PADS-POWERPCB-V2005.2-MILS! DESIGN DATABASE ASCII FILE 1.0\n\n*PCB*\n\nUNITS        0\n"
                    "MAXIMUMLAYER 2\n\n*VIA*  ITEMS\n\n"
                    // VT: a plain via with a solder-mask pad 10 mil larger; VTH
                    // with a thermal (outer size, angle, spoke width, count).
                    "VT 20 4\n-2 40 R\n-1 40 R\n0 40 R\n21 50 R\n"
                    "VTH 20 4\n-2 40 R\n-1 40 R\n-1 40 RT 70 45 8 4\n0 40 R\n\n*PARTDECAL*  ITEMS\n\n";
    // TH2: plain through-hole pins; THA and THB: an inner thermal (angle,
    // outer size, spoke width, count), THA with an anti-pad too.
    f += "TH2 I 0 0 0 2 1 0 0\nT0 0 0 0 1\nT100 0 100 0 2\nPAD 0 3\n-2 60 R 35\n-1 60 R\n0 60 R\n";
    for (const char* d : {"THA", "THB"}) {
        f += std::string(d) + " I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 " + (d[2] == 'A' ? "5" : "4") +
             "\n-2 60 R 35\n-1 60 RT 45 80 10 4\n" + (d[2] == 'A' ? "-1 90 RA\n" : "") + "-1 60 R\n0 60 R\n";
    }
    // SMDM: a surface pad with a larger paste pad and a smaller solder pad.
    f += "SMDM I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 3\n-2 60 R\n23 70 R\n21 40 R\n";
    f += "\n*PARTTYPE*   ITEMS\n\nPLAIN TH2 I UND 0 0 0 2 0\n1 2\nTA THA I UND 0 0 0 1 0\n1\nTB THB I UND 0 0 0 1 0\n1\n"
         "TM SMDM I UND 0 0 0 1 0\n1\n";
    f += "\n*PART*       ITEMS\n\n";
    for (int i = 1; i <= 40; ++i) f += "P" + std::to_string(i) + " PLAIN " + std::to_string(i * 200) + " 0 0.000 U N 0 -1 0 -1 0\n";
    f += "A1 TA 0 1000 0.000 U N 0 -1 0 -1 0\nB1 TB 500 1000 0.000 U N 0 -1 0 -1 0\nM1 TM 0 2000 0.000 U N 0 -1 0 -1 0\n";
    f += "\n*ROUTE*\n\n*SIGNAL* T1 10 0\nA1.1 B1.1\n0 1000 1 10 0 THERMAL\n500 1000 1 10 0 THERMAL\n";
    f += "*SIGNAL* V1 10 0\nP1.1 P2.1\n200 0 1 10 0\n300 500 1 10 0 VT\n350 500 2 10 0 VTH THERMAL\n400 0 2 10 0\n";
    f += "\n*MISC*      MISCELLANEOUS PARAMETERS\n\nRULES_SECTION MILS\n{\nDESIGN RULES\n{\n"
         "RULE_SET (1)\n{\nFOR :\n{\nDEFAULT :\n}\nAGAINST :\n{\nDEFAULT :\n}\nLAYER 0\nCLEARANCE_RULE :\n{\n"
         "TRACK_TO_TRACK 6\n}\n}\n}\n}\n\n*END*     OF ASCII OUTPUT FILE\n";
    const std::string file = root_ + "pcb_pad_stack_rules.asc";
    std::ofstream(file, std::ios::binary) << f;
    const padsroad::TRoadResult r = Run(file);
    ASSERT_TRUE(r.Translated) << r.Error;
    ExpectScopesValid();
    const TDumpRecord thermal = Rule("Power Plane Connect Style for A1-1");
    ASSERT_FALSE(thermal.Kind.empty()) << dump_;
    EXPECT_EQ(thermal.Get("Scope1Expression"), "(Name='A1-1') Or (Name='B1-1')");
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.distanceA"), 125000);  // (60 - 35) / 2
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.distanceB"), 10 * kMil);
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.distanceC"), 10 * kMil);  // (80 - 60) / 2
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.conductorCount"), 4);
    EXPECT_TRUE(Rule("Power Plane Connect Style for B1-1").Kind.empty());
    const TDumpRecord clearance = Rule("Power Plane Clearance for A1-1");
    ASSERT_FALSE(clearance.Kind.empty());
    EXPECT_EQ(clearance.Int("PlaneClearance"), 275000);  // (90 - 35) / 2
    EXPECT_EQ(clearance.Get("Comment"), "PAD - Power Plane Clearance");
    // 80 plain pads: a first shared rule until its scope passes 950
    // characters, then a second with the next suffix.
    std::vector<TDumpRecord> shared;
    for (const TDumpRecord& rule : RulesOfKind(6))
        if (rule.Get("Comment") == "PAD - No Thermal Connect Rule") shared.push_back(rule);
    ASSERT_EQ(shared.size(), 2u) << dump_;
    EXPECT_EQ(shared[0].Get("Name"), "Power Plane Connect Style - pads with no thermal");
    EXPECT_EQ(shared[1].Get("Name").rfind("Power Plane Connect Style - pads with no thermal_", 0), 0u);
    EXPECT_EQ(shared[0].Int("QueryRulePowerPlaneConnectStyleRule.style"), 2);
    const std::string first = shared[0].Get("Scope1Expression");
    EXPECT_GT(first.size(), 950u);
    EXPECT_LT(first.size(), 950u + 20u);
    EXPECT_EQ(first.rfind("(Name='P1-1') Or (Name='P1-2') Or (Name='P10-1')", 0), 0u) << first;  // parts in name order
    size_t names = 0;
    for (const TDumpRecord& rule : shared)
        for (size_t at = 0; (at = rule.Get("Scope1Expression").find("(Name='", at)) != std::string::npos; ++at) ++names;
    EXPECT_EQ(names, 80u);
    // The surface pad: half the paste growth (70 - 60) and half the solder
    // growth (40 - 60), each marked as given; no plane rule names it.
    std::vector<TDumpRecord> masked;
    for (const TDumpRecord& pad : padsroad::RecordsOf(records_, "Pad"))
        if (pad.Has("PasteMaskExpansion")) masked.push_back(pad);
    ASSERT_EQ(masked.size(), 1u) << dump_;
    EXPECT_EQ(masked[0].Int("PasteMaskExpansion"), 5 * kMil);
    EXPECT_EQ(masked[0].Int("PasteMaskExpansionMode"), 2);
    EXPECT_EQ(masked[0].Int("SolderMaskExpansion"), -10 * kMil);
    EXPECT_EQ(masked[0].Int("SolderMaskExpansionMode"), 2);
    EXPECT_EQ(dump_.find("(Name='M1-1')"), std::string::npos);
    // Vias: the plain one joins the shared rule of vias without thermal by
    // its size and hole, the thermal one gets its own rule; the plain via's
    // mask grows by half its mask pad's growth.
    const TDumpRecord plainVias = Rule("Power Plane Connect Style - vias with no thermal");
    ASSERT_FALSE(plainVias.Kind.empty()) << dump_.substr(dump_.find("Rules ("), 4000);
    EXPECT_EQ(plainVias.Get("Scope1Expression"), "IsVia And (ViaDiameter=40) And (HoleSize=20)");
    EXPECT_EQ(plainVias.Get("Comment"), "VIA - No Thermal Connect Rule");
    const TDumpRecord viaThermal = Rule("Power Plane Connect Style for VTH");
    ASSERT_FALSE(viaThermal.Kind.empty());
    EXPECT_EQ(viaThermal.Get("Scope1Expression"), "IsVia And (ViaDiameter=40) And (HoleSize=20)");
    EXPECT_EQ(viaThermal.Int("QueryRulePowerPlaneConnectStyleRule.distanceB"), 8 * kMil);
    std::vector<TDumpRecord> vias = padsroad::RecordsOf(records_, "Via");
    ASSERT_EQ(vias.size(), 2u) << dump_;
    EXPECT_EQ(vias[0].Int("SolderMaskExpansion"), 5 * kMil);
    EXPECT_EQ(vias[0].Int("SolderMaskExpansionMode"), 2);
}

// Plane clearances: stacks of equal anti-pad clearance share a rule until
// its scope passes 950 characters; stacks of another clearance, met in
// between, share their own rule and do not take the place of the next one.
TEST_F(PadsRules, PlaneClearancesShareARulePerClearance) {
    std::string f = "!PADS-POWERPCB-V2005.2-MILS! DESIGN DATABASE ASCII FILE 1.0\n\n*PCB*\n\nUNITS        0\n"
                    "MAXIMUMLAYER 2\n\n*PARTDECAL*  ITEMS\n\n";
    // AP90: two pins, a 90 mil anti-pad; AP100: one pin, a 100 mil anti-pad.
    f += "AP90 I 0 0 0 2 1 0 0\nT0 0 0 0 1\nT100 0 100 0 2\nPAD 0 4\n-2 60 R 35\n-1 90 RA\n-1 60 R\n0 60 R\n";
    f += "AP100 I 0 0 0 1 1 0 0\nT0 0 0 0 1\nPAD 0 4\n-2 60 R 35\n-1 100 RA\n-1 60 R\n0 60 R\n";
    f += "\n*PARTTYPE*   ITEMS\n\nT90 AP90 I UND 0 0 0 2 0\n1 2\nT100 AP100 I UND 0 0 0 1 0\n1\n";
    f += "\n*PART*       ITEMS\n\n";
    // Every seventh part is of the other clearance: P14 comes sixth in name order.
    for (int i = 1; i <= 35; ++i)
        f += "P" + std::to_string(i) + (i % 7 ? " T90 " : " T100 ") + std::to_string(i * 200) +
             " 0 0.000 U N 0 -1 0 -1 0\n";
    f += "\n*END*     OF ASCII OUTPUT FILE\n";
    const std::string file = root_ + "pcb_plane_clearances.asc";
    std::ofstream(file, std::ios::binary) << f;
    const padsroad::TRoadResult r = Run(file);
    ASSERT_TRUE(r.Translated) << r.Error;
    ExpectScopesValid();
    std::vector<TDumpRecord> planes;
    for (const TDumpRecord& rule : RulesOfKind(12))
        if (rule.Get("Comment") == "PAD - Power Plane Clearance") planes.push_back(rule);
    ASSERT_EQ(planes.size(), 3u) << dump_;
    // (90 - 35) / 2 and (100 - 35) / 2 mil, in the order the rules were made.
    const int64_t narrow = 275000, wide = 325000;
    EXPECT_EQ(planes[0].Int("PlaneClearance"), narrow);
    EXPECT_EQ(planes[0].Get("Name"), "Power Plane Clearance for P1-1");
    EXPECT_EQ(planes[1].Int("PlaneClearance"), wide);
    EXPECT_EQ(planes[1].Get("Name"), "Power Plane Clearance for P14-1");
    EXPECT_EQ(planes[2].Int("PlaneClearance"), narrow);
    const std::string first = planes[0].Get("Scope1Expression");
    EXPECT_GT(first.size(), 950u);
    EXPECT_LT(first.size(), 950u + 20u);
    EXPECT_EQ(first.rfind("(Name='P1-1') Or (Name='P1-2') Or (Name='P10-1')", 0), 0u) << first;
    EXPECT_EQ(planes[1].Get("Scope1Expression"),
              "(Name='P14-1') Or (Name='P21-1') Or (Name='P28-1') Or (Name='P35-1') Or (Name='P7-1')");
    // The second narrow rule goes on where the first stopped: every narrow
    // pad is named once, none of the wide ones.
    const std::string second = planes[2].Get("Scope1Expression");
    EXPECT_EQ(second.find("(Name='P14-1')"), std::string::npos) << second;
    EXPECT_EQ(planes[2].Get("Name"), "Power Plane Clearance for " + second.substr(7, second.find('\'', 7) - 7));
    size_t names = 0;
    for (const std::string& scope : {first, second})
        for (size_t at = 0; (at = scope.find("(Name='", at)) != std::string::npos; ++at) ++names;
    EXPECT_EQ(names, 60u);
}

// The real board: every expression its rules write parses and names objects
// of the board; pads of equal thermals share one rule.
TEST_F(PadsRules, TheRealBoardsScopesAreValid) {
    const std::string file = RealFile("pads_pcb/TMS1mmX19CarrierPADS9.5.asc");
    QUORIN_NEED_REALDATA(file);
    const padsroad::TRoadResult r = Run(file);
    ASSERT_TRUE(r.Translated) << r.Error;
    EXPECT_GE(Rules().size(), 28u);
    ExpectScopesValid();
    const TDumpRecord thermal = Rule("Power Plane Connect Style for J5-1");
    ASSERT_FALSE(thermal.Kind.empty()) << dump_.substr(dump_.find("Rules ("), 3000);
    EXPECT_EQ(thermal.Get("Scope1Expression"),
              "(Name='J5-1') Or (Name='J5-2') Or (Name='J5-3') Or (Name='J5-4') Or (Name='J5-5') Or (Name='J5-6')");
    // 2325000 RT 45.000 2925000 375000 4 on a 1425000 drill: spokes of
    // 375000 basic units, 4 of them.
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.distanceB"), 98425);
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.conductorCount"), 4);
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.distanceA"), 118110);
    EXPECT_EQ(thermal.Int("QueryRulePowerPlaneConnectStyleRule.distanceC"), 78740);
}

// The assembly drawing layers of the real board become one mechanical layer
// pair; a board that has the pair already keeps one, with a warning.
TEST_F(PadsRules, TheAssemblyLayersBecomeOneMechanicalLayerPair) {
    const std::string file = RealFile("pads_pcb/TMS1mmX19CarrierPADS9.5.asc");
    QUORIN_NEED_REALDATA(file);
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        const padsroad::TRoadResult r = Run(
            file, [&](TPadsFileStructure&, TPadsTranslator& translator, std::vector<TV7_Layer>&, TPADSImporterOption&) {
                if (!existing) return;
                IPCB_MechanicalLayerPairs* raw = nullptr;
                ASSERT_EQ(translator.Board->GetMechanicalPairs(raw), S_OK);
                ComPtr<IPCB_MechanicalLayerPairs> pairs = ComPtr<IPCB_MechanicalLayerPairs>::attach(raw);
                int32_t index = 0;
                pairs->AddPair(Mechanical1, Mechanical2, index);
            });
        ASSERT_TRUE(r.Translated) << r.Error;
        EXPECT_NE(dump_.find("  MechanicalPairs (1)\n    Layer1=Mechanical1 Layer2=Mechanical2\n"), std::string::npos)
            << dump_.substr(0, 600);
        EXPECT_EQ(Count(cLogWarning, "The board already has mechanical layer pairs."), existing ? 1 : 0);
    }
}

// Rule names: the shared counter, and a file name that looks suffixed.
TEST_F(PadsRules, UniqueNamesShareOneCounterAndAreCheckedAgain) {
    const padsroad::TRoadResult r = Run(
        Fixture("pcb_rules_only_diff_pair_mils_v2005_2.asc"),
        [&](TPadsFileStructure&, TPadsTranslator& t, std::vector<TV7_Layer>&, TPADSImporterOption&) {
            std::vector<std::string> given;
            for (const char* base : {"X", "Y", "x", "X_3", "X", "Y"}) {
                AnsiString name = base;
                t.MakeUniqueRuleName(name);
                given.push_back(name);
            }
            const std::vector<std::string> expected = {"X", "Y", "x_2", "X_3", "X_4", "Y_5"};
            EXPECT_EQ(given, expected);
        });
    EXPECT_TRUE(r.Translated) << r.Error;
}

}  // namespace
