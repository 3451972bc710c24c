/*
 * Turns the settings of the simulation analyses into SPICE netlist lines and carries the same
 * settings to and from a parameter list. Callers go through WriteSpice, which checks the Enabled
 * flag and the variant mask before the analysis appends its own lines through DoWriteSpice. Saving
 * and loading go through small Put and Get helpers that fix one text form for each kind of field.
 * The transient, transfer function and Monte Carlo analyses also read NetlistInfo from the shared
 * Settings object, so it has to be filled before their lines are written. The constructors here
 * set no field values themselves, except that the periodic operating point calls its own
 * SetDefaults.
 */
#include "SimAnalyses.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "Rt_Param.h"
#include "SimSettings.h"
#include "SpiceUtils.h"

namespace {

// Limit in characters of a text read from the parameter list. GetT applies it after decoding the
// escapes, so an escape sequence is not split by the cut; PutT does not shorten what it writes.
constexpr size_t kMaxText = 255;

AnsiString Cut(const AnsiString& s) { return s.size() > kMaxText ? s.substr(0, kMaxText) : s; }

// Maps only a to z and leaves other bytes alone, so comparisons built on it do not depend on the
// locale.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameText(const AnsiString& a, const AnsiString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// Folds case in the same way as SameText. The two must stay in step: sorting with this order puts
// names that differ only in case next to each other, which std::unique with SameText needs in
// order to drop them.
bool LessText(const AnsiString& a, const AnsiString& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return UpperAscii(x) < UpperAscii(y); });
}

// Works only on text with a decimal point, so the zeros of a whole number survive: "100" stays
// "100", while "100.0" becomes "100" and "2.500" becomes "2.5". An exponent must be added after
// this call, not before, or its zeros would be at the end of the text.
AnsiString StripTrailingZeros(AnsiString s) {
    if (s.find('.') == AnsiString::npos) return s;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Gives the keyword used both in the netlist lines and in the saved parameters. GetSweep
// recognises these words by their first letter, so the three words must keep different initials.
const char* SweepWord(TSweepType t) {
    switch (t) {
    case TSweepType::Oct: return "OCT";
    case TSweepType::Dec: return "DEC";
    default: return "LIN";
    }
}

// The parameter string forms of the field kinds. Texts carry "|" and "="
// in the nested escapes so that a value can never add or override a key.
void PutB(TParameterList& p, const char* k, bool v) { p.AddParameter(k, v ? "True" : "False"); }
void PutI(TParameterList& p, const char* k, int32_t v) { p.AddParameter(k, std::to_string(v)); }
// Stores four significant digits, so a longer value comes back rounded: 12345.6 is saved as
// "1.235E4" and loads as 12350.
void PutR(TParameterList& p, const char* k, double v) { p.AddParameter(k, FormatSimFloat(v)); }
// An empty value is written as a single space. Fixed keywords such as the sweep words bypass this
// helper, since they hold no character that needs escaping.
void PutT(TParameterList& p, const AnsiString& k, const AnsiString& v) {
    p.AddParameter(k, v.empty() ? AnsiString(" ") : EncodeParameterEscapes(v));
}
void GetB(const TParameterList& p, const char* k, bool& v) { p.GetState_ParameterAsBoolean(k, v); }
void GetI(const TParameterList& p, const char* k, int32_t& v) { p.GetState_ParameterAsInteger(k, v); }
// A missing key leaves v as it was, but text that is no number makes StrToFloatEitherSeparator
// throw. The loaders do not catch that, so fields read before the bad one already hold their new
// values.
void GetR(const TParameterList& p, const char* k, double& v) {
    AnsiString s;
    if (p.GetState_ParameterAsString(k, s)) v = StrToFloatEitherSeparator(s);
}
// The result tells whether the key was there, and v is untouched when it was not. The Monte Carlo
// loader relies on the false result to find the end of its numbered list.
bool GetT(const TParameterList& p, const AnsiString& k, AnsiString& v) {
    AnsiString s;
    if (!p.GetState_ParameterAsString(k, s)) return false;
    v = Cut(DecodeParameterEscapes(s));
    return true;
}
// Looks at the first letter only, in upper case. A missing, empty or unknown text keeps the
// current sweep type.
void GetSweep(const TParameterList& p, const char* k, TSweepType& v) {
    AnsiString s;
    if (!p.GetState_ParameterAsString(k, s) || s.empty()) return;
    if (s[0] == 'D') v = TSweepType::Dec;
    else if (s[0] == 'L') v = TSweepType::Lin;
    else if (s[0] == 'O') v = TSweepType::Oct;
}

}  // namespace

// Writes a number with four significant digits, in plain notation for exponents from -4 to 3 and
// with an E otherwise. Thus 1234.56 gives "1235", 0.00025 gives "0.00025" and 0.000002 gives
// "2E-6". Zero and non-finite values return early because the logarithm below gives no usable
// exponent for them.
AnsiString FormatSimFloat(double value) {
    if (value == 0) return "0";
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    double a = std::fabs(value);
    int exponent = int(std::floor(std::log10(a)));
    // Four digits rounded half away from zero; the tiny factor absorbs the
    // binary error of the scaling.
    // The scaling is done in two halves: one power of ten alone is out of
    // range for the smallest and largest numbers.
    const int half = exponent / 2;
    double m = std::round(a / std::pow(10.0, half) / std::pow(10.0, exponent - half) * 1000 * (1 + 1e-12));
    // Brings m back to the range 1000 to 9999, since the substr calls below count on exactly four
    // digits. For 99996 the exponent is 4 and m rounds to 10000, so m becomes 1000 and the
    // exponent 5, which prints as "1E5".
    if (m >= 10000) {
        m /= 10;
        ++exponent;
    } else if (m < 1000) {
        m *= 10;
        --exponent;
    }
    AnsiString digits = std::to_string(static_cast<long long>(m));
    AnsiString text;
    // The decimal point goes after exponent + 1 digits. For a negative exponent, -exponent - 1
    // zeros go in front: 0.00025 has exponent -4 and digits "2500", which gives "0.0002500" before
    // the trailing zeros are stripped.
    if (exponent >= -4 && exponent <= 3) {
        if (exponent >= 0) text = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
        else text = "0." + AnsiString(size_t(-exponent - 1), '0') + digits;
        text = StripTrailingZeros(text);
    } else {
        text = StripTrailingZeros(digits.substr(0, 1) + "." + digits.substr(1)) + "E" + std::to_string(exponent);
    }
    return value < 0 ? "-" + text : text;
}

