/*
 * Reads the netlist and the PCB design section into records and later builds the host board from
 * them. The Parse methods only fill fields and lists; the Commit methods create host objects and
 * rely on a fixed order. The netlist is committed before the design, so that nets exist when
 * classes, pads and copper look them up. The design then sets up its layers, places the primitives
 * and has the netlist join the placed pads to their nets. The two halves meet in the host net
 * table, in PlacedNames and in the layer sets that the design hands down to its contents.
 */
#include "OrvelDesign.h"

#include "OrvelAreas.h"
#include "OrvelDimensions.h"

#include <functional>
#include <unordered_map>

#include "OrvelLibrary.h"
#include "OrvelPads.h"
#include "PCB_Interfaces.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// The list takes ownership of the new attribute; parent is only the record it is parsed under.
void ParseAttrInto(TOrvelObject* parent, TOrvelAttrList& list) { list.emplace_back(ParseChild<TOrvelAttr>(parent)); }

// The status texts of one commit step over count objects.
class TProgressStep {
public:
    // The constructor pushes the texts and starts the progress, and the destructor undoes both, so
    // the status line is restored on every way out of the scope. Without a status handler each
    // method does nothing.
    TProgressStep(TOrvelObject& record, int32_t count, const char16_t* text1, const AnsiString& text2)
        : status_(record.StatusHandler.get()) {
        if (!status_) return;
        status_->PushTexts();
        status_->StartProgress(count);
        status_->SetText1(text1);
        status_->SetText2(AnsiToWide(text2));
    }
    ~TProgressStep() {
        if (!status_) return;
        status_->FinishProgress();
        status_->PopTexts();
    }
    // A copy would finish the progress and pop the texts a second time.
    TProgressStep(const TProgressStep&) = delete;
    TProgressStep& operator=(const TProgressStep&) = delete;
    void Step(const AnsiString& text2) {
        if (!status_) return;
        status_->StepProgress(1);
        // Steps over objects of one kind say the same text.
        if (text2 != lastText_) {
            lastText_ = text2;
            lastWide_ = AnsiToWide(text2);
        }
        status_->SetText2(lastWide_);
    }

private:
    IHandler_Status* status_;
    AnsiString lastText_;
    WideString lastWide_;
};

constexpr int32_t cDefaultMaxNetLength = 1000000000;  // 100000 mil

// A net-scoped rule: an existing rule of the kind with the same values takes
// the net into its first scope (a board-wide one already covers it);
// otherwise a new rule names the net alone.
struct TNetRule {
    uint8_t Kind;
    const char* BaseName;
    // SameValues reads an existing rule's limits and SetValues writes them to a new one. Both
    // capture plain numbers by value, so the rule description can outlive the function that made
    // it.
    std::function<bool(PcbHandle)> SameValues;
    std::function<void(PcbHandle)> SetValues;
};

// Walks the board's rules until one of the same kind and values can take the net, and makes a new
// rule only when none could. Nets with equal limits thus share one rule: after nets A and B its
// scope has an InNet clause for each, joined by Or.
void AddNetRule(PcbHandle board, const AnsiString& netName, const TNetRule& wanted) {
    if (!board) return;
    const AnsiString clause = "InNet(" + QuoteScopeName(netName) + ")";
    bool done = false;
    TPcbRuleEx rule;
    PcbHandle it = Pcb_CreateIterator(board, eRuleObject, 0, NoLayer);
    for (PcbHandle h = it ? Pcb_GetFirstObject(it) : nullptr; h && !done; h = Pcb_GetNextObject(it)) {
        rule.Handle = h;
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind != wanted.Kind || !wanted.SameValues(h)) continue;
        const AnsiString scope = rule.Scope1Expression.str();
        if (scope == "All") {
            // The length test keeps the joined scope within the 255 characters of a ShortString,
            // the 4 standing for " Or ". A scope of 200 and a clause of 51 make 255 and fit; a
            // clause of 52 does not, and the search goes on to the next rule.
            done = true;
        } else if (scope.size() + clause.size() + 4 < 256) {
            rule.Scope1Expression = ShortString(scope + " Or " + clause);
            rule.Exchange(cPcbStore);
            done = true;
        }
    }
    if (it) Pcb_DestroyIterator(it);
    if (done) return;
    TPcbRuleEx created(Pcb_CreateRuleObject(wanted.Kind));
    if (!created.Handle) return;
    // The new rule's defaults are fetched first, so that the store changes only the name and the
    // scopes. The values are set after it and the rule joins the board last, when it is complete.
    created.Exchange(cPcbFetch);
    created.Name = ShortString(MakeUniqueRuleName(board, wanted.BaseName, wanted.Kind));
    ClearRuleScopes(created);
    created.Scope1Expression = ShortString(clause);
    created.Exchange(cPcbStore);
    wanted.SetValues(created.Handle);
    Pcb_AddObjectToContainer(board, created.Handle);
}

TNetRule WidthRule(int32_t width) {
    return {2, "Net_Width",
            [=](PcbHandle h) {
                int32_t maximum = 0, minimum = 0, preferred = 0;
                Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbFetch, h, &maximum, &minimum, &preferred);
                // Only the minimum decides whether an existing rule matches, while a new rule gets
                // the same width as minimum, maximum and preferred value.
                return minimum == width;
            },
            [=](PcbHandle h) {
                int32_t maximum = width, minimum = width, preferred = width;
                Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbStore, h, &maximum, &minimum, &preferred);
            }};
}

