// Building a library device into a host schematic library component: its
// designator, comment, description and parts, the pins of each part with
// their electrical types, the power pins of its bus data, and its graphics
// (body shapes, then the optional shapes its selectors choose).
#include <algorithm>
#include <utility>
#include <cstring>

#include "RT_ClientServerInterface.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_SchObjectFactory.h"
#include "PW_SimModelFactory.h"
#include "PW_Types.h"
#include "RT_DocumentUtils.h"
#include "PWUtils.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace {

// Device kinds whose selectors all hold on their condition mask alone.
bool SelectsByMask(int32_t kind) {
    // A kind listed here makes CreateGraphics put -1000 in variables[0], and from then on a
    // selector is judged by its 0x700 bits without comparing its operands.
    static const int32_t kinds[] = {5,   7,   164, 165, 172, 174, 175, 176, 179, 180, 181, 182, 183, 184,
                                    185, 191, 192, 193, 195, 209, 210, 214, 215, 216, 217};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// "{RESET}" is written R\E\S\E\T\ , the host's overline.
AnsiString HostPinName(const AnsiString& name) {
    // Both braces are required, so a plain or half-braced name passes through unchanged, and the
    // length test keeps a lone "{" from counting as its own closing brace.
    if (name.size() < 2 || name.front() != '{' || name.back() != '}') return name;
    AnsiString out;
    // The bound i + 1 < size() stops before the closing brace; "{}" therefore gives an empty name.
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        out += name[i];
        out += '\\';
    }
    return out;
}

// The result counts quarter turns from pointing right. CreatePins passes only the eight letters
// accepted by IsPinDirection, so the default case there means 'D' or 'd'.
int32_t OrientationOf(char direction) {
    switch (direction) {
        case 'R': case 'r': return 0;
        case 'U': case 'u': return 1;
        case 'L': case 'l': return 2;
        default: return 3;
    }
}

bool IsDrawnKind(int32_t kind) {
    return kind == 0 || kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 11 || kind == 20;
}

// The test for a zero character comes first because strchr also matches the string's terminator,
// which would make an unset direction count as a pin.
bool IsPinDirection(char c) { return c && std::strchr("DLRUdlru", c) != nullptr; }

// The parts a PinNumData array of this many entries numbers: entry i + a·p
// is direction pin i of part p, entry 0 unused, a counted as 1 when the
// device has no direction pins (as the single-part array is laid out).
int32_t PartsNumbered(size_t entries, int32_t directionPins) {
    // With 9 entries and 2 direction pins this gives (9 - 1) / 2 - 1 = 3 parts: pin 2 of part 3 is
    // entry 2 + 2·3 = 8, the last one. The subtracted 1 is the block of entries that comes before
    // part 1.
    const int64_t a = std::max(directionPins, 1);
    const int64_t parts = entries > 0 ? (static_cast<int64_t>(entries) - 1) / a - 1 : 0;
    return static_cast<int32_t>(std::clamp<int64_t>(parts, 1, INT32_MAX));
}

}  // namespace

// Reads the letters that directly follow each "%n" in SpiceTemplate and combines what all
// occurrences say, so "%3i" in one place and "%3o" in another make pin 3 both input and output,
// type 1. A pin that the template never mentions gets 4. While a model's data is swapped in, 'b'
// has no meaning and simply ends the run of letters.
int32_t TPWLibraryComponent::ElectricalTypeOfPin(int32_t counter) const {
    // "%1" must not take the direction of "%10": the number ends at a non-digit.
    const AnsiString token = "%" + IntToStr(counter);
    bool input = false, output = false, power = false;
    for (size_t at = SpiceTemplate.find(token); at != AnsiString::npos; at = SpiceTemplate.find(token, at + 1)) {
        size_t next = at + token.size();
        // For pin 1 in "%10i %1o", the first match is followed by a digit and skipped, and the
        // second gives output, type 2.
        if (next < SpiceTemplate.size() && IsDigit(SpiceTemplate[next])) continue;
        for (; next < SpiceTemplate.size(); ++next) {
            const char c = SpiceTemplate[next];
            if (c == 'i') input = true;
            else if (c == 'o') output = true;
            else if (c == 'b' && !BuildingModel) power = true, input = output = false;
            else break;
        }
    }
    // The power case must be tested before the others, since it also has input or output set and
    // would otherwise be returned as 0, 1 or 2.
    if (power && (input || output)) return 7;
    if (input && output) return 1;
    if (input) return 0;
    if (output) return 2;
    return 4;
}

