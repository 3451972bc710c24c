/*
 * Reads the netlist section into owned lists and then answers questions from them. The Load
 * methods take their leading strings in file order and hand the rest of the group to LoadGroup,
 * whose callback picks the fields by token. Lookups by designator or pin go through indexes that
 * are built on first use and rebuilt when the number of instances or nodes changes.
 * PlaceLibraryComponent uses an instance to load a component and give it parameters, and
 * PlaceTouchingPinLabels uses the nets to label points where pins of different components meet.
 */
#include "LintelNetlist.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include "YZANParser.h"
#include "RT_ClientServerInterface.h"

#include "LintelDesign.h"
#include "LintelGeometry.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "RT_Units.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace lintel {

namespace {

// The child is read before it enters the list, so a Load that throws leaves the list as it was and
// the child is freed. The list owns the child; the parent is passed to it as a plain pointer.
template <class T>
TOrvelObject::TKeywordResult LoadChild(TOrvelObject* parent, TOwnedList<T>& list) {
    auto child = std::make_unique<T>(parent);
    child->Load();
    list.push_back(std::move(child));
    return TOrvelObject::eChildLoaded;
}

}  // namespace

void TOrvelNode::Load() {
    // The two strings are told apart by position alone: designator first, then pin.
    RefDes = ReadString();
    PinDes = ReadString();
    LoadGroup([](int32_t) { return eUnknown; });
}

void TOrvelCompInst::Load() {
    RefDes = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkCompRef: CompRef = ReadString(); return eRead;
            case tkOriginalName: OriginalName = ReadString(); return eRead;
            case tkCompValue: CompValue = ReadString(); return eRead;
            case tkPatternName: PatternName = ReadString(); return eRead;
            case tkAttr: {
                auto attr = std::make_unique<TOrvelAttr>(this);
                // The attribute must be loaded before it can be sorted, as the choice of list
                // depends on its name. Attributes with a simulation name go to SimAttrs, so
                // GetLinkValue and PlaceLibraryComponent, which walk Attrs, don't see them.
                attr->Load();
                (IsSimParameterName(attr->Name) ? SimAttrs : Attrs).push_back(std::move(attr));
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

void TOrvelNet::Load() {
    // The cleaned name is the one used later as the key into WiresByNet, PortsByNet and SubNets.
    Name = CleanOverbarName(ReadString());
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkIsPlane: IsPlane = ReadBoolean(); return eRead;
            case tkIsVisible: IsVisible = ReadBoolean(); return eRead;
            case tkNetPlaneColor: PlaneColor = ReadString(); return eRead;
            case tkNode: return LoadChild(this, Nodes);
            case tkAttr: return LoadChild(this, Attrs);
            default: return eUnknown;
        }
    });
}

void TOrvelNetClass::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkNetNameRef: NetNames.push_back(ReadString()); return eRead;
            case tkAttr: return LoadChild(this, Attrs);
            default: return eUnknown;
        }
    });
}

void TOrvelClassToClass::Load() {
    ClassName1 = ReadString();
    ClassName2 = ReadString();
    LoadGroup([&](int32_t token) { return token == tkAttr ? LoadChild(this, Attrs) : eUnknown; });
}

