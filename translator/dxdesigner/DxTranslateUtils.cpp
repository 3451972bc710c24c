/*
 * Converts ViewDraw values into host settings and applies them to objects made by the schematic
 * server. Small code tables translate rotation, origin and pin type; the label and parameter
 * routines build on them, each adding to the one below, down to SetupSchLabel. On top, the
 * attribute set routines walk a list and decide by name whether an attribute is dropped, sets a
 * property of the host object or becomes a parameter. Creation yields nil without a schematic
 * server, so the creating routines test the new object before setting it up.
 */
#include "DxTranslateUtils.h"

#include <cmath>

#include "RT_Geometry.h"

#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"

namespace {

bool IsOneOf(const AnsiString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (SameText(name, n)) return true;
    return false;
}

// A parameter of the object named like the attribute is set up from it;
// otherwise a new parameter is made and added.
void SetOrAddParameter(ISch_BasicContainer* object, const TDxAttribute& attribute, TViewDrawIniFile& ini) {
    // Looking for an existing parameter first keeps a repeated attribute name from producing a
    // second parameter; the later value replaces the earlier one. The existing name is kept,
    // including its letter case.
    if (ComPtr<ISch_Parameter> existing = FindSchParameterByName(object, attribute.Name)) {
        SetupParameterFromAttribute(attribute, existing.get(), ini, true);
        return;
    }
    if (ComPtr<ISch_Parameter> parameter = CreateParameterFromAttribute(attribute, ini))
        OleCheck(object->AddSchObject(parameter.as<ISch_BasicContainer>().get()));
}

template <class T>
ComPtr<ISch_BasicContainer> Basic(T* object) {
    ComPtr<ISch_BasicContainer> basic;
    // A null object gives a nil result instead of a query, so callers can pass on what they have.
    if (object) OleCheck(object->QueryInterface(ISch_BasicContainer::IID, reinterpret_cast<void**>(basic.put())));
    return basic;
}

}  // namespace

// Codes 0 to 3 are plain quarter turns and 4 to 7 are mirrored, with the turns running the other
// way: code 5 gives orientation 3 and mirrored. The code is a real number and has to match
// exactly, so 1.5 or 8 gives orientation 0 without a mirror.
void RotationToOrientation(double code, int32_t& orientation, bool& mirrored) {
    static const int32_t kOrientation[8] = {0, 1, 2, 3, 0, 3, 2, 1};
    orientation = 0;
    mirrored = false;
    for (int i = 0; i < 8; ++i) {
        if (code != i) continue;
        orientation = kOrientation[i];
        mirrored = i >= 4;
    }
}

// Origin codes run down columns of three, while justifications run along rows from the opposite
// end. With column (code - 1) / 3 and row (code - 1) % 3, the result is column + 3 * (2 - row):
// code 4 gives 1 + 6 = 7. Code 3 works out as 0 and therefore needs no case of its own.
int32_t OriginToJustification(int32_t code) {
    switch (code) {
        case 1: return 6;
        case 2: return 3;
        case 4: return 7;
        case 5: return 4;
        case 6: return 1;
        case 7: return 8;
        case 8: return 5;
        case 9: return 2;
        default: return 0;
    }
}

bool PinTypeToElectrical(const AnsiString& value, int32_t& electrical) {
    static const struct {
        const char* name;
        int32_t type;
    } kTypes[] = {{"IN", 0}, {"OUT", 2}, {"BI", 1}, {"TRI", 5}, {"ANALOG", 4}, {"OCL", 3}, {"OEM", 6}};
    for (const auto& t : kTypes) {
        if (!SameText(value, t.name)) continue;
        electrical = t.type;
        return true;
    }
    return false;
}

int32_t DxDirection(double dx, double dy) {
    // Rounding lets a slightly slanted vector count as an axis direction: 89.7 degrees becomes 90,
    // which the exact comparisons in SetupPortByDirection and TurnByDirection then recognise.
    return static_cast<int32_t>(std::nearbyint(AngleOfVector(dx, dy)));
}

void SetupPortByDirection(ISch_Port* port, const TLocation& point, int32_t direction) {
    int32_t width = 0;
    // The width is read from the port and shifts its location below, so it has to be set before
    // this call.
    OleCheck(port->GetState_Width(width));
    auto set = [&](const TLocation& at, int32_t style, int32_t alignment) {
        OleCheck(port->SetState_Location(at));
        OleCheck(port->SetState_Style(style));
        OleCheck(port->SetState_Alignment(alignment));
    };
    switch (direction) {
        // The location is moved back by the width so that the far end of the port meets the point:
        // with X 500 and width 100 the port starts at 400. Direction 90 does the same in Y, while
        // 180 and 270 start at the point itself.
        case 0: set({point.X - width, point.Y}, 2, 2); break;
        case 180: set(point, 1, 1); break;
        case 90: set({point.X, point.Y - width}, 5, 2); break;
        case 270: set(point, 6, 2); break;
        default: break;
    }
}