// Runs once per target: the model search decides whether components are made at all, and
// TargetLibrary is cleared at the end, so another call returns 82 until a new target is set.
// ResultReported tells the caller that the returned code has already been reported.
uint8_t TPWLibraryComponent::Build() {
    TPlexwrighterLibrary* library = Library();
    ResultReported = false;
    if (!library || !TargetLibrary) return 82;
    const uint8_t models = FindModels();
    uint8_t result = models;
    // Only these three results of the model search lead to components, and the build's own code
    // then replaces the search result.
    if (models == 86 || models == 87 || models == 90) {
        result = CreateComponents();
    } else if (LibraryErrorIsLogged(models)) {
        // The device is left out: said now, not only when it is the last one.
        library->ReportError(models);
        ResultReported = true;
    }
    // This follows both branches, so the library is marked as used even when the device was left
    // out. The lookup and the deletion happen only if MarkLibraryUsed returns true.
    if (library->MarkLibraryUsed(LibraryName) && ComponentExistsInLibrary("Component_1", TargetLibrary.get()))
        DeleteComponentFromLibrary(TargetLibrary.get(), "Component_1");
    TargetLibrary = nullptr;
    return result;
}

uint8_t TPWLibraryComponent::CreateComponents() {
    // Index -1 stands for no model and builds one component from the device's own package data.
    if (Models.empty()) return CreateComponent(-1);
    uint8_t result = 0;
    // A model that fails does not stop the ones after it; the value returned is the one for the
    // last model.
    for (size_t i = 0; i < Models.size(); ++i) result = CreateComponent(static_cast<int32_t>(i));
    return result;
}

namespace {

// A model's own package data stands in for the device's while its
// component is built, and goes back to the model with what the build
// changed (the template with its power pins numbered).
class TModelPackageSwap {
public:
    // The model is borrowed and must outlive this object. A null model makes both the constructor
    // and the destructor do nothing.
    TModelPackageSwap(TPWLibraryComponent& device, TSimModelData* model) : device_(device), model_(model) {
        if (model_) Swap();
    }
    // Undoing the swap here covers the early error returns in CreateComponent as well, so the
    // device gets its own data back on each path.
    ~TModelPackageSwap() {
        if (model_) Swap();
    }

private:
    // Swapping twice restores the start, so one routine serves both ends. In between, the model
    // holds the device's data, and code that reads these fields from the model gets the device's
    // values.
    void Swap() {
        device_.BuildingModel = !device_.BuildingModel;
        std::swap(device_.PinNumData, model_->PinNumData);
        std::swap(device_.BusData, model_->BusData);
        std::swap(device_.SpiceTemplate, model_->TemplateText);
        std::swap(device_.PartCount, model_->PartCount);
    }
    TPWLibraryComponent& device_;
    TSimModelData* model_;
};

}  // namespace

