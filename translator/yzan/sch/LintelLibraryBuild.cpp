// The host schematic library of a library file: one component per
// definition, drawn per part and display mode from the attached symbols,
// with its pins named and typed from the definition.
#include <cmath>

#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "LintelSim.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace lintel {

namespace {

// Asks the host server's factory for an object of that kind and returns it through the wanted
// interface. The result is null when there is no server or the factory gives nothing, so callers
// test it first. The object belongs to no component or library until the caller adds it.
template <class T>
ComPtr<T> NewHostObject(int32_t kind) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    ComPtr<ISch_BasicContainer> object =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return server->SchObjectFactory(kind, 0, o); });
    return object ? object.as<T>() : nullptr;
}

// Quarter turns of a rotation in degrees, reduced to 0..3.
int32_t QuarterTurns(double degrees) {
    // The second modulo step brings negative turns into range: -90 degrees is -1 turn, which
    // becomes 3, and 450 degrees is 5 turns, which becomes 1. Angles between quarters go to the
    // nearest one.
    const int64_t turns = std::llround(degrees / 90.0);
    return static_cast<int32_t>(((turns % 4) + 4) % 4);
}

// Indexed by an attached symbol's AltType, so the order must follow TAltType. It is not the host
// display mode, where DeMorgan takes number 1.
const char* const cModeNames[3] = {"Normal", "IEEE", "DeMorgan"};

// A host pin drawn from a symbol, remembered for the naming step.
struct TDrawnPin {
    ComPtr<ISch_Pin> Pin;
    int32_t Part = 0;
    int32_t Mode = 0;
    // The symbol's own pin number as text. It is kept apart from the host pin because the naming
    // step overwrites the host designator with the component's pin number.
    AnsiString Designator;
    // Set once a definition pin has claimed this drawn pin, so two definition pins with the same
    // symbol pin number cannot take the same one.
    bool Used = false;
};
// One list shared by Draw, which appends to it, and BuildComponent, which clears it before
// drawing, matches against it and clears it on leaving. It therefore serves one component at a
// time, and its entries hold references to that component's host pins.
std::vector<TDrawnPin>& DrawnPins() {
    static std::vector<TDrawnPin> pins;
    return pins;
}

}  // namespace

// The bounds are inclusive: 100000 is still class 1 and 100001 is class 2. Zero and negative
// widths fall into class 0.
int32_t LineWidthClass(int32_t width) {
    if (width <= 5000) return 0;
    if (width <= 100000) return 1;
    if (width <= 150000) return 2;
    return 3;
}

int32_t PinElectrical(uint8_t pinType) {
    // Indexed by the file's pin type. A type beyond the table gets 4, the same value as type 0,
    // and cPinTypePower (10) gets the last entry, 7.
    static const int32_t table[11] = {4, 4, 0, 2, 1, 3, 6, 4, 4, 5, 7};
    return pinType < 11 ? table[pinType] : 4;
}

