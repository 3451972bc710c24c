/*
 * Builds one host library component from a resolved part. Translate sets up the component with its
 * designator and comment, then adds the graphics and pins of each gate, the part's attributes as
 * parameters and a link to the footprint. Gates may come from different archives, and the units
 * used to read lengths are global state, so MakeCurrent has to run before a symbol of another
 * archive is read.
 */
#include "CsSchComponentTranslator.h"

#include <set>

#include "CsPart.h"
#include "CsSchFigure.h"
#include "CsSchSymbolTranslate.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "TranslateUtils.h"

namespace {

template <class T>
ComPtr<T> NewAs(int32_t kind) {
    ComPtr<ISch_BasicContainer> object = NewSchObject(kind);
    return object ? object.as<T>() : nullptr;
}

// Null unless the reference has a symbol of the schematic type and its archive, so callers may use
// ref->Archive without a further test.
const TCsSchSymbol* SchSymbolOf(const TCsSchSymbolRef* ref) {
    return ref && ref->Symbol && ref->Archive ? dynamic_cast<const TCsSchSymbol*>(ref->Symbol) : nullptr;
}

// Lengths of the symbol's archive read in its own units.
void MakeCurrent(const TCsArchive& archive) {
    SetCurrentResolution(&archive.Header.Resolution);
    SetCurrentHeader(&archive.Header);
}

// Pin numbers from the map when it has one entry per pin, then names and
// labels from the part.
void NumberPins(const TCsPart& part, const TCsSchSymbolRef& ref, const TSchObjectList& pins) {
    std::vector<ComPtr<ISch_Pin>> hostPins;
    for (const auto& o : pins)
        if (ComPtr<ISch_Pin> pin = o ? o.as<ISch_Pin>() : nullptr) hostPins.push_back(pin);
    // Map entries match pins by position alone, so the order from TranslateSymbolPins must be
    // kept. With 14 entries for 16 pins the map is ignored and the pins keep the designators they
    // were made with.
    if (ref.PinMapCount() == static_cast<int>(hostPins.size())) {
        for (size_t k = 0; k < hostPins.size(); ++k) {
            const TPinPadMap* map = ref.PinMap(static_cast<int>(k));
            if (!map) continue;
            OleCheck(hostPins[k]->SetState_Designator(AnsiToWide(IntToStr(int64_t{map->First}))));
            const int32_t type = PinTypeOfMapText(map->Rest);
            // A type of -1 means the map text says nothing usable, and the pin keeps its
            // electrical type.
            if (type >= 0) OleCheck(hostPins[k]->SetState_Electrical(type));
        }
    }
    // Asks the host each time instead of caching, so a lookup sees the designator set by an
    // earlier step.
    auto designatorOf = [](ISch_Pin* pin) {
        WideString d;
        OleCheck(pin->GetState_Designator(d));
        return WideToAnsiString(d);
    };
    for (const auto& pin : hostPins) {
        const AnsiString name = part.PinNameOf(designatorOf(pin.get()));
        if (!name.empty()) OleCheck(pin->SetState_Designator(AnsiToWide(name)));
    }
    for (const auto& pin : hostPins) {
        const AnsiString name = part.PinNameOf(designatorOf(pin.get()));
        if (!name.empty()) OleCheck(pin->SetState_Designator(AnsiToWide(name)));
        // The label is looked up by the designator the pin has by now, which is the part's name
        // for it where one was found.
        const AnsiString label = part.PinLabelOf(designatorOf(pin.get()));
        if (!label.empty()) OleCheck(pin->SetState_Name(AnsiToWide(label)));
    }
}

}  // namespace

// For example, "TD" gives 2, while an empty or unlisted text gives -1, which NumberPins skips.
int32_t PinTypeOfMapText(const AnsiString& text) {
    if (text == "I" || text == "TI") return 0;
    if (text == "T") return 1;
    if (text == "N" || text == "Q" || text == "Y" || text == "TD") return 2;
    if (text == "P") return 7;
    return -1;
}