// Keeps up to 15 significant digits, for values where the four of FormatSimFloat are too coarse.
// The exponent is rebuilt through an integer to lose its plus sign and leading zeros, so "1E-05"
// becomes "1E-5" and "1E+20" becomes "1E20". Text without an E is returned unchanged.
AnsiString FormatSimFloatFull(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    AnsiString s(buf);
    size_t e = s.find('E');
    if (e == AnsiString::npos) return s;
    int exponent = std::atoi(s.c_str() + e + 1);
    return s.substr(0, e) + "E" + std::to_string(exponent);
}

// Reads a number with either a point or a comma as the decimal separator, whatever the locale. The
// whole text must be used up, so "10k" and blank text throw ESimConvertError instead of yielding a
// partial value or zero.
double StrToFloatEitherSeparator(const AnsiString& text) {
    size_t b = text.find_first_not_of(" \t");
    size_t l = text.find_last_not_of(" \t");
    AnsiString t = b == AnsiString::npos ? AnsiString() : text.substr(b, l - b + 1);
    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    // The first pass takes the text as it stands and the second reads the comma as a point. "1,5"
    // fails at first because ",5" is left over, then gives 1.5. A text with both signs, such as
    // "1.234,5", is refused, as the comma is not treated as a thousands separator; "1,234"
    // therefore means 1.234.
    for (char sep : {'.', ','}) {
        AnsiString u = t;
        if (sep == ',') {
            if (u.find('.') != AnsiString::npos) break;
            std::replace(u.begin(), u.end(), ',', '.');
        }
        double v = 0;
        auto r = std::from_chars(u.data(), u.data() + u.size(), v);
        if (!u.empty() && r.ec == std::errc() && r.ptr == u.data() + u.size()) return v;
    }
    throw ESimConvertError("'" + text + "' is not a valid floating point value");
}

// Puts "@" before a name that holds one of the bracketed lower-case marks, so "R1[i]" becomes
// "@R1[i]" while a plain node name such as "OUT" passes unchanged.
AnsiString ToSpiceSignal(const AnsiString& name) {
    static const char* const marks[] = {"[ib]", "[ig]", "[ic]", "[id]", "[ie]", "[is]", "[i]", "[v]", "[p]", "[z]"};
    for (const char* m : marks)
        if (name.find(m) != AnsiString::npos) return "@" + name;
    return name;
}

// ---- TAnalysis

TAnalysis::TAnalysis(TBaseQelSimNetlistSettings* settings, uint8_t kind, uint8_t variants)
    : Settings(settings), Kind(kind), Variants(variants) {}

// The one gate in front of DoWriteSpice. The overrides do not test Enabled or the mask again, so
// calling them directly would write lines for a disabled analysis or an unsupported variant.
void TAnalysis::WriteSpice(int variant, TSimLines& lines) {
    if (Enabled && SupportsVariant(variant)) DoWriteSpice(variant, lines);
}

uint16_t TAnalysis::GetVariantFlags(int) const { return 0; }

// Bit n of the mask handed to the constructor stands for variant n: 0x07 allows variants 0, 1 and
// 2, 0x03 allows 0 and 1, and 0x04 allows only 2. The range test comes first so that the shift
// count is never negative or too large.
bool TAnalysis::SupportsVariant(int variant) const {
    return variant >= 0 && variant <= 7 && (Variants & (1u << variant)) != 0;
}

// ---- operating point

TOperatingPointAnalysis::TOperatingPointAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 1, 0x01) {}
// Besides the transient analysis, this is the only one that its defaults switch on.
void TOperatingPointAnalysis::SetDefaults() { Enabled = true; }
void TOperatingPointAnalysis::DoWriteSpice(int, TSimLines& lines) { lines.push_back(".OP"); }
void TOperatingPointAnalysis::SaveToParameters(TParameterList& p) const { PutB(p, "Op_Analysis", Enabled); }
void TOperatingPointAnalysis::LoadFromParameters(const TParameterList& p) { GetB(p, "Op_Analysis", Enabled); }

// ---- periodic operating point

TPOPAnalysis::TPOPAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 11, 0x04) { SetDefaults(); }

// The values 20 for MaxIterations and 5 for OutputCycles appear again in DoWriteSpice, which
// leaves out their option lines when they are unchanged. Change them in both places, or a new
// default will be written out and the old one silently dropped.
void TPOPAnalysis::SetDefaults() {
    Enabled = false;
    TriggerCondition = "0_TO_1";
    MaxPeriod = 0.0001;
    ShowProgress = false;
    MaxIterations = 20;
    Convergence = 1e-14;
    UseTransientSnapshot = false;
    OutputCycles = 5;
    CyclesBeforeLaunch = 5;
}