void TOrvelSymbolDef::Draw(ISch_Component* component, int32_t part, int32_t displayMode) const {
    // Part and mode are made current before anything is drawn. Pins are given both explicitly
    // further down, but the drawing objects are handed just the container handle.
    OleCheck(component->SetState_CurrentPartID(part));
    OleCheck(component->SetState_DisplayMode(displayMode));
    TSchObjectHandle handle = nullptr;
    component->ObjectReference(handle);
    for (const auto& object : Objects) {
        // Every drawing starts from the file's text.
        TOrvelText* text = object->Kind == 61 ? static_cast<TOrvelText*>(object.get()) : nullptr;
        // Build may change the text object, although Draw itself is const. The definition can be
        // drawn again for another part or component, so the text is put back after the try block,
        // where a failed build reaches it too.
        const AnsiString saved = text ? text->Text : AnsiString();
        try {
            object->HostContainer = handle;
            object->OriginX = 0;
            object->OriginY = 0;
            object->Build();
        } catch (const std::exception&) {
            // One object that cannot be drawn leaves the others.
        }
        if (text) text->Text = saved;
        // The definition outlives this component, so the handle must not stay behind in its
        // objects.
        object->HostContainer = nullptr;
    }
    // Pins stand outside the try block above: a failing host call here leaves Draw and makes
    // BuildComponent give up the whole component.
    for (const auto& pin : Pins) {
        ComPtr<ISch_Pin> host = NewHostObject<ISch_Pin>(eSchPin);
        // A pin the host does not create is not recorded either, so the definition pin that wants
        // it later counts as drawn by no symbol.
        if (!host) continue;
        // The symbol's pin number serves as a provisional designator. BuildComponent compares it
        // with the definition pin's SymPinNum and then replaces it with the real pin number.
        const AnsiString designator = IntToStr(static_cast<int64_t>(pin->PinNum));
        OleCheck(host->SetState_Designator(AnsiToWide(designator)));
        OleCheck(host->SetState_Location(pin->At));
        OleCheck(host->SetState_Orientation(QuarterTurns(pin->Rotation)));
        if (!pin->PinName.empty()) OleCheck(host->SetState_Name(AnsiToWide(pin->PinName)));
        OleCheck(host->SetState_PinLength(pin->Length));
        OleCheck(host->SetState_ShowName(pin->ShowName));
        OleCheck(host->SetState_ShowDesignator(pin->ShowDesignator));
        OleCheck(host->SetState_Symbol_Inner(pin->Symbols[0]));
        OleCheck(host->SetState_Symbol_Outer(pin->Symbols[1]));
        OleCheck(host->SetState_Symbol_InnerEdge(pin->Symbols[2]));
        OleCheck(host->SetState_Symbol_OuterEdge(pin->Symbols[3]));
        OleCheck(host->SetState_OwnerPartId(part));
        OleCheck(host->SetState_OwnerPartDisplayMode(displayMode));
        OleCheck(component->AddSchObject(host.get()));
        // Part and mode are stored as passed in, because the naming step looks for exactly this
        // pair together with the designator.
        DrawnPins().push_back({host, part, displayMode, designator, false});
    }
}

namespace {

// The importer options compose the name when they are present and succeed. Otherwise pattern P,
// component C and graphics G give "P_C(G)", and empty graphics give "P_C()".
AnsiString ComposedFootprintName(const TOrvelObject& object, const AnsiString& component, const AnsiString& pattern,
                                 const AnsiString& graphics) {
    WideString name;
    if (object.ImporterOptions &&
        SUCCEEDED(object.ImporterOptions->BuildName(AnsiToWide(component), AnsiToWide(pattern), AnsiToWide(graphics),
                                                    name)))
        return WideToAnsiString(name);
    // The options' default composition.
    return pattern + "_" + component + "(" + graphics + ")";
}

void AddPcbImplementation(ISch_Component* component, const AnsiString& model, const TOrvelAttachedPattern& pattern) {
    // The component makes the implementation itself, so there is no separate add step. When it
    // gives none, the footprint link is left out silently.
    ComPtr<ISch_Implementation> implementation =
        ComFetch<ISch_Implementation>([&](ISch_Implementation*& r) { return component->AddSchImplementation(r); });
    if (!implementation) return;
    AnsiString map;
    // The first entry opens the list and later ones bring their own comma. An empty pad map leaves
    // an empty string, which is still set on the implementation.
    for (const TPadPinMapEntry& entry : pattern.PadPinMap)
        map += (map.empty() ? "(" : ",(") + entry.CompPinRef + ":" + entry.CompPinRef + ")";
    OleCheck(implementation->SetState_ModelName(AnsiToWide(model)));
    OleCheck(implementation->SetState_ModelType(u"PCBLIB"));
    OleCheck(implementation->SetState_MapAsString(AnsiToWide(map)));
}

}  // namespace

namespace {

// A text of the component placed as the attribute says: at the component's
// location plus the attribute's point, in the attribute's style, turned and
// mirrored by the upright rule; hidden when the attribute is.
void PlaceAttributeText(ISch_Component* component, ISch_Parameter* text, const TOrvelAttr& attr, int32_t font) {
    TLocation origin;
    component->GetState_Location(origin);
    // The attribute's point is relative to the component: a component at (100, 200) and an
    // attribute at (10, -5) put the text at (110, 195).
    const TLocation at{origin.X + attr.Location.X, origin.Y + attr.Location.Y};
    OleCheck(text->SetState_IsHidden(!attr.IsVisible));
    OleCheck(text->SetState_Location(at));
    // A font of zero or less means the style gave none, and the text keeps the font it has.
    if (font > 0) OleCheck(text->SetState_FontId(font));
    int32_t j = attr.Justify, turns = QuarterTurnsOf(attr.Rotation);
    bool mirrored = attr.IsFlipped;
    // Works on the local copies of justification, turns and mirroring, and the host calls below
    // use its results. It must run before them, and the attribute itself stays unchanged.
    UprightJustification(j, turns, mirrored);
    OleCheck(text->SetState_Justification(JustificationToHost(j)));
    // Turning and mirroring both use the text's own point as the fixed centre, so the location has
    // to be set beforehand.
    if (turns & 3) OleCheck(text->RotateBy90(at, turns & 3));
    if (mirrored) OleCheck(text->Mirror(at));
}

}  // namespace

