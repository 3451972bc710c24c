/*
 * Checks that simulation settings survive each of their text forms and that the SPICE control text
 * built from them is exact. Most tests fill one settings object, save it to a parameter string, a
 * string list or an ini file, load that into a fresh object and compare both the fields and the
 * text saved again. The ini routines work on one current file name shared by the whole process, so
 * tests that set it clear it again before they end. The recorded message boxes are shared in the
 * same way and are cleared before use.
 */
#include <gtest/gtest.h>

#include "Rt_Param.h"
#include "SimSettings.h"

namespace {

TEST(SimSettingsTest, NewObjectSavesHeaderAndNoOptionalKeys) {
    TBaseQelSimNetlistSettings s;
    AnsiString text = s.SaveToParameterString();
    // Searching backwards from position 0 can match only at position 0, so a result of 0 means the
    // text starts with this prefix. The key order is therefore checked too.
    EXPECT_EQ(text.rfind("Record=QelSimNetlistView|SheetsToNetlist=1|NetlistType=1|AnalysesDataSavedIndex=2|"
                         "SimView_KeepLastSetup=True|DC_Analysis=False|",
                         0),
              0u)
        << text;
    // An empty signal list and an unset OldCfgLoaded flag leave no key behind, not even one with
    // an empty value.
    EXPECT_EQ(text.find("Variable"), AnsiString::npos);
    EXPECT_EQ(text.find("OldCfgLoaded"), AnsiString::npos);
    // The bars on both sides pin the whole key and value, so TRAN_StopTime=5E-6 can't match a
    // longer number.
    EXPECT_NE(text.find("|TRAN_Analysis=True|"), AnsiString::npos);
    EXPECT_NE(text.find("|TRAN_StopTime=5E-6|"), AnsiString::npos);
}

TEST(SimSettingsTest, SaveAndLoadRestoreEverythingToFourDigits) {
    TBaseQelSimNetlistSettings a;
    // The blank name in the middle is dropped on the way: three entries go in, two come out, and
    // their order stays.
    a.Variables = {"out", "", "Q1[ib]"};
    a.AnalysesDataSavedIndex = 4;
    a.KeepLastSetup = false;
    // This must be off. With the flag on, a load puts the default times in place of the stored
    // ones and the stop time below would come back as 5e-6.
    a.Transient.AlwaysSetDefaults = false;
    // The parameter string keeps four significant digits, so 1.23456e-6 comes back as 1.235e-6.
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
    // A global parameter with an empty value is kept, unlike a blank entry in the signal or
    // tolerance lists.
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
    // Text fields left unset on the saving side must come back empty and not as some placeholder.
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
    // The second object holds rounded numbers and shorter lists, yet saves the same text. Rounding
    // and dropping blanks happen once and don't drift with further saves.
    EXPECT_EQ(b.SaveToParameterString(), a.SaveToParameterString());
}

TEST(SimSettingsTest, AlwaysSetDefaultsLoadsTheOneMegahertzTimes) {
    TBaseQelSimNetlistSettings s;
    // With the flag on, the times 1 and 0.1 in the string give way to 5e-6 and 2e-8. At 1 MHz that
    // is five periods of 1e-6 with 50 steps in each.
    ASSERT_TRUE(s.LoadFromParameterString(
        "Record=QelSimNetlistView|TRAN_AlwaysSetDefaults=True|TRAN_StopTime=1|TRAN_StepTime=0.1|TRAN_Analysis=False"));
    // The flag covers the times but not the switch: TRAN_Analysis=False is still taken from the
    // string.
    EXPECT_FALSE(s.Transient.Enabled);
    EXPECT_DOUBLE_EQ(s.Transient.StopTime, 5e-6);
    EXPECT_DOUBLE_EQ(s.Transient.StepTime, 2e-8);
    // The same object is loaded again with the flag off, so now the times in the string count. A
    // decimal comma is read like a point: 0,1 gives 0.1.
    ASSERT_TRUE(s.LoadFromParameterString(
        "Record=QelSimNetlistView|TRAN_AlwaysSetDefaults=False|TRAN_StopTime=1|TRAN_StepTime=0,1"));
    EXPECT_DOUBLE_EQ(s.Transient.StopTime, 1);
    EXPECT_DOUBLE_EQ(s.Transient.StepTime, 0.1);
}

TEST(SimSettingsTest, OtherRecordsAndBadValues) {
    TBaseQelSimNetlistSettings s;
    AnsiString before = s.SaveToParameterString();
    // A string of another record kind, or with no Record key at all, is no error. The load returns
    // true and changes nothing, which the comparison of saved texts shows.
    EXPECT_TRUE(s.LoadFromParameterString("Record=Other|TRAN_Analysis=False|AC_Analysis=True"));
    EXPECT_TRUE(s.LoadFromParameterString("TRAN_Analysis=False"));
    EXPECT_EQ(s.SaveToParameterString(), before);

    // A value that converts neither way stops the load; what came before stays.
    EXPECT_FALSE(s.LoadFromParameterString(
        "Record=QelSimNetlistView|SheetsToNetlist=3|AC_Analysis=True|AC_StartFrequency=fast|AC_TestPoints=7"));
    EXPECT_EQ(s.LastError, "Error loading simulation setup parameters");
    EXPECT_EQ(s.SheetsToNetlist, 3);
    EXPECT_TRUE(s.AC.Enabled);
    // AC_TestPoints=7 stands after the bad frequency and is not reached, so the default of 100
    // remains.
    EXPECT_EQ(s.AC.TestPoints, 100);

    // A non-numeric integer keeps the field.
    EXPECT_TRUE(s.LoadFromParameterString("Record=QelSimNetlistView|NetlistType=x|MonteCarlo_Seed=1.5"));
    EXPECT_EQ(s.NetlistType, 1);
    // 1.5 is not cut down to 1. Text that isn't a whole number leaves the seed at -1, and the load
    // still returns true, unlike the bad real number above.
    EXPECT_EQ(s.MonteCarlo.Seed, -1);
}

TEST(SimSettingsTest, ValuesCannotInjectKeys) {
    TBaseQelSimNetlistSettings a;
    // The bar separates keys and the equals sign ends a key name, so both must be encoded inside
    // values. Written raw, this value would add a TRAN_Analysis=False key and switch the transient
    // analysis off on load.
    a.GlobalParameters = {{"P", "1|TRAN_Analysis=False"}};
    a.Noise.Source = "a=b|c";
    TBaseQelSimNetlistSettings b;
    ASSERT_TRUE(b.LoadFromParameterString(a.SaveToParameterString()));
    // Transient analysis is on by default, so it stays true only if the text inside the value was
    // not read as a key.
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
    s.WriteSpiceControl(2, lines);
    // The whole list is compared, so the order counts: options, analyses, control block, then the
    // global parameters. The .TRAN numbers are step, stop, start and largest step.
    EXPECT_EQ(lines, (TSimLines{"", ".OPTION KeepLastSetup=False", ".OPTIONS IGNORE_UNITS", "*Selected Circuit Analyses:",
                                ".TRAN 2E-8 5E-6 0 2E-8", ".CONTROL", ".ENDC", "", "*Global Parameters:",
                                ".PARAM RVAL=1k"}));

    s.AC.Enabled = true;
    // Q1[ib] is a device current and gets an @ in front when plotted. Repeated names are not
    // merged, which lets the four equal long names fill up the line.
    s.Variables = {"out", "Q1[ib]", "n0123456789", "n0123456789", "n0123456789", "n0123456789", "last"};
    lines.clear();
    // The width is tested after a signal is added. With a space each, the first two take 6 and 10
    // characters and a long name 14, so three long names give 58 and the line goes on. The fourth
    // is still put on it, and only the next signal starts a new line.
    s.WritePlotLines("AC", lines);
    // The signals pass 60 characters with the fourth long name (72).
    EXPECT_EQ(lines, (TSimLines{"*PLOT AC -1 1 A=out A=@Q1[ib] A=n0123456789 A=n0123456789 A=n0123456789 A=n0123456789",
                                "*PLOT AC -1 1 A=last"}));
    // With no signals chosen, the plot lines fall back on the netlist's nodes and take just the
    // first one, so vout does not appear.
    s.Variables.clear();
    s.NetlistInfo.Nodes = {"vin", "vout"};
    // The list still holds the two plot lines from above, but the control text replaces them:
    // entry 0 is already the new AC line. One plot line follows for each of the enabled AC, TRAN
    // and OP analyses.
    s.WriteSpiceControl(0, lines);
    EXPECT_EQ(lines.at(0), "*PLOT AC -1 1 A=vin");
    EXPECT_EQ(lines.at(1), "*PLOT TRAN -1 1 A=vin");
    EXPECT_EQ(lines.at(2), "*PLOT OP -1 1 A=vin");
    EXPECT_EQ(lines.at(3), "");

    std::vector<AnsiString> errors;
    // An empty section name leaves out the " in ..." part of the message.
    s.AddError(&errors, "bad", "");
    s.AddError(&errors, "worse", "Noise");
    EXPECT_EQ(errors, (std::vector<AnsiString>{"Error: bad", "Error: worse in Noise"}));
}

}  // namespace

