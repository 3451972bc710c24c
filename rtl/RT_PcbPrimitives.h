// Wrappers of the host's simple primitives: pads, vias, tracks, arcs, fills,
// regions, texts and embedded boards. Each adds its own values to the common
// ones and overrides Exchange and the slots that read and write them.
#pragma once

#include <cstdint>

#include "RT_PcbObjects.h"

// Legacy layers 0..82.
constexpr int cPcbLegacyLayerCount = 83;
// The host's rounded-rectangle pad shape.
constexpr uint8_t cPadShapeRoundedRectangle = 9;
// The full per-layer pad stack; other modes use the top, mid and bottom values.
constexpr uint8_t cPadStackFull = 2;

class TPcbPad : public TPCBObject {
public:
    explicit TPcbPad(PcbHandle handle = nullptr);

    int32_t TopXSize = 0, TopYSize = 0;
    int32_t MidXSize = 0, MidYSize = 0;
    int32_t BotXSize = 0, BotYSize = 0;
    int32_t HoleSize = 0;
    uint8_t TopShape = 0, MidShape = 0, BotShape = 0;
    // Collected from the per-layer percentages by a fetch.
    uint8_t TopCRPercent = 0, MidCRPercent = 0, BotCRPercent = 0;
    ShortString Name;  // at most 20 characters
    uint8_t PadByte1 = 0;
    double Rotation = 0;
    uint8_t PadByte2 = 0;
    ShortString PadText1, PadText2;  // at most 20 characters each
    int32_t PadValue1 = 0;
    ShortString PadText3;  // at most 20 characters
    int32_t XSizeOnLayer[cPcbLegacyLayerCount] = {};
    int32_t YSizeOnLayer[cPcbLegacyLayerCount] = {};
    uint8_t ShapeOnLayer[cPcbLegacyLayerCount] = {};
    // Fetched, never stored.
    int32_t CornerRadiusOnLayer[cPcbLegacyLayerCount] = {};
    uint8_t CRPercentOnLayer[cPcbLegacyLayerCount] = {};
    uint8_t StackMode = 0;
    uint8_t PadByte3 = 0, PadByte4 = 0;
    int32_t PadValue2 = 0, PadValue3 = 0, PadValue4 = 0;
    int64_t PadValue5 = 0;
    int32_t PadValue6 = 0;
    uint8_t PadFlagA = 0, PadFlagB = 0;

    static constexpr size_t NameLength = 20;

    int32_t Exchange(uint8_t direction) override;
    // A fetch of what a store gives back, for a change of the record's own
    // values: in full-stack mode everything; else the record, the shape on
    // every layer and the three corner percentages (a simple stack stores no
    // per-layer size), so the per-layer sizes and radii are not read.
    int32_t FetchForStore();
    // A fetch of the record alone (name, place, side sizes and shapes, stack
    // mode): the per-layer tables are left as they were.
    int32_t FetchRecord() { return ExchangeRecord(cPcbFetch); }
    bool GetFlagA() override;
    void SetFlagA(bool on) override;
    bool GetFlagB() override;
    void SetFlagB(bool on) override;
    int32_t GetTopXSize() override;
    int32_t GetTopYSize() override;
    int32_t GetMidXSize() override;
    int32_t GetMidYSize() override;
    int32_t GetBotXSize() override;
    int32_t GetBotYSize() override;
    int32_t GetHoleSize() override;
    uint8_t GetTopShape() override;
    uint8_t GetMidShape() override;
    uint8_t GetBotShape() override;
    ShortString GetName() override;
    double GetRotation() override;
    int32_t GetXSizeOnLayer(uint8_t legacyLayer) override;
    int32_t GetYSizeOnLayer(uint8_t legacyLayer) override;
    int32_t GetShapeOnLayer(uint8_t legacyLayer) override;
    int32_t GetWidthOnLayer(uint8_t legacyLayer) override;
    int32_t GetCorner1XOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetCorner1YOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetCorner2XOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetCorner2YOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetCorner3XOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetCorner3YOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetCorner4XOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetCorner4YOnLayer(uint8_t legacyLayer, int32_t margin) override;
    int32_t GetXOnLayer(uint8_t legacyLayer) override;
    int32_t GetYOnLayer(uint8_t legacyLayer) override;
    int32_t GetX2OnLayer(uint8_t legacyLayer) override;
    int32_t GetY2OnLayer(uint8_t legacyLayer) override;
    void SetTopXSize(int32_t v) override;
    void SetTopYSize(int32_t v) override;
    void SetMidXSize(int32_t v) override;
    void SetMidYSize(int32_t v) override;
    void SetBotXSize(int32_t v) override;
    void SetBotYSize(int32_t v) override;
    void SetHoleSize(int32_t v) override;
    void SetTopShape(uint8_t v) override;
    void SetMidShape(uint8_t v) override;
    void SetBotShape(uint8_t v) override;
    void SetName(const ShortString& name) override;
    void SetRotation(double degrees) override;
    // The pad's own slot after the base's.
    virtual int32_t GetCornerRadiusOnLayer(uint8_t legacyLayer);  // 152

private:
    TPcbCorners CornersOnLayer(uint8_t legacyLayer, int32_t margin);
    // The ends of the pad's long axis on a layer: x1, y1, x2, y2.
    void AxisOnLayer(uint8_t legacyLayer, int32_t end[4]);
    // The record's values and its stack mode, in either direction.
    int32_t ExchangeRecord(uint8_t direction);
    // The per-layer values (all, or the shapes and the side percentages).
    void FetchLayers(bool all);
};

