// Placed symbols: host components from the design's library, power objects
// for the pins of Power components, a port for a Link component.
#include <cmath>

#include "LintelDesign.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelModule.h"
#include "LintelNetlist.h"
#include "LintelSchUtil.h"
#include "LintelSim.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace lintel {

// The comparison is exact in case, and names other than these two pass through unchanged.
// ApplyAttribute uses the result to look for a parameter the component already has.
AnsiString HostParameterName(const AnsiString& attrName) {
    if (attrName == "RefDes") return "Designator";
    if (attrName == "Type") return "Comment";
    return attrName;
}

void TOrvelSymbol::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkSymbolRef: SymbolRef = ReadString(); return eRead;
            case tkRefDesRef: RefDes = ReadString(); return eRead;
            case tkPartNum: PartNum = ReadInteger(); return eRead;
            // An unknown word leaves AltType as it was. PlaceComponent later turns the value into
            // a display mode, and FindAttachedSymbol uses it to choose the drawing.
            case tkAltType: {
                const AnsiString word = ReadString();
                if (SameText(word, "Normal")) AltType = 0;
                else if (SameText(word, "IEEE")) AltType = 1;
                else if (SameText(word, "DeMorgan")) AltType = 2;
                return eRead;
            }
            case tkPt: Location = ReadPoint(); return eRead;
            case tkRotation: Rotation = ReadFloat(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkAttr: {
                auto attr = std::make_unique<TOrvelAttr>(this);
                attr->Load();
                // The name is known only after Load, so the sorting happens here. Simulation
                // attributes stay out of Attrs, which keeps FindAttr and the parameter loops of
                // PlaceComponent from seeing them; they go to MakeSimulationModel as a list of
                // their own.
                if (IsSimParameterName(attr->Name)) {
                    ++SimAttributeCount();
                    SimAttrs.push_back(std::move(attr));
                } else {
                    Attrs.push_back(std::move(attr));
                }
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

const TOrvelAttr* TOrvelSymbol::FindAttr(const AnsiString& name) const {
    for (const auto& attr : Attrs)
        if (SameText(attr->Name, name)) return attr.get();
    return nullptr;
}

// Both the part number and the alternate type must match. Null means that this part has no drawing
// for the chosen type, and PlaceComponent then works without defaults from a symbol definition.
const TOrvelAttachedSymbol* TOrvelSymbol::FindAttachedSymbol(const TOrvelCompDef& def) const {
    for (const auto& attached : def.AttachedSymbols)
        if (attached->PartNum == PartNum && attached->AltType == AltType) return attached.get();
    return nullptr;
}

namespace {

// A pin with part number -1 belongs to every part. With three pins on part 1, three on part 2 and
// two marked -1, part 1 counts five.
int32_t PinCountOfPart(const TOrvelCompDef& def, int32_t part) {
    int32_t count = 0;
    for (const auto& pin : def.Pins)
        if (pin->PartNum == part || pin->PartNum == -1) ++count;
    return count;
}

const TOrvelSymbolDef* SymbolDefOf(const TOrvelLibrary* library, const TOrvelCompDef& def,
                                   const TOrvelAttachedSymbol& attached) {
    if (!library) return nullptr;
    int32_t other = 0;
    // The pin count goes into the lookup along with the name, so it has to be counted by the same
    // part rule as the attached symbol. The last argument is an output that is not needed here.
    return library->FindSymbolDef(attached.SymbolName, PinCountOfPart(def, attached.PartNum), other);
}

// Returns the first match, still owned by the definition. It is not const because BuildPinObjects
// writes the resolved net name back into it.
TOrvelCompPin* MatchingCompPin(TOrvelCompDef& def, int32_t pinNum, int32_t part) {
    for (const auto& pin : def.Pins)
        if (pin->SymPinNum == pinNum && (pin->PartNum == part || pin->PartNum == -1)) return pin.get();
    return nullptr;
}

// The host designator or comment of a component, nil when it has none.
ComPtr<ISch_Parameter> BuiltInParameter(ISch_Component* component, const AnsiString& name) {
    // Any name other than "RefDes" ends up at the comment, so the caller must have checked that
    // the name is one of the two built-in ones.
    if (name == "RefDes") {
        ComPtr<ISch_Designator> d =
            ComFetch<ISch_Designator>([&](ISch_Designator*& p) { return component->GetState_SchDesignator(p); });
        return d ? d.as<ISch_Parameter>() : nullptr;
    }
    return ComFetch<ISch_Parameter>([&](ISch_Parameter*& p) { return component->GetState_SchComment(p); });
}

}  // namespace

// Sets one attribute on the host component: the symbol's own attribute comes first, then the one
// of the symbol definition. The component must already be in the container, moved, turned and
// mirrored, because the text is positioned from the component's current location. False means that
// a built-in parameter was missing or a new one could not be made.
bool TOrvelSymbol::ApplyAttribute(ISch_Component* component, const AnsiString& name, const AnsiString& value,
                                  const TOrvelSymbolDef* symbolDef) {
    ComPtr<ISch_Parameter> builtIn;
    if (name == "RefDes" || name == "Type") {
        builtIn = BuiltInParameter(component, name);
        if (!builtIn) return false;
    }
    const TOrvelAttr* attr = FindAttr(name);
    const bool own = attr != nullptr;
    if (!attr && symbolDef) attr = symbolDef->FindAttr(name);
    if (!attr) {
        // Hidden, but the designator still names the instance (left as the
        // library's "U?" every placed copy would share one designator).
        if (builtIn && name == "RefDes" && !value.empty()) OleCheck(builtIn->SetState_Text(AnsiToWide(value)));
        // With no attribute on either side, a built-in text is hidden, while for other names
        // nothing is created and the call still succeeds.
        if (builtIn) OleCheck(builtIn->SetState_IsHidden(true));
        return true;
    }
    // Looking for an existing parameter under its host name first avoids a second one with the
    // same name when the library component brought it along.
    ComPtr<ISch_Parameter> parameter = builtIn ? builtIn : FindParameter(component, HostParameterName(attr->Name));
    if (!parameter) {
        parameter = NewSchObjectAs<ISch_Parameter>(eSchParameter, 1);
        if (!parameter) return false;
        OleCheck(parameter->SetState_Name(AnsiToWide(attr->Name)));
        OleCheck(parameter->SetState_ShowName(false));
        OleCheck(component->AddSchObject(parameter.get()));
    }
    // A value passed in wins over the attribute's text: "10k" from the netlist replaces whatever
    // the attribute says, and an empty value falls back to it. For Type the text is left alone, so
    // the comment keeps what it has and only its visibility and pose change.
    if (attr->Name != "Type") OleCheck(parameter->SetState_Text(AnsiToWide(value.empty() ? attr->Value : value)));
    OleCheck(parameter->SetState_IsHidden(!attr->IsVisible));
    // A parameter that was there already can have any pose. It is first brought to the component's
    // origin, unmirrored and turned back to orientation 0, so that the attribute's offset and
    // rotation apply from a known start.
    TLocation origin, at;
    component->GetState_Location(origin);
    parameter->GetState_Location(at);
    if (at != origin) OleCheck(parameter->MoveByXY(origin.X - at.X, origin.Y - at.Y));
    bool mirrored = false;
    parameter->GetState_IsMirrored(mirrored);
    if (mirrored) OleCheck(parameter->Mirror(origin));
    int32_t orientation = 0;
    parameter->GetState_Orientation(orientation);
    // Completes the full circle: orientation 3 needs one more quarter turn, orientation 1 needs
    // three.
    if (orientation & 3) OleCheck(parameter->RotateBy90(origin, 4 - (orientation & 3)));
    if (int32_t font = TextStyleFont(*this, attr->TextStyleRef)) OleCheck(parameter->SetState_FontId(font));
    OleCheck(parameter->SetState_Justification(JustificationToHost(attr->Justify)));
    // The attribute's location is an offset from the component's origin: with the origin at
    // (1000,500), an offset of (50,-20) puts the text at (1050,480). The location is then read
    // back, because it is the pivot for the turns below.
    OleCheck(parameter->MoveByXY(attr->Location.X, attr->Location.Y));
    parameter->GetState_Location(at);
    const int32_t attrTurns = QuarterTurnsOf(attr->Rotation);
    // The symbol's own attribute is turned and flipped by its own values alone. One from the
    // definition also takes on the symbol's rotation and flip: one turn of the symbol plus three
    // of the attribute make four, which the mask reduces to none.
    if (own) {
        if (attrTurns) OleCheck(parameter->RotateBy90(at, attrTurns));
        if (attr->IsFlipped) OleCheck(parameter->Mirror(at));
    } else {
        const int32_t turns = (QuarterTurnsOf(Rotation) + attrTurns) & 3;
        if (turns) OleCheck(parameter->RotateBy90(at, turns));
        if (IsFlipped) OleCheck(parameter->Mirror(at));
        if (attr->IsFlipped) {
            // Adding 360 before the remainder keeps the angle from going negative: an attribute at
            // 0 on a symbol at 90 gives 270. This orientation replaces the turns made above rather
            // than adding to them.
            const int32_t degrees = static_cast<int32_t>(std::trunc(attr->Rotation - Rotation + 360)) % 360;
            OleCheck(parameter->SetState_Orientation(QuarterTurnsOf(degrees)));
            OleCheck(parameter->Mirror(at));
        }
    }
    return true;
}

// Gives hidden pins of electrical type 7 the net that the netlist records for them. The designator
// must be the one the netlist knows, and a pin without a net there keeps its hidden net name from
// the library.
void TOrvelSymbol::AssignHiddenPinNets(ISch_Component* component, const AnsiString& designator) const {
    if (!Netlist) return;
    std::unique_ptr<TList> pins = GetSchChildObjects(component, MkSet({eSchPin}));
    for (int32_t i = 0; i < pins->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(pins->Items(i));
        ComPtr<ISch_Pin> pin = object ? object.as<ISch_Pin>() : nullptr;
        if (!pin) continue;
        int32_t electrical = 0;
        bool hidden = false;
        pin->GetState_Electrical(electrical);
        pin->GetState_IsHidden(hidden);
        if (electrical != 7 || !hidden) continue;
        // The netlist's nodes name pins by their designator; the pin's name
        // is the second choice.
        WideString pinDesignator, pinName;
        pin->GetState_Designator(pinDesignator);
        pin->GetState_Name(pinName);
        AnsiString net = Netlist->FindNetOfPin(designator, WideToAnsiString(pinDesignator));
        if (net.empty()) net = Netlist->FindNetOfPin(designator, WideToAnsiString(pinName));
        if (!net.empty()) OleCheck(pin->SetState_HiddenNetName(AnsiToWide(net)));
    }
}

// Needs an exact match between the symbol's location and a wire end. The lookup uses Location
// without subtracting the origin, since the index holds file coordinates. With no sheet or no wire
// end there, the given name comes back.
AnsiString TOrvelSymbol::NetAtSymbolPoint(const AnsiString& name) const {
    const TOrvelSheet* sheet = SheetOf(*this);
    if (!sheet) return name;
    // The sheet's index of wire ends as the file gives them.
    const auto found = sheet->WireNetAt.find(TOrvelSheet::PointKey(Location));
    return found == sheet->WireNetAt.end() ? name : found->second;
}

bool TOrvelSymbol::AddPowerObject(const AnsiString& name, const TOrvelSymbolPin& pin) {
    ComPtr<ISch_PowerObject> power = NewSchObjectAs<ISch_PowerObject>(eSchPowerObject);
    ComPtr<ISch_BasicContainer> container = Container();
    if (!power || !container) return false;
    OleCheck(power->SetState_Text(AnsiToWide(name)));
    // The object faces opposite to the pin and then follows the symbol's rotation: pin turns 0 and
    // symbol turns 1 give 2, then 3. A flip exchanges 0 and 2 and leaves 1 and 3 as they are.
    int32_t o = QuarterTurnsOf(pin.Rotation);
    o = (o + 2) & 3;
    o = (o + QuarterTurnsOf(Rotation)) & 3;
    if (IsFlipped) o = o == 0 ? 2 : o == 2 ? 0 : o;
    OleCheck(power->SetState_Orientation(o));
    const TLocation at{Location.X - OriginX, Location.Y - OriginY};
    OleCheck(power->SetState_Location(at));
    OleCheck(container->AddSchObject(power.get()));
    LogMessage(cLogWarning, "Add Power Object for Pin Name [" + name + "] at location [" + CoordText(at.X, Units) +
                                " : " + CoordText(at.Y, Units) + "]");
    // Noted just as PlaceNetLabel notes its labels, so the sheet's records count the net as named
    // there.
    if (TOrvelSheet* sheet = SheetOf(*this)) sheet->NetLabels.NoteLabel(name, power.get());
    return true;
}

bool TOrvelSymbol::ReplaceLinkWithPort(const AnsiString& name, const TOrvelSymbolPin& pin, uint8_t pinType) {
    ComPtr<ISch_Port> port = NewSchObjectAs<ISch_Port>(eSchPort);
    ComPtr<ISch_BasicContainer> container = Container();
    if (!port || !container) return false;
    const AnsiString portName = name.empty() ? IntToStr(int64_t{pin.PinNum}) : name;
    OleCheck(port->SetState_Name(AnsiToWide(portName)));
    // The port is at least as long as the pin and grows to fit its name. The host measures the
    // text through a scratch label that sits in the container only for that moment: a pin length
    // of 300 and a text 420 wide give 420.
    int32_t width = pin.Length;
    ComPtr<ISch_Label> scratch = ScratchLabel();
    if (scratch) {
        OleCheck(container->AddSchObject(scratch.get()));
        OleCheck(scratch->SetState_Text(AnsiToWide(portName)));
        TCoordRect box;
        scratch->GetState_BoundingRectangle(box);
        width = std::max(width, std::abs(box.Right - box.Left));
        container->RemoveSchObject(scratch.get());
    }
    const int32_t turns = QuarterTurnsOf(Rotation);
    // Rotation and mirroring use the point (0,0) and come before the location is set, so they
    // cannot shift the port away from its final place.
    if (turns) OleCheck(port->RotateBy90(TLocation{}, turns));
    if (IsFlipped) OleCheck(port->Mirror(TLocation{}));
    const TLocation at{Location.X - OriginX, Location.Y - OriginY};
    OleCheck(port->SetState_Location(at));
    OleCheck(port->SetState_Alignment(0));
    int32_t style = 0, io = 0;
    switch (pinType) {
        case 2: io = 2; style = 1; break;  // input
        case 3: io = 1; style = 2; break;  // output
        case 4:
        case 9: io = 3; style = 3; break;  // bidirectional, three-state
        default: break;
    }
    OleCheck(port->SetState_Style(style));
    OleCheck(port->SetState_IOType(io));
    OleCheck(port->SetState_Width(width));
    OleCheck(container->AddSchObject(port.get()));
    LogMessage(cLogWarning, "Replace LINK component with a port [" + portName + "] at location [" +
                                CoordText(at.X, Units) + " : " + CoordText(at.Y, Units) + "]");
    return true;
}

void TOrvelSymbol::BuildPinObjects(TOrvelCompDef& def) {
    // PartNum counts from 1 and is used as a position in the list here, not compared with the
    // attached symbol's own part number. Parts out of range build nothing.
    if (def.AttachedSymbols.empty() || PartNum < 1 || size_t(PartNum) > def.AttachedSymbols.size()) return;
    const TOrvelAttachedSymbol& attached = *def.AttachedSymbols[size_t(PartNum - 1)];
    const TOrvelSymbolDef* symbol = SymbolDefOf(Library, def, attached);
    if (!symbol) return;
    const bool power = def.Header && def.Header->ComponentType == eCompPower;
    for (const auto& pin : symbol->Pins) {
        TOrvelCompPin* compPin = MatchingCompPin(def, pin->PinNum, PartNum);
        if (power) {
            AnsiString name = compPin && !compPin->PinName.empty() ? compPin->PinName : pin->PinName;
            // The net of the wire at the symbol's point takes precedence over the pin's name,
            // because a power object connects by its text.
            name = NetAtSymbolPoint(name);
            if (compPin) compPin->PinName = name;
            if (!AddPowerObject(name, *pin))
                LogMessage(cLogWarning, "Unable to create power port [" + name + "] from pin [" +
                                            IntToStr(int64_t{pin->PinNum}) + " : " + pin->PinName + "] for symbol [" +
                                            RefDes + "]");
            continue;
        }
        AnsiString name;
        if (compPin) name = compPin->PinName.empty() ? compPin->PinNumber : compPin->PinName;
        else name = pin->PinName.empty() ? pin->PinDesText : pin->PinName;
        // One port stands for the whole component, so the loop ends at the first success and goes
        // on to the next pin only after a failure.
        if (ReplaceLinkWithPort(name, *pin, compPin ? compPin->PinType : 0)) return;
    }
}

// Chooses what a placed symbol becomes. A Power component with exactly one pin, of type 0 or the
// power type, becomes a power object, and a Link becomes a port. Everything else is placed as a
// component, including Power components with several pins. Without a netlist or a definition
// nothing is built.
void TOrvelSymbol::Build() {
    if (!Netlist) return;
    TOrvelCompDef* def = Netlist->GetCompDef(RefDes);
    if (!def) return;
    AnsiString name = Netlist->GetOriginalName(RefDes);
    // The variant this symbol shows names the library component.
    if (Library)
        if (const TLoadedSymbolDefs* variant = Library->Variants.Find(name, RefDes)) name = variant->VariantName;
    const uint8_t type = def->Header ? def->Header->ComponentType : eCompNormal;
    if (type == eCompPower && def->Pins.size() == 1 &&
        (def->Pins.front()->PinType == 0 || def->Pins.front()->PinType == cPinTypePower)) {
        BuildPinObjects(*def);
        return;
    }
    if (type == eCompLink) {
        BuildPinObjects(*def);
        return;
    }
    PlaceComponent(*def, name);
}

void TOrvelSymbol::BuildModule(ISch_Component* component, const AnsiString& moduleName) {
    ComPtr<ISch_BasicContainer> container = Container();
    // The guard takes the component out again on both returns below. It is declared before the
    // builder, so it is destroyed after it, and the builder's component stays in the container for
    // as long as the builder exists. If the removal fails the component is not destroyed, since
    // the container still holds it.
    struct TRemove {
        ISch_BasicContainer* container;
        ISch_Component* component;
        ~TRemove() {
            // The component only carried the module's graphics and pins.
            if (!container || FAILED(container->RemoveSchObject(component))) return;
            if (ComPtr<ISch_ServerInterface> server = GetSchServer()) server->DestroySchObject(component);
        }
    } remove{container.get(), component};
    TModuleBuilder builder(component, SheetOf(*this), RefDes, moduleName);
    builder.Build();
    if (!builder.SheetSymbol) {
        LogMessage(cLogError, "No sheet symbol could be made for module [" + RefDes + "]");
        return;
    }
    const AnsiString file = builder.ModuleFileName + ".SchDoc";
    // Sheet names go through the same clean-up as document names before comparing. A missing
    // document only causes a warning; the sheet symbol stays.
    bool found = false;
    if (const TOrvelSheet* sheet = SheetOf(*this))
        for (const auto& other : sheet->Design->Sheets)
            found = found || SameText(CleanDocumentName(other->Name) + ".SchDoc", file);
    if (!found)
        LogMessage(cLogWarning, "Module [" + RefDes + "] refers to the sheet document [" + file +
                                    "], which the design does not contain");
}

// Steps run in a fixed order: add to the container, choose part and display mode, move, turn,
// mirror, then set attributes, whose positions depend on the final pose. A module leaves before
// the attributes, as its component is only a carrier.
void TOrvelSymbol::PlaceComponent(TOrvelCompDef& def, const AnsiString& name) {
    ComPtr<ISch_Component> component;
    Netlist->PlaceLibraryComponent(RefDes, component, name);
    ComPtr<ISch_BasicContainer> container = Container();
    if (!component || !container) return;
    OleCheck(container->AddSchObject(component.get()));
    // A variant keeps the component it was made from as its design item.
    const AnsiString original = Netlist->GetOriginalName(RefDes);
    if (name != original) OleCheck(component->SetState_DesignItemId(AnsiToWide(original)));
    std::unique_ptr<TList> parameters = GetSchParameters(component.get());
    for (int32_t i = 0; i < parameters->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(parameters->Items(i));
        if (ComPtr<ISch_Parameter> parameter = object ? object.as<ISch_Parameter>() : nullptr)
            OleCheck(parameter->SetState_ShowName(false));
    }
    OleCheck(component->SetState_CurrentPartID(PartNum));
    // The display mode of the placed symbol, when the component has it.
    int32_t modes = 1;
    component->GetState_DisplayModeCount(modes);
    // DeMorgan takes mode 1; IEEE takes mode 2 if there are three modes, else mode 1. With a
    // single mode the test below fails for both, and the component keeps the mode it has.
    const int32_t mode = AltType == 2 ? 1 : AltType == 1 ? (modes == 3 ? 2 : 1) : 0;
    if (mode < modes) OleCheck(component->SetState_DisplayMode(mode));
    TLocation current;
    component->GetState_Location(current);
    const int32_t dx = Location.X - OriginX - current.X, dy = Location.Y - OriginY - current.Y;
    OleCheck(component->MoveByXY(dx, dy));
    const TLocation pivot{dx, dy};
    const int32_t turns = QuarterTurnsOf(Rotation);
    if (turns) OleCheck(component->RotateBy90(pivot, turns));
    bool mirrored = false;
    component->GetState_IsMirrored(mirrored);
    // Mirroring toggles, so it is done only when the present state differs from the wanted one.
    if (mirrored != IsFlipped) OleCheck(component->Mirror(pivot));

    const uint8_t type = def.Header ? def.Header->ComponentType : eCompNormal;
    if (type == eCompModule) {
        const AnsiString link = Netlist->GetLinkValue(RefDes);
        BuildModule(component.get(), link.empty() ? name : link);
        return;
    }
    const TOrvelAttachedSymbol* attached = FindAttachedSymbol(def);
    const TOrvelSymbolDef* symbolDef = attached ? SymbolDefOf(Library, def, *attached) : nullptr;
    // These two get their values from the netlist, so they count as done from the start; otherwise
    // the definition's loop would write its own texts over them.
    std::vector<AnsiString> applied = {"RefDes", "Value"};
    ApplyAttribute(component.get(), "RefDes", RefDes, symbolDef);
    ApplyAttribute(component.get(), "Value", Netlist->GetCompValue(RefDes), symbolDef);
    AssignHiddenPinNets(component.get(), RefDes);
    auto inList = [&](const AnsiString& n) {
        for (const AnsiString& a : applied)
            if (SameText(a, n)) return true;
        return false;
    };
    for (const auto& attr : Attrs) {
        // Type is passed over without being recorded, so a definition that has it still applies it
        // below, where ApplyAttribute again prefers the symbol's own attribute.
        if (SameText(attr->Name, "RefDes") || SameText(attr->Name, "Value") || SameText(attr->Name, "Type")) continue;
        ApplyAttribute(component.get(), attr->Name, attr->Value, symbolDef);
        applied.push_back(attr->Name);
    }
    if (symbolDef)
        for (const auto& attr : symbolDef->Attrs)
            if (!inList(attr->Name)) {
                ApplyAttribute(component.get(), attr->Name, attr->Value, symbolDef);
                applied.push_back(attr->Name);
            }
    if (!SimAttrs.empty()) MakeSimulationModel(component.get(), SimAttrs);
    bool hasPowerPins = false;
    // A Power component reaches this point when it was not turned into a power object; without any
    // power pin it gets the same component kind as a sheet connector.
    for (const auto& pin : def.Pins) hasPowerPins = hasPowerPins || pin->PinType == cPinTypePower;
    if (type == eCompSheetConnector || (type == eCompPower && !hasPowerPins))
        OleCheck(component->SetState_ComponentKind(2));
}

}  // namespace lintel
