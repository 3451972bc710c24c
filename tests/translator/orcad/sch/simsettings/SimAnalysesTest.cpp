/*
 * Checks the SPICE lines that simulation analyses write and the problems they report about their
 * settings. A test builds its own settings object, changes fields of its analyses and of the
 * shared NetlistInfo, then asks one analysis to write or validate itself for a variant number. An
 * analysis answers only if it is enabled and the variant is one of its own; the lines can also
 * depend on the nodes, devices and frequencies in NetlistInfo. Validation adds to a list of errors
 * owned by the test, so the order of the calls fixes the order of the messages compared at the
 * end.
 */
#include <gtest/gtest.h>

#include "SimSettings.h"

namespace {

// Starts from an empty list on every call, so a test can change one setting and write the same
// analysis again without seeing earlier lines.
TSimLines Spice(TAnalysis& a, int variant) {
    TSimLines lines;
    a.WriteSpice(variant, lines);
    return lines;
}

// Plain notation holds from 0.0001 up to 9999, and an exponent is used outside that. Rounding may
// carry into a new power of ten: 99999 becomes 1E5, not 10E4. Trailing zeros are dropped, so 5e-6
// is just 5E-6.
TEST(SimAnalysesTest, NumberTextHasFourSignificantDigits) {
    const struct { double v; const char* text; } cases[] = {
        {5e-6, "5E-6"}, {2e-8, "2E-8"}, {0.001, "0.001"}, {1e6, "1E6"}, {12345, "1.235E4"},
        {0.1, "0.1"}, {0, "0"}, {9999, "9999"}, {0.0001, "0.0001"}, {0.00001234567, "1.235E-5"},
        {-2.5, "-2.5"}, {1.23456e-6, "1.235E-6"}, {99999, "1E5"}, {100, "100"},
        // The ends of the range: one power of ten alone would be out of it.
        {4.9406564584124654e-324, "4.941E-324"}, {1.7976931348623157e308, "1.798E308"}};
    for (const auto& c : cases) EXPECT_EQ(FormatSimFloat(c.v), c.text) << c.v;
}

// Point and comma are both accepted as the decimal separator and outer blanks are ignored. Text
// that is empty or only partly a number raises an error instead of giving zero.
TEST(SimAnalysesTest, FloatsReadWithEitherSeparatorElseRaise) {
    EXPECT_DOUBLE_EQ(StrToFloatEitherSeparator("1.5E-6"), 1.5e-6);
    EXPECT_DOUBLE_EQ(StrToFloatEitherSeparator(" 2,5 "), 2.5);
    EXPECT_THROW(StrToFloatEitherSeparator("abc"), ESimConvertError);
    EXPECT_THROW(StrToFloatEitherSeparator("1.2.3"), ESimConvertError);
    EXPECT_THROW(StrToFloatEitherSeparator(""), ESimConvertError);
}

TEST(SimAnalysesTest, DefaultsWriteOnlyTransientAndOperatingPoint) {
    TBaseQelSimNetlistSettings s;
    // Makes the transient analysis write its stored times instead of deriving them from the
    // netlist frequencies.
    s.Transient.AlwaysSetDefaults = false;
    std::vector<AnsiString> all;
    for (TAnalysis* a : s.Analyses()) {
        TSimLines l = Spice(*a, 0);
        all.insert(all.end(), l.begin(), l.end());
    }
    EXPECT_EQ(all, (TSimLines{".OP", ".TRAN 2E-8 5E-6 0 2E-8"}));
}

// Five periods of the lowest frequency give the stop time and a fiftieth of a period of the
// highest gives the step. The unset value -1 counts as 1 MHz: 5 / 1e6 = 5E-6 and 0.02 / 1e6 =
// 2E-8. With 1 kHz and 10 kHz they become 5 / 1e3 = 0.005 and 0.02 / 1e4 = 2E-6.
TEST(SimAnalysesTest, UnsetNetlistFrequenciesGiveOneMegahertzTimes) {
    TBaseQelSimNetlistSettings s;  // netlist frequencies are -1
    ASSERT_TRUE(s.Transient.AlwaysSetDefaults);
    EXPECT_EQ(Spice(s.Transient, 0), (TSimLines{".TRAN 2E-8 5E-6 0 2E-8"}));
    s.NetlistInfo.LowestFrequency = 1e3;
    s.NetlistInfo.HighestFrequency = 1e4;
    EXPECT_EQ(Spice(s.Transient, 0), (TSimLines{".TRAN 2E-6 0.005 0 2E-6"}));
}

TEST(SimAnalysesTest, VariantsAndDisabledAnalysesWriteNothing) {
    TBaseQelSimNetlistSettings s;
    // Everything is enabled, so an empty result further down can only come from the variant
    // number, until AC is switched off at the end.
    for (TAnalysis* a : s.Analyses()) a->Enabled = true;
    s.NetlistInfo.Nodes = {"a"};
    // The periodic operating point is silent for variant 0 and writes for variant 2; the three
    // sweeps below write for 0 and are silent for 1.
    EXPECT_TRUE(Spice(s.PeriodicOperatingPoint, 0).empty());
    EXPECT_EQ(Spice(s.PeriodicOperatingPoint, 2),
              (TSimLines{".POP TRIG_GATE={TRIG_GATE} TRIG_COND=0_TO_1 MAX_PERIOD=0.0001 CONVERGENCE=1E-14 "
                         "CYCLES_BEFORE_LAUNCH=5"}));
    for (TAnalysis* a : {static_cast<TAnalysis*>(&s.ParameterSweep), static_cast<TAnalysis*>(&s.TemperatureSweep),
                         static_cast<TAnalysis*>(&s.MonteCarlo)}) {
        EXPECT_FALSE(Spice(*a, 0).empty()) << a->GetName();
        EXPECT_TRUE(Spice(*a, 1).empty()) << a->GetName();
    }
    EXPECT_TRUE(Spice(s.OperatingPoint, 8).empty());
    s.AC.Enabled = false;
    EXPECT_TRUE(Spice(s.AC, 0).empty());
}

TEST(SimAnalysesTest, LinesOfEachKind) {
    TBaseQelSimNetlistSettings s;
    s.AC.Enabled = true;
    s.AC.FreqDomain = TFreqDomain::Z;
    s.AC.SweepType = TSweepType::Dec;
    EXPECT_EQ(Spice(s.AC, 0), (TSimLines{".AC DEC 100 1 1E6"}));
    // The frequency domain matters to variant 2 only: it adds the option line and sets bit 11 of
    // the variant flags. Variant 0 ignores the same setting.
    EXPECT_EQ(Spice(s.AC, 2), (TSimLines{".AC DEC 100 1 1E6", ".OPTIONS FREQ_DOMAIN=Z"}));
    EXPECT_EQ(s.AC.GetVariantFlags(2), 1u << 11);
    EXPECT_EQ(s.AC.GetVariantFlags(0), 0u);

    s.Noise.Enabled = true;
    s.Noise.Output = "out";
    s.Noise.Source = "V1";
    s.Noise.TestPoints = 10;
    s.Noise.Start = 1;
    s.Noise.Stop = 1e3;
    EXPECT_EQ(Spice(s.Noise, 0), (TSimLines{".NOISE V(out) V1 LIN 10 1 1000"}));
    // The optional parts appear only once set: the reference joins the output inside V(), and the
    // points per summary close the line.
    s.Noise.Reference = "n2";
    s.Noise.PointsPerSummary = 3;
    EXPECT_EQ(Spice(s.Noise, 0), (TSimLines{".NOISE V(out,n2) V1 LIN 10 1 1000 3"}));

    s.PoleZero.Enabled = true;
    // Node names that are not set are written as empty text, hence the double blanks.
    EXPECT_EQ(Spice(s.PoleZero, 0), (TSimLines{".PZ  0  0 VOL PZ"}));

    s.TransferFunction.Enabled = true;
    s.TransferFunction.Source = "V1";
    // One line is written for each node except ground, "0", which is skipped.
    s.NetlistInfo.Nodes = {"a", "0", "b"};
    EXPECT_EQ(Spice(s.TransferFunction, 0), (TSimLines{".TF V(a) V1", ".TF V(b) V1"}));

    s.ParameterSweep.Enabled = true;
    s.ParameterSweep.Parameter1 = "R1";
    s.ParameterSweep.Stop1 = 10;
    s.ParameterSweep.Step1 = 1;
    // Enabling the secondary sweep is not enough: it stays out of the line until Parameter2 has a
    // name. SweepType2 then adds the word "relative".
    s.ParameterSweep.SecondaryEnabled = true;
    EXPECT_EQ(Spice(s.ParameterSweep, 0), (TSimLines{"SWEEP R1 0 10 1"}));
    s.ParameterSweep.Parameter2 = "C1";
    s.ParameterSweep.SweepType2 = true;
    EXPECT_EQ(Spice(s.ParameterSweep, 0), (TSimLines{"SWEEP R1 0 10 1 C1 relative 0 0 0"}));

    s.DCSweep.Enabled = true;
    s.DCSweep.PrimarySource = "V1";
    s.DCSweep.PrimaryStop = 5;
    s.DCSweep.PrimaryStep = 0.5;
    EXPECT_EQ(Spice(s.DCSweep, 1), (TSimLines{".DC V1 0 5 0.5"}));
}

// Default tolerances go to C1, Q1 and R1 in that order, not in the order of the device list, and
// D1 gets none. The transistor is varied through its BF. A specific tolerance is written first and
// replaces the default of its device, so Q1 appears once; its missing [BF] is filled in and the
// extra blanks are dropped.
TEST(SimAnalysesTest, MonteCarloToleranceLines) {
    TBaseQelSimNetlistSettings s;
    s.MonteCarlo.Enabled = true;
    s.NetlistInfo.Devices = {"R1", "C1", "Q1", "D1"};
    EXPECT_EQ(Spice(s.MonteCarlo, 0),
              (TSimLines{"TOL C1 DEV=10% Uniform", "TOL Q1[BF] DEV=10% Uniform", "TOL R1 DEV=10% Uniform",
                         "MC 5 SEED=-1"}));
    s.MonteCarlo.SpecificTol = {"Q1   5%"};
    EXPECT_EQ(Spice(s.MonteCarlo, 0),
              (TSimLines{"TOL Q1[BF] 5%", "TOL C1 DEV=10% Uniform", "TOL R1 DEV=10% Uniform", "MC 5 SEED=-1"}));
}

TEST(SimAnalysesTest, FourierOutputsWrapAtEightyColumns) {
    TBaseQelSimNetlistSettings s;
    s.Transient.AlwaysSetDefaults = false;
    s.Transient.FourierAnalysis = true;
    EXPECT_EQ(Spice(s.Transient, 0).size(), 1u);  // no signals: no Fourier lines

    // Index 3 asks for all signals and needs no names, so the line can be written although the
    // node list is still empty. Index 2 below lists the signals one by one.
    s.AnalysesDataSavedIndex = 3;
    TSimLines all = Spice(s.Transient, 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], ".SET NFREQS=10");
    EXPECT_EQ(all[2], ".FOUR 1E6 ALL");

