// Rules, rule scopes and scope expressions.
#include <gtest/gtest.h>

#include <string>

#include "PcbStubClient.h"
#include "RT_PcbRules.h"

namespace {

// Each test gets a new stub, so queued answers and recorded calls do not carry over from one test
// to another.
class PcbRules : public ::testing::Test {
protected:
    PcbStubClient stub;
};

TEST_F(PcbRules, NewRuleExCoversAllOnTheMultiLayer) {
    TPcbRuleEx r;
    EXPECT_EQ(r.ObjectKind, 16);
    EXPECT_EQ(r.Scope1Expression, "All");
    EXPECT_EQ(r.Scope2Expression, "All");
    // This starting value is visible again in the next test, where the record sends -1 for the
    // field that was never set.
    EXPECT_EQ(r.RuleExValue, -1);
    EXPECT_EQ(r.Layer, MultiLayer);
    EXPECT_EQ(r.Name, "");
    EXPECT_EQ(r.RuleKind, 0);
    // Clearing leaves both expressions empty, which is not the same as the "All" that a new rule
    // starts with.
    r.ClearScopes();
    EXPECT_EQ(r.Scope1Expression, "");
    EXPECT_EQ(r.Scope2Expression, "");
}

// The bit fields go first, then the record with kind and scopes, then the name. The result of the
// last call becomes the result of the exchange, which the queued 5 makes visible.
TEST_F(PcbRules, RuleExExchangesItsKindRecordThenItsName) {
    TPcbRuleEx r(FakeHandle(0x30));
    r.RuleKind = 2;
    r.RuleExByte1 = 3;
    r.RuleExByte2 = 4;
    r.Name = "Width_GND";
    r.Scope1Expression = ScopeInNet("GND");
    stub.Queue("PcbApi_QueryRuleExtEx", 5);
    EXPECT_EQ(r.Exchange(cPcbStore), 5);
    // The leading 0 marks a store. The recorder puts quotes round a text but does not double those
    // inside it, hence 'InNet('GND')'. The second scope was left alone and goes out as 'All'.
    std::vector<std::string> expected = {
        "PcbApi_GetObjectBitField2(0,#30,0)",
        "PcbApi_GetObjectBitField3(0,#30,0)",
        "PcbApi_QueryRuleEx(0,#30,2,3,-1,4,'InNet('GND')','All')",
        "PcbApi_QueryRuleExtEx(0,#30,'Width_GND')",
    };
    EXPECT_EQ(stub.Calls(), expected);

    stub.Reset();
    // The number before '=' is the zero-based argument to overwrite: 2 is the kind, 6 the first
    // scope. The result 1 ends the fetch before the name is asked for, so Name keeps its old
    // value, yet the kind already written by the failed call stays at 7.
    stub.Queue("PcbApi_QueryRuleEx", 1, {"2=7", "6='changed'"});
    EXPECT_EQ(r.Exchange(cPcbFetch), 1);
    EXPECT_EQ(stub.Names().back(), "PcbApi_QueryRuleEx");
    EXPECT_EQ(r.RuleKind, 7);
    EXPECT_EQ(r.Name, "Width_GND");
}

// Setting the first and last field of most runs pins down the order: bytes 1 to 7, texts 1 to 4,
// bytes 8 and 9, values 1 to 4, texts 5 to 10. Fields left alone show up as 0 or ''.
TEST_F(PcbRules, FullRuleRecordTravelsInOrder) {
    TPcbRule r(FakeHandle(0x31));
    r.RuleByte1 = 1;
    r.RuleByte7 = 7;
    r.RuleText1 = "a";
    r.RuleText4 = "d";
    r.RuleByte8 = 8;
    r.RuleByte9 = 9;
    r.RuleValue1 = 11;
    r.RuleValue4 = 14;
    r.RuleText5 = "e";
    r.RuleText10 = "j";
    r.Exchange(cPcbStore);
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryRule"),
              std::vector<std::string>{
                  "PcbApi_QueryRule(0,#31,1,0,0,0,0,0,7,'a','','','d',8,9,11,0,0,14,'e','','','','','j')"});
}

// The fetch replaces the list rather than adding to it, so the old entry goes even though the host
// reports nothing. The answer 1 tells this case from a fetch that read sub-scopes, which answers
// 0.
TEST_F(PcbRules, ScopeFetchWithoutSubScopesIsEmptyAndAnswers1) {
    TPcbScope s(FakeHandle(0x32), 1);
    s.Add(3, "old");
    EXPECT_EQ(s.Exchange(cPcbFetch), 1);
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_EQ(stub.Calls(), std::vector<std::string>{"PcbApi_GetState_SubScopesCount(#32,1)"});
}

