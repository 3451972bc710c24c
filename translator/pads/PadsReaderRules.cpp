// RULES_SECTION: net classes, pin-pair groups, rule sets and differential
// pairs.
#include <algorithm>

#include "PadsReader.h"
#include "PadsRules.h"

namespace {
bool InRulesSection(uint8_t section) { return section == scMisc || section == scCam; }
}  // namespace

// Reads one token and tests it. The token is used up even on a mismatch, so a caller that goes on
// after false continues behind the unexpected word. Whether a mismatch fails the block is up to
// the caller.
bool TPADSReader::ExpectNext(const char* word) {
    if (NextTokenIs(word)) return true;
    LogExpectedKeyword(word);
    return false;
}

// Reads the unit word and then the blocks in file order. ReadGroupData and ReadDesignRules test
// the token that the step before left current, so each step has to end on the first token of the
// next block.
bool TPADSReader::ReadRulesSection() {
    NextToken();
    if (TokenIs("METRIC"))
        structure_->RulesUnits = cPadsUnitsMetric;
    else if (TokenIs("INCHES"))
        structure_->RulesUnits = cPadsUnitsInches;
    else
        structure_->RulesUnits = cPadsUnitsMils;
    bool ok = true;
    if (NextTokenIs("{")) {
        // The results are kept in separate variables so that each reader runs even when an earlier
        // one failed. Joining the calls with && would leave the later blocks unread after the
        // first error.
        const bool classes = ReadNetClassData();
        const bool groups = ReadGroupData();
        SkipDataBlocks();
        const bool rules = ReadDesignRules();
        const bool closed = TokenIsAfterLineEnds("}");
        ok = classes && groups && rules && closed;
    }
    // The value readers raise these flags on entering a body, before it is known whether the rule
    // will be kept. When no rule reached the list, the flags are cleared again.
    if (structure_->Rules->RuleList->Count() == 0) {
        structure_->HasRoutingRules = false;
        structure_->HasHighSpeedRules = false;
        structure_->HasClearanceRules = false;
    }
    return ok;
}

// Blocks of the form "NAME DATA { ... }" that newer files put between the
// groups and the design rules (associated nets) carry nothing the import
// uses; they are passed over whole.
void TPADSReader::SkipDataBlocks() {
    while (InRulesSection(section_) && !AtEndOfFile()) {
        SkipLineEnds();
        // DESIGN stays the current token, because ReadDesignRules tests for it without reading on.
        // A closing brace or a token that is no word is likewise left for the caller to judge.
        if (kind_ != tkWord || TokenIs("DESIGN") || TokenIs("}")) return;
        NextToken();
        if (!TokenIs("DATA")) return;
        if (!NextTokenIs("{")) continue;
        // The opening brace already counts as level one, so nested blocks go with their parent: "{
        // a { b } c }" takes depth through 1, 2, 1 and 0.
        int depth = 1;
        while (depth > 0 && InRulesSection(section_) && !AtEndOfFile()) {
            NextToken();
            if (token_ == "{") ++depth;
            if (token_ == "}") --depth;
        }
        NextToken();
    }
}

// ---------------------------------------------------------------------------
// Net classes and groups

bool TPADSReader::ReadNetClass() {
    auto* netClass = new TPadsNetClass(structure_->Rules);
    NextToken();
    netClass->Name = token_;
    netClassPending_ = false;
    bool ok = true;
    if (NextTokenIs("{")) {
        while (NextTokenIs("NET") && InRulesSection(section_)) {
            NextToken();
            netClass->Nets->Add(token_);
        }
        ok = TokenIsAfterLineEnds("}");
        if (!ok) LogExpectedKeyword("}");
    } else if (TokenIs("NET_CLASS")) {
        Log("Empty Net class: " + netClass->Name + " in line: " + LineText(), 1);
        // An empty class has no braces, so the token just read is already the keyword of the next
        // class. The flag tells ReadNetClassData not to look for it again: in "NET_CLASS A
        // NET_CLASS B {", A is stored without nets and the next call starts at B.
        netClassPending_ = true;
    } else {
        LogExpectedKeyword("{");
        ok = false;
    }
    if (!ok) {
        delete netClass;
        return false;
    }
    // The name is copied because the object is handed over in the same call; the argument then
    // does not depend on netClass staying alive.
    const AnsiString name = netClass->Name;
    structure_->Rules->NetClasses->AddPadsItemObject(name, netClass);
    return true;
}

