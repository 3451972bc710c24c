// Lengths, angles and layer names of the PCB object model: host coordinates
// (1/10000 mil) to and from mils and millimetres at fixed precision, and
// layer names where the empty layer reads "Any Layer".
//
// Mil values are rounded to 3 decimals and millimetre values to 5; texts
// show at most 3 decimals for mils and 4 for millimetres.
#pragma once

#include <cstdint>

#include "RT_PCB.h"
#include "WinStrings.h"

double DegToRad(double degrees);

double MilsToCoordFloat(double mils);
double MMToCoordFloat(double mm);
// Nearest coordinate (halves to even), within the 32-bit range.
int32_t MilsToCoordRounded(double mils);
int32_t MMToCoordRounded(double mm);
double CoordToMilsRounded(int32_t coord);
double CoordToMMRounded(int32_t coord);

// Drops trailing "0" characters of a fraction, then a trailing "."; a text
// without a decimal point stays as it is.
ShortString StripTrailingZeros(const ShortString& s);
// "1mil", "1.5mil"; "0.0254mm".
ShortString CoordToMilShortString(int32_t coord);
ShortString CoordToMMShortString(int32_t coord);
void CoordToUnitShortString(int32_t coord, bool imperial, ShortString& text);

// Upper-cases text and cuts off its unit word: true for millimetres, false
// for mils; without one the text stays and the answer is !imperial. The unit
// word is the longest that ends the text ("5 millimetres" is metric).
bool SplitUnitSuffix(AnsiString& text, bool imperial);
// Blanks ignored; an empty text or one that starts with a letter gives 0 and
// leaves imperial. A number without unit is in the unit imperial names;
// afterwards imperial tells the unit that was read.
void StringToCoordPcbclass(const ShortString& text, int32_t& coord, bool& imperial);

// "Any Layer" for the empty layer, else the layer's display name.
void LayerToShortStringOrAny(TV7_Layer layer, ShortString& text);
// "Any Layer" (any case) gives the empty layer, else StringToLayer.
TV7_Layer ShortStringToLayerOrAny(const ShortString& text);

constexpr int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
