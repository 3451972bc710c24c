#include "CsSchDesignTranslate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "CsSchDesignArchive.h"
#include "CsSchDisplay.h"
#include "CsSchFigure.h"
#include "CsSchSymbolTranslate.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SchHostObjects.h"
#include "SchTranslateUtils.h"
#include "TranslateUtils.h"

namespace {

// The current display's colour settings of an item kind (nil without one).
const TCsColorSettings* SymbolOutlines() {
    const TCsSchDisplay* d = GetCurrentDisplay();
    return d ? &d->SymbolOutlineSettings() : nullptr;
}
const TCsColorSettings* SymbolPins() {
    const TCsSchDisplay* d = GetCurrentDisplay();
    return d ? &d->SymbolPinSettings() : nullptr;
}
const TCsColorSettings* SymbolTexts() {
    const TCsSchDisplay* d = GetCurrentDisplay();
    return d ? &d->SymbolTextSettings() : nullptr;
}
// A colour of the current display, when it gives one.
bool Colour(const TCsColor* (*pick)(const TCsSchDisplay&), int32_t& colour) {
    const TCsSchDisplay* d = GetCurrentDisplay();
    const TCsColor* c = d ? pick(*d) : nullptr;
    if (c) colour = c->ColorRef();
    return c != nullptr;
}
void Paint(ISch_GraphicalObject* object, const TCsColor* (*pick)(const TCsSchDisplay&)) {
    int32_t colour = 0;
    if (object && Colour(pick, colour)) OleCheck(object->SetState_Color(colour));
}

template <class T>
ComPtr<T> NewSchObjectAs(int32_t kind) {
    ComPtr<ISch_BasicContainer> object = NewSchObject(kind);
    return object ? object.as<T>() : nullptr;
}

TLocation ToHostLocation(double x, double y) { return {ToHostCoord(x), ToHostCoord(y)}; }

const TCsSchSymbol* FindSchSymbol(const TCsSchDesignArchive& archive, const AnsiString& id) {
    return dynamic_cast<const TCsSchSymbol*>(archive.GetLibrary().FindSymbol(id));
}

const TCsTerminal* FindTerminal(const TCsSchSymbol& symbol, int32_t number) {
    for (const auto& terminal : symbol.Terminals)
        if (terminal && terminal->Number == number) return terminal.get();
    return nullptr;
}

// The archive position of a terminal of a placed symbol.
struct TTerminalAt {
    bool Resolved = false;
    double X = 0;
    double Y = 0;
};

// Quarter turns of a placed symbol: exactly 90, 180 or 270 degrees turn it.
int32_t PlacedTurns(const TCsSchCompInstance& placed) {
    const double a = ArchiveAngleToDegrees(placed.Orientation);
    return a == 90 ? 1 : a == 180 ? 2 : a == 270 ? 3 : 0;
}

// Where a point of the symbol's definition lands on the sheet: taken from
// the symbol's origin, mirrored, turned and moved to the placement.
TTerminalAt PlacedPoint(const TCsSchCompInstance& placed, const TCsSchSymbol& symbol, double x, double y) {
    double dx = x - symbol.Origin.X, dy = y - symbol.Origin.Y;
    if (placed.Mirror) dx = -dx;
    for (int32_t q = PlacedTurns(placed); q > 0; --q) {
        const double t = dx;
        dx = -dy;
        dy = t;
    }
    return {true, placed.Position.X + dx, placed.Position.Y + dy};
}

TTerminalAt TerminalPosition(const TCsSchDesignArchive& archive, const TCsSchCompInstance& placed, int32_t number) {
    const TCsSchSymbol* symbol = FindSchSymbol(archive, placed.SymdefId);
    const TCsTerminal* terminal = symbol ? FindTerminal(*symbol, number) : nullptr;
    if (!terminal) return {};
    return PlacedPoint(placed, *symbol, terminal->Position.X, terminal->Position.Y);
}

const TCsSchCompInstance* FindPlaced(const TCsSchDesignArchive& archive, const AnsiString& id) {
    return archive.Schematic.Instances.FindInstance(id);
}

// A net node as the wires and labels see it: its place, its sheet, whether
// it is a junction or dangling end, whether it is a global signal's pin.
struct TNodeAt {
    TTerminalAt At;
    AnsiString SheetId;
    bool IsPoint = false;
    bool OnGlobalSignal = false;
};

TNodeAt NodeOf(const TCsSchDesignArchive& archive, const TCsSchNet& net, const AnsiString& nodeId) {
    for (const auto& point : net.Points)
        if (point && point->Id == nodeId)
            return {{true, point->Position.X, point->Position.Y}, point->SheetId, true, false};
    for (const auto& node : net.BusTerms) {
        if (!node || node->Id != nodeId) continue;
        const TCsSchBus* bus = archive.Schematic.Buses.Find(node->BusId);
        if (!bus || node->Points.empty()) return {};
        return {{true, node->Points.back()->X, node->Points.back()->Y}, bus->SheetId, false, false};
    }
    for (const auto& node : net.BlockTerms) {
        if (!node || node->Id != nodeId) continue;
        const TCsBlock* block = archive.Schematic.Blocks.Find(node->BlockId);
        if (!block) return {};
        for (const auto& terminal : block->Terminals)
            if (terminal && terminal->Number == node->TerminalNumber)
                return {{true, terminal->Position.X, terminal->Position.Y}, block->SheetId, false, false};
        return {};
    }
    for (const auto& term : net.Terms) {
        if (!term || term->Id != nodeId) continue;
        const TCsSchCompInstance* placed = FindPlaced(archive, term->SymbolId);
        if (!placed) return {};
        return {TerminalPosition(archive, *placed, term->TerminalNumber), placed->SheetId, false,
                placed->IsGlobalSignal};
    }
    return {};
}

TTerminalAt NodePosition(const TCsSchDesignArchive& archive, const TCsSchNet& net, const AnsiString& nodeId) {
    return NodeOf(archive, net, nodeId).At;
}

// Groups of wire-joined nodes of one net (by node id, without case).
class TNodeGroups {
public:
    void Add(const AnsiString& id) {
        if (parent_.emplace(id, id).second) rank_[id] = 0;
    }
    AnsiString Find(const AnsiString& id) {
        AnsiString root = id;
        while (parent_.at(root) != root) root = parent_.at(root);
        for (AnsiString at = id; parent_.at(at) != root;) {
            const AnsiString next = parent_.at(at);
            parent_[at] = root;
            at = next;
        }
        return root;
    }
    void Union(const AnsiString& a, const AnsiString& b) {
        const AnsiString ra = Find(a), rb = Find(b);
        if (rank_[rb] < rank_[ra]) parent_[rb] = ra;
        else if (rank_[ra] < rank_[rb]) parent_[ra] = rb;
        else if (ra != rb) {
            parent_[rb] = ra;
            ++rank_[ra];
        }
    }
    const std::map<AnsiString, AnsiString, TTextLess>& Nodes() const { return parent_; }

private:
    std::map<AnsiString, AnsiString, TTextLess> parent_;
    std::map<AnsiString, int, TTextLess> rank_;
};

// Mirrored about the placement and turned about it, as the symbol is.
void OrientAtPlacement(const TCsSchCompInstance& placed, ISch_GraphicalObject* object) {
    const TLocation at = ToHostLocation(placed.Position.X, placed.Position.Y);
    if (placed.Mirror) OleCheck(object->Mirror(at));
    if (const int32_t q = PlacedTurns(placed)) OleCheck(object->RotateBy90(at, q));
}

// A global signal's one-pin symbol as a power object of the signal at its pin.
void PlacePowerObject(const TCsSchCompInstance& placed, const TCsSchSymbol& symbol, TSchObjectList& out) {
    if (symbol.Terminals.size() != 1 || !symbol.Terminals.front()) {
        AddError("Unable to translate - symbol has more than 1 pin");
        return;
    }
    const TCsTerminal& terminal = *symbol.Terminals.front();
    ComPtr<ISch_PowerObject> power = NewSchObjectAs<ISch_PowerObject>(eSchPowerObject);
    if (!power) return;
    OleCheck(power->SetState_Location(ToHostLocation(terminal.Position.X - symbol.Origin.X,
                                                     terminal.Position.Y - symbol.Origin.Y)));
    if (const int32_t q = PinRotation(symbol, terminal)) {
        TLocation at;
        OleCheck(power->GetState_Location(at));
        OleCheck(power->RotateBy90(at, q));
    }
    OleCheck(power->SetState_Text(AnsiToWide(placed.SignalName)));
    OleCheck(power->MoveByXY(ToHostCoord(placed.Position.X), ToHostCoord(placed.Position.Y)));
    OleCheck(power->SetState_ShowNetName(true));
    OrientAtPlacement(placed, power.get());
    Paint(power.get(), [](const TCsSchDisplay& d) -> const TCsColor* { return d.GlobalSignalShapeColor(); });
    out.push_back(power.as<ISch_BasicContainer>());
}

// The part's attributes and then the instance's as parameters: hidden
// unless it is the value, which the comment then names; a part's PACKAGE
// is also the component's footprint, its "(PartDescription)" the
// component's description.
void AddParameters(const TCsSchDesignArchive& archive, const TCsSchCompInstance& placed, const TCsComponent* part,
                   ISch_Component* component) {
    ComPtr<ISch_Parameter> comment =
        ComFetch<ISch_Parameter>([&](ISch_Parameter*& c) { return component->GetState_SchComment(c); });
    if (comment) OleCheck(comment->SetState_IsHidden(true));
    const TCsAssignments& assignments = archive.GetAssignments();
    auto nameOf = [&](const TCsAttribute& a) -> const TCsAttributeName* {
        return assignments.CodeDefs ? assignments.CodeDefs->FindAttributeName(a.Id) : nullptr;
    };
    TLocation at;
    OleCheck(component->GetState_Location(at));
    std::map<AnsiString, ComPtr<ISch_Parameter>, TTextLess> partParameters;
    if (part) {
        if (const TCsAttribute* description = part->FindAttributeByName("(PartDescription)", assignments))
            OleCheck(component->SetState_ComponentDescription(AnsiToWide(description->Value)));
        for (const auto& attribute : part->Attributes) {
            const TCsAttributeName* name = attribute ? nameOf(*attribute) : nullptr;
            if (!name || (!name->Name.empty() && name->Name.front() == '(' && name->Name.back() == ')')) continue;
            ComPtr<ISch_Parameter> parameter = CreateParameter(*attribute, *name);
            if (!parameter) continue;
            OleCheck(parameter->SetState_Location(at));
            OleCheck(component->AddSchObject(parameter.get()));
            partParameters.emplace(name->Name, parameter);
            if (UpperCase(name->Name) == "PACKAGE")
                if (ComPtr<ISch_Implementation> model = NewSchObjectAs<ISch_Implementation>(eSchImplementation)) {
                    OleCheck(model->SetState_ModelName(AnsiToWide(attribute->Value)));
                    OleCheck(model->SetState_ModelType(AnsiToWide("PCBLIB")));
                    OleCheck(component->AddSchObject(model.get()));
                }
        }
    }
    for (const auto& attribute : placed.Attributes) {
        const TCsAttributeName* name = attribute ? nameOf(*attribute) : nullptr;
        if (!name) continue;
        ComPtr<ISch_Parameter> parameter;
        if (auto found = partParameters.find(name->Name); found != partParameters.end()) {
            parameter = found->second;
        } else {
            parameter = CreateParameter(*attribute, *name);
            if (!parameter) continue;
            OleCheck(parameter->SetState_Location(at));
            OleCheck(component->AddSchObject(parameter.get()));
        }
        if (const TCsTextCode* code = assignments.FindTextCode(attribute->Location.TextCodeId))
            ApplyTextProps(attribute->Location, code, parameter.get());
        if (UpperCase(name->Name) == "VALUE") {
            OleCheck(parameter->SetState_IsHidden(false));
            if (comment) OleCheck(comment->SetState_Text(AnsiToWide("=" + name->Name)));
        }
    }
}

// The part pin of a host pin: its number, its name from the part pin's
// label, and for a pin of a signal its hidden net with the power type.
void SetupPartPin(const TCsComponentDef& definition, const TCsComponentGateDefPin* partPin, ISch_Pin* pin) {
    if (!partPin) return;
    OleCheck(pin->SetState_Designator(AnsiToWide(partPin->PinDisplayName())));
    OleCheck(pin->SetState_Name(AnsiToWide(QuotedNameToHost(partPin->PinLabel))));
    if (!partPin->PinSignal.empty()) {
        OleCheck(pin->SetState_HiddenNetName(AnsiToWide(partPin->PinSignal)));
        OleCheck(pin->SetState_IsHidden(true));
        OleCheck(pin->SetState_Electrical(7));
    }
    const AnsiString group = definition.PinEquivalenceGroupOf(partPin->PinId);
    if (!group.empty()) OleCheck(pin->SetState_SwapId_Pin(AnsiToWide(group)));
}

std::vector<ComPtr<ISch_Pin>> PinsOf(const TSchObjectList& list) {
    std::vector<ComPtr<ISch_Pin>> pins;
    for (const auto& o : list)
        if (ComPtr<ISch_Pin> pin = o ? o.as<ISch_Pin>() : nullptr) pins.push_back(pin);
    return pins;
}

// The symbol that draws a gate: the one of the gate's name and alternate;
// else, a design's library holding only other alternates of that name, the
// instance's own symbol for the gate it shows when it is of that name, or
// the first of that name.
const TCsSchSymbol* GateSymbol(const TCsSchDesignArchive& archive, const TCsSchCompInstance& placed,
                               const TCsComponentGateDef& gate, bool shown) {
    const TCsLibrary& library = archive.GetLibrary();
    if (auto* exact = dynamic_cast<const TCsSchSymbol*>(library.FindSymbolByNames(gate.SymbolRef))) return exact;
    if (shown)
        if (const TCsSchSymbol* own = FindSchSymbol(archive, placed.SymdefId); own && own->Name == gate.SymbolRef.Name)
            return own;
    return dynamic_cast<const TCsSchSymbol*>(library.FindSymbolByName(gate.SymbolRef.Name));
}

// Every gate of a gated part drawn as its part; the instance's gate current
// (the first when it names none the part has), its pins numbered from the
// instance's pin numbers or else the part's pins of that gate.
void AddGates(const TCsSchDesignArchive& archive, const TCsSchCompInstance& placed, const TCsComponent& part,
              ISch_Component* component) {
    const TCsComponentDef& definition = part.Definition;
    const int n = definition.GateCount();
    int current = 0;
    for (int i = 1; i <= n; ++i)
        if (const TCsComponentGateDef* gate = definition.Gate(i - 1); gate && gate->Id == placed.GateName) current = i;
    if (current == 0) current = 1;
    OleCheck(component->SetState_PartCount(n));
    const TCsAssignments& assignments = archive.GetAssignments();
    for (int i = 1; i <= n; ++i) {
        const TCsComponentGateDef* gate = definition.Gate(i - 1);
        if (!gate) continue;
        const TCsSchSymbol* symbol = GateSymbol(archive, placed, *gate, i == current);
        if (!symbol) {
            AddError("Symbol ref \"" + gate->SymbolRef.Name + "\" not found");
            continue;
        }
        TSchObjectList pins, figures, texts;
        TranslateSymbolPins(*symbol, pins, SymbolPins());
        TranslateSymbolFigures(*symbol, assignments, figures, SymbolOutlines());
        TranslateSymbolTexts(*symbol, assignments, texts, SymbolTexts());
        const std::vector<ComPtr<ISch_Pin>> hostPins = PinsOf(pins);
        for (size_t k = 1; k <= hostPins.size(); ++k) {
            const int32_t terminal = static_cast<int32_t>(k);
            const TCsComponentGateDefPin* partPin = nullptr;
            bool numbered = false;
            if (i == current)
                for (const auto& [t, pinId] : placed.PinNumbers)
                    if (t == terminal) {
                        partPin = definition.FindPinById(pinId);
                        numbered = true;
                        break;
                    }
            if (!partPin) partPin = definition.FindPin(gate->Id, terminal);
            SetupPartPin(definition, partPin, hostPins[k - 1].get());
            if (i != current) continue;
            // The instance shows the numbers it names and the labels it carries.
            for (const auto& [t, name] : placed.PinNames) numbered = numbered || t == terminal;
            OleCheck(hostPins[k - 1]->SetState_ShowDesignator(numbered));
            WideString pinName;
            OleCheck(hostPins[k - 1]->GetState_Name(pinName));
            bool labelled = false;
            for (const auto& [t, label] : placed.PinLabels) labelled = labelled || AnsiToWide(label) == pinName;
            OleCheck(hostPins[k - 1]->SetState_ShowName(labelled));
        }
        AddObjectsToComponent(figures, i, component);
        AddObjectsToComponent(texts, i, component);
        AddObjectsToComponent(pins, i, component);
    }
    OleCheck(component->SetState_CurrentPartID(current));
}

// Drawing that names a signal: a graphical component of the symbol, its
// pins without number or name, no designator or comment.
void PlaceSignalRef(const TCsSchDesignArchive& archive, const TCsSchCompInstance& placed, const TCsSchSymbol& symbol,
                    TSchObjectList& out) {
    ComPtr<ISch_Component> component = NewSchObjectAs<ISch_Component>(eSchComponent);
    if (!component) return;
    const TCsAssignments& assignments = archive.GetAssignments();
    TSchObjectList pins, figures, texts;
    const TCsSchDisplay* display = GetCurrentDisplay();
    TranslateSymbolPins(symbol, pins, display ? &display->SignalRefPinSettings() : nullptr);
    TranslateSymbolFigures(symbol, assignments, figures, display ? &display->SignalRefShapeSettings() : nullptr);
    TranslateSymbolTexts(symbol, assignments, texts, display ? &display->SignalRefTextSettings() : nullptr);
    for (const auto& pin : PinsOf(pins)) {
        OleCheck(pin->SetState_ShowDesignator(false));
        OleCheck(pin->SetState_ShowName(false));
    }
    AddObjectsToComponent(pins, 1, component.get());
    AddObjectsToComponent(figures, 1, component.get());
    AddObjectsToComponent(texts, 1, component.get());
    OleCheck(component->SetState_ComponentKind(2));
    OleCheck(component->SetState_LibReference(AnsiToWide(symbol.DisplayName())));
    if (ComPtr<ISch_Designator> designator =
            ComFetch<ISch_Designator>([&](ISch_Designator*& x) { return component->GetState_SchDesignator(x); })) {
        OleCheck(designator->SetState_Text(WideString()));
        OleCheck(designator->SetState_IsHidden(true));
    }
    if (ComPtr<ISch_Parameter> comment =
            ComFetch<ISch_Parameter>([&](ISch_Parameter*& x) { return component->GetState_SchComment(x); })) {
        OleCheck(comment->SetState_Text(WideString()));
        OleCheck(comment->SetState_IsHidden(true));
    }
    OleCheck(component->SetState_CurrentPartID(1));
    OleCheck(component->SetState_Location(ToHostLocation(placed.Position.X, placed.Position.Y)));
    OrientAtPlacement(placed, component.get());
    out.push_back(component.as<ISch_BasicContainer>());
}

bool IsConnectorSymbol(const TCsSchSymbol& symbol) { return UpperCase(symbol.Name) == "CONNECTOR"; }

// One pin of a connector: a component of one part per pin of the part
// (its maximum pin number), the instance's pin current.
void PlaceConnector(const TCsSchDesignArchive& archive, const TCsSchCompInstance& placed, const TCsSchSymbol& symbol,
                    const TCsComponent* part, TSchObjectList& out) {
    if (!part) return;
    AnsiString pinName;
    if (!placed.PinNames.empty()) pinName = placed.PinNames.front().second;
    else if (!placed.PinNumbers.empty()) pinName = IntToStr(int64_t{placed.PinNumbers.front().second});
    else {
        AddError("Connector pin name not found");
        return;
    }
    if (symbol.Terminals.size() != 1) {
        AddError("Invalid symbol terminal count");
        return;
    }
    ComPtr<ISch_Component> component = NewSchObjectAs<ISch_Component>(eSchComponent);
    if (!component) {
        AddError("Error creating component instance");
        return;
    }
    const TCsComponentDef& definition = part->Definition;
    // One part per pin up to the highest pin; a count far beyond every pin
    // the part names (a damaged file) is held there, not looped through.
    int32_t highest = 1;
    for (const auto& pin : definition.Pins) highest = std::max(highest, pin->PinId);
    const int32_t held = static_cast<int32_t>(std::min<int64_t>(int64_t{highest} + 1024, INT32_MAX));
    int32_t pins = std::max<int32_t>(definition.MaxPin, 1);
    if (pins > held) {
        AddMessage("Connector part \"" + placed.PartRef + "\" has " + IntToStr(int64_t{pins}) +
                   " pins: held at " + IntToStr(int64_t{held}));
        pins = held;
    }
    OleCheck(component->SetState_PartCount(pins));
    OleCheck(component->SetState_CurrentPartID(1));
    const TCsAssignments& assignments = archive.GetAssignments();
    for (int32_t k = 1; k <= pins; ++k) {
        const TCsComponentGateDefPin* partPin = definition.FindPinById(k);
        const AnsiString label = partPin ? partPin->PinDisplayName() : IntToStr(int64_t{k});
        TSchObjectList made, figures, texts;
        TranslateSymbolPins(symbol, made, SymbolPins());
        for (const auto& pin : PinsOf(made)) {
            if (label == pinName) OleCheck(component->SetState_CurrentPartID(k));
            OleCheck(pin->SetState_Designator(AnsiToWide(label)));
            break;
        }
        TranslateSymbolFigures(symbol, assignments, figures, SymbolOutlines());
        TranslateSymbolTexts(symbol, assignments, texts, SymbolTexts());
        AddObjectsToComponent(figures, k, component.get());
        AddObjectsToComponent(texts, k, component.get());
        AddObjectsToComponent(made, k, component.get());
    }
    OleCheck(component->SetState_LibReference(AnsiToWide(part->Name)));
    OleCheck(component->SetState_Location(ToHostLocation(placed.Position.X, placed.Position.Y)));
    OrientAtPlacement(placed, component.get());
    if (ComPtr<ISch_Designator> designator =
            ComFetch<ISch_Designator>([&](ISch_Designator*& x) { return component->GetState_SchDesignator(x); }))
        OleCheck(designator->SetState_Text(AnsiToWide(placed.CompName)));
    AddParameters(archive, placed, part, component.get());
    out.push_back(component.as<ISch_BasicContainer>());
}

// A placed symbol other than a connector's pin: a power object, a signal
// reference or a component of its part.
void PlaceSymbol(const TCsSchDesignArchive& archive, const TCsSchCompInstance& placed, TSchObjectList& out) {
    const TCsSchSymbol* symbol = FindSchSymbol(archive, placed.SymdefId);
    if (!symbol) {
        AddError("Symbol \"" + placed.SymdefId + "\" of " + placed.Id + " not found: it is not placed");
        return;
    }
    if (placed.IsGlobalSignal) {
        PlacePowerObject(placed, *symbol, out);
        return;
    }
    if (placed.IsSignalRef) {
        PlaceSignalRef(archive, placed, *symbol, out);
        return;
    }
    AnsiString libReference = symbol->Name;
    const TCsComponent* part = nullptr;
    if (!placed.PartRef.empty()) {
        part = archive.PartDefs.FindComponent(placed.PartRef);
        if (part) libReference = part->Name;
        else AddMessage("Part ref \"" + placed.PartRef + "\" not found");
    }
    ComPtr<ISch_Component> component = NewSchObjectAs<ISch_Component>(eSchComponent);
    if (!component) {
        AddError("Error creating component instance");
        return;
    }
    OleCheck(component->SetState_LibReference(AnsiToWide(libReference)));
    const TCsAssignments& assignments = archive.GetAssignments();
    if (part && part->Definition.GateCount() > 0) {
        AddGates(archive, placed, *part, component.get());
    } else {
        OleCheck(component->SetState_PartCount(1));
        OleCheck(component->SetState_CurrentPartID(1));
        TSchObjectList pins, figures, texts;
        TranslateSymbolPins(*symbol, pins, SymbolPins());
        // With no part definition to name them, the pins take the numbers
        // the instance gives its terminals (a crystal's terminals 1 and 2 as
        // its pins 3 and 1), else their terminal's.
        if (!placed.PinNumbers.empty())
            for (const auto& pin : PinsOf(pins)) {
                WideString designator;
                OleCheck(pin->GetState_Designator(designator));
                for (const auto& [t, pinId] : placed.PinNumbers)
                    if (designator == AnsiToWide(IntToStr(int64_t{t}))) {
                        OleCheck(pin->SetState_Designator(AnsiToWide(IntToStr(int64_t{pinId}))));
                        break;
                    }
            }
        TranslateSymbolFigures(*symbol, assignments, figures, SymbolOutlines());
        TranslateSymbolTexts(*symbol, assignments, texts, SymbolTexts());
        AddObjectsToComponent(figures, 1, component.get());
        AddObjectsToComponent(texts, 1, component.get());
        AddObjectsToComponent(pins, 1, component.get());
    }
    // The component holds its drawing about its own location: placing it
    // moves the drawing along.
    OleCheck(component->SetState_Location(ToHostLocation(placed.Position.X, placed.Position.Y)));
    OrientAtPlacement(placed, component.get());
    ISch_Designator* rawDesignator = nullptr;
    if (SUCCEEDED(component->GetState_SchDesignator(rawDesignator)) && rawDesignator) {
        ComPtr<ISch_Designator> designator = ComPtr<ISch_Designator>::attach(rawDesignator);
        OleCheck(designator->SetState_Text(AnsiToWide(placed.CompName)));
        if (placed.HasCompNameLocation)
            if (const TCsTextCode* code = assignments.FindTextCode(placed.CompNameLocation.TextCodeId)) {
                ApplyTextProps(placed.CompNameLocation, code, designator.get());
                Paint(designator.get(), [](const TCsSchDisplay& d) -> const TCsColor* { return d.SymbolNameColor(); });
            }
    }
    AddParameters(archive, placed, part, component.get());
    out.push_back(component.as<ISch_BasicContainer>());
}

// A sheet figure or text as host objects in its colour.
TSchObjectList FigureObjects(const TCsSchDesignArchive& archive, const TCsFigure& figure) {
    TSchObjectList made;
    TranslateSchFigure(figure, archive.GetAssignments(), made);
    const TCsSchDisplay* display = GetCurrentDisplay();
    if (const TCsColor* c = display ? display->FigureColor(figure.LineCodeId) : nullptr)
        SetObjectsColour(made, c->ColorRef());
    return made;
}

TSchObjectList TextObjects(const TCsSchDesignArchive& archive, const TCsText& text) {
    TSchObjectList made;
    TranslateSchText(text, archive.GetAssignments(), made);
    const TCsSchDisplay* display = GetCurrentDisplay();
    if (const TCsColor* c = display ? display->TextColor(text.TextCodeId) : nullptr)
        SetObjectsColour(made, c->ColorRef());
    return made;
}

void AddWire(const std::vector<TLocation>& points, TSchObjectList& out, const TCsColor* colour = nullptr) {
    ComPtr<ISch_Wire> wire = NewSchObjectAs<ISch_Wire>(eSchWire);
    if (!wire) return;
    if (colour) OleCheck(wire->SetState_Color(colour->ColorRef()));
    OleCheck(wire->SetState_VerticesCount(static_cast<int32_t>(points.size())));
    for (size_t i = 0; i < points.size(); ++i) OleCheck(wire->SetState_Vertex(static_cast<int32_t>(i + 1), points[i]));
    out.push_back(wire.as<ISch_BasicContainer>());
}

// The wire of a connection, into out when it is given (the connection lies
// on the sheet being filled); answers whether it has a drawable path.
bool PlaceConnection(const TCsSchDesignArchive& archive, const TCsSchNet& net, const TCsSchConn& conn,
                     TSchObjectList* out) {
    std::vector<TLocation> points;
    const TTerminalAt from = NodePosition(archive, net, conn.FromId);
    const TTerminalAt to = NodePosition(archive, net, conn.ToId);
    // The path gives the bends; a terminal end joins it at the terminal.
    if (from.Resolved) points.push_back(ToHostLocation(from.X, from.Y));
    for (const auto& point : conn.Path)
        if (point) {
            const TLocation at = ToHostLocation(point->X, point->Y);
            if (points.empty() || points.back().X != at.X || points.back().Y != at.Y) points.push_back(at);
        }
    if (to.Resolved) {
        const TLocation at = ToHostLocation(to.X, to.Y);
        if (points.empty() || points.back().X != at.X || points.back().Y != at.Y) points.push_back(at);
    }
    if (points.size() < 2) {
        if (out)
            AddError("Wire of net " + net.Id + " from " + conn.FromId + " to " + conn.ToId +
                       " has no drawable path: it is not imported");
        return false;
    }
    if (out) {
        const TCsSchDisplay* display = GetCurrentDisplay();
        AddWire(points, *out, display ? display->ConnColor(net.NetCode) : nullptr);
    }
    return true;
}

// The net's junctions and wires on the sheet, and one net label per group
// of joined nodes on it (at its first junction or dangling end, else at its
// root), unless the group holds a global signal's pin, whose power object
// names the net already.
void PlaceNet(const TCsSchDesignArchive& archive, const TCsSchNet& net, const TCsSheet& sheet, TSchObjectList& out) {
    for (const auto& point : net.Points) {
        if (!point || !point->IsJunction || !SameText(point->SheetId, sheet.Id)) continue;
        if (ComPtr<ISch_Junction> junction = NewSchObjectAs<ISch_Junction>(eSchJunction)) {
            OleCheck(junction->SetState_Location(ToHostLocation(point->Position.X, point->Position.Y)));
            OleCheck(junction->SetState_Size(1));
            Paint(junction.get(), [](const TCsSchDisplay& d) -> const TCsColor* { return d.JunctionColor(); });
            out.push_back(junction.as<ISch_BasicContainer>());
        }
    }
    // A bus terminal of one segment is a bus entry, a bent one a wire.
    for (const auto& node : net.BusTerms) {
        const TCsSchBus* bus = node ? archive.Schematic.Buses.Find(node->BusId) : nullptr;
        if (!bus || !SameText(bus->SheetId, sheet.Id) || node->Points.size() < 2) continue;
        std::vector<TLocation> points;
        for (const auto& p : node->Points) points.push_back(ToHostLocation(p->X, p->Y));
        if (points.size() > 2) {
            AddWire(points, out);
        } else if (ComPtr<ISch_BusEntry> entry = NewSchObjectAs<ISch_BusEntry>(eSchBusEntry)) {
            OleCheck(entry->SetState_Location(points[0]));
            OleCheck(entry->SetState_Corner(points[1]));
            out.push_back(entry.as<ISch_BasicContainer>());
        }
    }
    TNodeGroups groups;
    for (const auto& point : net.Points)
        if (point) groups.Add(point->Id);
    for (const auto& node : net.BusTerms)
        if (node) groups.Add(node->Id);
    for (const auto& term : net.Terms)
        if (term) groups.Add(term->Id);
    for (const auto& node : net.BlockTerms)
        if (node) groups.Add(node->Id);
    for (const auto& conn : net.Conns) {
        if (!conn) continue;
        const bool known = groups.Nodes().count(conn->FromId) && groups.Nodes().count(conn->ToId);
        const bool drawn = PlaceConnection(archive, net, *conn, SameText(conn->SheetId, sheet.Id) ? &out : nullptr);
        if (known && drawn) groups.Union(conn->FromId, conn->ToId);
    }
    const AnsiString name = net.DisplayName();
    if (name.empty()) return;
    std::map<AnsiString, std::vector<AnsiString>, TTextLess> members;
    for (const auto& [id, parent] : groups.Nodes()) members[groups.Find(id)].push_back(id);
    for (const auto& [root, ids] : members) {
        bool onGlobalSignal = false;
        AnsiString anchor;
        for (const AnsiString& id : ids) {
            const TNodeAt node = NodeOf(archive, net, id);
            onGlobalSignal = onGlobalSignal || node.OnGlobalSignal;
            if (anchor.empty() && node.IsPoint) anchor = id;
        }
        if (onGlobalSignal) continue;
        const TNodeAt at = NodeOf(archive, net, anchor.empty() ? root : anchor);
        if (!at.At.Resolved || !SameText(at.SheetId, sheet.Id)) continue;
        if (ComPtr<ISch_NetLabel> label = NewSchObjectAs<ISch_NetLabel>(eSchNetLabel)) {
            OleCheck(label->SetState_Location(ToHostLocation(at.At.X, at.At.Y)));
            OleCheck(label->SetState_Text(AnsiToWide(name)));
            Paint(label.get(), [](const TCsSchDisplay& d) -> const TCsColor* { return d.SignalNameColor(); });
            out.push_back(label.as<ISch_BasicContainer>());
        }
    }
}

// Blocks ---------------------------------------------------------------------

// The name of the first net (file order) with a node on the block terminal.
AnsiString BlockTerminalNetName(const TCsSchDesignArchive& archive, const TCsBlock& block, int32_t number) {
    for (const auto& net : archive.Schematic.Nets) {
        if (!net) continue;
        for (const auto& node : net->BlockTerms)
            if (node && SameText(node->BlockId, block.Id) && node->TerminalNumber == number) return net->DisplayName();
    }
    return AnsiString();
}

struct TBlockOutline {
    const TCsFigure* Figure = nullptr;
    int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// The figure of the largest bounding area (the first of equal ones; none of area 0).
TBlockOutline BlockOutline(const TCsBlock& block) {
    TBlockOutline best;
    double bestArea = 0;
    for (const auto& figure : block.Figures) {
        bool any = false;
        int32_t l = 0, b = 0, r = 0, t = 0;
        for (const auto& s : figure->Shapes)
            if (const auto* shape = dynamic_cast<const TCsSchShape*>(s.get()))
                for (const auto& [x, y] : shape->Points()) {
                    const int32_t hx = ToHostCoord(x), hy = ToHostCoord(y);
                    if (!any) l = r = hx, b = t = hy;
                    l = std::min(l, hx), r = std::max(r, hx), b = std::min(b, hy), t = std::max(t, hy);
                    any = true;
                }
        const double area = std::abs(double(r) - l) * std::abs(double(t) - b);
        if (any && area > bestArea) {
            bestArea = area;
            best = {figure.get(), l, b, r, t};
        }
    }
    return best;
}

int32_t HalfEven(int64_t n) { return static_cast<int32_t>(std::nearbyint(static_cast<double>(n) / 2.0)); }

}  // namespace

int32_t EntrySide(int32_t tx, int32_t ty, int32_t left, int32_t bottom, int32_t right, int32_t top) {
    const int64_t cx = left + HalfEven(int64_t(right) - left), cy = top - HalfEven(int64_t(top) - bottom);
    double angle = std::atan2(double(ty - cy), double(tx - cx)) * 180.0 / M_PI;
    if (angle < 0) angle += 360.0;
    angle = std::nearbyint(angle);
    if (angle >= 360) angle -= 360;
    auto d = [](int64_t a, int64_t b) { return std::llabs(a - b); };
    if (angle < 90) return d(ty, top) < d(tx, right) ? 2 : 1;
    if (angle < 180) return d(ty, top) < d(tx, left) ? 2 : 0;
    if (angle < 270) return d(ty, bottom) < d(tx, left) ? 3 : 0;
    return d(ty, bottom) < d(tx, right) ? 3 : 1;
}

namespace {

void PlaceSheetSymbol(const TCsSchDesignArchive& archive, const TCsBlock& block, const AnsiString& childFile,
                      TSchObjectList& out) {
    const TBlockOutline outline = BlockOutline(block);
    if (!outline.Figure) return;  // said in the block's own section
    ComPtr<ISch_SheetSymbol> symbol = NewSchObjectAs<ISch_SheetSymbol>(eSchSheetSymbol);
    if (!symbol) return;
    const TCsAssignments& assignments = archive.GetAssignments();
    TSchObjectList figures;
    for (const auto& figure : block.Figures)
        if (figure.get() != outline.Figure) TranslateSchFigure(*figure, assignments, figures);
    const int32_t left = outline.Left, right = outline.Right, top = outline.Top, bottom = outline.Bottom;
    OleCheck(symbol->SetState_XSize(right - left));
    OleCheck(symbol->SetState_YSize(top - bottom));
    if (const TCsLineCode* code = outline.Figure->GetLineCode(assignments))
        OleCheck(symbol->SetState_LineWidth(code->SchLineWidth()));
    std::vector<std::vector<TLocation>> wires;
    for (const auto& terminal : block.Terminals) {
        if (!terminal) continue;
        ComPtr<ISch_SheetEntry> entry = NewSchObjectAs<ISch_SheetEntry>(eSchSheetEntry);
        if (!entry) continue;
        const int32_t tx = ToHostCoord(terminal->Position.X), ty = ToHostCoord(terminal->Position.Y);
        OleCheck(entry->SetState_Side(EntrySide(tx, ty, left, bottom, right, top)));
        int32_t side = 0;
        OleCheck(entry->GetState_Side(side));
        const bool upright = side == 0 || side == 1;
        OleCheck(entry->SetState_DistanceFromTop(upright ? std::abs(top - ty) : std::abs(tx - left)));
        OleCheck(entry->SetState_Name(AnsiToWide(BlockTerminalNetName(archive, block, terminal->Number))));
        OleCheck(symbol->AddSchObject(entry.get()));
        int32_t distance = 0;
        OleCheck(entry->GetState_DistanceFromTop(distance));
        const TLocation edge = side == 0   ? TLocation{left, top - distance}
                               : side == 1 ? TLocation{right, top - distance}
                               : side == 2 ? TLocation{left + distance, top}
                                           : TLocation{left + distance, bottom};
        const TLocation at{tx, ty};
        if (edge.X == at.X && edge.Y == at.Y) continue;
        const TLocation corner = upright ? TLocation{tx, edge.Y} : TLocation{edge.X, ty};
        if (corner.X == at.X && corner.Y == at.Y) wires.push_back({edge, at});
        else wires.push_back({edge, corner, at});
    }
    OleCheck(symbol->SetState_Location({left, top}));
    if (ComPtr<ISch_SheetFileName> file =
            ComFetch<ISch_SheetFileName>([&](ISch_SheetFileName*& f) { return symbol->GetState_SheetFileName(f); }))
        OleCheck(file->SetState_Text(AnsiToWide(childFile)));
    out.push_back(symbol.as<ISch_BasicContainer>());
    out.insert(out.end(), figures.begin(), figures.end());
    for (const auto& points : wires) AddWire(points, out);
}

void PlaceBlockPorts(const TCsSchDesignArchive& archive, const TCsBlock& block, TSchObjectList& out) {
    for (const auto& terminal : block.Terminals) {
        if (!terminal) continue;
        ComPtr<ISch_Port> port = NewSchObjectAs<ISch_Port>(eSchPort);
        if (!port) continue;
        OleCheck(port->SetState_Style(1));
        OleCheck(port->SetState_IOType(1));
        OleCheck(port->SetState_Width(ToHostCoord(300 * 2540.0)));
        OleCheck(port->SetState_Name(AnsiToWide(BlockTerminalNetName(archive, block, terminal->Number))));
        OleCheck(port->SetState_Location(ToHostLocation(terminal->Position.X, terminal->Position.Y)));
        out.push_back(port.as<ISch_BasicContainer>());
    }
}

void PlaceBus(const TCsSchDesignArchive& archive, const TCsSchBus& bus, TSchObjectList& out) {
    const TCsCodeDefs* codes = archive.GetAssignments().CodeDefs.get();
    const TCsLineCode* code = codes ? codes->FindLineCode(bus.LineCodeId) : nullptr;
    if (!code || bus.Path.size() < 2) return;
    ComPtr<ISch_Bus> host = NewSchObjectAs<ISch_Bus>(eSchBus);
    if (!host) return;
    OleCheck(host->SetState_VerticesCount(static_cast<int32_t>(bus.Path.size())));
    for (size_t i = 0; i < bus.Path.size(); ++i)
        OleCheck(host->SetState_Vertex(static_cast<int32_t>(i + 1), ToHostLocation(bus.Path[i].first, bus.Path[i].second)));
    OleCheck(host->SetState_LineWidth(code->SchLineWidth()));
    Paint(host.get(), [](const TCsSchDisplay& d) -> const TCsColor* { return d.BusColor(); });
    out.push_back(host.as<ISch_BasicContainer>());
}

// A block with a child sheet is a sheet symbol of it, one with only a
// parent sheet a set of ports.
void PlaceBlock(const TCsSchDesignArchive& archive, const TCsBlock& block, const AnsiString& childFile,
                TSchObjectList& out) {
    if (archive.Sheets.FindSheet(block.ChildSheetId)) PlaceSheetSymbol(archive, block, childFile, out);
    else if (archive.Sheets.FindSheet(block.ParentSheetId)) PlaceBlockPorts(archive, block, out);
}

}  // namespace

AnsiString SheetDocumentFileName(const AnsiString& sheetName, const AnsiString& extension,
                                 std::set<AnsiString>& taken) {
    AnsiString base;
    for (char c : sheetName) {
        const bool reserved = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                              c == '>' || c == '|' || static_cast<unsigned char>(c) < 32;
        base += reserved ? '_' : c;
    }
    // ".." and a leading "." would name a folder or a hidden file.
    for (size_t at = base.find(".."); at != AnsiString::npos; at = base.find("..")) base.replace(at, 2, "_.");
    if (base.empty() || base.front() == '.') base.insert(base.begin(), '_');
    AnsiString name = base + "." + extension;
    for (int n = 2; taken.count(LowerCase(name)); ++n) name = base + "_" + IntToStr(n) + "." + extension;
    taken.insert(LowerCase(name));
    return name;
}

namespace {

// Every point a symbol scale moves, with its value, put back on leaving.
class TSchSymbolPointsKept {
public:
    explicit TSchSymbolPointsKept(TCsSymbol& symbol) {
        for (auto& f : symbol.Figures)
            for (auto& shape : f->Shapes)
                for (auto& segment : shape->Segments)
                    for (auto& point : segment->Points) Keep(*point);
        for (auto& t : symbol.Texts) Keep(t->Position);
    }
    ~TSchSymbolPointsKept() {
        for (auto& [point, value] : kept_) *point = value;
    }

private:
    void Keep(TCsPoint& p) { kept_.emplace_back(&p, p); }
    std::vector<std::pair<TCsPoint*, TCsPoint>> kept_;
};

ComPtr<ISch_Component> DocSymbolComponent(const TCsSchDesignArchive& archive, const TCsSchDocSymbol& doc) {
    auto* symbol = dynamic_cast<TCsSchSymbol*>(archive.GetLibrary().FindSymbol(doc.SymbolId));
    if (!symbol) return nullptr;
    ComPtr<ISch_Component> component = NewSchObjectAs<ISch_Component>(eSchComponent);
    if (!component) return nullptr;
    TSchObjectList figures, texts;
    {
        TSchSymbolPointsKept kept(*symbol);
        const double n = doc.ScaleNumerator, d = doc.ScaleDenominator;
        if (n != 0 && d != 0 && n != d) symbol->Scale(n / d);
        const TCsSchDisplay* display = GetCurrentDisplay();
        TranslateSymbolFigures(*symbol, archive.GetAssignments(), figures,
                               display ? &display->DocSymbolOutlineSettings() : nullptr);
        TranslateSymbolTexts(*symbol, archive.GetAssignments(), texts,
                             display ? &display->DocSymbolTextSettings() : nullptr);
    }
    AddObjectsToComponent(figures, 1, component.get());
    AddObjectsToComponent(texts, 1, component.get());
    OleCheck(component->SetState_ComponentKind(2));
    if (ComPtr<ISch_Designator> designator =
            ComFetch<ISch_Designator>([&](ISch_Designator*& x) { return component->GetState_SchDesignator(x); })) {
        OleCheck(designator->SetState_Text(WideString()));
        OleCheck(designator->SetState_IsHidden(true));
    }
    if (ComPtr<ISch_Parameter> comment =
            ComFetch<ISch_Parameter>([&](ISch_Parameter*& x) { return component->GetState_SchComment(x); })) {
        OleCheck(comment->SetState_Text(WideString()));
        OleCheck(comment->SetState_IsHidden(true));
    }
    OleCheck(component->SetState_CurrentPartID(1));
    OleCheck(component->MoveByXY(ToHostCoord(doc.Origin.X), ToHostCoord(doc.Origin.Y)));
    return component;
}

}  // namespace

void TranslateSheetDocSymbols(const TCsSchDesignArchive& archive, const TCsSheet& sheet,
                              std::vector<ComPtr<ISch_Component>>& components) {
    std::vector<const TCsSchDocSymbol*> docs;
    archive.Schematic.DocSymbols.CollectForSheet(sheet.Id, docs);
    for (const TCsSchDocSymbol* doc : docs)
        if (ComPtr<ISch_Component> component = DocSymbolComponent(archive, *doc)) components.push_back(component);
}

void SizeSheetFromDesignArea(const TCsSchDesignArchive& archive, ISch_Document* document) {
    // The farthest right and top any object on the sheet reaches.
    int32_t maxRight = 0, maxTop = 0;
    ComPtr<ISch_Iterator> iterator =
        ComFetch<ISch_Iterator>([&](ISch_Iterator*& i) { return document->SchIterator_Create(i); });
    if (iterator) {
        OleCheck(iterator->SetIteratorMode(eIterateFirstLevel));
        ISch_BasicContainer* raw = nullptr;
        OleCheck(iterator->FirstSchObject(raw));
        while (raw) {
            ComPtr<ISch_BasicContainer> object = ComPtr<ISch_BasicContainer>::attach(raw);
            if (ComPtr<ISch_GraphicalObject> g = object.as<ISch_GraphicalObject>()) {
                TCoordRect r;
                if (SUCCEEDED(g->GetState_BoundingRectangle(r))) {
                    maxRight = std::max({maxRight, r.Left, r.Right});
                    maxTop = std::max({maxTop, r.Bottom, r.Top});
                }
            }
            raw = nullptr;
            OleCheck(iterator->NextSchObject(raw));
        }
        OleCheck(document->SchIterator_Destroy(iterator.get()));
    }
    // The design area when it is given by its two corners, grown to hold
    // every object; else the objects' extent.
    int32_t width = maxRight, height = maxTop;
    const TCsDesignArea& area = archive.GetAssignments().Settings.DesignArea;
    if (area.PointCount() == 2) {
        const TCsPoint* a = area.Point(0);
        const TCsPoint* b = area.Point(1);
        width = std::max(width, ToHostCoord(std::abs(b->X - a->X)));
        height = std::max(height, ToHostCoord(std::abs(b->Y - a->Y)));
    }
    if (width <= 0 || height <= 0) return;
    OleCheck(document->SetState_UseCustomSheet(true));
    OleCheck(document->SetState_CustomX(width));
    OleCheck(document->SetState_CustomY(height));
}

void CheckBlock(const TCsSchDesignArchive& archive, const TCsBlock& block) {
    if (!archive.Sheets.FindSheet(block.SheetId))
        AddError("Sheet \"" + block.SheetId + "\" not found");
    else if (!archive.Sheets.FindSheet(block.ChildSheetId) && !archive.Sheets.FindSheet(block.ParentSheetId))
        AddMessage("Ignore block - No child or parent link");
    else if (archive.Sheets.FindSheet(block.ChildSheetId) && !BlockOutline(block).Figure)
        AddError("Could not find the block outline");
}

namespace {

void SetMainText(IHandler_Status* status, const AnsiString& text) {
    if (status) OleCheck(status->SetText1(AnsiToWide(text)));
}

// The sheets of the translation, also by sheet id (without regard to
// case): every sheet listed under an id, as a repeated id gets its own
// document, filled like the first.
class TSheetTargets {
public:
    explicit TSheetTargets(TSchSheetTargets& targets) {
        for (TSchSheetTarget& target : targets) {
            all_.push_back(&target);
            if (target.Sheet) byId_[target.Sheet->Id].push_back(&target);
        }
    }
    const std::vector<TSchSheetTarget*>& For(const AnsiString& sheetId) const {
        static const std::vector<TSchSheetTarget*> none;
        auto at = byId_.find(sheetId);
        return at == byId_.end() ? none : at->second;
    }
    const std::vector<TSchSheetTarget*>& All() const { return all_; }

private:
    std::vector<TSchSheetTarget*> all_;
    std::map<AnsiString, std::vector<TSchSheetTarget*>, TTextLess> byId_;
};

// The sheets a net has a node or a wire on.
std::set<AnsiString, TTextLess> NetSheets(const TCsSchDesignArchive& archive, const TCsSchNet& net) {
    std::set<AnsiString, TTextLess> sheets;
    for (const auto& conn : net.Conns)
        if (conn) sheets.insert(conn->SheetId);
    for (const auto& point : net.Points)
        if (point) sheets.insert(point->SheetId);
    for (const auto& term : net.Terms)
        if (const TCsSchCompInstance* placed = term ? FindPlaced(archive, term->SymbolId) : nullptr)
            sheets.insert(placed->SheetId);
    for (const auto& node : net.BusTerms)
        if (node && !node->SheetId.empty()) sheets.insert(node->SheetId);
    for (const auto& node : net.BlockTerms)
        if (const TCsBlock* block = node ? archive.Schematic.Blocks.Find(node->BlockId) : nullptr)
            sheets.insert(block->SheetId);
    return sheets;
}

// Step 1: every block on its sheet, as a sheet symbol of its child sheet or
// as ports of its parent, before anything else is translated.
void TranslateBlocks(const TCsSchDesignArchive& archive, const TSheetTargets& targets, IHandler_Status* status) {
    if (archive.Schematic.Blocks.Count() > 0) SetMainText(status, "Translate Blocks...");
    for (const auto& [id, block] : archive.Schematic.Blocks) {
        ClearMessages();
        if (block) {
            CheckBlock(archive, *block);
            AnsiString childFile;
            if (const TCsSheet* child = archive.Sheets.FindSheet(block->ChildSheetId))
                for (const TSchSheetTarget* target : targets.For(child->Id))
                    if (target->Sheet == child) childFile = target->FileName;
            for (TSchSheetTarget* target : targets.For(block->SheetId))
                PlaceBlock(archive, *block, childFile, target->Blocks);
        }
        FlushMessagesToLogSection("Translate block \"" + id + "\"");
    }
}

// Step 2: the document symbols of every sheet, into its template.
void TranslateDocSymbols(const TSheetTargets& targets, IHandler_Status* status,
                         const std::function<void(TSchSheetTarget&)>& buildTemplate) {
    SetMainText(status, "Translate Doc Symbols...");
    ClearMessages();
    for (TSchSheetTarget* target : targets.All())
        if (target->Document && buildTemplate) buildTemplate(*target);
    FlushMessagesToLogSection("Translate Doc Symbols");
}

// One instance on every sheet of its id, made by place; an instance whose
// sheet is not listed is reported and not made.
template <class F>
void TranslateOneInstance(TCsSchCompInstance& instance, const TSheetTargets& targets, F place) {
    ClearMessages();
    const std::vector<TSchSheetTarget*>& on = targets.For(instance.SheetId);
    if (on.empty()) AddError("Unknown sheet reference \"" + instance.SheetId + "\"");
    for (TSchSheetTarget* target : on) {
        TSchObjectList made;
        place(made);
        TSchObjectList& kept = target->Components[instance.FileIndex];
        kept.insert(kept.end(), made.begin(), made.end());
    }
    FlushMessagesToLogSection("Translate symbol \"" + instance.Id + "\"");
}

// A symbol record that is a variant copy of a master symbol of the design
// (VSYMMASTER): only the master, the design's default variant, is placed.
// A copy whose master is not in the design is placed itself.
bool IsVariantCopy(const TCsSchDesignArchive& archive, const TCsSchCompInstance& instance) {
    return instance.NamesAnotherMaster() && FindPlaced(archive, instance.VariantMasterId) != nullptr;
}

// How many variant copies each sheet left out, one warning per sheet.
void ReportVariantCopies(const TCsSchDesignArchive& archive, const std::vector<TCsSchCompInstance*>& instances) {
    std::map<AnsiString, int, TTextLess> bySheet;
    for (const TCsSchCompInstance* instance : instances)
        if (IsVariantCopy(archive, *instance)) ++bySheet[instance->SheetId];
    if (bySheet.empty()) return;
    ClearMessages();
    for (const auto& [sheetId, count] : bySheet) {
        const TCsSheet* sheet = archive.Sheets.FindSheet(sheetId);
        AddMessage("Sheet \"" + (sheet ? sheet->Name : sheetId) + "\": " + IntToStr(count) +
                   (count == 1 ? " variant copy of a symbol (a SYMBOL record with VSYMMASTER) left out"
                               : " variant copies of symbols (SYMBOL records with VSYMMASTER) left out") +
                   ": only the master symbols, the design's default variant, are imported");
    }
    FlushMessagesToLogSection("Translate variant copies");
}

// Step 3: the pins of connectors, grouped by designator, then every other
// instance.
void TranslateComponents(const TCsSchDesignArchive& archive, const TSheetTargets& targets, IHandler_Status* status) {
    const std::vector<TCsSchCompInstance*> instances = archive.Schematic.Instances.InKeyOrder();
    std::map<AnsiString, std::vector<TCsSchCompInstance*>, TTextLess> connectors;
    for (TCsSchCompInstance* instance : instances) {
        instance->IsConnector = false;
        // A global signal or signal reference is that whatever its symbol.
        if (instance->IsGlobalSignal || instance->IsSignalRef || IsVariantCopy(archive, *instance)) continue;
        const TCsSchSymbol* symbol = FindSchSymbol(archive, instance->SymdefId);
        if (!symbol || !IsConnectorSymbol(*symbol)) continue;
        instance->IsConnector = true;
        connectors[instance->CompName].push_back(instance);
    }
    if (!connectors.empty()) SetMainText(status, "Translate Connectors...");
    for (const auto& [designator, group] : connectors) {
        // The part of the connector: that of its first pin with a part reference.
        const TCsComponent* part = nullptr;
        for (const TCsSchCompInstance* instance : group)
            if (!instance->PartRef.empty()) {
                part = archive.PartDefs.FindComponent(instance->PartRef);
                break;
            }
        if (!part) continue;
        for (TCsSchCompInstance* instance : group) {
            const TCsSchSymbol& symbol = *FindSchSymbol(archive, instance->SymdefId);
            TranslateOneInstance(*instance, targets,
                                 [&](TSchObjectList& made) { PlaceConnector(archive, *instance, symbol, part, made); });
        }
    }
    if (!instances.empty()) SetMainText(status, "Translate Components...");
    for (TCsSchCompInstance* instance : instances)
        if (!instance->IsConnector && !IsVariantCopy(archive, *instance))
            TranslateOneInstance(*instance, targets, [&](TSchObjectList& made) { PlaceSymbol(archive, *instance, made); });
    ReportVariantCopies(archive, instances);
}

// Objects made for a sheet id: on every sheet of the id, copies on every
// sheet for "ALL_SHEETS"; reported and destroyed when no sheet has the id
// and report is set.
void PlaceOnSheets(const TSheetTargets& targets, const AnsiString& sheetId, TSchObjectList& made,
                   TSchObjectList TSchSheetTarget::*layer, bool report) {
    const bool everySheet = sheetId == "ALL_SHEETS";
    const std::vector<TSchSheetTarget*>& on = everySheet ? targets.All() : targets.For(sheetId);
    if (on.empty()) {
        if (report) AddError("Sheet not found \"" + sheetId + "\"");
        DestroyObjects(made);
    } else if (everySheet || on.size() > 1) {
        for (TSchSheetTarget* target : on) CloneObjects(made, target->*layer);
        DestroyObjects(made);
    } else {
        TSchObjectList& kept = on.front()->*layer;
        kept.insert(kept.end(), made.begin(), made.end());
    }
    made.clear();
}

// Step 4: the sheet texts.
void TranslateTexts(const TCsSchDesignArchive& archive, const TSheetTargets& targets, IHandler_Status* status) {
    if (archive.Schematic.Texts.empty()) return;
    SetMainText(status, "Translate Text...");
    ClearMessages();
    for (const auto& text : archive.Schematic.Texts) {
        if (!text) continue;
        TSchObjectList made = TextObjects(archive, *text);
        PlaceOnSheets(targets, text->LayerId, made, &TSchSheetTarget::Texts, true);
    }
    FlushMessagesToLogSection("Translate Text");
}

// Step 5: the sheet figures; a figure of no listed sheet (a symbol's own
// drawing, say) is not drawn on any.
void TranslateFigures(const TCsSchDesignArchive& archive, const TSheetTargets& targets, IHandler_Status* status) {
    if (archive.Schematic.Figures.empty()) return;
    SetMainText(status, "Translate Figures...");
    ClearMessages();
    for (const auto& figure : archive.Schematic.Figures) {
        if (!figure) continue;
        if (figure->LayerId != "ALL_SHEETS" && targets.For(figure->LayerId).empty()) continue;
        TSchObjectList made = FigureObjects(archive, *figure);
        PlaceOnSheets(targets, figure->LayerId, made, &TSchSheetTarget::Figures, false);
    }
    FlushMessagesToLogSection("Translate Figures");
}

// Step 6: the buses.
void TranslateBuses(const TCsSchDesignArchive& archive, const TSheetTargets& targets, IHandler_Status* status) {
    if (archive.Schematic.Buses.Count() == 0) return;
    SetMainText(status, "Translate Buses...");
    ClearMessages();
    for (const auto& [id, bus] : archive.Schematic.Buses)
        if (bus)
            for (TSchSheetTarget* target : targets.For(bus->SheetId)) PlaceBus(archive, *bus, target->Buses);
    FlushMessagesToLogSection("Translate Buses");
}

// A bus terminal lies on the sheet of its bus; a pin terminal on that of
// its component.
void AssignNodeSheets(const TCsSchDesignArchive& archive, TCsSchNet& net) {
    for (const auto& node : net.BusTerms)
        if (node) {
            const TCsSchBus* bus = archive.Schematic.Buses.Find(node->BusId);
            node->SheetId = bus ? bus->SheetId : AnsiString();
        }
    for (const auto& term : net.Terms)
        if (term) {
            const TCsSchCompInstance* placed = FindPlaced(archive, term->SymbolId);
            term->SheetId = placed ? placed->SheetId : AnsiString();
        }
}

// Step 7: every net's junctions, bus entries, wires and labels, on each
// sheet it reaches, once every component and block is placed.
void TranslateNets(TCsSchDesignArchive& archive, const TSheetTargets& targets, IHandler_Status* status) {
    if (archive.Schematic.Nets.empty()) return;
    SetMainText(status, "Translate Nets...");
    for (const auto& net : archive.Schematic.Nets) {
        if (!net) continue;
        ClearMessages();
        AssignNodeSheets(archive, *net);
        for (const AnsiString& sheetId : NetSheets(archive, *net))
            for (TSchSheetTarget* target : targets.For(sheetId)) PlaceNet(archive, *net, *target->Sheet, target->Nets);
        FlushMessagesToLogSection("Translate Net \"" + net->DisplayName() + "\"");
    }
}

void AddAll(const TSchObjectList& list, ISch_Document* document) {
    for (const auto& object : list)
        if (object) OleCheck(document->AddSchObject(object.get()));
}

}  // namespace

void TranslateSchematic(TCsSchDesignArchive& archive, TSchSheetTargets& targets, IHandler_Status* status,
                        const std::function<void(TSchSheetTarget&)>& buildTemplate) {
    const TSheetTargets sheets(targets);
    TranslateBlocks(archive, sheets, status);
    TranslateDocSymbols(sheets, status, buildTemplate);
    TranslateComponents(archive, sheets, status);
    TranslateTexts(archive, sheets, status);
    TranslateFigures(archive, sheets, status);
    TranslateBuses(archive, sheets, status);
    TranslateNets(archive, sheets, status);
}

void FillSheetDocument(const TCsSchDesignArchive& archive, TSchSheetTarget& target) {
    ISch_Document* document = target.Document.get();
    if (!document) return;
    if (const TCsSchDisplay* display = GetCurrentDisplay())
        if (const TCsColor* background = display->BackgroundColor()) {
            OleCheck(document->SetState_Color(background->ColorRef()));
            OleCheck(document->SetState_AreaColor(background->ColorRef()));
        }
    AddAll(target.Blocks, document);
    AddAll(target.Buses, document);
    AddAll(target.Figures, document);
    AddAll(target.Texts, document);
    for (const auto& [index, objects] : target.Components) AddAll(objects, document);
    AddAll(target.Nets, document);
    SizeSheetFromDesignArea(archive, document);
    if (ComPtr<ISch_Template> frame = target.Template ? target.Template.as<ISch_Template>() : nullptr) {
        OleCheck(document->AddSchObject(frame.get()));
        OleCheck(document->SetState_TemplateFileName(AnsiToWide(target.TemplateName)));
        OleCheck(document->SetState_ShowTemplateGraphics(true));
    }
    target.Blocks.clear();
    target.Buses.clear();
    target.Figures.clear();
    target.Texts.clear();
    target.Components.clear();
    target.Nets.clear();
    target.Template = nullptr;
}
