// The PADS Logic object model: title-block fields and attributes, the family
// table of designator prefixes, sheets with their part types, gates, pins,
// placed parts, buses, off-page references, tie dots, connections and net
// names. Coordinates are integers as the reader stores them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes.h"
#include "PadsLogicGraphics.h"

struct ISch_Parameter;

class TPadsLogicAttribute {
public:
    TPadsLogicAttribute() = default;
    TPadsLogicAttribute(const AnsiString& name, const AnsiString& value) : Name(name), Value(value) {}
    virtual ~TPadsLogicAttribute() = default;
    // The parameter's name and (when not empty) text; always true.
    bool WriteTo(ISch_Parameter* parameter) const;
    AnsiString Name;
    AnsiString Value;
};

class TPadsLogicField : public TPadsLogicAttribute {
public:
    using TPadsLogicAttribute::TPadsLogicAttribute;
};

// The designator prefix of a logic family ("RES" gives "R", names without
// case); empty for a family not in the table.
AnsiString GetPrefix(const AnsiString& family);

class TPadsLogicGatePin {
public:
    // "S" 0 ... "U" 9 (exact); other words leave the type.
    void SetPinType(const AnsiString& word);
    int32_t PinNumber = 0;
    int32_t SwapNumber = 0;
    uint8_t PinType = 9;
    AnsiString PinName;
};

class TPadsLogicGate {
public:
    TPadsLogicGate() = default;
    TPadsLogicGate(const TPadsLogicGate&) = delete;
    TPadsLogicGate& operator=(const TPadsLogicGate&) = delete;
    ~TPadsLogicGate();
    void AddDecalName(const AnsiString& name) { DecalNames.Add(name); }
    int DecalCount() const { return DecalNames.Count(); }
    AnsiString FirstDecalName() const { return DecalNames.Count() > 0 ? DecalNames.Strings(0) : AnsiString(); }
    // The first name for an index outside the list.
    AnsiString GetDecalName(int index) const;
    void AddPin(TPadsLogicGatePin* pin) { Pins.push_back(pin); }
    int PinCount() const { return static_cast<int>(Pins.size()); }
    TPadsLogicGatePin* GetPin(int index) const;

    TStringList DecalNames;
    int32_t Value = 0;
    std::vector<TPadsLogicGatePin*> Pins;  // owned
};

class TPadsLogicSignalPin {
public:
    int32_t PinNumber = 0;
    int32_t SwapNumber = 0;
    AnsiString SignalName;
    AnsiString PinName;
};

class TPadsLogicPartTypeDefinition {
public:
    TPadsLogicPartTypeDefinition() = default;
    TPadsLogicPartTypeDefinition(const TPadsLogicPartTypeDefinition&) = delete;
    TPadsLogicPartTypeDefinition& operator=(const TPadsLogicPartTypeDefinition&) = delete;
    ~TPadsLogicPartTypeDefinition();

    // The number of gates the part type announces; gates arrive by index.
    void SetGateCount(int count);
    void SetGate(int index, TPadsLogicGate* gate);
    int GateCount() const { return gateCount_; }
    // Nil for a gate that was announced but never read.
    TPadsLogicGate* GetGate(int index) const;
    void AddSignalPin(TPadsLogicSignalPin* pin) { SignalPins.push_back(pin); }
    void AddPinName(const AnsiString& name) { PinNames.Add(name); }
    int FindPinName(const AnsiString& name) const;
    void AssignPinName(int32_t pinNumber, const AnsiString& name);

    AnsiString Name;
    AnsiString SecondWord;
    uint8_t Kind = 0;
    std::vector<TPadsLogicGate*> Gates;  // owned; slots of unread gates are nil
    std::vector<TPadsLogicSignalPin*> SignalPins;  // owned
    int32_t Value = 0;
    TStringList PinNames;

private:
    int gateCount_ = 0;
};

class TPadsLogicPartInstancePin {
public:
    int32_t PinNumber = 0;
    TPadsLogicPoint Position;
    bool Flag = false;
    uint8_t Justification = 0;
};

class TPadsLogicPartInstance {
public:
    TPadsLogicPartInstance();
    TPadsLogicPartInstance(const TPadsLogicPartInstance&) = delete;
    TPadsLogicPartInstance& operator=(const TPadsLogicPartInstance&) = delete;
    ~TPadsLogicPartInstance();

    TPadsLogicAttributeLabel* FindLabel(const AnsiString& attributeName) const;
    TPadsLogicAttributeLabel* GetLabel(int index) const;
    TPadsLogicAttribute* GetAttribute(int index) const;
    TPadsLogicPartInstancePin* GetPin(int index) const;
    int32_t GetStoredAttributeCount() const;
    bool HasListedAttributes() const { return !AttributesNotListed; }

    AnsiString ReferenceName;
    AnsiString PartTypeName;
    TPadsLogicPoint Position;
    bool RotationFlag = false;
    uint8_t Orientation = 0;
    int32_t Value1 = 100;
    int32_t Value2 = 10;
    int32_t Value3 = 0;
    int32_t Value4 = 0;
    bool AttributesNotListed = false;
    bool FirstFlagB = true;
    bool FirstFlagC = true;
    int32_t ExtraValue = 0;
    bool DisplayFlag1 = true;
    bool DisplayFlag2 = true;
    bool DisplayFlag3 = true;
    bool DisplayFlag4 = true;
    std::unique_ptr<TPadsLogicFontInfo> Font1;
    std::unique_ptr<TPadsLogicFontInfo> Font2;
    std::vector<TPadsLogicAttributeLabel*> Labels;  // owned
    std::vector<TPadsLogicAttribute*> Attributes;   // owned
    std::vector<TPadsLogicPartInstancePin*> Pins;   // owned
    int32_t AttributeCount = 0;
    // A hierarchical part stands for the sheet of that number; the file
    // layouts the reader knows never mark one.
    bool Hierarchical = false;
    int32_t SubSheetNumber = 0;
    // The decal alternative each gate is drawn with, from 0; an index
    // outside a gate's decal list draws its first decal. The file layouts
    // the reader knows carry no such value, so it stays 0.
    int32_t AltDecalIndex = 0;
};

