// The first steps of the translation: one host net per Allegro net, a
// clearance rule per net with a spacing value, width rules for groups of
// nets with equal width and impedance texts, and the direct connections of
// the board's plane and polygon connect-style rules.
#include <map>
#include <memory>

#include "AllegroTranslator.h"
#include "Preference_Allegro.h"
#include "RT_PcbObjects.h"
#include "RT_PcbRules.h"

namespace {

// The first four numbers are rule kinds: NewRule hands them to PCBRuleFactory, and the searches
// below compare them with what GetRuleKind returns, so both uses must keep the same value. The
// last one is a connect style, not a kind.
constexpr int32_t cClearanceRule = 0;
constexpr int32_t cWidthRule = 2;
constexpr int32_t cPlaneConnectRule = 6;
constexpr int32_t cPolygonConnectRule = 20;
constexpr int32_t cDirectConnect = 1;

// Nets are grouped by the raw texts, not by the values they stand for, so "5" and "5.0" end in two
// groups. A net with none of the five texts gets the key ",,,,", which gathers all such nets in
// one group.
AnsiString WidthKey(const TAllegroWidthRule& group) {
    return Format("%s,%s,%s,%s,%s", group.MinLineWidth, group.EtchWidthAverage, group.ImpedanceAverage,
                  group.ImpedanceMinimum, group.ImpedanceMaximum);
}

// One filled text is enough to count as a request for a width rule.
bool HasWidthTexts(const TAllegroWidthRule& group) {
    return !group.MinLineWidth.empty() || !group.EtchWidthAverage.empty() || !group.ImpedanceAverage.empty() ||
           !group.ImpedanceMinimum.empty() || !group.ImpedanceMaximum.empty();
}

// Makes a rule through the host's factory and asks it for the wanted interface. Null comes back
// when there is no server, the factory fails or the interface is not there, so callers test the
// result. The rule has no effect on the board until the caller passes it to AddToBoard.
template <class T>
ComPtr<T> NewRule(int32_t kind) {
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    IPCB_Rule* raw = nullptr;
    if (!server || FAILED(server->PCBRuleFactory(kind, raw)) || !raw) return nullptr;
    return ComPtr<IPCB_Rule>::attach(raw).as<T>();
}

}  // namespace

// Cuts the unit off before the number is read: in "50.0 ohms" the unit starts at index 5, so the
// first 4 characters, "50.0", go to AllegroFloat. The unit is matched in lower case and must
// follow one separating character, which is dropped with it. Text without the unit is read whole.
double ImpedanceValue(const AnsiString& text) {
    const size_t ohms = text.find("ohms");
    if (ohms == AnsiString::npos) return AllegroFloat(text);
    return AllegroFloat(text.substr(0, ohms == 0 ? 0 : ohms - 1));
}

void TAllegroTranslator::TranslateNets() {
    const TAllegroConnectivityView& view = Design.ConnectivityView;
    if (StatusHandler) OleCheck(StatusHandler->StartProgress(view.GetNetCount()));
    SetStatusTexts("Translating Nets...", nullptr);
    ComPtr<IPCB_ServerInterface> server = AllegroPcbServer();
    for (int32_t i = 0; i < view.GetNetCount(); ++i) {
        const TAllegroNet& net = view.GetNet(i);
        if (StatusHandler) {
            OleCheck(StatusHandler->StepProgress(1));
            OleCheck(StatusHandler->SetText2(AnsiToWide("Translating Net - " + net.Name)));
        }
        // A net the board already holds is used as it is; only a missing one is created, named,
        // added and put in the index.
        ComPtr<IPCB_Net> hostNet = FindHostNetByName(net.Name);
        if (!hostNet) {
            IPCB_Primitive* raw = nullptr;
            if (server) OleCheck(server->PCBObjectFactory(eNetObject, 0, 0, raw));
            ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
            hostNet = object ? object.as<IPCB_Net>() : nullptr;
            // Without a server or a made object there is no net to go on with, so the exception
            // ends the whole step rather than skipping one net.
            if (!hostNet) throw EAssertionFailed("Unable to create a host net (AllegroTranslator, line 2078)");
            OleCheck(hostNet->SetName(AnsiToWide(net.Name)));
            AddToBoard(hostNet.get());
            // The index is keyed by the upper-case name, so any lookup in it must convert its name
            // the same way. try_emplace leaves an entry that is already there untouched.
            NetIndex.try_emplace(UpperCase(net.Name), hostNet);
        }
        // Runs for found and new nets alike, and needs the host net to have its name already,
        // since the rule's scope is built from it.
        TranslateNetClearance(hostNet.get(), net);
    }
    if (StatusHandler) OleCheck(StatusHandler->FinishProgress());
}