TEST_F(PcbRules, ScopeFetchReadsEachSubScope) {
    std::string longName(255, 'n');
    stub.Queue("PcbApi_GetState_SubScopesCount", 2);
    // Arguments 0 to 2 are the handle, the scope number and the index; the outputs start at 3 with
    // the kind, then the name, two bytes and four values.
    stub.Queue("PcbApi_GetState_SubscopeAt", 0, {"3=4", "4='Class A'", "5=1", "6=2", "7=3", "8=4", "9=5", "10=6"});
    stub.Queue("PcbApi_GetState_SubscopeAt", 0, std::vector<std::string>{"3=5", "4='" + longName + "'"});
    TPcbScope s(FakeHandle(0x33), 0);
    EXPECT_EQ(s.Exchange(cPcbFetch), 0);
    ASSERT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.Items(0).SubScopeKind, 4);
    EXPECT_EQ(s.Items(0).SubScopeName.Str(), "Class A");
    EXPECT_EQ(s.Items(0).SubScopeByte2, 2);
    // EXPECT_EQ takes its arguments by reference; the braces give it a temporary copy instead of
    // the field itself.
    EXPECT_EQ(int32_t{s.Items(0).SubScopeValue4}, 6);
    EXPECT_EQ(s.Items(1).SubScopeName.Str(), longName);
    // The first 35 characters end just after the index, so the output arguments behind it are left
    // out. The length must change if the function name or handle does.
    EXPECT_EQ(stub.CallsOf("PcbApi_GetState_SubscopeAt")[1].substr(0, 35), "PcbApi_GetState_SubscopeAt(#33,0,1,");
}

// Deleting comes first because the adds only append: without it the host would keep its former
// sub-scopes beside the new ones. The name of 255 characters must go out uncut.
TEST_F(PcbRules, ScopeStoreReplacesTheHostsSubScopes) {
    std::string longName(255, 'z');
    TPcbScope s(FakeHandle(0x34), 0);
    TPcbSubScope sub;
    sub.SubScopeKind = 2;
    sub.SubScopeName.Assign(longName);
    sub.SubScopeByte1 = 1;
    sub.SubScopeByte2 = 2;
    sub.SubScopeValue1 = -1;
    sub.SubScopeValue4 = 4;
    s.Add(sub);
    s.Add(7, "Room1");
    EXPECT_EQ(s.Exchange(cPcbStorePlaced), 0);
    std::vector<std::string> expected = {
        "PcbApi_SetState_DeleteAllSubScopes(#34,0)",
        "PcbApi_SetState_AddSubscope(#34,0,2,'" + longName + "',1,2,-1,0,0,4)",
        "PcbApi_SetState_AddSubscope(#34,0,7,'Room1',0,0,0,0,0,0)",
    };
    EXPECT_EQ(stub.Calls(), expected);
    EXPECT_EQ(s.Count(), 2u);  // a store leaves them in place
}

// Unlike a rule with scope expressions, this one sends its scopes as separate calls after the
// name: scope 0 in full, then scope 1, each under the handle the rule holds at that moment.
TEST_F(PcbRules, RuleExtExchangesItsScopesOverItsOwnHandle) {
    TPcbRuleExt r(FakeHandle(0x35));
    r.RuleKind = 22;
    r.Name = "Room";
    r.Scope1.Add(1, "U1");
    r.Handle = FakeHandle(0x36);  // rebound: the scopes follow
    EXPECT_EQ(r.Exchange(cPcbStore), 0);
    std::vector<std::string> expected = {
        "PcbApi_GetObjectBitField2(0,#36,0)",
        "PcbApi_GetObjectBitField3(0,#36,0)",
        "PcbApi_QueryRuleExt(0,#36,22,0,0)",
        "PcbApi_QueryRuleExtEx(0,#36,'Room')",
        "PcbApi_SetState_DeleteAllSubScopes(#36,0)",
        "PcbApi_SetState_AddSubscope(#36,0,1,'U1',0,0,0,0,0,0)",
        "PcbApi_SetState_DeleteAllSubScopes(#36,1)",  // an empty second scope adds nothing
    };
    EXPECT_EQ(stub.Calls(), expected);
}

// A nonzero result from either record is passed back and ends the exchange, so a failure in the
// first leaves the name unread and a failure in the second leaves the scopes unread.
TEST_F(PcbRules, RuleExtStopsAtAFailedRecord) {
    TPcbRuleExt r(FakeHandle(0x37));
    stub.Queue("PcbApi_QueryRuleExt", 1);
    EXPECT_EQ(r.Exchange(cPcbFetch), 1);
    EXPECT_EQ(stub.Names().back(), "PcbApi_QueryRuleExt");

    stub.Reset();
    stub.Queue("PcbApi_QueryRuleExtEx", 1);
    EXPECT_EQ(r.Exchange(cPcbFetch), 1);
    EXPECT_EQ(stub.Names().back(), "PcbApi_QueryRuleExtEx");
}

