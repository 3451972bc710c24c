/*
 * Reads the netlist, header, title sheet and layer sections of a design and turns them into host
 * nets, rules, classes and planes. Work runs in two phases: Parse reads leading values by
 * position, then hands each keyword to a ParseLoop callback that fills fields and child lists, and
 * Commit later makes the host objects from them. A callback returning false leaves its group to be
 * skipped. Commit passes Container down to the children first. The nets must be in the host before
 * the design's Commit ends, since its last step hangs pads on them. The repour list and net index
 * are file-wide state, living between BeginRepourList and EndRepourList.
 */
#include "OrvelDesign.h"

#include <type_traits>
#include <unordered_map>

#include "BarbicanPcbApi.h"
#include "OrvelTokens.h"

namespace barbican {

namespace {

// Both pointers are null outside a BeginRepourList and EndRepourList pair, and the accessors below
// rely on that to tell "no index" from "name not in the index".
std::vector<PcbHandle>* gRepourList = nullptr;
std::unordered_map<std::string, PcbHandle>* gNetIndex = nullptr;

// A child group of attributes ("globalAttrs", "roomAttrMgr"): its "attr"
// groups are kept, others skipped with a report.
void ReadAttributeGroup(TOrvelObject& owner, TOrvelObjectList& list) {
    owner.GroupLoop([&](int32_t t) {
        if (t != kw::attr) return false;
        owner.ReadChild<TOrvelAttr>(list);
        return true;
    });
}

// A group of draw objects ("multiLayer", "pcbDrawObj"), read with the
// draw-object factory, without planes of layer contents.
void ReadDrawGroup(TOrvelObject& owner, TOrvelObjectList& list) {
    owner.GroupLoop([&](int32_t t) { return ReadDrawObject(owner, t, list, false); });
}

// A new rule of kind, read, with both scopes cleared; nullptr when the host
// makes none.
PcbHandle NewRule(uint8_t kind, std::unique_ptr<TPcbRuleExt>& wrapper) {
    // The rule exists in the host but is not yet on the board. The caller fills the scopes, stores
    // the wrapper, sets the rule's values and adds the handle to the board.
    PcbHandle rule = PcbApi_CreateRuleObject(kind);
    if (!rule) return nullptr;
    wrapper = std::make_unique<TPcbRuleExt>(rule);
    // Fetching first fills the wrapper with the host's own values, so the later store writes back
    // sensible data for the fields nobody sets here.
    wrapper->Exchange(cPcbFetch);
    wrapper->RuleKind = kind;
    wrapper->Scope1.Entries.clear();
    wrapper->Scope2.Entries.clear();
    return rule;
}

// Only the kind is set; the caller adds the field that goes with it. In this code 8 goes with
// ScopeName, 2 with a layer in ScopeByteA, 3 with ScopeObjectKind, and 0 stands alone.
TScopeEntry Scope(uint8_t kind) {
    TScopeEntry e;
    e.ScopeKind = kind;
    return e;
}

// These names must stay the same as those in kRules of TOrvelLayerDef::Commit. A name found only
// there would make layer rules without counting towards the board-wide minimum.
const std::initializer_list<const char*> kClearanceNames = {"PadToPadClearance",  "PadToLineClearance",
                                                            "LineToLineClearance", "ViaToPadClearance",
                                                            "ViaToLineClearance",  "ViaToViaClearance"};

// Changes ASCII letters only, whatever the locale, so "r12a" gives "R12A" and other bytes stay as
// they are. It makes the keys of the component index, on both insert and lookup.
std::string UpperText(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

}  // namespace

// An attribute without units of its own is read in the units of the file; one that names its units
// is converted by those instead, and fileUnits is then ignored.
int32_t AttributeLength(const TOrvelAttr& attribute, uint8_t fileUnits) {
    if (attribute.ConstraintUnits.empty()) return ConvertNumber(attribute.Value, fileUnits);
    return GetValueAsCoord(attribute);
}

// The vector is owned here, so a pointer taken from this call is dead after EndRepourList or the
// next BeginRepourList.
std::vector<PcbHandle>* RepourList() { return gRepourList; }
void BeginRepourList(PcbHandle board) {
    // Drops the lists of an earlier run, so calling Begin twice neither leaks them nor mixes nets
    // of two boards.
    EndRepourList();
    gRepourList = new std::vector<PcbHandle>();
    gNetIndex = new std::unordered_map<std::string, PcbHandle>();
    if (PcbHandle it = PcbApi_CreateIterator(board, okNet)) {
        // One wrapper serves the whole walk by changing its handle; each fetch then overwrites the
        // previous net's data.
        TPcbNet net(nullptr);
        for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) {
            net.Handle = h;
            // A net that cannot be fetched stays out of the index, and of two nets with one name
            // the first one walked is kept.
            if (net.Exchange(cPcbFetch) == 0) gNetIndex->emplace(net.Name, h);
        }
        PcbApi_DestroyIterator(it);
    }
}
// Deleting null does nothing, so this may run without a matching Begin. Setting the pointers back
// to null is what makes a second call harmless.
void EndRepourList() {
    delete gRepourList;
    gRepourList = nullptr;
    delete gNetIndex;
    gNetIndex = nullptr;
}
// The result tells whether an index exists, not whether the net was found. With an index, net
// becomes the handle or nullptr; without one it is left untouched and the caller has to search in
// another way.
bool IndexedHostNet(const std::string& name, PcbHandle& net) {
    if (!gNetIndex) return false;
    auto it = gNetIndex->find(name);
    net = it == gNetIndex->end() ? nullptr : it->second;
    return true;
}
void IndexHostNet(const std::string& name, PcbHandle net) {
    // Does nothing when no index is open. A name already present keeps its first handle, because
    // emplace does not overwrite.
    if (gNetIndex) gNetIndex->emplace(name, net);
}

// ---------------------------------------------------------------------------
// Netlist

void TOrvelCompInst::Parse() {
    if (!Parser) return;
    // The designator is a bare value ahead of the keyword groups, so it must be read before the
    // loop starts.
    RefDes = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::compRef: CompRef = ReadString(); return true;
            case kw::originalName: OriginalName = ReadString(); return true;
            case kw::compValue: CompValue = ReadString(); return true;
            case kw::patternName: PatternName = ReadString(); return true;
            case kw::attr: ReadChild<TOrvelAttr>(Attributes); return true;
            default: return false;
        }
    });
}