TNetRule LengthRule(int32_t minimumLength, int32_t maximumLength) {
    return {3, "MaxMin_Net_Length",
            [=](PcbHandle h) {
                int32_t maximum = 0, minimum = 0;
                Pcb_QueryRuleMaxMinLengthConstraint(cPcbFetch, h, &maximum, &minimum);
                // Both limits must agree, since either one may be the default.
                return maximum == maximumLength && minimum == minimumLength;
            },
            [=](PcbHandle h) {
                int32_t maximum = maximumLength, minimum = minimumLength;
                Pcb_QueryRuleMaxMinLengthConstraint(cPcbStore, h, &maximum, &minimum);
            }};
}

TNetRule ViaStyleRule(int32_t hole, int32_t diameter) {
    return {11, "Net_Via_Style",
            [=](PcbHandle h) {
                int32_t v[6] = {};
                Pcb_QueryRuleRoutingViaStyleRuleExt(cPcbFetch, h, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                return v[1] == diameter && v[0] == hole;
            },
            [=](PcbHandle h) {
                // The diameter fills the three diameter places and the hole the three hole places,
                // so a new rule allows exactly this one via size. The match above looks only at
                // the first hole and the first diameter.
                int32_t v[6] = {hole, diameter, diameter, diameter, hole, hole};
                Pcb_QueryRuleRoutingViaStyleRuleExt(cPcbStore, h, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            }};
}

// The smallest non-zero mean of width and height over a via style's shapes.
int32_t ViaStyleDiameter(const TOrvelViaStyleDef& style) {
    int32_t diameter = 0;
    bool first = true;
    for (const auto& shape : style.Shapes) {
        const int32_t d = (shape->ShapeWidth + shape->ShapeHeight) / 2;
        if (first || diameter == 0 || (d != 0 && d < diameter)) diameter = d;
        first = false;
    }
    return diameter;
}

}  // namespace

// ---------------------------------------------------------------------------
// Netlist records

void TOrvelLayerAttrs::Parse() {
    if (!BeginParse()) return;
    LayerRef = ReadString();
    ParseLoop([&](int32_t token) {
        if (token != tkAttr) return false;
        ParseAttrInto(this, Attrs);
        return true;
    });
}

namespace {

// Reads one "compInst" group of a netlist into an instance.
class TOrvelCompInstReader : public TOrvelDesignObject {
public:
    // A short-lived reader for a record kept in a plain structure: it lives on the stack of
    // TOrvelNetlist::Parse and writes straight into the instance it was given, which must outlive
    // it.
    TOrvelCompInstReader(TOrvelObject* netlist, TOrvelCompInst& instance)
        : TOrvelDesignObject(netlist), instance_(instance) {
        Kind = okCompInst;
    }
    void Parse() override;
    void Commit() override {}

private:
    TOrvelCompInst& instance_;
};

void TOrvelCompInstReader::Parse() {
    if (!BeginParse()) return;
    TOrvelCompInst& i = instance_;
    SourceLine = i.SourceLine = Parser->LineNo;
    i.Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkCompRef: i.CompRef = ReadString(); return true;
            case tkCompValue: i.CompValue = ReadString(); return true;
            case tkOriginalName: i.OriginalName = ReadString().str(); return true;
            case tkPatternName: i.PatternName = ReadString(); return true;
            case tkAttr: ParseAttrInto(this, i.Attrs); return true;
            default: return false;
        }
    });
    // The reader goes when its group is read: the attributes are the netlist's.
    for (const auto& attr : i.Attrs) attr->Parent = Parent;
}

}  // namespace

void TOrvelNode::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    Component = ReadString();
    Pin = ReadString();
    // A node has only its two names; a group inside it is refused and so skipped.
    ParseLoop([](int32_t) { return false; });
}

void TOrvelNet::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkAttr: ParseAttrInto(this, Attrs); return true;
            case tkLayerAttrs: LayerAttrs.emplace_back(ParseChild<TOrvelLayerAttrs>(this)); return true;
            case tkNode: {
                // The node is parsed as a full record but stored only as its two names and its
                // line, which keeps large netlists small. The group was not read through
                // ParseChild, so the net's own Level is lowered by hand.
                TOrvelNode node(this);
                node.Parse();
                --Level;
                Nodes.push_back(std::make_unique<TOrvelNetNode>(
                    TOrvelNetNode{std::move(node.Component), std::move(node.Pin), node.SourceLine}));
                return true;
            }
            case tkIsPlane: IsPlane = ReadBoolean(); return true;
            case tkIsVisible: IsVisible = ReadBoolean(); return true;
            case tkNetPlaneColor: PlaneColor = ReadString(); return true;
            default: return false;
        }
    });
    Nodes.shrink_to_fit();
}