// MaxPeriod and Convergence use the full-precision format, so the netlist gets up to 15 digits,
// whereas the saved parameters hold four. TRIG_GATE is written as a name in braces and not as a
// value from this object.
void TPOPAnalysis::DoWriteSpice(int, TSimLines& lines) {
    lines.push_back(".POP TRIG_GATE={TRIG_GATE} TRIG_COND=" + TriggerCondition + " MAX_PERIOD=" +
                    FormatSimFloatFull(MaxPeriod) + " CONVERGENCE=" + FormatSimFloatFull(Convergence) +
                    " CYCLES_BEFORE_LAUNCH=" + std::to_string(CyclesBeforeLaunch));
    if (ShowProgress) lines.push_back(".OPTIONS POP_SHOWDATA");
    if (MaxIterations != 20) lines.push_back(".OPTIONS POP_ITRMAX=" + std::to_string(MaxIterations));
    if (UseTransientSnapshot) lines.push_back(".OPTIONS POP_USE_TRAN_SNAPSHOT");
    if (OutputCycles != 5) lines.push_back(".OPTIONS POP_OUTPUT_CYCLES=" + std::to_string(OutputCycles));
}

void TPOPAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "POP_Analysis", Enabled);
    PutT(p, "POP_TriggerCondition", TriggerCondition);
    PutR(p, "POP_MaxPeriod", MaxPeriod);
    PutB(p, "POP_ShowProgress", ShowProgress);
    PutI(p, "POP_MaxIterations", MaxIterations);
    PutR(p, "POP_Convergence", Convergence);
    PutB(p, "POP_UseTransientSnapshot", UseTransientSnapshot);
    PutI(p, "POP_OutputCycles", OutputCycles);
    PutI(p, "POP_CyclesBeforeLaunch", CyclesBeforeLaunch);
}

void TPOPAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "POP_Analysis", Enabled);
    GetT(p, "POP_TriggerCondition", TriggerCondition);
    GetR(p, "POP_MaxPeriod", MaxPeriod);
    GetB(p, "POP_ShowProgress", ShowProgress);
    GetI(p, "POP_MaxIterations", MaxIterations);
    GetR(p, "POP_Convergence", Convergence);
    GetB(p, "POP_UseTransientSnapshot", UseTransientSnapshot);
    GetI(p, "POP_OutputCycles", OutputCycles);
    GetI(p, "POP_CyclesBeforeLaunch", CyclesBeforeLaunch);
}

// ---- transient

TTransientAnalysis::TTransientAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 2, 0x07) {}

// Derives the time window from the signal frequencies: the slowest signal sets the length and the
// fastest sets the step. With 5 cycles, 50 points, a lowest frequency of 1e3 and a highest of 1e6,
// StopTime is 5 / 1e3 = 0.005 and StepTime is 1 / (50 * 1e6) = 2e-8. Zero or negative inputs are
// replaced first, which keeps the divisions from failing, and StartTime must be set before
// StopTime, which adds it.
void TTransientAnalysis::ApplyDefaults(double lowestFrequency, double highestFrequency) {
    if (lowestFrequency <= 0) lowestFrequency = 1e6;
    if (highestFrequency <= 0) highestFrequency = 1e6;
    if (DefaultCycles <= 0) DefaultCycles = 5;
    if (DefaultPointsPerCycle <= 0) DefaultPointsPerCycle = 50;
    StartTime = 0;
    StopTime = DefaultCycles / lowestFrequency + StartTime;
    StepTime = 1.0 / (DefaultPointsPerCycle * highestFrequency);
    MaxStepTime = StepTime;
    FourierFundFreq = lowestFrequency;
    FourierNumHarmonics = 10;
}

void TTransientAnalysis::ApplyNetlistDefaults() {
    ApplyDefaults(Settings->NetlistInfo.LowestFrequency, Settings->NetlistInfo.HighestFrequency);
}

// Both frequencies of 1e6 give a StopTime of 5e-6 and a StepTime of 2e-8. These stand only until
// the lines are written, because AlwaysSetDefaults makes DoWriteSpice derive them again from the
// netlist.
void TTransientAnalysis::SetDefaults() {
    Enabled = true;
    AlwaysSetDefaults = true;
    DefaultCycles = 5;
    DefaultPointsPerCycle = 50;
    ApplyDefaults(1e6, 1e6);
    UseInitialConditions = false;
    FourierAnalysis = false;
    Fast = RtnStep = RtnStart = RtnStop = 0;
}

// Builds the list of signals for the .FOUR line, each with a blank in front, following
// AnalysesDataSavedIndex. Index 3 asks for everything by keyword, index 4 uses the chosen
// Variables without those marked "[z]", and other values collect names from the netlist. An empty
// result makes DoWriteSpice leave out the Fourier lines.
AnsiString TTransientAnalysis::FourierOutputs() const {
    const TBaseQelSimNetlistSettings& s = *Settings;
    AnsiString text;
    if (s.AnalysesDataSavedIndex == 3) return " ALL";
    if (s.AnalysesDataSavedIndex == 4) {
        for (auto it = s.Variables.rbegin(); it != s.Variables.rend(); ++it)
            if (it->find("[z]") == AnsiString::npos) text += " " + ToSpiceSignal(*it);
        return text;
    }
    // Nodes and the first signal group are taken for every index that gets here; index 1 adds the
    // second group, and index 2 adds the second and the third.
    std::vector<AnsiString> names = s.NetlistInfo.Nodes;
    auto add = [&](const std::vector<AnsiString>& v) { names.insert(names.end(), v.begin(), v.end()); };
    add(s.NetlistInfo.SignalGroup1);
    if (s.AnalysesDataSavedIndex == 1 || s.AnalysesDataSavedIndex == 2) add(s.NetlistInfo.SignalGroup2);
    if (s.AnalysesDataSavedIndex == 2) add(s.NetlistInfo.SignalGroup3);
    // The sort must come before std::unique, which only removes neighbours. Names are then listed
    // backwards: "OUT", "in" and "IN" sort to "in", "IN", "OUT", lose "IN" as a duplicate, and
    // give " OUT in". The stable sort decides that the spelling collected first is the one kept.
    std::stable_sort(names.begin(), names.end(), LessText);
    names.erase(std::unique(names.begin(), names.end(), SameText), names.end());
    for (auto it = names.rbegin(); it != names.rend(); ++it) text += " " + ToSpiceSignal(*it);
    return text;
}