void TOrvelNode::Parse() {
    if (!Parser) return;
    // Two values told apart by position alone: the component first, then the pin. AssignPadsToNets
    // uses them as its two lookup keys.
    CompRef = ReadString();
    PinName = ReadString();
    // No group is wanted here; the loop still runs to consume the rest of the node up to its end.
    ParseLoop([](int32_t) { return false; });
}

void TOrvelNet::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::isPlane: IsPlane = ReadBoolean(); return true;
            case kw::isVisible: IsVisible = ReadBoolean(); return true;
            case kw::netPlaneColor: PlaneColor = ReadString(); return true;
            case kw::node: ReadChild<TOrvelNode>(Nodes); return true;
            case kw::attr: ReadChild<TOrvelAttr>(Attributes); return true;
            default: return false;
        }
    });
}

// Returns the first attribute that matches, or nullptr. The net keeps ownership, so the pointer
// lasts as long as the attribute list is unchanged.
const TOrvelAttr* TOrvelNet::FindAttribute(const std::string& name) const {
    for (const auto& a : Attributes)
        if (auto* attr = dynamic_cast<const TOrvelAttr*>(a.get()); attr && SameText(attr->Name, name)) return attr;
    return nullptr;
}

// Makes the host net first and then the rules its attributes ask for. If the host makes no net, no
// rules are made either.
void TOrvelNet::Commit() {
    Primitive = PcbApi_CreateObject(okNet);
    if (!Primitive) return;
    TPcbNet net(Primitive);
    net.Exchange(cPcbFetch);
    net.Name = Name.substr(0, 255);
    net.Exchange(cPcbStore);
    IndexHostNet(net.Name, Primitive);
    // These two values stand for "not given". The limits are collected over the whole loop because
    // they may come in either order but belong in one rule.
    int32_t minimum = 0, maximum = 1000000000;
    for (const auto& a : Attributes) {
        auto* attr = dynamic_cast<const TOrvelAttr*>(a.get());
        if (!attr) continue;
        if (SameText(attr->Name, "Width"))
            AddWidthRule(attr->Value);
        else if (SameText(attr->Name, "MaxNetLength"))
            maximum = ConvertNumber(attr->Value, Units);
        else if (SameText(attr->Name, "MinNetLength"))
            minimum = ConvertNumber(attr->Value, Units);
        else if (SameText(attr->Name, "ViaStyle"))
            AddViaStyleRule(attr->Value);
    }
    // With only MinNetLength 200 the rule runs from 200 to 1000000000; with only MaxNetLength 5000
    // it runs from 0 to 5000. With neither, or with just a minimum of 0, no rule is made.
    if (minimum != 0)
        AddLengthRule(minimum, maximum);
    else if (maximum != 1000000000)
        AddLengthRule(0, maximum);
    TOrvelObject::Commit();
}

