/*
 * Holds the table of simulator options and moves their values between memory, ".OPTIONS" lines, a
 * parameter list and an ini section. The constructor copies kTable into Options; Reset or
 * LoadFromIni must then supply the values. Incoming text goes through Normalise, apart from one
 * case in LoadFromIni, so that a value can be compared with its default as plain text, and
 * WriteSpice and SaveToParameters use that comparison to leave defaults out. Since
 * LoadFromParameters keeps a field whose key is absent, Reset has to come before it, or an option
 * saved as default keeps its earlier value.
 */
#include "SpiceOptions.h"

#include "IniFiles.h"
#include "Rt_Param.h"
#include "SimAnalyses.h"
#include "SimSettings.h"
#include "SpiceUtils.h"

namespace {

// WriteSpice tests bit n for variant n, so V2 is 4 (bit 2), and V01 is 3, which writes the option
// for variants 0 and 1.
constexpr uint8_t V0 = 1, V1 = 2, V2 = 4, V01 = V0 | V1;

// When text is set it becomes the default and value is ignored; otherwise value is formatted
// according to kind. The table's size is fixed by cOptionCount, so adding or removing a row means
// changing that constant too.
struct TOptionRow {
    const char* name;
    uint8_t kind;
    uint8_t variants;
    double value;       // numeric default
    const char* text;   // flag default, or nullptr
    const char* description;
};

// The order is the order of the ".OPTIONS" items and of the saved keys.
const TOptionRow kTable[TSpiceOptions::cOptionCount] = {
    {"ABSTOL", 1, V01, 1e-12, nullptr, "Absolute current error tolerance [0,]"},
    {"ACCT", 7, V01, 0, "NO", "Display accounting information"},
    {"ADCSTEP", 1, V0, 0.01, nullptr, "Analog change for digital event [0,]"},
    {"AUTOPARTIAL", 7, V0, 0, "NO", "Use AP computation"},
    {"BADMOS3", 7, V0, 0, "NO", "Use MOS3 with kappa discontinuity"},
    {"BOOLH", 1, V0, 4.5, nullptr, "Boolean output high value [0,]"},
    {"BOOLL", 1, V0, 0, nullptr, "Boolean output low value [0,]"},
    {"BOOLT", 1, V0, 1.5, nullptr, "Boolean input threshold value [0,]"},
    {"BYPASS", 8, V0, 1, nullptr, "Use nonlinear model evaluation"},
    {"CHGTOL", 1, V01, 1e-14, nullptr, "Charge tolerance in coulombs [0,]"},
    {"CONVABSSTEP", 1, V0, 0.1, nullptr, "Absolute step for code model inputs [0,]"},
    {"CONVLIMIT", 7, V0, 0, "NO", "Disable converge assistance"},
    {"CONVSTEP", 1, V0, 0.25, nullptr, "Fractional step for code model inputs [0,]"},
    {"CURRENTMNS", 1, V0, 1.5, nullptr, "Device current min scale factor from typical [0,]"},
    {"CURRENTMXS", 1, V0, 0.5, nullptr, "Device current max scale factor from typical [0,]"},
    {"DEFAD", 1, V01, 0, nullptr, "MOS drain diffusion area [0,]"},
    {"DEFAS", 1, V01, 0, nullptr, "MOS source diffusion area [0,]"},
    {"DEFL", 1, V01, 100, nullptr, "MOS channel length in micrometers [0,]"},
    {"DEFW", 1, V01, 100, nullptr, "MOS channel width in micrometers [0,]"},
    {"DRIVEMNS", 1, V0, 1.5, nullptr, "Output drive min scale factor from typical [0,]"},
    {"DRIVEMXS", 1, V0, 0.5, nullptr, "Output drive max scale factor from typical [0,]"},
    {"DRVMNTYMX", 10, V0, 0, nullptr, "DRV selection"},
    {"GMIN", 1, V01, 1e-12, nullptr, "Min. allowed branch conductance [0,]"},
    {"GMINSTEP", 5, V0, 10, nullptr, "Steps used in GMIN step algorithm [0,]"},
    {"IMNTYMX", 10, V0, 0, nullptr, "I selection"},
    {"ITL1", 5, V01, 100, nullptr, "DC operating point iteration limit [0,]"},
    {"ITL2", 5, V01, 50, nullptr, "DC transfer curve iteration limit [0,]"},
    {"ITL3", 5, V0, 4, nullptr, "Min transient iterations for SPICE2 [0,]"},
    {"ITL4", 5, V01, 40, nullptr, "Max transient analysis timepoint iterations [0,]"},
    {"ITL5", 5, V0, 5000, nullptr, "Max transient analysis iteration (SPICE2)[0,]"},
    {"KEEPOPINFO", 7, V0, 0, "NO", "Retain operating point information"},
    {"LDMNTYMX", 10, V0, 0, nullptr, "LD selection"},
    {"LIST", 7, V0, 0, "NO", "Display flat SPICE netlist"},
    {"LOADMNS", 1, V0, 1.5, nullptr, "Input load min scale factor from typical [0,]"},
    {"LOADMXS", 1, V0, 0.5, nullptr, "Input load max scale factor from typical [0,]"},
    {"MAXEVTITER", 5, V01, 0, nullptr, "Max event iterations per point [0,]"},
    {"MAXOPALTER", 5, V01, 0, nullptr, "Max DCOP analog/event alternations [0,]"},
    {"MINBREAK", 3, V01, 0, nullptr, "Min time between breakpoints [0=AUTO,]"},
    {"NOOPALTER", 7, V01, 0, "NO", "Alternate DCOP analog/event"},
    {"NOOPITER", 8, V01, 0, nullptr, "Go directly to GMIN stepping"},
    {"OPTS", 7, V0, 0, "NO", "Display OPTION information"},
    {"PIVREL", 9, V01, 1e-3, nullptr, "Relative pivot ratio [0,1]"},
    {"PIVTOL", 1, V01, 1e-13, nullptr, "Absoulte min. matrix entry for pivot [0,]"},
    {"PROPMNS", 1, V0, 0.5, nullptr, "Propagation-delay min scale factor from typical [0,]"},
    {"PROPMXS", 1, V0, 1.5, nullptr, "Propagation-delay max scale factor from typical [0,]"},
    {"RAMPTIME", 1, V0, 0, nullptr, "Transient analysis supply ramp time [0,]"},
    {"RELTOL", 1, V01, 1e-3, nullptr, "Relative simulation error tolerance [0,]"},
    {"RSHUNT", 2, V01, 0, nullptr, "Analog node resistor to ground value [0=NONE,]"},
    {"SIMWARN", 11, V0, -1, nullptr, "Show simcode warnings"},
    {"SRCSTEP", 5, V0, 10, nullptr, "Steps used in source step algorithm [0,]"},
    {"TEMP", 6, V01, 27, nullptr, "Circuit operating temperature [-273.15,]"},
    {"TNOM", 6, V01, 27, nullptr, "Device parameter measurement temp [-273.15,]"},
    {"TPMNTYMX", 10, V0, 0, nullptr, "TP selection"},
    {"TRTOL", 1, V01, 7, nullptr, "Transient analysis error tolerance [0,]"},
    {"TRYTOCOMPACT", 7, V01, 0, "NO", "Try to condense LTRA history"},
    {"VNTOL", 1, V01, 1e-6, nullptr, "Absolute voltage error tolerance [0,]"},
    {"EMSG_MAX", 5, V2, 20, nullptr, "Maximum number of error messages"},
    {"EXPAND", 7, V2, 0, "NO", "Dump expanded circuit to .lst file"},
    {"IGNORE_UNITS", 12, V2, 0, "YES", "Ignore unit suffixes on numeric values"},
    {"MAPNODE0", 7, V2, 0, "NO", "Node 0 in subcircuits is local"},
    {"MAX_TOPOLOGY", 5, V2, 1024, nullptr, "Size of topology cache [2,65536]"},
    {"SNAPSHOT_INTVL", 4, V2, 0, nullptr, "Minimum interval between snapshots"},
    {"SNAPSHOT_NPT", 5, V2, 0, nullptr, "Maximum number of saved snapshots [11,201]"},
    {"NEW_ANALYSIS", 7, V2, 0, "NO", "Force a new analysis"},
};

// Limit for the texts that are stored as given: flag values and SpiceRefNode.
constexpr size_t kMaxText = 255;
AnsiString Cut(const AnsiString& s) { return s.size() > kMaxText ? s.substr(0, kMaxText) : s; }

// Folds ASCII letters without consulting the locale; other bytes must match exactly.
bool SameAscii(const AnsiString& a, const AnsiString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// A new integer kind has to be added here, because IsReal takes whatever is neither flag nor
// integer as real.
bool IsIntegerKind(uint8_t kind) { return kind == 5 || kind == 8 || kind == 10 || kind == 11; }

// Indexed by the value of TSpiceMethod, so the order must follow the enum. These texts are also
// what gets saved, and SpiceMethodFromText has to recognise them again.
const char* const kMethods[] = {"Trapezoidal", "Gear 2", "Gear 3", "Gear 4", "Gear 5", "Gear 6"};

AnsiString TrimBlanks(const AnsiString& s) {
    const size_t b = s.find_first_not_of(" \t");
    // A text of blanks alone has no first character to cut from and gives the empty text.
    if (b == AnsiString::npos) return AnsiString();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

bool TSpiceOption::IsReal() const { return !IsFlag() && !IsIntegerKind(Kind); }

// Brings different spellings of a value to one text. For ABSTOL, "1p" and "1e-12" both become
// "1.000p", which equals the default. Rounding can do the same: "0.0010001" for RELTOL becomes
// "1.000m", its default. Unreadable numbers become zero.
AnsiString TSpiceOption::Normalise(const AnsiString& text) const {
    if (IsFlag()) return Cut(text);
    if (IsIntegerKind(Kind)) return FormatSpiceInteger(ParseSpiceInteger(text));
    return FormatSpiceValue(ParseSpiceValue(text));
}

const char* SpiceMethodText(TSpiceMethod method) {
    const auto i = static_cast<size_t>(method);
    // A value outside the enum's names reads as "Trapezoidal" instead of indexing past the array.
    return i < std::size(kMethods) ? kMethods[i] : kMethods[0];
}

TSpiceMethod SpiceMethodFromText(const AnsiString& text) {
    // Starts at 1 because Trapezoidal is the fallback, which also covers the "TRAPEZOIDAL"
    // spelling of the ini section.
    for (size_t i = 1; i < std::size(kMethods); ++i)
        if (SameAscii(text, kMethods[i])) return static_cast<TSpiceMethod>(i);
    return TSpiceMethod::Trapezoidal;
}

// Value stays empty here. An empty text differs from the defaults, so writing before Reset would
// treat untouched options as changed.
TSpiceOptions::TSpiceOptions() {
    for (int i = 0; i < cOptionCount; ++i) {
        const TOptionRow& row = kTable[i];
        TSpiceOption& o = Options[i];
        // Name must be set before the MINBREAK test further down reads it.
        o.Name = row.name;
        o.Description = row.description;
        o.Kind = row.kind;
        o.Variants = row.variants;
        if (row.text) o.Default = row.text;
        // The break time's default is kept in integer form although the
        // option is real: a value set later is in engineering form.
        else if (IsIntegerKind(row.kind) || o.Name == "MINBREAK") o.Default = FormatSpiceInteger(int32_t(row.value));
        else o.Default = FormatSpiceValue(row.value);
    }
}

// The numbers and "GND" match the fallbacks in LoadFromIni; change them together, or an empty
// section and a reset object will disagree.
void TSpiceOptions::Reset() {
    Method = TSpiceMethod::Trapezoidal;
    DVCC = 5.0;
    DVDD = 15.0;
    SpiceRefNode = "GND";
    for (TSpiceOption& o : Options) o.Value = o.Default;
}

// The pointer leads into Options, so it is valid as long as this object. Writing Value through it
// bypasses Normalise and can make a default look changed.
TSpiceOption* TSpiceOptions::Find(const AnsiString& name) {
    for (TSpiceOption& o : Options)
        if (SameAscii(o.Name, name)) return &o;
    return nullptr;
}

const TSpiceOption* TSpiceOptions::Find(const AnsiString& name) const {
    // The cast shares one search loop; the non-const Find changes nothing itself.
    return const_cast<TSpiceOptions*>(this)->Find(name);
}

void TSpiceOptions::SetOptionValue(const AnsiString& name, const AnsiString& text) {
    if (TSpiceOption* o = Find(name)) o->Value = o->Normalise(text);
}

void TSpiceOptions::WriteSpice(int variant, std::vector<AnsiString>& lines) const {
    // Variants has eight bits, so 0 to 7 are the variants it can describe. The table uses bits 0
    // to 2; for 3 to 7 just the method can produce a line.
    if (variant < 0 || variant > 7) return;
    const AnsiString head = ".OPTIONS";
    AnsiString line = head;
    for (const TSpiceOption& o : Options) {
        if (!(o.Variants & (1u << variant))) continue;
        const bool differs = o.Value != o.Default;
        // Kind 12 works the other way round: its default is "YES" and the name is written while
        // that holds. Other kinds are written when they differ.
        if (o.Kind == 12 ? differs : !differs) continue;
        // A flag is written as its bare name, without "=" or a value.
        if (o.IsFlag()) line += " " + o.Name;
        else if (o.IsReal()) line += " " + o.Name + "=" + FormatSimFloat(double(ParseSpiceValue(o.Value)));
        else line += " " + o.Name + "=" + TrimBlanks(o.Value);
        // Checked after the item is added, so an item is never split: one that takes the line from
        // 65 to 80 characters stays on it, and the next starts a new ".OPTIONS" line.
        if (line.size() > 70) {
            lines.push_back(line);
            line = head;
        }
    }
    // The enum value is one below the order: Gear 3 has value 2 and gives "METHOD=GEAR MAXORD=3".
    // Trapezoidal writes nothing.
    if (Method != TSpiceMethod::Trapezoidal)
        line += " METHOD=GEAR MAXORD=" + std::to_string(static_cast<int>(Method) + 1);
    // A line holding just the head is dropped, so with no changes nothing is appended.
    if (line != head) lines.push_back(line);
}

void TSpiceOptions::SaveToParameters(TParameterList& p) const {
    // An empty text is stored as a single blank.
    auto text = [](const AnsiString& v) { return v.empty() ? AnsiString(" ") : EncodeParameterEscapes(v); };
    p.AddParameter("OPTION_Method", SpiceMethodText(Method));
    // Saving keeps about four significant digits: 3.14159 is stored as "3.142".
    p.AddParameter("OPTION_DVCC", FormatSpiceValue(DVCC));
    p.AddParameter("OPTION_DVDD", FormatSpiceValue(DVDD));
    p.AddParameter("OPTION_SpiceRefNode", text(SpiceRefNode));
    // Leaving out defaults means that a later change to a default in kTable also changes settings
    // saved earlier.
    for (const TSpiceOption& o : Options)
        if (!SameAscii(o.Value, o.Default)) p.AddParameter("OPTION_" + o.Name, text(o.Value));
}

void TSpiceOptions::LoadFromParameters(const TParameterList& p) {
    AnsiString v;
    if (p.GetState_ParameterAsString("OPTION_Method", v)) Method = SpiceMethodFromText(v);
    if (p.GetState_ParameterAsString("OPTION_DVCC", v)) DVCC = double(ParseSpiceValue(v));
    if (p.GetState_ParameterAsString("OPTION_DVDD", v)) DVDD = double(ParseSpiceValue(v));
    // Cut comes after decoding, so the limit counts the real characters and cannot split an escape
    // sequence.
    if (p.GetState_ParameterAsString("OPTION_SpiceRefNode", v)) SpiceRefNode = Cut(DecodeParameterEscapes(v));
    for (TSpiceOption& o : Options)
        if (p.GetState_ParameterAsString("OPTION_" + o.Name, v)) o.Value = o.Normalise(DecodeParameterEscapes(v));
}

// Unlike LoadFromParameters, this sets the method, the three values and the options whether or not
// their keys exist, so no Reset is needed first.
void TSpiceOptions::LoadFromIni(TCustomIniFile& ini) {
    const char* s = "Analog Options";
    Method = SpiceMethodFromText(ini.ReadString(s, "METHOD", "TRAPEZOIDAL"));
    DVCC = double(ParseSpiceValue(ini.ReadString(s, "DVCC", "5")));
    DVDD = double(ParseSpiceValue(ini.ReadString(s, "DVDD", "15")));
    SpiceRefNode = Cut(ini.ReadString(s, "SpiceRefNode", "GND"));
    for (TSpiceOption& o : Options) {
        const AnsiString text = ini.ReadString(s, o.Name, o.Default);
        // MINBREAK is a real whose default is the integer text "0". Normalise would turn an absent
        // key's "0" into "0.000", which differs from the default, and WriteSpice would then write
        // the option.
        if (o.Name == "MINBREAK") o.Value = FormatSpiceInteger(ParseSpiceInteger(text));
        else o.Value = o.Normalise(text);
    }
}

// Writes the options at their defaults too, so the section spells out the whole table.
bool TSpiceOptions::WriteToIni() const {
    const char* s = "Analog Options";
    bool written = IniWriteString(s, "METHOD", Method == TSpiceMethod::Trapezoidal ? "TRAPEZOIDAL" : SpiceMethodText(Method));
    // The call stands before "&& written" so that it runs even after a failure; the other order
    // would skip the remaining keys.
    written = IniWriteString(s, "DVCC", FormatSpiceValue(DVCC)) && written;
    written = IniWriteString(s, "DVDD", FormatSpiceValue(DVDD)) && written;
    written = IniWriteString(s, "SpiceRefNode", SpiceRefNode) && written;
    for (const TSpiceOption& o : Options) written = IniWriteString(s, o.Name, o.Value) && written;
    return written;
}
