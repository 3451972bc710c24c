// The simulation profiles of a Capture project file becoming the host
// project's simulation settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "PSpiceProfileImport.h"
#include "PergolaTestHelper.h"
#include "RT_DocumentUtils.h"
#include "RT_ImportHostServices.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "WinMessageBox.h"
#include "RealData.h"

namespace {

namespace fs = std::filesystem;

// All simulation settings of a project are kept as one "|"-separated string, in this item of this
// option set.
const WideString kSet = u"QelSimNetlist";
const WideString kItem = u"OutputConfigurationParameter1";

// Holds an open host project for the import to write to. A test copies a fixture with Design, runs
// Import on it and compares the log lines, then reads the settings string with Stored and picks
// single values from it with Key.
class ProfileImport : public fwtest::HostFixture {
protected:
    void SetUp() override {
        fwtest::HostFixture::SetUp();
        // The host has to run before a workspace can be asked for, and the project file has to
        // exist before the workspace opens it.
        StartHost(false);
        projectFile_ = work_ + "Host.PrjPcb";
        ASSERT_TRUE(CreateEmptyFile(projectFile_, true));
        ComPtr<IWorkspace> workspace = Workspace();
        project_ = fwtest::Fetch<IProject>(
            [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(projectFile_), 1, p); });
        ASSERT_TRUE(project_);
    }
    void TearDown() override {
        // Lets go of the project first, so that the reference does not outlast the host that the
        // base class takes down.
        project_ = nullptr;
        fwtest::HostFixture::TearDown();
    }

    // Copies the fixture folder into the work folder; the design file there.
    std::string Design(const std::string& fixture) {
        const std::string folder = work_ + fixture + "/";
        fs::copy(std::string(QUORIN_FIXTURES_DIR) + "/orcad/profiles/" + fixture, folder, fs::copy_options::recursive);
        // Only the path matters to the import: it looks for design.opj beside the design, and
        // OptionFlagsAreTakenOrNamed passes a path at which no design file exists.
        return folder + "design.DSN";
    }
    // The import's log lines (its own section's).
    std::string Import(const std::string& design, const std::vector<TGlobalParameter>& globals = {}) {
        // The import must open one child section and write its lines there, so any line in the
        // outer section is a failure. The messages come back one to a line with their level in
        // front, such as "2 Importing simulation profile - tran".
        ComPtr<pgtest::TRecordingSection> log(new pgtest::TRecordingSection);
        TPSpiceSimulationProfileImportManager manager(design, log.get(), 10, nullptr, project_.get());
        for (const TGlobalParameter& g : globals) manager.AddGlobalParameter(g.Name, g.Value);
        manager.Import();
        EXPECT_TRUE(log->Lines.empty()) << log->All();
        EXPECT_EQ(log->Children.size(), 1u);
        // The expectation above does not stop the function, so an empty list has to be caught
        // before its first element is used.
        if (log->Children.empty()) return {};
        EXPECT_EQ(log->Children[0]->Name, "Importing PSpice Simulation Profiles");
        return log->Children[0]->All();
    }
    ComPtr<IProjectOptions> Set() {
        return fwtest::Fetch<IProjectOptions>([&](IProjectOptions*& o) { return project_->GetOptionSet(kSet, o); });
    }
    // The stored settings string; empty when the item is absent.
    std::string Stored() {
        ComPtr<IProjectOptions> set = Set();
        // A project without the option set gets its own answer, so that it cannot pass for one
        // whose item is absent or empty.
        if (!set) return "<no set>";
        int32_t count = 0;
        EXPECT_EQ(set->GetCount(count), S_OK);
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IProjectOption> o = fwtest::Fetch<IProjectOption>([&](IProjectOption*& p) { return set->GetItem(i, p); });
            WideString name, value;
            o->GetName(name);
            o->GetValue(value);
            // Compares the name only, so an item stored with empty text and no item at all both
            // read as an empty string.
            if (name == kItem) return WideToAnsi(value);
        }
        return {};
    }
    // Puts a settings string into the project before an import. The assertions leave only this
    // helper when they fail, not the test that called it.
    void Store(const std::string& text) {
        ComPtr<IProjectOptions> set = Set();
        ASSERT_TRUE(set);
        ASSERT_EQ(set->BeginAddItem(), S_OK);
        ASSERT_EQ(set->AddItem(kItem, AnsiToWide(text)), S_OK);
    }
    // "<absent>" stands for a key that is not in the string, which differs from a key with an
    // empty value.
    static std::string Key(const std::string& stored, const std::string& key) {
        AnsiString value;
        if (!GetParameterFromString(stored.c_str(), key, value)) return "<absent>";
        return value;
    }

    std::string projectFile_;
    ComPtr<IProject> project_;
};