void TTransientAnalysis::DoWriteSpice(int variant, TSimLines& lines) {
    // This overwrites the time and Fourier fields of the object itself, so writing the netlist is
    // not a read-only step: a later save stores the values derived here.
    if (AlwaysSetDefaults) ApplyNetlistDefaults();
    AnsiString l = ".TRAN " + FormatSimFloat(StepTime) + " " + FormatSimFloat(StopTime) + " " +
                   FormatSimFloat(StartTime) + " " + FormatSimFloat(MaxStepTime);
    if (UseInitialConditions) l += " UIC";
    // Zero stands for not set, and the keyword is then left out.
    if (Fast != 0) l += " FAST=" + FormatSimFloat(Fast);
    if (variant == 1 && RtnStep != 0) {
        l += " RTNSTEP=" + FormatSimFloat(RtnStep);
        if (RtnStart != 0) l += " RTNSTOP=" + FormatSimFloat(RtnStop) + " RTNSTART=" + FormatSimFloat(RtnStart);
    }
    lines.push_back(l);
    if (!FourierAnalysis) return;
    AnsiString text = FourierOutputs();
    std::vector<AnsiString> tokens;
    for (size_t i = 0; i < text.size();) {
        size_t b = text.find_first_not_of(' ', i);
        if (b == AnsiString::npos) break;
        size_t e = text.find(' ', b);
        if (e == AnsiString::npos) e = text.size();
        tokens.push_back(text.substr(b, e - b));
        i = e;
    }
    if (tokens.empty()) return;
    lines.push_back(".SET NFREQS=" + std::to_string(FourierNumHarmonics));
    AnsiString line = ".FOUR " + FormatSimFloat(FourierFundFreq) + " ";
    for (size_t i = 0; i < tokens.size(); ++i) {
        // The length is tested before a signal is added, so a line can run past 80 characters by
        // one name but a name is not split. The plus sign at the start marks a SPICE continuation
        // line.
        if (line.size() >= 80) {
            lines.push_back(line);
            line = "+ ";
        }
        line += tokens[i];
        if (i + 1 < tokens.size()) line += " ";
    }
    lines.push_back(line);
}

void TTransientAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "TRAN_Analysis", Enabled);
    PutB(p, "TRAN_AlwaysSetDefaults", AlwaysSetDefaults);
    PutI(p, "TRAN_DefaultCycles", DefaultCycles);
    PutI(p, "TRAN_DefaultPointsPerCycle", DefaultPointsPerCycle);
    // The times are stored even while AlwaysSetDefaults is on, although LoadFromParameters then
    // skips them and derives its own.
    PutR(p, "TRAN_StartTime", StartTime);
    PutR(p, "TRAN_StopTime", StopTime);
    PutR(p, "TRAN_StepTime", StepTime);
    PutR(p, "TRAN_MaxStepTime", MaxStepTime);
    PutR(p, "TRAN_FourierFundFreq", FourierFundFreq);
    PutI(p, "TRAN_FourierNumHarmonics", FourierNumHarmonics);
    PutB(p, "TRAN_FourierAnalysis", FourierAnalysis);
    PutB(p, "TRAN_UseInitialConditions", UseInitialConditions);
}

// The cycle and point counts have to be read before ApplyDefaults runs, since it computes the
// times from them. With AlwaysSetDefaults on, the stored times are ignored and the 1e6 values
// serve until DoWriteSpice applies the netlist frequencies.
void TTransientAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "TRAN_Analysis", Enabled);
    GetI(p, "TRAN_DefaultCycles", DefaultCycles);
    GetI(p, "TRAN_DefaultPointsPerCycle", DefaultPointsPerCycle);
    GetB(p, "TRAN_AlwaysSetDefaults", AlwaysSetDefaults);
    if (AlwaysSetDefaults) {
        ApplyDefaults(1e6, 1e6);
    } else {
        GetR(p, "TRAN_StartTime", StartTime);
        GetR(p, "TRAN_StopTime", StopTime);
        GetR(p, "TRAN_StepTime", StepTime);
        GetR(p, "TRAN_MaxStepTime", MaxStepTime);
        GetR(p, "TRAN_FourierFundFreq", FourierFundFreq);
        GetI(p, "TRAN_FourierNumHarmonics", FourierNumHarmonics);
    }
    GetB(p, "TRAN_FourierAnalysis", FourierAnalysis);
    GetB(p, "TRAN_UseInitialConditions", UseInitialConditions);
}

// ---- AC

TACAnalysis::TACAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 3, 0x07) {}

void TACAnalysis::SetDefaults() {
    Enabled = false;
    SweepType = TSweepType::Lin;
    StartFrequency = 1.0;
    StopFrequency = 1e6;
    TestPoints = 100;
    FreqDomain = TFreqDomain::S;
}