// The first scope selects this net by name, and the second stays empty as NewRule left it. The
// caller still has to set the limits and add the rule to the board.
PcbHandle TOrvelNet::NewNetRule(uint8_t kind) {
    std::unique_ptr<TPcbRuleExt> rule;
    PcbHandle h = NewRule(kind, rule);
    if (!h) return nullptr;
    TScopeEntry e = Scope(8);
    e.ScopeName = Name;
    rule->Scope1.Entries.push_back(e);
    rule->Exchange(cPcbStore);
    return h;
}

void TOrvelNet::AddWidthRule(const std::string& text) {
    PcbHandle rule = NewNetRule(2);
    if (!rule) return;
    // The one width given fills all three values of the rule, which pins tracks of this net to
    // exactly that width.
    int32_t w = ConvertNumber(text, Units), w2 = w, w3 = w;
    if (auto f = BARBICAN_PCB(QueryRuleMaxMinWidthConstraintExt)) f(cPcbStore, rule, &w, &w2, &w3);
    PcbApi_AddObjectToContainer(Board, rule);
}

void TOrvelNet::AddLengthRule(int32_t minimum, int32_t maximum) {
    PcbHandle rule = NewNetRule(3);
    if (!rule) return;
    // The maximum goes before the minimum in this call, the reverse of the order of this method's
    // own parameters.
    if (auto f = BARBICAN_PCB(QueryRuleMaxMinLengthConstraint)) f(cPcbStore, rule, &maximum, &minimum);
    PcbApi_AddObjectToContainer(Board, rule);
}

void TOrvelNet::AddViaStyleRule(const std::string& styleName) {
    // A rule whose style is missing would be made and never added: none is
    // made, and the report says so.
    TOrvelLibrary* library = Lib();
    // Having no library at all counts as a missing style and takes the same way out with a
    // warning.
    const TOrvelViaStyleDef* style = library ? library->FindViaStyle(styleName) : nullptr;
    if (!style) {
        Warn("Via Style Rule Of Net " + Name + " Skipped: Via Style " + styleName + " Not Found");
        return;
    }
    PcbHandle rule = NewNetRule(11);
    if (!rule) return;
    // The via width is the smallest non-zero mean of width and height over the style's shapes,
    // with 0 meaning none found yet. Shapes of 60 x 60, 40 x 50 and 0 x 0 give 60, 45 and 0, so
    // width ends as 45.
    int32_t hole = style->HoleDiam, width = 0;
    for (const auto& shape : style->Shapes) {
        // The sum is made in 64 bits, since two large 32-bit sizes could overflow before the
        // division.
        const auto c = static_cast<int32_t>((static_cast<int64_t>(shape->ShapeWidth) + shape->ShapeHeight) / 2);
        if (c != 0 && (width == 0 || c < width)) width = c;
    }
    // The hole and the width are each passed three times, so the rule allows one via size only.
    int32_t h2 = hole, h3 = hole, w2 = width, w3 = width;
    if (auto f = BARBICAN_PCB(QueryRuleRoutingViaStyleRuleExt)) f(cPcbStore, rule, &hole, &h2, &h3, &width, &w2, &w3);
    PcbApi_AddObjectToContainer(Board, rule);
}