// A net without a spacing text, or with one that gives a gap of zero or less, gets no rule of its
// own.
void TAllegroTranslator::TranslateNetClearance(IPCB_Net* hostNet, const TAllegroNet& net) {
    const AnsiString spacing = net.GetRuleValue("NET_SPACING_TYPE");
    if (spacing.empty()) return;
    const int32_t gap = AllegroValueToCoord(spacing);
    if (gap <= 0) return;
    ComPtr<IPCB_ClearanceConstraint> rule = NewRule<IPCB_ClearanceConstraint>(cClearanceRule);
    if (!rule) return;
    OleCheck(rule->SetName(AnsiToWide(UniqueRuleName("Net_Clearance", cClearanceRule))));
    WideString netName;
    // The scope uses the name the host net reports, not the Allegro name, so that the expression
    // matches the net as the board knows it.
    OleCheck(hostNet->GetName(netName));
    OleCheck(rule->SetScope1Expression(AnsiToWide(ScopeInNet(WideToAnsiString(netName)))));
    OleCheck(rule->SetGap(gap));
    AddToBoard(rule.get());
}

void TAllegroTranslator::TranslateWidthRules() {
    const TAllegroConnectivityView& view = Design.ConnectivityView;
    // With at least one net there is at least one group, which the access to groups[main] further
    // down relies on.
    if (view.GetNetCount() == 0) return;
    // The groups are held by pointer so that the addresses in byKey stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<TAllegroWidthRule>> groups;
    std::map<AnsiString, TAllegroWidthRule*> byKey;
    for (int32_t i = 0; i < view.GetNetCount(); ++i) {
        const TAllegroNet& net = view.GetNet(i);
        auto group = std::make_unique<TAllegroWidthRule>();
        group->MinLineWidth = net.GetRuleValue("NET_MIN_LINE_WIDTH");
        group->EtchWidthAverage = net.GetRuleValue("NET_ETCH_WIDTH_AVERAGE");
        group->ImpedanceAverage = net.GetRuleValue("NET_IMPEDANCE_AVERAGE");
        group->ImpedanceMinimum = net.GetRuleValue("NET_IMPEDANCE_MINIMUM");
        group->ImpedanceMaximum = net.GetRuleValue("NET_IMPEDANCE_MAXIMUM");
        const AnsiString key = WidthKey(*group);
        auto found = byKey.find(key);
        if (found != byKey.end()) {
            // A later net with a known key only adds its name; the group built for it in this pass
            // is dropped.
            found->second->Nets.push_back(net.Name);
            continue;
        }
        group->Nets.push_back(net.Name);
        // The plain pointer has to be taken before the group is moved into the vector, as the
        // local pointer is null after that.
        byKey.emplace(key, group.get());
        groups.push_back(std::move(group));
    }
    // The group with the most nets becomes the board's default width rule, which saves one long
    // scope expression. The comparison is strict, so the first group wins a tie: with 3, 5 and 5
    // nets, the second group is chosen.
    size_t main = 0;
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i]->Nets.size() > groups[main]->Nets.size()) main = i;
    // Nets without any width or impedance text ask for nothing: the board's
    // own widths stay as they are.
    if (HasWidthTexts(*groups[main])) CreateDefaultWidthRule(*groups[main]);
    // The other groups get a rule each, even when the largest group had no texts and the default
    // rule was left alone.
    for (size_t i = 0; i < groups.size(); ++i)
        if (i != main && HasWidthTexts(*groups[i])) CreateWidthRule(*groups[i]);
}

// Fills a rule either by impedance or by width, never both. Impedance is chosen only when average,
// minimum and maximum are all given; a net with just one or two of them falls through to its width
// texts.
void TAllegroTranslator::ApplyWidths(IPCB_MaxMinWidthConstraint* rule, const TAllegroWidthRule& group) {
    if (!group.ImpedanceAverage.empty() && !group.ImpedanceMinimum.empty() && !group.ImpedanceMaximum.empty()) {
        OleCheck(rule->SetWidthMode(1));
        OleCheck(rule->SetFavoredImpedance(ImpedanceValue(group.ImpedanceAverage)));
        OleCheck(rule->SetMinImpedance(ImpedanceValue(group.ImpedanceMinimum)));
        OleCheck(rule->SetMaxImpedance(ImpedanceValue(group.ImpedanceMaximum)));
        return;
    }
    // The widths are lengths as the extract writes them (in the board's
    // units unless a unit follows); a width the nets do not give is left
    // as the rule has it.
    if (!group.MinLineWidth.empty())
        OleCheck(rule->SetMinWidth(SignalLayersGroup, AllegroValueToCoord(group.MinLineWidth)));
    // The average serves as both the maximum and the preferred width, so with an average of 8 and
    // a minimum of 5 the rule runs from 5 to 8 and favours 8.
    if (!group.EtchWidthAverage.empty()) {
        const int32_t average = AllegroValueToCoord(group.EtchWidthAverage);
        OleCheck(rule->SetMaxWidth(SignalLayersGroup, average));
        OleCheck(rule->SetFavoredWidth(SignalLayersGroup, average));
    }
}

