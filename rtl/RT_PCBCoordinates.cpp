/*
 * Converts PCB lengths between host coordinates, doubles and text, and translates layer names with
 * a special text for the empty layer. Coordinates turn into text by rounding in the chosen unit,
 * then printing and trimming. Text turns into a coordinate by dropping spaces, cutting off the
 * unit word, then parsing and scaling what remains.
 */
#include "RT_PCBCoordinates.h"

#include "RT_Units.h"
#include "SysUtils.h"

namespace {

AnsiString WithoutBlanks(const AnsiString& text) {
    AnsiString r;
    r.reserve(text.size());
    for (char c : text)
        if (c != ' ') r += c;
    return r;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Fixed notation, trimmed; a value that rounded to zero prints unsigned.
AnsiString Printed(double value, int decimals) {
    AnsiString s = TrimZeros(FloatToStrF(value, ffFixed, 15, decimals), 0);
    // Coordinate -10 is -0.0000254 mm, rounds to -0.00003, and at 4 decimals would print as "-0".
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

double DegToRad(double degrees) { return degrees * 0.017453292519943295; }

double MilsToCoordFloat(double mils) { return mils * 10000; }
double MMToCoordFloat(double mm) { return mm * 10000 / 0.0254; }
int32_t MilsToCoordRounded(double mils) { return RoundToCoord(mils * 10000); }
// One mil is 0.0254 mm, so 1 mm gives 393700.79 and rounds to 393701.
int32_t MMToCoordRounded(double mm) { return RoundToCoord(mm * 10000 / 0.0254); }
double CoordToMilsRounded(int32_t coord) { return RoundToDecimals(coord / 10000.0, 1000); }
double CoordToMMRounded(int32_t coord) { return RoundToDecimals(coord * 0.0254 / 10000, 100000); }

ShortString StripTrailingZeros(const ShortString& s) { return ShortString(TrimZeros(s.str(), 0)); }

ShortString CoordToMilShortString(int32_t coord) { return ShortString(Printed(CoordToMilsRounded(coord), 3) + "mil"); }

ShortString CoordToMMShortString(int32_t coord) { return ShortString(Printed(CoordToMMRounded(coord), 4) + "mm"); }

void CoordToUnitShortString(int32_t coord, bool imperial, ShortString& text) {
    text = imperial ? CoordToMilShortString(coord) : CoordToMMShortString(coord);
}

bool SplitUnitSuffix(AnsiString& text, bool imperial) {
    // Upper-casing stays in the caller's text even when no unit word is found.
    text = UpperCase(text);
    bool metric = false;
    if (CutPcbUnitWord(text, metric)) return metric;
    return !imperial;
}

void StringToCoordPcbclass(const ShortString& text, int32_t& coord, bool& imperial) {
    coord = 0;
    AnsiString s = WithoutBlanks(text.str());
    // Tested before the unit is cut, so a bare "mm" leaves imperial unchanged.
    if (s.empty() || IsAsciiLetter(s[0])) return;
    // "5 mm" arrives as "5mm", leaves "5" and ends as coordinate 1968504 with imperial false.
    const bool metric = SplitUnitSuffix(s, imperial);
    double value = 0;
    int code = 0;
    Val(s, value, code);  // a malformed number reads as 0
    if (metric) {
        coord = MMToCoordRounded(value);
        imperial = false;
    } else {
        coord = MilsToCoordRounded(value);
        imperial = true;
    }
}

void LayerToShortStringOrAny(TV7_Layer layer, ShortString& text) {
    if (layer == LayerFromKind(TLayerKind::NoLayer)) text = "Any Layer";
    else text = LayerToString(layer);
}

TV7_Layer ShortStringToLayerOrAny(const ShortString& text) {
    const AnsiString upper = UpperCase(text.str());
    // Spaces count here: "AnyLayer" goes on to StringToLayer, already upper-cased.
    if (upper == "ANY LAYER") return NoLayer;
    return StringToLayer(upper);
}