void TOrvelNetlist::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkCompInst: return LoadChild(this, CompInsts);
            case tkNet: return LoadChild(this, Nets);
            case tkNetClass: return LoadChild(this, NetClasses);
            case tkClassToClassRules: return LoadChild(this, ClassToClassRules);
            case tkGlobalAttrs: {
                // Read to the group's end: each attr becomes a global attribute.
                int32_t depth = 1;
                while (depth > 0 && !ParserDone()) {
                    const int32_t t = Parser->NextToken();
                    if (t == cTokenOpen) ++depth;
                    else if (t == cTokenClose) --depth;
                    else if (t == tkAttr) {
                        auto attr = std::make_unique<TOrvelAttr>(this);
                        attr->Load();
                        GlobalAttrs.push_back(std::move(attr));
                        // The attribute's Load reads up to and including its closing token, so its
                        // opening, counted above, is taken back here. For a group with one
                        // attribute the depth goes 1, 2 at the opening, 1 after Load and 0 at the
                        // group's close.
                        --depth;
                    }
                }
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

TOrvelCompInst* TOrvelNetlist::FindCompInst(const AnsiString& refDes) const {
    // An index of the first instance of each designator (case ignored),
    // made again when instances were added since.
    if (instIndexSize_ != CompInsts.size()) {
        instIndex_.clear();
        // emplace keeps an existing entry, which makes the first instance win when a designator
        // occurs twice.
        for (const auto& inst : CompInsts) instIndex_.emplace(UpperCase(inst->RefDes), inst.get());
        instIndexSize_ = CompInsts.size();
    }
    const auto found = instIndex_.find(UpperCase(refDes));
    return found == instIndex_.end() ? nullptr : found->second;
}

AnsiString TOrvelNetlist::GetCompValue(const AnsiString& refDes) const {
    const TOrvelCompInst* inst = FindCompInst(refDes);
    // An unknown designator and an instance without a value both give an empty string, so callers
    // can't tell the two apart.
    return inst ? inst->CompValue : AnsiString();
}

AnsiString TOrvelNetlist::GetOriginalName(const AnsiString& refDes) const {
    const TOrvelCompInst* inst = FindCompInst(refDes);
    return inst ? inst->OriginalName : AnsiString();
}

TOrvelCompDef* TOrvelNetlist::GetCompDef(const AnsiString& refDes) const {
    const TOrvelCompInst* inst = FindCompInst(refDes);
    // The result is null when the designator has no instance, when no library is set, or when the
    // library doesn't find the definition.
    return inst && Library ? Library->FindCompDef(inst->CompRef) : nullptr;
}

AnsiString TOrvelNetlist::GetLinkValue(const AnsiString& refDes) const {
    // The name must be exactly "Link", case included, and the first such attribute wins. Without
    // one the answer is empty.
    if (const TOrvelCompInst* inst = FindCompInst(refDes))
        for (const auto& attr : inst->Attrs)
            if (attr->Name == "Link") return attr->Value;
    return AnsiString();
}

AnsiString TOrvelNetlist::FindNetOfPin(const AnsiString& refDes, const AnsiString& pinDes) const {
    // The nodes of all nets are counted on each call, as nets may still gain nodes after the index
    // was made. The index holds copies of the net names, so a net renamed later is still found
    // under its old name.
    size_t nodes = 0;
    for (const auto& net : Nets) nodes += net->Nodes.size();
    if (nodeIndexSize_ != nodes) {
        nodeIndex_.clear();
        // The \x01 between the two texts keeps pairs apart that would otherwise join to the same
        // key: U1 with pin 12 and U11 with pin 2 would both become U112. For a pin listed in two
        // nets, emplace keeps the first.
        for (const auto& net : Nets)
            for (const auto& node : net->Nodes) nodeIndex_.emplace(node->RefDes + '\x01' + node->PinDes, net->Name);
        nodeIndexSize_ = nodes;
    }
    const auto found = nodeIndex_.find(refDes + '\x01' + pinDes);
    return found == nodeIndex_.end() ? AnsiString() : found->second;
}

void TOrvelNetlist::PlaceLibraryComponent(const AnsiString& refDes, ComPtr<ISch_Component>& component,
                                          const AnsiString& libName) const {
    // Cleared first, so that the caller gets null whenever the function leaves early and can test
    // the pointer for success.
    component = nullptr;
    const TOrvelCompInst* inst = FindCompInst(refDes);
    if (!inst) return;
    // A given libName takes the place of the instance's original name, both for loading and as the
    // library reference.
    const AnsiString name = libName.empty() ? inst->OriginalName : libName;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    const AnsiString library = FindProjectLibraryDocument();
    ComPtr<ISch_Component> made;
    if (server && !library.empty())
        made = ComFetch<ISch_Component>([&](ISch_Component*& c) {
            return server->LoadComponentFromLibrary(AnsiToWide(library), AnsiToWide(name), c);
        });
    // A missing server, a missing library document and a component that couldn't be loaded all end
    // here with the same message.
    if (!made) {
        LogMessage(cLogError, "The schematic library for loading the current schematic document was not found. "
                              "The component " + name + " will not be loaded.");
        return;
    }
    component = made;
    OleCheck(component->SetState_LibReference(AnsiToWide(name)));
    TLocation at;
    component->GetState_Location(at);
    for (const auto& attr : inst->Attrs) {
        // These three names are matched without regard to case and get no parameter of their own.
        // A parameter that the loaded component already has keeps its library text and position.
        if (SameText(attr->Name, "RefDes") || SameText(attr->Name, "Value") || SameText(attr->Name, "Type")) continue;
        if (FindParameter(component.get(), attr->Name)) continue;
        ComPtr<ISch_BasicContainer> object = ComFetch<ISch_BasicContainer>(
            [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchParameter, 0, o); });
        ComPtr<ISch_Parameter> parameter = object ? object.as<ISch_Parameter>() : nullptr;
        if (!parameter) continue;
        OleCheck(parameter->SetState_Name(AnsiToWide(attr->Name)));
        OleCheck(parameter->SetState_Text(AnsiToWide(attr->Value)));
        OleCheck(parameter->SetState_IsHidden(!attr->IsVisible));
        // The attribute's location is an offset from the component's location, so it must be added
        // to it.
        const TLocation location{at.X + attr->Location.X, at.Y + attr->Location.Y};
        OleCheck(parameter->SetState_Location(location));
        // Degrees become quarter turns, rounded to the nearest: 270 gives 3 and 100 gives 1. Exact
        // halves go to the even number under the default rounding mode, so 45 gives 0 and 135
        // gives 2.
        int32_t turns = static_cast<int32_t>(std::nearbyint(attr->Rotation / 90.0));
        int32_t justification = attr->Justify;
        bool mirrored = attr->IsFlipped;
        // All three values are read again below, so they must pass through here before the
        // parameter is turned, justified or mirrored.
        UprightJustification(justification, turns, mirrored);
        // Masking with 3 brings the turns into 0 to 3: -90 degrees is -1 turn and becomes 3, and a
        // full 360 becomes 0 and needs no call. The location is set beforehand, so the text turns
        // about its own anchor point.
        if (turns & 3) OleCheck(parameter->RotateBy90(location, turns & 3));
        OleCheck(parameter->SetState_Justification(JustificationToHost(justification)));
        if (mirrored) OleCheck(parameter->Mirror(location));
        OleCheck(component->AddSchObject(parameter.get()));
    }
}