// Runs once for each symbol drawn, so a component with several parts or modes passes here
// repeatedly and later symbols overwrite what earlier ones set. The commentSet flag belongs to the
// caller and carries over between those calls.
void TOrvelCompDef::ApplySymbolAttributes(ISch_Component* component, const TOrvelSymbolDef& symbol,
                                          const AnsiString& originalName, bool& commentSet) const {
    auto oneLine = [](AnsiString text) {
        // Each CR LF pair becomes one space, so "a\r\nb" gives "a b". Every pass removes a pair,
        // which ends the loop, and a lone line feed stays.
        for (size_t at; (at = text.find("\r\n")) != AnsiString::npos;) text.replace(at, 2, " ");
        return text;
    };
    for (const auto& attr : symbol.Attrs) {
        const int32_t font = TextStyleFont(symbol, attr->TextStyleRef);
        if (SameText(attr->Name, "Description")) {
            // Replaces the reference name that BuildComponent put in as the first description. A
            // description in the definition's own attributes replaces this one in turn, unless it
            // is empty.
            OleCheck(component->SetState_ComponentDescription(AnsiToWide(attr->Value)));
        } else if (SameText(attr->Name, "RefDes")) {
            // Just the placement, style and visibility are taken from the attribute. The
            // designator text stays the header's prefix with its question mark.
            if (ComPtr<ISch_Designator> designator = ComFetch<ISch_Designator>(
                    [&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); }))
                PlaceAttributeText(component, designator.get(), *attr, font);
        } else if (SameText(attr->Name, "Type")) {
            // Once a "Comment" attribute has filled an existing parameter, later "Type" attributes
            // must not write the component name over it.
            if (commentSet) continue;
            if (ComPtr<ISch_Parameter> comment =
                    ComFetch<ISch_Parameter>([&](ISch_Parameter*& c) { return component->GetState_SchComment(c); })) {
                PlaceAttributeText(component, comment.get(), *attr, font);
                // The comment shows the component's original name, not the attribute's value. For
                // a variant the caller passes the variant's original name.
                OleCheck(comment->SetState_Text(AnsiToWide(originalName)));
            }
        } else {
            ComPtr<ISch_Parameter> parameter = FindParameter(component, attr->Name);
            // Remembers whether the parameter is new: a new one is added to the component at the
            // end, after it is filled, while an existing one must not be added twice.
            const bool made = !parameter;
            if (made) parameter = NewHostObject<ISch_Parameter>(eSchParameter);
            if (!parameter) continue;
            if (!made && SameText(attr->Name, "Comment")) commentSet = true;
            OleCheck(parameter->SetState_Name(AnsiToWide(attr->Name)));
            PlaceAttributeText(component, parameter.get(), *attr, font);
            const AnsiString value = oneLine(attr->Value);
            // An empty value leaves the text of an existing parameter as it was.
            if (!value.empty()) OleCheck(parameter->SetState_Text(AnsiToWide(value)));
            if (made) OleCheck(component->AddSchObject(parameter.get()));
        }
    }
}

