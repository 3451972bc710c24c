/*
 * Holds a parsed symbol and turns it into schematic host objects: a component, a sheet template or
 * a sheet symbol. AddChild sorts the parsed records into attributes, pins and graphics, and the
 * builders later read those lists. A build parses the pin swaps, then translates pins, hidden pins
 * and one copy of the graphics per part, and adds the results to a component together with its
 * texts. PinSwaps and HiddenPinNumbers carry state between these steps, so they must be set up
 * before the pins are translated. Symbols with a matching HETERO value can be merged into one
 * component, either as consecutive parts or as alternative views.
 */
#include "DxSymbol.h"

#include "AsciiWriter.h"
#include "DxDesignerImporterOption.h"
#include "DxTranslateUtils.h"
#include "RT_ClientServerInterface.h"
#include "StringTokenizer.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"

namespace {

// Beyond this a PARTS value is damaged: every part carries a copy of the
// graphics.
constexpr int32_t kMaxParts = 1024;

// Checks as well as converts: a null object and one without the graphical interface both end in
// the assertion, so callers use the result without testing it.
ComPtr<ISch_GraphicalObject> Graphical(const ComPtr<ISch_BasicContainer>& object) {
    ComPtr<ISch_GraphicalObject> g = object ? object.as<ISch_GraphicalObject>() : ComPtr<ISch_GraphicalObject>();
    Assert(g != nullptr, "a symbol graphic is no graphical host object");
    return g;
}

ComPtr<ISch_Component> NewComponent() {
    ComPtr<ISch_Component> component = NewSchObject<ISch_Component>(eSchComponent);
    Assert(component != nullptr, "the schematic server made no component");
    return component;
}

void AddAllTo(ISch_BasicContainer* container, const TDxHostObjects& objects) {
    for (const auto& o : objects) OleCheck(container->AddSchObject(o.get()));
}

// Runs once all pins, graphics and texts are in the component. BuildGroup does not call it;
// BuildHeteroComponent does so after the group has been put together.
void FinishComponent(ISch_Component* component) {
    OleCheck(component->UpdatePart());
    OleCheck(component->CompletePart());
}

// Hides both texts in any case, but empties them only when clearTexts is set. A component lacking
// either object is accepted, and the missing one is skipped.
void HideDesignatorAndComment(ISch_Component* component, bool clearTexts) {
    ComPtr<ISch_Designator> designator =
        ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); });
    ComPtr<ISch_Parameter> comment =
        ComFetch<ISch_Parameter>([&](ISch_Parameter*& c) { return component->GetState_SchComment(c); });
    // The cast gives both list entries the same pointer type, so one loop can serve the designator
    // and the comment.
    for (ISch_Parameter* p : {static_cast<ISch_Parameter*>(designator.get()), comment.get()}) {
        if (!p) continue;
        OleCheck(p->SetState_IsHidden(true));
        if (clearTexts) OleCheck(p->SetState_Text(WideString()));
    }
}

// Makes a pin at y = 0 that belongs to part 0. BuildGroup renumbers only parts above 0, so such a
// pin keeps its owner when symbols are merged.
ComPtr<ISch_Pin> NewHiddenPin(const AnsiString& designator, const AnsiString& name, int32_t x, int32_t electrical) {
    ComPtr<ISch_Pin> pin = NewSchObject<ISch_Pin>(eSchPin);
    Assert(pin != nullptr, "the schematic server made no pin");
    OleCheck(pin->SetState_Designator(AnsiToWide(designator)));
    OleCheck(pin->SetState_Name(AnsiToWide(name)));
    OleCheck(pin->SetState_Location({x, 0}));
    OleCheck(pin->SetState_IsHidden(true));
    OleCheck(pin->SetState_Orientation(3));
    OleCheck(pin->SetState_OwnerPartId(0));
    OleCheck(pin->SetState_Electrical(electrical));
    return pin;
}

}  // namespace

// ---------------------------------------------------------------------------
// The tree

bool TDxSymbol::AddChild(TDxObject* object) {
    // The base class gets the first chance, and only records it declines are sorted here. Whatever
    // is neither a loose attribute nor a pin lands in Graphics, and TranslateGraphics later
    // requires everything made from that list to be a graphical object.
    if (TDxFileHeader::AddChild(object)) return true;
    switch (object->GetKind()) {
        case dxUnattachedAttribute: AddAttribute(object); break;
        case dxSymbolPin: Pins.emplace_back(static_cast<TDxSymbolPin*>(object)); break;
        default: Graphics.emplace_back(object); break;
    }
    return true;
}