class TPcbVia : public TPCBObject {
public:
    explicit TPcbVia(PcbHandle handle = nullptr);

    int32_t Size = 0;
    int32_t HoleSize = 0;
    uint8_t ViaByte1 = 0, ViaByte2 = 0;
    uint8_t ViaFlagA = 0, ViaFlagB = 0;

    // The layer travels as its legacy number.
    int32_t Exchange(uint8_t direction) override;
    bool GetFlagA() override;
    void SetFlagA(bool on) override;
    bool GetFlagB() override;
    void SetFlagB(bool on) override;
    int32_t GetHoleSize() override;
    int32_t GetSize() override;
    uint8_t GetViaByte1() override;
    uint8_t GetViaByte2() override;
    // Asked of the host: the X size, 0 when the host fails.
    int32_t GetSizeOnLayer(uint8_t legacyLayer) override;
    // Asked of the host: the shape, 0 when the host fails.
    int32_t GetShapeOnLayer(uint8_t legacyLayer) override;
    void SetHoleSize(int32_t v) override;
    void SetSize(int32_t v) override;
    void SetViaByte1(uint8_t v) override;
    void SetViaByte2(uint8_t v) override;
};

class TPcbTrack : public TPCBObject {
public:
    explicit TPcbTrack(PcbHandle handle = nullptr);

    int32_t X2 = 0, Y2 = 0;
    int32_t Width = 0;
    int32_t TrackValue1 = 0, TrackValue2 = 0, TrackValue3 = 0;

    int32_t Exchange(uint8_t direction) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    int32_t GetX2() override;
    int32_t GetY2() override;
    int32_t GetValue1() override;
    int32_t GetValue2() override;
    int32_t GetValue3() override;
    int32_t GetWidth() override;
    void SetX2(int32_t x) override;
    void SetY2(int32_t y) override;
    void SetValue1(int32_t v) override;
    void SetValue2(int32_t v) override;
    void SetValue3(int32_t v) override;
    void SetWidth(int32_t v) override;
};

// X, Y are the centre.
class TPcbArc : public TPCBObject {
public:
    explicit TPcbArc(PcbHandle handle = nullptr);

    int32_t Radius = 0;
    double StartAngle = 0;
    double EndAngle = 0;
    int32_t LineWidth = 0;
    int32_t ArcValue = 0;