void TOrvelCompDef::AddFootprintLinks(ISch_Component* component, const TOrvelLibrary& section) const {
    for (const auto& pattern : AttachedPatterns) {
        const AnsiString& p = pattern->PatternName;
        if (p.empty()) continue;
        const std::vector<AnsiString>* graphics = nullptr;
        // The exact pattern name is tried against the whole list before the name with "_1", so an
        // exact match wins even when the other stands earlier.
        for (const AnsiString& name : {p, p + "_1"}) {
            for (const auto& [patternName, keys] : section.ExtendedPatterns)
                if (patternName == name) {
                    // Points into the section's own list, which is not changed while the links are
                    // made.
                    graphics = &keys;
                    break;
                }
            if (graphics) break;
        }
        // Without known graphics the pattern still gets one link, named with an empty graphics
        // part.
        if (!graphics || graphics->empty()) {
            AddPcbImplementation(component, ComposedFootprintName(*this, OriginalName, p, AnsiString()), *pattern);
            continue;
        }
        const bool identity = pattern->IsIdentityMap();
        for (const AnsiString& key : *graphics) {
            const size_t colon = key.find(':');
            // The key is "<pattern>:<graphics>", so "P:G1" gives "G1". A key without a colon gives
            // an empty graphics name.
            const AnsiString g = colon == AnsiString::npos ? AnsiString() : key.substr(colon + 1);
            AnsiString model;
            // With an identity map, a single graphics keeps the plain name P, while G1 and G2 give
            // "P_G1" and "P_G2" to stay apart. With any other map the name includes the component,
            // as the pad assignment is particular to it.
            if (identity && graphics->size() == 1) model = p;
            else if (identity) model = p + "_" + g;
            else model = ComposedFootprintName(*this, OriginalName, p, g);
            if (model != p)
                if (ComPtr<IYZANImporter_LogSection> log = MessageSection())
                    log->LogNameChange(AnsiToWide(OriginalName), AnsiToWide(p), AnsiToWide(g), AnsiToWide(model));
            AddPcbImplementation(component, model, *pattern);
        }
    }
}