#include "IniFiles.h"

namespace {

TEST(SimSettingsIniTest, AnalysesWriteTheirSections) {
    TMemIniFile ini("");
    // Three old tolerance keys are put in first, to show that saving a shorter list also deletes
    // the numbered keys it no longer needs. Left behind, they would mix old tolerances with the
    // new ones.
    ini.WriteString("Monte Carlo Setup", "SpecificTol0", "old0");
    ini.WriteString("Monte Carlo Setup", "SpecificTol1", "old1");
    ini.WriteString("Monte Carlo Setup", "SpecificTol2", "old2");
    TBaseQelSimNetlistSettings s;
    s.Noise.SweepType = TSweepType::Oct;
    // The ini form keeps all nine digits, where the parameter string would round to four.
    s.Transient.StopTime = 1.23456789e-6;
    // The blank entry is skipped and the numbering closes up, so the tolerance at index 1 is
    // written as SpecificTol0.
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
    // Tolerances are held as fractions and written here as percentages: 0.1 becomes 10%.
    EXPECT_EQ(ini.ReadString("Monte Carlo Setup", "ResistorTolerance", ""), "10%");
    EXPECT_EQ(ini.ReadString("Monte Carlo Setup", "SpecificTol0", ""), "R1 5%");
    EXPECT_FALSE(ini.ValueExists("Monte Carlo Setup", "SpecificTol1"));
    EXPECT_FALSE(ini.ValueExists("Monte Carlo Setup", "SpecificTol2"));
    // Secondary keys only when the secondary sweep is on.
    EXPECT_FALSE(ini.ValueExists("DC Analysis Setup", "SecondarySource"));
    // The secondary source was held in the object all along. Turning the sweep on is enough for a
    // second save to write it.
    s.DCSweep.EnableSecondary = true;
    s.SaveToIni(ini);
    EXPECT_EQ(ini.ReadString("DC Analysis Setup", "SecondarySource", ""), "V2");
}

}  // namespace

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Classes.h"
#include "WinMessageBox.h"