TEST_F(ProfileImport, ATransientProfileBecomesTheProjectsSettings) {
    const std::string design = Design("transient");
    // The value of GAIN holds the "|" that separates settings, followed by text that looks like a
    // setting. It must neither switch the transient analysis off nor be cut when the string is
    // read back.
    const std::string log = Import(design, {{"RVAL", "4k7"}, {"GAIN", "2|TRAN_Analysis=False"}});
    const std::string folder = work_ + "transient/";
    EXPECT_EQ(log, "2 Processing Orcad Project file - " + folder + "design.opj\n"
                   "2 Importing simulation profile - tran\n"
                   "0 Simulator option WIDTH=\"132\" has no Quorin Designer option, not imported - tran\n");
    const std::string stored = Stored();
    EXPECT_EQ(Key(stored, "Record"), "QelSimNetlistView");
    EXPECT_EQ(Key(stored, "TRAN_Analysis"), "True");
    EXPECT_EQ(Key(stored, "TRAN_AlwaysSetDefaults"), "False");
    EXPECT_EQ(Key(stored, "TRAN_StopTime"), "1E-6");
    // No maximum step: a fiftieth of the stop time, and the step the same.
    EXPECT_EQ(Key(stored, "TRAN_MaxStepTime"), "2E-8");
    EXPECT_EQ(Key(stored, "TRAN_StepTime"), "2E-8");
    EXPECT_EQ(Key(stored, "TRAN_FourierFundFreq"), "1000");
    EXPECT_EQ(Key(stored, "TRAN_FourierNumHarmonics"), "10");
    // No stored string: the defaults without operating point and transient.
    EXPECT_EQ(Key(stored, "Op_Analysis"), "False");
    EXPECT_EQ(Key(stored, "AC_Analysis"), "False");
    // The options section: flags 1 and 4, and the applied named options.
    EXPECT_EQ(Key(stored, "OPTION_ACCT"), "YES");
    EXPECT_EQ(Key(stored, "OPTION_LIST"), "YES");
    EXPECT_EQ(Key(stored, "OPTION_RELTOL"), "2.000m");
    EXPECT_EQ(Key(stored, "OPTION_ITL4"), "80");
    // An option that is not applied leaves no key at all, rather than a key without a value.
    EXPECT_EQ(Key(stored, "OPTION_GMIN"), "<absent>");

    TBaseQelSimNetlistSettings back;
    // Reads the string back through the settings class, which shows that the separator inside GAIN
    // survives both directions.
    ASSERT_TRUE(back.LoadFromParameterString(stored));
    ASSERT_EQ(back.GlobalParameters.size(), 2u);
    EXPECT_EQ(back.GlobalParameters[1].Value, "2|TRAN_Analysis=False");
    EXPECT_TRUE(back.Transient.Enabled);
    EXPECT_FALSE(back.PoleZero.Enabled);
}