namespace {

// A null pin or a failed query counts as not visible, which lets callers pass the result of a
// failed cast directly.
bool IsVisiblePin(ISch_Pin* pin) {
    bool hidden = false;
    return pin && SUCCEEDED(pin->GetState_IsHidden(hidden)) && !hidden;
}

// A missing owner, an owner that is no component and a missing designator all give an empty text.
// In the touch test such pins share the same empty designator and are therefore not compared with
// one another.
AnsiString DesignatorOfOwner(ISch_Pin* pin) {
    ComPtr<ISch_BasicContainer> owner =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return pin->GetState_Container(o); });
    ComPtr<ISch_Component> component = owner ? owner.as<ISch_Component>() : nullptr;
    if (!component) return AnsiString();
    ComPtr<ISch_Designator> designator =
        ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); });
    WideString text;
    if (designator) designator->GetState_Text(text);
    return WideToAnsiString(text);
}

AnsiString PinDesignator(ISch_Pin* pin) {
    WideString text;
    pin->GetState_Designator(text);
    return WideToAnsiString(text);
}

bool PointOccupied(ISch_Document* document, TLocation point) {
    std::unique_ptr<TList> objects = GetSchChildObjects(document, MkSet({eSchNetLabel, eSchPort, eSchWire}));
    for (int32_t i = 0; i < objects->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(objects->Items(i));
        if (!object) continue;
        if (ComPtr<ISch_Wire> wire = object.as<ISch_Wire>()) {
            int32_t count = 0;
            wire->GetState_VerticesCount(count);
            for (int32_t v = 1; v <= count; ++v) {
                TLocation vertex;
                wire->GetState_Vertex(v, vertex);
                if (vertex == point) return true;
            }
        } else if (ComPtr<ISch_GraphicalObject> graphic = object.as<ISch_GraphicalObject>()) {
            TLocation at;
            graphic->GetState_Location(at);
            if (at == point) return true;
        }
    }
    return false;
}

}  // namespace