class TPadsLogicBus {
public:
    void SetPointCount(int count) { Points.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    void SetPoint(int index, const TPadsLogicPoint& point);
    TPadsLogicPoint GetPoint(int index) const;
    AnsiString Name;
    AnsiString SecondWord;
    std::vector<TPadsLogicPoint> Points;
};

class TPadsLogicOffPageReference {
public:
    // False for the power, ground, off-sheet and terminal symbols.
    bool IsPlainReference() const;
    AnsiString Name;
    AnsiString SecondWord;
    AnsiString SymbolName;
    TPadsLogicPoint Position;
    bool Flag = false;
    uint8_t Orientation = 0;
    int32_t Value = 0;
};

class TPadsLogicTieDot {
public:
    AnsiString Name;
    TPadsLogicPoint Position;
};

class TPadsLogicConnection {
public:
    TPadsLogicConnection() = default;
    TPadsLogicConnection(const TPadsLogicConnection&) = delete;
    TPadsLogicConnection& operator=(const TPadsLogicConnection&) = delete;
    ~TPadsLogicConnection();
    void AddAttribute(TPadsLogicAttribute* attribute);
    // Appends unless an equal name (exact) is there.
    void AddEnd(const AnsiString& name);
    void SetPointCount(int count) { Points.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    void SetPoint(int index, const TPadsLogicPoint& point);
    AnsiString GetEnd(int index) const;
    TPadsLogicPoint GetPoint(int index) const;
    // Some end equals (ignoring case) some end of other.
    bool SharesEndWith(const TPadsLogicConnection& other) const;

    AnsiString SignalName;
    int32_t SignalFlags = 0;
    std::vector<TPadsLogicAttribute*> Attributes;  // owned
    std::vector<AnsiString> Ends;
    std::vector<TPadsLogicPoint> Points;
};

class TPadsLogicNetName {
public:
    AnsiString NetName;
    AnsiString SecondWord;
    TPadsLogicPoint Position;
    bool Flag = false;
    uint8_t Justification = 0;
    TPadsLogicPoint Position2;
    bool Flag2 = false;
    uint8_t Justification2 = 0;
    int32_t Value = 0;
    std::unique_ptr<TPadsLogicFontInfo> Font;
};

class TPadsLogicSheet {
public:
    TPadsLogicSheet() = default;
    TPadsLogicSheet(const TPadsLogicSheet&) = delete;
    TPadsLogicSheet& operator=(const TPadsLogicSheet&) = delete;
    ~TPadsLogicSheet();

    void AddText(TPadsLogicText* text) { Texts.push_back(text); }
    void AddLine(TPadsLogicLine* line) { Lines.push_back(line); }
    void AddDecal(TPadsLogicDecal* decal) { Decals.push_back(decal); }
    void AddPartType(TPadsLogicPartTypeDefinition* partType) { PartTypes.push_back(partType); }
    void AddPart(TPadsLogicPartInstance* part) { Parts.push_back(part); }
    void AddBus(TPadsLogicBus* bus) { Buses.push_back(bus); }
    void AddOffPageReference(TPadsLogicOffPageReference* reference) { OffPageReferences.push_back(reference); }
    void AddTieDot(TPadsLogicTieDot* dot) { TieDots.push_back(dot); }
    void AddNetName(TPadsLogicNetName* netName) { NetNames.push_back(netName); }
    void ReserveConnections(int count);
    void AddConnection(TPadsLogicConnection* connection);

    TPadsLogicPartTypeDefinition* GetPartType(int index) const;
    TPadsLogicPartInstance* GetPart(int index) const;
    TPadsLogicBus* GetBus(int index) const;
    TPadsLogicOffPageReference* GetOffPageReference(int index) const;
    TPadsLogicTieDot* GetTieDot(int index) const;
    TPadsLogicConnection* GetConnection(int index) const;
    int ConnectionCount() const { return LastConnection + 1; }
    // Exact names.
    TPadsLogicPartTypeDefinition* FindPartType(const AnsiString& name) const;
    TPadsLogicDecal* FindDecal(const AnsiString& name) const;

    int32_t SheetNumber = 0;
    int32_t SheetValue = 0;
    AnsiString SheetName;
    AnsiString SheetWord;
    double CaeValue = 0;
    std::vector<TPadsLogicText*> Texts;
    std::vector<TPadsLogicLine*> Lines;
    std::vector<TPadsLogicDecal*> Decals;
    std::vector<TPadsLogicPartTypeDefinition*> PartTypes;
    std::vector<TPadsLogicPartInstance*> Parts;
    std::vector<TPadsLogicBus*> Buses;
    std::vector<TPadsLogicOffPageReference*> OffPageReferences;
    std::vector<TPadsLogicTieDot*> TieDots;
    std::vector<TPadsLogicConnection*> Connections;  // room reserved, then filled
    int32_t LastConnection = -1;
    std::vector<TPadsLogicNetName*> NetNames;
};