void TOrvelNetClass::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            // Members are kept as plain names, so a class can be read whether or not its nets have
            // been read yet.
            case kw::netNameRef: Members.push_back(ReadString()); return true;
            case kw::attr: ReadChild<TOrvelAttr>(Attributes); return true;
            default: return false;
        }
    });
}

void TOrvelNetClass::Commit() {
    Primitive = PcbApi_CreateClassObject(0);
    if (!Primitive) return;
    TPCBObjectClass cls(Primitive);
    cls.Exchange(cPcbFetch);
    cls.Name = Name.substr(0, 255);
    cls.Members = Members;
    cls.MemberKind = 0;
    cls.Exchange(cPcbStore);
    TOrvelObject::Commit();
}

void TOrvelClassToClass::Parse() {
    // Names are counted rather than tested for being empty, so a blank first name still takes the
    // first place and the next one goes to SecondClass.
    int count = 0;
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::netClassNameRef:
                ++count;
                if (count == 1)
                    FirstClass = ReadString();
                else if (count == 2)
                    SecondClass = ReadString();
                else {
                    if (Report) Report->AddLoadWarning(0, "");
                    // This callback reports the group as handled, so it has to step over the
                    // surplus name itself.
                    SkipGroup();
                }
                return true;
            case kw::attr: ReadChild<TOrvelAttr>(Attributes); return true;
            default: return false;
        }
    });
}

void TOrvelNetlist::Parse() {
    if (!Parser) return;
    Name = ReadString();
    // Set before the loop, so that it is already in place while the child objects are made and
    // read.
    Netlist = this;
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::globalAttrs: ReadAttributeGroup(*this, GlobalAttrs); return true;
            case kw::compInst: {
                const TOrvelCompInst* c = ReadChild<TOrvelCompInst>(CompInsts);
                // The designator is known only once ReadChild has returned, and the new entry is
                // then the last in the list. The index holds positions, and a repeated designator
                // keeps pointing at its first component.
                compIndex_.emplace(UpperText(c->RefDes), CompInsts.size() - 1);
                return true;
            }
            case kw::net: ReadChild<TOrvelNet>(Nets); return true;
            case kw::netClass: ReadChild<TOrvelNetClass>(NetClasses); return true;
            case kw::classToClass: ReadChild<TOrvelClassToClass>(ClassToClass); return true;
            default: return false;
        }
    });
}

const TOrvelCompInst* TOrvelNetlist::FindCompInst(const std::string& refDes) const {
    // The key is raised to upper case as it was on insert, so "u1" finds a component read as "U1".
    auto it = compIndex_.find(UpperText(refDes));
    return it == compIndex_.end() ? nullptr : CompInsts[it->second].get();
}
std::string TOrvelNetlist::GetCompRef(const std::string& refDes) const {
    const TOrvelCompInst* c = FindCompInst(refDes);
    // An empty result can mean an unknown designator or a component whose reference is blank;
    // callers who must tell them apart need FindCompInst.
    return c ? c->CompRef : std::string();
}
std::string TOrvelNetlist::GetCompValue(const std::string& refDes) const {
    const TOrvelCompInst* c = FindCompInst(refDes);
    return c ? c->CompValue : std::string();
}

// Global hole rules come first, then the nets, then the classes, so the nets a class names have
// been made before the class that lists them.
void TOrvelNetlist::Commit() {
    for (const auto& a : GlobalAttrs) {
        auto* attr = dynamic_cast<const TOrvelAttr*>(a.get());
        if (!attr || !SameText(attr->Name, "HoleToHoleClearance")) continue;
        std::unique_ptr<TPcbRuleExt> rule;
        PcbHandle h = NewRule(0, rule);
        if (!h) continue;
        TScopeEntry e = Scope(3);
        e.ScopeObjectKind = 20;
        // The same entry goes into both scopes, so the gap holds between two objects of that one
        // kind.
        rule->Scope1.Entries.push_back(e);
        rule->Scope2.Entries.push_back(e);
        rule->Exchange(cPcbStore);
        int32_t gap = AttributeLength(*attr, Units);
        if (auto f = BARBICAN_PCB(QueryRuleClearanceConstraint)) f(cPcbStore, h, &gap);
        PcbApi_AddObjectToContainer(Board, h);
    }
    for (auto& net : Nets) {
        net->Container = Container;
        net->Commit();
    }
    for (auto& cls : NetClasses) {
        cls->Container = Container;
        cls->Commit();
    }
}

