/*
 * Holds the word tables the reader matches against and the logic that classifies rules and decides
 * what they apply to. When a filled rule enters the list, its two scopes and its layer are folded
 * into one small number, by which the collection can sort, and a clearance rule also gets one
 * representative clearance. Net classes and pin-pair groups answer whether a scope covers them;
 * groups do so by looking up the nets of their pairs on the board. Scopes name their targets
 * instead of pointing to them, so these lookups need the file structure above the item.
 */
#include "PadsRules.h"

#include <utility>

#include "PadsParts.h"

// The order is fixed: a word's index is the index of its value, and GetClearance relies on the
// first ten words and on COPPER_TO_COPPER being entry 38.
const char* const cPadsClearanceWords[cPadsClearanceValueCount] = {
    "TRACK_TO_TRACK",      "VIA_TO_TRACK",        "VIA_TO_VIA",          "PAD_TO_TRACK",
    "PAD_TO_VIA",          "PAD_TO_PAD",          "SMD_TO_TRACK",        "SMD_TO_VIA",
    "SMD_TO_PAD",          "SMD_TO_SMD",          "COPPER_TO_TRACK",     "COPPER_TO_VIA",
    "COPPER_TO_PAD",       "COPPER_TO_SMD",       "TEXT_TO_TRACK",       "TEXT_TO_VIA",
    "TEXT_TO_PAD",         "TEXT_TO_SMD",         "OUTLINE_TO_TRACK",    "OUTLINE_TO_VIA",
    "OUTLINE_TO_PAD",      "OUTLINE_TO_SMD",      "OUTLINE_TO_COPPER",   "DRILL_TO_TRACK",
    "DRILL_TO_VIA",        "DRILL_TO_PAD",        "DRILL_TO_SMD",        "DRILL_TO_COPPER",
    "SAME_NET_SMD_TO_VIA", "SAME_NET_SMD_TO_CRN", "SAME_NET_VIA_TO_VIA", "SAME_NET_PAD_TO_CRN",
    "SAME_NET_TRACK_TO_CRN", "MIN_TRACK_WIDTH",   "REC_TRACK_WIDTH",     "MAX_TRACK_WIDTH",
    "DRILL_TO_DRILL",      "BODY_TO_BODY",        "COPPER_TO_COPPER"};

const char* const cPadsRouteFlagWords[cPadsRouteFlagCount] = {"COPPER_SHARE", "VIA_SHARE", "TRACE_SHARE",
                                                               "PIN_SHARE",    "SMD_SHARE", "AUTO_ROUTE",
                                                               "RIPUP",        "SHOVE",     "SHOVE_PROTECTED"};

const char* const cPadsHighSpeedWords[cPadsHighSpeedValueCount] = {
    "MIN_LENGTH",    "MAX_LENGTH",      "STUB_LENGTH",     "PARALLEL_LENGTH", "PARALLEL_GAP",
    "TANDEM_LENGTH", "TANDEM_GAP",      "MIN_DELAY",       "MAX_DELAY",       "MIN_CAPACITANCE",
    "MAX_CAPACITANCE", "MIN_IMPEDANCE", "MAX_IMPEDANCE",   "SHIELD_GAP",      "MATCH_LENGTH_TOLERANCE"};

void SplitPinPair(const AnsiString& pair, AnsiString& pinA, AnsiString& pinB) {
    const size_t comma = pair.find(',');
    // Without a comma the whole text becomes the first pin and the second is empty.
    if (comma == AnsiString::npos) {
        pinA = pair;
        pinB.clear();
        return;
    }
    pinA = pair.substr(0, comma);
    pinB = pair.substr(comma + 1, 255);
}

// ---------------------------------------------------------------------------
// Rule

TPadsRule::TPadsRule(TPadsRulesCollection* collection) : TPADSItem(collection) {}

double TPadsRule::GetClearance(int index) const {
    if (index < 0 || index > 10) return 0;
    return index == 10 ? Clearance.Values[38] : Clearance.Values[static_cast<size_t>(index)];
}