// Creates the host net and then the rules its attributes ask for. A skipped net leaves HostObject
// unset, and ConnectNodes then finds the host net of that name instead, so the nodes of a net
// defined twice still join the first one.
void TOrvelNet::Commit() {
    // A net without a name, or one the board has already, would be a second
    // host net no record can reach.
    if (Name.empty() || FindHostNet(Name.str())) {
        LogImportWarning("Net \"" + Name.str() + "\" on line " + IntToStr(SourceLine) +
                         (Name.empty() ? " has no name" : " is defined again") + "; it was skipped");
        return;
    }
    TPcbNet net(Pcb_CreateObject(eNetObject));
    if (!net.Handle) return;
    net.Exchange(cPcbFetch);
    net.Name = Name;
    net.Exchange(cPcbStore);
    HostObject = net.Handle;
    // The table of host nets may have been read already, by the check above for instance, so the
    // new net has to be added to it.
    if (Netlist) Netlist->RememberHostNet(Name.str(), net.Handle);
    // The two length limits are collected over the whole loop, because they share one rule and may
    // come in either order. If only the minimum is given, the rule keeps 1000000000 as its
    // maximum; if neither differs from its default, no length rule is made.
    int32_t maximumLength = cDefaultMaxNetLength, minimumLength = 0;
    for (const auto& attr : Attrs) {
        const AnsiString name = attr->Name.str();
        if (SameText(name, "Width")) {
            AddNetRule(BoardHandle, Name.str(), WidthRule(attr->GetValueAsCoord()));
        } else if (SameText(name, "MaxNetLength")) {
            maximumLength = attr->GetValueAsCoord();
        } else if (SameText(name, "MinNetLength")) {
            minimumLength = attr->GetValueAsCoord();
        } else if (SameText(name, "ViaStyle")) {
            // A rule of zero hole and diameter would forbid every via.
            const TOrvelViaStyleDef* style = Library ? Library->FindViaStyle(attr->Value.str()) : nullptr;
            if (!style) {
                LogImportWarning("Net " + Name.str() + " names the via style \"" + attr->Value.str() +
                                 "\", which is not in the library; no via style rule was made for it");
                continue;
            }
            AddNetRule(BoardHandle, Name.str(), ViaStyleRule(style->HoleDiam, ViaStyleDiameter(*style)));
        }
    }
    if (minimumLength != 0 || maximumLength != cDefaultMaxNetLength)
        AddNetRule(BoardHandle, Name.str(), LengthRule(minimumLength, maximumLength));
    TOrvelObject::Commit();
}

void TOrvelNetClass::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkNetNameRef: Members.push_back(ReadString().str()); return true;
            case tkAttr: ParseAttrInto(this, Attrs); return true;
            case tkLayerAttrs: LayerAttrs.emplace_back(ParseChild<TOrvelLayerAttrs>(this)); return true;
            default: return false;
        }
    });
}

// The members are looked up by name here, so the nets must be on the board before the classes. A
// member that is not found still goes in by name, with a null handle.
void TOrvelNetClass::Commit() {
    TPCBObjectClass objectClass(Pcb_CreateClassObject(0));
    if (!objectClass.Handle) return;
    objectClass.Exchange(cPcbFetch);
    objectClass.Name = Name;
    objectClass.Members.Clear();
    objectClass.ClassByte2 = 0;
    for (const AnsiString& member : Members) objectClass.Members.AddObject(member, FindHostNet(member));
    objectClass.Exchange(cPcbStore);
    HostObject = objectClass.Handle;
    TOrvelObject::Commit();
}

void TOrvelClassToClass::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    int32_t classes = 0;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkClassNameRef:
                // The order in the file decides which class is first and which is second.
                if (classes >= 2) return false;  // a third class name is skipped
                (classes++ == 0 ? FirstClass : SecondClass) = ReadString();
                return true;
            case tkAttr: ParseAttrInto(this, Attrs); return true;
            case tkLayerAttrs: LayerAttrs.emplace_back(ParseChild<TOrvelLayerAttrs>(this)); return true;
            default: return false;
        }
    });
}

TOrvelNetlist::TOrvelNetlist(TOrvelObject* parent) : TOrvelObject(parent) {
    Kind = okNetlist;
    Netlist = this;
}

TOrvelNetlist::~TOrvelNetlist() = default;

void TOrvelNetlist::Parse() {
    if (!BeginParse()) return;
    SourceLine = Parser->LineNo;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkCompInst: {
                auto instance = std::make_unique<TOrvelCompInst>(this);
                // The reader borrows the instance, which joins the list only after its group was
                // read. As with nodes, Level is lowered by hand because ParseChild is not used.
                TOrvelCompInstReader reader(this, *instance);
                reader.Parse();
                --Level;
                CompInsts.push_back(std::move(instance));
                return true;
            }
            case tkNet: {
                // A net skipped for analysis counts as handled, so the loop does not treat it as
                // an unknown group.
                if (SkippedForAnalysis(*this, token)) return true;
                Nets.emplace_back(ParseChild<TOrvelNet>(this));
                return true;
            }
            case tkNetClass: NetClasses.emplace_back(ParseChild<TOrvelNetClass>(this)); return true;
            case tkClassToClassRules: ClassToClass.emplace_back(ParseChild<TOrvelClassToClass>(this)); return true;
            case tkGlobalAttrs:
                ParseInner([&](int32_t inner) {
                    if (inner != tkAttr) return false;
                    ParseAttrInto(this, Attrs);
                    return true;
                });
                return true;
            default: return false;
        }
    });
}

void TOrvelNetlist::Commit() {
    {
        TProgressStep progress(*this, static_cast<int32_t>(Nets.size()), u"Exporting Netlist", "Add Net: ");
        for (const auto& net : Nets) {
            progress.Step("Add Net: " + net->Name.str());
            net->ContainerHandle = ContainerHandle;
            net->BoardHandle = BoardHandle;
            net->Commit();
        }
    }
    TProgressStep progress(*this, static_cast<int32_t>(NetClasses.size()), u"Exporting Netlist", "Add Net Class: ");
    for (const auto& netClass : NetClasses) {
        progress.Step("Add Net Class: " + netClass->Name.str());
        netClass->ContainerHandle = ContainerHandle;
        netClass->BoardHandle = BoardHandle;
        netClass->Commit();
    }
}

