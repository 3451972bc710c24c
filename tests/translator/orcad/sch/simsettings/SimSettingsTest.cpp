#include <gtest/gtest.h>

#include "Rt_Param.h"
#include "SimSettings.h"

namespace {

TEST(SimSettingsTest, NewObjectSavesHeaderAndNoOptionalKeys) {
    TBaseQelSimNetlistSettings s;
    AnsiString text = s.SaveToParameterString();
    EXPECT_EQ(text.rfind("Record=QelSimNetlistView|SheetsToNetlist=1|NetlistType=1|AnalysesDataSavedIndex=2|"
                         "SimView_KeepLastSetup=True|DC_Analysis=False|",
                         0),
              0u)
        << text;
    EXPECT_EQ(text.find("Variable"), AnsiString::npos);
    EXPECT_EQ(text.find("OldCfgLoaded"), AnsiString::npos);
    EXPECT_NE(text.find("|TRAN_Analysis=True|"), AnsiString::npos);
    EXPECT_NE(text.find("|TRAN_StopTime=5E-6|"), AnsiString::npos);
}

TEST(SimSettingsTest, SaveAndLoadRestoreEverythingToFourDigits) {
    TBaseQelSimNetlistSettings a;
    a.Variables = {"out", "", "Q1[ib]"};
    a.AnalysesDataSavedIndex = 4;
    a.KeepLastSetup = false;
    a.Transient.AlwaysSetDefaults = false;
    a.Transient.StopTime = 1.23456e-6;
    a.Transient.FourierAnalysis = true;
    a.AC.Enabled = true;
    a.AC.SweepType = TSweepType::Oct;
    a.AC.FreqDomain = TFreqDomain::Z;
    a.Noise.SweepType = TSweepType::Oct;
    a.Noise.Source = "V1";
    a.DCSweep.PrimaryStep = 0.25;
    a.PoleZero.TfType = TPZTfType::Cur;
    a.PoleZero.AnalType = TPZAnalType::Zer;
    a.MonteCarlo.DistributionType = TMCDistribution::Worst;
    a.MonteCarlo.CapacitorTolerance = 0.05;
    a.MonteCarlo.SpecificTol = {"R1 1%", "", "C1 2%"};
    a.PeriodicOperatingPoint.MaxIterations = 7;
    a.GlobalParameters = {{"RVAL", "1k"}, {"EMPTY", ""}};

    TBaseQelSimNetlistSettings b;
    ASSERT_TRUE(b.LoadFromParameterString(a.SaveToParameterString()));
    EXPECT_EQ(b.Variables, (std::vector<AnsiString>{"out", "Q1[ib]"}));
    EXPECT_EQ(b.AnalysesDataSavedIndex, 4);
    EXPECT_FALSE(b.KeepLastSetup);
    EXPECT_FALSE(b.Transient.AlwaysSetDefaults);
    EXPECT_DOUBLE_EQ(b.Transient.StopTime, 1.235e-6);
    EXPECT_TRUE(b.Transient.FourierAnalysis);
    EXPECT_TRUE(b.AC.Enabled);
    EXPECT_EQ(b.AC.SweepType, TSweepType::Oct);
    EXPECT_EQ(b.AC.FreqDomain, TFreqDomain::Z);
    EXPECT_EQ(b.Noise.SweepType, TSweepType::Oct);
    EXPECT_EQ(b.Noise.Source, "V1");
    EXPECT_EQ(b.Noise.Output, "");
    EXPECT_EQ(b.DCSweep.PrimarySource, "");
    EXPECT_DOUBLE_EQ(b.DCSweep.PrimaryStep, 0.25);
    EXPECT_EQ(b.PoleZero.TfType, TPZTfType::Cur);
    EXPECT_EQ(b.PoleZero.AnalType, TPZAnalType::Zer);
    EXPECT_EQ(b.MonteCarlo.DistributionType, TMCDistribution::Worst);
    EXPECT_DOUBLE_EQ(b.MonteCarlo.CapacitorTolerance, 0.05);
    EXPECT_DOUBLE_EQ(b.MonteCarlo.ResistorTolerance, 0.1);
    EXPECT_EQ(b.MonteCarlo.SpecificTol, (std::vector<AnsiString>{"R1 1%", "C1 2%"}));
    EXPECT_EQ(b.PeriodicOperatingPoint.MaxIterations, 7);
    ASSERT_EQ(b.GlobalParameters.size(), 2u);
    EXPECT_EQ(b.GlobalParameters[0].Name, "RVAL");
    EXPECT_EQ(b.GlobalParameters[0].Value, "1k");
    EXPECT_EQ(b.GlobalParameters[1].Value, "");
    EXPECT_EQ(b.SaveToParameterString(), a.SaveToParameterString());
}

TEST(SimSettingsTest, AlwaysSetDefaultsLoadsTheOneMegahertzTimes) {
    TBaseQelSimNetlistSettings s;
    ASSERT_TRUE(s.LoadFromParameterString(
        "Record=QelSimNetlistView|TRAN_AlwaysSetDefaults=True|TRAN_StopTime=1|TRAN_StepTime=0.1|TRAN_Analysis=False"));
    EXPECT_FALSE(s.Transient.Enabled);
    EXPECT_DOUBLE_EQ(s.Transient.StopTime, 5e-6);
    EXPECT_DOUBLE_EQ(s.Transient.StepTime, 2e-8);
    ASSERT_TRUE(s.LoadFromParameterString(
        "Record=QelSimNetlistView|TRAN_AlwaysSetDefaults=False|TRAN_StopTime=1|TRAN_StepTime=0,1"));
    EXPECT_DOUBLE_EQ(s.Transient.StopTime, 1);
    EXPECT_DOUBLE_EQ(s.Transient.StepTime, 0.1);
}

TEST(SimSettingsTest, OtherRecordsAndBadValues) {
    TBaseQelSimNetlistSettings s;
    AnsiString before = s.SaveToParameterString();
    EXPECT_TRUE(s.LoadFromParameterString("Record=Other|TRAN_Analysis=False|AC_Analysis=True"));
    EXPECT_TRUE(s.LoadFromParameterString("TRAN_Analysis=False"));
    EXPECT_EQ(s.SaveToParameterString(), before);

    // A value that converts neither way stops the load; what came before stays.
    EXPECT_FALSE(s.LoadFromParameterString(
        "Record=QelSimNetlistView|SheetsToNetlist=3|AC_Analysis=True|AC_StartFrequency=fast|AC_TestPoints=7"));
    EXPECT_EQ(s.LastError, "Error loading simulation setup parameters");
    EXPECT_EQ(s.SheetsToNetlist, 3);
    EXPECT_TRUE(s.AC.Enabled);
    EXPECT_EQ(s.AC.TestPoints, 100);

    // A non-numeric integer keeps the field.
    EXPECT_TRUE(s.LoadFromParameterString("Record=QelSimNetlistView|NetlistType=x|MonteCarlo_Seed=1.5"));
    EXPECT_EQ(s.NetlistType, 1);
    EXPECT_EQ(s.MonteCarlo.Seed, -1);
}

TEST(SimSettingsTest, ValuesCannotInjectKeys) {
    TBaseQelSimNetlistSettings a;
    a.GlobalParameters = {{"P", "1|TRAN_Analysis=False"}};
    a.Noise.Source = "a=b|c";
    TBaseQelSimNetlistSettings b;
    ASSERT_TRUE(b.LoadFromParameterString(a.SaveToParameterString()));
    EXPECT_TRUE(b.Transient.Enabled);
    ASSERT_EQ(b.GlobalParameters.size(), 1u);
    EXPECT_EQ(b.GlobalParameters[0].Value, "1|TRAN_Analysis=False");
    EXPECT_EQ(b.Noise.Source, "a=b|c");
}

TEST(SimSettingsTest, ControlTextAndErrors) {
    TBaseQelSimNetlistSettings s;
    s.Transient.AlwaysSetDefaults = false;
    s.KeepLastSetup = false;
    s.MonteCarlo.Enabled = true;
    s.GlobalParameters = {{"RVAL", "1k"}};
    TSimLines lines;
    s.WriteSpice(2, lines);
    EXPECT_EQ(lines, (TSimLines{"", ".OPTION KeepLastSetup=False", "*Selected Circuit Analyses:",
                                ".TRAN 2E-8 5E-6 0 2E-8", ".CONTROL", ".ENDC", "", "*Global Parameters:",
                                ".PARAM RVAL=1k"}));

    s.AC.Enabled = true;
    s.Variables = {"out", "Q1[ib]", "n0123456789", "n0123456789", "n0123456789", "n0123456789", "last"};
    lines.clear();
    s.WritePlotLines("AC", lines);
    // The signals pass 60 characters with the fourth long name (72).
    EXPECT_EQ(lines, (TSimLines{"*PLOT AC -1 1 A=out A=@Q1[ib] A=n0123456789 A=n0123456789 A=n0123456789 A=n0123456789",
                                "*PLOT AC -1 1 A=last"}));
    s.Variables.clear();
    s.NetlistInfo.Nodes = {"vin", "vout"};
    s.WriteSpice(0, lines);
    EXPECT_EQ(lines.at(0), "*PLOT AC -1 1 A=vin");
    EXPECT_EQ(lines.at(1), "*PLOT TRAN -1 1 A=vin");
    EXPECT_EQ(lines.at(2), "*PLOT OP -1 1 A=vin");
    EXPECT_EQ(lines.at(3), "");

    std::vector<AnsiString> errors;
    s.AddError(&errors, "bad", "");
    s.AddError(&errors, "worse", "Noise");
    EXPECT_EQ(errors, (std::vector<AnsiString>{"Error: bad", "Error: worse in Noise"}));
}

}  // namespace