// Puts an empty component into the library, draws the attached symbols for each part, matches the
// drawn pins to the definition's pins, then adds parameters, alias and footprint links. A failure
// on the way removes the component again and returns false. A definition may be built several
// times, once for each variant, and each success can add a rectangle to Extents.
bool TOrvelCompDef::BuildComponent(ISch_Lib* library, const TOrvelLibrary& section,
                                   const TLoadedSymbolDefs* variant) {
    if (Header && Header->ComponentType == eCompLink) return false;
    ComPtr<ISch_Component> component = NewHostObject<ISch_Component>(eSchComponent);
    if (!component || !library) return false;
    DrawnPins().clear();
    bool added = false;
    try {
        // A component the library does not take is skipped like one that
        // cannot be built: the others are built all the same.
        OleCheck(library->AddSchComponent(component.get()));
        // Tells the catch block that the library holds this component and that it has to be
        // removed on failure.
        added = true;
        const bool ieee = Header && Header->IeeeAlt;
        const bool deMorgan = Header && Header->DeMorganAlt;
        // The variant's name is used for the reference and the first description. Messages, alias
        // lookup and footprint names keep working with the definition's OriginalName.
        const AnsiString& reference = variant ? variant->VariantName : OriginalName;
        OleCheck(component->SetState_LibReference(AnsiToWide(reference)));
        OleCheck(component->SetState_ComponentDescription(AnsiToWide(reference)));
        // A prefix "R" gives "R?", and without a header the designator is just "?".
        if (ComPtr<ISch_Designator> designator = ComFetch<ISch_Designator>(
                [&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); }))
            OleCheck(designator->SetState_Text(AnsiToWide((Header ? Header->RefDesPrefix : AnsiString()) + "?")));
        if (ComPtr<ISch_Parameter> comment =
                ComFetch<ISch_Parameter>([&](ISch_Parameter*& c) { return component->GetState_SchComment(c); }))
            OleCheck(comment->SetState_IsHidden(true));
        if (!Header)
            LogMessage(cLogWarning, "Component [" + OriginalName +
                                        "] has no component header: built as one part without alternates.");
        const int32_t parts = Header ? Header->PartCount : 1;
        // Starts as the number of modes the header promises, 3 with both alternates. The loop
        // lowers it for missing symbols and raises it when a part has more symbols than promised,
        // so it is handed to the host after the loop.
        int32_t modes = 1 + (deMorgan ? 1 : 0) + (ieee ? 1 : 0);
        // The two kept flags stop an alternate from being subtracted again: with both alternates
        // and DeMorgan missing in parts 1 and 2, the count goes from 3 to 2 and stays there. The
        // pin step also reads them to pass over a dropped mode.
        bool deMorganKept = true, ieeeKept = true, commentSet = false;
        OleCheck(component->SetState_PartCount(parts));
        for (int32_t i = 1; i <= parts; ++i) {
            int32_t found = 0, pinCount = 0;
            // Pins of part -1 are common to all parts and count in each: 8 own pins and 2 common
            // ones need a symbol with 10 pins. The symbol lookup below depends on this count.
            for (const auto& pin : Pins)
                if (pin->PartNum == i || pin->PartNum == -1) ++pinCount;
            for (const auto& attached : AttachedSymbols) {
                if (attached->PartNum != i) continue;
                const uint8_t m = attached->AltType;
                int32_t otherCount = -1;
                const TOrvelSymbolDef* symbol = nullptr;
                if (variant) {
                    const TSymbolDefByDisplayMode* entry = variant->Part(i);
                    // A variant brings its symbols already chosen per part and alternate, so
                    // neither the name nor the pin count is looked up here.
                    symbol = entry ? entry->Defs[m] : nullptr;
                } else {
                    symbol = section.FindSymbolDef(attached->SymbolName, pinCount, otherCount);
                }
                if (!symbol && variant) {
                    if (!(m == eAltDeMorgan && !deMorganKept) && !(m == eAltIeee && !ieeeKept)) --modes;
                    if (m == eAltDeMorgan) deMorganKept = false;
                    if (m == eAltIeee) ieeeKept = false;
                    LogMessage(cLogWarning, "Component [" + OriginalName + "] - removed empty display mode [" +
                                                cModeNames[m] + "] for part number [" + IntToStr(int64_t{i}) + "]");
                    continue;
                }
                if (!symbol) {
                    // A mode is dropped once, however many parts miss it.
                    if (!(m == eAltDeMorgan && !deMorganKept) && !(m == eAltIeee && !ieeeKept)) --modes;
                    if (m == eAltDeMorgan) deMorganKept = false;
                    if (m == eAltIeee) ieeeKept = false;
                    if (otherCount < 0)
                        LogMessage(cLogWarning, "Component [" + OriginalName + "] - removed empty display mode [" +
                                                    cModeNames[m] + "] for part number [" + IntToStr(int64_t{i}) +
                                                    "]. No matching symbol definition found for attached symbol "
                                                    "name [" + attached->SymbolName + "].");
                    else
                        LogMessage(cLogWarning, "Component [" + OriginalName +
                                                    "] - no symbol definition found for attached symbol name [" +
                                                    attached->SymbolName +
                                                    "] that has the same number of pins : symbol definition pins [" +
                                                    IntToStr(int64_t{otherCount}) + "] <> attached symbol pins [" +
                                                    IntToStr(int64_t{pinCount}) + "].");
                    continue;
                }
                ++found;
                // A part may have more symbols than the header announces. With no alternates
                // flagged, modes is 1; a normal symbol makes found 1 and an IEEE symbol makes it
                // 2, so modes grows to 2.
                if (modes < found) {
                    ++modes;
                    LogMessage(cLogWarning, "Component:  " + OriginalName + " - added display mode: " +
                                                cModeNames[m] + " for part number: " + IntToStr(int64_t{i}));
                }
                // Host mode 1 belongs to DeMorgan. IEEE takes 1 when there are two modes in all
                // and 2 otherwise, so this has to follow the adjustment of modes just above.
                const int32_t mode = m == eAltNormal ? 0 : m == eAltDeMorgan ? 1 : (modes == 2 ? 1 : 2);
                symbol->Draw(component.get(), i, mode);
                ApplySymbolAttributes(component.get(), *symbol, variant ? variant->OriginalName : OriginalName,
                                      commentSet);
                // A simulation model is made from the symbol just on the road without variants.
                if (!variant && !symbol->SimAttrs.empty()) MakeSimulationModel(component.get(), symbol->SimAttrs);
            }
            // The count is held to what this part really drew: 3 promised modes and 2 drawn
            // symbols give 2. A part that drew nothing leaves it alone.
            if (found >= 1 && found < modes) modes = found;
        }
        OleCheck(component->SetState_DisplayModeCount(modes));
        // Drawing left the last part and mode current, so the component is set back to its first
        // part in normal mode.
        OleCheck(component->SetState_CurrentPartID(1));
        OleCheck(component->SetState_DisplayMode(0));

        // Pins: named and typed from the definition; pins no symbol draws
        // stand in a row below the symbol.
        NumberEquivalences();
        int32_t loose = 0;
        // A component with zero parts still needs one pass, or its pins would be lost.
        for (int32_t p = 1; p <= std::max(parts, 1); ++p) {
            for (int32_t k = 0; k < 3; ++k) {
                if (k == 1 && !(ieee && ieeeKept)) continue;
                if (k == 2 && !(deMorgan && deMorganKept)) continue;
                // Here k follows the order of TAltType and d is the host display mode to look for
                // among the drawn pins. With both alternates in the header IEEE is 2 and DeMorgan
                // 1; a single alternate is 1.
                const int32_t d = k == 0 ? 0 : k == 1 ? (ieee && deMorgan ? 2 : 1) : 1;
                for (const auto& pin : Pins) {
                    // With zero parts every pin is treated as a pin of no part, whatever its
                    // PartNum says.
                    const int32_t e = parts == 0 ? 0 : pin->PartNum;
                    bool placed = false;
                    if (e == p || e == -1) {
                        const AnsiString wanted = IntToStr(int64_t{pin->SymPinNum});
                        for (TDrawnPin& drawn : DrawnPins()) {
                            if (drawn.Used || drawn.Part != p || drawn.Mode != d || drawn.Designator != wanted)
                                continue;
                            drawn.Used = true;
                            placed = true;
                            // A common pin was drawn with the symbol of each part. The copy in
                            // part 1 stays and becomes a pin of part 0 below, and the copies in
                            // later parts are taken out of the component.
                            if (e == -1 && p > 1) {
                                OleCheck(component->RemoveSchObject(drawn.Pin.get()));
                                break;
                            }
                            OleCheck(drawn.Pin->SetState_Designator(AnsiToWide(pin->PinNumber)));
                            OleCheck(drawn.Pin->SetState_Name(AnsiToWide(pin->PinName)));
                            OleCheck(drawn.Pin->SetState_Electrical(PinElectrical(pin->PinType)));
                            OleCheck(drawn.Pin->SetState_SwapId_Gate(AnsiToWide(pin->PartSwap)));
                            OleCheck(drawn.Pin->SetState_SwapId_Pin(AnsiToWide(pin->PinSwap)));
                            if (e == -1) OleCheck(drawn.Pin->SetState_OwnerPartId(0));
                            break;
                        }
                    }
                    // A pin no symbol draws is kept as a pin of no part, in
                    // the normal mode, and the log says so.
                    const bool undrawn = !placed && d == 0 && (e == p || (e == -1 && p == 1));
                    if (undrawn)
                        LogMessage(cLogWarning, "Component [" + OriginalName + "] - pin [" + pin->PinNumber +
                                                    "] is drawn by no symbol of part [" + IntToStr(int64_t{p}) +
                                                    "]: it is kept as a pin of no part.");
                    // Pins of part 0 are expected to have no symbol, so they are created without a
                    // warning, once for each display mode handled.
                    if (undrawn || (e == 0 && p == 1)) {
                        ComPtr<ISch_Pin> host = NewHostObject<ISch_Pin>(eSchPin);
                        if (!host) continue;
                        OleCheck(host->SetState_Designator(AnsiToWide(pin->PinNumber)));
                        OleCheck(host->SetState_Name(AnsiToWide(pin->PinName)));
                        OleCheck(host->SetState_Electrical(PinElectrical(pin->PinType)));
                        OleCheck(host->SetState_SwapId_Gate(AnsiToWide(pin->PartSwap)));
                        OleCheck(host->SetState_SwapId_Pin(AnsiToWide(pin->PinSwap)));
                        // The counter runs on across parts and modes, so no two of these pins
                        // share a place: the first stands at x 4000000, the next at 5000000, then
                        // 6000000.
                        OleCheck(host->SetState_Location(TLocation{4000000 + 1000000 * loose++, 0}));
                        OleCheck(host->SetState_Orientation(3));
                        OleCheck(host->SetState_PinLength(ValueToCoord(300, cUnitsMil)));
                        OleCheck(host->SetState_OwnerPartId(0));
                        OleCheck(host->SetState_OwnerPartDisplayMode(d));
                        OleCheck(component->AddSchObject(host.get()));
                    }
                }
            }
        }
        // The definition's own attributes: the description, and parameters
        // (an existing one only takes a value that is not empty; a new one
        // is hidden); then a hidden "Value" when the component has none.
        auto oneLine = [](AnsiString text) {
            for (size_t at; (at = text.find("\r\n")) != AnsiString::npos;) text.replace(at, 2, " ");
            return text;
        };
        auto newParameter = [&](const AnsiString& name, const AnsiString& value) {
            ComPtr<ISch_Parameter> parameter = NewHostObject<ISch_Parameter>(eSchParameter);
            if (!parameter) return;
            OleCheck(parameter->SetState_Name(AnsiToWide(name)));
            OleCheck(parameter->SetState_Text(AnsiToWide(value)));
            OleCheck(parameter->SetState_IsHidden(true));
            OleCheck(component->AddSchObject(parameter.get()));
        };
        for (const auto& attr : Attrs) {
            // These two concern the designator and the comment, which were set up with the
            // symbols, and must not turn into parameters as well.
            if (SameText(attr->Name, "RefDes") || SameText(attr->Name, "Type")) continue;
            const AnsiString value = oneLine(attr->Value);
            if (SameText(attr->Name, "Description")) {
                if (!value.empty()) OleCheck(component->SetState_ComponentDescription(AnsiToWide(value)));
                continue;
            }
            // This also finds parameters made from the symbols' attributes, so a value in the
            // definition wins over the symbol's unless it is empty.
            if (ComPtr<ISch_Parameter> existing = FindParameter(component.get(), attr->Name)) {
                if (!value.empty()) OleCheck(existing->SetState_Text(AnsiToWide(value)));
                continue;
            }
            newParameter(attr->Name, value);
        }
        // Checked after both sources of attributes, so a "Value" from the symbols or the
        // definition is kept.
        if (!FindParameter(component.get(), "Value")) newParameter("Value", "");

        // Aliases: the component's name on either side of an entry gives the
        // other side; a later entry overwrites an earlier one.
        AnsiString alias;
        // With the entries (X, Y) and then (Z, X), component X first gets Y and ends with Z as its
        // one alias. Case is ignored.
        for (const auto& [name, other] : section.Aliases) {
            if (SameText(OriginalName, name)) alias = other;
            else if (SameText(OriginalName, other)) alias = name;
        }
        if (!alias.empty()) OleCheck(component->AddAlias(AnsiToWide(alias)));
        AddFootprintLinks(component.get(), section);
    } catch (const std::exception& e) {
        // Lets go of the host pins before their component is removed from the library.
        DrawnPins().clear();
        LogMessage(cLogError, "Importing component " + Name + " from design library! (" + e.what() + ")");
        // The component just made goes, not an earlier one of the same name.
        if (added) library->RemoveSchComponent(component.get());
        return false;
    }
    DrawnPins().clear();
    TCoordRect box;
    // Read when everything is in place. A component without a readable rectangle still counts as
    // built and simply does not influence the sheet size.
    if (SUCCEEDED(component->GetState_BoundingRectangle(box))) Extents.push_back(box);
    return true;
}