namespace {

// Writes a file under the temp folder and returns its path; the caller removes it. The process id
// in the name keeps parallel runs apart, and binary mode keeps the \r\n line ends as given. The
// stream is a temporary that closes at the end of its statement, so the file is complete before
// the path is returned.
std::string TempFile(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("simsettings_" + std::to_string(::getpid()) + "_" + name)).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(SimSettingsPersistenceTest, OptionKeysTravelWithTheString) {
    TBaseQelSimNetlistSettings a;
    a.Options.SetOptionValue("IGNORE_UNITS", "NO");
    a.Options.SetOptionValue("RELTOL", "0.0025");
    a.Options.Method = TSpiceMethod::Gear3;
    const AnsiString text = a.SaveToParameterString();
    // The option keys follow the analyses and come before the globals.
    EXPECT_LT(text.find("|MonteCarlo_Analysis="), text.find("|OPTION_Method=Gear 3|")) << text;
    // Option values travel in engineering form with four digits: 0.0025 is stored as 2.500m. The
    // SPICE line further down prints the same number as 0.0025.
    EXPECT_NE(text.find("|OPTION_RELTOL=2.500m"), AnsiString::npos) << text;

    TBaseQelSimNetlistSettings b;
    ASSERT_TRUE(b.LoadFromParameterString(text));
    TSimLines lines;
    b.WriteSpiceControl(2, lines);
    // Variant 2 writes IGNORE_UNITS by default, so its absence shows that the NO came across in
    // the string.
    for (const AnsiString& l : lines) EXPECT_EQ(l.find("IGNORE_UNITS"), AnsiString::npos) << l;
    b.WriteSpiceControl(0, lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), ".OPTIONS RELTOL=0.0025 METHOD=GEAR MAXORD=3"), lines.end());
    EXPECT_EQ(b.SaveToParameterString(), text);

    // Reset with the defaults.
    b.SetDefaults();
    // Setting the defaults resets the options as well, so IGNORE_UNITS is back to YES and its line
    // returns.
    b.WriteSpiceControl(2, lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), ".OPTIONS IGNORE_UNITS"), lines.end());
}

