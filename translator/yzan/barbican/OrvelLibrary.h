// The library section of a Y-ZAN file: pad, via and text styles, pattern
// and component definitions with their pins and pad-to-pin maps, aliases,
// the look-ups the design objects use and the library road that writes one
// host footprint per component definition.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "BarbicanBoard.h"
#include "OrvelObjects.h"

namespace barbican {

// The definitions of one kind, by name (look-ups ignore case and find the
// first of equal names) and the aliases of that kind.
class TOrvelStyleDef {
public:
    void Add(const std::string& name, TOrvelObject* definition);
    TOrvelObject* Find(const std::string& name) const;
    std::vector<std::pair<std::string, TOrvelObject*>> Definitions;
    std::vector<std::pair<std::string, std::string>> Aliases;  // alias, target

private:
    std::unordered_map<std::string, size_t> first_;  // upper-cased name
};

struct TOrvelPoint {
    int32_t X = 0, Y = 0;
};

class TOrvelPadShapeByLayer : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    virtual void ParseStyle();
    int32_t OutlineWidth() const;
    int32_t OutlineHeight() const;
    int32_t LayerNumber = 0;
    uint8_t LayerType = 0;  // 1 Signal, 2 Plane, 3 NonSignal
    int32_t SpokeWidth = 0;
    bool NoCopperPourConnect = false;
    int32_t ShapeWidth = 0, ShapeHeight = 0;
    double Rotation = 0.0;
    int32_t InsideDiam = 0, OutsideDiam = 0, Sides = 0;
    uint8_t ShapeCode = 0;
    std::vector<TOrvelPoint> Outline;

protected:
    bool ReadShapeValue(int32_t token, int32_t shapeKeyword, int32_t lastCode);
};

class TOrvelViaShapeByLayer : public TOrvelPadShapeByLayer {
public:
    using TOrvelPadShapeByLayer::TOrvelPadShapeByLayer;
    void ParseStyle() override;
};

class TOrvelPadStyleDef : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    virtual void ParseStyle();
    std::string Name;
    int32_t HoleDiam = 0;
    bool IsHolePlated = true;
    TOrvelPoint HoleOffset;
    bool UseGlobalSwell = true;
    int32_t LocalSwell = 0;
    int32_t StartRange = 0, EndRange = 0;
    std::vector<std::unique_ptr<TOrvelPadShapeByLayer>> Shapes;

protected:
    void ParseStyleWith(bool via);
};

class TOrvelViaStyleDef : public TOrvelPadStyleDef {
public:
    using TOrvelPadStyleDef::TOrvelPadStyleDef;
    void ParseStyle() override { ParseStyleWith(true); }
};

class TOrvelFont : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    uint8_t FontType = 0;    // 0 Stroke, 1 other
    uint8_t FontFamily = 0;  // 0 Serif, 1 Sanserif, 2 other
    std::string FaceName;
    int32_t Height = 0, StrokeWidth = 0, Weight = 0;
    bool Italic = false;
    int32_t CharSet = 0, OutPrecision = 0, ClipPrecision = 0, Quality = 0, PitchAndFamily = 0;
};

class TOrvelTextStyleDef : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    std::string Name;
    std::unique_ptr<TOrvelFont> Font;
    bool AllowTType = true, DisplayTType = true;
};

class TOrvelLayerContents : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override;
    int32_t LayerNumber = 0;
    TOrvelObjectList DrawObjects;
};

class TOrvelPatternDef : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void ParseGraphics(const std::string& baseName, const std::string& sourceName);
    void Commit() override;
    std::string Name, OriginalName;
    TOrvelObjectList MultiLayer;
    std::vector<std::unique_ptr<TOrvelLayerContents>> LayerContents;

private:
    bool ReadGraphics(int32_t token);
};

class TOrvelComponentHeader : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    std::string SourceLibrary;
    uint8_t CompType = 0;
    int32_t NumPins = 0, NumParts = 0;
    uint8_t Composition = 0;
    bool IeeeAlt = false, DeMorganAlt = false;
    std::string RefDesPrefix;
    uint8_t NumType = 0;
};

class TOrvelCompPin : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    std::string PinNumber, PinName;
    int32_t PartNum = 0, SymPinNum = 0, GateEq = 0, PinEq = 0;
    uint8_t PinType = 0;
};

struct TOrvelPadPinMapEntry {
    int32_t PadNum = 0;
    std::string CompPinRef;
};

class TOrvelAttachedPattern : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    int32_t PatternNum = 0;
    std::string PatternName;
    int32_t NumPads = 0;
    std::vector<TOrvelPadPinMapEntry> PadPinMap;
};

class TOrvelCompDef : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override;
    std::string Name, OriginalName;
    std::unique_ptr<TOrvelComponentHeader> Header;
    std::vector<std::unique_ptr<TOrvelCompPin>> Pins;
    std::vector<std::unique_ptr<TOrvelAttachedPattern>> AttachedPatterns;
    TOrvelObjectList Attributes;
};

class TOrvelLibrary : public TOrvelObject {
public:
    static constexpr int cLayerListSize = 101;  // Y-ZAN layers 0..100
    explicit TOrvelLibrary(TOrvelObject* parent);
    void Parse() override;
    void Commit() override {}

    TOrvelPadStyleDef* FindPadStyle(const std::string& name) const;
    TOrvelViaStyleDef* FindViaStyle(const std::string& name) const;
    TOrvelTextStyleDef* FindTextStyle(const std::string& name) const;
    TOrvelPatternDef* FindPatternDef(const std::string& name) const;
    TLayer GetHostLayer(int32_t number) const;
    // Layer number n's name and host layer; false (nothing set) outside
    // the list.
    bool SetLayer(int32_t number, const std::string& name, TLayer host);

    void ExportFootprints();
    void SetDefaultLayerList();
    void AddFootprintComponent(const std::string& name);
    void ShiftBoardObjects(int32_t dx, int32_t dy);

    std::string Name;
    TOrvelStyleDef CompDefs, PadStyles, PatternDefs, Symbols, TextStyles, ViaStyles;
    // An extended pattern's own choice of graphics, by the pattern's name:
    // what a placed pattern that names no graphics is drawn with.
    TOrvelStyleDef DefaultGraphics;
    std::vector<std::pair<std::string, TLayer>> LayerList;

private:
    void ReadExtendedPattern();
    void ReadAlias(TOrvelStyleDef& holder);
    TOrvelObjectList owned_;
};

// Renames the pads of container: "SYSPAD" + old name, then the pads the map
// names get their pin names (each cut to 20 characters).
void RenamePadsByPinMap(const TOrvelAttachedPattern& pattern, PcbHandle container);

}  // namespace barbican