    s.AnalysesDataSavedIndex = 2;
    // Thirty names are enough to pass eighty columns more than once. NODE0 in the signal group
    // repeats node0 in another case.
    for (int i = 0; i < 30; ++i) s.NetlistInfo.Nodes.push_back("node" + std::to_string(i));
    s.NetlistInfo.SignalGroup1 = {"NODE0", "Q1[ib]"};
    TSimLines l = Spice(s.Transient, 0);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[2].rfind(".FOUR 1E6 ", 0), 0u);
    AnsiString joined;
    for (size_t i = 2; i < l.size(); ++i) {
        if (i > 2) {
            EXPECT_EQ(l[i].rfind("+ ", 0), 0u) << l[i];
        }
        // A line is closed only after a name has taken it to 80 columns or more, so it overshoots
        // by less than one short name. The last line may have any length.
        if (i + 1 < l.size()) {
            EXPECT_GE(l[i].size(), 80u);
            EXPECT_LT(l[i].size(), 90u);
        }
        joined += l[i];
    }
    // A device current from the signal group is written with a leading @.
    EXPECT_NE(joined.find("@Q1[ib]"), AnsiString::npos);
    // NODE0 and node0 are one signal
    size_t first = joined.find("node0 ");
    EXPECT_EQ(joined.find("ode0 ", first + 1), AnsiString::npos);
}

}  // namespace