// Joins each node's pad to its net. It takes a first pass to group the board's components by
// designator, a second to count the nodes of each designator, and a third to connect them. The
// lists in placed are moved out and are used up afterwards.
void TOrvelNetlist::ConnectNodes(TPlacedNamesList* placed) {
    // The board's components by designator, read once, so that each node
    // looks among the pads of its own component only. Each component's pads
    // are read at most once: a walk goes on from where the last one stopped,
    // and the names it passed are kept and looked through first (the first
    // pad of a name wins). What was read of a designator's components is let
    // go once its last node is connected: a board holds a few nodes for each
    // of its many components, and all that was read would stay otherwise.
    // Joining a pad to a net changes neither its name nor its component, so
    // what was read stays true while the nodes are connected.
    struct TComponentPads {
        PcbHandle component = nullptr;
        bool read = false;              // its pads are listed
        std::vector<PcbHandle> pads;    // in the component's order
        std::vector<AnsiString> names;  // of the first pads, as far as they were read
    };
    struct TDesignator {
        std::vector<TComponentPads> components;  // in the board's order
        size_t nodesLeft = 0;
    };
    std::unordered_map<AnsiString, TDesignator> designators;
    if (placed) designators.reserve(placed->size());
    TPcbComponent component;
    // The placements come in the board's order: a component the board holds
    // is the next one placed, or one read from the host.
    size_t next = 0;
    if (PcbHandle it = Pcb_CreateIterator(BoardHandle, eComponentObject, 0, NoLayer)) {
        for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
            // The list is followed in step with the board, so one comparison per component is
            // enough. A component that does not match is read from the host, and the same
            // placement is tried again on the next one.
            if (placed && next < placed->size() && (*placed)[next].first == h) {
                TPlacedNames& known = (*placed)[next++].second;
                designators[known.Designator].components.push_back(
                    TComponentPads{h, true, std::move(known.Pads), std::move(known.PadNames)});
                continue;
            }
            component.Handle = h;
            component.Exchange(cPcbFetch);
            designators[component.GetName().str()].components.push_back(TComponentPads{h, false, {}, {}});
        }
        Pcb_DestroyIterator(it);
    }
    // Each node's designator, found once (nothing is added to the table
    // from here on, so that an entry stays where it is until its last node
    // is connected and it is let go).
    using TNamed = std::unordered_map<AnsiString, TDesignator>::iterator;
    std::vector<TNamed> nodeDesignators;
    // One entry is stored for each node, even for one whose component is missing. The connecting
    // loop takes them by a running index and so must visit nets and nodes in this same order.
    for (const auto& net : Nets)
        for (const auto& node : net->Nodes) {
            auto named = designators.find(node->Component.str());
            nodeDesignators.push_back(named);
            if (named != designators.end()) ++named->second.nodesLeft;
        }
    size_t nodeAt = 0;
    TPcbPad pad;
    // Reads no more names than it needs. With pads 1, 2 and 3, asking for 2 reads the first two
    // names, asking for 1 then reads nothing, and asking for 3 reads one more. The result is null
    // once all names are read without a match.
    auto padNamed = [&](TComponentPads& r, const AnsiString& padName) -> PcbHandle {
        if (!r.read) {
            r.read = true;
            if (PcbHandle it = Pcb_CreateIterator(r.component, ePadObject, 0, NoLayer)) {
                for (PcbHandle p = Pcb_GetFirstObject(it); p; p = Pcb_GetNextObject(it)) r.pads.push_back(p);
                Pcb_DestroyIterator(it);
            }
            r.pads.shrink_to_fit();
        }
        for (size_t i = 0; i < r.names.size(); ++i)
            if (r.names[i] == padName) return r.pads[i];
        while (r.names.size() < r.pads.size()) {
            pad.Handle = r.pads[r.names.size()];
            pad.FetchRecord();
            r.names.push_back(pad.Name.str());
            if (r.names.back() == padName) return pad.Handle;
        }
        return nullptr;
    };
    for (const auto& net : Nets) {
        // A net this netlist made is the first host net of its name, the one
        // the look-up by name answers (see TOrvelNet::Commit).
        const PcbHandle hostNet = net->HostObject ? net->HostObject : FindHostNet(net->Name.str());
        for (const auto& node : net->Nodes) {
            const TNamed named = nodeDesignators[nodeAt++];
            if (named == designators.end()) continue;
            // Several components may share a designator; they are tried in the board's order, and
            // the first that has the pin gets the net.
            if (hostNet)
                for (TComponentPads& c : named->second.components)
                    if (PcbHandle found = padNamed(c, node->Pin.str())) {
                        Pcb_AddObjectToContainer(hostNet, found);
                        break;
                    }
            // The count drops even when the net or the pad was not found, or the entry would never
            // be let go. Erasing one entry leaves the iterators of the others valid.
            if (--named->second.nodesLeft == 0) designators.erase(named);
        }
    }
}

// The board's nets are read once, at the first question, and answered from the table from then on.
// As emplace does not replace an entry, the first net of a name wins. Nets made after the reading
// are known only through RememberHostNet.
PcbHandle TOrvelNetlist::HostNetNamed(const AnsiString& name) const {
    if (!hostNetsRead_) {
        hostNetsRead_ = true;
        TPcbNet net;
        PcbHandle it = Pcb_CreateIterator(BoardHandle, eNetObject, 0, NoLayer);
        if (it) {
            for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
                net.Handle = h;
                net.Exchange(cPcbFetch);
                hostNets_.emplace(net.Name.str(), h);
            }
            Pcb_DestroyIterator(it);
        }
    }
    const auto found = hostNets_.find(name);
    return found == hostNets_.end() ? nullptr : found->second;
}

