// The checks of the analyses against their own values and the netlist.
#include <cctype>
#include <cmath>

#include "SimSettings.h"

namespace {

// Linear search that ignores letter case, comparing byte by byte. An empty list gives false, and
// an empty name matches only an empty entry.
bool InList(const std::vector<AnsiString>& list, const AnsiString& name) {
    for (const AnsiString& e : list) {
        // Equal length is what makes the indexing of both strings below valid, and it keeps "R1"
        // from matching "R10".
        if (e.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < e.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(e[i])) == std::toupper(static_cast<unsigned char>(name[i]));
        if (same) return true;
    }
    return false;
}

// Uses the list search on a single entry so that both follow the same case rule. Two empty names
// count as the same.
bool SameName(const AnsiString& a, const AnsiString& b) { return InList({a}, b); }

// start = stop; step of the wrong sign; step wider than the range. The texts
// are the four messages of the range, in that order.
const char* RangeProblem(double start, double stop, double step, const char* const texts[4]) {
    // Equality goes first, so the next two tests only have to tell upward from downward ranges.
    if (start == stop) return texts[0];
    // A zero step is refused in both directions, here for rising ranges and in the next test for
    // falling ones. For 0 to 10, a step of -1 returns texts[1]; for 10 to 0, a step of 1 returns
    // texts[2].
    if (start < stop && step <= 0) return texts[1];
    if (start > stop && step >= 0) return texts[2];
    // Absolute values let one test serve both directions. From 0 to 10 a step of 11 is too wide,
    // while exactly 10 passes.
    if (std::fabs(step) > std::fabs(stop - start)) return texts[3];
    // Null means the range is fine; callers use the pointer both as the condition and as the
    // message.
    return nullptr;
}

// The order is fixed by the indexes RangeProblem returns: equal ends, step not positive, step not
// negative, step too wide. The other message tables must keep it too.
const char* const kTempRange[] = {"START And STOP values must be different", "STEP value must be greater than zero",
                                  "STEP value must be less than zero", "STEP value is too large"};
const char* const kDCPrimary[] = {"The PRIMARY START And STOP values must be different",
                                  "The PRIMARY STEP value must be greater than zero",
                                  "The PRIMARY STEP value must be less than zero", "The PRIMARY STEP value is too large"};
const char* const kDCSecondary[] = {"The SECONDARY START And STOP values must be different",
                                    "The SECONDARY STEP value must be greater than zero",
                                    "The SECONDARY STEP value must be less than zero",
                                    "The SECONDARY STEP value is too large"};

}  // namespace

// Used by the kinds that have no override, the operating point and periodic operating point
// analyses.
bool TAnalysis::Validate(int, std::vector<AnsiString>*) { return true; }

// Reports the message and returns false from the enclosing method, so only the first failing check
// is reported and the order of checks decides which. It relies on errors and a local kName being
// in scope inside a TAnalysis method. The message is evaluated only on failure, and the do/while
// makes the macro a single statement that is safe after an if.
#define QSIM_CHECK(cond, msg)                          \
    do {                                               \
        if (cond) {                                    \
            Settings->AddError(errors, msg, kName);    \
            return false;                              \
        }                                              \
    } while (0)

bool TTransientAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "Transient/Fourier";
    // Enabled is deliberately absent from this test: a disabled analysis still goes on to the
    // checks of the default counts below.
    if (AlwaysSetDefaults || !SupportsVariant(variant)) return true;
    if (Enabled) {
        QSIM_CHECK(StartTime < 0, "START time must be greater than zero");
        // Must come before the step checks, which take StopTime - StartTime as a positive length.
        // From 1E-6 to 5E-6 that length is 4E-6, the largest step allowed.
        QSIM_CHECK(StopTime <= StartTime, "STOP time must be greater than START time");
        QSIM_CHECK(StepTime <= 0, "STEP time must be greater than zero");
        QSIM_CHECK(StepTime > StopTime - StartTime, "STEP time is too large");
        QSIM_CHECK(MaxStepTime <= 0, "Max STEP time must be greater than zero");
        QSIM_CHECK(MaxStepTime > StopTime - StartTime, "Max STEP time is too large");
        if (FourierAnalysis) {
            // Also protects the division in the next check from a zero frequency.
            QSIM_CHECK(FourierFundFreq <= 0, "Fundamental frequency must be greater than zero");
            // The period has to fit into StopTime, counted from zero and not from StartTime: 1000
            // Hz needs a StopTime of 1E-3 or more.
            QSIM_CHECK(StopTime < 1 / FourierFundFreq, "Fundamental frequency is too low");
            QSIM_CHECK(FourierNumHarmonics <= 0, "Number of harmonics must be one or greater");
        }
    }
    // Outside the Enabled block, since these counts are settings in their own right and are
    // checked even when no transient run is wanted.
    QSIM_CHECK(DefaultCycles < 1, "The default number of cycles must be greater than zero");
    QSIM_CHECK(DefaultPointsPerCycle < 1, "The default number of points per cycle must be greater than zero");
    return true;
}