// The caller must pass a document, and touch.Sheet must be set, as its name goes into the message.
void TOrvelNetlist::AddTouchLabel(const TOrvelNet& net, const TPinsTouchInfo& touch, ISch_Document* document) const {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return;
    ComPtr<ISch_BasicContainer> object = ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchNetLabel, 0, o); });
    ComPtr<ISch_NetLabel> label = object ? object.as<ISch_NetLabel>() : nullptr;
    if (!label) return;
    const TLocation at{touch.X, touch.Y};
    OleCheck(label->SetState_Location(at));
    OleCheck(label->SetState_Text(AnsiToWide(net.Name)));
    int32_t justification = 6, turns = touch.Orientation;
    bool mirrored = false;
    UprightJustification(justification, turns, mirrored);
    OleCheck(label->SetState_Justification(JustificationToHost(justification)));
    if (turns & 3) OleCheck(label->RotateBy90(at, turns & 3));
    OleCheck(document->AddSchObject(label.get()));
    // Units beyond cUnitsInch fall back to unit 0. This affects just the positions in the message,
    // not the label.
    const TUnitKind unit = static_cast<TUnitKind>(FileUnits <= cUnitsInch ? FileUnits : 0);
    LogMessage(cLogWarning, Format("Netlabel added for net [%s], in sheet [%s] at position [%s : %s].", net.Name,
                                   CleanDocumentName(touch.Sheet->Name), CoordToUnitString(touch.X, unit),
                                   CoordToUnitString(touch.Y, unit)));
}