void TOrvelNetlist::RememberHostNet(const AnsiString& name, PcbHandle net) {
    // Before the first reading there is nothing to keep up to date, and an entry would not spare
    // that reading.
    if (hostNetsRead_) hostNets_.emplace(name, net);
}

// Finds an instance through an index that grows with the list: only instances added since the last
// call are entered. The first of a name wins. Although const, the method changes its index and
// lastCompInst_.
const TOrvelCompInst* TOrvelNetlist::FindCompInst(const AnsiString& name) const {
    // Names match without regard to case, as SameText compares them.
    if (compInstsIndexed_ < CompInsts.size()) {
        compInstsByName_.reserve(CompInsts.size());
        firstOfName_.reserve(CompInsts.size());
    }
    for (; compInstsIndexed_ < CompInsts.size(); ++compInstsIndexed_) {
        const TOrvelCompInst* instance = CompInsts[compInstsIndexed_].get();
        firstOfName_.push_back(compInstsByName_.emplace(UpperCase(instance->Name.str()), compInstsIndexed_).second);
    }
    // The instance after the last one found, when it is the first of the
    // name, is the one the table holds for the name.
    const size_t next = lastCompInst_ + 1;
    if (next < compInstsIndexed_ && firstOfName_[next]) {
        const AnsiString& candidate = CompInsts[next]->Name.str();
        bool same = candidate.size() == name.size();
        for (size_t i = 0; same && i < name.size(); ++i) same = UpCase(candidate[i]) == UpCase(name[i]);
        if (same) {
            lastCompInst_ = next;
            return CompInsts[next].get();
        }
    }
    const auto found = compInstsByName_.find(UpperCase(name));
    if (found == compInstsByName_.end()) return nullptr;
    lastCompInst_ = found->second;
    return CompInsts[found->second].get();
}

// An unknown instance gives an empty text, the same as an instance without a reference.
AnsiString TOrvelNetlist::GetCompRef(const AnsiString& name) const {
    const TOrvelCompInst* instance = FindCompInst(name);
    return instance ? instance->CompRef.str() : AnsiString();
}

AnsiString TOrvelNetlist::GetCompValue(const AnsiString& name) const {
    const TOrvelCompInst* instance = FindCompInst(name);
    return instance ? instance->CompValue.str() : AnsiString();
}

// ---------------------------------------------------------------------------
// Layer definitions

void TOrvelLayerDef::Parse() {
    if (!BeginParse()) return;
    // The name is read before the groups because the layer number below passes it on to the
    // library.
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkAttr: ParseAttrInto(this, Attrs); return true;
            case tkFieldSetRef: FieldSetRef = ReadString(); return true;
            case tkLayerBias: {
                const AnsiString word = ReadString();
                // An unknown word, here as in the layer type below, leaves the field unchanged.
                if (SameText(word, "AutoBias")) Bias = 0;
                else if (SameText(word, "HorizBias")) Bias = 1;
                else if (SameText(word, "VertBias")) Bias = 2;
                return true;
            }
            case tkLayerNum:
                LayerNumber = ReadInteger();
                // The library learns the name already while parsing, so later records can refer to
                // the layer by it.
                if (Library) Library->SetLayerName(LayerNumber, Name.str());
                // Such a layer maps to no host layer: the definition makes nothing.
                if ((LayerNumber < 0 || LayerNumber >= cLibraryLayerCount) && LoadLog)
                    LoadLog->AddText(cYZANLogWarning,
                                     AnsiToWide("Layer " + Name.str() + " On Line " + IntToStr(Parser->LineNo) +
                                                " has the layer number " + Parser->TokenText +
                                                ", outside 0 to 999: it is not imported"));
                return true;
            case tkLayerType: {
                const AnsiString word = ReadString();
                if (SameText(word, "Signal")) LayerType = 1;
                else if (SameText(word, "Plane")) LayerType = 2;
                else if (SameText(word, "NonSignal")) LayerType = 3;
                return true;
            }
            // Both keywords fill the same field; if a layer has both, the later one stays.
            case tkNetNameRef:
            case tkPlaneNetNameRef: NetName = ReadString(); return true;
            case tkTitleSheet: TitleSheet.reset(ParseChild<TOrvelTitleSheet>(this)); return true;
            default: return false;
        }
    });
}

// ---------------------------------------------------------------------------
// The design

TOrvelPCBDesign::TOrvelPCBDesign(TOrvelObject* parent) : TOrvelDesignObject(parent) {
    Kind = okPCBDesign;
    PcbDesign = this;
    SignalLayers = NewLayerSet();
    PlaneLayers = NewLayerSet();
    // This pair is there before anything is read, and pairs from the file are added behind it.
    // CommitLayerPairs passes over a pair the board has already, so naming it again in the file
    // does no harm.
    LayerPairs.push_back({10, 11});
}

TOrvelPCBDesign::~TOrvelPCBDesign() = default;

