// Rules: scope codes, main clearances, scope matching, groups and classes.
#include "PadsParts.h"
#include "PadsRules.h"
#include "PadsTestHelper.h"

namespace {

// Tests how design rules are classified, matched to board objects and sorted, and how duplicate
// keys are handled. The matching and lookup tests build a small board in memory through this
// fixture, whose helpers create an object, name it and add it to the list that lookups search.
// Scopes are then passed to the object's own matching methods, or set on a rule that resolves them
// back to objects. Signals must exist before connections are attached to them, while classes and
// groups hold only names.
struct TRuleBoard {
    TPadsFileStructure S;
    TPadsSignal* Signal(const char* name) {
        auto* s = new TPadsSignal(S.Board);
        // The same string serves as Name and as list key, so the two cannot disagree.
        s->Name = name;
        S.Board->Signals->AddPadsItemObject(name, s);
        return s;
    }
    // Pins are stored in the order given and nothing is checked for duplicates. Call order sets
    // the index, so the second call for a signal is read back with GetConnection(1).
    TPadsPinPairConnection* Connect(TPadsSignal* s, const char* a, const char* b) {
        auto* c = new TPadsPinPairConnection(s);
        c->PinA = a;
        c->PinB = b;
        s->Connections->AddItem(c);
        return c;
    }
    TPadsNetClass* Class(const char* name, std::initializer_list<const char*> nets) {
        auto* c = new TPadsNetClass(S.Rules);
        c->Name = name;
        for (const char* n : nets) c->Nets->Add(n);
        S.Rules->NetClasses->AddPadsItemObject(name, c);
        return c;
    }
    // Each pair is one string of two pin references joined by a comma, such as "R2.2,U1.1". An
    // empty list gives a group without pairs.
    TPadsPinPairGroup* Group(const char* name, std::initializer_list<const char*> pairs) {
        auto* g = new TPadsPinPairGroup(S.Rules);
        g->Name = name;
        for (const char* p : pairs) g->PinPairs->Add(p);
        S.Rules->PinPairGroups->AddPadsItemObject(name, g);
        return g;
    }
};

TPadsRuleScope Scope(uint8_t type, const char* name) {
    TPadsRuleScope s;
    s.ScopeType = type;
    s.ScopeName = name;
    return s;
}

}  // namespace

TEST(PadsRule, ScopeCodeTable) {
    TPadsFileStructure s;
    // Each row holds the for type, the against type and the expected code without a layer.
    // Swapping the types keeps the code: {0, 1} and {1, 0} both give 3.
    const struct {
        uint8_t F, A;
        uint8_t Code;
    } cases[] = {{0, 0, 1}, {0, 1, 3}, {1, 0, 3}, {2, 0, 5}, {0, 3, 7}, {4, 0, 9}, {1, 1, 11}, {2, 1, 13},
                 {2, 2, 15}, {1, 3, 17}, {3, 2, 19}, {3, 3, 21}, {4, 1, 23}, {2, 4, 25}, {4, 3, 27}, {4, 4, 29}};
    for (const auto& c : cases) {
        TPadsRule r(s.Rules);
        r.ForScope.ScopeType = c.F;
        r.AgainstScope.ScopeType = c.A;
        r.UpdateScopeCode();
        EXPECT_EQ(r.ScopeCode, c.Code);
        // A layer scope raises the code by one, so {2, 1} goes from 13 to 14. The base codes are
        // all odd, which leaves the even ones for layers.
        r.LayerScope.ScopeType = cPadsScopeLayer;
        r.LayerScope.ScopeName = "2";
        r.UpdateScopeCode();
        EXPECT_EQ(r.ScopeCode, c.Code + 1);
        EXPECT_TRUE(r.IsSpecificScope());
    }
    // A type outside the table yields code 0, which no listed combination uses.
    TPadsRule odd(s.Rules);
    odd.ForScope.ScopeType = 7;
    odd.UpdateScopeCode();
    EXPECT_EQ(odd.ScopeCode, 0);
}