// What the profile does not mention stays as stored: AC and the operating point are still on
// beside the new transient. Global parameters are not merged; the passed list takes the place of
// the stored one, so OLD is gone.
TEST_F(ProfileImport, StoredSettingsAreTheStartAndGlobalsReplaceTheirs) {
    TBaseQelSimNetlistSettings before;
    before.AC.Enabled = true;
    before.OperatingPoint.Enabled = true;
    before.GlobalParameters = {{"OLD", "1"}};
    // Written by the settings class itself, so the import starts from a string in the form it
    // expects.
    Store(before.SaveToParameterString());
    Import(Design("transient"), {{"NEW", "2"}});
    TBaseQelSimNetlistSettings after;
    ASSERT_TRUE(after.LoadFromParameterString(Stored()));
    EXPECT_TRUE(after.AC.Enabled);
    EXPECT_TRUE(after.OperatingPoint.Enabled);
    EXPECT_TRUE(after.Transient.Enabled);
    ASSERT_EQ(after.GlobalParameters.size(), 1u);
    EXPECT_EQ(after.GlobalParameters[0].Name, "NEW");
    // The item was replaced, not added a second time.
    int32_t count = 0;
    // Stored returns the first item of that name and would not notice a second one, hence the
    // count.
    Set()->GetCount(count);
    EXPECT_EQ(count, 1);
}