void TOrvelPCBDesign::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkGlobalAttrs:
                ParseInner([&](int32_t inner) {
                    if (inner != tkAttr) return false;
                    ParseAttrInto(this, GlobalAttrs);
                    return true;
                });
                return true;
            case tkPcbDesignHeader: Header.reset(ParseChild<TOrvelPcbDesignHeader>(this)); return true;
            case tkLayerDef: LayerDefs.emplace_back(ParseChild<TOrvelLayerDef>(this)); return true;
            case tkMultiLayer: ParseMultiLayer(); return true;
            case tkLayerContents: LayerContents.emplace_back(ParseChild<TOrvelLayerContents>(this)); return true;
            case tkPcbPrintSettings: PrintSettings.reset(ParseChild<TOrvelPcbPrintSettings>(this)); return true;
            case tkLayerSets: LayerSets.reset(ParseChild<TOrvelLayerSets>(this)); return true;
            case tkLayersStackup: LayersStackup.reset(ParseChild<TOrvellayersStackup>(this)); return true;
            case tkLayerPairs:
                ParseInner([&](int32_t inner) {
                    if (inner != tkLayerPair) return false;
                    ParseLayerPair();
                    return true;
                });
                return true;
            default: return false;  // skipped with its log line
        }
    });
}

void TOrvelPCBDesign::ParseMultiLayer() {
    ParseInner([&](int32_t token) {
        // Two cases count as handled: a record left out for analysis and one that was parsed. A
        // null from ParsePrimitiveRecord means that the keyword is no primitive, and the group is
        // left to the caller's skipping.
        if (SkippedForAnalysis(*this, token)) return true;
        TOrvelObject* record = ParsePrimitiveRecord(this, token, true);
        if (!record) return false;
        MultiLayerObjects.emplace_back(record);
        return true;
    });
}

void TOrvelPCBDesign::ParseLayerPair() {
    // The pair's group is read to its end, so that a pair of too few or too
    // many numbers costs only itself.
    const int32_t line = Parser->LineNo;
    const int32_t level = Level;
    std::vector<int32_t> numbers;
    bool numeric = true;
    // Runs until the closing bracket takes Level below its value at the start, or the file ends.
    // Words inside nested groups are passed over. A group with 12 and 13 gives one pair; one with
    // 12 alone, or with 12 and a word, gives a warning.
    while (Reading() && Level >= level) {
        const int32_t token = NextParserToken();
        if (token == cTokenOpen) ++Level;
        else if (token == cTokenClose) --Level;
        else if (Level == level && !Parser->TokenText.empty()) {
            int32_t number = 0;
            // Once a word was no number the pair stays invalid, but the counting goes on.
            numeric = numeric && TryStrToInt(Parser->TokenText, number);
            numbers.push_back(number);
        }
    }
    if (numeric && numbers.size() == 2) {
        LayerPairs.push_back({numbers[0], numbers[1]});
    } else if (LoadLog) {
        LoadLog->AddText(cYZANLogWarning,
                         AnsiToWide("Layer pair On Line " + IntToStr(line) + " skipped: it needs two layer numbers"));
    }
}

// Upper and lower case are the same, and the first definition of a name wins.
TOrvelLayerDef* TOrvelPCBDesign::FindLayerDef(const AnsiString& name) const {
    for (const auto& definition : LayerDefs)
        if (SameText(definition->Name.str(), name)) return definition.get();
    return nullptr;
}

void TOrvelPcbDesignHeader::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkWorkspaceSize: WorkspaceSize = ReadPoint(); return true;
            case tkSolderSwell: SolderSwell = ReadCoord(); return true;
            case tkPasteSwell: PasteSwell = ReadCoord(); return true;
            case tkPlaneSwell: PlaneSwell = ReadCoord(); return true;
            case tkGridDfns: GridDfns.reset(ParseChild<TOrvelGridDfns>(this)); return true;
            case tkDesignInfo: DesignInfo.reset(ParseChild<TOrvelDesignInfo>(this)); return true;
            default: return false;
        }
    });
}

// The table is keyed by the upper-case name; its entries also hold the name as written and the
// pads. Null means that no pad of the style was registered.
const std::vector<PcbHandle>* TOrvelPCBDesign::GetPadsOfStyle(const AnsiString& style) const {
    auto it = PadsOfStyle.find(UpperCase(style));
    return it == PadsOfStyle.end() ? nullptr : &it->second.second;
}

void TOrvelPCBDesign::GetUsedPadStyles(std::vector<const TOrvelPadStyleDef*>& list) const {
    if (!Library) return;
    for (const auto& [key, entry] : PadsOfStyle)
        if (const TOrvelPadStyleDef* style = Library->FindPadStyle(entry.first)) list.push_back(style);
}

bool TOrvelPCBDesign::HasConnectRuleKey(const AnsiString& key) const {
    // Only the key asked for is converted, so the stored keys have to be in upper case already.
    const AnsiString upper = UpperCase(key);
    for (const AnsiString& k : ConnectRuleKeys)
        if (k == upper) return true;
    return false;
}

void TOrvelPCBDesign::CollectPatterns(std::vector<TOrvelObject*>& list) const {
    for (const auto& object : MultiLayerObjects)
        if (object->Kind == okPattern) list.push_back(object.get());
    for (const auto& contents : LayerContents) contents->CollectPatterns(list);
}

// Notes where an object sits for each dimension that refers to it. The slots of a dimension always
// number cDimensionRefEntries, so later readers can index them directly. An index outside them is
// ignored, and a second object for the same slot replaces the first.
void TOrvelPCBDesign::RegisterDimensionRefs(const TDimensionRefs& refs, PcbHandle object, const TOrvelPoint& location) {
    for (const auto& [id, index] : refs) {
        auto& entries = DimensionRefTable[id];
        entries.resize(cDimensionRefEntries);
        if (index < 0 || index >= cDimensionRefEntries) continue;
        entries[index] = {object, location.X, location.Y, 1, true};
    }
}

