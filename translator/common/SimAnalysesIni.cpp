// The ini form of the analyses: flags as "True"/"False", reals in the
// four-digit form unless written in full.
#include <string>

#include "IniFiles.h"
#include "SimAnalyses.h"
#include "SpiceUtils.h"

namespace {

// Section shared by all the analyses: each SaveToIni puts its on/off flag here under its own key
// and keeps its remaining values in a section of its own.
const char kSetup[] = "Analyses Setup";

// Like the other helpers it goes through WriteString, so the exact spelling stored is decided here
// and not by the ini class.
void WB(TCustomIniFile& ini, const char* sec, const char* key, bool v) { ini.WriteString(sec, key, v ? "True" : "False"); }
void WI(TCustomIniFile& ini, const char* sec, const char* key, int32_t v) { ini.WriteString(sec, key, std::to_string(v)); }
// Rounds to four significant digits, so 123456 is stored as "1.235E5" and the exact value cannot
// be read back. Use WF where that loss matters.
void WR(TCustomIniFile& ini, const char* sec, const char* key, double v) { ini.WriteString(sec, key, FormatSimFloat(v)); }
// Keeps up to 15 significant digits: 1.23456E-6 survives here, while WR would store 1.235E-6.
void WF(TCustomIniFile& ini, const char* sec, const char* key, double v) { ini.WriteString(sec, key, FormatSimFloatFull(v)); }
void WS(TCustomIniFile& ini, const char* sec, const char* key, const AnsiString& v) { ini.WriteString(sec, key, v); }

// LIN is the fallback for every value that is neither Oct nor Dec.
const char* Sweep(TSweepType t) { return t == TSweepType::Oct ? "OCT" : t == TSweepType::Dec ? "DEC" : "LIN"; }

}  // namespace

// The flag is all there is to save, so this analysis has no section of its own.
void TOperatingPointAnalysis::SaveToIni(TCustomIniFile& ini) const { WB(ini, kSetup, "OPAnalysis", Enabled); }

void TPOPAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "POP Analysis Setup";
    WB(ini, kSetup, "POPAnalysis", Enabled);
    WS(ini, s, "TriggerCondition", TriggerCondition);
    // Written in full, like Convergence below, so that a small value with many digits is not
    // rounded.
    WF(ini, s, "MaxPeriod", MaxPeriod);
    WB(ini, s, "ShowProgress", ShowProgress);
    WI(ini, s, "MaxIterations", MaxIterations);
    WF(ini, s, "Convergence", Convergence);
    WB(ini, s, "UseTransientSnapshot", UseTransientSnapshot);
    WI(ini, s, "OutputCycles", OutputCycles);
    WI(ini, s, "CyclesBeforeLaunch", CyclesBeforeLaunch);
}

void TTransientAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "Transient Analysis Setup";
    WB(ini, kSetup, "TransientAnalysis", Enabled);
    // Goes to the shared section although it belongs to this analysis; a reader has to look for it
    // there.
    WB(ini, kSetup, "AlwaysSetTransientDefaults", AlwaysSetDefaults);
    WI(ini, s, "DefaultCycles", DefaultCycles);
    WI(ini, s, "DefaultPointsPerCycle", DefaultPointsPerCycle);
    // The four times and the fundamental frequency use the full form. Rounding each one separately
    // to four digits could shift the steps against the range they are checked against.
    WF(ini, s, "StartTime", StartTime);
    WF(ini, s, "StopTime", StopTime);
    WF(ini, s, "StepTime", StepTime);
    WF(ini, s, "MaxStepTime", MaxStepTime);
    WF(ini, s, "FundamentalFrequency", FourierFundFreq);
    WI(ini, s, "Harmonics", FourierNumHarmonics);
    WB(ini, s, "FourierAnalysis", FourierAnalysis);
    WB(ini, s, "UseInitialConditions", UseInitialConditions);
}

void TACAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "AC Analysis Setup";
    WB(ini, kSetup, "ACAnalysis", Enabled);
    WS(ini, s, "SweepType", Sweep(SweepType));
    WR(ini, s, "StartFrequency", StartFrequency);
    WR(ini, s, "StopFrequency", StopFrequency);
    WI(ini, s, "TestPoints", TestPoints);
    // Anything other than Z is written as "S".
    WS(ini, s, "FreqDomain", FreqDomain == TFreqDomain::Z ? "Z" : "S");
}

void TNoiseAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "Noise Setup";
    WB(ini, kSetup, "NoiseAnalysis", Enabled);
    WS(ini, s, "Source", Source);
    WS(ini, s, "Output", Output);
    WS(ini, s, "Reference", Reference);
    WR(ini, s, "Start", Start);
    WR(ini, s, "Stop", Stop);
    WI(ini, s, "TestPoints", TestPoints);
    WI(ini, s, "PointsPerSummary", PointsPerSummary);
    WS(ini, s, "SweepType", Sweep(SweepType));
}

void TParameterSweepAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "Parameter Sweep Setup";
    WB(ini, kSetup, "ParamSweep", Enabled);
    WS(ini, s, "Parameter1", Parameter1);
    WR(ini, s, "Start1", Start1);
    WR(ini, s, "Stop1", Stop1);
    WR(ini, s, "Step1", Step1);
    WB(ini, s, "SweepType1", SweepType1);
    // The second variable is written below whether or not this flag is set, so switching it off
    // does not lose its values in the ini.
    WB(ini, s, "SecondaryEnabled", SecondaryEnabled);
    WS(ini, s, "Parameter2", Parameter2);
    WR(ini, s, "Start2", Start2);
    WR(ini, s, "Stop2", Stop2);
    WR(ini, s, "Step2", Step2);
    WB(ini, s, "SweepType2", SweepType2);
}

void TDCSweepAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "DC Analysis Setup";
    WB(ini, kSetup, "DCAnalysis", Enabled);
    WS(ini, s, "PrimarySource", PrimarySource);
    WR(ini, s, "PrimaryStart", PrimaryStart);
    WR(ini, s, "PrimaryStop", PrimaryStop);
    WR(ini, s, "PrimaryStep", PrimaryStep);
    WB(ini, s, "EnableSecondary", EnableSecondary);
    // The secondary keys are skipped, not deleted: if the ini object already holds them from an
    // earlier save, they stay. Readers must therefore go by EnableSecondary and not by the
    // presence of the keys.
    if (!EnableSecondary) return;
    WS(ini, s, "SecondarySource", SecondarySource);
    WR(ini, s, "SecondaryStart", SecondaryStart);
    WR(ini, s, "SecondaryStop", SecondaryStop);
    WR(ini, s, "SecondaryStep", SecondaryStep);
}

void TTemperatureSweepAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "Temperature Sweep Setup";
    WB(ini, kSetup, "TempSweep", Enabled);
    WR(ini, s, "Start", Start);
    WR(ini, s, "Stop", Stop);
    WR(ini, s, "Step", Step);
}

void TTransferFunctionAnalysis::SaveToIni(TCustomIniFile& ini) const {
    const char* s = "Transfer Function Setup";
    WB(ini, kSetup, "TransferFunction", Enabled);
    WS(ini, s, "Source", Source);
    WS(ini, s, "Reference", Reference);
}

void TPoleZeroAnalysis::SaveToIni(TCustomIniFile& ini) const {
    // Both tables are indexed directly by the enum number with no range test, so the fields must
    // hold declared values and the entries must stay in enum order.
    static const char* const tf[] = {"VOL", "CUR"};
    static const char* const an[] = {"POL", "ZER", "PZ"};
    const char* s = "Pole Zero Setup";
    WB(ini, kSetup, "PoleZero", Enabled);
    // The ini numbers the nodes: input, input reference, output, output reference. Swapping two of
    // these lines would exchange the nodes without any error.
    WS(ini, s, "Node1", InputNode);
    WS(ini, s, "Node2", InputReference);
    WS(ini, s, "Node3", OutputNode);
    WS(ini, s, "Node4", OutputReference);
    WS(ini, s, "TfType", tf[int(TfType)]);
    WS(ini, s, "AnalType", an[int(AnalType)]);
}

void TMonteCarloAnalysis::SaveToIni(TCustomIniFile& ini) const {
    // Indexed by the number of TMCDistribution, so the default Uniform, which is 2, gives
    // "UNIFORM".
    static const char* const dist[] = {"GAUSS", "WORST", "UNIFORM"};
    const char* s = "Monte Carlo Setup";
    WB(ini, kSetup, "MonteCarlo", Enabled);
    WI(ini, s, "Seed", Seed);
    WS(ini, s, "DistributionType", dist[int(DistributionType)]);
    WI(ini, s, "NumberOfRuns", NumberOfRuns);
    // The six tolerances are written as FormatTolerancePercent text, so a reader has to parse that
    // form and not a plain real.
    WS(ini, s, "ResistorTolerance", FormatTolerancePercent(ResistorTolerance));
    WS(ini, s, "InductorTolerance", FormatTolerancePercent(InductorTolerance));
    WS(ini, s, "TransistorTolerance", FormatTolerancePercent(TransistorTolerance));
    WS(ini, s, "CapacitorTolerance", FormatTolerancePercent(CapacitorTolerance));
    WS(ini, s, "DCSourceTolerance", FormatTolerancePercent(DCSourceTolerance));
    WS(ini, s, "DigitalTpTolerance", FormatTolerancePercent(DigitalTpTolerance));
    // The old lines go first, up to the first absent one.
    for (int i = 0;; ++i) {
        AnsiString key = "SpecificTol" + std::to_string(i);
        // The empty default makes an absent key and an empty one look the same, and either ends
        // the loop. With keys 0, 1 and 2 present the loop deletes those three and stops at 3.
        // Without this pass, saving two lines over three would leave the old SpecificTol2 behind
        // as if it were current.
        if (ini.ReadString(s, key, "").empty()) break;
        ini.DeleteKey(s, key);
    }
    // Numbered without gaps: readers stop at the first empty number.
    int index = 0;
    // The index advances only when a line is written, so the entries "R1", "" and "C1" become
    // SpecificTol0 = R1 and SpecificTol1 = C1. Using the position in the vector would leave a gap
    // at 1 and hide C1 from readers.
    for (const AnsiString& t : SpecificTol)
        if (!t.empty()) ini.WriteString(s, "SpecificTol" + std::to_string(index++), t);
}