// Changes the board's existing width rule instead of adding one. If no width rule is named exactly
// "Width", nothing is changed or created.
void TAllegroTranslator::CreateDefaultWidthRule(const TAllegroWidthRule& group) {
    if (group.Nets.empty()) return;
    ComPtr<IPCB_MaxMinWidthConstraint> found;
    for (const ComPtr<IPCB_Primitive>& object : BoardObjects(1u << eRuleObject)) {
        ComPtr<IPCB_Rule> rule = object.as<IPCB_Rule>();
        int32_t kind = -1;
        WideString name;
        if (!rule || FAILED(rule->GetRuleKind(kind)) || kind != cWidthRule || FAILED(rule->GetName(name))) continue;
        if (name == u"Width") {
            found = rule.as<IPCB_MaxMinWidthConstraint>();
            break;
        }
    }
    if (!found) return;
    ApplyWidths(found.get(), group);
    // The scope is widened to the whole board so that nets without a rule of their own fall under
    // this one.
    OleCheck(found->SetScope1Expression(u"All"));
}

// Name, widths and scope are set first, and the rule is added to the board only when it is
// complete.
void TAllegroTranslator::CreateWidthRule(const TAllegroWidthRule& group) {
    if (group.Nets.empty()) return;
    ComPtr<IPCB_MaxMinWidthConstraint> rule = NewRule<IPCB_MaxMinWidthConstraint>(cWidthRule);
    if (!rule) return;
    OleCheck(rule->SetName(AnsiToWide(UniqueRuleName("Net_Width", cWidthRule))));
    ApplyWidths(rule.get(), group);
    // Any net of the group: the terms are joined with Or (And would ask for
    // an object in every net at once, which matches nothing).
    AnsiString scope;
    for (const AnsiString& net : group.Nets) scope += (scope.empty() ? "" : " Or ") + ScopeInNet(net);
    OleCheck(rule->SetScope1Expression(AnsiToWide(scope)));
    AddToBoard(rule.get());
}

void TAllegroTranslator::TranslateConnectStyleRules() {
    const TAllegroImporterPreference* preferences = AllegroImporterPreferences;
    // Without preferences both styles count as direct. When a preference is off, the board's rule
    // keeps the style it has.
    const bool planeDirect = !preferences || preferences->PlaneConnectStyleDirect;
    const bool polygonDirect = !preferences || preferences->PolygonConnectStyleDirect;
    bool planeDone = false, polygonDone = false;
    for (const ComPtr<IPCB_Primitive>& object : BoardObjects(1u << eRuleObject)) {
        // Only the first rule of each kind is treated, so the walk can stop once both have been
        // met.
        if (planeDone && polygonDone) break;
        ComPtr<IPCB_Rule> rule = object.as<IPCB_Rule>();
        int32_t kind = -1;
        if (!rule || FAILED(rule->GetRuleKind(kind))) continue;
        if (kind == cPlaneConnectRule) {
            if (ComPtr<IPCB_PowerPlaneConnectStyleRule> plane = rule.as<IPCB_PowerPlaneConnectStyleRule>()) {
                if (planeDirect) OleCheck(plane->SetConnectStyle(cDirectConnect));
                // Marked as done even when the style was left alone, because the rule has been
                // found and later ones of its kind are not to be touched.
                planeDone = true;
            }
        } else if (kind == cPolygonConnectRule) {
            if (ComPtr<IPCB_PolygonConnectStyleRule> polygon = rule.as<IPCB_PolygonConnectStyleRule>()) {
                if (polygonDirect) OleCheck(polygon->SetConnectStyle(cDirectConnect));
                polygonDone = true;
            }
        }
    }
}

// Gives base_N with N one above the highest number in use for that kind. If the board holds
// "Net_Width_3", the first call returns "Net_Width_4" and the next "Net_Width_5"; with no numbered
// rule the count starts at 1.
AnsiString TAllegroTranslator::UniqueRuleName(const AnsiString& base, int32_t ruleKind) {
    // The board's rules are walked once per name and kind; the rules this
    // translation adds afterwards are counted here, so that a board of many
    // net rules is not walked once per rule.
    const AnsiString key = IntToStr(ruleKind) + ":" + base;
    auto known = RuleNumbers.find(key);
    if (known == RuleNumbers.end()) {
        int32_t largest = 0;
        for (const ComPtr<IPCB_Primitive>& object : BoardObjects(1u << eRuleObject)) {
            ComPtr<IPCB_Rule> rule = object.as<IPCB_Rule>();
            int32_t kind = -1;
            WideString wide;
            if (!rule || FAILED(rule->GetRuleKind(kind)) || kind != ruleKind || FAILED(rule->GetName(wide))) continue;
            AnsiString name = WideToAnsiString(wide);
            if (name.find(base) == AnsiString::npos) continue;
            // Taking out the base and its underscore leaves just the number, "3" from
            // "Net_Width_3". A name that leaves no number, such as plain "Net_Width", does not
            // raise the count.
            const size_t at = name.find(base + "_");
            if (at != AnsiString::npos) name.erase(at, base.size() + 1);
            int32_t number = 0;
            if (TryStrToInt(Trim(name), number) && number > largest) largest = number;
        }
        known = RuleNumbers.emplace(key, largest).first;
    }
    // The number is used up by the call itself, whether or not the caller then adds a rule, so no
    // number is given out twice for a key.
    return Format("%s_%d", base, ++known->second);
}