namespace {

// Every failing call adds one message and a passing call adds none, so the five failures below
// match the five texts at the end, in order.
TEST(SimAnalysesValidateTest, FirstProblemIsReportedWithTheKindName) {
    TBaseQelSimNetlistSettings s;
    s.NetlistInfo.Sources = {"V1"};
    s.NetlistInfo.Nodes = {"out"};
    std::vector<AnsiString> errors;

    s.Transient.StopTime = -1;  // AlwaysSetDefaults: whatever the times
    EXPECT_TRUE(s.Transient.Validate(0, &errors));
    s.Transient.AlwaysSetDefaults = false;
    s.Transient.StopTime = 5e-6;
    s.Transient.StartTime = 0;  // zero passes
    EXPECT_TRUE(s.Transient.Validate(0, &errors));
    // A step of one second cannot fit into a stop time of 5e-6.
    s.Transient.StepTime = 1;
    EXPECT_FALSE(s.Transient.Validate(0, &errors));

    s.DCSweep.Enabled = true;
    // This special name is accepted although it is not in the list of sources. The sweep runs down
    // from 10 to 0, so a step of 1 would never arrive and only the negative step passes.
    s.DCSweep.PrimarySource = "option[temp]";
    s.DCSweep.PrimaryStart = 10;
    s.DCSweep.PrimaryStop = 0;
    s.DCSweep.PrimaryStep = 1;
    EXPECT_FALSE(s.DCSweep.Validate(0, &errors));
    s.DCSweep.PrimaryStep = -1;
    EXPECT_TRUE(s.DCSweep.Validate(0, &errors));

    s.Noise.Enabled = true;
    // Names are compared without regard to case: v1 finds V1, and OUT and out are both known but
    // are the same node, which is why the message asks for different nodes.
    s.Noise.Source = "v1";
    s.Noise.Output = "OUT";
    s.Noise.Reference = "out";
    EXPECT_FALSE(s.Noise.Validate(1, &errors));
    EXPECT_TRUE(s.Noise.Validate(2, &errors));  // not a variant of the noise analysis

    s.TemperatureSweep.Enabled = true;
    s.TemperatureSweep.Stop = 10;
    // The step of 20 is larger than the whole range up to 10.
    s.TemperatureSweep.Step = 20;
    EXPECT_FALSE(s.TemperatureSweep.Validate(0, &errors));

    s.PoleZero.Enabled = true;
    s.PoleZero.OutputNode = "nowhere";
    EXPECT_FALSE(s.PoleZero.Validate(0, &errors));

    EXPECT_EQ(errors, (std::vector<AnsiString>{
                          "Error: STEP time is too large in Transient/Fourier",
                          "Error: The PRIMARY STEP value must be less than zero in DC Transfer",
                          "Error: OUTPUT And REFERENCE nodes must be different in Noise",
                          "Error: STEP value is too large in Temperature Sweep",
                          "Error: Invalid Output Node specified in Pole-Zero"}));
}

}  // namespace