bool TPadsRule::AllClearancesEqual() const {
    if (Kind != cPadsRuleClearance) return false;
    for (int i = 1; i <= 10; ++i)
        if (GetClearance(i) != GetClearance(0)) return false;
    return true;
}

bool TPadsRule::IsSpecificScope() const {
    const uint8_t c = ScopeCode;
    // Left out are 0, the value before UpdateScopeCode has run, and 1, 3, 5, 7 and 9, where at
    // least one side is DEFAULT and no layer is named. The even codes up to 10 are the same pairs
    // with a layer; from 11 on neither side is DEFAULT.
    return c == 2 || c == 4 || c == 6 || c == 8 || (c >= 10 && c <= 30);
}

TPADSItem* TPadsRule::GetScopeObject(int which) const {
    const TPadsRuleScope& scope = which == 0 ? ForScope : AgainstScope;
    TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return nullptr;
    // The target is looked up by name on each call. DEFAULT and layer scopes have no object and
    // give null.
    switch (scope.ScopeType) {
        case cPadsScopeNetClass: return root->FindNetClass(scope.ScopeName);
        case cPadsScopeNet: return root->Board->FindSignal(scope.ScopeName);
        case cPadsScopeGroup: return root->FindPinPairGroup(scope.ScopeName);
        case cPadsScopeConnection: return root->Board->FindConnectionByPair(scope.ScopeName);
        default: return nullptr;
    }
}