// ---------------------------------------------------------------------------
// Design header and title sheets

void TOrvelBorder::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::isVisible: IsVisible = ReadBoolean(); return true;
            case kw::height: Height = ReadCoord(); return true;
            case kw::width: Width = ReadCoord(); return true;
            case kw::offset: ReadPoint(Offset.X, Offset.Y); return true;
            default: return false;
        }
    });
}

// "horizontalZones" and "verticalZones": a count, then the numbering in
// the rest of their group.
void TOrvelZones::ReadZoneRow(TZoneRow& row) {
    // The count is a bare value ahead of the groups and must be taken before GroupLoop looks for
    // keywords.
    row.Count = ReadInteger();
    GroupLoop([&](int32_t t) {
        if (t == kw::numDirection)
            row.NumDirection = static_cast<uint8_t>(WordCode({"Ascending", "Descending"}, 0, 0));
        else if (t == kw::numType)
            row.NumType = static_cast<uint8_t>(WordCode({"Alphabetic", "Numeric"}, 0, 0));
        else
            return false;
        return true;
    });
}

void TOrvelZones::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::isVisible: IsVisible = ReadBoolean(); return true;
            case kw::textStyleRef: TextStyle = ReadString(); return true;
            case kw::horizontalZones: ReadZoneRow(Horizontal); return true;
            case kw::verticalZones: ReadZoneRow(Vertical); return true;
            default: return false;
        }
    });
}

void TOrvelTitleSheet::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::titleSheetNameDef: Name = ReadString(); return true;
            case kw::titleSheetScale: Scale = ReadFloat(); return true;
            case kw::isVisible: IsVisible = ReadBoolean(); return true;
            case kw::offset: ReadPoint(Offset.X, Offset.Y); return true;
            case kw::border:
                ReadSingle(Border);
                return true;
            case kw::zones:
                ReadSingle(Zones);
                return true;
            case kw::pcbDrawObj: ReadDrawGroup(*this, DrawObjects); return true;
            // Schematic drawings make nothing: their groups are skipped (and
            // reported) by this loop.
            case kw::schDrawObj: return true;
            default: return false;
        }
    });
}

void TOrvelGridDfns::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            // A "pt" lands in Origin whether it stands alone or inside "relOrigin"; if several
            // come, the last one counts.
            case kw::pt: ReadPoint(Origin.X, Origin.Y); return true;
            case kw::relOrigin: return true;  // its "pt" is read by this loop
            case kw::grid: Grids.push_back(ReadString()); return true;
            default: return false;
        }
    });
}

void TOrvelFieldDef::Parse() {
    // Each value is optional, but they are told apart by position: a lone value is always the
    // name. A missing one leaves the field at its default.
    if (ValueFollows(*this)) Name = ReadString();
    if (ValueFollows(*this)) Value = ReadString();
}

void TOrvelNoteDef::Parse() {
    // The order is number, text, shape. There is no ParseLoop here, because the loop of the
    // enclosing field set deals with the closing bracket.
    if (ValueFollows(*this)) Number = ReadInteger();
    if (ValueFollows(*this)) Text = ReadString();
    if (ValueFollows(*this)) Shape = static_cast<uint8_t>(WordCode({"box", "circle", "triangle", "none"}, 0, 3));
}