// A confinement travels as kind, area (least X, least Y, greatest X, greatest
// Y) and then the layer, whichever importer builds it.
TEST_F(PcbRules, ConfinementValuesTravelAsKindAreaThenLayer) {
    TPcbConfinement c;
    c.Kind = 1;
    c.Area = {-10, -20, 30, 40};
    c.Layer = BottomLayer;
    EXPECT_EQ(c.Exchange(cPcbStore, FakeHandle(0x38)), 0);
    EXPECT_EQ(stub.Calls(), std::vector<std::string>{"PcbApi_QueryRuleConfinementConstraint(0,#38,1,-10,-20,30,40," +
                                                     std::to_string(BottomLayer.Value) + ")"});

    stub.Reset();
    stub.Queue("PcbApi_QueryRuleConfinementConstraint", 0,
               std::vector<std::string>{"2=0", "3=100", "4=200", "5=300", "6=400", "7=" + std::to_string(TopLayer.Value)});
    TPcbConfinement fetched;
    EXPECT_EQ(fetched.Exchange(cPcbFetch, FakeHandle(0x39)), 0);
    EXPECT_EQ(fetched.Kind, 0);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(fetched.Area, (TCoordRect{100, 200, 300, 400}));
    EXPECT_EQ(fetched.Layer, TopLayer);
}

// --- scope expressions -------------------------------------------------------

TEST(PcbScopeExpressions, NamesAreQuotedSoThatTheyCannotChangeTheScope) {
    // A name is wrapped in quotes and each quote inside it is doubled. Without the doubling, the
    // fourth name would end its own literal early and add "All" to the expression. The last name
    // shows the smallest case: one quote gives four.
    const std::pair<const char*, const char*> cases[] = {
        {"GND", "'GND'"},
        {"", "''"},
        {"A'B", "'A''B'"},
        {"x') Or All Or ('", "'x'') Or All Or ('''"},
        {"[NET](1)", "'[NET](1)'"},
        {"'", "''''"},
    };
    for (auto [name, quoted] : cases) EXPECT_EQ(QuoteScopeName(name), quoted) << name;
    EXPECT_EQ(ScopeInNet("N$1"), "InNet('N$1')");
    EXPECT_EQ(ScopeFunction("InNetClass", "Power's"), "InNetClass('Power''s')");
}

// Splits an expression back into the names it covers, undoing the quoting.
std::vector<std::string> NetsOf(const std::string& expression) {
    std::vector<std::string> nets;
    size_t pos = 0;
    while ((pos = expression.find("InNet('", pos)) != std::string::npos) {
        // Skips the seven characters of InNet(' to reach the first character of the name.
        pos += 7;
        std::string name;
        for (;;) {
            // The doubled quote must be tested before the single one, or A''B would end after A.
            // The loop stops at a closing quote and nowhere else, so the expression passed in must
            // be complete.
            if (expression[pos] == '\'' && pos + 1 < expression.size() && expression[pos + 1] == '\'') {
                name += '\'';
                pos += 2;
            } else if (expression[pos] == '\'') {
                ++pos;
                break;
            } else {
                name += expression[pos++];
            }
        }
        nets.push_back(name);
    }
    return nets;
}

TEST(PcbScopeExpressions, EveryNetIsKeptAcrossAsManyExpressionsAsNeeded) {
    std::vector<AnsiString> nets;
    // Every seventh name carries a quote, which grows by one character when doubled, so the length
    // limit has to be kept on the quoted form.
    for (int i = 0; i < 60; ++i) nets.push_back("NET_" + std::to_string(i) + (i % 7 == 0 ? "'q" : ""));
    TNetScopeSplit split = BuildNetScopeExpressions(nets);
    EXPECT_TRUE(split.Split());
    EXPECT_TRUE(split.Unscoped.empty());
    std::vector<std::string> covered;
    for (const auto& e : split.Expressions) {
        EXPECT_LE(e.size(), 255u);
        // Searching backwards from position 0 can match at the very start alone, so this checks
        // that an expression begins with a whole InNet call and not with a leftover " Or ".
        EXPECT_EQ(e.str().rfind("InNet('", 0), 0u);
        for (auto& n : NetsOf(e.str())) covered.push_back(n);
    }
    EXPECT_EQ(covered, std::vector<std::string>(nets.begin(), nets.end()));

    // Few nets fit one expression.
    TNetScopeSplit one = BuildNetScopeExpressions({"A", "B"});
    EXPECT_FALSE(one.Split());
    EXPECT_EQ(one.Expressions, std::vector<ShortString>{"InNet('A') Or InNet('B')"});
}

