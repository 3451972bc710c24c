// The controller's kinds, the recognition of the three file kinds, the
// validator of the host's loader convention and the stored preferences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "IniFiles.h"
#include "PWFixtureWriter.h"
#include "PW_Controller.h"
#include "PW_Import.h"
#include "Registry.h"

namespace {

namespace fs = std::filesystem;

// Calls the importer inside the test process, without the executable. SetUp points the registry at
// an empty home and writes the sample files before it starts the manager; TearDown stops the
// manager before the files go. The folder is named by process id alone, so tests of one process
// reuse the path one after another.
class PW2000Controller : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = (fs::temp_directory_path() / ("pw2000ctl_" + std::to_string(::getpid()))).string() + "/";
        fs::create_directories(folder_);
        setenv("QUORIN_HOME", (folder_ + "home").c_str(), 1);
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a test reads it.
        std::ofstream(folder_ + "x.CKT") << "Plexwrighter Text\n5.0\n";
        std::ofstream(folder_ + "lower.ckt") << "plexwrighter text\n5\n";
        // Version 4.9 lies just below the 5.0 accepted above, so it tests the lower limit.
        std::ofstream(folder_ + "old.CKT") << "Plexwrighter Text\n4.9\n";
        pwfixture::WriteFile(folder_ + "DEVICE.LIB", pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib()));
        pwfixture::WriteFile(folder_ + "USER.LIB", pwfixture::UserLibBytes(pwfixture::StandardUserLib()));
        StartPW2000ImporterManager();
    }
    void TearDown() override {
        StopPW2000ImporterManager();
        fs::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(PW2000Controller, NamesItsKindsAndTellsTheKindOfAFile) {
    ComPtr<TImporterController_PW> controller(new TImporterController_PW);
    WideString text;
    controller->GetName(text);
    EXPECT_EQ(text, u"PW2000");
    controller->GetDescription(text);
    EXPECT_EQ(text, u"Plexwrighter 2000 Schematics and Libraries Files");
    const char16_t* kinds[] = {u"PW2000_CKT", u"PW2000_LIB", u"PW2000_DEVLIB"};
    for (int32_t i = 0; i < 3; ++i) {
        controller->GetDocKind(i, text);
        EXPECT_EQ(text, kinds[i]);
    }
    // An empty kind stands for a file that is not recognised, which covers both the old version
    // and the absent file. The two libraries share an extension and still get different kinds.
    const struct {
        const char* file;
        const char16_t* kind;
    } files[] = {{"x.CKT", u"PW2000_CKT"}, {"lower.ckt", u"PW2000_CKT"}, {"old.CKT", u""},
                 {"USER.LIB", u"PW2000_LIB"}, {"DEVICE.LIB", u"PW2000_DEVLIB"}, {"absent.LIB", u""}};
    for (const auto& f : files) {
        controller->GetDocKindOfFile(AnsiToWide(folder_ + f.file), text);
        EXPECT_EQ(text, f.kind) << f.file;
    }
    IImporterFile* file = nullptr;
    ASSERT_EQ(controller->CreateImporterFile(AnsiToWide(folder_ + "DEVICE.LIB"), file), S_OK);
    ASSERT_NE(file, nullptr);
    // Starts as false, so the check passes only if IsValid really sets it.
    bool valid = false;
    file->IsValid(valid);
    EXPECT_TRUE(valid);
    // The file object goes back to the controller that made it; it is held as a plain pointer, not
    // in a ComPtr.
    controller->FreeImporterFile(file);
}

TEST_F(PW2000Controller, TheValidatorAnswersForCircuitsAndUserLibrariesOnly) {
    const std::string ckt = folder_ + "x.CKT";
    // The file type is compared with its case, so "ckt" fails for the very file that "CKT"
    // accepts. DEVICE.LIB is refused as LIB although the controller recognises it as a kind of its
    // own.
    const struct {
        std::string parameters;
        bool answer;
    } cases[] = {{"FileName=" + ckt + "|FileType=CKT", true},
                 {"FileName=" + ckt + "|FileType=ckt", false},
                 {"", false},
                 {"FileType=CKT", false},
                 {"FileName=" + folder_ + "USER.LIB|FileType=LIB", true},
                 {"FileName=" + folder_ + "DEVICE.LIB|FileType=LIB", false},
                 {"FileName=" + folder_ + "absent.CKT|FileType=CKT", false}};
    for (const auto& c : cases) EXPECT_EQ(ValidatePW2000(c.parameters.c_str()), c.answer) << c.parameters;
    EXPECT_FALSE(ValidatePW2000(nullptr));
}

TEST_F(PW2000Controller, PreferencesDefaultToImportEverythingAndAreWrittenBackUnchanged) {
    StartPW2000Preferences();
    ASSERT_NE(PW2000Preferences(), nullptr);
    // The reference points into the preferences object and must not be used after
    // StopPW2000Preferences; the later checks fetch the object again.
    const TPW2000ImporterOption& o = PW2000Preferences()->Option;
    EXPECT_TRUE(o.ImportDeviceLib && o.ImportUserLib && o.ImportModel);
    EXPECT_TRUE(o.DeviceLibPath.empty() && o.UserLibPath.empty() && o.ModelPath.empty() && o.ZYPLibPath.empty() &&
                o.ZYPModelPath.empty());
    StopPW2000Preferences();
    {
        // The values are written while the preferences are stopped, because stopping writes the
        // options held in memory back over the stored ones. The block closes the registry file
        // before the next start reads it.
        TRegistryIniFile ini(PW2000PreferenceKey());
        ini.WriteString(cPW2000ImporterSection, "PW2000DeviceLibPath", "/d/DEVICE.LIB");
        ini.WriteBool(cPW2000ImporterSection, "ImportModel", false);
    }
    StartPW2000Preferences();
    EXPECT_EQ(PW2000Preferences()->Option.DeviceLibPath, "/d/DEVICE.LIB");
    EXPECT_FALSE(PW2000Preferences()->Option.ImportModel);
    StopPW2000Preferences();
    TRegistryIniFile ini(PW2000PreferenceKey());
    // The fallback values differ from the expected ones, so a key that was not written back fails
    // the check. ImportUserLib and LogAllErrors were not set by this test and can come only from
    // the write-back.
    EXPECT_EQ(ini.ReadString(cPW2000ImporterSection, "PW2000DeviceLibPath", "?"), "/d/DEVICE.LIB");
    EXPECT_FALSE(ini.ReadBool(cPW2000ImporterSection, "ImportModel", true));
    EXPECT_TRUE(ini.ReadBool(cPW2000ImporterSection, "ImportUserLib", false));
    EXPECT_TRUE(ini.ReadBool("Report", "LogAllErrors", false));
}

}  // namespace