uint8_t TPWLibraryComponent::CreateComponent(int32_t modelIndex) {
    TPlexwrighterLibrary* library = Library();
    TSimModelData* model = modelIndex >= 0 && static_cast<size_t>(modelIndex) < Models.size()
                               ? Models[static_cast<size_t>(modelIndex)].get()
                               : nullptr;
    ComPtr<ISch_Component> component = NewSchObjectAs<ISch_Component>(eSchComponent);
    if (!component) {
        ErrorDetailText = "Unable to create component [" + Name + "], in SCHLIB [" + LibraryName + "]";
        return 98;
    }
    if (!TargetLibrary) return 116;
    if (FAILED(TargetLibrary->AddSchComponent(component.get()))) {
        ErrorDetailText = "Unable to add component [" + Name + "] to SCHLIB [" + LibraryName + "]";
        return 99;
    }
    // Each model of a device becomes its own library entry, so the model name is added to keep
    // them apart: device "OPAMP" with model "FAST" is stored as "OPAMP:FAST".
    const AnsiString reference = model ? Name + ":" + model->ModelName : Name;
    component->SetState_LibReference(AnsiToWide(reference));
    component->SetState_ComponentDescription(AnsiToWide(Description));
    if (ComPtr<ISch_Designator> designator =
            ComFetch<ISch_Designator>([&](ISch_Designator*& r) { return component->GetState_SchDesignator(r); })) {
        designator->SetState_Text(AnsiToWide((DesignatorPrefix.empty() ? DefaultDesignatorPrefix : DesignatorPrefix) + "?"));
        designator->SetState_Locked(true);
    }
    if (ComPtr<ISch_Parameter> comment =
            ComFetch<ISch_Parameter>([&](ISch_Parameter*& r) { return component->GetState_SchComment(r); })) {
        comment->SetState_Text(AnsiToWide(Comment));
        comment->SetState_Locked(true);
        comment->SetState_IsHidden((Flags & 0x80) == 0);
    }
    component->SetState_FieldsLocked(true);
    {
        // The inner block sets how long the swap lasts: it covers pins, graphics, power pins and
        // the template rewrite, and ends before the simulation model is made. PinMap is not
        // swapped, so it is still there for that later step.
        TModelPackageSwap swap(*this, model);
        // A part count read from the file is held to the parts its pin
        // numbers give: every part is built in full, pins and graphics, so
        // a damaged count would build without end.
        int32_t partCount = PartCount == 0 ? 1 : PartCount;
        const int32_t numbered = PartsNumbered(PinNumData.size(), DirectionPinCount);
        // An empty array gives nothing to measure against, so the count is left alone here;
        // CreatePins then returns 110 at the first part.
        if (!PinNumData.empty() && partCount > numbered) {
            PWLog(cLogWarning, "Component [" + reference + "] : part count [" + IntToStr(partCount) +
                                   "] is more than its PinNumData array numbers; only its first [" +
                                   IntToStr(numbered) + "] part(s) are imported");
            partCount = numbered;
        }
        component->SetState_PartCount(partCount);
        component->SetState_CurrentPartID(1);

        // Cleared once per component and not per part, because CreatePins appends the pins of
        // every part to the same map.
        PinMap.clear();
        int32_t parts = 1, displayMode = 0;
        component->GetState_PartCount(parts);
        component->GetState_DisplayMode(displayMode);
        for (int32_t part = 1; part <= parts; ++part) {
            if (const uint8_t code = CreatePins(component.get(), part, displayMode)) return code;
            if (const uint8_t code = CreateGraphics(component.get(), part, displayMode)) return code;
        }
        // Must follow the loop and precede the rewrite, which needs the PowerPins filled here, the
        // finished PinMap and the PinCounter left by the last part.
        if (const uint8_t code = CreatePowerPins(component.get())) return code;
        RewriteSpiceTemplate();
        // Every map entry is written with a comma after it, including those added by the rewrite,
        // so the last comma can be dropped only now.
        if (!PinMap.empty() && PinMap.back() == ',') PinMap.pop_back();
    }

    TSIMModelFactory factory;
    factory.LibraryDevice = this;
    factory.ModelIndex = model ? modelIndex : -1;
    factory.SetHostComponent(component.get());
    const uint8_t code = factory.CreateSimModel();
    // Success is reported too, as code 115, with the device and model names as its detail text.
    if (code == 0) {
        auto padded = [](AnsiString text) {
            // Short names are filled with spaces to 12 characters so that the columns line up;
            // longer ones are kept whole.
            if (text.size() < 12) text.resize(12, ' ');
            return "[" + text + "]";
        };
        ErrorDetailText = padded(Name) + ":" + padded(model ? model->ModelName : AnsiString("------------"));
        if (library) library->ReportError(115);
    } else if (library) {
        library->ReportError(code);
    }
    component->UpdatePart();
    return code;
}