// Asking creates the slots of an unknown dimension, even when the index is out of range and the
// answer is null. FindDimensionRefs looks without creating.
TDimensionRefEntry* TOrvelPCBDesign::DimensionRefEntry(int32_t id, int32_t index) {
    auto& entries = DimensionRefTable[id];
    entries.resize(cDimensionRefEntries);
    return index < 0 || index >= cDimensionRefEntries ? nullptr : &entries[static_cast<size_t>(index)];
}

// If there are several outlines, the last one in file order is returned.
const TOrvelBoardOutlineObj* TOrvelPCBDesign::FindBoardOutline() const {
    const TOrvelBoardOutlineObj* found = nullptr;
    for (const auto& contents : LayerContents)
        for (const auto& object : contents->Objects)
            if (object->Kind == okBoardOutline) found = static_cast<const TOrvelBoardOutlineObj*>(object.get());
    return found;
}

const std::vector<TDimensionRefEntry>* TOrvelPCBDesign::FindDimensionRefs(int32_t id) const {
    const auto found = DimensionRefTable.find(id);
    return found == DimensionRefTable.end() ? nullptr : &found->second;
}

// A track has two ends, so the dimension's own points must tell which end is meant. For each
// reference the method looks for a point equal to the start or the end; which becomes 1 for the
// start and 2 for the end. A track touching no point of the dimension registers nothing.
void TOrvelPCBDesign::RegisterTrackDimensionRefs(const TDimensionRefs& refs, PcbHandle track, const TOrvelPoint& start,
                                                 const TOrvelPoint& end) {
    auto same = [](const TOrvelPoint& a, const TOrvelPoint& b) { return a.X == b.X && a.Y == b.Y; };
    for (const TOrvelDimension* dimension : Dimensions) {
        std::vector<int32_t> indices;
        for (const auto& [id, index] : refs)
            if (id == dimension->DimensionId) indices.push_back(index);
        if (indices.empty()) continue;
        const std::vector<TOrvelPoint>& points = dimension->Points;
        // The first index of this dimension steers the choice below when both ends match.
        const int32_t f = indices.front();
        for (const int32_t n : indices) {
            int32_t which = 0, matched = -1;
            bool startOn = false, endOn = false;
            for (size_t k = 0; k < points.size(); ++k) {
                if (same(points[k], start)) which = 1, matched = static_cast<int32_t>(k), startOn = true;
                if (same(points[k], end)) which = 2, matched = static_cast<int32_t>(k), endOn = true;
            }
            if (matched < 0) continue;
            if (startOn && endOn) {
                // Both ends lie on points: the pair says which one it means.
                if (n == 0) matched = f;
                else if (dimension->Style == dsBaseline) matched = n == 1 ? f : 2 * f - 1;
                else if (dimension->Style == dsDatum) matched = f + 1;
                else matched = 1;
                if (matched < 0 || matched >= static_cast<int32_t>(points.size())) continue;
                which = same(points[matched], end) ? 2 : 1;
            }
            const TOrvelPoint& point = points[matched];
            const TDimensionRefEntry entry{track, point.X, point.Y, which, true};
            auto found = DimensionRefTable.find(dimension->DimensionId);
            // The first entry of a dimension goes into its own slot n. Later ones take the first
            // free slot among the track's indices and never replace a used one: with the indices 0
            // and 1, the first pass fills slot 0 and the second finds it used and fills slot 1.
            if (found == DimensionRefTable.end()) {
                auto& entries = DimensionRefTable[dimension->DimensionId];
                entries.resize(cDimensionRefEntries);
                if (n >= 0 && n < cDimensionRefEntries) entries[n] = entry;
                continue;
            }
            for (const int32_t i : indices)
                if (i >= 0 && i < cDimensionRefEntries && !found->second[i].Used) {
                    found->second[i] = entry;
                    break;
                }
        }
    }
}

void TOrvelPCBDesign::CommitLayerDefs() {
    ComPtr<IPCB_Board> board = GetBoardInterface();
    IPCB_LayerStack* rawStack = nullptr;
    if (board) board->GetLayerStack(rawStack);
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    // A host layer several Y-ZAN layers map to is cleared once, then
    // named after each of them.
    for (const auto& definition : LayerDefs) {
        IPCB_LayerObject* rawLayer = nullptr;
        const TV7_Layer layer = Library ? Library->GetHostLayer(definition->LayerNumber) : NoLayer;
        if (stack && !IsNoLayer(layer) && SUCCEEDED(stack->LayerObject(layer, rawLayer)) && rawLayer)
            ComPtr<IPCB_LayerObject>::attach(rawLayer)->SetName(WideString());
    }
    TProgressStep progress(*this, GetLayerDefCount(), u"Exporting PCB Design", "Add LayerDef object: ");
    // Each definition's copper layer goes below the one of the definition
    // before it.
    ComPtr<IPCB_LayerObject> previous;
    for (const auto& definition : LayerDefs) {
        progress.Step("Add LayerDef object: " + (Library ? Library->GetLayerName(definition->LayerNumber) : AnsiString()));
        definition->ContainerHandle = ContainerHandle;
        // The field serves both ways: it brings in the layer to go below, and after Commit it
        // holds the layer for the next definition to follow.
        definition->LayerObject = previous;
        definition->Commit();
        previous = definition->LayerObject;
        const TV7_Layer layer = Library ? Library->GetHostLayer(definition->LayerNumber) : NoLayer;
        // Include hands back a reference that must be released. It stays null for a layer that is
        // neither signal nor internal plane.
        IPCB_LayerSet* self = nullptr;
        if (IsSignalLayer(layer)) SignalLayers->Include(layer, self);
        else if (IsInternalPlaneLayer(layer)) PlaneLayers->Include(layer, self);
        if (self) self->Release();
    }
    // From here on the signal layer set is complete, which is what SignalLayerOrderOf waits for.
    layerDefsCommitted_ = true;
    CommitLayerPairs();
}

