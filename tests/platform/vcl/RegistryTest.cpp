/*
 * Exercises the registry classes against a store kept in a folder, from plain keys and typed
 * values up to the two ini-style wrappers over them. The fixture sets the store folder before each
 * test and resets it afterwards. Tests that check persistence write through an object in an inner
 * scope, let it go, call RegReloadStore, and read back through a new object. Expected failures are
 * turned into message texts, so that one comparison checks both that an error came and what it
 * said.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Registry.h"
#include "TempHome.h"

namespace {

// The store folder is state shared by the registry objects, so it has to be set before a test body
// creates one. The bodies count on starting without their keys: the first test expects an open
// without creation to fail.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { RegSetStoreFolder(TempFolder()); }
    void TearDown() override { RegSetStoreFolder(""); }
};

// Copies the list into a vector so that a single comparison checks count, order and spelling
// together.
std::vector<AnsiString> Lines(const TStrings& s) {
    std::vector<AnsiString> r;
    for (int i = 0; i < s.Count(); ++i) r.push_back(s[i]);
    return r;
}

// Gives the message of a registry error, or "no error" when f returns normally. An exception of
// another type is not caught here and fails the test.
AnsiString ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ERegistryException& e) {
        return e.Message();
    }
    return "no error";
}

TEST_F(Registry, KeysOpenRelativeOrFromTheRoot) {
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    // The second argument says whether a missing key may be created. With false the open fails, so
    // the same path needs true on the next line.
    EXPECT_FALSE(reg.OpenKey("Software\\Quorin2004", false));
    ASSERT_TRUE(reg.OpenKey("Software\\Quorin2004", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quorin2004");
    ASSERT_TRUE(reg.OpenKey("VantorConsole\\Forms", true));  // relative to the current key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quorin2004\\VantorConsole\\Forms");
    // A leading backslash leaves the current key out of account, and CurrentPath gives the path
    // back without it.
    ASSERT_TRUE(reg.OpenKey("\\Software", false));  // from the root
    EXPECT_EQ(reg.CurrentPath(), "Software");
    // Looked up below the current key, Software, and without regard to case.
    EXPECT_TRUE(reg.KeyExists("Quorin2004\\VANTORCONSOLE"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Quorin2004"));
    EXPECT_FALSE(reg.KeyExists("Other"));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_EQ(reg.CurrentPath(), "");
    TStringList names;
    ASSERT_TRUE(reg.OpenKey("Software", false));
    // Lists direct children only: VantorConsole lies one level deeper and must not appear.
    reg.GetKeyNames(names);
    EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"Quorin2004"}));
    EXPECT_TRUE(reg.HasSubKeys());
}

TEST_F(Registry, ValuesOfEveryTypeSurviveANewStore) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
        reg.WriteString("Name", "Board 1");
        reg.WriteInteger("Width", -640);
        reg.WriteBool("Flag", true);
        reg.WriteFloat("Scale", 0.25);
        const unsigned char blob[] = {1, 2, 3, 250};
        reg.WriteBinaryData("Blob", blob, sizeof blob);
    }
    // The writer is gone by now, so the values read below have to come back through the reloaded
    // store.
    RegReloadStore();
    TRegistry reg(KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Test"));
    // Value names match without case, for reading strings and numbers alike.
    EXPECT_EQ(reg.ReadString("name"), "Board 1");
    EXPECT_EQ(reg.ReadInteger("WIDTH"), -640);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Scale"), 0.25);
    unsigned char buf[8] = {};
    // The result is the number of bytes stored, 4, not the size of the buffer, 8.
    EXPECT_EQ(reg.ReadBinaryData("Blob", buf, sizeof buf), 4);
    EXPECT_EQ(buf[3], 250);
    EXPECT_EQ(reg.GetDataType("Width"), rdInteger);
    EXPECT_EQ(reg.GetDataType("Name"), rdString);
    EXPECT_EQ(reg.GetDataSize("Name"), 8);  // with the terminator, as the platform counts
    EXPECT_EQ(reg.GetDataSize("Missing"), -1);
    TStringList names;
    reg.GetValueNames(names);
    // The names come in the order of writing and with the spelling used then, not sorted.
    EXPECT_EQ(Lines(names), (std::vector<AnsiString>{"Name", "Width", "Flag", "Scale", "Blob"}));
    // A missing string reads as empty without an error, unlike a missing number or flag, which
    // raises.
    EXPECT_EQ(reg.ReadString("Missing"), "");
    // This registry was opened with KEY_READ, so writing has to raise.
    EXPECT_EQ(ErrorOf([&] { reg.WriteString("X", "read only"); }), "Failed to set data for 'X'");
}

TEST_F(Registry, WrongTypesAndMissingValuesRaise) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Types", true));
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    // Types are not converted: the text "12" is no integer, nor is the number 12 a string. A value
    // that is absent gives a different message from one of the wrong type.
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("Text"); }), "Invalid data type for 'Text'");
    EXPECT_EQ(ErrorOf([&] { reg.ReadString("Number"); }), "Invalid data type for 'Number'");
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("None"); }), "Failed to get data for 'None'");
    EXPECT_EQ(ErrorOf([&] { reg.ReadBool("None"); }), "Failed to get data for 'None'");
    unsigned char small[1];
    reg.WriteBinaryData("Big", "abcd", 4);
    // A buffer too small for the data (1 byte for 4) raises the wrong-type message instead of
    // cutting the data off, while a missing value just gives 0 bytes.
    EXPECT_EQ(ErrorOf([&] { reg.ReadBinaryData("Big", small, 1); }), "Invalid data type for 'Big'");
    EXPECT_EQ(reg.ReadBinaryData("None", small, 1), 0);
}

TEST_F(Registry, DeleteKeyTakesTheWholeTree) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Tree\\A\\B", true));
    reg.WriteInteger("V", 1);
    // The backslash is needed because Software\Tree\A\B is still the current key; without it C
    // would land below B.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tree\\C", true));
    reg.CloseKey();
    EXPECT_TRUE(reg.DeleteKey("Software\\Tree"));
    EXPECT_FALSE(reg.KeyExists("Software\\Tree"));
    EXPECT_TRUE(reg.KeyExists("Software"));
    // The second call finds nothing to delete and says so with false, not with an error;
    // DeleteValue below behaves the same way.
    EXPECT_FALSE(reg.DeleteKey("Software\\Tree"));
    ASSERT_TRUE(reg.OpenKey("Software", false));
    reg.WriteInteger("Keep", 1);
    EXPECT_TRUE(reg.DeleteValue("keep"));
    EXPECT_FALSE(reg.ValueExists("Keep"));
    EXPECT_FALSE(reg.DeleteValue("keep"));
    reg.WriteString("Old", "v");
    reg.RenameValue("Old", "New");
    EXPECT_EQ(reg.ReadString("New"), "v");
    EXPECT_FALSE(reg.ValueExists("Old"));
}

TEST_F(Registry, LocalMachineIsASeparateTree) {
    // The reader stays alive while a second registry creates the key. Its next open must see the
    // new key without a reload.
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Quorin\\TestMode"));
    {
        TRegistry w;
        w.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(w.OpenKey("\\Software\\Quorin\\TestMode", true));
    }
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\Software\\Quorin\\TestMode"));
    TRegistry user;
    // A new registry starts at HKEY_CURRENT_USER, where the key made under HKEY_LOCAL_MACHINE must
    // not show.
    EXPECT_FALSE(user.KeyExists("\\Software\\Quorin\\TestMode"));
}

TEST_F(Registry, RegIniFileKeepsSectionsAsSubKeysAndNumbersAsStrings) {
    {
        TRegIniFile ini("Software\\Quorin2004\\Prefs");
        ini.WriteString("Report", "Title", "Log");
        ini.WriteInteger("Report", "Count", 3);
        ini.WriteBool("Report", "Show", true);
        // Writing into a section goes to a sub-key but leaves the current key where it was.
        EXPECT_EQ(ini.CurrentPath(), "Software\\Quorin2004\\Prefs");
    }
    RegReloadStore();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Quorin2004\\Prefs\\Report", false));
    // The plain registry shows the storage form: TRegIniFile writes the number 3 as the text "3"
    // and true as "1".
    EXPECT_EQ(reg.GetDataType("Count"), rdString);
    EXPECT_EQ(reg.ReadString("Count"), "3");
    EXPECT_EQ(reg.ReadString("Show"), "1");

    TRegIniFile ini("Software\\Quorin2004\\Prefs");
    EXPECT_EQ(ini.ReadString("report", "title", "?"), "Log");
    EXPECT_EQ(ini.ReadInteger("Report", "Count", 0), 3);
    EXPECT_TRUE(ini.ReadBool("Report", "Show", false));
    // The default is returned both when the value is missing and when its whole section is.
    EXPECT_EQ(ini.ReadString("Report", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("NoSection", "Title", "def"), "def");
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"Report"}));
    // The same list is used again on purpose: each read has to replace the old content, not add to
    // it.
    ini.ReadSection("Report", list);
    EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"Title", "Count", "Show"}));
    ini.ReadSectionValues("Report", list);
    EXPECT_EQ(Lines(list), (std::vector<AnsiString>{"Title=Log", "Count=3", "Show=1"}));
    ini.DeleteKey("Report", "Count");
    EXPECT_EQ(ini.ReadInteger("Report", "Count", -1), -1);
    ini.EraseSection("Report");
    ini.ReadSections(list);
    EXPECT_EQ(list.Count(), 0);
}

// TRegistryIniFile stores integers as numbers, while TRegIniFile stores them as text. Its
// ReadInteger has to accept both forms, so Width (640, a number) and Height ("480", a text) are
// written by different classes and read by one.
TEST_F(Registry, RegistryIniFileReadsTheFormsOthersWrote) {
    std::string key = "Software\\Quorin2004\\VantorConsole";
    {
        TRegistryIniFile ini(key);
        ini.WriteInteger("Forms\\TImportWizard", "Width", 640);  // a number
        ini.WriteBool("Forms\\TImportWizard", "Maximized", true);  // "1"
        ini.WriteString("Preference Location", "Application", "Custom");
        ini.WriteFloat("Scale", "Factor", 1.5);
    }
    {
        TRegIniFile old(key);
        old.WriteString("Forms\\TImportWizard", "Height", "480");  // a number as text
    }
    RegReloadStore();
    TRegistryIniFile ini(key, KEY_READ);
    EXPECT_EQ(ini.ReadInteger("Forms\\TImportWizard", "Width", 0), 640);
    EXPECT_EQ(ini.ReadInteger("Forms\\TImportWizard", "Height", 0), 480);
    EXPECT_TRUE(ini.ReadBool("Forms\\TImportWizard", "Maximized", false));
    EXPECT_EQ(ini.ReadInteger("Forms\\TImportWizard", "Missing", 9), 9);
    EXPECT_EQ(ini.ReadString("Preference Location", "Application", ""), "Custom");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Scale", "Factor", 0), 1.5);
    EXPECT_TRUE(ini.SectionExists("Preference Location"));
    EXPECT_TRUE(ini.ValueExists("Preference Location", "application"));
    EXPECT_FALSE(ini.ValueExists("Preference Location", "Other"));
    TStringList sections;
    ini.ReadSections(sections);
    // Only the first level is listed: the section Forms\TImportWizard shows up as Forms.
    EXPECT_EQ(Lines(sections), (std::vector<AnsiString>{"Forms", "Preference Location", "Scale"}));
}

// A value is found by its name in its own section only: not in a section
// above or beside it, nor in a section that is not there.
TEST_F(Registry, RegistryIniFileFindsAValueInItsOwnSectionOnly) {
    TRegistryIniFile ini("Software\\Quorin2004\\Lookups");
    ini.WriteInteger("Forms\\TImportWizard", "Width", 640);
    ini.WriteString("Layers", "Top", "1");
    ini.WriteString("Layers", "", "unnamed");
    struct Case {
        const char* section;
        const char* ident;
        bool found;
    } cases[] = {
        {"Forms\\TImportWizard", "Width", true}, {"forms\\timportwizard", "WIDTH", true},
        {"Forms", "Width", false},               {"Forms\\TImportWizard", "Widt", false},
        {"Layers", "Top", true},                  {"Layers", "", true},
        {"Layers", "Width", false},               {"Missing", "Top", false},
        {"Layers\\Missing", "Top", false},
    };
    for (const Case& c : cases) {
        // ValueExists and the list from ReadSection must agree on each case. Since "WIDTH" has to
        // be found among names written as "Width", IndexOf must ignore case too.
        EXPECT_EQ(ini.ValueExists(c.section, c.ident), c.found) << c.section << " / " << c.ident;
        TStringList names;
        ini.ReadSection(c.section, names);
        EXPECT_EQ(names.IndexOf(c.ident) >= 0, c.found) << "listed: " << c.section << " / " << c.ident;
    }
}

}  // namespace