// With no boxes the width is 200,000,000 and the height 204,000,000. A box reaching 150,000,000 to
// the right gives a width of 2 * 152,000,000 = 304,000,000. The sums are done in 64 bits because
// doubling a large coordinate would overflow 32 bits before the limit is applied.
void LibrarySheetSize(const std::vector<TCoordRect>& boxes, int32_t& width, int32_t& height) {
    constexpr int64_t half = 100000000, margin = 2000000, limit = 650000000;
    int64_t left = -half, bottom = -half, right = half, top = half;
    for (const TCoordRect& box : boxes) {
        left = std::min<int64_t>(left, box.Left);
        bottom = std::min<int64_t>(bottom, box.Bottom);
        right = std::max<int64_t>(right, box.Right);
        top = std::max<int64_t>(top, box.Top);
    }
    // The farther side counts for both, which keeps the sheet symmetric about the origin.
    const int64_t a = std::max(std::abs(left), std::abs(right));
    const int64_t b = std::max(std::abs(bottom), std::abs(top));
    width = static_cast<int32_t>(std::min(limit, 2 * (a + (a > half ? margin : 0))));
    height = static_cast<int32_t>(std::min(limit, 2 * (b + margin)));
}

namespace {

// Makes the message section's sub-section current until the guard ends.
class TLibrarySection {
public:
    explicit TLibrarySection(const AnsiString& name) : previous_(MessageSection()) {
        // Without a message section there is nothing to nest in. When the sub-section cannot be
        // made, messages simply go on into the previous one.
        if (!previous_) return;
        IYZANImporter_LogSection* raw = nullptr;
        if (SUCCEEDED(previous_->AddSection(AnsiToWide(name), raw)) && raw)
            MessageSection() = ComPtr<IYZANImporter_LogSection>::attach(raw);
    }
    ~TLibrarySection() { MessageSection() = previous_; }
    // A copy would put the previous section back a second time, at the wrong moment.
    TLibrarySection(const TLibrarySection&) = delete;
    TLibrarySection& operator=(const TLibrarySection&) = delete;

private:
    ComPtr<IYZANImporter_LogSection> previous_;
};

}  // namespace