// Settings of many global parameters and plotted signals make a parameter
// string far longer than any fixed buffer (1 KB, 64 KB, 128 KB): every part
// of it is written and read back.
TEST(SimSettingsPersistenceTest, AnOverSizeParameterStringTravelsWhole) {
    TBaseQelSimNetlistSettings a;
    a.Transient.Enabled = true;
    for (int i = 0; i < 3000; ++i)
        a.GlobalParameters.push_back({"P" + std::to_string(i), std::string(60, char('a' + i % 26)) + std::to_string(i)});
    for (int i = 0; i < 400; ++i) a.Variables.push_back("V(net_" + std::to_string(i) + ")");
    const AnsiString text = a.SaveToParameterString();
    // The 3000 values have at least 61 characters each, 183000 in all, and the keys and names lift
    // the text past 200000.
    ASSERT_GT(text.size(), 200000u);
    EXPECT_NE(text.find("|ParamName2999=P2999|"), AnsiString::npos);
    EXPECT_NE(text.find("|Variable399="), AnsiString::npos);

    TBaseQelSimNetlistSettings b;
    ASSERT_TRUE(b.LoadFromParameterString(text));
    ASSERT_EQ(b.GlobalParameters.size(), 3000u);
    // 2999 % 26 is 9, so the last value is sixty times the letter j followed by 2999.
    EXPECT_EQ(b.GlobalParameters.back().Value, std::string(60, char('a' + 2999 % 26)) + "2999");
    ASSERT_EQ(b.Variables.size(), 400u);
    EXPECT_EQ(b.Variables.back(), "V(net_399)");
    EXPECT_EQ(b.SaveToParameterString(), text);

    TStringList lines;
    a.SaveToStrings(lines);
    TBaseQelSimNetlistSettings c;
    c.LoadFromStrings(lines);
    EXPECT_EQ(c.SaveToParameterString(), text);
}

TEST(SimSettingsPersistenceTest, StringsCarryRecordLinesOnly) {
    TBaseQelSimNetlistSettings a;
    a.AC.Enabled = true;
    TStringList saved;
    a.SaveToStrings(saved);
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved[0], a.SaveToParameterString());

    TStringList lines;
    lines.Add("AC_Analysis=False");  // no record: skipped
    lines.Add(saved[0]);
    // A later record changes only the keys it names. NetlistType becomes 4 while the AC switch
    // from the record before stays on.
    lines.Add("Record=QelSimNetlistView|NetlistType=4");
    TBaseQelSimNetlistSettings b;
    b.LoadFromStrings(lines);
    EXPECT_TRUE(b.AC.Enabled);
    EXPECT_EQ(b.NetlistType, 4);
}

TEST(SimSettingsPersistenceTest, ErrorsWithoutAListOrHostGoToAMessageBox) {
    ClearShownMessageBoxes();
    TBaseQelSimNetlistSettings s;
    // With no list to take the message and no host set, it goes to a message box, which the test
    // build records instead of waiting for a user.
    s.AddError(nullptr, "Stop time missing", "Transient Analysis");
    EXPECT_FALSE(s.LoadFromParameterString("Record=QelSimNetlistView|TRAN_AlwaysSetDefaults=False|TRAN_StopTime=soon"));
    const std::vector<ShownMessageBox> shown = ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.caption, "Error");
    EXPECT_EQ(shown[0].request.text, "Error: Stop time missing in Transient Analysis");
    // The load failure is shown as it stands in LastError, without the "Error: " that AddError
    // puts in front.
    EXPECT_EQ(shown[1].request.text, "Error loading simulation setup parameters");
}