// Only variant 2 reports a flag, bit 11, which is the value 2048. It is the same variant for which
// DoWriteSpice can add the frequency domain option.
uint16_t TACAnalysis::GetVariantFlags(int variant) const { return variant == 2 ? uint16_t(1u << 11) : 0; }

void TACAnalysis::DoWriteSpice(int variant, TSimLines& lines) {
    lines.push_back(AnsiString(".AC ") + SweepWord(SweepType) + " " + std::to_string(TestPoints) + " " +
                    FormatSimFloat(StartFrequency) + " " + FormatSimFloat(StopFrequency));
    if (variant == 2 && FreqDomain == TFreqDomain::Z) lines.push_back(".OPTIONS FREQ_DOMAIN=Z");
}

void TACAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "AC_Analysis", Enabled);
    p.AddParameter("AC_SweepType", SweepWord(SweepType));
    PutR(p, "AC_StartFrequency", StartFrequency);
    PutR(p, "AC_StopFrequency", StopFrequency);
    PutI(p, "AC_TestPoints", TestPoints);
    p.AddParameter("AC_FreqDomain", FreqDomain == TFreqDomain::Z ? "Z" : "S");
}

void TACAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "AC_Analysis", Enabled);
    GetSweep(p, "AC_SweepType", SweepType);
    GetR(p, "AC_StartFrequency", StartFrequency);
    GetR(p, "AC_StopFrequency", StopFrequency);
    GetI(p, "AC_TestPoints", TestPoints);
    AnsiString s;
    // As with the sweep type, only an initial S or Z changes the domain; other text keeps the
    // current one.
    if (p.GetState_ParameterAsString("AC_FreqDomain", s) && !s.empty()) {
        if (s[0] == 'S') FreqDomain = TFreqDomain::S;
        else if (s[0] == 'Z') FreqDomain = TFreqDomain::Z;
    }
}

// ---- noise

TNoiseAnalysis::TNoiseAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 4, 0x03) {}

void TNoiseAnalysis::SetDefaults() {
    Enabled = false;
    Source.clear();
    Output.clear();
    Reference = "0";
    Start = Stop = 0;
    TestPoints = PointsPerSummary = 0;
    SweepType = TSweepType::Lin;
}

// A reference of "0" or an empty one is left out, as ground is implied: output OUT gives "V(OUT)",
// and with reference REF it gives "V(OUT,REF)". The points per summary are optional and come last,
// so they can be dropped without shifting the other arguments.
void TNoiseAnalysis::DoWriteSpice(int, TSimLines& lines) {
    AnsiString l = ".NOISE V(" + Output;
    if (!Reference.empty() && Reference != "0") l += "," + Reference;
    l += ") " + Source + " " + SweepWord(SweepType) + " " + std::to_string(TestPoints) + " " +
         FormatSimFloat(Start) + " " + FormatSimFloat(Stop);
    if (PointsPerSummary > 0) l += " " + std::to_string(PointsPerSummary);
    lines.push_back(l);
}

void TNoiseAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "Noise_Analysis", Enabled);
    PutT(p, "Noise_Source", Source);
    PutT(p, "Noise_Output", Output);
    PutT(p, "Noise_Reference", Reference);
    PutR(p, "Noise_Start", Start);
    PutR(p, "Noise_Stop", Stop);
    PutI(p, "Noise_TestPoints", TestPoints);
    PutI(p, "Noise_PointsPerSummary", PointsPerSummary);
    p.AddParameter("Noise_SweepType", SweepWord(SweepType));
}

void TNoiseAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "NOISE_Analysis", Enabled);
    GetT(p, "NOISE_Source", Source);
    GetT(p, "NOISE_Output", Output);
    GetT(p, "NOISE_Reference", Reference);
    GetR(p, "NOISE_Start", Start);
    GetR(p, "NOISE_Stop", Stop);
    GetI(p, "NOISE_TestPoints", TestPoints);
    GetI(p, "NOISE_PointsPerSummary", PointsPerSummary);
    GetSweep(p, "NOISE_SweepType", SweepType);
}

// ---- parameter sweep

TParameterSweepAnalysis::TParameterSweepAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 5, 0x01) {}

void TParameterSweepAnalysis::SetDefaults() {
    Enabled = false;
    Parameter1.clear();
    Parameter2.clear();
    Start1 = Stop1 = Step1 = Start2 = Stop2 = Step2 = 0;
    SweepType1 = SweepType2 = SecondaryEnabled = false;
}

// Writes the whole sweep on one line, for example "SWEEP R1 relative 1 2 0.1". The SweepType flags
// are plain booleans here, unlike the TSweepType of the AC and noise analyses, and only decide
// whether the word "relative" follows the name.
void TParameterSweepAnalysis::DoWriteSpice(int, TSimLines& lines) {
    AnsiString l = "SWEEP " + Parameter1;
    if (SweepType1) l += " relative";
    l += " " + FormatSimFloat(Start1) + " " + FormatSimFloat(Stop1) + " " + FormatSimFloat(Step1);
    // The second sweep needs both the flag and a name, because its numbers without a name in front
    // would be read as part of the first.
    if (SecondaryEnabled && !Parameter2.empty()) {
        l += " " + Parameter2;
        if (SweepType2) l += " relative";
        l += " " + FormatSimFloat(Start2) + " " + FormatSimFloat(Stop2) + " " + FormatSimFloat(Step2);
    }
    lines.push_back(l);
}

void TParameterSweepAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "ParamSweep_Analysis", Enabled);
    PutT(p, "ParamSweep_Parameter1", Parameter1);
    PutR(p, "ParamSweep_Start1", Start1);
    PutR(p, "ParamSweep_Stop1", Stop1);
    PutR(p, "ParamSweep_Step1", Step1);
    PutB(p, "ParamSweep_SweepType1", SweepType1);
    PutB(p, "ParamSweep_SecondaryEnabled", SecondaryEnabled);
    PutT(p, "ParamSweep_Parameter2", Parameter2);
    PutR(p, "ParamSweep_Start2", Start2);
    PutR(p, "ParamSweep_Stop2", Stop2);
    PutR(p, "ParamSweep_Step2", Step2);
    PutB(p, "ParamSweep_SweepType2", SweepType2);
}

void TParameterSweepAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "ParamSweep_Analysis", Enabled);
    GetT(p, "ParamSweep_Parameter1", Parameter1);
    GetR(p, "ParamSweep_Start1", Start1);
    GetR(p, "ParamSweep_Stop1", Stop1);
    GetR(p, "ParamSweep_Step1", Step1);
    GetB(p, "ParamSweep_SweepType1", SweepType1);
    GetB(p, "ParamSweep_SecondaryEnabled", SecondaryEnabled);
    GetT(p, "ParamSweep_Parameter2", Parameter2);
    GetR(p, "ParamSweep_Start2", Start2);
    GetR(p, "ParamSweep_Stop2", Stop2);
    GetR(p, "ParamSweep_Step2", Step2);
    GetB(p, "ParamSweep_SweepType2", SweepType2);
}

// ---- DC sweep

TDCSweepAnalysis::TDCSweepAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 6, 0x03) {}

void TDCSweepAnalysis::SetDefaults() {
    Enabled = false;
    PrimarySource.clear();
    SecondarySource.clear();
    PrimaryStart = PrimaryStop = PrimaryStep = SecondaryStart = SecondaryStop = SecondaryStep = 0;
    EnableSecondary = false;
}

// The second source continues the same line with its own start, stop and step, as in ".DC V1 0 5
// 0.1 V2 0 1 0.5". Its values are saved even when EnableSecondary is off, so switching it on again
// finds them.
void TDCSweepAnalysis::DoWriteSpice(int, TSimLines& lines) {
    AnsiString l = ".DC " + PrimarySource + " " + FormatSimFloat(PrimaryStart) + " " +
                   FormatSimFloat(PrimaryStop) + " " + FormatSimFloat(PrimaryStep);
    if (EnableSecondary)
        l += " " + SecondarySource + " " + FormatSimFloat(SecondaryStart) + " " + FormatSimFloat(SecondaryStop) +
             " " + FormatSimFloat(SecondaryStep);
    lines.push_back(l);
}

void TDCSweepAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "DC_Analysis", Enabled);
    PutT(p, "DC_PrimarySource", PrimarySource);
    PutR(p, "DC_PrimaryStart", PrimaryStart);
    PutR(p, "DC_PrimaryStop", PrimaryStop);
    PutR(p, "DC_PrimaryStep", PrimaryStep);
    PutB(p, "DC_EnableSecondary", EnableSecondary);
    PutT(p, "DC_SecondarySource", SecondarySource);
    PutR(p, "DC_SecondaryStart", SecondaryStart);
    PutR(p, "DC_SecondaryStop", SecondaryStop);
    PutR(p, "DC_SecondaryStep", SecondaryStep);
}

void TDCSweepAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "DC_Analysis", Enabled);
    GetT(p, "DC_PrimarySource", PrimarySource);
    GetR(p, "DC_PrimaryStart", PrimaryStart);
    GetR(p, "DC_PrimaryStop", PrimaryStop);
    GetR(p, "DC_PrimaryStep", PrimaryStep);
    GetB(p, "DC_EnableSecondary", EnableSecondary);
    GetT(p, "DC_SecondarySource", SecondarySource);
    GetR(p, "DC_SecondaryStart", SecondaryStart);
    GetR(p, "DC_SecondaryStop", SecondaryStop);
    GetR(p, "DC_SecondaryStep", SecondaryStep);
}

// ---- temperature sweep

TTemperatureSweepAnalysis::TTemperatureSweepAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 7, 0x01) {}

void TTemperatureSweepAnalysis::SetDefaults() {
    Enabled = false;
    Start = Stop = Step = 0;
}

// Uses the same SWEEP command as the parameter sweep, with the TEMP option in place of a device
// parameter: 0 to 100 in steps of 25 gives "SWEEP OPTION[TEMP] 0 100 25".
void TTemperatureSweepAnalysis::DoWriteSpice(int, TSimLines& lines) {
    lines.push_back("SWEEP OPTION[TEMP] " + FormatSimFloat(Start) + " " + FormatSimFloat(Stop) + " " +
                    FormatSimFloat(Step));
}

void TTemperatureSweepAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "TempSweep_Analysis", Enabled);
    PutR(p, "TempSweep_Start", Start);
    PutR(p, "TempSweep_Stop", Stop);
    PutR(p, "TempSweep_Step", Step);
}

void TTemperatureSweepAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "TempSweep_Analysis", Enabled);
    GetR(p, "TempSweep_Start", Start);
    GetR(p, "TempSweep_Stop", Stop);
    GetR(p, "TempSweep_Step", Step);
}

// ---- transfer function

TTransferFunctionAnalysis::TTransferFunctionAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 8, 0x03) {}

void TTransferFunctionAnalysis::SetDefaults() {
    Enabled = false;
    Source.clear();
    Reference = "0";
}