bool TACAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "AC Small Signal";
    if (!Enabled || !SupportsVariant(variant)) return true;
    QSIM_CHECK(TestPoints <= 2, "Number of test points must be greater than two");
    // Together with the next check this keeps both ends positive, which octave and decade sweeps
    // need because their points are spaced by ratio.
    QSIM_CHECK(StartFrequency <= 0, "Start frequency must be greater than zero");
    QSIM_CHECK(StopFrequency <= StartFrequency, "Stop frequency must be greater than start frequency");
    return true;
}

bool TNoiseAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "Noise";
    if (!Enabled || !SupportsVariant(variant)) return true;
    // An empty name would also fail the list search below; testing it first gives the user the
    // more precise message.
    QSIM_CHECK(Source.empty(), "No SOURCE specified");
    QSIM_CHECK(!InList(Settings->NetlistInfo.Sources, Source), "Invalid SOURCE specified");
    QSIM_CHECK(Output.empty(), "No OUTPUT specified");
    // Case is ignored, so "out" and "OUT" are refused. An empty Reference passes, because Output
    // is known to be non-empty by now.
    QSIM_CHECK(SameName(Output, Reference), "OUTPUT And REFERENCE nodes must be different");
    QSIM_CHECK(TestPoints <= 2, "Number of test points must be greater than two");
    QSIM_CHECK(Start <= 0, "START frequency must be greater than zero");
    QSIM_CHECK(Stop <= Start, "STOP frequency must be greater than start frequency");
    QSIM_CHECK(PointsPerSummary < 0, "Number of points per summary must be zero or greater");
    return true;
}

bool TTemperatureSweepAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "Temperature Sweep";
    if (!Enabled || !SupportsVariant(variant)) return true;
    const char* problem = RangeProblem(Start, Stop, Step, kTempRange);
    // The pointer is tested as the condition and then passed as the text, so a null result from
    // RangeProblem falls through to success.
    QSIM_CHECK(problem, problem);
    return true;
}

bool TDCSweepAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "DC Transfer";
    if (!Enabled || !SupportsVariant(variant)) return true;
    const auto& sources = Settings->NetlistInfo.Sources;
    QSIM_CHECK(PrimarySource.empty(), "No PRIMARY SOURCE specified");
    // "Option[TEMP]" is accepted by name because it is not a source and need not appear in the
    // netlist's list.
    QSIM_CHECK(!SameName(PrimarySource, "Option[TEMP]") && !InList(sources, PrimarySource),
               "Invalid PRIMARY SOURCE specified");
    const char* problem = RangeProblem(PrimaryStart, PrimaryStop, PrimaryStep, kDCPrimary);
    QSIM_CHECK(problem, problem);
    // Leftover values in an unused secondary sweep must not block the run, so checking ends here.
    if (!EnableSecondary) return true;
    QSIM_CHECK(SecondarySource.empty(), "No SECONDARY SOURCE specified");
    // Comes before the list search, so naming the same source twice is reported as a duplicate. It
    // also keeps "Option[TEMP]" from being used for both sweeps.
    QSIM_CHECK(SameName(SecondarySource, PrimarySource), "The SECONDARY And PRIMARY SOURCES must be different");
    QSIM_CHECK(!SameName(SecondarySource, "Option[TEMP]") && !InList(sources, SecondarySource),
               "Invalid SECONDARY SOURCE");
    problem = RangeProblem(SecondaryStart, SecondaryStop, SecondaryStep, kDCSecondary);
    QSIM_CHECK(problem, problem);
    return true;
}

bool TTransferFunctionAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "Transfer Function";
    if (!Enabled || !SupportsVariant(variant)) return true;
    QSIM_CHECK(Source.empty(), "No SOURCE specified");
    QSIM_CHECK(!InList(Settings->NetlistInfo.Sources, Source), "Invalid SOURCE specified");
    // An empty reference is allowed, and "0" is the SPICE ground node, which is accepted without a
    // lookup.
    QSIM_CHECK(!Reference.empty() && Reference != "0" && !InList(Settings->NetlistInfo.Nodes, Reference),
               "Invalid REFRENCE specified");
    return true;
}