void TurnByDirection(ISch_GraphicalObject* object, int32_t direction) {
    const int32_t turns = direction == 90 ? 1 : direction == 180 ? 2 : direction == 270 ? 3 : 0;
    if (turns == 0) return;
    TLocation at;
    OleCheck(object->GetState_Location(at));
    OleCheck(object->RotateBy90(at, turns));
}

ComPtr<ISch_BasicContainer> NewSchBasicObject(int32_t kind) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return {};
    ISch_BasicContainer* raw = nullptr;
    OleCheck(server->SchObjectFactory(kind, eCreate_Default, raw));
    // The factory's reference is handed over to the smart pointer, which releases it.
    return ComPtr<ISch_BasicContainer>::attach(raw);
}

void* SchHandle(ISch_BasicContainer* object) {
    TSchObjectHandle handle = nullptr;
    if (object) OleCheck(object->ObjectReference(handle));
    return handle;
}

// Gives 0 when there is no server or no font manager, and callers set that id like any other.
int32_t SchFontForSize(int32_t size) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return 0;
    ComPtr<ISch_FontManager> fonts = ComFetch<ISch_FontManager>(
        [&](ISch_FontManager*& f) { return server->GetState_SchFontManager(f); });
    int32_t id = 0;
    if (fonts) OleCheck(fonts->GetFontID(size, 0, false, false, false, false, WideString(), id));
    return id;
}

// ---------------------------------------------------------------------------
// Labels and parameters

void SetupSchLabel(ISch_Label* label, const AnsiString& text, const TPoint2D& position, int32_t size, double rotation,
                   int32_t origin, TViewDrawIniFile& ini) {
    OleCheck(label->SetState_Text(AnsiToWide(text)));
    OleCheck(label->SetState_Location(ini.ToCoordPoint(position)));
    OleCheck(label->SetState_FontId(SchFontForSize(size)));
    int32_t orientation = 0;
    bool mirrored = false;
    RotationToOrientation(rotation, orientation, mirrored);
    OleCheck(label->SetState_Justification(OriginToJustification(origin)));
    OleCheck(label->SetState_Orientation(orientation));
    // The mirror comes last because it works about the label's location, which must already be
    // set. Reading the location back gives the axis in host coordinates.
    if (mirrored) {
        TLocation at;
        OleCheck(label->GetState_Location(at));
        OleCheck(label->Mirror(at));
    }
}

void SetupLabelFromAttribute(const TDxAttribute& attribute, ISch_Label* label, TViewDrawIniFile& ini) {
    Assert(GetSchServer() != nullptr, "an attribute label needs the schematic server");
    SetupSchLabel(label, attribute.Value, attribute.Position, attribute.Size, attribute.Rotation, attribute.Origin, ini);
}

ComPtr<ISch_Label> CreateLabelFromAttribute(const TDxAttribute& attribute, TViewDrawIniFile& ini) {
    ComPtr<ISch_Label> label = NewSchObject<ISch_Label>(eSchLabel);
    if (label) SetupLabelFromAttribute(attribute, label.get(), ini);
    return label;
}

// With keepName the text, placement and visibility change but the name stays. This is needed for
// designators, comments and parameters that were found by name. The value and the name are shown
// or hidden independently of each other.
void SetupParameterFromAttribute(const TDxAttribute& attribute, ISch_Parameter* parameter, TViewDrawIniFile& ini,
                                 bool keepName) {
    SetupLabelFromAttribute(attribute, parameter, ini);
    if (!keepName) OleCheck(parameter->SetState_Name(AnsiToWide(attribute.Name)));
    OleCheck(parameter->SetState_IsHidden(!attribute.ShowValue));
    OleCheck(parameter->SetState_ShowName(attribute.ShowName));
    OleCheck(parameter->SetState_ParamType(0));
}

ComPtr<ISch_Parameter> CreateParameterFromAttribute(const TDxAttribute& attribute, TViewDrawIniFile& ini) {
    ComPtr<ISch_Parameter> parameter = NewSchObject<ISch_Parameter>(eSchParameter);
    if (parameter) SetupParameterFromAttribute(attribute, parameter.get(), ini, false);
    return parameter;
}

ComPtr<ISch_NetLabel> CreateNetLabel(const TDxLabel& label, TViewDrawIniFile& ini) {
    ComPtr<ISch_NetLabel> netLabel = NewSchObject<ISch_NetLabel>(eSchNetLabel);
    if (!netLabel) return netLabel;
    OleCheck(netLabel->SetState_Location(ini.ToCoordPoint(label.Position)));
    AnsiString name;
    label.GetNetName(name);
    OleCheck(netLabel->SetState_Text(AnsiToWide(name)));
    OleCheck(netLabel->SetState_FontId(SchFontForSize(label.Size)));
    int32_t orientation = 0;
    bool mirrored = false;
    RotationToOrientation(label.Rotation, orientation, mirrored);
    // Only orientations 1 and 3 turn the net label; rotation codes giving 0 or 2 leave it
    // unturned, and the mirror flag is not applied. The turn is about the label's own location, so
    // the point set above stays in place.
    if (orientation == 1 || orientation == 3) {
        TLocation at;
        OleCheck(netLabel->GetState_Location(at));
        OleCheck(netLabel->RotateBy90(at, orientation));
    }
    return netLabel;
}