bool TPADSReader::ReadNetClassData() {
    bool ok = true;
    // Files without net classes or pin-pair groups (as written from
    // version 10 on) go on with the next block.
    if (!NextTokenIs("NET_CLASS")) {
        if (TokenIs("GROUP") || TokenIs("DESIGN")) return true;
        LogExpectedKeyword("NET_CLASS");
        return false;
    }
    if (!ExpectNext("DATA")) ok = false;
    if (!NextTokenIs("{")) return ok;
    // The order of the tests matters. A pending keyword skips the read, since NextTokenIs would
    // otherwise consume the class name in its place, and the section and end-of-file tests come
    // before any read.
    while (InRulesSection(section_) && !AtEndOfFile() && (netClassPending_ || NextTokenIs("NET_CLASS")))
        if (!ReadNetClass()) ok = false;
    netClassPending_ = false;
    if (TokenIsAfterLineEnds("}")) {
        // Moves past the closing brace so that ReadGroupData finds GROUP or DESIGN as the current
        // token.
        NextToken();
        return ok;
    }
    return false;
}

// Works like ReadNetClass with one difference: a name without a brace is an error, and the group
// is freed instead of being stored empty.
bool TPADSReader::ReadGroup() {
    auto* group = new TPadsPinPairGroup(structure_->Rules);
    NextToken();
    group->Name = token_;
    bool ok = true;
    if (NextTokenIs("{")) {
        while (NextTokenIs("CONNECTION") && InRulesSection(section_)) {
            NextToken();
            group->PinPairs->Add(token_);
        }
        ok = TokenIsAfterLineEnds("}");
    } else {
        LogExpectedKeyword("{");
        ok = false;
    }
    if (!ok) {
        delete group;
        return false;
    }
    const AnsiString name = group->Name;
    structure_->Rules->PinPairGroups->AddPadsItemObject(name, group);
    return true;
}