bool TPoleZeroAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "Pole-Zero";
    if (!Enabled || !SupportsVariant(variant)) return true;
    const auto& nodes = Settings->NetlistInfo.Nodes;
    // One rule for all four nodes: empty and "0" pass, other names must be in the netlist. Each
    // check below adds only its own message, so the user learns which node is wrong.
    auto bad = [&](const AnsiString& n) { return !n.empty() && n != "0" && !InList(nodes, n); };
    QSIM_CHECK(bad(InputNode), "Invalid Input Node specified");
    QSIM_CHECK(bad(InputReference), "Invalid Input Reference Node specified");
    QSIM_CHECK(bad(OutputNode), "Invalid Output Node specified");
    QSIM_CHECK(bad(OutputReference), "Invalid Output Reference Node specified");
    return true;
}

// A name without "[" comes back unchanged. The result is not guaranteed to exist: when neither the
// base nor its "A" form is a device, the base is returned anyway, so the caller has to look it up.
AnsiString ResolveSweepVariable(const TBaseQelSimNetlistSettings& settings, const AnsiString& name) {
    size_t open = name.find('[');
    if (open == AnsiString::npos) return name;
    const auto& devices = settings.NetlistInfo.Devices;
    AnsiString base = name.substr(0, open);
    // The plain device wins over the "A" form. "X1[Position]" gives X1 if the netlist has X1, and
    // X1A only if X1 is missing and X1A is present.
    if (InList(devices, base)) return base;
    size_t close = name.find(']', open + 1);
    // Without a closing bracket the rest of the text counts as the property, so "X1[Position" is
    // treated like "X1[Position]".
    AnsiString inner = name.substr(open + 1, close == AnsiString::npos ? AnsiString::npos : close - open - 1);
    if (SameName(inner, "Position") && InList(devices, base + "A")) return base + "A";
    return base;
}

bool TParameterSweepAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "Parameter Sweep";
    static const char* const primary[] = {"The primary START And STOP values must be different",
                                          "The primary STEP value must be greater than zero",
                                          "The primary STEP value must be less than zero",
                                          "The primary STEP value is too large"};
    static const char* const secondary[] = {"The secondary START And STOP values must be different",
                                            "The secondary STEP value must be greater than zero",
                                            "The secondary STEP value must be less than zero",
                                            "The secondary STEP value is too large"};
    if (!Enabled || !SupportsVariant(variant)) return true;
    // Devices are looked up by the resolved name, global parameters by the full text as entered.
    // An empty name is found in neither unless a list holds an empty entry, which is why there is
    // no separate check for it.
    auto known = [&](const AnsiString& p) {
        if (InList(Settings->NetlistInfo.Devices, ResolveSweepVariable(*Settings, p))) return true;
        for (const TGlobalParameter& g : Settings->GlobalParameters)
            if (SameName(g.Name, p)) return true;
        return false;
    };
    QSIM_CHECK(!known(Parameter1), "Invalid or missing PRIMARY sweep variable");
    const char* problem = RangeProblem(Start1, Stop1, Step1, primary);
    QSIM_CHECK(problem, problem);
    // A disabled second variable may be empty or stale without failing the analysis.
    if (!SecondaryEnabled) return true;
    QSIM_CHECK(!known(Parameter2), "Invalid or missing SECONDARY variable");
    QSIM_CHECK(SameName(Parameter2, Parameter1), "PRIMARY And SECONDARY sweep variables must be different");
    problem = RangeProblem(Start2, Stop2, Step2, secondary);
    QSIM_CHECK(problem, problem);
    return true;
}

bool TMonteCarloAnalysis::Validate(int variant, std::vector<AnsiString>* errors) {
    static const char kName[] = "Monte Carlo";
    if (!Enabled || !SupportsVariant(variant)) return true;
    AnsiString unknown;
    for (const AnsiString& line : SpecificTol) {
        // Two cuts isolate the device: a line beginning "R1[R] " becomes "R1[R]" at the space and
        // then "R1" at the bracket. When the character is missing, find gives npos and substr
        // keeps the whole text.
        AnsiString device = line.substr(0, line.find(' '));
        device = device.substr(0, device.find('['));
        if (InList(Settings->NetlistInfo.Devices, device)) continue;
        // Collects every unknown device instead of stopping at the first, so lines for R9 and C7
        // end up in one message as "R9, C7".
        unknown += (unknown.empty() ? "" : ", ") + device;
    }
    QSIM_CHECK(!unknown.empty(), "Invalid SPECIFIC TOLERANCE for " + unknown);
    return true;
}