// Writes one .TF line for each node of the netlist, measured against Reference. With nodes IN and
// OUT, source V1 and reference IN, the only line is ".TF V(OUT,IN) V1"; with reference "0" there
// are two, ".TF V(IN) V1" and ".TF V(OUT) V1". A netlist without nodes yields no lines.
void TTransferFunctionAnalysis::DoWriteSpice(int, TSimLines& lines) {
    for (const AnsiString& node : Settings->NetlistInfo.Nodes) {
        // The reference node is skipped, since its voltage against itself is zero. The comparison
        // is exact, including case.
        if (node == Reference) continue;
        AnsiString l = ".TF V(" + node;
        if (!Reference.empty() && Reference != "0") l += "," + Reference;
        lines.push_back(l + ") " + Source);
    }
}

void TTransferFunctionAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "TF_Analysis", Enabled);
    PutT(p, "TF_Source", Source);
    PutT(p, "TF_Reference", Reference);
}

void TTransferFunctionAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "TF_Analysis", Enabled);
    GetT(p, "TF_Source", Source);
    GetT(p, "TF_Reference", Reference);
}

// ---- pole-zero

namespace {
// Indexed by the numeric value of TfType, as the table below is by AnalType, so the order of the
// words must follow the enumerations. The same words go into the netlist and the saved parameters.
const char* const kTfWords[] = {"VOL", "CUR"};
const char* const kAnalWords[] = {"POL", "ZER", "PZ"};
}  // namespace

TPoleZeroAnalysis::TPoleZeroAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 9, 0x03) {}

void TPoleZeroAnalysis::SetDefaults() {
    Enabled = false;
    InputNode.clear();
    OutputNode.clear();
    InputReference = OutputReference = "0";
    TfType = TPZTfType::Vol;
    AnalType = TPZAnalType::PZ;
}

void TPoleZeroAnalysis::DoWriteSpice(int, TSimLines& lines) {
    lines.push_back(".PZ " + InputNode + " " + InputReference + " " + OutputNode + " " + OutputReference + " " +
                    kTfWords[int(TfType)] + " " + kAnalWords[int(AnalType)]);
}

void TPoleZeroAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "PZ_Analysis", Enabled);
    // The numbered keys follow the argument order of the .PZ line: input, its reference, output,
    // its reference. The loader must keep the same pairing, or the ports would be swapped.
    PutT(p, "PZ_Node1", InputNode);
    PutT(p, "PZ_Node2", InputReference);
    PutT(p, "PZ_Node3", OutputNode);
    PutT(p, "PZ_Node4", OutputReference);
    p.AddParameter("PZ_TfType", kTfWords[int(TfType)]);
    p.AddParameter("PZ_AnalType", kAnalWords[int(AnalType)]);
}

void TPoleZeroAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "PZ_Analysis", Enabled);
    GetT(p, "PZ_Node1", InputNode);
    GetT(p, "PZ_Node2", InputReference);
    GetT(p, "PZ_Node3", OutputNode);
    GetT(p, "PZ_Node4", OutputReference);
    AnsiString s;
    // When the key is present, a text other than "CUR" means Vol, and below a text other than
    // "POL" or "ZER" means PZ. This differs from GetSweep, where an unknown text keeps the current
    // value.
    if (p.GetState_ParameterAsString("PZ_TfType", s)) TfType = SameText(s, "CUR") ? TPZTfType::Cur : TPZTfType::Vol;
    if (p.GetState_ParameterAsString("PZ_AnalType", s))
        AnalType = SameText(s, "POL") ? TPZAnalType::Pol : SameText(s, "ZER") ? TPZAnalType::Zer : TPZAnalType::PZ;
}

// ---- Monte Carlo

namespace {
// Two spellings of the same list, both indexed by DistributionType: the mixed-case names go into
// the TOL lines and the upper-case words into the saved parameters. The loader checks only the
// first letter.
const char* const kDistNames[] = {"Gauss", "Worst", "Uniform"};
const char* const kDistWords[] = {"GAUSS", "WORST", "UNIFORM"};
}  // namespace

TMonteCarloAnalysis::TMonteCarloAnalysis(TBaseQelSimNetlistSettings* s) : TAnalysis(s, 10, 0x01) {}

void TMonteCarloAnalysis::SetDefaults() {
    Enabled = false;
    Seed = -1;
    DistributionType = TMCDistribution::Uniform;
    NumberOfRuns = 5;
    ResistorTolerance = InductorTolerance = TransistorTolerance = CapacitorTolerance = DCSourceTolerance =
        DigitalTpTolerance = 0.1;
}

// Names the model parameter that a tolerance varies, chosen by the first letter of the device:
// "Q1" becomes "Q1[BF]" and "M1" becomes "M1[KP]". Resistors, capacitors and other letters get no
// suffix, so the tolerance applies to the device name itself.
AnsiString TMonteCarloAnalysis::GetDeviceParameterSuffix(char letter) const {
    switch (UpperAscii(letter)) {
    case 'A': return "[TP_VAL]";
    case 'J': case 'Z': return "[BETA]";
    case 'M': return "[KP]";
    case 'Q': return "[BF]";
    default: return "";
    }
}

// Returns the general tolerance for a device letter as text. An empty result, as for a diode's D,
// means there is no default, and DoWriteSpice then writes no TOL line for that device.
AnsiString TMonteCarloAnalysis::GetDeviceTolerance(char letter) const {
    double f;
    switch (UpperAscii(letter)) {
    case 'A': f = DigitalTpTolerance; break;
    case 'C': f = CapacitorTolerance; break;
    case 'I': case 'V': f = DCSourceTolerance; break;
    case 'J': case 'M': case 'Q': f = TransistorTolerance; break;
    case 'L': f = InductorTolerance; break;
    case 'R': f = ResistorTolerance; break;
    default: return "";
    }
    return FormatTolerancePercent(f);
}

