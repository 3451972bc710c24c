// The translation routines shared by records, symbols, components and
// sheets: rotation and origin codes to host orientation and justification,
// pin types, host objects made through the schematic server, and the
// attributes that become labels, parameters and pin or power settings.
#pragma once

#include <vector>

#include "Classes.h"
#include "DxObject.h"
#include "SchInterfaces.h"

class TViewDrawIniFile;

// ViewDraw rotation code: host quarter turns and the mirror.
void RotationToOrientation(double code, int32_t& orientation, bool& mirrored);
// ViewDraw origin code: host justification (0 for unknown codes).
int32_t OriginToJustification(int32_t code);
// "IN", "OUT", "BI", "TRI", "ANALOG", "OCL", "OEM" (letter case ignored);
// false leaves the type as it is.
bool PinTypeToElectrical(const AnsiString& value, int32_t& electrical);

// A new free host object of the kind as the interface; nil without a
// schematic server or when the object does not offer the interface.
template <class T>
ComPtr<T> NewSchObject(int32_t kind);
ComPtr<ISch_BasicContainer> NewSchBasicObject(int32_t kind);
// The object's host handle (appended to host object lists).
void* SchHandle(ISch_BasicContainer* object);
template <class T>
void* SchHandle(const ComPtr<T>& object) {
    return SchHandle(object.template as<ISch_BasicContainer>().get());
}
// The font id for a ViewDraw text size, every other property 0.
int32_t SchFontForSize(int32_t size);

// Sets a label's text, location, font, justification and orientation from
// ViewDraw values, mirrored about its own location when the rotation says so.
void SetupSchLabel(ISch_Label* label, const AnsiString& text, const TPoint2D& position, int32_t size, double rotation,
                   int32_t origin, TViewDrawIniFile& ini);

// The direction of a vector in whole degrees (rounded half to even), 0 up
// to 360; the zero vector gives 0.
int32_t DxDirection(double dx, double dy);
// A port of its width at a point by the direction its net leaves it: the
// location, style and alignment; other directions leave them unset.
void SetupPortByDirection(ISch_Port* port, const TLocation& point, int32_t direction);
// Turns the object about its location by 1, 2 or 3 quarter turns for 90,
// 180 and 270 degrees; other directions leave it.
void TurnByDirection(ISch_GraphicalObject* object, int32_t direction);

// Label and parameter routines.
void SetupLabelFromAttribute(const TDxAttribute& attribute, ISch_Label* label, TViewDrawIniFile& ini);
ComPtr<ISch_Label> CreateLabelFromAttribute(const TDxAttribute& attribute, TViewDrawIniFile& ini);
void SetupParameterFromAttribute(const TDxAttribute& attribute, ISch_Parameter* parameter, TViewDrawIniFile& ini,
                                 bool keepName);
ComPtr<ISch_Parameter> CreateParameterFromAttribute(const TDxAttribute& attribute, TViewDrawIniFile& ini);
ComPtr<ISch_NetLabel> CreateNetLabel(const TDxLabel& label, TViewDrawIniFile& ini);

using TDxAttributeList = std::vector<TDxAttribute*>;
// The attributes among the objects (others are skipped).
TDxAttributeList AttributesOf(const TDxObjectList& objects);

void AddComponentParameters(ISch_Component* component, const TDxAttributeList& attributes, TViewDrawIniFile& ini);
void AddSheetSymbolParameters(ISch_SheetSymbol* sheetSymbol, const TDxAttributeList& attributes,
                              TViewDrawIniFile& ini);
void AddPinAttributes(ISch_Pin* pin, const TDxAttributeList& attributes, TViewDrawIniFile& ini);
void AddPowerObjectAttributes(ISch_PowerObject* powerObject, const TDxAttributeList& attributes,
                              TViewDrawIniFile& ini);

// ---------------------------------------------------------------------------

template <class T>
ComPtr<T> NewSchObject(int32_t kind) {
    ComPtr<ISch_BasicContainer> object = NewSchBasicObject(kind);
    return object ? object.template as<T>() : ComPtr<T>();
}