TEST(PadsRule, MainClearanceIsTheMostCommonValue) {
    TPadsFileStructure s;
    auto rule = [&](std::initializer_list<double> first10, double copper) {
        auto* r = new TPadsRule(s.Rules);
        int i = 0;
        for (double v : first10) r->Clearance.Values[static_cast<size_t>(i++)] = v;
        // Slot 38 is counted along with the first ten and can decide the result.
        r->Clearance.Values[38] = copper;
        s.Rules->RuleList->AddRule(r);
        return r;
    };
    // Here 6 and 10 both occur four times, 10 only because of the copper slot, and the tie must go
    // to 10.
    EXPECT_DOUBLE_EQ(rule({8, 8, 8, 6, 6, 6, 6, 10, 10, 10}, 10)->MainClearance, 10);
    EXPECT_DOUBLE_EQ(rule({5, 5, 5, 5, 5, 5, 5, 5, 1, 2}, 3)->MainClearance, 5);
    TPadsRule* equal = rule({7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 7);
    EXPECT_TRUE(equal->AllClearancesEqual());
    EXPECT_DOUBLE_EQ(equal->MainClearance, 7);
    // The helper never fills this slot, so it reads 0, yet the rule above still counts as having
    // equal clearances.
    EXPECT_DOUBLE_EQ(equal->GetClearance(11), 0);
    EXPECT_FALSE(equal->IsSpecificScope());
}

TEST(PadsRule, MatchesScopeByClass) {
    TRuleBoard b;
    TPadsSignal* gnd = b.Signal("GND");
    TPadsPinPairConnection* c = b.Connect(gnd, "U1.1", "R2.2");
    // This pin shares its leading characters with U1.1, so a substring comparison would confuse
    // the two connections.
    b.Connect(gnd, "U1.10", "R2.2");
    b.Class("POWER", {"GND", "VCC"});
    TPadsPinPairGroup* g = b.Group("PAIRS", {"R2.2,U1.1"});

    EXPECT_TRUE(gnd->MatchesScope(Scope(cPadsScopeDefault, "DEFAULT")));
    EXPECT_TRUE(gnd->MatchesScope(Scope(cPadsScopeNet, "GND")));
    // Scope matching is case-sensitive although FindSignal, checked next, ignores case.
    EXPECT_FALSE(gnd->MatchesScope(Scope(cPadsScopeNet, "gnd")));
    EXPECT_NE(b.S.Board->FindSignal("gnd"), nullptr);
    EXPECT_TRUE(gnd->MatchesScope(Scope(cPadsScopeNetClass, "POWER")));
    EXPECT_FALSE(gnd->MatchesScope(Scope(cPadsScopeNetClass, "NONE")));

    // The connection was made as U1.1 to R2.2, so pin order must not matter.
    EXPECT_TRUE(c->MatchesScope(Scope(cPadsScopeConnection, "R2.2,U1.1")));
    EXPECT_TRUE(c->MatchesScope(Scope(cPadsScopeNet, "GND")));
    EXPECT_TRUE(c->MatchesScope(Scope(cPadsScopeNetClass, "POWER")));
    EXPECT_TRUE(c->MatchesScope(Scope(cPadsScopeGroup, "PAIRS")));
    // Whole pin references: U1.1 is not U1.10.
    const TPadsPinPairConnection* ten = gnd->GetConnection(1);
    EXPECT_FALSE(ten->MatchesScope(Scope(cPadsScopeConnection, "R2.2,U1.1")));
    EXPECT_FALSE(ten->InGroup("PAIRS"));
    EXPECT_FALSE(c->MatchesScope(Scope(cPadsScopeConnection, "R2.2,U1.10")));
    EXPECT_FALSE(c->InGroup("NOGROUP"));

    EXPECT_TRUE(g->MatchesScope(Scope(cPadsScopeGroup, "PAIRS")));
    EXPECT_TRUE(g->AllPairsOnNet("GND"));
    EXPECT_FALSE(g->AllPairsOnNet("VCC"));
    EXPECT_TRUE(g->InNetClass("POWER"));
    EXPECT_FALSE(g->InNetClass("NONE"));
    TPadsPinPairGroup* empty = b.Group("EMPTY", {});
    // With no pairs, nothing contradicts the net, so even an unknown name passes. InNetClass takes
    // the opposite view and returns false for an empty group.
    EXPECT_TRUE(empty->AllPairsOnNet("ANY"));
    EXPECT_FALSE(empty->InNetClass("POWER"));

    TPadsNetClass* power = b.S.FindNetClass("power");
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(power->MatchesScope(Scope(cPadsScopeNetClass, "POWER")));
    // A class does not match the scope of a net it contains; matching works from net to class
    // only.
    EXPECT_FALSE(power->MatchesScope(Scope(cPadsScopeNet, "GND")));
}

TEST(PadsRule, ScopeObjectsAndSorting) {
    TRuleBoard b;
    TPadsSignal* gnd = b.Signal("GND");
    TPadsPinPairConnection* c = b.Connect(gnd, "U1.1", "R2.2");
    TPadsNetClass* cls = b.Class("POWER", {"GND"});
    TPadsPinPairGroup* grp = b.Group("PAIRS", {"U1.1,R2.2"});
    auto* r = new TPadsRule(b.S.Rules);
    r->ForScope = Scope(cPadsScopeConnection, "R2.2,U1.1");
    r->AgainstScope = Scope(cPadsScopeNetClass, "POWER");
    b.S.Rules->RuleList->AddRule(r);
    // Index 0 resolves ForScope and index 1 AgainstScope. The reversed pin pair still finds the
    // connection.
    EXPECT_EQ(r->GetScopeObject(0), c);
    EXPECT_EQ(r->GetScopeObject(1), cls);
    r->ForScope = Scope(cPadsScopeGroup, "PAIRS");
    r->AgainstScope = Scope(cPadsScopeNet, "GND");
    EXPECT_EQ(r->GetScopeObject(0), grp);
    EXPECT_EQ(r->GetScopeObject(1), gnd);
    r->ForScope = Scope(cPadsScopeDefault, "DEFAULT");
    // The default scope names no particular object, hence null.
    EXPECT_EQ(r->GetScopeObject(0), nullptr);

    for (uint8_t code : {9, 1, 5}) {
        auto* x = new TPadsRule(b.S.Rules);
        b.S.Rules->RuleList->AddItem(x);
        // The code is set directly, without UpdateScopeCode, because only the sort key matters
        // here. The order 9, 1, 5 ensures that the list needs sorting.
        x->ScopeCode = code;
    }
    b.S.Rules->SetRulesSorted(true);
    EXPECT_EQ(b.S.Rules->RulesSorted, 1);
    for (int i = 1; i < b.S.Rules->RuleList->Count(); ++i)
        EXPECT_LE(b.S.Rules->RuleList->Rule(i - 1)->ScopeCode, b.S.Rules->RuleList->Rule(i)->ScopeCode);
    b.S.Rules->SetRulesSorted(false);
    EXPECT_EQ(b.S.Rules->RulesSorted, 0);
}

TEST(PadsRule, ThermalListKeepsTheFirstItem) {
    TPadsThermalRulesStringList list;
    auto* first = new TThermalDataItem;
    first->IsVia = 1;
    EXPECT_EQ(list.AddThermalDataItemObject("VIA20", first), 0);
    // The key differs only in case, so the call returns the existing index 0 and the list keeps
    // its first object.
    EXPECT_EQ(list.AddThermalDataItemObject("via20", new TThermalDataItem), 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ItemAs<TThermalDataItem>(0), first);
}