uint8_t TPWLibraryComponent::CreatePins(ISch_Component* component, int32_t part, int32_t displayMode) {
    if (!component) return 100;
    if (PinNumData.empty()) return 110;
    // For this library, zero entries get fresh numbers above the highest one in use. With 2
    // direction pins and entries 0,0,0,4,0,0 the scan starts at entry 3, finds 4, and turns the
    // last two zeros into 5 and 6. The first part's call leaves no zeros there, so calls for later
    // parts change nothing.
    if (LibraryName == "PW_Functions") {
        int32_t next = 0;
        for (size_t i = static_cast<size_t>(DirectionPinCount) + 1; i < PinNumData.size(); ++i)
            next = std::max(next, PinNumData[i]);
        for (size_t i = static_cast<size_t>(DirectionPinCount) + 1; i < PinNumData.size(); ++i)
            if (PinNumData[i] == 0) PinNumData[i] = ++next;
    }
    const TPlexwrighterLibrary* library = Library();
    // Counting restarts for each part, so "%1" in the template refers to the first direction pin
    // of whichever part is being built.
    PinCounter = 1;
    for (int32_t i = 1; i < static_cast<int32_t>(Pins.size()); ++i) {
        const TPinDataNode& pin = Pins[static_cast<size_t>(i)];
        if (!IsPinDirection(pin.Direction)) continue;
        // For pin 1 of part 2 with 3 direction pins this is 1 + 3·2 = 7. The 64-bit product cannot
        // overflow before the bounds check below. The index follows the position in Pins, while
        // PinCounter counts only direction pins.
        const int64_t index = int64_t{i} + int64_t{DirectionPinCount} * part;
        if (static_cast<int64_t>(PinNumData.size()) < index + 1) {
            ErrorDetailText = "Component [" + Name + "] : PinNumData array COUNT [" + IntToStr(PinNumData.size()) +
                              "] is smaller then the index passed in [" + IntToStr(index - 1) + "]";
            return 101;
        }
        const AnsiString number = DecodePinNumber(PinNumData[static_cast<size_t>(index)]);
        PinMap += "(" + number + ":" + IntToStr(PinCounter) + "),";
        const int32_t electrical = ElectricalTypeOfPin(PinCounter);
        if (ComPtr<ISch_Pin> hostPin = NewSchObjectAs<ISch_Pin>(eSchPin)) {
            hostPin->SetState_Designator(AnsiToWide(number));
            hostPin->SetState_Name(AnsiToWide(HostPinName(pin.Name)));
            // The vertical axis is flipped for the host; widening before the negation keeps the
            // lowest 32-bit value from overflowing.
            hostPin->SetState_Location(TLocation{ToHostUnits(pin.X), ToHostUnits(-int64_t{pin.Y})});
            hostPin->SetState_Orientation(OrientationOf(pin.Direction));
            // Only the lower-case vertical pins take the vertical length.
            int64_t length = library ? (pin.Direction == 'd' || pin.Direction == 'u' ? library->PinYLength
                                                                                      : library->PinXLength)
                                     : 0;
            // The bubble's diameter is added to the pin's length, taken from the axis the pin lies
            // along.
            if (pin.Bubble == '+' && library)
                length += std::strchr("DUdu", pin.Direction) ? library->BubbleYDiameter : library->BubbleXDiameter;
            hostPin->SetState_PinLength(ToHostUnits(length));
            if (pin.Bubble == '+') hostPin->SetState_Symbol_OuterEdge(1);
            hostPin->SetState_ShowDesignator((Flags & 0x800) != 0);
            hostPin->SetState_ShowName((Flags & 0x1000) != 0);
            hostPin->SetState_Electrical(electrical);
            hostPin->SetState_OwnerPartId(part);
            hostPin->SetState_OwnerPartDisplayMode(displayMode);
            component->AddSchObject(hostPin.get());
        }
        // Counted even if the host pin could not be created, so later pins keep the numbers the
        // template uses for them.
        ++PinCounter;
    }
    return 0;
}

