/*
 * Creates schematic objects through the host's server and carries out the operations on lists of
 * them. NewSchObject is the single source of new objects; the pin and parameter makers build on it
 * and pass on null when there is no server. List functions work through the graphical interface of
 * each entry and differ in how they treat an entry without one: adding to a component raises,
 * while colouring and bounding skip it. Host results go through OleCheck, so a failure ends a list
 * operation with the earlier entries already changed.
 */
#include "SchHostObjects.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "CsCodeDefs.h"
#include "CsPart.h"
#include "CsText.h"
#include "SchTranslateUtils.h"
#include "Rt_Schematic.h"

ComPtr<ISch_BasicContainer> NewSchObject(int32_t kind) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    ISch_BasicContainer* raw = nullptr;
    OleCheck(server->SchObjectFactory(kind, eCreate_Default, raw));
    // Takes over the reference the factory handed out, so the returned pointer is its owner.
    return ComPtr<ISch_BasicContainer>::attach(raw);
}

namespace {
template <class T>
ComPtr<T> MakeSchObject(int32_t kind) {
    ComPtr<ISch_BasicContainer> object = NewSchObject(kind);
    return object ? object.as<T>() : nullptr;
}

// Name and value are both set, but neither the parameter nor its name is shown on the sheet.
ComPtr<ISch_Parameter> MakeHiddenParameter(const AnsiString& name, const AnsiString& text) {
    ComPtr<ISch_Parameter> parameter = MakeSchObject<ISch_Parameter>(eSchParameter);
    if (!parameter) return nullptr;
    OleCheck(parameter->SetState_Name(AnsiToWide(name)));
    OleCheck(parameter->SetState_ShowName(false));
    OleCheck(parameter->SetState_Text(AnsiToWide(text)));
    OleCheck(parameter->SetState_IsHidden(true));
    return parameter;
}

ComPtr<ISch_GraphicalObject> GraphicalOf(const ComPtr<ISch_BasicContainer>& o) {
    return o ? o.as<ISch_GraphicalObject>() : nullptr;
}
}  // namespace

void* SchReferenceOf(ISch_BasicContainer* object) {
    TSchObjectHandle handle = nullptr;
    if (object) OleCheck(object->ObjectReference(handle));
    return handle;
}

// With a null component the entries still get their part and display mode but are added to
// nothing.
void AddObjectsToComponent(const TSchObjectList& list, int32_t part, ISch_Component* component) {
    for (const auto& object : list) {
        ComPtr<ISch_GraphicalObject> g = GraphicalOf(object);
        // Callers only pass the graphical objects they made.
        if (!g) throw std::logic_error("AddObjectsToComponent: entry is not a graphical object");
        OleCheck(g->SetState_OwnerPartId(part));
        OleCheck(g->SetState_OwnerPartDisplayMode(0));
        if (component) OleCheck(component->AddSchObject(g.get()));
    }
}

// Copies are appended to what target already holds, and null entries are skipped, so positions in
// the two lists may differ. Source and target must be different lists, as appending would
// invalidate the running loop.
void CloneObjects(const TSchObjectList& source, TSchObjectList& target) {
    for (const auto& o : source) {
        if (!o) continue;
        ISch_BasicContainer* raw = nullptr;
        OleCheck(o->Replicate(raw));
        ComPtr<ISch_BasicContainer> copy = ComPtr<ISch_BasicContainer>::attach(raw);
        if (copy) target.push_back(copy);
    }
}

// Without a server nothing is destroyed. The entries still point to their objects afterwards, so
// the caller should drop the list and not use them again.
void DestroyObjects(const TSchObjectList& list) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return;
    for (const auto& object : list) {
        if (object) OleCheck(server->DestroySchObject(object.get()));
    }
}

void SetObjectsColour(const TSchObjectList& list, int32_t colour) {
    for (const auto& object : list) {
        ComPtr<ISch_GraphicalObject> g = GraphicalOf(object);
        if (!g) continue;
        OleCheck(g->SetState_Color(colour));
        // The area colour is set as well so that the fill of a solid polygon matches its outline.
        OleCheck(g->SetState_AreaColor(colour));
    }
}

// Left and Bottom start at the largest integer so that the first object replaces them. If nothing
// was measured, Left stays greater than Right.
TCoordRect ObjectsBounds(const TSchObjectList& list) {
    TCoordRect bounds;
    bounds.Left = bounds.Bottom = INT_MAX;
    bounds.Right = bounds.Top = 0;
    for (const auto& object : list) {
        ComPtr<ISch_GraphicalObject> g = GraphicalOf(object);
        if (!g) continue;
        TCoordRect r;
        OleCheck(g->GetState_BoundingRectangle(r));
        bounds.Left = std::min(bounds.Left, r.Left);
        bounds.Bottom = std::min(bounds.Bottom, r.Bottom);
        bounds.Right = std::max(bounds.Right, r.Right);
        bounds.Top = std::max(bounds.Top, r.Top);
    }
    return bounds;
}

// Reverses what SetPinGeometry does: a pin at (100, 0) with length 100 and orientation 2 connects
// at (0, 0). An orientation outside 0..3 returns the plain location.
TLocation PinConnectionPoint(ISch_Pin* pin) {
    TLocation at;
    OleCheck(pin->GetState_Location(at));
    int32_t length = 0, orientation = 0;
    OleCheck(pin->GetState_PinLength(length));
    OleCheck(pin->GetState_Orientation(orientation));
    switch (orientation) {
        case 0: at.X += length; break;
        case 1: at.Y += length; break;
        case 2: at.X -= length; break;
        case 3: at.Y -= length; break;
        default: break;
    }
    return at;
}

// The attribute holds only the value here; its name comes from the separate name record.
ComPtr<ISch_Parameter> CreateParameter(const TCsAttribute& attribute, const TCsAttributeName& name) {
    return MakeHiddenParameter(name.Name, attribute.Value);
}

ComPtr<ISch_Parameter> CreateHostParameter(const TCsPartAttribute& attribute) {
    return MakeHiddenParameter(attribute.Name, attribute.Value);
}

// With length 0 the connection point is the terminal's position itself. SetPinGeometry later
// replaces location, orientation and length if a suitable line ends there.
ComPtr<ISch_Pin> CreateHostPin(const TCsTerminal& terminal) {
    ComPtr<ISch_Pin> pin = MakeSchObject<ISch_Pin>(eSchPin);
    if (!pin) return nullptr;
    OleCheck(pin->SetState_Location({ToHostCoord(terminal.Position.X), ToHostCoord(terminal.Position.Y)}));
    OleCheck(pin->SetState_Designator(AnsiToWide(IntToStr(terminal.Number))));
    OleCheck(pin->SetState_Name(WideString()));
    OleCheck(pin->SetState_Orientation(0));
    OleCheck(pin->SetState_PinLength(0));
    // A terminal carries no pin symbols.
    OleCheck(pin->SetState_Symbol_Inner(0));
    OleCheck(pin->SetState_Symbol_Outer(0));
    return pin;
}