void TOrvelLibrary::Build() {
    if (Loader().IsDesignRoad) {
        BuildDesignLibrary();
        return;
    }
    // A file without component definitions gets no library document at all.
    if (CompDefs.empty()) return;
    AnsiString path;
    ComPtr<IServerDocument> document;
    CreateDocument(ChangeFileExt(ExtractFileName(SourcePath), ".SchLib"), "SCHLIB", path, document);
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    // The document is fetched by the path CreateDocument returned. An empty path or a missing
    // server ends in the error message below instead of a call on null.
    ComPtr<ISch_Document> sheet =
        server && !path.empty()
            ? ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); })
            : nullptr;
    ComPtr<ISch_Lib> library = sheet ? sheet.as<ISch_Lib>() : nullptr;
    if (!library) {
        LogMessage(cLogError, "The schematic library " + ExtractFileName(path) + " could not be created.");
        return;
    }
    // The guard lives to the end of the method, so messages from saving and from the database
    // library land in this sub-section too.
    TLibrarySection section("Generating SCH Library - " + ExtractFileName(path));
    // The new library's default component goes once the file's are in.
    ComPtr<ISch_Component> placeholder = ComFetch<ISch_Component>(
        [&](ISch_Component*& c) { return library->GetState_SchComponentByLibRef(AnsiToWide("Component_1"), c); });
    int32_t built = 0;
    // A definition that fails or is a Link just does not count, and the loop goes on with the
    // next.
    for (const auto& def : CompDefs)
        if (def->BuildComponent(library.get(), *this)) ++built;
    if (placeholder) library->RemoveSchComponent(placeholder.get());
    std::vector<TCoordRect> boxes;
    for (const auto& def : CompDefs) boxes.insert(boxes.end(), def->Extents.begin(), def->Extents.end());
    int32_t width = 0, height = 0;
    LibrarySheetSize(boxes, width, height);
    OleCheck(sheet->SetState_UseCustomSheet(true));
    OleCheck(sheet->SetState_CustomX(width));
    OleCheck(sheet->SetState_CustomY(height));
    LogMessage(cLogEvent, IntToStr(int64_t{built}) + " components built.");
    SaveDocumentBinary(sheet.get(), true);
    // Comes last because it works on the components the loop above put into the library.
    BuildDatabaseLibrary(library.get(), sheet.get(), path);
}