// Each fixture is imported into the same project, and both the complete log and chosen settings
// are compared. If no project file loads or it lists no profiles, nothing is written. Once
// profiles are listed, settings are stored even when none of them can be read, and then the
// transient analysis is off.
TEST_F(ProfileImport, ProfileCases) {
    struct Case {
        const char* fixture;
        // The log lines after the fixture folder's path is written as "<dir>".
        const char* log;
        // Expected keys; none means the project keeps no settings.
        std::vector<std::pair<const char*, const char*>> keys;
    };
    // Level 0 marks what failed or was left out, 1 a section passed over and 2 progress.
    // "lower_case_root" does not load because the root's name is compared with its case. In
    // "two_transient" only the second profile counts, so its stop time of 0.002 is stored. In
    // "truncated_project" the path breaks off inside its quotes, and the opening quote stays in
    // the name that is looked up.
    const Case cases[] = {
        {"no_project_file", "0 Orcad Project file not found - <dir>design.opj\n", {}},
        {"lower_case_root",
         "2 Processing Orcad Project file - <dir>design.opj\n0 Failed to load Orcad Project file - <dir>design.opj\n", {}},
        {"no_profiles",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Orcad Project file contains no simulation profiles - <dir>design.opj\n",
         {}},
        {"unbalanced_parentheses",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Orcad Project file contains no simulation profiles - <dir>design.opj\n",
         {}},
        {"two_transient",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Cannot import multiple Transient profiles, profile ignored - first\n"
         "2 Importing simulation profile - second\n",
         {{"TRAN_StopTime", "0.002"}, {"TRAN_MaxStepTime", "1E-6"}}},
        // The profile with an unknown section is dropped without a word; the
        // AC profile with noise is the only analysis left on.
        {"foreign_section",
         "2 Processing Orcad Project file - <dir>design.opj\n2 Importing simulation profile - ac\n",
         {{"TRAN_Analysis", "False"}, {"Op_Analysis", "False"}, {"AC_Analysis", "True"}, {"AC_SweepType", "DEC"},
          {"AC_TestPoints", "101"}, {"AC_StopFrequency", "1E6"}, {"Noise_Analysis", "True"},
          {"Noise_Output", "V(out)"}, {"Noise_Source", "V1"}, {"Noise_TestPoints", "101"}}},
        {"nested_path",
         "2 Processing Orcad Project file - <dir>design.opj\n2 Importing simulation profile - nested\n",
         {{"TRAN_StopTime", "3E-6"}}},
        {"wrong_version",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Unrecognised simulation profile file version - <dir>tran.sim\n",
         {{"TRAN_Analysis", "False"}}},
        {"truncated_project",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Simulation profile file not found - <dir>\"tran\n",
         {{"TRAN_Analysis", "False"}}},
        {"profile_cut_in_a_section",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Could not read analysis 0 section of profile file - <dir>tran.sim\n",
         {{"TRAN_Analysis", "False"}}},
        {"non_numeric_token",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Could not read analysis 0 section of profile file - <dir>tran.sim\n",
         {{"TRAN_Analysis", "False"}}},
        // Sections of analyses this importer does not know (a later
        // simulator's) are passed over; the transient around them is read.
        {"later_version_sections",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "1 Analysis 16 section of profile file is not read - <dir>tran.sim\n"
         "1 Analysis 17 section of profile file is not read - <dir>tran.sim\n"
         "2 Importing simulation profile - later\n",
         {{"TRAN_Analysis", "True"}, {"TRAN_StopTime", "0.005"}, {"TRAN_StartTime", "0"}}},
        // Option flags past the three that name options (a later
        // simulator's flag 19 too) are named and not applied.
        {"option_flags",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "2 Importing simulation profile - flags\n"
         "0 Simulator option flags 2, 19 (ADVCONV) have no Quorin Designer option, not imported - flags\n",
         {{"TRAN_Analysis", "True"}, {"OPTION_ACCT", "YES"}, {"OPTION_OPTS", "YES"}, {"OPTION_LIST", "<absent>"},
          {"OPTION_RELTOL", "2.000m"}}},
        // The active profile's Monte Carlo section wins over the transient
        // holder's.
        {"secondary_analyses",
         "2 Processing Orcad Project file - <dir>design.opj\n"
         "0 Cannot import multiple Monte Carlo analyses, analysis setup ignored - tranmc\n"
         "2 Importing simulation profile - tranmc\n2 Importing simulation profile - acmc\n",
         {{"TRAN_Analysis", "True"}, {"AC_Analysis", "True"}, {"MonteCarlo_Analysis", "True"},
          {"MonteCarlo_NumberOfRuns", "9"}, {"MonteCarlo_Seed", "17"}, {"MonteCarlo_DistributionType", "WORST"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A fresh project item for each case.
        ComPtr<IProjectOptions> set = Set();
        ASSERT_TRUE(set);
        // Stored settings are the start of the next import, so without this the values of one case
        // would carry over into the following one.
        Store("");
        const std::string design = Design(c.fixture);
        std::string expected = c.log;
        const std::string dir = work_ + c.fixture + "/";
        // Replaces every "<dir>", five characters long, since many logs name the folder more than
        // once; the loop ends when none is left.
        for (size_t at; (at = expected.find("<dir>")) != std::string::npos;) expected.replace(at, 5, dir);
        EXPECT_EQ(Import(design), expected);
        const std::string stored = Stored();
        // The item then still holds the empty text stored before the import, and there are no keys
        // to look up.
        if (c.keys.empty()) {
            EXPECT_EQ(stored, "") << "the project must stay unchanged";
            continue;
        }
        TBaseQelSimNetlistSettings whole;
        // The string must also load as a whole, which checking single keys would not show.
        EXPECT_TRUE(whole.LoadFromParameterString(stored));
        for (const auto& [key, value] : c.keys) EXPECT_EQ(Key(stored, key), value) << key;
    }
}

// The options section of a transient profile: the flags the settings hold are set,
// every other flag that is set and every option text they cannot take is
// named in the log, later profiles' flags past the sixteenth included.
TEST_F(ProfileImport, OptionFlagsAreTakenOrNamed) {
    struct Case {
        const char* what;
        const char* flags;    // the flag line, after its first character
        const char* options;  // the option lines
        const char* log;      // the lines after "Importing simulation profile"
        std::vector<std::pair<const char*, const char*>> keys;
    };
    const char* const kNone = "<absent>";
    // Flags are counted from one: flag 1 gives ACCT, flag 4 LIST and flag 14 OPTS. Any number but
    // zero counts as set, so the 2 in place 16 and the 5 in place 19 are both named. Reading stops
    // at the first flag that is not a number: after "x9" in place 18 the 1 in place 19 is not
    // reported. Options without a counterpart are logged with their names in capitals and not in
    // file order, SOLVER before ADVCONV here, while the empty GMIN is dropped without a line.
    const Case cases[] = {
        {"the three flags the settings hold", "1 0 0 1 0 0 0 0 0 0 0 0 0 1 0 0", "", "",
         {{"OPTION_ACCT", "YES"}, {"OPTION_LIST", "YES"}, {"OPTION_OPTS", "YES"}}},
        {"no flag set", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "", "",
         {{"OPTION_ACCT", kNone}, {"OPTION_LIST", kNone}, {"OPTION_OPTS", kNone}}},
        {"flag 19 of a later profile", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0", "",
         "0 Simulator option flag 19 (ADVCONV) has no Quorin Designer option, not imported - flags\n",
         {{"OPTION_ACCT", kNone}}},
        {"flags of the sixteen that the settings do not hold", "1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 5", "",
         "0 Simulator option flags 2, 16, 19 (ADVCONV) have no Quorin Designer option, not imported - flags\n",
         {{"OPTION_ACCT", "YES"}, {"OPTION_LIST", kNone}}},
        {"a later flag that is not a number", "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 1 x9 1", "",
         "0 Simulator option flag 17 has no Quorin Designer option, not imported - flags\n"
         "0 Simulator option flags from flag 18 on are not numbers ('x9'), not imported - flags\n",
         {{"OPTION_LIST", "YES"}}},
        {"option texts kept, taken and of other names", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
         "  .ABSTOL \"2p\"\n  .NUMDGT \"8\"\n  .GMIN \"\"\n  .ADVCONV \"1\"\n  .solver \"1\"\n",
         "0 Simulator option NUMDGT=\"8\" has no Quorin Designer option, not imported - flags\n"
         "0 Simulator option SOLVER=\"1\" has no Quorin Designer option, not imported - flags\n"
         "0 Simulator option ADVCONV=\"1\" has no Quorin Designer option, not imported - flags\n",
         {{"OPTION_ABSTOL", "2.000p"}, {"OPTION_GMIN", kNone}}},
    };
    const std::string fixture = std::string(QUORIN_FIXTURES_DIR) + "/orcad/profiles/transient/design.opj";
    // Numbers the folders, so that each case has its own project file and profile.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("");
        const std::string folder = work_ + "flags" + std::to_string(n++) + "/";
        fs::create_directories(folder);
        // Only the project file comes from the fixture; the profile it points to is written beside
        // it as tran.sim.
        fs::copy_file(fixture, folder + "design.opj");
        // A small but complete profile: a header, a general section with the name used in the log,
        // a transient analysis with a stop time of 1us, and section 11 with the options. The
        // case's flags and option lines go into that last section, and the blank before the flags
        // is the first character of their line.
        fwtest::WriteFile(folder + "tran.sim", std::string("@OrCAD Simulation Server Version: 1.0\n"
                                                           "@Settings: 1 0\n@General:\nProfileName=flags\n@End\n"
                                                           "@Analysis: 0 1\n 0 0 0\n 0 \"1us\"\n 0 \"\"\n 0 \"0\"\n"
                                                           " 0 \"\"\n 0 \"\"\n 0 \"\"\n 0 \"10\"\n@End\n"
                                                           "@Analysis: 11 0\n ") +
                                                   c.flags + "\n" + c.options + "@End\n");
        // The options must not keep the transient profile from being imported, so the two progress
        // lines come first in every case.
        EXPECT_EQ(Import(folder + "design.DSN"), "2 Processing Orcad Project file - " + folder +
                                                      "design.opj\n2 Importing simulation profile - flags\n" + c.log);
        const std::string stored = Stored();
        for (const auto& [key, value] : c.keys) EXPECT_EQ(Key(stored, key), value) << key;
    }
}

// The profile itself can be read here, but the target project has no place for the result. The
// import reports that in the log with the project's path and does not throw.
TEST_F(ProfileImport, AProjectWithoutTheOptionSetIsNotWritten) {
    // A library package keeps no simulation settings.
    const std::string package = work_ + "Lib.LibPkg";
    ASSERT_TRUE(CreateEmptyFile(package, true));
    ComPtr<IWorkspace> workspace = Workspace();
    ComPtr<IProject> library = fwtest::Fetch<IProject>(
        [&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(package), 1, p); });
    ASSERT_TRUE(library);
    ComPtr<pgtest::TRecordingSection> log(new pgtest::TRecordingSection);
    // Made directly rather than through Import, which passes the fixture's own project.
    TPSpiceSimulationProfileImportManager manager(Design("transient"), log.get(), 10, nullptr, library.get());
    manager.Import();
    EXPECT_NE(log->All().find("0 Could not write profile information to project - " + package + "\n"),
              std::string::npos)
        << log->All();
}

TEST_F(ProfileImport, TheSavedProjectAndItsDumpCarryTheSettings) {
    Import(Design("transient"));
    // The import changes only the open project; the file on disk gets the settings with this save.
    SaveProject(project_.get(), true);
    const std::string saved = fwtest::ReadFile(projectFile_);
    EXPECT_NE(saved.find("\"optionSets\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("TRAN_Analysis=True"), std::string::npos);

    pgtest::Quorin quorin;
    // The dump starts from the saved file and not from the open project, so the settings must
    // survive being written and read again.
    const std::string dump = quorin.Dump(projectFile_);
    // The text also fixes the order: Record comes first in the settings string.
    EXPECT_NE(dump.find("Option QelSimNetlist OutputConfigurationParameter1 = Record=QelSimNetlistView|"),
              std::string::npos)
        << dump;
    // The bars on both sides make the match cover a whole setting, so a longer value such as 1E-60
    // would not pass for 1E-6.
    EXPECT_NE(dump.find("|TRAN_Analysis=True|"), std::string::npos) << dump;
    EXPECT_NE(dump.find("|TRAN_StopTime=1E-6|"), std::string::npos) << dump;
}

TEST_F(ProfileImport, SettingsErrorsGoToTheHostsMessageService) {
    // Message boxes shown earlier would otherwise make the last check fail.
    ClearShownMessageBoxes();
    TBaseQelSimNetlistSettings s;
    // The message joins the level, the text and the name of the analysis: "Error: ... in AC Small
    // Signal Analysis".
    s.AddError(nullptr, "Start frequency must be positive", "AC Small Signal Analysis");
    const std::vector<std::string> messages = HostMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Error: Start frequency must be positive in AC Small Signal Analysis"),
              messages.end());
    EXPECT_TRUE(ShownMessageBoxes().empty());
}

// Settings that belong to a project read its older ".cfg" once, in place
// of the string; a string that says so is read as it stands.
TEST_F(ProfileImport, TheProjectsOlderSettingsFileIsReadOnce) {
    // Ties the settings to a project, from which the older file's name follows: Host.PrjPcb gives
    // Host.cfg in the same folder.
    struct TOwner : TOutputSettingsOwner {
        IProject* project;
        IProject* GetProject() override { return project; }
    } owner;
    owner.project = project_.get();
    TBaseQelSimNetlistSettings s(&owner);
    EXPECT_EQ(s.GetOldConfigFileName(), work_ + "Host.cfg");
    EXPECT_FALSE(s.OldConfigExists());
    fwtest::WriteFile(work_ + "Host.cfg", "[Analyses Setup]\r\nDCAnalysis=True\r\n");
    ASSERT_TRUE(s.OldConfigExists());
    // The string asks for AC and the file for a DC sweep. Only the DC sweep is on afterwards, so
    // the file replaces the string and the two are not combined.
    ASSERT_TRUE(s.LoadFromParameterString("Record=QelSimNetlistView|AC_Analysis=True"));
    EXPECT_TRUE(s.OldCfgLoaded);
    EXPECT_TRUE(s.DCSweep.Enabled);
    EXPECT_FALSE(s.AC.Enabled);
    // Once read, the file is not read again: the saved string holds what it gave.
    const AnsiString saved = s.SaveToParameterString();
    // The file now says the opposite of what was saved. If it were read a second time, the DC
    // sweep would be off and AC on, which the checks below would show.
    fwtest::WriteFile(work_ + "Host.cfg", "[Analyses Setup]\r\nDCAnalysis=False\r\nACAnalysis=True\r\n");
    TBaseQelSimNetlistSettings again(&owner);
    ASSERT_TRUE(again.LoadFromParameterString(saved));
    EXPECT_TRUE(again.OldCfgLoaded);
    EXPECT_TRUE(again.DCSweep.Enabled);
    EXPECT_FALSE(again.AC.Enabled);
    // Without an owner there is no project, and so no older file to look for.
    TBaseQelSimNetlistSettings none;
    EXPECT_EQ(none.GetOldConfigFileName(), "");
}

TEST(OrcadProjectTest, TheTreeAndItsProfilePaths) {
    // The path is only a name here, since the text is passed in directly.
    TOrcadProject project("/p/design.opj");
    ASSERT_TRUE(project.LoadFromText(
        "(ExpressProject \"d\" (Folder \"PSpice Resources\" (Folder \"Simulation Profiles\"\r\n"
        "\t(File.PSpice.{09528990-3187-11D2-BC7B-00A0C90CBF91} \"C:\\sims\\a.sim\")\n"
        "  (File.PSpice.{09528990-3187-11D2-BC7B-00A0C90CBF91} \"\\\\server\\b.sim\")\n"
        "  (ActiveProfile \"C:\\sims\\a.sim\"))))"));
    EXPECT_EQ(project.Root->Name, "ExpressProject");
    // Values keep their quotes in the tree, while GetProfiles returns paths without them.
    EXPECT_EQ(project.Root->Values, (std::vector<AnsiString>{"\"d\""}));
    AnsiString active;
    std::vector<AnsiString> profiles;
    project.GetProfiles(active, profiles);
    // Paths with a drive or a server are taken as they stand.
    EXPECT_EQ(profiles, (std::vector<AnsiString>{"C:\\sims\\a.sim", "\\\\server\\b.sim"}));
    EXPECT_EQ(active, "C:\\sims\\a.sim");

    // The text must begin with "(" and the root's name, unquoted, in this exact case and ended by
    // a blank or a bracket. After that much is forgiving: the end of the text closes whatever is
    // still open, and anything after the root's closing bracket is ignored.
    const struct {
        const char* text;
        bool loads;
    } cases[] = {
        {"", false},
        {" (ExpressProject)", false},
        {"(ExpressProject", false},  // the name is not ended
        {"(ExpressProject ", true},  // the end of the file closes it
        {"(\"ExpressProject\" x)", false},
        {"(expressproject)", false},
        {"(ExpressProject (a (b (c", true},
        {"(ExpressProject))))(", true},
        {"(ExpressProject (\"a\" (\"b\" x", true},
        {"((((((((((((((((((((", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TOrcadProject("x.opj").LoadFromText(c.text), c.loads) << c.text;

    // A group with a quoted name makes no node and closes only itself.
    TOrcadProject quoted("/p/design.opj");
    // The quoted group "Allegro Netlist Directory" adds its name and its content to the values of
    // the folder around it. Its bracket closes only the group, so NoModify is still a child of the
    // first folder and the second folder is still a child of the root.
    ASSERT_TRUE(quoted.LoadFromText(
        "(ExpressProject (Folder \"Design Resources\" (\"Allegro Netlist Directory\" \"allegro\") (NoModify))\n"
        " (Folder \"PSpice Resources\" (Folder \"Simulation Profiles\"\n"
        "  (File.PSpice.{09528990-3187-11D2-BC7B-00A0C90CBF91} \"C:\\a.sim\"))))"));
    ASSERT_EQ(quoted.Root->Children.size(), 2u);
    const TOrcadFileField& design = *quoted.Root->Children[0];
    EXPECT_EQ(design.Values, (std::vector<AnsiString>{"\"Design Resources\"", "\"Allegro Netlist Directory\"",
                                                      "\"allegro\""}));
    ASSERT_EQ(design.Children.size(), 1u);
    EXPECT_EQ(design.Children[0]->Name, "NoModify");
    // The vector still holds the two paths from the first project; that one path is expected shows
    // that GetProfiles replaces the content and does not append to it.
    quoted.GetProfiles(active, profiles);
    EXPECT_EQ(profiles, (std::vector<AnsiString>{"C:\\a.sim"}));

    // Deep nesting is read without recursion.
    TOrcadProject deep("x.opj");
    std::string nested = "(ExpressProject ";
    // None of the 200000 groups is closed, so the end of the text has to close them all; a parser
    // calling itself for each level could run out of stack.
    for (int i = 0; i < 200000; ++i) nested += "(a ";
    EXPECT_TRUE(deep.LoadFromText(nested));
    ASSERT_EQ(deep.Root->Children.size(), 1u);
    EXPECT_EQ(deep.Root->Children[0]->Name, "a");
}

}  // namespace

namespace {

// The real project file of a Capture design: its tree keeps its folders in
// place although many of its groups have quoted names, and its simulation
// profile folder is empty.
TEST(OrcadProjectTest, TheRealProjectFileReadsWithItsFoldersAndHasNoProfiles) {
    const std::string file = std::string(QUORIN_REALDATA_DIR) + "/orcad_capture/Open_Breath/motor_encoder_brd.opj";
    QUORIN_NEED_REALDATA(file);
    TOrcadProject project(file);
    ASSERT_TRUE(project.Load());
    std::vector<AnsiString> folders;
    // Looks only at direct children of the root. If a quoted group closed more or less than
    // itself, the folders after it would end up on another level and the list would differ.
    for (const auto& child : project.Root->Children)
        if (child->Name == "Folder" && !child->Values.empty()) folders.push_back(child->Values.front());
    EXPECT_EQ(folders, (std::vector<AnsiString>{"\"Design Resources\"", "\"Layout\"", "\"Outputs\"",
                                                "\"Referenced Projects\"", "\"PSpice Resources\"", "\"Logs\""}));
    // This entry follows the folders in the file, so the root was still open when the last of them
    // ended.
    EXPECT_EQ(project.Root->Children.back()->Name, "ISPCBBASICLICENSE");
    AnsiString active;
    std::vector<AnsiString> profiles;
    project.GetProfiles(active, profiles);
    // A profile folder without entries gives empty results and is not an error.
    EXPECT_TRUE(profiles.empty());
    EXPECT_TRUE(active.empty());
}

}  // namespace

namespace {

// A project file saved by an editor that marks UTF-8 reads as without the mark.
TEST(OrcadProjectTest, AProjectFileWithAByteOrderMarkReadsAsWithout) {
    const std::string file = (std::filesystem::temp_directory_path() / "bom-project.opj").string();
    // The hex escape ends at the bracket, which is no hex digit, so exactly three bytes precede
    // the text. The stream is a temporary and closes the file at the end of this statement, before
    // Load opens it.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF(ExpressProject \"design\"\n  (Folder \"Outputs\"))\n";
    TOrcadProject project(file);
    // Text that does not start with the bracket is refused, as the blank in front of
    // "(ExpressProject)" shows in the cases above, so Load has to drop the mark before parsing.
    EXPECT_TRUE(project.Load());
    // The root is tested first, because a null one could not be asked for its children.
    ASSERT_TRUE(project.Root && project.Root->Children.size() == 1);
    EXPECT_EQ(project.Root->Children[0]->Name, "Folder");
    std::filesystem::remove(file);
}

}  // namespace
