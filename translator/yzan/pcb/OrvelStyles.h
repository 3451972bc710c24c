// Pad, via and text styles of a Y-ZAN library. The records keep the style's
// parameters as read; the pad, via and text commits build host objects from
// them. The library keeps each sort of named record in a TOrvelStyleDef.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OrvelObjects.h"

struct TPadStyleBuild;
struct TViaStyleBuild;

// Named records of one sort (owned) and aliases; names are compared without
// regard to case and the first record of a name is the one found.
class TOrvelStyleDef : public TOrvelObject {
public:
    explicit TOrvelStyleDef(TOrvelObject* parent) : TOrvelObject(parent) {}

    void Add(const AnsiString& name, TOrvelObject* record);  // takes the record
    TOrvelObject* Find(const AnsiString& name) const;
    int32_t Count() const { return static_cast<int32_t>(definitions_.size()); }
    TOrvelObject* Definition(int32_t index) const { return definitions_[index].second.get(); }
    const AnsiString& DefinitionName(int32_t index) const { return definitions_[index].first; }
    void AddAlias(const AnsiString& key, const AnsiString& target) { Aliases.emplace_back(key, target); }

    std::vector<std::pair<AnsiString, AnsiString>> Aliases;

private:
    std::vector<std::pair<AnsiString, std::unique_ptr<TOrvelObject>>> definitions_;
    std::unordered_map<AnsiString, int32_t> index_;  // upper-cased name -> first definition
};

// Shape kinds of pads and vias.
enum TOrvelShapeKind : uint8_t {
    skNone = 0, skEllipse, skOval, skRect, skRndRect, skThrm2, skThrm2_90, skThrm4, skThrm4_45, skDirect,
    skNoConnect, skPolygon, skTarget, skMtHole
};
// The host pad shape of a kind and its display name.
uint8_t HostPadShapeOfKind(uint8_t kind);
const char* ShapeKindName(uint8_t kind);

// The shape of a pad (with its outline) or a via on one Y-ZAN layer.
class TOrvelShapeByLayer : public TOrvelObject {
public:
    TOrvelShapeByLayer(TOrvelObject* parent, bool via);
    void Parse() override;

    int32_t LayerNumber = 0;
    uint8_t LayerType = 0;
    int32_t SpokeWidth = 0;
    bool NoCopperPourConnect = false;
    int32_t ShapeWidth = 0;
    int32_t ShapeHeight = 0;
    double Rotation = 0;
    int32_t InsideDiam = 0;
    int32_t OutsideDiam = 0;
    int32_t Sides = 0;
    uint8_t ShapeType = skNone;
    std::vector<TOrvelPoint> Outline;  // pads only

    // The diameter a via of this shape takes on the host.
    int32_t EffectiveDiameter() const;

private:
    bool via_;
};

class TOrvelPadShapeByLayer : public TOrvelShapeByLayer {
public:
    explicit TOrvelPadShapeByLayer(TOrvelObject* parent) : TOrvelShapeByLayer(parent, false) {}
};

class TOrvelViaShapeByLayer : public TOrvelShapeByLayer {
public:
    explicit TOrvelViaShapeByLayer(TOrvelObject* parent) : TOrvelShapeByLayer(parent, true) {}
};

// The fields shared by pad and via styles.
class TOrvelHoleStyleDef : public TOrvelObject {
public:
    TOrvelHoleStyleDef(TOrvelObject* parent, bool via);
    void Parse() override;

    ShortString Name;
    int32_t HoleDiam = 0;
    bool IsHolePlated = true;
    int32_t HoleOffsetX = 0;
    int32_t HoleOffsetY = 0;
    bool UseGlobalSwell = true;
    int32_t LocalSwell = 0;
    int32_t StartRange = 0;
    int32_t EndRange = 0;
    std::vector<std::unique_ptr<TOrvelShapeByLayer>> Shapes;

private:
    bool via_;
};

class TOrvelPadStyleDef : public TOrvelHoleStyleDef {
public:
    explicit TOrvelPadStyleDef(TOrvelObject* parent) : TOrvelHoleStyleDef(parent, false) {}

    // The host pads the style has been built into (one for each side and
    // set of signal layers), which its further pads repeat (OrvelPads.cpp).
    mutable std::vector<std::shared_ptr<TPadStyleBuild>> Builds;
};

class TOrvelViaStyleDef : public TOrvelHoleStyleDef {
public:
    explicit TOrvelViaStyleDef(TOrvelObject* parent) : TOrvelHoleStyleDef(parent, true) {}

    // The host vias the style has been built into (one for each set of
    // signal layers), which its further vias copy (OrvelPads.cpp).
    mutable std::vector<std::shared_ptr<TViaStyleBuild>> Builds;
};

class TOrvelFont : public TOrvelObject {
public:
    explicit TOrvelFont(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okFont; }
    void Parse() override;

    uint8_t FontType = 0;    // 0 stroke, 1 TrueType
    uint8_t FontFamily = 0;  // 0 serif, 1 sans serif, 2 other
    ShortString FontFace;
    int32_t FontHeight = 0;
    int32_t StrokeWidth = 0;
    int32_t FontWeight = 0;
    bool FontItalic = false;
    int32_t FontCharSet = 0;
    int32_t FontOutPrecision = 0;
    int32_t FontClipPrecision = 0;
    int32_t FontQuality = 0;
    int32_t FontPitchAndFamily = 0;

    // The height and stroke font number a text of this font takes in the
    // host's stroke fonts.
    int32_t StrokeTextHeight() const;
    int32_t StrokeFontNumber() const;
};

class TOrvelTextStyleDef : public TOrvelObject {
public:
    explicit TOrvelTextStyleDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okTextStyleDef; }
    void Parse() override;

    ShortString Name;
    std::unique_ptr<TOrvelFont> Font;  // the last font of the style
    bool AllowTrueType = true;
    bool DisplayTrueType = true;
};
