// The library's ini routines and the older per-project settings file, read
// once into the settings.
#include <cerrno>
#include <cstdlib>

#include "IniFiles.h"
#include "SimSettings.h"
#include "SpiceUtils.h"
#include "SysUtils.h"

namespace {

AnsiString gIniFileName;

// Text of n characters or fewer comes back unchanged.
AnsiString Cut(const AnsiString& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

AnsiString TrimText(const AnsiString& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    // Blank text must leave here, since the length below is computed from two found positions. For
    // " ab " these are 1 and 2, which gives a length of 2.
    if (b == AnsiString::npos) return AnsiString();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The whole text as a decimal integer.
bool ReadWholeInteger(const AnsiString& text, int64_t& value) {
    const AnsiString t = TrimText(text);
    if (t.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // The end pointer must reach the end of the trimmed text: " 12 " gives 12, while "12a" and
    // "1.5" are refused. On refusal value keeps what it had.
    if (errno != 0 || end != t.c_str() + t.size()) return false;
    value = v;
    return true;
}

// The ini readers over one file, as the library routines read: absent,
// empty or unreadable values give the default.
struct TIniReader {
    // Only a reference, so a reader must not outlive the ini object it was made over.
    TCustomIniFile& ini;

    AnsiString S(const char* sec, const AnsiString& key, const AnsiString& def) const {
        // The 256 limit applies to the default as well, because it comes back through the same
        // call. An empty stored text is not replaced by the default here, unlike in the typed
        // readers.
        return Cut(ini.ReadString(Cut(sec, 255), Cut(key, 255), def), 256);
    }
    bool Present(const char* sec, const AnsiString& key, AnsiString& text) const {
        // A marker character is handed in as the default, so getting it back means the key is
        // absent. The typed readers treat an absent key and a blank value alike. Section and key
        // are not shortened here; the public routines cut the key before they come in.
        const char* absent = "\x01";
        text = ini.ReadString(sec, key, absent);
        return text != absent && !TrimText(text).empty();
    }
    int32_t I(const char* sec, const AnsiString& key, int32_t def) const {
        AnsiString t;
        int64_t v = 0;
        // The text is parsed in 64 bits and then checked against the 32-bit range, so 3000000000
        // gives the default instead of wrapping to a negative number.
        if (!Present(sec, key, t) || !ReadWholeInteger(t, v) || v < INT32_MIN || v > INT32_MAX) return def;
        return static_cast<int32_t>(v);
    }
    double F(const char* sec, const AnsiString& key, double def) const {
        AnsiString t;
        if (!Present(sec, key, t)) return def;
        try {
            return StrToFloatEitherSeparator(TrimText(t));
        } catch (const ESimConvertError&) {
            // One unreadable number costs only its own field; the rest of a settings file is still
            // read.
            return def;
        }
    }
    bool B(const char* sec, const AnsiString& key, bool def) const {
        AnsiString t;
        if (!Present(sec, key, t)) return def;
        // A substring test, so "true" and "True" both count. Any other non-blank text, such as "1"
        // or "yes", gives false even when the default is true.
        return UpperCase(t).find("TRUE") != AnsiString::npos;
    }
};

// Opens the current file anew for each call and closes it on return, so a changed file name takes
// effect at once. The result has the type f returns, which may be void; f must return a value and
// not a reference into the ini object, which is gone afterwards.
template <typename F>
auto WithIni(F&& f) -> decltype(f(std::declval<TCustomIniFile&>())) {
    TIniFile ini(gIniFileName);
    return f(ini);
}

// The comparison is exact, so "dec" in lower case falls to Lin, as does any unknown text.
TSweepType SweepFrom(const AnsiString& t) {
    if (t == "DEC") return TSweepType::Dec;
    if (t == "OCT") return TSweepType::Oct;
    return TSweepType::Lin;
}

void ReadOldConfig(TBaseQelSimNetlistSettings& s, TCustomIniFile& file) {
    const TIniReader r{file};
    s.SheetsToNetlist = r.I("Netlist Options", "SheetsToNetlist", 1);
    s.Variables.clear();
    for (int i = 0;; ++i) {
        const AnsiString v = r.S("Probe Setup", "Variable" + std::to_string(i), "");
        // An absent and an empty entry both end the list, so names after a gap in the numbering
        // are not read. The names are taken as they stand, without the escape decoding used for
        // the parameter string.
        if (v.empty()) break;
        s.Variables.push_back(v);
    }
    const int32_t index = r.I("Analog Options", "AnalysesDataSavedIndex", 2);
    // An absent key gives 2, but a stored number outside 0 to 4, say 7, leaves the present value
    // alone.
    if (index >= 0 && index <= 4) s.AnalysesDataSavedIndex = index;

    const char* setup = "Analyses Setup";
    s.DCSweep.Enabled = r.B(setup, "DCAnalysis", false);
    s.AC.Enabled = r.B(setup, "ACAnalysis", false);
    // The transient analysis and the operating point are the two that are on when the file says
    // nothing.
    s.Transient.Enabled = r.B(setup, "TransientAnalysis", true);
    // Must be read before the transient section below, which branches on it.
    s.Transient.AlwaysSetDefaults = r.B(setup, "AlwaysSetTransientDefaults", true);
    s.TransferFunction.Enabled = r.B(setup, "TransferFunction", false);
    s.Noise.Enabled = r.B(setup, "NoiseAnalysis", false);
    s.OperatingPoint.Enabled = r.B(setup, "OPAnalysis", true);
    s.PeriodicOperatingPoint.Enabled = r.B(setup, "POPAnalysis", false);
    s.ParameterSweep.Enabled = r.B(setup, "ParamSweep", false);
    s.TemperatureSweep.Enabled = r.B(setup, "TempSweep", false);
    s.MonteCarlo.Enabled = r.B(setup, "MonteCarlo", false);
    s.PoleZero.Enabled = r.B(setup, "PoleZero", false);

    {
        const char* sec = "DC Analysis Setup";
        TDCSweepAnalysis& a = s.DCSweep;
        a.PrimarySource = r.S(sec, "PrimarySource", "");
        a.PrimaryStart = r.F(sec, "PrimaryStart", 0);
        a.PrimaryStop = r.F(sec, "PrimaryStop", 0);
        a.PrimaryStep = r.F(sec, "PrimaryStep", 0);
        a.EnableSecondary = r.B(sec, "EnableSecondary", false);
        a.SecondarySource = r.S(sec, "SecondarySource", "");
        a.SecondaryStart = r.F(sec, "SecondaryStart", 0);
        a.SecondaryStop = r.F(sec, "SecondaryStop", 0);
        a.SecondaryStep = r.F(sec, "SecondaryStep", 0);
    }
    {
        const char* sec = "AC Analysis Setup";
        TACAnalysis& a = s.AC;
        a.SweepType = SweepFrom(r.S(sec, "SweepType", "LIN"));
        a.StartFrequency = r.F(sec, "StartFrequency", 1);
        a.StopFrequency = r.F(sec, "StopFrequency", 1000000);
        a.TestPoints = r.I(sec, "TestPoints", 100);
        // Only an exact "Z" selects Z; everything else means S.
        a.FreqDomain = r.S(sec, "FreqDomain", "S") == "Z" ? TFreqDomain::Z : TFreqDomain::S;
    }
    {
        const char* sec = "Transient Analysis Setup";
        TTransientAnalysis& a = s.Transient;
        a.DefaultCycles = r.I(sec, "DefaultCycles", 5);
        a.DefaultPointsPerCycle = r.I(sec, "DefaultPointsPerCycle", 50);
        if (a.AlwaysSetDefaults) {
            // With this switch on, the times and Fourier numbers stored in the file are not read.
            // The two frequencies passed are fixed at 1 MHz and do not come from NetlistInfo.
            a.ApplyDefaults(1e6, 1e6);
        } else {
            a.StartTime = r.F(sec, "StartTime", 0);
            a.StopTime = r.F(sec, "StopTime", 0);
            a.StepTime = r.F(sec, "StepTime", 0);
            a.MaxStepTime = r.F(sec, "MaxStepTime", 0);
            a.FourierFundFreq = r.F(sec, "FundamentalFrequency", 1);
            a.FourierNumHarmonics = r.I(sec, "Harmonics", 10);
        }
        // Read after the branch so that the file, or its default, decides these two flags in both
        // cases.
        a.FourierAnalysis = r.B(sec, "FourierAnalysis", false);
        a.UseInitialConditions = r.B(sec, "UseInitialConditions", false);
    }
    {
        const char* sec = "Transfer Function Setup";
        s.TransferFunction.Source = r.S(sec, "Source", "");
        // Node "0" is the ground node in SPICE, so a missing reference means ground.
        s.TransferFunction.Reference = r.S(sec, "Reference", "0");
    }
    {
        const char* sec = "Noise Setup";
        TNoiseAnalysis& a = s.Noise;
        a.Source = r.S(sec, "Source", "");
        a.Output = r.S(sec, "Output", "");
        a.Reference = r.S(sec, "Reference", "0");
        a.Start = r.F(sec, "Start", 0);
        a.Stop = r.F(sec, "Stop", 0);
        a.TestPoints = r.I(sec, "TestPoints", 0);
        a.PointsPerSummary = r.I(sec, "PointsPerSummary", 0);
        a.SweepType = SweepFrom(r.S(sec, "SweepType", "LIN"));
    }
    {
        const char* sec = "POP Analysis Setup";
        TPOPAnalysis& a = s.PeriodicOperatingPoint;
        a.TriggerCondition = r.S(sec, "TriggerCondition", "0_TO_1");
        a.MaxPeriod = r.F(sec, "MaxPeriod", 0.0001);
        a.ShowProgress = r.B(sec, "ShowProgress", false);
        a.MaxIterations = r.I(sec, "MaxIterations", 20);
        a.Convergence = r.F(sec, "Convergence", 1e-14);
        a.UseTransientSnapshot = r.B(sec, "UseTransientSnapshot", false);
        a.OutputCycles = r.I(sec, "OutputCycles", 5);
        a.CyclesBeforeLaunch = r.I(sec, "CyclesBeforeLaunch", 5);
    }
    {
        const char* sec = "Parameter Sweep Setup";
        TParameterSweepAnalysis& a = s.ParameterSweep;
        a.Parameter1 = r.S(sec, "Parameter1", "");
        a.Start1 = r.F(sec, "Start1", 0);
        a.Stop1 = r.F(sec, "Stop1", 0);
        a.Step1 = r.F(sec, "Step1", 0);
        // A plain flag here, unlike the AC and noise sweep types, which are stored as words.
        a.SweepType1 = r.B(sec, "SweepType1", false);
        a.SecondaryEnabled = r.B(sec, "SecondaryEnabled", false);
        a.Parameter2 = r.S(sec, "Parameter2", "");
        a.Start2 = r.F(sec, "Start2", 0);
        a.Stop2 = r.F(sec, "Stop2", 0);
        a.Step2 = r.F(sec, "Step2", 0);
        a.SweepType2 = r.B(sec, "SweepType2", false);
    }
    {
        const char* sec = "Temperature Sweep Setup";
        s.TemperatureSweep.Start = r.F(sec, "Start", 0);
        s.TemperatureSweep.Stop = r.F(sec, "Stop", 0);
        s.TemperatureSweep.Step = r.F(sec, "Step", 0);
    }
    {
        const char* sec = "Monte Carlo Setup";
        TMonteCarloAnalysis& a = s.MonteCarlo;
        a.Seed = r.I(sec, "Seed", -1);
        const AnsiString d = r.S(sec, "DistributionType", "UNIFORM");
        // Exact words again: anything but "GAUSS" or "WORST" is taken as uniform.
        a.DistributionType = d == "GAUSS" ? TMCDistribution::Gauss
                             : d == "WORST" ? TMCDistribution::Worst
                                            : TMCDistribution::Uniform;
        a.NumberOfRuns = r.I(sec, "NumberOfRuns", 5);
        // The tolerances are fetched as text because ParseTolerancePercent does the conversion; an
        // absent key is parsed as "10".
        a.ResistorTolerance = double(ParseTolerancePercent(r.S(sec, "ResistorTolerance", "10")));
        a.InductorTolerance = double(ParseTolerancePercent(r.S(sec, "InductorTolerance", "10")));
        a.TransistorTolerance = double(ParseTolerancePercent(r.S(sec, "TransistorTolerance", "10")));
        a.CapacitorTolerance = double(ParseTolerancePercent(r.S(sec, "CapacitorTolerance", "10")));
        a.DCSourceTolerance = double(ParseTolerancePercent(r.S(sec, "DCSourceTolerance", "10")));
        a.DigitalTpTolerance = double(ParseTolerancePercent(r.S(sec, "DigitalTpTolerance", "10")));
        // The loop below only appends, so without this a second load would double the list. Like
        // the variables, it ends at the first absent or empty number.
        a.SpecificTol.clear();
        for (int i = 0;; ++i) {
            const AnsiString t = r.S(sec, "SpecificTol" + std::to_string(i), "");
            if (t.empty()) break;
            a.SpecificTol.push_back(t);
        }
    }
    {
        const char* sec = "Pole Zero Setup";
        TPoleZeroAnalysis& a = s.PoleZero;
        // The old file numbers the nodes, and the order matters: 1 and 2 are the input and its
        // reference, 3 and 4 the output and its reference.
        a.InputNode = r.S(sec, "Node1", "");
        a.InputReference = r.S(sec, "Node2", "");
        a.OutputNode = r.S(sec, "Node3", "");
        a.OutputReference = r.S(sec, "Node4", "");
        // An absent key compares unequal to "VOL" and therefore gives Cur; an absent AnalType
        // likewise gives PZ.
        a.TfType = r.S(sec, "TfType", "") == "VOL" ? TPZTfType::Vol : TPZTfType::Cur;
        const AnsiString t = r.S(sec, "AnalType", "");
        a.AnalType = t == "POL" ? TPZAnalType::Pol : t == "ZER" ? TPZAnalType::Zer : TPZAnalType::PZ;
    }
    s.KeepLastSetup = r.B("SimView Setup", "KeepLastSetup", true);
    s.Options.LoadFromIni(file);
}

}  // namespace

void IniSetFileName(const AnsiString& fileName) { gIniFileName = fileName; }
AnsiString IniGetFileName() { return gIniFileName; }

AnsiString IniReadString(const AnsiString& section, const AnsiString& key, const AnsiString& def) {
    // Without a file the default is returned whole; with one it passes through the reader and is
    // cut to 256 characters.
    if (gIniFileName.empty()) return def;
    return WithIni([&](TCustomIniFile& ini) { return TIniReader{ini}.S(section.c_str(), key, def); });
}

int32_t IniReadInteger(const AnsiString& section, const AnsiString& key, int32_t def) {
    if (gIniFileName.empty()) return def;
    return WithIni([&](TCustomIniFile& ini) { return TIniReader{ini}.I(section.c_str(), Cut(key, 255), def); });
}

uint8_t IniReadByte(const AnsiString& section, const AnsiString& key, uint8_t def) {
    // Keeps the low eight bits instead of falling back to the default: a stored 300 gives 44 and
    // -1 gives 255.
    return static_cast<uint8_t>(IniReadInteger(section, key, def) & 0xFF);
}

double IniReadFloat(const AnsiString& section, const AnsiString& key, double def) {
    if (gIniFileName.empty()) return def;
    return WithIni([&](TCustomIniFile& ini) { return TIniReader{ini}.F(section.c_str(), Cut(key, 255), def); });
}

bool IniReadBool(const AnsiString& section, const AnsiString& key, bool def) {
    if (gIniFileName.empty()) return def;
    return WithIni([&](TCustomIniFile& ini) { return TIniReader{ini}.B(section.c_str(), Cut(key, 255), def); });
}

bool IniDeleteKey(const AnsiString& section, const AnsiString& key) {
    if (gIniFileName.empty()) return false;
    try {
        return WithIni([&](TCustomIniFile& ini) {
            ini.DeleteKey(Cut(section, 255), Cut(key, 255));
            // True means that nothing was thrown; it does not tell whether the key existed.
            return true;
        });
    } catch (...) {
        return false;
    }
}

bool IniWriteString(const AnsiString& section, const AnsiString& key, const AnsiString& value) {
    if (gIniFileName.empty()) return false;
    // Failures to open or write arrive as exceptions and are turned into false, so callers need
    // only test the result. The typed writers below all pass through here and share this
    // behaviour.
    try {
        return WithIni([&](TCustomIniFile& ini) {
            ini.WriteString(Cut(section, 255), Cut(key, 255), value);
            return true;
        });
    } catch (...) {
        return false;
    }
}

bool IniWriteInteger(const AnsiString& section, const AnsiString& key, int32_t value) {
    return IniWriteString(section, key, std::to_string(value));
}

bool IniWriteBool(const AnsiString& section, const AnsiString& key, bool value) {
    // IniReadBool looks for "TRUE" after upper-casing, so both words read back as they were
    // written.
    return IniWriteString(section, key, value ? "True" : "False");
}

bool IniWriteFloat(const AnsiString& section, const AnsiString& key, double value) {
    return IniWriteString(section, key, FormatSimFloatFull(value));
}

void TBaseQelSimNetlistSettings::LoadFromOldConfig(const AnsiString& fileName) {
    // WithIni opens whatever gIniFileName names, so the old file is put there for the length of
    // the read. The caller's file name must return on both ways out, or later ini calls would go
    // to the project's ".cfg".
    const AnsiString previous = gIniFileName;
    gIniFileName = fileName;
    try {
        WithIni([&](TCustomIniFile& ini) { ReadOldConfig(*this, ini); });
    } catch (...) {
        gIniFileName = previous;
        // Passed on after the name is restored. Fields read up to then keep their new values, and
        // OldCfgLoaded is not set.
        throw;
    }
    gIniFileName = previous;
    // Reached only after a complete read. SaveToParameterString writes this flag out, which is how
    // the older file comes to be read only once.
    OldCfgLoaded = true;
}
