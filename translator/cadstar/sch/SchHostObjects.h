// Operations of the schematic translation on lists of host objects: adding
// them to a component, copying, destroying, colouring and bounding them; a
// pin's connection point; host pins and parameters from CADSTAR records. A
// failing host call raises.
#pragma once

#include "ComBase.h"
#include <vector>

#include "SchInterfaces.h"
#include "WinStrings.h"

class TCsAttribute;
class TCsAttributeName;

// Host schematic objects made by a translation step, in the order made. An
// entry keeps its object alive until it is placed or destroyed through the
// schematic server (a free object lives only while someone holds it).
using TSchObjectList = std::vector<ComPtr<ISch_BasicContainer>>;

// A new free object of the kind from the schematic server (nil without one).
ComPtr<ISch_BasicContainer> NewSchObject(int32_t kind);

// The host object reference of an object (nil for none).
void* SchReferenceOf(ISch_BasicContainer* object);

// Every entry must be a graphical object: it gets owner part `part`,
// display mode 0, and becomes a child of the component.
void AddObjectsToComponent(const TSchObjectList& list, int32_t part, ISch_Component* component);
void CloneObjects(const TSchObjectList& source, TSchObjectList& target);
// Destroys every entry through the schematic server; the list stays as it is.
void DestroyObjects(const TSchObjectList& list);
void SetObjectsColour(const TSchObjectList& list, int32_t colour);
// (2147483647, 2147483647, 0, 0) for a list without graphical objects.
TCoordRect ObjectsBounds(const TSchObjectList& list);
// The pin's location moved by its length in the direction of its
// orientation (0 right, 1 up, 2 left, 3 down).
TLocation PinConnectionPoint(ISch_Pin* pin);
// A hidden host parameter named by the attribute name, showing the value.
ComPtr<ISch_Parameter> CreateParameter(const TCsAttribute& attribute, const TCsAttributeName& name);

class TCsTerminal;
class TCsPartAttribute;

// A free host pin at the terminal's position, designated by its number,
// with an empty name and zero orientation, length and pin symbols.
ComPtr<ISch_Pin> CreateHostPin(const TCsTerminal& terminal);
// A hidden host parameter from a parts-library attribute.
ComPtr<ISch_Parameter> CreateHostParameter(const TCsPartAttribute& attribute);
