// A Y-ZAN dimension: stored fully drawn (its lines, extension lines and
// texts as graphics) and made into one host dimension that the host draws
// itself from a kind, a few points and formatting values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "OrvelDrawObjects.h"

class TPcbDimension;
struct TDimensionRefEntry;

enum TOrvelDimensionStyle : uint8_t {
    dsAngular = 0,
    dsBaseline = 1,
    dsCenter = 2,
    dsDiameter = 3,
    dsLeader = 4,
    dsPointToPoint = 5,
    dsRadius = 6,
    dsDatum = 7,
};

enum TOrvelDimensionOrient : uint8_t { doHorizontal = 0, doVertical = 1, doDiagonal = 2 };

// Where the host dimension keeps each value it is written through.
//   X, Y: first point      DimValue3/4: second point   DimValue5/6: third point
//   DimValue7: line width  DimValue8: extension-line width
//   DimValue9: extension-line offset   DimByte4: mode byte
//   DimValue1: arrow size  DimValue2: arrow length    DimValue10: precision
//   DimByte1: unit code    DimValue11: size (center)  DimText1: text format
//   DimByte2: units shown  DimText2: prefix           DimValue13: value
//   DimByte3: outside arrows; the kind's own value (linear: rotation).
class TOrvelDimension : public TOrvelDrawObject {
public:
    explicit TOrvelDimension(TOrvelObject* parent);
    ~TOrvelDimension() override;
    void Parse() override;
    void Commit() override;
    void CommitToLibrary() override {}

    // The number in the text, or 0: the whole text first, then the text
    // before the first cut (none when cut does not occur).
    static double ParseDimensionValue(const AnsiString& text, const AnsiString& cut);
    // The host unit code of the first unit of the Y-ZAN units.
    uint8_t HostUnitCode() const;
    // The reference of the host dimension that a point of the dimension
    // gives: a baseline's points pair up behind its base point; the other
    // kinds have one point (the text's) between their references.
    static int32_t MapPointToReference(const TOrvelDimension& dimension, int32_t pointIndex);

    uint8_t Style = dsLeader;
    TOrvelPoint Location;
    double Rotation = 0;
    bool Flipped = false;
    uint8_t Orientation = doHorizontal;
    uint8_t TextOrientation = doHorizontal;
    int32_t Precision = 0;
    bool DisplayUnits = false;
    uint8_t Units = 0;
    int32_t LineWidth = 0;
    uint8_t LeaderStyle = 0;
    int32_t LeaderSize = 0;
    int32_t CenterSize = 0;
    double PlusLinearTol = 0, MinusLinearTol = 0, PlusDegTol = 0, MinusDegTol = 0;
    bool ShowTolerance = false;
    bool ShowDiaSymbol = false;
    std::vector<std::unique_ptr<TOrvelObject>> DimLineGraphics;
    std::vector<std::unique_ptr<TOrvelObject>> ExtLineGraphics;
    std::vector<std::unique_ptr<TOrvelObject>> TextGraphics;
    std::vector<TOrvelPoint> Points;
    int32_t ArrowheadWidth = 0;
    int32_t ArrowheadHeight = 0;
    int32_t DimensionId = 0;
    int32_t ValuesPerText = 1;

private:
    void ParseGraphics(std::vector<std::unique_ptr<TOrvelObject>>& list);
    // A linear dimension from a horizontal or vertical point-to-point one;
    // false (with a warning) when its graphics or points do not hold it.
    bool CommitLinear();
    bool CommitRadial();  // radius and diameter
    bool CommitLeader();
    bool CommitCenter();
    bool CommitAngular();
    bool CommitDatum();
    bool CommitBaseline();
    // The object recorded under this dimension's identifier at an entry,
    // or none (also for the identifier -1).
    const TDimensionRefEntry* RecordedEntry(int32_t index) const;
    // Whether the graphics and points hold what the kind reads: exactly
    // dimLines dimension-line graphics, the first a line; extLines
    // extension-line graphics (any number when negative); a first text when
    // text; a point; when lineFirst the first dimension-line graphic a
    // line. Else a warning and false.
    bool HasGraphics(size_t dimLines, int32_t extLines, bool text, bool lineFirst = true);
    static int32_t WidthOf(const std::unique_ptr<TOrvelObject>& graphic);
    // Reads the new host dimension and gives it its kind and layer.
    void ReadHost(TPcbDimension& dim, uint8_t kind) const;
    // Precision, unit code, text format, units shown and arrow size.
    void SetFormat(TPcbDimension& dim) const;
    void SkipWithWarning(const AnsiString& why);
};
