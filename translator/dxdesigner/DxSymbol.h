// A DxDesigner symbol (a ViewDraw file sym/<name>.N) and its pins, and
// their translation into host components: pins per part, hidden power and
// no-connect pins, pin swaps, graphics per part, a footprint model and
// parameters; heterogeneous groups as one component; graphical
// components, templates and sheet symbols for block symbols.
#pragma once

#include <memory>
#include <vector>

#include "DxObject.h"
#include "DxReader.h"

class TDxComponent;

class TPinSwap {
public:
    void AddPin(const AnsiString& pin) { Pins.Add(pin); }
    TStringList Pins;  // letter case ignored
    AnsiString Name;   // <symbol>:<group number>
};

// One pin number of a symbol pin and the part it belongs to (0: every part).
struct TDxPinNumber {
    AnsiString Number;
    int32_t Part = 0;
};

class TDxSymbolPin : public TDxObject {
public:
    TDxSymbolPin() : TDxObject(dxSymbolPin) {}
    bool AddChild(TDxObject* object) override;
    bool Parse(TStringTokenizer& tokens) override;
    void Write(TAsciiWriter& writer) const override;
    // MakePins: one host pin per pin number.
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;

    int32_t GetOrientation() const;
    TLocation GetLocation(const TViewDrawIniFile& ini) const;
    int32_t GetLength(const TViewDrawIniFile& ini) const;
    void GetEndPoints(TPoint2D& second, TPoint2D& first) const {
        second = SecondPoint;
        first = FirstPoint;
    }
    AnsiString GetLabelText() const;
    AnsiString GetPortName() const;
    int32_t GetPortDirection() const;
    int32_t GetSide() const;
    double GetDistanceAlongSide(const TDxBox& extent) const;
    AnsiString GetPinNumberText() const;
    void GetPinNumbers(TStrings& list) const;
    std::vector<TDxPinNumber> GetPinNumbersByPart() const;
    ComPtr<ISch_Line> MakeLine(TViewDrawIniFile& ini) const;
    // Mirrored: the entry of the symbol seen in a mirror along the y axis.
    ComPtr<ISch_SheetEntry> MakeSheetEntry(const TDxBox& extent, TViewDrawIniFile& ini, bool mirrored = false) const;

    int32_t PinId = 0;
    TPoint2D SecondPoint;
    TPoint2D FirstPoint;
    double FurtherReal = 0;
    int32_t FurtherInteger = 0;
    bool Bubble = false;
    // The number a pin without a "#" value is made with (the symbol numbers
    // such pins in the order read); empty: such a pin makes no host pin.
    AnsiString NumberIfNone;
    TViewDrawIniFile* IniFile = nullptr;  // of the last translation
    std::vector<std::unique_ptr<TDxLabel>> Labels;
    std::vector<std::unique_ptr<TDxStyle>> Styles;
};

// Symbol kinds from the "Y" record.
enum TDxSymbolKind : int32_t { dxModuleSymbol = 0, dxOrdinarySymbol = 1, dxAnnotationSymbol = 2, dxPowerSymbol = 3 };

class TDxSymbol : public TDxFileHeader {
public:
    TDxSymbol() : TDxFileHeader(dxSymbol) {}
    bool AddChild(TDxObject* object) override;
    void Write(TAsciiWriter& writer) const override;
    // BuildComponentInto without a component instance.
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;

    // Classification.
    int32_t GetSymbolKind() const;
    bool IsModuleSymbol() const { return GetSymbolKind() == dxModuleSymbol; }
    bool IsModuleWithPins() const { return IsModuleSymbol() && !Pins.empty(); }
    bool IsAnnotationWithoutPins() const { return GetSymbolKind() == dxAnnotationSymbol && Pins.empty(); }
    bool IsPortSymbol() const;
    bool IsNoConnectSymbol() const;
    bool IsRipper() const;

    int32_t GetPinCount() const { return static_cast<int32_t>(Pins.size()); }
    TDxSymbolPin* GetPin(int32_t index) const { return Pins.at(static_cast<size_t>(index)).get(); }
    int32_t GetPartCount() const;
    const AnsiString& GetName() const { return Name; }
    void SetName(const AnsiString& name) { Name = name; }
    const AnsiString& GetFileName() const { return FileName; }
    void SetFileName(const AnsiString& name) { FileName = name; }
    void GetPinNames(TStrings& list) const;

    // Heterogeneous groups.
    AnsiString GetHeteroValue() const;
    int32_t GetHeteroKind() const;
    bool IsHetero() const;
    bool SameHeteroGroup(const TDxSymbol& other) const;
    AnsiString GetHeteroGroupName() const;
    bool CheckHeteroPartCounts(const std::vector<TDxSymbol*>& group) const;

    // Builders. The component instance is the placed component a sheet
    // builds for, or none in a library.
    ComPtr<ISch_Component> BuildComponent(TViewDrawIniFile& ini, TDxComponent* instance);
    bool BuildComponentInto(TDxHostObjects& hostObjects, TViewDrawIniFile& ini, TDxComponent* instance);
    ComPtr<ISch_Component> BuildHeteroComponent(const std::vector<TDxSymbol*>& group, TViewDrawIniFile& ini,
                                                TDxComponent* instance);
    ComPtr<ISch_Component> BuildGraphicComponent(TViewDrawIniFile& ini);
    ComPtr<ISch_Template> MakeTemplate(TViewDrawIniFile& ini);
    // Mirrored: the sheet symbol of the symbol seen in a mirror along the y
    // axis (its box and entries; the symbol itself is left as it is).
    ComPtr<ISch_SheetSymbol> MakeSheetSymbol(TViewDrawIniFile& ini, bool mirrored = false);

    void ParsePinSwaps();
    AnsiString GetPinSwapGroup(const AnsiString& pinName) const;
    void TranslatePins(TDxHostObjects& hostObjects, TViewDrawIniFile& ini, TDxComponent* instance);
    void TranslateHiddenPins(TDxHostObjects& hostObjects, TViewDrawIniFile& ini);
    void TranslateGraphics(TDxHostObjects& hostObjects, TViewDrawIniFile& ini);
    void TranslateGraphicsPerPart(TDxHostObjects& hostObjects, TViewDrawIniFile& ini);
    void TranslatePinsAsLines(TDxHostObjects& hostObjects, TViewDrawIniFile& ini);
    void AddPackageModel(ISch_Component* component);
    void AddComponentTexts(ISch_Component* component, TViewDrawIniFile& ini);
    int32_t GetComponentKind(const TViewDrawIniFile& ini) const;

    std::vector<std::unique_ptr<TDxSymbolPin>> Pins;
    TDxObjectList Graphics;
    AnsiString Name;
    std::vector<std::unique_ptr<TPinSwap>> PinSwaps;
    AnsiString FileName;
    TDxSortedStrings HiddenPinNumbers;

private:
    // The pieces of the HETERO value cut at ",".
    void HeteroPieces(AnsiString& first, AnsiString& second, bool& both) const;
    ComPtr<ISch_Component> BuildGroup(const std::vector<TDxSymbol*>& group, TViewDrawIniFile& ini,
                                      TDxComponent* instance, bool views);
};
