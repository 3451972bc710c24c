/*
 * Checks the table of SPICE options and the forms its values take: .OPTIONS lines for three
 * variants, parameter keys and the settings file. A value is brought to a standard text when it is
 * set, and comparing that text with the stored default decides whether the lines and the parameter
 * keys mention the option. The settings file gets the options whether changed or not. Tests
 * therefore call Reset first, since a new object has empty values, and then change single options
 * and read the result back. Lookups of global parameters and netlist names are covered as well.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "IniFiles.h"
#include "Rt_Param.h"
#include "SimSettings.h"
#include "SpiceOptions.h"
#include "SpiceUtils.h"

namespace {

// Starts from an empty list on each call, so the result holds the lines of one variant only.
std::vector<AnsiString> Lines(const TSpiceOptions& o, int variant) {
    std::vector<AnsiString> lines;
    o.WriteSpice(variant, lines);
    return lines;
}

TEST(SpiceOptionsTest, TheTableHasSixtyFourDistinctOptionsWithStoredDefaults) {
    TSpiceOptions o;
    std::set<AnsiString> names;
    for (const TSpiceOption& option : o.Options) {
        names.insert(option.Name);
        // A new object knows the defaults but has no values yet; Reset copies the defaults into
        // them.
        EXPECT_TRUE(option.Value.empty()) << option.Name;
        EXPECT_FALSE(option.Default.empty()) << option.Name;
        EXPECT_NE(option.Variants, 0) << option.Name;
    }
    // A set drops duplicates, so reaching the full count proves that the names are distinct.
    EXPECT_EQ(names.size(), size_t(TSpiceOptions::cOptionCount));
    EXPECT_EQ(o.Options.front().Name, "ABSTOL");
    EXPECT_EQ(o.Options.back().Name, "NEW_ANALYSIS");
    // Defaults are kept as text in the form values are stored in: reals with four digits and a
    // scale letter, such as 1.000p, and integers plain, such as 5000. Since the comparison with a
    // value is by text, the form matters as much as the number.
    const struct {
        const char* name;
        const char* stored;
        int kind;
    } cases[] = {
        {"ABSTOL", "1.000p", 1}, {"TEMP", "27.00", 6},    {"ITL5", "5000", 5}, {"SIMWARN", "-1", 11},
        {"MINBREAK", "0", 3},    {"PIVREL", "1.000m", 9}, {"ACCT", "NO", 7},   {"IGNORE_UNITS", "YES", 12},
        {"DEFL", "100.0", 1},    {"MAX_TOPOLOGY", "1024", 5},
    };
    for (const auto& c : cases) {
        const TSpiceOption* option = o.Find(c.name);
        ASSERT_NE(option, nullptr) << c.name;
        EXPECT_EQ(option->Default, c.stored) << c.name;
        EXPECT_EQ(option->Kind, c.kind) << c.name;
    }
    o.Reset();
    // Names are found whatever their case.
    EXPECT_EQ(o.Find("abstol")->Value, "1.000p");
    EXPECT_EQ(o.SpiceRefNode, "GND");
    EXPECT_DOUBLE_EQ(o.DVCC, 5.0);
    EXPECT_DOUBLE_EQ(o.DVDD, 15.0);
}

TEST(SpiceOptionsTest, OptionsLinesByVariant) {
    // One change to a reset set of options and the lines expected for variants 0, 1 and 2.
    struct Case {
        const char* what;
        void (*change)(TSpiceOptions&);
        std::vector<AnsiString> v0, v1, v2;
    };
    // IGNORE_UNITS is YES by default but written for variant 2 only, so it appears there until it
    // is set to NO. Flags are written as bare names, and a flag counts as off only if its text is
    // exactly NO, hence the line for the lower-case no. ABSTOL set to 1p is stored as 1.000p,
    // equals its default and gives no line. Names not in the table are ignored.
    const Case cases[] = {
        {"reset", [](TSpiceOptions&) {}, {}, {}, {".OPTIONS IGNORE_UNITS"}},
        {"gear 3", [](TSpiceOptions& o) { o.Method = TSpiceMethod::Gear3; },
         {".OPTIONS METHOD=GEAR MAXORD=3"}, {".OPTIONS METHOD=GEAR MAXORD=3"},
         {".OPTIONS IGNORE_UNITS METHOD=GEAR MAXORD=3"}},
        {"acct in lower case", [](TSpiceOptions& o) { o.SetOptionValue("acct", "YES"); },
         {".OPTIONS ACCT"}, {".OPTIONS ACCT"}, {".OPTIONS IGNORE_UNITS"}},
        {"ignore units off", [](TSpiceOptions& o) { o.SetOptionValue("IGNORE_UNITS", "NO"); }, {}, {}, {}},
        {"lower-case no differs", [](TSpiceOptions& o) { o.SetOptionValue("LIST", "no"); },
         {".OPTIONS LIST"}, {}, {".OPTIONS IGNORE_UNITS"}},
        {"selector", [](TSpiceOptions& o) { o.SetOptionValue("TPMNTYMX", "1"); },
         {".OPTIONS TPMNTYMX=1"}, {}, {".OPTIONS IGNORE_UNITS"}},
        {"same as default", [](TSpiceOptions& o) { o.SetOptionValue("ABSTOL", "1p"); }, {}, {},
         {".OPTIONS IGNORE_UNITS"}},
        {"reals in four digits", [](TSpiceOptions& o) {
             // Reals are rounded to four significant digits, 0.0123456 to 0.01235, and blanks
             // around a number are removed. The line follows the table order, not the order of the
             // calls.
             o.SetOptionValue("RELTOL", "0.0123456");
             o.SetOptionValue("ITL1", " 250 ");
         },
         {".OPTIONS ITL1=250 RELTOL=0.01235"}, {".OPTIONS ITL1=250 RELTOL=0.01235"}, {".OPTIONS IGNORE_UNITS"}},
        // The break time's default is kept in integer form; a zero set later is
        // in engineering form, differs from it and is written.
        {"break time zero", [](TSpiceOptions& o) { o.SetOptionValue("MINBREAK", "0"); },
         {".OPTIONS MINBREAK=0"}, {".OPTIONS MINBREAK=0"}, {".OPTIONS IGNORE_UNITS"}},
        {"unknown name", [](TSpiceOptions& o) { o.SetOptionValue("NOSUCH", "1"); }, {}, {}, {".OPTIONS IGNORE_UNITS"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own object so that no change leaks into the next.
        TSpiceOptions o;
        o.Reset();
        c.change(o);
        EXPECT_EQ(Lines(o, 0), c.v0) << c.what;
        EXPECT_EQ(Lines(o, 1), c.v1) << c.what;
        EXPECT_EQ(Lines(o, 2), c.v2) << c.what;
    }
    TSpiceOptions o;
    o.Reset();
    o.SetOptionValue("MINBREAK", "0");
    // The stored text is 0.000 while the default is 0, so equal numbers still count as different
    // here.
    EXPECT_EQ(o.Find("MINBREAK")->Value, "0.000");
}

TEST(SpiceOptionsTest, LongOptionsWrapAfterTheItemPassingSeventyCharacters) {
    TSpiceOptions o;
    o.Reset();
    for (const char* name : {"ACCT", "AUTOPARTIAL", "BADMOS3", "CONVLIMIT", "KEEPOPINFO", "LIST", "NOOPALTER",
                             "OPTS", "TRYTOCOMPACT"})
        o.SetOptionValue(name, "YES");
    // Set last but written first, because the line follows the table.
    o.SetOptionValue("ABSTOL", "2p");
    o.SetOptionValue("GMIN", "3p");
    o.Method = TSpiceMethod::Gear6;
    const std::vector<AnsiString> lines = Lines(o, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], ".OPTIONS ABSTOL=2E-12 ACCT AUTOPARTIAL BADMOS3 CONVLIMIT GMIN=3E-12 KEEPOPINFO");
    // The length is tested after an item is added. Up to GMIN=3E-12 the line has 67 characters, so
    // KEEPOPINFO still goes on it and makes 78; the next item opens a new .OPTIONS line. A line
    // can therefore be longer than 70 by most of one item.
    EXPECT_GT(lines[0].size(), 70u);
    EXPECT_LE(lines[0].size() - AnsiString(" KEEPOPINFO").size(), 70u);
    // The method comes after the options of the table and is subject to the same wrapping.
    EXPECT_EQ(lines[1], ".OPTIONS LIST NOOPALTER OPTS TRYTOCOMPACT METHOD=GEAR MAXORD=6");
}

TEST(SpiceOptionsTest, ParameterKeysAndIniForm) {
    TSpiceOptions o;
    o.Reset();
    TParameterList p;
    o.SaveToParameters(p);
    // A reset set writes only its four header keys.
    EXPECT_EQ(p.GetState_ToString(), "OPTION_Method=Trapezoidal|OPTION_DVCC=5.000|OPTION_DVDD=15.00|OPTION_SpiceRefNode=GND");

    o.Method = TSpiceMethod::Gear2;
    // The node name holds both separators of the parameter string, so it comes back whole only if
    // the value is encoded.
    o.SpiceRefNode = "0|X=1";
    o.SetOptionValue("IGNORE_UNITS", "NO");
    o.SetOptionValue("MINBREAK", "0");
    o.SetOptionValue("ITL4", "80");
    TParameterList q;
    o.SaveToParameters(q);
    const AnsiString text = q.GetState_ToString();
    EXPECT_NE(text.find("|OPTION_ITL4=80|"), AnsiString::npos) << text;
    EXPECT_NE(text.find("|OPTION_MINBREAK=0.000|"), AnsiString::npos) << text;
    EXPECT_NE(text.find("|OPTION_IGNORE_UNITS=NO"), AnsiString::npos) << text;
    // Options equal to their default are left out. The reading side is reset first, so it already
    // holds the defaults for the missing keys.
    EXPECT_EQ(text.find("OPTION_ABSTOL"), AnsiString::npos) << text;

    TSpiceOptions back;
    back.Reset();
    TParameterList r;
    r.SetState_FromString(text);
    back.LoadFromParameters(r);
    EXPECT_EQ(back.Method, TSpiceMethod::Gear2);
    EXPECT_EQ(back.SpiceRefNode, "0|X=1");
    EXPECT_EQ(back.Find("ITL4")->Value, "80");
    EXPECT_EQ(back.Find("MINBREAK")->Value, "0.000");
    // Both halves matter: IGNORE_UNITS is gone because NO was read back, and the method is there.
    EXPECT_EQ(Lines(back, 2), (std::vector<AnsiString>{".OPTIONS METHOD=GEAR MAXORD=2"}));

    TMemIniFile ini("");
    // The method name is matched without regard to case.
    ini.WriteString("Analog Options", "METHOD", "gear 4");
    ini.WriteString("Analog Options", "MINBREAK", "10");
    ini.WriteString("Analog Options", "RELTOL", "0.002");
    ini.WriteString("Analog Options", "DVCC", "3.3");
    TSpiceOptions fromIni;
    // No Reset comes before this load: keys missing from the file, such as ITL1 and DVDD, still
    // end up with their defaults.
    fromIni.LoadFromIni(ini);
    EXPECT_EQ(fromIni.Method, TSpiceMethod::Gear4);
    EXPECT_EQ(fromIni.Find("MINBREAK")->Value, "10");
    // Values from the file are brought to the stored form too, so 0.002 becomes 2.000m.
    EXPECT_EQ(fromIni.Find("RELTOL")->Value, "2.000m");
    EXPECT_EQ(fromIni.Find("ITL1")->Value, "100");
    EXPECT_DOUBLE_EQ(fromIni.DVCC, 3.3);
    EXPECT_DOUBLE_EQ(fromIni.DVDD, 15.0);
    EXPECT_EQ(fromIni.SpiceRefNode, "GND");
}

TEST(GlobalParametersTest, TheLaterOfTwoNamesIsFoundAndACopyReplacesTheTarget) {
    TGlobalParameterList list;
    list.Add("GAIN", "2");
    list.Add("rval", "1k");
    list.Add("Gain", "3");
    ASSERT_NE(list.FindByName("gain"), nullptr);
    // Lookup ignores case and the last match wins, so a later Gain hides the earlier GAIN without
    // removing it.
    EXPECT_EQ(list.FindByName("gain")->Value, "3");
    EXPECT_EQ(list.FindByName("none"), nullptr);
    TGlobalParameterList target{{"OLD", "1"}};
    // Copying empties the target first: OLD is gone and the size is 3, not 4.
    list.CopyTo(target);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[0].Name, "GAIN");
    std::vector<AnsiString> lines;
    target.WriteSpice(5, lines);
    // Both entries for the gain are written, in list order and with their own spelling, although a
    // lookup finds only the later one.
    EXPECT_EQ(lines, (std::vector<AnsiString>{".PARAM GAIN=2", ".PARAM rval=1k", ".PARAM Gain=3"}));

    TNetlistInfo info;
    info.Sources = {"V1"};
    info.Nodes = {"out"};
    // Sources and nodes are separate lists, both searched without regard to case, so a name in one
    // is not found in the other.
    EXPECT_TRUE(info.IsSource("v1"));
    EXPECT_FALSE(info.IsSource("out"));
    EXPECT_TRUE(info.IsNode("OUT"));
    EXPECT_FALSE(info.IsNode("V1"));
}

// The settings file gets every option of the table, set or not, after the
// method, the digital supplies and the reference node; it reads back whole.
TEST(SpiceOptionsTest, TheSettingsFileGetsEveryOptionInTableOrderAndReadsBack) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("spiceoptions_" + std::to_string(::getpid()) + ".cfg")).string();
    // A leftover file would bring its own keys and order, and the test compares both.
    std::remove(file.c_str());
    TSpiceOptions o;
    o.Reset();
    o.Method = TSpiceMethod::Gear3;
    o.DVCC = 3.3;
    o.SpiceRefNode = "0";
    o.SetOptionValue("reltol", "0.002");
    o.SetOptionValue("ITL4", "80");
    o.SetOptionValue("LIST", "YES");
    o.SetOptionValue("NOSUCHOPTION", "1");
    // Writing needs a current settings file; without one it returns false.
    EXPECT_FALSE(o.WriteToIni()) << "no current settings file";
    const AnsiString previous = IniGetFileName();
    IniSetFileName(file);
    EXPECT_TRUE(o.WriteToIni());
    // The former name is put back at once, so the checks below and later tests don't work on this
    // file by accident.
    IniSetFileName(previous);

    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string cfg = text.str();
    std::vector<std::string> keys;
    std::istringstream lines(cfg);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '[') continue;
        // The file is read in binary, so each line still ends in \r. Cutting at the equals sign
        // drops it along with the value.
        keys.push_back(line.substr(0, line.find('=')));
    }
    ASSERT_EQ(keys.size(), size_t(4 + TSpiceOptions::cOptionCount)) << cfg;
    EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 4)),
              (std::vector<std::string>{"METHOD", "DVCC", "DVDD", "SpiceRefNode"}));
    // The four header keys come first, so option i of the table is key 4 + i.
    for (int i = 0; i < TSpiceOptions::cOptionCount; ++i) EXPECT_EQ(keys[4 + i], o.Options[i].Name) << i;
    EXPECT_EQ(cfg.rfind("[Analog Options]\r\nMETHOD=Gear 3\r\nDVCC=3.300\r\nDVDD=15.00\r\nSpiceRefNode=0\r\n"
                        "ABSTOL=1.000p\r\nACCT=NO\r\n", 0),
              0u)
        << cfg;
    // The line ends on both sides make sure that a whole line matches. The option was set as
    // reltol but is written under its table name.
    EXPECT_NE(cfg.find("\r\nRELTOL=2.000m\r\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("\r\nITL4=80\r\n"), std::string::npos) << cfg;
    EXPECT_NE(cfg.find("\r\nLIST=YES\r\n"), std::string::npos) << cfg;
    EXPECT_EQ(cfg.find("NOSUCHOPTION"), std::string::npos) << cfg;

    TIniFile ini(file);
    TSpiceOptions back;
    back.LoadFromIni(ini);
    EXPECT_EQ(back.Method, TSpiceMethod::Gear3);
    EXPECT_DOUBLE_EQ(back.DVCC, 3.3);
    EXPECT_EQ(back.SpiceRefNode, "0");
    // The same values (a real may come back in its other text form).
    for (int i = 0; i < TSpiceOptions::cOptionCount; ++i) {
        const TSpiceOption& written = o.Options[i];
        // Reals are compared as numbers, the rest as exact text.
        if (written.IsReal())
            EXPECT_EQ(ParseSpiceValue(back.Options[i].Value), ParseSpiceValue(written.Value)) << written.Name;
        else
            EXPECT_EQ(back.Options[i].Value, written.Value) << written.Name;
    }

    // Trapezoidal is written as the settings file names it.
    o.Method = TSpiceMethod::Trapezoidal;
    IniSetFileName(file);
    EXPECT_TRUE(o.WriteToIni());
    IniSetFileName(previous);
    // A new object reads the file again after the second write, so it sees the changed method.
    TIniFile again(file);
    EXPECT_EQ(again.ReadString("Analog Options", "METHOD", ""), "TRAPEZOIDAL");
    std::remove(file.c_str());
}

}  // namespace
