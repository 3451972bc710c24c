// Lengths at the host's precision, layer names as short strings, and the
// unit's start-up.
#include "RT_PCBProcs.h"

#include <cmath>
#include <string>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Units.h"

namespace {

// One copy per library; plain values, so that start-up may set them before
// any object of the library exists.
constinit int32_t gFractionalDigitsMM = 5;
constinit int32_t gFractionalDigitsMil = 3;
// Each rounding factor is ten to the power of the digit count for the same unit: 5 digits go with
// 100000, 3 digits with 1000. Change the two together, as SetFractionalDigits does, or lengths are
// rounded to one precision and printed with another.
constinit int32_t gRoundingFactorMM = 100000;
constinit int32_t gRoundingFactorMil = 1000;

constexpr int32_t cDefaultFractionalDigitsMM = 5;

[[noreturn]] void FailAssertion(const char* text, int line) {
    throw EAssertionFailed(AnsiString(text) + " (RT_PCBProcs, line " + std::to_string(line) + ")");
}

AnsiString WithoutBlanks(const AnsiString& text) {
    AnsiString r;
    r.reserve(text.size());
    for (char c : text)
        if (c != ' ') r += c;
    return r;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The power is rounded, not truncated, so a floating-point result a hair below 1000 cannot become
// 999.
int32_t PowerOfTen(int32_t digits) { return static_cast<int32_t>(Round(std::pow(10.0L, digits))); }

// Fixed notation with the unit's decimals, trimmed; a value that rounded to
// zero prints unsigned.
ShortString Printed(double value, int32_t decimals, const char* unit) {
    AnsiString s = TrimTrailingZeros(ShortString(FloatToStrF(value, ffFixed, 15, decimals))).str();
    // This comparison works only after trimming, which has already turned a text such as "-0.000"
    // into "-0".
    if (s == "-0") s = "0";
    return ShortString(s + unit);
}

// The digits the host's options give for millimetres, or the current ones
// when the host has no such option.
int32_t ReadHostMillimetreDigits() {
    ComPtr<IClient> client = GetClient();
    // Without a client the answer is the constant 5; the two later early returns give the digits
    // in force at the time, which an earlier SetFractionalDigits may have changed.
    if (!client) return cDefaultFractionalDigitsMM;
    IOptionsManager* rawManager = nullptr;
    OleCheck(client->GetOptionsManager(rawManager));
    // The reference received from the call is taken over here and released with the ComPtr.
    // OleCheck stands before it, so a failed call raises before the pointer is used.
    ComPtr<IOptionsManager> manager = ComPtr<IOptionsManager>::attach(rawManager);
    if (!manager) return gFractionalDigitsMM;
    IOptionsReader* rawReader = nullptr;
    OleCheck(manager->GetOptionsReader(u"QelPCB", AnsiToWide(PcbIniFileName()), rawReader));
    ComPtr<IOptionsReader> reader = ComPtr<IOptionsReader>::attach(rawReader);
    if (!reader) return gFractionalDigitsMM;
    int32_t digits = gFractionalDigitsMM;
    // The current digits serve both as the default passed to the reader and as the initial result.
    // The number read is not range-checked here; LoadFractionalDigits has it clamped.
    OleCheck(reader->ReadInteger(u"SystemOptions", u"FractionalDigits_mm", gFractionalDigitsMM, digits));
    return digits;
}

}  // namespace

// ---------------------------------------------------------------------------
// Conversions

int32_t MilsToCoord(double mils) { return RoundToCoord(mils * 10000); }
// One mil is 0.0254 mm, so 1 mm comes to about 393700.79 units before RoundToCoord. CoordToMM
// turns 393701 back into 1.00000054, which rounding to 5 digits makes 1 again.
int32_t MMToCoord(double mm) { return RoundToCoord(mm * 10000 / 0.0254); }
double RoundToMilDigits(double x) { return RoundToDecimals(x, gRoundingFactorMil); }
double RoundToMMDigits(double x) { return RoundToDecimals(x, gRoundingFactorMM); }
// The divisor is a floating-point number, so that fractions survive: 15000 gives 1.5, where an
// integer division would give 1.
double CoordToMils(int32_t coord) { return RoundToMilDigits(coord / 10000.0); }
double CoordToMM(int32_t coord) { return RoundToMMDigits(coord * 0.0254 / 10000); }

// ---------------------------------------------------------------------------
// Text

ShortString TrimTrailingZeros(const ShortString& s) { return ShortString(TrimZeros(s.str(), 0)); }

ShortString CoordToMilString(int32_t coord) { return Printed(CoordToMils(coord), gFractionalDigitsMil, "mil"); }

ShortString CoordToMMString(int32_t coord) { return Printed(CoordToMM(coord), gFractionalDigitsMM, "mm"); }

bool StripUnitSuffix(AnsiString& s, int maxLength, bool defaultImperial) {
    s = UpperCase(s);
    // A negative maxLength means no limit. The cut comes before the search for a unit, so a unit
    // word beyond it is not seen.
    if (maxLength >= 0 && s.size() > static_cast<size_t>(maxLength)) s.resize(static_cast<size_t>(maxLength));
    bool metric = false;
    if (CutPcbUnitWord(s, metric)) return metric;
    return !defaultImperial;
}

// "2.54 mm" loses its blank, is upper-cased, and has its unit cut off; 2.54 * 10000 / 0.0254 then
// gives 1000000, and imperial becomes false.
void StringToCoordPCB(const ShortString& text, int32_t& coord, bool& imperial) {
    coord = 0;
    AnsiString s = WithoutBlanks(text.str());
    // The test for an empty text must come first, since s[0] is read right after it.
    if (s.empty() || IsAsciiLetter(s[0])) return;
    const bool metric = StripUnitSuffix(s, 255, imperial);
    double value = 0;
    int code = 0;
    Val(s, value, code);  // a malformed number reads as 0
    if (metric) {
        coord = MMToCoord(value);
        imperial = false;
    } else {
        coord = MilsToCoord(value);
        imperial = true;
    }
}

ShortString LayerToShortString(TV7_Layer layer) { return ShortString(LayerToString(layer)); }

TV7_Layer ShortStringToLayer(const ShortString& s) { return StringToLayer(s.str()); }

// ---------------------------------------------------------------------------
// Settings

AnsiString PcbIniFileName() { return GetUserDataFolder() + "/QELPCB.INI"; }

// The old digit count is saved before the new one is clamped, so a caller can put it back later.
// Asking for 7 millimetre digits stores 5 and the factor 100000.
int32_t SetFractionalDigits(uint8_t unit, int32_t digits) {
    switch (unit) {
        case 1: {
            const int32_t previous = gFractionalDigitsMil;
            gFractionalDigitsMil = digits < 3 ? 3 : digits > 4 ? 4 : digits;
            gRoundingFactorMil = PowerOfTen(gFractionalDigitsMil);
            return previous;
        }
        case 0: {
            const int32_t previous = gFractionalDigitsMM;
            gFractionalDigitsMM = digits < 3 ? 3 : digits > 5 ? 5 : digits;
            gRoundingFactorMM = PowerOfTen(gFractionalDigitsMM);
            return previous;
        }
        default: FailAssertion("Unexpected Unit", __LINE__);
    }
}

int32_t FractionalDigitsMM() { return gFractionalDigitsMM; }
int32_t FractionalDigitsMil() { return gFractionalDigitsMil; }
int32_t RoundingFactorMM() { return gRoundingFactorMM; }
int32_t RoundingFactorMil() { return gRoundingFactorMil; }

void LoadFractionalDigits() {
    int32_t digits = cDefaultFractionalDigitsMM;
    try {
        digits = ReadHostMillimetreDigits();
    } catch (...) {
        // The host's option store failed: a library that cannot read the
        // setting still loads, with the default precision.
        digits = cDefaultFractionalDigitsMM;
    }
    gFractionalDigitsMM = digits;
    gFractionalDigitsMil = 3;
    SetFractionalDigits(1, 3);
    // This call looks redundant but clamps the value just stored and derives its rounding factor.
    // A host setting of 2 ends up as 3 digits and a factor of 1000.
    SetFractionalDigits(0, gFractionalDigitsMM);
}

void InitPCBProcsUnit() { LoadFractionalDigits(); }