void TOrvelLibrary::BuildDesignLibrary() {
    // The variants are collected from the netlist and the placed symbols, so without a netlist or
    // used definitions no document is created.
    if (UsedCompDefs.empty() || !Netlist) return;
    AnsiString path;
    ComPtr<IServerDocument> document;
    CreateDocument(ChangeFileExt(ExtractFileName(SourcePath), ".SchLib"), "SCHLIB", path, document);
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Document> sheet =
        server && !path.empty()
            ? ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); })
            : nullptr;
    ComPtr<ISch_Lib> library = sheet ? sheet.as<ISch_Lib>() : nullptr;
    if (!library) {
        LogMessage(cLogError, "The schematic library " + ExtractFileName(path) + " could not be created.");
        return;
    }
    TLibrarySection section("Generating SCH Library - " + ExtractFileName(path));
    // Taken before the variants are built, so that a variant of the same name is not removed in
    // its place.
    ComPtr<ISch_Component> placeholder = ComFetch<ISch_Component>(
        [&](ISch_Component*& c) { return library->GetState_SchComponentByLibRef(AnsiToWide("Component_1"), c); });
    // Every variant the placed symbols show is built, whatever the last
    // placed symbol made of the collection.
    Variants.Collect(PlacedSymbols, *Netlist, *this);
    BeginProgress("Loading " + ExtractFileName(path), static_cast<int32_t>(Variants.Items().size()));
    for (const auto& variant : Variants.Items()) {
        StepProgress("Component: " + variant->VariantName);
        // The cast is needed because building changes the definition: it fills in the swap texts
        // and appends to Extents. The result is not used, since a failed component has logged its
        // error and the others must still be built.
        const_cast<TOrvelCompDef*>(variant->CompDef)->BuildComponent(library.get(), *this, variant.get());
    }
    EndProgress();
    if (placeholder) library->RemoveSchComponent(placeholder.get());
    SaveDocumentBinary(sheet.get(), true);
}

}  // namespace lintel