TEST(SimSettingsPersistenceTest, OlderConfigFile) {
    const std::string cfg = TempFile("old.cfg",
                                     "[Analog Options]\r\nAnalysesDataSavedIndex=7\r\nMINBREAK=10\r\nMETHOD=GEAR 5\r\n"
                                     "[Probe Setup]\r\nVariable0=out\r\nVariable1=in\r\nVariable3=lost\r\n"
                                     "[Analyses Setup]\r\nACAnalysis=true\r\nTransientAnalysis=False\r\n"
                                     "AlwaysSetTransientDefaults=False\r\n"
                                     "[Transient Analysis Setup]\r\nStopTime=0,001\r\nHarmonics=many\r\n"
                                     "[AC Analysis Setup]\r\nSweepType=dec\r\nFreqDomain=Z\r\n"
                                     "[Monte Carlo Setup]\r\nDistributionType=WORST\r\nSpecificTol0=R1 1%\r\n"
                                     "[Pole Zero Setup]\r\nAnalType=ZER\r\n");
    TBaseQelSimNetlistSettings s;
    // The value 3 is set first to tell two outcomes apart: an index out of range keeps the present
    // value and does not fall back to the default of 2.
    s.AnalysesDataSavedIndex = 3;
    IniSetFileName("other.ini");
    s.LoadFromOldConfig(cfg);
    // The old file is read without disturbing the current ini file name, which must be the same
    // afterwards.
    EXPECT_EQ(IniGetFileName(), "other.ini");
    IniSetFileName("");
    EXPECT_TRUE(s.OldCfgLoaded);
    EXPECT_EQ(s.AnalysesDataSavedIndex, 3);  // 7 is out of range
    EXPECT_EQ(s.Options.Find("MINBREAK")->Value, "10");
    EXPECT_EQ(s.Options.Method, TSpiceMethod::Gear5);
    // Numbered keys are read from 0 up to the first gap. Variable2 is absent, so Variable3 is not
    // reached.
    EXPECT_EQ(s.Variables, (std::vector<AnsiString>{"out", "in"}));
    EXPECT_TRUE(s.AC.Enabled);
    EXPECT_EQ(s.AC.SweepType, TSweepType::Lin);  // choices are exact
    EXPECT_EQ(s.AC.FreqDomain, TFreqDomain::Z);
    EXPECT_EQ(s.AC.StopFrequency, 1e6);
    EXPECT_FALSE(s.Transient.Enabled);
    // The decimal comma in 0,001 is accepted, and the value stands because the file also turns the
    // default times off.
    EXPECT_DOUBLE_EQ(s.Transient.StopTime, 0.001);
    EXPECT_EQ(s.Transient.FourierNumHarmonics, 10);  // not a number: the default
    EXPECT_TRUE(s.OperatingPoint.Enabled);
    EXPECT_EQ(s.MonteCarlo.DistributionType, TMCDistribution::Worst);
    EXPECT_EQ(s.MonteCarlo.SpecificTol, (std::vector<AnsiString>{"R1 1%"}));
    EXPECT_DOUBLE_EQ(s.MonteCarlo.ResistorTolerance, 0.1);
    EXPECT_EQ(s.PoleZero.TfType, TPZTfType::Cur);  // no TfType key
    EXPECT_EQ(s.PoleZero.AnalType, TPZAnalType::Zer);
    // The optional OldCfgLoaded key appears in the string once an old file has been loaded; a new
    // object leaves it out.
    EXPECT_NE(s.SaveToParameterString().find("|OldCfgLoaded=True"), AnsiString::npos);
    std::remove(cfg.c_str());
}

TEST(SimSettingsPersistenceTest, IniRoutinesOnTheCurrentFile) {
    const std::string file = TempFile("routines.ini", "[S]\r\nN=12\r\nBad=twelve\r\nEmpty=\r\nF=1,5\r\nB=xtruex\r\n");
    // This needs the current file name to be empty at the start, which is why the other tests
    // clear it when they finish.
    EXPECT_FALSE(IniWriteString("S", "K", "v"));  // no file yet
    IniSetFileName(file);
    // Each row gives what a key reads as integer, real and flag, with the defaults -1, -1.0 and
    // true. Text that isn't a number gives the default, but 1,5 is a real with a decimal comma.
    // For flags, an empty or absent key gives the default, 12 and twelve read as false, and xtruex
    // reads as true.
    const struct {
        const char* key;
        int32_t integer;
        double real;
        bool flag;
    } cases[] = {
        {"N", 12, 12.0, false}, {"Bad", -1, -1.0, false}, {"Empty", -1, -1.0, true},
        {"Absent", -1, -1.0, true}, {"F", -1, 1.5, false}, {"B", -1, -1.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniReadInteger("S", c.key, -1), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(IniReadFloat("S", c.key, -1.0), c.real) << c.key;
        EXPECT_EQ(IniReadBool("S", c.key, true), c.flag) << c.key;
    }
    EXPECT_EQ(IniReadByte("S", "N", 0), 12);
    EXPECT_TRUE(IniWriteFloat("S", "W", 1e-14));
    EXPECT_TRUE(IniWriteBool("S", "Y", true));
    EXPECT_TRUE(IniWriteInteger("S", "Z", -3));
    EXPECT_EQ(IniReadString("S", "W", ""), "1E-14");
    // The default is false here, so true can only come from the file.
    EXPECT_TRUE(IniReadBool("S", "Y", false));
    EXPECT_EQ(IniReadInteger("S", "Z", 0), -3);
    EXPECT_TRUE(IniDeleteKey("S", "Z"));
    EXPECT_EQ(IniReadString("S", "Z", "gone"), "gone");
    // The name is cleared before the file is deleted, so that no later ini call in this process
    // writes to the path again.
    IniSetFileName("");
    std::remove(file.c_str());
}

}  // namespace