// The result holds bare pointers into the given list and is valid only as long as those objects
// live.
TDxAttributeList AttributesOf(const TDxObjectList& objects) {
    TDxAttributeList list;
    for (const auto& o : objects)
        if (o->GetKind() == dxAttribute || o->GetKind() == dxUnattachedAttribute)
            list.push_back(static_cast<TDxAttribute*>(o.get()));
    return list;
}

// ---------------------------------------------------------------------------
// Attribute sets

void AddComponentParameters(ISch_Component* component, const TDxAttributeList& attributes, TViewDrawIniFile& ini) {
    ComPtr<ISch_BasicContainer> basic = Basic(component);
    for (const TDxAttribute* a : attributes) {
        if (IsOneOf(a->Name, {"SIGNAL", "PINSWAP", "PINORDER", "LOAD_PART", "HETERO", "PARTS"})) continue;
        // The reference designator goes into the component's own designator object and does not
        // become a parameter as well.
        if (SameText(a->Name, "REFDES")) {
            ComPtr<ISch_Designator> designator = ComFetch<ISch_Designator>(
                [&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); });
            if (designator) SetupParameterFromAttribute(*a, designator.get(), ini, true);
            continue;
        }
        // Description and device attributes become parameters too, and this has to happen first:
        // the DEVICE lookup below finds the parameter made here.
        SetOrAddParameter(basic.get(), *a, ini);
        if (SameText(a->Name, "DESCRIPTION") || SameText(a->Name, "DESC")) {
            OleCheck(component->SetState_ComponentDescription(AnsiToWide(a->Value)));
        } else if (SameText(a->Name, "DEVICE")) {
            ComPtr<ISch_Parameter> comment = ComFetch<ISch_Parameter>(
                [&](ISch_Parameter*& c) { return component->GetState_SchComment(c); });
            if (comment) SetupParameterFromAttribute(*a, comment.get(), ini, true);
            if (ComPtr<ISch_Parameter> device = FindSchParameterByName(basic.get(), "DEVICE")) {
                // The comment now displays the device text, so the parameter is hidden to avoid
                // showing it twice.
                OleCheck(device->SetState_IsHidden(true));
                OleCheck(device->SetState_ShowName(false));
            }
        }
    }
}

void AddSheetSymbolParameters(ISch_SheetSymbol* sheetSymbol, const TDxAttributeList& attributes,
                              TViewDrawIniFile& ini) {
    ComPtr<ISch_BasicContainer> basic = Basic(sheetSymbol);
    for (const TDxAttribute* a : attributes) {
        // Compared with components, more names are dropped here, among them REFDES and DEVICE,
        // which get no special handling for a sheet symbol.
        if (IsOneOf(a->Name, {"REFDES", "DEVICE", "VALUE", "SIGNAL", "PINSWAP", "LEVEL", "PINORDER", "NC",
                              "LOAD_PART", "HETERO", "PKG_TYPE", "PARTS"}))
            continue;
        SetOrAddParameter(basic.get(), *a, ini);
    }
}

void AddPinAttributes(ISch_Pin* pin, const TDxAttributeList& attributes, TViewDrawIniFile& ini) {
    ComPtr<ISch_BasicContainer> basic = Basic(pin);
    for (const TDxAttribute* a : attributes) {
        // The whole "#" value becomes the designator, even if it lists several numbers;
        // TDxSymbolPin::Translate overwrites it afterwards with a single one. An unknown PINTYPE
        // leaves the electrical type alone and does not become a parameter.
        if (a->Name == "#") {
            OleCheck(pin->SetState_Designator(AnsiToWide(a->Value)));
            OleCheck(pin->SetState_ShowDesignator(a->ShowValue));
        } else if (SameText(a->Name, "PINTYPE")) {
            int32_t electrical = 0;
            if (PinTypeToElectrical(a->Value, electrical)) OleCheck(pin->SetState_Electrical(electrical));
        } else {
            SetOrAddParameter(basic.get(), *a, ini);
        }
    }
}

void AddPowerObjectAttributes(ISch_PowerObject* powerObject, const TDxAttributeList& attributes,
                              TViewDrawIniFile&) {
    // Only PINTYPE and NETNAME have an effect on a power object; other attributes are passed over
    // without becoming parameters. The net name is shown if either its name or its value was
    // visible.
    for (const TDxAttribute* a : attributes) {
        if (SameText(a->Name, "PINTYPE")) {
            if (SameText(a->Value, "POWER")) OleCheck(powerObject->SetState_Style(1));
            else if (SameText(a->Value, "GROUND")) OleCheck(powerObject->SetState_Style(4));
        } else if (SameText(a->Name, "NETNAME")) {
            OleCheck(powerObject->SetState_Text(AnsiToWide(a->Value)));
            OleCheck(powerObject->SetState_ShowNetName(a->ShowName || a->ShowValue));
        }
    }
}