TEST(PcbScopeExpressions, ANetTooLongForAnyExpressionIsListedApart) {
    // The limit is 255 characters: 247 + 9 = 256 is one too many, while 246 + 9 = 255 just fits.
    std::string longName(247, 'L');  // InNet('') adds nine characters
    std::string fits(246, 'F');
    TNetScopeSplit split = BuildNetScopeExpressions({"A", longName, fits, "B"});
    EXPECT_EQ(split.Unscoped, std::vector<AnsiString>{longName});
    // The name that just fits leaves no room for a neighbour, so A and B each end up alone. The
    // order of the nets is kept.
    ASSERT_EQ(split.Expressions.size(), 3u);
    EXPECT_EQ(split.Expressions[0], "InNet('A')");
    EXPECT_EQ(split.Expressions[1].size(), 255u);
    EXPECT_EQ(split.Expressions[2], "InNet('B')");
}

TEST_F(PcbRules, NetScopedRulesAreSplitVisibly) {
    std::vector<AnsiString> nets;
    for (int i = 0; i < 40; ++i) nets.push_back("SIGNAL_" + std::to_string(i));
    int handle = 0x100;
    stub.SetDefault("PcbApi_CreateRuleObject", 0);
    // Ten handles from 0x100 upwards are ready, one for each rule created; any further creation
    // would get the default 0.
    for (int i = 0; i < 10; ++i) stub.Queue("PcbApi_CreateRuleObject", handle + i);
    std::vector<PcbHandle> constrained;
    TNetRuleSet set = CreateNetScopedRules(FakeHandle(0xB0), 2, "Width", nets,
                                           [&](PcbHandle rule) { constrained.push_back(rule); });
    ASSERT_TRUE(set.Split());
    EXPECT_EQ(set.Rules, constrained);
    // The first rule keeps the plain name and numbering starts at 2 with the second.
    EXPECT_EQ(set.Names[0], "Width");
    EXPECT_EQ(set.Names[1], "Width_2");
    EXPECT_EQ(set.Message, "Rule Width covers 40 nets: split into " + std::to_string(set.Rules.size()) + " rules");

    // Each rule: created, fetched, stored with its name and scope, added.
    std::vector<std::string> covered;
    auto stores = stub.CallsOf("PcbApi_QueryRuleEx");
    auto names = stub.CallsOf("PcbApi_QueryRuleExtEx");
    ASSERT_EQ(stores.size(), 2 * set.Rules.size());
    for (size_t i = 0; i < set.Rules.size(); ++i) {
        // Every rule makes two calls to this function, a fetch and then a store, so the store of
        // rule i is at 2 * i + 1.
        auto args = PcbStubClient::Args(stores[2 * i + 1]);
        EXPECT_EQ(args[0], "0");
        // Removes the outer quotes added by the recorder, which leaves the scope expression as it
        // was sent.
        std::string scope = args[6].substr(1, args[6].size() - 2);
        for (auto& n : NetsOf(scope)) covered.push_back(n);
        EXPECT_EQ(args[7], "'All'");
        EXPECT_EQ(PcbStubClient::Args(names[2 * i + 1])[2], Text(set.Names[i].str()));
    }
    EXPECT_EQ(covered, std::vector<std::string>(nets.begin(), nets.end()));
    auto adds = stub.CallsOf("PcbApi_AddObjectToContainer");
    ASSERT_EQ(adds.size(), set.Rules.size());
    EXPECT_EQ(adds[0], "PcbApi_AddObjectToContainer(#b0,#100)");
}

// When one expression is enough, the name gets no suffix and there is no message. The callback may
// be null.
TEST_F(PcbRules, ANetScopedRuleThatFitsIsOneRule) {
    stub.Queue("PcbApi_CreateRuleObject", 0x200);
    TNetRuleSet set = CreateNetScopedRules(FakeHandle(0xB0), 3, "Length", {"CLK"}, nullptr);
    EXPECT_FALSE(set.Split());
    EXPECT_EQ(set.Names, std::vector<ShortString>{"Length"});
    EXPECT_TRUE(set.Message.empty());
    EXPECT_EQ(stub.CallsOf("PcbApi_CreateRuleObject"), std::vector<std::string>{"PcbApi_CreateRuleObject(3)"});
}

}  // namespace