// Draws from first onwards. A negative count means up to the end of the list and 0 means nothing.
void TPWLibraryComponent::DrawShapes(ISch_Component* component, const std::vector<TShapeNode>& shapes, size_t first,
                                     int32_t count, int32_t part, int32_t displayMode) {
    TSchObjectFactory factory(this);
    factory.ShapeList = &shapes;
    int32_t used = -1;  // shapes below this index went into a polygon or polyline
    int32_t passed = 0;
    for (size_t i = first; i < shapes.size(); ++i) {
        // Shapes that are skipped below count as well, so count is the length of a stretch of the
        // list and not the number of objects drawn.
        if (count >= 0 && passed >= count) break;
        ++passed;
        const TShapeNode& shape = shapes[i];
        if (static_cast<int32_t>(i) < used) continue;
        if (shape.Colour == 0 || shape.Colour == 0x4000) continue;
        if (!IsDrawnKind(shape.Kind)) continue;
        factory.CurrentShape = &shape;
        factory.CurrentIndex = static_cast<int32_t>(i);
        ComPtr<ISch_GraphicalObject> graphic = factory.CreateObject();
        // For these two kinds the factory may move CurrentIndex past the shapes it joined
        // together. It is read before the null test, so those shapes are not drawn singly even
        // when no object came back.
        if (shape.Kind == 10 || shape.Kind == 20) used = factory.CurrentIndex;
        if (!graphic) continue;
        graphic->SetState_OwnerPartId(part);
        graphic->SetState_OwnerPartDisplayMode(displayMode);
        component->AddSchObject(graphic.get());
    }
}

// The body shapes are drawn unconditionally; each selector is then a small test that, when it
// holds, draws one stretch of OptionalShapes.
uint8_t TPWLibraryComponent::CreateGraphics(ISch_Component* component, int32_t part, int32_t displayMode) {
    DrawShapes(component, BodyShapes, 0, -1, part, displayMode);
    if (SelectorShapes.empty()) return 0;
    // Variables that are not set below stay 0, and selectors that refer to them compare against
    // that.
    int32_t variables[10] = {};
    if (SelectsByMask(DeviceKind)) variables[0] = -1000;
    if (DeviceKind == 221) {
        if (Name.find("SINEVCO") != AnsiString::npos) variables[5] = 1;
        else if (Name.find("SQRVCO") != AnsiString::npos) variables[5] = 2;
        else if (Name.find("TRIVCO") != AnsiString::npos) variables[5] = 3;
    }
    int32_t currentPart = part;
    component->GetState_CurrentPartID(currentPart);
    for (const TShapeNode& selector : SelectorShapes) {
        // In a selector the colour field is a control word: the low six bits say which operands
        // are variable numbers, 0x700 picks the comparison, and the coordinate fields carry the
        // operands.
        const int32_t w = selector.Colour;
        const int32_t stored[6] = {selector.X1, selector.Y1, selector.X2, selector.Y2, selector.X3, selector.Y3};
        int32_t operand[6];
        for (int k = 0; k < 6; ++k) {
            const int32_t v = stored[k];
            // With w = 0x101, X1 = 5 and Y1 = 2, operand 0 becomes variables[5] and operand 1
            // stays 2, so the selector holds for a kind 221 device named with "SQRVCO". A number
            // outside 0 to 9 is kept as a plain value, which keeps the array access in range.
            operand[k] = (w & (1 << k)) && v >= 0 && v < 10 ? variables[v] : v;
        }
        bool holds = false;
        if (variables[0] == -1000) {
            holds = (w & 0x700) == 0x700;
        } else {
            switch (w & 0x700) {
                case 0x100: holds = operand[0] == operand[1]; break;
                case 0x200: holds = operand[0] < operand[1]; break;
                case 0x300: holds = operand[0] <= operand[1]; break;
                case 0x400: holds = operand[0] > operand[1]; break;
                case 0x500: holds = operand[0] >= operand[1]; break;
                case 0x600: holds = operand[0] != operand[1]; break;
                default: break;
            }
        }
        if (!holds || (w & 0xF000) == 0x6000) continue;
        const int32_t start = operand[2], count = operand[3];
        if (start < 0 || start >= static_cast<int32_t>(OptionalShapes.size()) || count == 0) continue;
        // A negative count is turned into 0 because DrawShapes would take it as no limit and draw
        // the rest of the list.
        DrawShapes(component, OptionalShapes, static_cast<size_t>(start), count < 0 ? 0 : count, currentPart,
                   displayMode);
    }
    return 0;
}