void TDxSymbol::Write(TAsciiWriter& writer) const {
    WriteBase(writer);
    WriteDxList(writer, "pin_list", Pins);
    WriteDxList(writer, "graphic_list", Graphics);
}

bool TDxSymbol::Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    return BuildComponentInto(hostObjects, ini, nullptr);
}

// The centre is given relative to the first corner of the extent. With that corner at (100, 50), a
// centre of (10, 0) becomes (110, 50). The sum is worked out once, before anything is scaled, so
// the base object, pins and graphics all use the same point.
void TDxSymbol::Scale(const TPoint2D& centre, double factor) {
    TPoint2D c = centre;
    if (const TDxExtent* extent = ExtentRecord()) c = {c.X + extent->First.X, c.Y + extent->First.Y};
    TDxObject::Scale(c, factor);
    for (const auto& p : Pins) p->Scale(c, factor);
    for (const auto& g : Graphics) g->Scale(c, factor);
}

// ---------------------------------------------------------------------------
// Classification

int32_t TDxSymbol::GetSymbolKind() const {
    const TDxDocInfo* info = DocInfoRecord();
    if (!info) return dxOrdinarySymbol;
    switch (info->DocumentKind) {
        case 0: return dxModuleSymbol;
        case 3: return dxAnnotationSymbol;
        case 4: return dxPowerSymbol;
        default: return dxOrdinarySymbol;
    }
}

// Only the presence of one of these attributes counts; its value is not looked at.
bool TDxSymbol::IsPortSymbol() const { return HasAttribute("IN") || HasAttribute("OUT") || HasAttribute("BI"); }

// There are two ways to qualify: a module symbol whose LEVEL is NC, or a symbol of whatever kind
// whose NETNAME is NC. Both comparisons are case-sensitive.
bool TDxSymbol::IsNoConnectSymbol() const {
    AnsiString value;
    if (IsModuleSymbol() && GetAttributeValue("LEVEL", value) && value == "NC") return true;
    return GetAttributeValue("NETNAME", value) && value == "NC";
}

bool TDxSymbol::IsRipper() const {
    AnsiString value;
    return GetAttributeValue("SYMTYPE", value) && value == "RIPPER";
}

// The result lies between 1 and kMaxParts, so callers can loop over it or allocate by it without a
// check. "4" gives 4 and "1024" gives 1024, while a missing value, "abc", "0" and "1025" all give
// 1.
int32_t TDxSymbol::GetPartCount() const {
    AnsiString value;
    int32_t parts = 1;
    if (!GetAttributeValue("PARTS", value) || !TryStrToInt(value, parts) || parts < 1 || parts > kMaxParts) return 1;
    return parts;
}

void TDxSymbol::GetPinNames(TStrings& list) const {
    for (const auto& p : Pins) list.Add(p->GetPortName());
}

// ---------------------------------------------------------------------------
// Heterogeneous groups

AnsiString TDxSymbol::GetHeteroValue() const {
    AnsiString value;
    GetAttributeValue("HETERO", value);
    return value;
}

// Cuts out the text before the first comma and the text between the first and second commas;
// anything after that is ignored. "A,(B),C" gives "A" and "(B)". Without a comma, first gets the
// whole value, both is false and second is left as the caller passed it.
void TDxSymbol::HeteroPieces(AnsiString& first, AnsiString& second, bool& both) const {
    const AnsiString value = GetHeteroValue();
    const size_t comma = value.find(',');
    both = comma != AnsiString::npos;
    first = Trim(value.substr(0, comma));
    if (both) {
        const AnsiString rest = value.substr(comma + 1);
        second = Trim(rest.substr(0, rest.find(',')));
    }
}

// The kind depends on which of the first two pieces opens with a parenthesis: "A,B" is 1, "A,(B)"
// is 2, "(A),(B)" is 3 and "(A),B" is 4. A value without a comma, which includes an empty one, is
// 0. IsHetero accepts 1 to 3, and BuildHeteroComponent picks the layout from the same numbers.
int32_t TDxSymbol::GetHeteroKind() const {
    AnsiString first, second;
    bool both = false;
    HeteroPieces(first, second, both);
    if (!both) return 0;
    const bool a = !first.empty() && first[0] == '(';
    const bool b = !second.empty() && second[0] == '(';
    if (!a) return b ? 2 : 1;
    return b ? 3 : 4;
}