ComPtr<ISch_Component> TSchComponentTranslator::Translate(TCsPart* part) {
    CurrentPart = part;
    // An incomplete part is refused before any host object is made.
    if (!part || !part->IsComplete()) return nullptr;
    ComPtr<ISch_Component> component = NewAs<ISch_Component>(eSchComponent);
    if (!component) return nullptr;
    OleCheck(component->SetState_PartCount(part->SchSymbolRefCount()));
    OleCheck(component->SetState_LibReference(AnsiToWide(part->PartName())));
    OleCheck(component->SetState_ComponentDescription(AnsiToWide(part->GetDescription())));

    // The designator and comment stay hidden unless a one-gate part's symbol
    // places them.
    const TCsSchSymbolRef* single = part->SchSymbolRefCount() == 1 ? part->SchSymbolRef(0) : nullptr;
    const TCsSchSymbol* singleSymbol = SchSymbolOf(single);
    ComPtr<ISch_Designator> designator =
        ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); });
    ComPtr<ISch_Parameter> comment =
        ComFetch<ISch_Parameter>([&](ISch_Parameter*& c) { return component->GetState_SchComment(c); });
    if (designator) {
        OleCheck(designator->SetState_Text(AnsiToWide(part->GetStem())));
        OleCheck(designator->SetState_IsHidden(true));
    }
    if (comment) OleCheck(comment->SetState_IsHidden(true));
    if (singleSymbol) {
        MakeCurrent(*single->Archive);
        const TCsAssignments& assignments = *single->Archive->Assignments;
        // Shown only when the symbol has a location for it that could be applied.
        if (designator && ApplyTextLocById(*singleSymbol, designator.get(), "SYMBOL_NAME", assignments))
            OleCheck(designator->SetState_IsHidden(false));
        if (comment && ApplyTextLocById(*singleSymbol, comment.get(), "PART_NAME", assignments))
            OleCheck(comment->SetState_IsHidden(false));
    }

    for (int i = 0; i < part->SchSymbolRefCount(); ++i) {
        const TCsSchSymbolRef* ref = part->SchSymbolRef(i);
        const TCsSchSymbol* symbol = SchSymbolOf(ref);
        // A skipped gate still uses up its part number: if the second of three has no symbol,
        // objects go to parts 1 and 3 and the part count stays 3.
        if (!symbol) continue;
        MakeCurrent(*ref->Archive);
        const TCsAssignments& assignments = *ref->Archive->Assignments;
        TSchObjectList pins, figures, texts;
        TranslateSymbolPins(*symbol, pins);
        // Numbering needs the pins in symbol order and happens before they join the component.
        NumberPins(*part, *ref, pins);
        TranslateSymbolFigures(*symbol, assignments, figures);
        TranslateSymbolTexts(*symbol, assignments, texts);
        AddObjectsToComponent(figures, i + 1, component.get());
        AddObjectsToComponent(texts, i + 1, component.get());
        AddObjectsToComponent(pins, i + 1, component.get());
    }

    std::set<AnsiString, TTextLess> seen;
    for (int i = 0; i < part->AttributeCount(); ++i) {
        const TCsPartAttribute* attribute = part->Attribute(i);
        // The first attribute of a name wins. The name is recorded before the parameter is
        // created, so a later duplicate is dropped even if the host made nothing for the first.
        if (!attribute || !seen.insert(attribute->Name).second) continue;
        ComPtr<ISch_Parameter> parameter = CreateHostParameter(*attribute);
        if (!parameter) continue;
        OleCheck(parameter->SetState_IsHidden(true));
        // Attributes get a visible place only from a one-gate part's symbol; otherwise the
        // parameter is added hidden.
        if (singleSymbol) {
            MakeCurrent(*single->Archive);
            if (ApplyTextLocByAttrName(*singleSymbol, parameter.get(), attribute->Name, *single->Archive->Assignments))
                OleCheck(parameter->SetState_IsHidden(false));
        }
        OleCheck(component->AddSchObject(parameter.get()));
    }

    // The footprint is linked by display name only; its geometry is not read here.
    if (part->PcbSymbolRef.Symbol) {
        if (ComPtr<ISch_Implementation> model = NewAs<ISch_Implementation>(eSchImplementation)) {
            OleCheck(model->SetState_ModelName(AnsiToWide(part->PcbSymbolRef.Symbol->DisplayName())));
            OleCheck(model->SetState_ModelType(AnsiToWide("PCBLIB")));
            OleCheck(component->AddSchObject(model.get()));
        }
    }
    OleCheck(component->UpdatePart());
    OleCheck(component->CompletePart());
    return component;
}