    int32_t Exchange(uint8_t direction) override;
    int32_t GetValue1() override;
    int32_t GetRadius() override;
    double GetStartAngle() override;
    double GetEndAngle() override;
    int32_t GetLineWidth() override;
    void SetValue1(int32_t v) override;
    void SetRadius(int32_t v) override;
    void SetStartAngle(double degrees) override;
    void SetEndAngle(double degrees) override;
    void SetLineWidth(int32_t v) override;
};

class TPcbFill : public TPCBObject {
public:
    explicit TPcbFill(PcbHandle handle = nullptr);

    int32_t X2 = 0, Y2 = 0;
    int32_t FillValue = 0;
    double Rotation = 0;

    int32_t Exchange(uint8_t direction) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    int32_t GetX2() override;
    int32_t GetY2() override;
    int32_t GetValue1() override;
    double GetRotation() override;
    void SetX2(int32_t x) override;
    void SetY2(int32_t y) override;
    void SetValue1(int32_t v) override;
    void SetRotation(double degrees) override;
};

class TPCBRegion : public TPCBObject {
public:
    explicit TPCBRegion(PcbHandle handle = nullptr);

    int32_t RegionValue1 = 0, RegionValue2 = 0, RegionValue3 = 0, RegionValue4 = 0;
    uint8_t RegionByte = 0;
    int32_t RegionValue5 = 0, RegionValue6 = 0;

    // RegionByte travels before the common values.
    int32_t Exchange(uint8_t direction) override;
};

class TPcbText : public TPCBObject {
public:
    explicit TPcbText(PcbHandle handle = nullptr);

    static constexpr size_t TextLength = 254;

    int32_t Size = 0;  // character height
    int32_t StrokeFont = 0;
    double Rotation = 0;
    uint8_t Mirrored = 0;
    ShortString Text;  // at most 254 characters
    int32_t Width = 0;  // stroke line width
    int32_t TextValue1 = 0, TextValue2 = 0;
    // The host's display form of the text, refreshed by every exchange.
    ShortString DisplayString;
    uint8_t TrueTypeByte = 0;
    ShortString FontName;
    uint8_t Bold = 0, Italic = 0;
    uint8_t TrueTypeByte2 = 0;
    int32_t TrueTypeValue = 0;
    uint8_t TextKind = 0;  // 0 stroke, 1 TrueType
    uint8_t BarCodeByte1 = 0, BarCodeByte2 = 0, BarCodeByte3 = 0;

    void SetFontName(const ShortString& name);
    void SetBold(uint8_t bold);
    void SetItalic(uint8_t italic);
    void SetTextKind(uint8_t kind);

    // The text record (its result unused), the TrueType record (the result),
    // the display text, then the bar-code record, whose failure (1) is the
    // result.
    int32_t Exchange(uint8_t direction) override;
    int32_t GetValue2() override;
    int32_t GetValue3() override;
    double GetRotation() override;
    int32_t GetWidth() override;
    int32_t GetSize() override;
    int32_t GetLineWidth() override;
    int32_t GetStrokeFont() override;
    bool GetMirrored() override;
    ShortString GetText() override;
    void SetValue2(int32_t v) override;
    void SetValue3(int32_t v) override;
    void SetRotation(double degrees) override;
    void SetSize(int32_t v) override;
    void SetLineWidth(int32_t v) override;
    void SetStrokeFont(int32_t v) override;
    void SetMirrored(bool mirrored) override;
    void SetText(const ShortString& text) override;
};

class TPcbEmbeddedBoard : public TPCBObject {
public:
    explicit TPcbEmbeddedBoard(PcbHandle handle = nullptr);

    ShortString BoardDocument;
    int32_t EmbeddedValue1 = 0, EmbeddedValue2 = 0, EmbeddedValue3 = 0, EmbeddedValue4 = 0;
    int64_t EmbeddedValue5 = 0;
    uint8_t EmbeddedFlag = 0;
    uint8_t EmbeddedByte = 0;

    // Layer, net and link are not exchanged.
    int32_t Exchange(uint8_t direction) override;
    bool GetMirrored() override;
    void SetMirrored(bool on) override;
};