#include "IniFiles.h"

namespace {

TEST(SimSettingsIniTest, AnalysesWriteTheirSections) {
    TMemIniFile ini("");
    ini.WriteString("Monte Carlo Setup", "SpecificTol0", "old0");
    ini.WriteString("Monte Carlo Setup", "SpecificTol1", "old1");
    ini.WriteString("Monte Carlo Setup", "SpecificTol2", "old2");
    TBaseQelSimNetlistSettings s;
    s.Noise.SweepType = TSweepType::Oct;
    s.Transient.StopTime = 1.23456789e-6;
    s.MonteCarlo.SpecificTol = {"", "R1 5%"};
    s.DCSweep.SecondarySource = "V2";
    s.SaveToIni(ini);
    EXPECT_EQ(ini.ReadString("Analyses Setup", "TransientAnalysis", ""), "True");
    EXPECT_EQ(ini.ReadString("Analyses Setup", "AlwaysSetTransientDefaults", ""), "True");
    EXPECT_EQ(ini.ReadString("Analyses Setup", "ACAnalysis", ""), "False");
    EXPECT_EQ(ini.ReadString("Transient Analysis Setup", "StopTime", ""), "1.23456789E-6");
    EXPECT_EQ(ini.ReadString("AC Analysis Setup", "StopFrequency", ""), "1E6");
    EXPECT_EQ(ini.ReadString("Noise Setup", "SweepType", ""), "OCT");
    EXPECT_EQ(ini.ReadString("POP Analysis Setup", "Convergence", ""), "1E-14");
    EXPECT_EQ(ini.ReadString("Pole Zero Setup", "AnalType", ""), "PZ");
    EXPECT_EQ(ini.ReadString("Monte Carlo Setup", "DistributionType", ""), "UNIFORM");
    EXPECT_EQ(ini.ReadString("Monte Carlo Setup", "ResistorTolerance", ""), "10%");
    EXPECT_EQ(ini.ReadString("Monte Carlo Setup", "SpecificTol0", ""), "R1 5%");
    EXPECT_FALSE(ini.ValueExists("Monte Carlo Setup", "SpecificTol1"));
    EXPECT_FALSE(ini.ValueExists("Monte Carlo Setup", "SpecificTol2"));
    // Secondary keys only when the secondary sweep is on.
    EXPECT_FALSE(ini.ValueExists("DC Analysis Setup", "SecondarySource"));
    s.DCSweep.EnableSecondary = true;
    s.SaveToIni(ini);
    EXPECT_EQ(ini.ReadString("DC Analysis Setup", "SecondarySource", ""), "V2");
}

}  // namespace