// DESIGN as the current token means the file has no groups, which is no error. A missing GROUP or
// DATA makes the result false, yet the body is still read if a brace follows.
bool TPADSReader::ReadGroupData() {
    bool ok = true;
    if (TokenIsAfterLineEnds("DESIGN")) return true;
    if (!TokenIsAfterLineEnds("GROUP")) {
        LogExpectedKeyword("GROUP");
        ok = false;
    }
    if (!ExpectNext("DATA")) ok = false;
    if (!NextTokenIs("{")) return ok;
    while (InRulesSection(section_) && !AtEndOfFile() && NextTokenIs("GROUP"))
        if (!ReadGroup()) ok = false;
    if (TokenIsAfterLineEnds("}")) {
        NextToken();
        return ok;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Design rules

bool TPADSReader::ReadDesignRules() {
    bool ok = true;
    if (!TokenIsAfterLineEnds("DESIGN")) {
        LogExpectedKeyword("DESIGN");
        ok = false;
    }
    if (!ExpectNext("RULES")) ok = false;
    if (!NextTokenIs("{")) return ok;
    while (!NextTokenIs("}")) {
        if (!InRulesSection(section_) || AtEndOfFile()) return false;
        if (TokenIs("RULE_SET")) {
            if (!ReadRuleSet()) ok = false;
        } else if (TokenIs("DIF_PAIR")) {
            if (!ReadDiffPair()) ok = false;
        } else {
            LogExpectedKeyword("RULE_SET' or 'DIF_PAIR");
            ok = false;
        }
    }
    return ok;
}

// Called after FOR or AGAINST and its colon, and leaves the closing brace current. A later entry
// overwrites an earlier one, except that several nets in a FOR scope are collected into a new
// class.
bool TPADSReader::ReadScope(TPadsRule& rule, TPadsRuleScope& scope, bool forScope) {
    if (!NextTokenIs("{")) {
        LogExpectedKeyword("{");
        return false;
    }
    bool ok = true;
    AnsiString firstNet;
    TPadsNetClass* createdClass = nullptr;
    while (!NextTokenIs("}")) {
        if (!InRulesSection(section_) || AtEndOfFile()) return false;
        if (TokenIs("DEFAULT")) {
            scope.ScopeType = cPadsScopeDefault;
            scope.ScopeName = "DEFAULT";
            NextToken();
        } else if (TokenIs("NET")) {
            NextToken();
            const AnsiString net = token_;
            // With FOR nets A, B and C, A sets a plain net scope and is remembered in firstNet. B
            // creates the class, puts A and B in it and turns the scope into a net-class scope. C
            // is then only added to that class.
            if (forScope && createdClass) {
                createdClass->Nets->Add(net);
            } else if (forScope && !firstNet.empty()) {
                // A FOR scope of several nets becomes a class of its own.
                createdClass = new TPadsNetClass(structure_->Rules);
                createdClass->Name = "Tolvar Created NetClass - " + IntToStr(createdNetClassCounter_++);
                createdClass->Nets->Add(firstNet);
                createdClass->Nets->Add(net);
                const AnsiString name = createdClass->Name;
                // The class joins the list while the scope is still being read, and further nets
                // are added through the pointer. A negative index means the list did not keep the
                // object, so the pointer is dropped.
                if (structure_->Rules->NetClasses->AddPadsItemObject(name, createdClass) < 0) createdClass = nullptr;
                scope.ScopeType = cPadsScopeNetClass;
                scope.ScopeName = name;
            } else {
                scope.ScopeType = cPadsScopeNet;
                scope.ScopeName = net;
                if (forScope) firstNet = net;
            }
        } else if (TokenIs("NET_CLASS") || TokenIs("GROUP") || TokenIs("CONNECTION")) {
            // The type is worked out before NextToken, because TokenIs looks at the current token
            // and that is about to become the scope's name.
            const uint8_t type = TokenIs("NET_CLASS") ? cPadsScopeNetClass
                                 : TokenIs("GROUP")   ? cPadsScopeGroup
                                                      : cPadsScopeConnection;
            NextToken();
            scope.ScopeType = type;
            scope.ScopeName = token_;
        } else {
            Log("Unknown token: " + token_ + " in line: " + LineText(), 1);
            ok = false;
        }
    }
    (void)rule;
    return ok;
}

// A missing colon or brace and unknown words are logged without failing the rule; a value that is
// no number does fail it. The values are reset first, so a clearance the file does not mention is
// 0.
bool TPADSReader::ReadClearanceValues(TPadsRule& rule) {
    if (!NextTokenIs(":")) LogExpectedKeyword(":");
    if (!NextTokenIs("{")) LogExpectedKeyword("{");
    structure_->HasClearanceRules = true;
    rule.Kind = cPadsRuleClearance;
    rule.Clearance = TPadsClearanceValues();
    bool ok = true;
    while (!NextTokenIs("}")) {
        if (!InRulesSection(section_) || AtEndOfFile()) return false;
        int index = -1;
        // A word's position in the table is also the position of its value: VIA_TO_TRACK is word 1
        // and fills Values[1].
        for (int i = 0; i < cPadsClearanceValueCount; ++i)
            if (TokenIs(cPadsClearanceWords[i])) index = i;
        if (index >= 0) {
            if (!NextNumber(rule.Clearance.Values[static_cast<size_t>(index)])) ok = false;
        } else {
            Log("Unknown token: " + token_ + " in line: " + LineText(), 1);
        }
    }
    return ok;
}

bool TPADSReader::ReadRouteValues(TPadsRule& rule) {
    structure_->HasRoutingRules = true;
    rule.Kind = cPadsRuleRoute;
    rule.Route = TPadsRouteValues();
    bool ok = true;
    if (!ExpectNext(":")) ok = false;
    if (!ExpectNext("{")) ok = false;
    const int32_t layerLimit = std::min(structure_->MaxRoutingLayerLimit, structure_->LayerCount);
    while (!NextTokenIs("}")) {
        if (!InRulesSection(section_) || AtEndOfFile()) return false;
        int flag = -1;
        for (int i = 0; i < cPadsRouteFlagCount; ++i)
            if (TokenIs(cPadsRouteFlagWords[i])) flag = i;
        TPadsRouteValues& v = rule.Route;
        if (flag >= 0) {
            NextToken();
            TPadsRuleFlag& f = v.Flags[static_cast<size_t>(flag)];
            f.Given = 1;
            f.Letter = 'N';
            if (token_.size() == 1)
                f.Letter = token_[0];
            else
                ok = false;
        } else if (TokenIs("LENGTH_MINIMIZATION_TYPE")) {
            if (!NextInteger(v.LengthMinimizationType)) ok = false;
        } else if (TokenIs("ROUTE_PRIORITY")) {
            if (!NextInteger(v.RoutePriority)) ok = false;
        } else if (TokenIs("VALID_LAYER")) {
            int32_t layer = 0;
            if (!NextInteger(layer)) {
                ok = false;
                continue;
            }
            if (layer == -1) layer = 0;
            // The bit set has 256 bits, so the test against 255 keeps set() in range whatever the
            // limit is. With a routing limit of 20 and 4 layers, layer 3 sets bit 3, while 5 is
            // logged and left out without failing the rule.
            if (layer >= 1 && layer <= layerLimit && layer <= 255)
                v.ValidLayers.set(static_cast<size_t>(layer));
            else
                Log("Layer information out of range for ruleset :" + rule.RuleName + " in line: " + LineText(), 2);
        } else if (TokenIs("VALID_VIA_TYPE")) {
            NextToken();
            structure_->Rules->ViaTypes->AddObject(token_, &rule);
        } else if (TokenIs("MAX_NUMBER_OF_VIAS")) {
            if (!NextInteger(v.MaxNumberOfVias)) ok = false;
        } else {
            Log("Unknown token: " + token_ + " in line: " + LineText(), 1);
        }
    }
    return ok;
}

bool TPADSReader::ReadHighSpeedValues(TPadsRule& rule) {
    structure_->HasHighSpeedRules = true;
    rule.Kind = cPadsRuleHighSpeed;
    rule.HighSpeed = TPadsHighSpeedValues();
    bool ok = true;
    if (!ExpectNext(":")) ok = false;
    if (!ExpectNext("{")) ok = false;
    while (!NextTokenIs("}")) {
        if (!InRulesSection(section_) || AtEndOfFile()) return false;
        int index = -1;
        for (int i = 0; i < cPadsHighSpeedValueCount; ++i)
            if (TokenIs(cPadsHighSpeedWords[i])) index = i;
        // Words from the table take a decimal number. The shield net and the via count are handled
        // apart because they are a letter and an integer.
        if (index >= 0) {
            if (!NextNumber(rule.HighSpeed.Values[static_cast<size_t>(index)])) ok = false;
        } else if (TokenIs("SHIELD_NET")) {
            rule.HighSpeed.ShieldNet.Given = 1;
            rule.HighSpeed.ShieldNet.Letter = '*';
            NextToken();
            if (token_.size() == 1)
                rule.HighSpeed.ShieldNet.Letter = token_[0];
            else
                ok = false;
        } else if (TokenIs("MAX_NUMBER_OF_VIAS")) {
            if (!NextInteger(rule.HighSpeed.MaxNumberOfVias)) ok = false;
        } else {
            Log("Unknown token: " + token_ + " in line: " + LineText(), 1);
        }
    }
    return ok;
}

// The rule belongs to this method until AddRule takes it. It is filled completely before that,
// since AddRule derives the scope code and the main clearance from its fields.
bool TPADSReader::ReadRuleSet() {
    auto* rule = new TPadsRule(structure_->Rules);
    NextToken();
    rule->RuleName = token_;
    if (!NextTokenIs("{")) {
        LogExpectedKeyword("{");
        // A name without a body is logged but still kept, as a clearance rule with DEFAULT on both
        // sides; UpdateScopeCode gives it code 1.
        structure_->Rules->RuleList->AddRule(rule);
        return true;
    }
    bool ok = true;
    ExpectNext("FOR");
    ExpectNext(":");
    if (!ReadScope(*rule, rule->ForScope, true)) ok = false;
    ExpectNext("AGAINST");
    ExpectNext(":");
    if (!ReadScope(*rule, rule->AgainstScope, false)) ok = false;
    ExpectNext("LAYER");
    int32_t layer = 0;
    if (NextInteger(layer)) {
        if (layer == -1) layer = 0;
        const int32_t limit = structure_->MaxRoutingLayerLimit;
        if (layer < 0 || layer > limit + 1) {
            Log("Layer information out of range for ruleset :" + rule->RuleName + " in line: " + LineText(), 2);
        } else {
            rule->LayerScope.ScopeType = cPadsScopeLayer;
            // UpdateScopeCode takes an empty layer name as no layer given. With a limit of 30,
            // layer 3 is stored as "3", while 0, -1 and 31 give an empty name and 32 is logged.
            rule->LayerScope.ScopeName = (layer == 0 || layer == limit + 1) ? AnsiString() : IntToStr(layer);
        }
    }
    NextToken();
    SkipLineEnds();
    if (TokenIs("CLEARANCE_RULE")) {
        if (!ReadClearanceValues(*rule)) ok = false;
    } else if (TokenIs("ROUTE_RULE")) {
        if (!ReadRouteValues(*rule)) ok = false;
    } else if (TokenIs("HIGH_SPEED_RULE")) {
        if (!ReadHighSpeedValues(*rule)) ok = false;
    } else {
        LogExpectedKeyword("'CLEARANCE_RULE' or 'ROUTE_RULE' or 'HIGH_SPEED_RULE'");
        ok = false;
    }
    // The value reader stopped on its own closing brace, so this reads the one that closes the
    // rule set.
    if (!NextTokenIs("}")) ok = false;
    if (!ok) {
        delete rule;
        return false;
    }
    structure_->Rules->RuleList->AddRule(rule);
    return true;
}

// The two members of the pair are stored as the FOR and AGAINST scopes, both of the same type. The
// fields after them are expected in a fixed order, so a keyword out of place fails the rule.
bool TPADSReader::ReadDiffPair() {
    auto* rule = new TPadsRule(structure_->Rules);
    NextToken();
    rule->RuleName = token_;
    if (!NextTokenIs("{")) {
        LogExpectedKeyword("{");
        structure_->Rules->RuleList->AddRule(rule);
        return true;
    }
    bool ok = true;
    rule->Kind = cPadsRuleDiffPair;
    NextToken();
    SkipLineEnds();
    if (TokenIs("NET") || TokenIs("CONNECTION")) {
        const bool nets = TokenIs("NET");
        const char* keyword = nets ? "NET" : "CONNECTION";
        const uint8_t type = nets ? cPadsScopeNet : cPadsScopeConnection;
        NextToken();
        rule->ForScope.ScopeType = type;
        rule->ForScope.ScopeName = token_;
        if (ExpectNext(keyword)) {
            NextToken();
            rule->AgainstScope.ScopeType = type;
            rule->AgainstScope.ScopeName = token_;
        } else {
            ok = false;
        }
    } else {
        LogExpectedKeyword("'NET' or 'CONNECTION'");
        ok = false;
    }
    TPadsDiffPairValues& v = rule->DiffPair;
    // Both helpers do nothing once ok is false, so after the first error they read no more tokens
    // and the later fields keep 0.
    auto number = [&](const char* keyword, double& value) {
        if (!ok) return;
        if (!ExpectNext(keyword) || !NextNumber(value)) ok = false;
    };
    auto integer = [&](const char* keyword, int32_t& value) {
        if (!ok) return;
        if (!ExpectNext(keyword) || !NextInteger(value)) ok = false;
    };
    number("MIN_LENGTH", v.MinLength);
    number("MAX_LENGTH", v.MaxLength);
    number("GAP", v.Gap);
    const bool layered = Version() > 16;
    if (layered) {
        number("MAX_OBSTACLE_SIZE", v.MaxObstacleSize);
        integer("MAX_OBSTACLE_NUMBER", v.MaxObstacleNumber);
        integer("WIDTH", v.Width);
        while (ok && InRulesSection(section_) && TokenIsAfterLineEnds("LAYER_NAME")) {
            TDiffPairScopeLayerGapWidth entry;
            entry.LayerName = TrimRight(ReadRestOfLine());
            ok = ExpectNext("{") && ExpectNext("Gap") && NextInteger(entry.Gap) && ExpectNext("Width") &&
                 NextInteger(entry.Width) && ExpectNext("}");
            if (ok) rule->LayerGapWidths.push_back(entry);
            NextToken();
        }
        if (ok && !TokenIsAfterLineEnds("}")) ok = false;
    } else if (ok && !NextTokenIs("}")) {
        ok = false;
    }
    // Whichever step failed, the pair is given up as a whole, so partly read values do not reach
    // the list.
    if (!ok) {
        Log("Error loading differential pair rule: " + rule->RuleName, 2);
        delete rule;
        return false;
    }
    structure_->Rules->RuleList->AddRule(rule);
    return true;
}
