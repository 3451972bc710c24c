// PADS part-type library definitions (gates, pin definitions, signal pins,
// pin names) and their conversion into a host library component.
#pragma once

#include <cstdint>
#include <vector>

#include "Classes.h"
#include "PadsLogicModel.h"

struct ISch_Component;
struct ISch_ServerInterface;

class TPadsPinDef {
public:
    // "number.swap[.type[.name]]"; false when a number field is missing or
    // not an integer.
    bool Parse(const AnsiString& text);
    int32_t ElectricalType() const;
    int32_t PinNumber = 0;
    int32_t SwapNumber = 0;
    AnsiString PinType;
    AnsiString PinName;
};

class TPadsLibGateDef {
public:
    TPadsLibGateDef() = default;
    TPadsLibGateDef(const TPadsLibGateDef&) = delete;
    TPadsLibGateDef& operator=(const TPadsLibGateDef&) = delete;
    ~TPadsLibGateDef();
    TStringList DecalNames;
    int32_t Value = 0;
    std::vector<TPadsPinDef*> PinDefs;  // owned
};

class TPadsLibPartDef : public TPadsObject {
public:
    TPadsLibPartDef();
    ~TPadsLibPartDef() override;

    void SetDecalNames(const AnsiString& text);
    void BuildPinNameTable();
    int32_t DisplayModeCount() const;
    // Builds the component's parts, display modes, graphics, pins, texts,
    // parameters and footprint links; false without a decal library or when
    // a footprint link cannot be made. Without a server the host's
    // schematic server is used.
    bool ConvertToComponent(ISch_Component* component, ISch_ServerInterface* server = nullptr);

    AnsiString Name;
    TStringList DecalNames;  // sorted, without case, a repeated name once
    uint8_t Units = 4;
    AnsiString LogicFamily;
    int32_t Value = 0;
    std::vector<TPadsLogicAttribute*> Attributes;   // owned
    std::vector<TPadsLibGateDef*> GateDefs;          // owned
    std::vector<TPadsLogicSignalPin*> SignalPins;    // owned
    TStringList PinNames;
    TPadsSchDecalLibrary* DecalLibrary = nullptr;    // not owned
    // What the last conversion left out and why (a decal the libraries
    // lack, a gate whose decal does not fit its pins), for the import's log.
    std::vector<AnsiString> ConversionNotes;
};

// The part definitions a part-type library loader returns, by name.
class TPadsLibPartDefList : public TStringList_AutoDestructObjects {
public:
    TPadsLibPartDefList() : TStringList_AutoDestructObjects(false, true) {}
    TPadsLibPartDef* PartDef(int index) const { return ItemAs<TPadsLibPartDef>(index); }
};