void TOrvelFieldSet::Parse() {
    if (!Parser) return;
    Name = ReadString();
    // The entries read their values only; this loop counts their brackets.
    auto read = [&](auto& list) {
        using T = typename std::remove_reference_t<decltype(list)>::value_type::element_type;
        auto child = std::make_unique<T>(this);
        child->Parse();
        list.push_back(std::move(child));
    };
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::fieldDef: read(Fields); return true;
            case kw::noteDef: read(Notes); return true;
            case kw::revisionNoteDef: read(RevisionNotes); return true;
            default: return false;
        }
    });
}

void TOrvelDesignInfo::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::designTitle: Title = ReadString(); return true;
            case kw::designAuthor: Author = ReadString(); return true;
            case kw::designDate: Date = ReadString(); return true;
            case kw::designTime: Time = ReadString(); return true;
            case kw::designRevision: Revision = ReadString(); return true;
            case kw::fieldSet: ReadChild<TOrvelFieldSet>(FieldSets); return true;
            default: return false;
        }
    });
}

void TOrvelPcbDesignHeader::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::workspaceSize: ReadPoint(WorkspaceSize.X, WorkspaceSize.Y); return true;
            case kw::gridDfns:
                ReadSingle(GridDfns);
                return true;
            case kw::designInfo:
                ReadSingle(DesignInfo);
                return true;
            case kw::solderSwell: SolderSwell = ReadCoord(); return true;
            case kw::pasteSwell: PasteSwell = ReadCoord(); return true;
            case kw::planeSwell: PlaneSwell = ReadCoord(); return true;
            default: return false;
        }
    });
}

// ---------------------------------------------------------------------------
// Design

void TOrvelLayerDef::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::layerNum:
                LayerNumber = ReadInteger();
                if (TOrvelLibrary* library = Lib()) {
                    // The host layer already assigned to this number is passed back in, so the
                    // call records the name without choosing a new host layer. A false result
                    // becomes the out-of-range warning.
                    if (!library->SetLayer(LayerNumber, Name, library->GetHostLayer(LayerNumber)) && Report)
                        Report->AddLoadWarning(4, "Layer Number " + std::to_string(LayerNumber) +
                                                      " Is Out Of Range, Its Objects Are Not Imported");
                }
                return true;
            case kw::layerType:
                // Commit treats code 2 as a plane, so the order of these words and the numbers
                // after them must not change on their own.
                LayerType = static_cast<uint8_t>(WordCode({"Signal", "Plane", "NonSignal"}, 1, 0));
                return true;
            case kw::layerBias:
                LayerBias = static_cast<uint8_t>(WordCode({"AutoBias", "HorizBias", "VertBias"}, 0, 0));
                return true;
            case kw::netNameRef:
            // Both keywords fill the same field, which Commit uses only for a plane layer.
            case kw::planeNetNameRef: NetName = ReadString(); return true;
            case kw::fieldSetRef: FieldSetRef = ReadString(); return true;
            case kw::titleSheet:
                ReadSingle(TitleSheet);
                return true;
            case kw::attr: ReadChild<TOrvelAttr>(Attributes); return true;
            default: return false;
        }
    });
}

void TOrvelLayerDef::Commit() {
    TOrvelLibrary* library = Lib();
    // Host layer 0 means the layer is not imported; it then gets neither a plane nor clearance
    // rules.
    const TLayer host = library ? library->GetHostLayer(LayerNumber) : 0;
    if (LayerType == 2 && host != 0) {
        TInternalPlane plane(Board, host);
        plane.Exchange(cPcbFetch);
        // A plane without a net reads as the host's own "(No Net)".
        plane.NetName = NetName.empty() ? std::string("(No Net)") : NetName.substr(0, 255);
        plane.Exchange(cPcbStore);
    }
    // Each name is tied to the object kinds of its two scopes: 4 for pads, 2 for lines, 16 for
    // vias, in the order the name gives them.
    static const struct {
        const char* name;
        uint8_t kind1, kind2;
    } kRules[] = {{"PadToPadClearance", 4, 4},  {"PadToLineClearance", 4, 2}, {"LineToLineClearance", 2, 2},
                  {"ViaToPadClearance", 16, 4}, {"ViaToLineClearance", 16, 2}, {"ViaToViaClearance", 16, 16}};
    for (const auto& a : Attributes) {
        auto* attr = dynamic_cast<const TOrvelAttr*>(a.get());
        if (!attr) continue;
        for (const auto& r : kRules)
            if (SameText(attr->Name, r.name)) AddClearanceRule(r.kind1, r.kind2, *attr);
    }
}