// Writes the specific tolerances first, then a default line for each remaining device that has
// one, and the MC line last. For devices R1 and Q1 and the entry "q1 DEV=5%", the result is "TOL
// q1[BF] DEV=5%", a default TOL line for R1, and the MC line.
void TMonteCarloAnalysis::DoWriteSpice(int, TSimLines& lines) {
    // The netlist keeps its devices sorted; the default lines follow that order.
    std::vector<AnsiString> devices = Settings->NetlistInfo.Devices;
    std::stable_sort(devices.begin(), devices.end(), LessText);
    std::vector<AnsiString> rest;
    for (const AnsiString& d : devices)
        if (!d.empty()) rest.push_back(d + GetDeviceParameterSuffix(d[0]));
    // Each entry is copied because it is edited below; SpecificTol keeps the text as the user
    // entered it and as it will be saved.
    for (AnsiString t : SpecificTol) {
        if (t.empty()) continue;
        // An entry that already names a parameter in brackets is left alone. "Q1[VAF] DEV=5%"
        // therefore does not match "Q1[BF]" in rest, and the default line for Q1[BF] is still
        // written beside it.
        if (t.find('[') == AnsiString::npos) {
            AnsiString suffix = GetDeviceParameterSuffix(t[0]);
            size_t b = t.find(' ');
            if (!suffix.empty()) t.insert(b == AnsiString::npos ? 0 : b, suffix);
        }
        // The blank is searched for again because inserting the suffix has moved it. The name in
        // front of it now has the same form as the entries of rest, so the case-blind search can
        // find the device and remove its default line.
        size_t b = t.find(' ');
        if (b != AnsiString::npos) {
            size_t e = t.find_first_not_of(' ', b);
            if (e == AnsiString::npos) t = t.substr(0, b) + "  ";
            else t = t.substr(0, b) + " " + t.substr(e);
            AnsiString name = t.substr(0, b);
            auto it = std::find_if(rest.begin(), rest.end(), [&](const AnsiString& r) { return SameText(r, name); });
            if (it != rest.end()) rest.erase(it);
        }
        lines.push_back("TOL " + t);
    }
    for (const AnsiString& e : rest) {
        AnsiString tol = GetDeviceTolerance(e[0]);
        if (!tol.empty()) lines.push_back("TOL " + e + " DEV=" + tol + " " + kDistNames[int(DistributionType)]);
    }
    lines.push_back("MC " + std::to_string(NumberOfRuns) + " SEED=" + std::to_string(Seed));
}

void TMonteCarloAnalysis::SaveToParameters(TParameterList& p) const {
    PutB(p, "MonteCarlo_Analysis", Enabled);
    PutI(p, "MonteCarlo_Seed", Seed);
    p.AddParameter("MonteCarlo_DistributionType", kDistWords[int(DistributionType)]);
    PutI(p, "MonteCarlo_NumberOfRuns", NumberOfRuns);
    p.AddParameter("MonteCarlo_ResistorTolerance", FormatTolerancePercent(ResistorTolerance));
    p.AddParameter("MonteCarlo_InductorTolerance", FormatTolerancePercent(InductorTolerance));
    p.AddParameter("MonteCarlo_TransistorTolerance", FormatTolerancePercent(TransistorTolerance));
    p.AddParameter("MonteCarlo_CapacitorTolerance", FormatTolerancePercent(CapacitorTolerance));
    p.AddParameter("MonteCarlo_DCSourceTolerance", FormatTolerancePercent(DCSourceTolerance));
    p.AddParameter("MonteCarlo_DigitalTpTolerance", FormatTolerancePercent(DigitalTpTolerance));
    // Numbered without gaps, as the reader stops at the first missing number.
    int index = 0;
    for (const AnsiString& t : SpecificTol)
        if (!t.empty()) PutT(p, "MonteCarlo_SpecificTol" + std::to_string(index++), t);
}

void TMonteCarloAnalysis::LoadFromParameters(const TParameterList& p) {
    GetB(p, "MonteCarlo_Analysis", Enabled);
    GetI(p, "MonteCarlo_Seed", Seed);
    AnsiString s;
    if (p.GetState_ParameterAsString("MonteCarlo_DistributionType", s) && !s.empty()) {
        if (s[0] == 'G') DistributionType = TMCDistribution::Gauss;
        else if (s[0] == 'U') DistributionType = TMCDistribution::Uniform;
        else if (s[0] == 'W') DistributionType = TMCDistribution::Worst;
    }
    GetI(p, "MonteCarlo_NumberOfRuns", NumberOfRuns);
    // Reads a tolerance in the form written by FormatTolerancePercent. A missing key keeps the
    // current value, so older settings in the object remain unless they are overwritten.
    auto tol = [&](const char* k, double& v) {
        AnsiString t;
        if (p.GetState_ParameterAsString(k, t)) v = double(ParseTolerancePercent(t));
    };
    tol("MonteCarlo_ResistorTolerance", ResistorTolerance);
    tol("MonteCarlo_InductorTolerance", InductorTolerance);
    tol("MonteCarlo_TransistorTolerance", TransistorTolerance);
    tol("MonteCarlo_CapacitorTolerance", CapacitorTolerance);
    tol("MonteCarlo_DCSourceTolerance", DCSourceTolerance);
    tol("MonteCarlo_DigitalTpTolerance", DigitalTpTolerance);
    // The list is replaced and not extended, and it ends up empty when the parameters hold no
    // entry with number 0. Loading twice therefore does not double the entries.
    SpecificTol.clear();
    for (int i = 0;; ++i) {
        AnsiString t;
        if (!GetT(p, "MonteCarlo_SpecificTol" + std::to_string(i), t)) break;
        SpecificTol.push_back(t);
    }
}