// The order is read once and then shared. Before the layer definitions are committed, or for a set
// other than the design's own, the answer is null and the caller has to read the order itself.
const TSignalLayerOrder* TOrvelPCBDesign::SignalLayerOrderOf(IPCB_LayerSet* set) {
    if (!layerDefsCommitted_ || !set || set != SignalLayers.get()) return nullptr;
    if (!signalLayerOrder_) signalLayerOrder_ = std::make_unique<TSignalLayerOrder>(ReadSignalLayerOrder(set));
    return signalLayerOrder_.get();
}

void TOrvelPCBDesign::CommitLayerPairs() {
    ComPtr<IPCB_Board> board = GetBoardInterface();
    IPCB_MechanicalLayerPairs* raw = nullptr;
    if (!board || !Library || FAILED(board->GetMechanicalPairs(raw)) || !raw) return;
    ComPtr<IPCB_MechanicalLayerPairs> pairs = ComPtr<IPCB_MechanicalLayerPairs>::attach(raw);
    for (const TOrvelLayerPair& pair : LayerPairs) {
        const TV7_Layer first = Library->GetHostLayer(pair.First);
        const TV7_Layer second = Library->GetHostLayer(pair.Second);
        // Both layers must map to mechanical layers. A pair with an unmapped or copper layer is
        // passed over without a message.
        if (!IsMechanicalLayer(first) || !IsMechanicalLayer(second)) continue;
        // A pair the board has already (the default one named again, or a
        // board imported into twice) is not added a second time.
        bool defined = false;
        pairs->PairDefined(first, second, defined);
        int32_t index = 0;
        if (!defined) pairs->AddPair(first, second, index);
    }
}

// The order matters: layers come first because every object needs its host layer and the sets
// handed down here, and the nodes are connected only after all components and their pads are
// placed.
void TOrvelPCBDesign::Commit() {
    if (!GetBoardInterface()) return;
    CommitLayerDefs();
    const TV7_Layer multiLayer = LegacyLayerToLayer(74);
    auto commitOnAllLayers = [&](TOrvelObject& object) {
        object.HostLayer = multiLayer;
        object.SignalLayers = SignalLayers;
        object.ContainerHandle = ContainerHandle;
        object.Commit();
    };
    {
        TProgressStep progress(*this, static_cast<int32_t>(MultiLayerObjects.size()), u"Exporting PCB Design",
                               "Add Multilayer object: ");
        for (const auto& object : MultiLayerObjects) {
            progress.Step(AnsiString("Add Multilayer object: ") + OrvelKindName(object->Kind));
            // Test points are held back here and committed by the later loop over the same list.
            if (object->Kind != okTestPoint) commitOnAllLayers(*object);
        }
    }
    for (const auto& contents : LayerContents) {
        contents->ContainerHandle = ContainerHandle;
        contents->SignalLayers = SignalLayers;
        contents->PlaneLayers = PlaneLayers;
        contents->Commit();
    }
    // Test points reach the board after every other primitive.
    for (const auto& object : MultiLayerObjects)
        if (object->Kind == okTestPoint) commitOnAllLayers(*object);
    for (const auto& contents : LayerContents) contents->CommitTestPoints();
    if (!Dimensions.empty()) {
        TProgressStep progress(*this, static_cast<int32_t>(Dimensions.size()), u"Exporting PCB Design", "Add Dimensions");
        for (const auto& contents : LayerContents) contents->CommitDimensions([&] { progress.Step("Add Dimensions"); });
    }
    // ConnectNodes empties the lists inside PlacedNames; the assignment after it frees the rest,
    // since nothing in the steps below needs them.
    if (Netlist) Netlist->ConnectNodes(&PlacedNames);
    PlacedNames = TPlacedNamesList();
    if (PrintSettings) {
        PrintSettings->ContainerHandle = ContainerHandle;
        PrintSettings->Commit();
    }
    if (LayerSets) LayerSets->Commit();
    if (LayersStackup) LayersStackup->Commit();
    FinishBoard();
}

void TOrvelPCBDesign::FinishBoard() {
    ComPtr<IPCB_Board> board = GetBoardInterface();
    if (!board) return;
    bool outline = false;
    // There is no early exit, but one layer with an outline is enough to keep the keep-out layer
    // from being used.
    for (const auto& contents : LayerContents) outline |= contents->HasBoardOutline();
    // Without an outline of its own the board takes its shape from the
    // keep-out layer.
    if (!outline) board->DefineOutlineFromLayer(LegacyLayerToLayer(56));
    IPCB_LayerIterator* raw = nullptr;
    if (SUCCEEDED(board->LayerIterator(raw)) && raw) {
        ComPtr<IPCB_LayerIterator> iterator = ComPtr<IPCB_LayerIterator>::attach(raw);
        bool more = false;
        for (iterator->First(more); more; iterator->Next(more)) {
            TV7_Layer layer;
            iterator->Layer(layer);
            // Each layer is refreshed by its legacy number, since UpdateLayer does not take the
            // value the iterator gives; the whole board follows once at the end.
            board->UpdateLayer(LayerToLegacy(layer));
        }
    }
    board->UpdateAll();
}