void TOrvelLayerDef::AddClearanceRule(uint8_t kind1, uint8_t kind2, const TOrvelAttr& attribute) {
    // With gaps of 8 on one layer and 12 on another, the board-wide minimum is 8. The first layer
    // then needs no rule and the second gets its own rule of 12.
    const int32_t gap = AttributeLength(attribute, Units);
    if (gap == MinClearance) return;  // the board-wide rule covers it
    TOrvelLibrary* library = Lib();
    const TLayer host = library ? library->GetHostLayer(LayerNumber) : 0;
    if (host == 0) return;  // a layer that is not imported has no rules
    std::unique_ptr<TPcbRuleExt> rule;
    PcbHandle h = NewRule(0, rule);
    if (!h) return;
    // Each scope combines this layer with one object kind. For ViaToPadClearance the first scope
    // holds the layer and 16, the second the layer and 4.
    for (TPcbScope* scope : {&rule->Scope1, &rule->Scope2}) {
        TScopeEntry layer = Scope(2);
        layer.ScopeByteA = host;
        TScopeEntry kind = Scope(3);
        kind.ScopeObjectKind = scope == &rule->Scope1 ? kind1 : kind2;
        scope->Entries = {layer, kind};
    }
    rule->Exchange(cPcbStore);
    int32_t value = gap;
    if (auto f = BARBICAN_PCB(QueryRuleClearanceConstraint)) f(cPcbStore, h, &value);
    PcbApi_AddObjectToContainer(Board, h);
}

TOrvelPCBDesign::~TOrvelPCBDesign() = default;

void TOrvelPCBDesign::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pcbDesignHeader:
                ReadSingle(Header);
                return true;
            case kw::globalAttrs: ReadAttributeGroup(*this, GlobalAttrs); return true;
            case kw::layerDef: {
                // The attributes are complete only after ReadChild returns, so the clearances are
                // gathered here and not inside the layer definition.
                TOrvelLayerDef* def = ReadChild<TOrvelLayerDef>(LayerDefs);
                for (const auto& a : def->Attributes) {
                    auto* attr = dynamic_cast<const TOrvelAttr*>(a.get());
                    if (!attr) continue;
                    bool clearance = false;
                    for (const char* n : kClearanceNames) clearance |= SameText(attr->Name, n);
                    if (!clearance) continue;
                    const int32_t v = AttributeLength(*attr, Units);
                    // Keeps a running minimum over all layers: gaps of 12, 8 and 10 leave 8.
                    // ClearanceRead makes the first value count whatever MinClearance held before.
                    if (!ClearanceRead || v < MinClearance) MinClearance = v;
                    ClearanceRead = true;
                }
                return true;
            }
            case kw::layerContents: ReadChild<TOrvelLayerContents>(LayerContents); return true;
            case kw::multiLayer: ReadDrawGroup(*this, MultiLayer); return true;
            default: return false;
        }
    });
}

// Puts the smallest layer clearance into the host's board-wide rule, or makes such a rule when the
// board has none.
void TOrvelPCBDesign::SetDefaultClearance() {
    // Without a clearance attribute the host's own default rule stays as it is.
    if (!ClearanceRead) return;
    PcbHandle found = nullptr;
    if (PcbHandle it = PcbApi_CreateIterator(Board, okRule)) {
        for (PcbHandle h = PcbApi_GetFirstObject(it); h && !found; h = PcbApi_GetNextObject(it)) {
            TPcbRuleExt rule(h);
            if (rule.Exchange(cPcbFetch) != 0 || rule.RuleKind != 0) continue;
            const auto& s1 = rule.Scope1.Entries;
            const auto& s2 = rule.Scope2.Entries;
            // Only a rule with unrestricted scopes qualifies; an empty second scope counts as
            // unrestricted. Rules limited to a net, layer or object kind are passed over and keep
            // their gaps.
            if (s1.size() == 1 && s1[0].ScopeKind == 0 && s2.size() <= 1 && (s2.empty() || s2[0].ScopeKind == 0))
                found = h;
        }
        PcbApi_DestroyIterator(it);
    }
    int32_t gap = MinClearance;
    auto setGap = BARBICAN_PCB(QueryRuleClearanceConstraint);
    if (found) {
        // The rule is already on the board, so only its gap changes and it must not be added a
        // second time.
        if (setGap) setGap(cPcbStore, found, &gap);
        return;
    }
    std::unique_ptr<TPcbRuleExt> rule;
    PcbHandle h = NewRule(0, rule);
    if (!h) return;
    rule->Scope1.Entries = {Scope(0)};
    rule->Scope2.Entries = {Scope(0)};
    rule->Exchange(cPcbStore);
    if (setGap) setGap(cPcbStore, h, &gap);
    PcbApi_AddObjectToContainer(Board, h);
}