// Turns bus data such as "VCC=14;GND=7" into hidden pins and records "14b" and "7b" for
// RewriteSpiceTemplate to look for. PowerPins is emptied first, so tokens from an earlier
// component are not carried over.
uint8_t TPWLibraryComponent::CreatePowerPins(ISch_Component* component) {
    PowerPins.clear();
    if (BusData.empty()) return 0;
    uint8_t result = 0;
    int32_t y = -1000000;
    for (const AnsiString& entry : SplitAtChar(BusData, ';')) {
        const std::vector<AnsiString> parts = SplitAtChar(entry, '=');
        // A malformed entry is skipped and the remaining ones are still made into pins, but the
        // 111 returned at the end makes CreateComponent stop.
        if (parts.size() != 2) {
            ErrorDetailText = entry;
            result = 111;
            continue;
        }
        const AnsiString& name = parts[0];
        const AnsiString& number = parts[1];
        if (ComPtr<ISch_Pin> pin = NewSchObjectAs<ISch_Pin>(eSchPin)) {
            pin->SetState_Designator(AnsiToWide(number));
            pin->SetState_Name(AnsiToWide(name));
            pin->SetState_Location(TLocation{0, y});
            pin->SetState_PinLength(600000);
            pin->SetState_Electrical(7);
            // Part 0 is the host's way of giving a pin to all parts of the component; hidden, it
            // connects by its net name instead of by a wire.
            pin->SetState_OwnerPartId(0);
            pin->SetState_OwnerPartDisplayMode(0);
            pin->SetState_IsHidden(true);
            pin->SetState_HiddenNetName(AnsiToWide(PowerPinNetName(name)));
            component->AddSchObject(pin.get());
        }
        y += 1000000;
        PowerPins.insert(number + "b");
    }
    return result;
}

AnsiString TPWLibraryComponent::PowerPinNetName(const AnsiString& pinName) {
    // Taking the text after any first "D" left GND without a net and VDD on "D".
    if (pinName.size() > 1 && pinName[0] == 'D') return pinName.substr(1);
    return pinName;
}

// Replaces each power token in the template with a pin position. If PinMap is "(1:1),(2:2)," and
// PinCounter is 3, "14b" becomes "3" and "(14:3)," is added; if the map already held "(14:2)", the
// token would become "2" and the map would stay unchanged.
void TPWLibraryComponent::RewriteSpiceTemplate() {
    for (const AnsiString& t : PowerPins) {
        const AnsiString n = t.substr(0, t.find('b'));
        // The bracket and colon make the match exact, so pin 4 is not found inside "(14:".
        const AnsiString key = "(" + n + ":";
        const size_t at = PinMap.find(key);
        AnsiString replacement;
        if (at != AnsiString::npos) {
            const size_t end = PinMap.find(')', at);
            replacement = PinMap.substr(at + key.size(), end == AnsiString::npos ? AnsiString::npos : end - at - key.size());
        } else {
            replacement = IntToStr(PinCounter);
        }
        SpiceTemplate = ReplaceAllText(SpiceTemplate, t, replacement);
        if (at == AnsiString::npos) PinMap += "(" + n + ":" + IntToStr(PinCounter) + "),";
        ++PinCounter;
    }
}