namespace {

// What the touch test reads of a pin, read once.
struct TPinFacts {
    // When false the remaining fields keep their defaults, as reading stops there, so they must
    // not be used.
    bool Visible = false;
    AnsiString Ref;
    // Upper-cased once here, because the touch test compares it for each candidate pair; Ref keeps
    // the spelling for the node list.
    AnsiString RefUpper;
    AnsiString Designator;
    TLocation Hot, At;
    int32_t Orientation = 0;
};

// Pins by the cells of a grid that their segment (widened by the touch
// tolerance of 100 units) covers; pins spanning very many cells are kept
// apart and compared with every pin.
class TPinGrid {
public:
    static constexpr int64_t cCell = 1000000;
    // Widening makes pins near a cell border appear on both sides of it: a point at X 999950
    // reaches from 999850 to 1000050 and so covers cells 0 and 1. With too little slack, pins that
    // touch across a border would not be compared.
    static constexpr int64_t cSlack = 100;
    // The limit holds for each axis, so a pin can enter at most 64 x 64 cells.
    static constexpr int64_t cMaxCells = 64;
    // Enters the pin in all cells of the rectangle around its segment, not just those the segment
    // crosses. This can yield extra candidates but doesn't lose one.
    void Add(size_t index, TLocation a, TLocation b) {
        int64_t x1, y1, x2, y2;
        if (!Cells(a, b, x1, y1, x2, y2)) {
            wide_.push_back(index);
            return;
        }
        for (int64_t x = x1; x <= x2; ++x)
            for (int64_t y = y1; y <= y2; ++y) cells_[Key(x, y)].push_back(index);
    }
    // The pins after first whose cells meet first's, in list order.
    std::vector<size_t> Candidates(size_t first, TLocation a, TLocation b) const {
        std::vector<size_t> out;
        int64_t x1, y1, x2, y2;
        if (!Cells(a, b, x1, y1, x2, y2)) {
            // A wide pin gets all later indexes, including hidden pins that were not added to the
            // grid, so the caller must still check visibility.
            out.reserve(count_);
            for (size_t i = first + 1; i < count_; ++i) out.push_back(i);
            return out;
        }
        for (int64_t x = x1; x <= x2; ++x)
            for (int64_t y = y1; y <= y2; ++y) {
                const auto found = cells_.find(Key(x, y));
                if (found == cells_.end()) continue;
                for (size_t i : found->second)
                    if (i > first) out.push_back(i);
            }
        // Wide pins are in no cell and have to be joined in separately, or a normal pin would miss
        // them.
        for (size_t i : wide_)
            if (i > first) out.push_back(i);
        // Two pins can share several cells, so an index may turn up more than once. Sorting
        // restores list order and unique drops the repeats; otherwise a pair would be counted, or
        // wired, twice.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    // Set by the owner of the grid before Candidates is called, as Add doesn't maintain it; left
    // at 0, a wide pin would find no candidates.
    size_t count_ = 0;

private:
    // The inner cast of y to 32 bits matters for negative cells: y = -1 becomes 0xFFFFFFFF and
    // fills the lower half, where a sign-extended value would overwrite the bits of x.
    static uint64_t Key(int64_t x, int64_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
    // Divides rounding down, where plain division would round towards zero: 999999 gives 0, -1
    // gives -1 and -1000001 gives -2. All cells thus have the same width, also around zero.
    static int64_t Cell(int64_t v) { return v >= 0 ? v / cCell : -((-v + cCell - 1) / cCell); }
    static bool Cells(TLocation a, TLocation b, int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2) {
        // Works in 64 bits, so that the slack can't overflow for coordinates near the 32-bit
        // limits.
        x1 = Cell(std::min<int64_t>(a.X, b.X) - cSlack);
        x2 = Cell(std::max<int64_t>(a.X, b.X) + cSlack);
        y1 = Cell(std::min<int64_t>(a.Y, b.Y) - cSlack);
        y2 = Cell(std::max<int64_t>(a.Y, b.Y) + cSlack);
        return x2 - x1 < cMaxCells && y2 - y1 < cMaxCells;
    }
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
    std::vector<size_t> wide_;
};

}  // namespace

// Works in two passes. The first finds the pairs: pins with the same hot spot are collected as a
// touch, and pins that meet elsewhere are wired at once. The second gives a touch a net label when
// all its pins belong to one net. The sheet's pin list is cut down to its last entry in between,
// so the list is used up by the call.
bool TOrvelNetlist::PlaceTouchingPinLabels(TOrvelSheet& sheet) const {
    std::vector<TSchObjectHandle>& pins = sheet.Pins;
    if (pins.empty()) return true;
    // Every pin read once, and placed in the grid, so that each is compared
    // only with the pins near it (in list order, as a walk of the whole list
    // after it would).
    std::vector<TPinFacts> facts(pins.size());
    TPinGrid grid;
    grid.count_ = pins.size();
    for (size_t i = 0; i < pins.size(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(pins[i]);
        ComPtr<ISch_Pin> pin = object ? object.as<ISch_Pin>() : nullptr;
        TPinFacts& f = facts[i];
        f.Visible = IsVisiblePin(pin.get());
        if (!f.Visible) continue;
        f.Ref = DesignatorOfOwner(pin.get());
        f.RefUpper = UpperCase(f.Ref);
        f.Designator = PinDesignator(pin.get());
        f.Hot = PinHotSpot(pin.get());
        pin->GetState_Location(f.At);
        pin->GetState_Orientation(f.Orientation);
        grid.Add(i, f.Hot, f.At);
    }
    std::vector<TPinsTouchInfo> touches;
    // The front of the list against every later pin; the last one stays.
    for (size_t first = 0; first + 1 < pins.size(); ++first) {
        const TPinFacts& a = facts[first];
        if (!a.Visible) continue;
        TPinsTouchInfo touch;
        touch.Sheet = &sheet;
        int32_t count = 0;
        for (size_t later : grid.Candidates(first, a.Hot, a.At)) {
            const TPinFacts& b = facts[later];
            // Equal designators mean the same component, whose own pins are not joined.
            if (!b.Visible || a.RefUpper == b.RefUpper) continue;
            if (a.Hot == b.Hot) {
                touch.X = a.Hot.X;
                touch.Y = a.Hot.Y;
                const bool horizontal = (a.Orientation % 2 == 0) && (b.Orientation % 2 == 0);
                // The value is the number of quarter turns that AddTouchLabel starts from: 1 when
                // both orientations are even, otherwise 0. With several pins at the point the last
                // one compared decides.
                touch.Orientation = horizontal ? 1 : 0;
                touch.Nodes.emplace_back(b.Ref, b.Designator);
                ++count;
            } else if (PinSegmentsTouch({a.Hot.X, a.Hot.Y}, {a.At.X, a.At.Y}, {b.Hot.X, b.Hot.Y}, {b.At.X, b.At.Y})) {
                // The hot spots differ although the pins touch, so a wire between them makes the
                // connection and no touch is recorded.
                if (ComPtr<ISch_Document> document = sheet.Document()) AddWire(a.Hot, b.Hot, document.get());
            }
        }
        if (count >= 1) {
            // The front pin goes in last. With pins A, B and C at one point the first touch holds
            // B, C, A and the next one C, B; the occupied set below keeps the second from getting
            // another label.
            touch.Nodes.emplace_back(a.Ref, a.Designator);
            touches.push_back(std::move(touch));
        }
    }
    // Done before the early return, so the list is cut down even when nothing touched. The list
    // isn't empty here, which keeps end() - 1 valid.
    pins.erase(pins.begin(), pins.end() - 1);
    ComPtr<ISch_Document> document = sheet.Document();
    if (!document || touches.empty()) return true;
    // The nets of each node (designator and pin, case ignored), in net order;
    // the points already taken by a label, port or wire vertex.
    std::unordered_map<AnsiString, std::vector<size_t>> netsOfNode;
    for (size_t n = 0; n < Nets.size(); ++n)
        for (const auto& node : Nets[n]->Nodes) {
            std::vector<size_t>& list = netsOfNode[UpperCase(node->RefDes) + "\x01" + UpperCase(node->PinDes)];
            // Nets are visited in rising order, so checking the last entry is enough to drop
            // repeats, and the list stays sorted for the binary search below.
            if (list.empty() || list.back() != n) list.push_back(n);
        }
    // Filled after the first pass, which may have added wires, so that their vertices can count as
    // taken too.
    std::unordered_set<uint64_t> occupied;
    {
        std::unique_ptr<TList> objects = GetSchChildObjects(document.get(), MkSet({eSchNetLabel, eSchPort, eSchWire}));
        for (int32_t i = 0; i < objects->Count(); ++i) {
            ComPtr<ISch_BasicContainer> object = SchObjectFromReference(objects->Items(i));
            if (!object) continue;
            if (ComPtr<ISch_Wire> wire = object.as<ISch_Wire>()) {
                int32_t count = 0;
                wire->GetState_VerticesCount(count);
                for (int32_t v = 1; v <= count; ++v) {
                    TLocation vertex;
                    wire->GetState_Vertex(v, vertex);
                    occupied.insert(TOrvelSheet::PointKey(vertex));
                }
            } else if (ComPtr<ISch_GraphicalObject> graphic = object.as<ISch_GraphicalObject>()) {
                TLocation at;
                graphic->GetState_Location(at);
                occupied.insert(TOrvelSheet::PointKey(at));
            }
        }
    }
    // Gives netsOf something lasting to refer to when a node is in no net, as it returns a
    // reference.
    static const std::vector<size_t> none;
    auto netsOf = [&](const std::pair<AnsiString, AnsiString>& node) -> const std::vector<size_t>& {
        const auto found = netsOfNode.find(UpperCase(node.first) + "\x01" + UpperCase(node.second));
        return found == netsOfNode.end() ? none : found->second;
    };
    for (const TPinsTouchInfo& touch : touches) {
        // A net shared by all pins must also be among those of the first one, so its nets are the
        // only ones to try.
        for (size_t n : netsOf(touch.Nodes.front())) {
            bool all = true;
            for (const auto& node : touch.Nodes) {
                const std::vector<size_t>& list = netsOf(node);
                all = all && std::binary_search(list.begin(), list.end(), n);
            }
            const uint64_t at = TOrvelSheet::PointKey({touch.X, touch.Y});
            // Tested anew for each net, because a label set for an earlier net takes the point;
            // one point thus gets at most one label here.
            if (!all || occupied.count(at)) continue;
            const TOrvelNet& net = *Nets[n];
            // Looks at all sheets of the design, not just this one: the net needs a wire or port
            // on some sheet, or the touch gets no label.
            bool onSheet = false;
            for (const auto& s : sheet.Design->Sheets)
                if (s->WiresByNet.count(net.Name) || s->PortsByNet.count(net.Name)) onSheet = true;
            if (!onSheet) continue;
            AddTouchLabel(net, touch, document.get());
            occupied.insert(at);
            // The net's first sub-net, when it carries no name yet, gets a
            // label of its own on its sheet.
            const auto subNet = sheet.Design->SubNets.find(net.Name);
            if (subNet == sheet.Design->SubNets.end() || subNet->second->IsLabelled) continue;
            TOrvelSheet* home = sheet.Design->FindSheetByNumber(subNet->second->SheetIndex);
            if (!home) continue;
            TLocation point;
            if (subNet->second->PlaceNetLabel(net.Name, *home, sheet.Design->DocumentOfSheet(*home).get(), point)) {
                // Set after a successful placement, so a sub-net that couldn't be labelled is
                // tried again at the net's next labelled touch.
                subNet->second->IsLabelled = true;
                const TUnitKind unit = static_cast<TUnitKind>(FileUnits <= cUnitsInch ? FileUnits : 0);
                LogMessage(cLogWarning, Format("Netlabel added for net [%s], in sheet [%s] at position [%s : %s].",
                                               net.Name, CleanDocumentName(home->Name),
                                               CoordToUnitString(point.X, unit), CoordToUnitString(point.Y, unit)));
            }
        }
    }
    return true;
}

}  // namespace lintel
