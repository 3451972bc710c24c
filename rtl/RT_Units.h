// Length units: host coordinates to and from numbers and texts in eight unit
// kinds, with suffix parsing and a choice of unit by magnitude.
//
// A host coordinate is a signed 32-bit count of 1/10000 mil: 1 mil = 10000,
// 1 inch = 10 000 000, 1 mm = 10000 / 0.0254. Conversions to coordinates
// round to the nearest integer (halves to even) and saturate at the limits
// of the 32-bit range; a value that is not a number gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WinStrings.h"

// Unit kinds.
using TUnitKind = int32_t;
constexpr TUnitKind eUnitMil = 0;
constexpr TUnitKind eUnitMM = 1;
constexpr TUnitKind eUnitInch = 2;
constexpr TUnitKind eUnitCM = 3;
constexpr TUnitKind eUnitTenMils = 4;  // a count of 10-mil steps, the host's default unit
constexpr TUnitKind eUnitMeter = 5;
constexpr TUnitKind eUnitAutoImperial = 6;
constexpr TUnitKind eUnitAutoMetric = 7;
constexpr TUnitKind cLastUnitKind = 7;

constexpr bool IsImperialUnit(TUnitKind k) { return k == 0 || k == 2 || k == 4 || k == 6; }
constexpr bool IsMetricUnit(TUnitKind k) { return k == 1 || k == 3 || k == 5 || k == 7; }

// "mil", "mm", "in", "cm", "", "m", "AutoImperial", "AutoMetric"; "" outside.
AnsiString UnitShortName(TUnitKind kind);
// "Mils", "Millimeters", "Inches", "Centimeters", "Zyp Defaults", "Meters",
// "Auto-Imperial", "Auto-Metric"; "" outside.
AnsiString UnitLongName(TUnitKind kind);

// trunc(v) + nearest(frac(v) * factor) / factor.
double RoundToDecimals(double v, int32_t factor);
// nearest(v), halves to even, within the 32-bit range (0 for NaN).
int32_t RoundToCoord(double v);

// Drops trailing "0" characters of the fraction (keeping at least
// minDecimals of them when minDecimals > 0), then a trailing ".". A text
// without a decimal point is left as it is.
AnsiString TrimZeros(const AnsiString& text, int minDecimals);

// Finding the unit word of a length text. The text is expected upper-cased.
// The unit is the longest unit word that ends the text; only when no unit
// word ends it is the longest unit word inside it taken (the first place it
// occurs). So "5MILLIMETRES" is millimetres although "MIL" occurs in it.
struct TUnitWord {
    const char* Word;  // upper case
    TUnitKind Kind;
};
bool FindUnitWord(const AnsiString& upper, const TUnitWord* words, size_t count, size_t& position, TUnitKind& kind);

// The two unit words of the PCB editor's length fields, millimetres ("MM",
// "MILLIMETER(S)", "MILLIMETRE(S)") and mils ("MIL", "MILS"), found as
// FindUnitWord finds them. When one is found, upper is cut before it and
// metric tells which.
bool CutPcbUnitWord(AnsiString& upper, bool& metric);

double CoordToMilsValue(int32_t coord);
double CoordToTenMilsValue(int32_t coord);
double CoordToInchesValue(int32_t coord);
double CoordToMMValue(int32_t coord);
double CoordToCMValue(int32_t coord);
double CoordToMetersValue(int32_t coord);
int32_t MilsToCoordValue(double value);
int32_t TenMilsToCoordValue(double value);
int32_t InchesToCoordValue(double value);
int32_t MMToCoordValue(double value);
int32_t CMToCoordValue(double value);
int32_t MetersToCoordValue(double value);

// The number text with kind's unit word cut off: true when a unit word was
// found (kind is then its unit). Without one, number is the text and kind the
// default (6 and 7 read as 0 and 1). Besides the short names the words
// "mils", "inch", "inches" and the long and British spellings of the metric
// units are understood.
bool ParseUnitSuffix(const AnsiString& text, TUnitKind defaultKind, AnsiString& number, TUnitKind& kind);
// Blanks removed; false (coordinate 0) when the text is empty or starts with
// a letter. A number without unit is in defaultKind.
bool StringToCoord(const AnsiString& text, int32_t& coord, TUnitKind defaultKind);

// The value in kinds 0..5: 3 decimals at most for the imperial kinds, 2 for
// the metric ones (any other kind prints as mils).
AnsiString CoordToUnitValueText(int32_t coord, TUnitKind kind);
// The same followed by the kind's short name.
AnsiString CoordToUnitText(int32_t coord, TUnitKind kind);
// The unit that prints c best: for imperial kinds mil below 500 mil, else
// inch; for metric kinds m from 1 m, cm from 100 mm, else mm; any other
// kind unchanged.
TUnitKind AutoUnitForCoord(int32_t coord, TUnitKind kind);
// The text with its unit; kinds 6 and 7 choose the unit by magnitude.
void CoordToUnitString(int32_t coord, TUnitKind kind, AnsiString& text);
AnsiString CoordToUnitString(int32_t coord, TUnitKind kind);