namespace {

TEST(SimAnalysesValidateTest, SweepVariablesAndToleranceDevices) {
    TBaseQelSimNetlistSettings s;
    s.NetlistInfo.Devices = {"R1", "U1A", "Q1"};
    s.GlobalParameters = {{"RVAL", "1k"}};
    // The bracketed part is dropped before the device is looked up. U1 itself is not in the list
    // but is found as U1A, and RVAL is no device at all but a global parameter.
    EXPECT_EQ(ResolveSweepVariable(s, "R1[R]"), "R1");
    EXPECT_EQ(ResolveSweepVariable(s, "U1[position]"), "U1A");
    EXPECT_EQ(ResolveSweepVariable(s, "RVAL"), "RVAL");

    std::vector<AnsiString> errors;
    s.ParameterSweep.Enabled = true;
    s.ParameterSweep.Parameter1 = "rval";
    s.ParameterSweep.Stop1 = 10;
    s.ParameterSweep.Step1 = 1;
    EXPECT_TRUE(s.ParameterSweep.Validate(0, &errors));
    s.ParameterSweep.SecondaryEnabled = true;
    // The primary is "rval", which differs only in case, so this is the same variable twice. C9
    // afterwards fails for another reason: it is neither a device nor a global parameter.
    s.ParameterSweep.Parameter2 = "RVAL";
    EXPECT_FALSE(s.ParameterSweep.Validate(0, &errors));
    s.ParameterSweep.Parameter2 = "C9";
    EXPECT_FALSE(s.ParameterSweep.Validate(0, &errors));

    s.MonteCarlo.Enabled = true;
    // R1 and Q1 exist, with or without a bracketed parameter. C9 and L3 do not, and one message
    // names both, without the [L].
    s.MonteCarlo.SpecificTol = {"R1 5%", "Q1[BF] 2%", "C9 1%", "L3[L] 1%"};
    EXPECT_FALSE(s.MonteCarlo.Validate(0, &errors));
    EXPECT_EQ(errors, (std::vector<AnsiString>{
                          "Error: PRIMARY And SECONDARY sweep variables must be different in Parameter Sweep",
                          "Error: Invalid or missing SECONDARY variable in Parameter Sweep",
                          "Error: Invalid SPECIFIC TOLERANCE for C9, L3 in Monte Carlo"}));
}

}  // namespace