void TPadsRule::UpdateScopeCode() {
    uint8_t f = ForScope.ScopeType;
    uint8_t a = AgainstScope.ScopeType;
    if (f > 4 || a > 4) return;
    if (f > a) std::swap(f, a);
    // The unordered pairs {f <= a} in the order of their codes.
    static const uint8_t kPairs[15][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2}, {2, 2},
                                          {1, 3}, {2, 3}, {3, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    const bool layer = !LayerScope.ScopeName.empty();
    for (int i = 0; i < 15; ++i) {
        if (kPairs[i][0] == f && kPairs[i][1] == a) {
            // A net against a net class is swapped to {1, 2}, entry 6 of the table, which gives 13
            // without a layer and 14 with one. IsSpecificScope and the sort both depend on this
            // numbering.
            ScopeCode = static_cast<uint8_t>(2 * i + 1 + (layer ? 1 : 0));
            return;
        }
    }
}

// Looks for the most frequent of the 11 primary clearances. The first occurrence of a value counts
// its later repeats, which are set to -1 so that they are not counted again. With 8 at indices 0
// to 6 and 10 at 7 to 10, c[0] is 6 and c[7] is 3, so the result is 8.
void TPadsRule::ComputeMainClearance() {
    double v[11];
    int c[11] = {};
    for (int i = 0; i < 11; ++i) v[i] = GetClearance(i);
    for (int p = 0; p <= 10; ++p)
        for (int j = p + 1; j <= 10; ++j)
            if (v[p] == v[j] && v[p] != -1) {
                ++c[p];
                v[j] = -1;
            }
    // These track two candidates with the highest counts, a better one replacing the weaker. On a
    // tie the larger clearance of the two wins; with 11 different values that is the larger of the
    // first two.
    int q = 0, r = 1;
    for (int p = 2; p <= 10; ++p) {
        if (c[p] > c[q]) {
            if (c[q] < c[r])
                q = p;
            else
                r = p;
        } else if (c[p] > c[r]) {
            r = p;
        }
    }
    int winner;
    if (c[q] > c[r])
        winner = q;
    else if (c[q] < c[r])
        winner = r;
    else
        winner = GetClearance(q) > GetClearance(r) ? q : r;
    MainClearance = GetClearance(winner);
}

// Both results are computed once, here. Code that changes the scopes or clearances later has to
// compute them again.
int TRulesList::AddRule(TPadsRule* rule) {
    rule->UpdateScopeCode();
    if (rule->Kind == cPadsRuleClearance) rule->ComputeMainClearance();
    return AddItem(rule);
}

// ---------------------------------------------------------------------------
// Net classes and pin-pair groups

TPadsNetClass::TPadsNetClass(TPadsRulesCollection* collection) : TPADSItem(collection), Nets(new TStringList) {}
TPadsNetClass::~TPadsNetClass() { delete Nets; }

bool TPadsNetClass::MatchesScope(const TPadsRuleScope& scope) const {
    switch (scope.ScopeType) {
        case cPadsScopeDefault: return true;
        case cPadsScopeNetClass: return Name == scope.ScopeName;
        default: return false;
    }
}

TPadsPinPairGroup::TPadsPinPairGroup(TPadsRulesCollection* collection)
    : TPADSItem(collection), PinPairs(new TStringList) {}
TPadsPinPairGroup::~TPadsPinPairGroup() { delete PinPairs; }

bool TPadsPinPairGroup::MatchesScope(const TPadsRuleScope& scope) const {
    switch (scope.ScopeType) {
        case cPadsScopeDefault: return true;
        case cPadsScopeNetClass: return InNetClass(scope.ScopeName);
        case cPadsScopeNet: return AllPairsOnNet(scope.ScopeName);
        case cPadsScopeGroup: return Name == scope.ScopeName;
        default: return false;
    }
}

bool TPadsPinPairGroup::AllPairsOnNet(const AnsiString& netName) const {
    TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return false;
    bool result = true;
    // Pairs the board does not know are skipped, so a group without a single known pair matches
    // the net, whereas InNetClass asks for at least one.
    for (int i = 0; i < PinPairs->Count() && result; ++i) {
        AnsiString pinA, pinB;
        SplitPinPair(PinPairs->Strings(i), pinA, pinB);
        if (const TPadsPinPairConnection* connection = root->Board->FindConnection(pinA, pinB)) {
            AnsiString net;
            connection->GetNetName(net);
            result = net == netName;
        }
    }
    return result;
}

bool TPadsPinPairGroup::InNetClass(const AnsiString& className) const {
    // A group belongs to a class when every pair it can place on a net runs
    // on a net of that class, and at least one pair does.
    TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return false;
    const TPadsNetClass* netClass = root->FindNetClass(className);
    if (!netClass) return false;
    bool any = false;
    for (int i = 0; i < PinPairs->Count(); ++i) {
        AnsiString pinA, pinB;
        SplitPinPair(PinPairs->Strings(i), pinA, pinB);
        const TPadsPinPairConnection* connection = root->Board->FindConnection(pinA, pinB);
        if (!connection) continue;
        AnsiString net;
        connection->GetNetName(net);
        bool inClass = false;
        for (int n = 0; n < netClass->Nets->Count() && !inClass; ++n) inClass = netClass->Nets->Strings(n) == net;
        if (!inClass) return false;
        any = true;
    }
    return any;
}

TPadsRulesCollection::TPadsRulesCollection(TPadsFileStructure* root)
    : TPADSItem(root),
      NetClasses(new TStringList_AutoDestructObjects),
      PinPairGroups(new TStringList_AutoDestructObjects),
      RuleList(new TRulesList),
      ViaTypes(new TStringList) {}

TPadsRulesCollection::~TPadsRulesCollection() {
    delete NetClasses;
    delete PinPairGroups;
    delete RuleList;
    delete ViaTypes;
}

void TPadsRulesCollection::SetRulesSorted(bool sorted) {
    if ((RulesSorted != 0) == sorted) return;
    if (sorted) {
        RuleList->SortBy([](void* a, void* b) {
            // The list stores TPadsObject pointers, so the void pointer is cast back to that type
            // before the step down to TPadsRule.
            return static_cast<int>(static_cast<TPadsRule*>(static_cast<TPadsObject*>(a))->ScopeCode) -
                   static_cast<int>(static_cast<TPadsRule*>(static_cast<TPadsObject*>(b))->ScopeCode);
        });
    }
    // Passing false only clears the mark and leaves the order as it is; a later true sorts again.
    RulesSorted = sorted ? 1 : 0;
}

int TPadsThermalRulesStringList::AddThermalDataItemObject(const AnsiString& name, TThermalDataItem* item) {
    const int index = AddPadsItemObject(name, item);
    // The first entry also has index 0, so the result alone does not tell whether the item was
    // kept.
    return index < 0 ? 0 : index;
}