void TOrvelPCBDesign::Commit() {
    SetDefaultClearance();
    for (auto& def : LayerDefs) {
        // Each layer needs the final minimum, known only after all layers are read, to leave out
        // rules equal to it. INT32_MIN is a value no real gap will equal.
        def->MinClearance = ClearanceRead ? MinClearance : INT32_MIN;
        def->Container = Container;
        def->Commit();
    }
    for (auto& object : MultiLayer) {
        // The group itself implies the layer, so it is set on each object before that object is
        // committed.
        object->Layer = eMultiLayer;
        object->Container = Container;
        object->Commit();
    }
    for (auto& contents : LayerContents) {
        contents->Container = Container;
        contents->Commit();
    }
    // Has to come last, because it walks the components and pads on the board, including those the
    // steps above have placed.
    AssignPadsToNets();
}

void TOrvelPCBDesign::AssignPadsToNets() {
    auto* netlist = dynamic_cast<TOrvelNetlist*>(Netlist);
    if (!netlist) return;
    // The pads by designator and pin, as FindHostPad finds them (the first
    // component of a designator, its first pad of a name), walked once.
    std::unordered_map<std::string, std::unordered_map<std::string, PcbHandle>> pads;
    if (PcbHandle components = PcbApi_CreateIterator(Board, okComponent)) {
        TPcbComponent component(nullptr);
        TPcbText designator(nullptr);
        TPcbPad pad(nullptr);
        for (PcbHandle c = PcbApi_GetFirstObject(components); c; c = PcbApi_GetNextObject(components)) {
            component.Handle = c;
            component.Exchange(cPcbFetch);
            // A component without a name text has no designator that a netlist node could refer
            // to.
            if (!component.NameText) continue;
            designator.Handle = component.NameText;
            designator.Exchange(cPcbFetch);
            // A designator seen before is not added again, so the pads of a second component with
            // the same name are never walked.
            auto [entry, added] = pads.try_emplace(designator.Text);
            if (!added) continue;
            if (PcbHandle it = PcbApi_CreateIterator(c, okPad)) {
                for (PcbHandle p = PcbApi_GetFirstObject(it); p; p = PcbApi_GetNextObject(it)) {
                    pad.Handle = p;
                    pad.Exchange(cPcbFetch);
                    // Emplace keeps the first pad when a component has several of one name; the
                    // later ones are not put on the net from here.
                    entry->second.emplace(pad.Name, p);
                }
                PcbApi_DestroyIterator(it);
            }
        }
        PcbApi_DestroyIterator(components);
    }
    // A node with component U1 and pin 3 looks up "U1", then "3" among its pads, and adds that pad
    // to the host net. Nets, components or pins that are not found are passed over without a
    // report.
    for (const auto& net : netlist->Nets) {
        PcbHandle host = FindHostNet(net->Name);
        if (!host) continue;
        for (const auto& node : net->Nodes) {
            auto c = pads.find(node->CompRef);
            if (c == pads.end()) continue;
            auto p = c->second.find(node->PinName);
            if (p != c->second.end()) PcbApi_AddObjectToContainer(host, p->second);
        }
    }
}

}  // namespace barbican