bool TDxSymbol::IsHetero() const {
    const int32_t kind = GetHeteroKind();
    return kind >= 1 && kind <= 3;
}

// The whole HETERO values are compared, not just the group names, so two symbols whose values
// merely start with the same name are not grouped. Both symbols must already have passed IsHetero.
bool TDxSymbol::SameHeteroGroup(const TDxSymbol& other) const {
    Assert(IsHetero() && other.IsHetero(), "a heterogeneous group of symbols that are not heterogeneous");
    return GetHeteroValue() == other.GetHeteroValue();
}

AnsiString TDxSymbol::GetHeteroGroupName() const {
    TStringList pieces;
    SplitString(GetHeteroValue(), ",()", pieces);
    return pieces.Count() ? Trim(pieces.Strings(0)) : AnsiString();
}

// Only kind 2 needs equal part counts, because its members become views of the same parts.
// BuildGroup asserts this condition, so calling this first lets a caller turn down a group without
// running into the assertion.
bool TDxSymbol::CheckHeteroPartCounts(const std::vector<TDxSymbol*>& group) const {
    if (GetHeteroKind() != 2) return true;
    for (const TDxSymbol* s : group)
        if (s->GetPartCount() != GetPartCount()) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Pins and graphics

void TDxSymbol::ParsePinSwaps() {
    std::vector<TDxAttribute*> swaps;
    if (!FindAttributes("PINSWAP", swaps)) return;
    PinSwaps.clear();
    // Counts across all PINSWAP attributes of the symbol, so group names do not repeat within it.
    int32_t number = 0;
    for (const TDxAttribute* a : swaps) {
        TStringList groups;
        // For a symbol X, "(A,B),(C,D)" yields the groups X:1 with A and B, and X:2 with C and D.
        // The comma between the parentheses may come out as a piece of its own; its first name is
        // empty, so it is dropped below without using up a number.
        SplitString(a->Value, "()", groups);
        for (int g = 0; g < groups.Count(); ++g) {
            // Every part is a pin name, as written (empty ones included).
            const AnsiString piece = groups.Strings(g);
            std::vector<AnsiString> pins;
            // Runs until no comma is left and stores the last name before leaving, so pins has at
            // least one entry when front() is called.
            for (size_t from = 0;;) {
                const size_t comma = piece.find(',', from);
                pins.push_back(piece.substr(from, comma == AnsiString::npos ? AnsiString::npos : comma - from));
                if (comma == AnsiString::npos) break;
                from = comma + 1;
            }
            if (pins.front().empty()) continue;
            auto swap = std::make_unique<TPinSwap>();
            swap->Name = Name + ":" + IntToStr(++number);
            for (const AnsiString& pin : pins) swap->AddPin(pin);
            PinSwaps.push_back(std::move(swap));
        }
    }
}

// The first group containing the name wins, and case is ignored. A pin in no group gets an empty
// text. The answer depends on ParsePinSwaps having run for this symbol.
AnsiString TDxSymbol::GetPinSwapGroup(const AnsiString& pinName) const {
    for (const auto& swap : PinSwaps)
        for (int i = 0; i < swap->Pins.Count(); ++i)
            if (SameText(swap->Pins.Strings(i), pinName)) return swap->Name;
    return {};
}

void TDxSymbol::TranslatePins(TDxHostObjects& hostObjects, TViewDrawIniFile& ini, TDxComponent*) {
    const bool multiPart = GetPartCount() > 1;
    // Pins without a "#" value (module symbols often have none) are
    // numbered in the order they were read; a value that gives no number
    // (a range running down) still makes no pin.
    int32_t numbered = 0;
    for (size_t i = 0; i < Pins.size(); ++i) {
        const bool none = Trim(Pins[i]->GetPinNumberText()).empty();
        // The substitute is the pin's position among all pins, not a count of the unnumbered ones:
        // if only the third pin lacks a number, it gets "3". Pins with a number have the field
        // emptied, so nothing remains from an earlier build.
        Pins[i]->NumberIfNone = none ? IntToStr(static_cast<int32_t>(i + 1)) : AnsiString();
        numbered += none;
    }
    if (numbered > 0)
        ini.LogWarning("Symbol " + Name + ": " + IntToStr(numbered) + " of " + IntToStr(static_cast<int32_t>(Pins.size())) +
                       " pins carry no pin number (\"#\"); they are numbered in the order read");
    for (const auto& symbolPin : Pins) {
        TDxHostObjects made;
        symbolPin->Translate(made, ini);
        // One symbol pin can yield several host pins or none. Name and part are therefore read
        // back from each host pin made instead of being taken from the symbol pin.
        for (const auto& object : made) {
            ComPtr<ISch_Pin> pin = object.as<ISch_Pin>();
            WideString name;
            int32_t part = 0;
            OleCheck(pin->GetState_Name(name));
            OleCheck(pin->GetState_OwnerPartId(part));
            OleCheck(pin->SetState_SwapId_Pin(AnsiToWide(GetPinSwapGroup(WideToAnsiString(name)))));
            // Part swapping makes sense only with more than one part, and pins of part 0 belong to
            // no single part, so they are left out. The symbol name serves as the group, and the
            // pin name tells which pins correspond between parts.
            if (multiPart && part != 0) {
                OleCheck(pin->SetState_SwapId_PartGroup(AnsiToWide(Name)));
                OleCheck(pin->SetState_SwapId_PartPin(name));
            }
            hostObjects.push_back(object);
        }
    }
}

// Makes pins for the numbers listed in SIGNAL and NC attributes. A number already in
// HiddenPinNumbers is skipped, so the caller must clear or preset that list first:
// BuildComponentInto clears it, and BuildGroup fills it with the numbers of earlier members.
void TDxSymbol::TranslateHiddenPins(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    int32_t made = 0;
    // The swap group is looked up by the pin's name.
    auto add = [&](const ComPtr<ISch_Pin>& pin, const AnsiString& number, const AnsiString& name) {
        OleCheck(pin->SetState_SwapId_Pin(AnsiToWide(GetPinSwapGroup(name))));
        OleCheck(pin->SetState_OwnerPartDisplayMode(0));
        hostObjects.push_back(pin.as<ISch_BasicContainer>());
        HiddenPinNumbers.Add(number);
        ++made;
    };
    std::vector<TDxAttribute*> signals;
    FindAttributes("SIGNAL", signals);
    for (size_t i = 0; i < signals.size(); ++i) {
        TStringList pieces;
        // The first piece is the net and the rest are pin numbers: "GND;7,14" makes pins 7 and 14,
        // both named GND and tied to that net. A value with only a net name makes no pin.
        SplitString(signals[i]->Value, ";,", pieces);
        if (pieces.Count() == 0) continue;
        const AnsiString net = pieces.Strings(0);
        for (int p = 1; p < pieces.Count(); ++p) {
            const AnsiString number = pieces.Strings(p);
            if (HiddenPinNumbers.IndexOf(number) >= 0) continue;
            // The pins are spread along a row so that they do not coincide. For the first
            // attribute, its pins sit at 40, 50 and so on before conversion; adding i leaves an
            // extra gap of 10 before each further attribute.
            const int32_t x = ini.ToCoord((made + static_cast<int32_t>(i)) * 10.0 + 40);
            ComPtr<ISch_Pin> pin = NewHiddenPin(number, net, x, 7);
            OleCheck(pin->SetState_HiddenNetName(AnsiToWide(net)));
            add(pin, number, net);
        }
    }
    std::vector<TDxAttribute*> ncs;
    FindAttributes("NC", ncs);
    TDxSortedStrings numbers;
    for (const TDxAttribute* a : ncs) SplitString(a->Value, ",", numbers);
    // SIGNAL pins are made first, so a number listed in both attributes keeps its net and gets no
    // second pin here. An NC pin uses its number as its name too, which is also what its swap
    // group is looked up by.
    for (int i = 0; i < numbers.Count(); ++i) {
        const AnsiString number = numbers.Strings(i);
        if (HiddenPinNumbers.IndexOf(number) >= 0) continue;
        add(NewHiddenPin(number, number, ini.ToCoord((made + i) * 10.0 + 40), 4), number, number);
    }
}

void TDxSymbol::TranslateGraphics(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    for (const auto& graphic : Graphics) {
        TDxHostObjects made;
        graphic->Translate(made, ini);
        for (const auto& object : made) {
            // Called only for its check; the list keeps the object in its basic form.
            Graphical(object);
            hostObjects.push_back(object);
        }
    }
}

// A host object has a single owner part, so the graphics are translated afresh for every part
// instead of being shared. Graphics that give 10 objects give 40 in a symbol with 4 parts.
void TDxSymbol::TranslateGraphicsPerPart(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    for (int32_t part = 1; part <= GetPartCount(); ++part) {
        TDxHostObjects made;
        TranslateGraphics(made, ini);
        for (const auto& object : made) {
            ComPtr<ISch_GraphicalObject> g = Graphical(object);
            OleCheck(g->SetState_OwnerPartId(part));
            OleCheck(g->SetState_OwnerPartDisplayMode(0));
            hostObjects.push_back(object);
        }
    }
}

// Draws the pins as plain lines for a component that has no electrical pins. Everything goes to
// part 1, which fits because BuildGraphicComponent accepts only symbols with a single part. A pin
// that gives no line is skipped.
void TDxSymbol::TranslatePinsAsLines(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) {
    for (const auto& pin : Pins) {
        ComPtr<ISch_Line> line = pin->MakeLine(ini);
        if (!line) continue;
        OleCheck(line->SetState_OwnerPartId(1));
        OleCheck(line->SetState_OwnerPartDisplayMode(0));
        hostObjects.push_back(line.as<ISch_BasicContainer>());
    }
}

// The model is optional: without PKG_TYPE, or if the server makes no model object, the component
// simply goes without one.
void TDxSymbol::AddPackageModel(ISch_Component* component) {
    AnsiString package;
    if (!GetAttributeValue("PKG_TYPE", package)) return;
    ComPtr<ISch_Implementation> model = NewSchObject<ISch_Implementation>(eSchImplementation);
    if (!model) return;
    OleCheck(model->SetState_ModelName(AnsiToWide(package)));
    OleCheck(model->SetState_ModelType(u"PCBLIB"));
    OleCheck(component->AddSchObject(model.as<ISch_BasicContainer>().get()));
}

void TDxSymbol::AddComponentTexts(ISch_Component* component, TViewDrawIniFile& ini) {
    HideDesignatorAndComment(component, false);
    AddComponentParameters(component, AttributesOf(children_), ini);
}

// The combined case has to be tested first, since either single test would also match it. Without
// import options or a CLASS attribute the kind is 0.
int32_t TDxSymbol::GetComponentKind(const TViewDrawIniFile& ini) const {
    AnsiString value;
    if (!ini.Option || !GetAttributeValue("CLASS", value)) return 0;
    const bool noBom = ini.Option->IsNoBomClass(value);
    const bool noEco = ini.Option->IsNoEcoClass(value);
    if (noBom && noEco) return 2;
    if (noBom) return 5;
    if (noEco) return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Builders

bool TDxSymbol::BuildComponentInto(TDxHostObjects& hostObjects, TViewDrawIniFile& ini, TDxComponent* instance) {
    // Both calls must come before the pins are translated: stale numbers would suppress hidden
    // pins on a second build, and the swap groups are looked up while pins are being made.
    HiddenPinNumbers.Clear();
    ParsePinSwaps();
    ComPtr<ISch_Component> component = NewComponent();
    OleCheck(component->SetState_PartCount(GetPartCount()));
    OleCheck(component->SetState_SymbolReference(AnsiToWide(Name)));
    // The library knows its components by their library reference.
    OleCheck(component->SetState_LibReference(AnsiToWide(Name)));
    OleCheck(component->SetState_ComponentKind(GetComponentKind(ini)));
    TDxHostObjects objects;
    TranslatePins(objects, ini, instance);
    TranslateHiddenPins(objects, ini);
    TranslateGraphicsPerPart(objects, ini);
    ComPtr<ISch_BasicContainer> basic = component.as<ISch_BasicContainer>();
    AddAllTo(basic.get(), objects);
    AddPackageModel(component.get());
    AddComponentTexts(component.get(), ini);
    FinishComponent(component.get());
    OleCheck(component->SetState_CurrentPartID(1));
    OleCheck(component->SetState_DisplayMode(0));
    hostObjects.push_back(basic);
    return true;
}

// Annotation symbols take the graphic path, which returns null when the symbol has more than one
// part, so callers must be ready for an empty result. Every other kind gives a component with
// pins.
ComPtr<ISch_Component> TDxSymbol::BuildComponent(TViewDrawIniFile& ini, TDxComponent* instance) {
    if (GetSymbolKind() == dxAnnotationSymbol) return BuildGraphicComponent(ini);
    TDxHostObjects objects;
    BuildComponentInto(objects, ini, instance);
    Assert(objects.size() == 1, "a symbol built more than one component");
    return objects.front().as<ISch_Component>();
}

ComPtr<ISch_Component> TDxSymbol::BuildGraphicComponent(TViewDrawIniFile& ini) {
    if (GetPartCount() != 1) return {};
    ComPtr<ISch_Component> component = NewComponent();
    OleCheck(component->SetState_PartCount(1));
    OleCheck(component->SetState_SymbolReference(AnsiToWide(Name)));
    OleCheck(component->SetState_LibReference(AnsiToWide(Name)));
    // The texts are emptied here. AddComponentTexts hides the same two objects again further down,
    // but does not clear them.
    HideDesignatorAndComment(component.get(), true);
    OleCheck(component->SetState_ComponentKind(2));
    TDxHostObjects objects;
    TranslatePinsAsLines(objects, ini);
    TranslateGraphicsPerPart(objects, ini);
    AddAllTo(component.as<ISch_BasicContainer>().get(), objects);
    AddComponentTexts(component.get(), ini);
    FinishComponent(component.get());
    OleCheck(component->SetState_CurrentPartID(1));
    OleCheck(component->SetState_DisplayMode(0));
    return component;
}

// Kinds 1 and 3 place the members' parts one after another, while kind 2 makes each member a view
// of the same parts. For kinds 0 and 4 nothing is built and the result is null.
ComPtr<ISch_Component> TDxSymbol::BuildHeteroComponent(const std::vector<TDxSymbol*>& group, TViewDrawIniFile& ini,
                                                       TDxComponent* instance) {
    const int32_t kind = GetHeteroKind();
    ComPtr<ISch_Component> component;
    if (kind == 1 || kind == 3) component = BuildGroup(group, ini, instance, false);
    else if (kind == 2) component = BuildGroup(group, ini, instance, true);
    if (component) FinishComponent(component.get());
    return component;
}

// Merges the symbols in the order of the group, which decides their part numbers or view numbers.
// The library reference comes from the group name, and the component kind from this symbol's own
// CLASS.
ComPtr<ISch_Component> TDxSymbol::BuildGroup(const std::vector<TDxSymbol*>& group, TViewDrawIniFile& ini,
                                             TDxComponent* instance, bool views) {
    Assert(!group.empty(), "an empty heterogeneous group");
    ComPtr<ISch_Component> component = NewComponent();
    ComPtr<ISch_BasicContainer> basic = component.as<ISch_BasicContainer>();
    OleCheck(component->SetState_LibReference(AnsiToWide(GetHeteroGroupName())));
    const int32_t partCount = group.front()->GetPartCount();
    if (views) {
        for (const TDxSymbol* s : group)
            Assert(s->GetPartCount() == partCount, "the views of a heterogeneous group differ in parts");
        OleCheck(component->SetState_PartCount(partCount));
        OleCheck(component->SetState_DisplayModeCount(static_cast<int32_t>(group.size())));
    }
    // One set of hidden pin numbers for the whole group.
    TDxSortedStrings hidden;
    int32_t offset = 0, firstPart = 0, ownView = 0;
    for (size_t m = 0; m < group.size(); ++m) {
        TDxSymbol* symbol = group[m];
        Assert(symbol != nullptr, "a heterogeneous group misses a symbol");
        // The numbers used so far are passed in here and collected again after the hidden pins are
        // made. Hidden pins belong to part 0 and are never shifted, so without this a supply pin
        // listed by two members would appear twice.
        symbol->HiddenPinNumbers.Assign(hidden);
        symbol->ParsePinSwaps();
        TDxHostObjects objects;
        symbol->TranslatePins(objects, ini, symbol == this ? instance : nullptr);
        symbol->TranslateHiddenPins(objects, ini);
        symbol->TranslateGraphicsPerPart(objects, ini);
        hidden.Assign(symbol->HiddenPinNumbers);
        for (const auto& object : objects) {
            ComPtr<ISch_GraphicalObject> g = Graphical(object);
            int32_t part = 0;
            OleCheck(g->GetState_OwnerPartId(part));
            // Part 0 is left alone. As views, objects keep their part and move to display mode m;
            // otherwise parts are shifted by the parts of earlier members. With members of 2 and 3
            // parts, the second one's parts 1 to 3 become 3 to 5.
            if (part > 0) {
                if (views) {
                    int32_t mode = 0;
                    OleCheck(g->GetState_OwnerPartDisplayMode(mode));
                    OleCheck(g->SetState_OwnerPartDisplayMode(static_cast<uint8_t>(mode + static_cast<int32_t>(m))));
                } else {
                    OleCheck(g->SetState_OwnerPartId(part + offset));
                }
            }
            OleCheck(basic->AddSchObject(object.get()));
        }
        symbol->AddComponentTexts(component.get(), ini);
        // Remembers where this symbol ended up, so that the finished component opens on it. If no
        // member has the same file name, both values stay 0 and the first member is shown.
        if (symbol->FileName == FileName) {
            firstPart = offset;
            ownView = static_cast<int32_t>(m);
        }
        offset += symbol->GetPartCount();
    }
    if (views) {
        OleCheck(component->SetState_CurrentPartID(1));
        OleCheck(component->SetState_DisplayMode(ownView));
    } else {
        // The total is known only after the loop, as offset then holds the sum of all part counts.
        // For members of 2 and 3 parts it is 5, and if this symbol is the second, firstPart is 2
        // and part 3 becomes current.
        OleCheck(component->SetState_PartCount(offset));
        OleCheck(component->SetState_CurrentPartID(firstPart + 1));
        OleCheck(component->SetState_DisplayModeCount(0));
        OleCheck(component->SetState_DisplayMode(0));
    }
    OleCheck(component->SetState_ComponentKind(GetComponentKind(ini)));
    return component;
}

// Takes only the graphics, once and without assigning parts; pins and attributes play no role in a
// template. The result is null if the server makes no template object.
ComPtr<ISch_Template> TDxSymbol::MakeTemplate(TViewDrawIniFile& ini) {
    ComPtr<ISch_Template> templ = NewSchObject<ISch_Template>(eSchTemplate);
    if (!templ) return templ;
    TDxHostObjects objects;
    TranslateGraphics(objects, ini);
    AddAllTo(templ.as<ISch_BasicContainer>().get(), objects);
    return templ;
}

ComPtr<ISch_SheetSymbol> TDxSymbol::MakeSheetSymbol(TViewDrawIniFile& ini, bool mirrored) {
    const TDxExtent* extent = ExtentRecord();
    if (!extent) return {};
    ComPtr<ISch_SheetSymbol> sheetSymbol = NewSchObject<ISch_SheetSymbol>(eSchSheetSymbol);
    if (!sheetSymbol) return sheetSymbol;
    // Mirroring flips the sign of X, so the former right edge becomes the left one: an extent from
    // 10 to 50 then spans -50 to -10 and starts at -50. The width stays 40, which is why the sizes
    // below need no special case.
    const double left = mirrored ? -extent->Second.X : extent->First.X;
    OleCheck(sheetSymbol->SetState_Location({ini.ToCoord(left), ini.ToCoord(extent->Second.Y)}));
    OleCheck(sheetSymbol->SetState_XSize(ini.ToCoord(extent->Second.X - extent->First.X)));
    OleCheck(sheetSymbol->SetState_YSize(ini.ToCoord(extent->Second.Y - extent->First.Y)));
    ComPtr<ISch_BasicContainer> basic = sheetSymbol.as<ISch_BasicContainer>();
    // The extent and the mirror flag go to each pin so that its entry can be placed relative to
    // the same box. Pins that give no entry are left out.
    for (const auto& pin : Pins)
        if (ComPtr<ISch_SheetEntry> entry = pin->MakeSheetEntry(*extent, ini, mirrored))
            OleCheck(basic->AddSchObject(entry.as<ISch_BasicContainer>().get()));
    return sheetSymbol;
}
