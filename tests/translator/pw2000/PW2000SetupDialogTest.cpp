// The library and model setup dialog, shown headless inside a host started
// in a fresh install folder: what it shows in library and circuit mode, what
// OK leaves in the data model and in "Plinth.INI", and that Cancel changes
// nothing; in test mode it is not shown and the stored settings are applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "HostApi.h"
#include "IniFiles.h"
#include "LayoutFaults.h"
#include "PWUtils.h"
#include "PW_DataModel.h"
#include "PW_SetupDialog.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Registry.h"
#include "TestDriver.h"
#include "WinXPButtons.h"

namespace {

namespace fs = std::filesystem;

// The pictures go to the build tree, not to the test's own folder, so they are still there after
// TearDown.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/plinth/";

// Opened as binary so that two readings compare byte for byte, line ends included.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the order in which ReadSection gives the keys; the tests compare the order as well as the
// names.
std::vector<std::string> SectionKeys() {
    TIniFile ini(GetIniFilePath());
    TStringList keys;
    ini.ReadSection(cSetupLibrariesSection, keys);
    std::vector<std::string> names;
    for (int i = 0; i < keys.Count(); ++i) names.push_back(keys.Strings(i));
    return names;
}

class PW2000SetupDialog : public ::testing::Test {
protected:
    // The order matters: the folder is emptied and filled and QUORIN_HOME is set before the host
    // starts, and the client is set last, since it comes from the running host. Process id and
    // test name keep parallel runs out of each other's folders.
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("pw2000setup_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string() + "/";
        fs::remove_all(root_);
        fs::create_directories(root_ + "install/System");
        fs::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        setenv("QUORIN_HOME", (root_ + "home").c_str(), 1);
        host::HostConfig config;
        config.installFolder = root_ + "install/";
        config.settingsFolder = root_ + "home/";
        host_ = &host::StartHost(config);
        SetClient(host_->Client());
        fs::create_directories(kPictures);
    }
    // Test mode is switched off here, not in the test, so that a failed assertion cannot leave it
    // on for the next one. The client is dropped before the host it came from stops, and the host
    // is stopped only if there is one, as SetUp may have failed before starting it.
    void TearDown() override {
        SetTestMode(false);
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
        fs::remove_all(root_);
    }
    // The mode is the mere presence of a key with no value in it, so switching it off means
    // deleting the key.
    static void SetTestMode(bool on) {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (on) registry.OpenKey("\\Software\\Quorin\\TestMode", true);
        else registry.DeleteKey("\\Software\\Quorin\\TestMode");
    }
    // Settings as an earlier version left them, with a key of another name.
    void StoreSettings(const std::string& modelsPath) {
        TIniFile ini(GetIniFilePath());
        ini.WriteString(cSetupLibrariesSection, "DeviceLibraryPath", root_ + "DEVICE.LIB");
        // Stored as true so that the tests can tell the stored value from what the dialog makes of
        // it.
        ini.WriteBool(cSetupLibrariesSection, "LoadDeviceLibrary", true);
        ini.WriteString(cSetupLibrariesSection, "UserLibraryPath", root_ + "saved/USER.LIB");
        ini.WriteString(cSetupLibrariesSection, "ModelsPath", modelsPath);
        // A key the dialog does not know. It must be gone once the section has been written again.
        ini.WriteString(cSetupLibrariesSection, "OldLibraryFolder", "somewhere");
        // Brings the file on disk up to date, since the dialog and ReadText open it anew.
        ini.UpdateFile();
    }
    void Picture(TFormDriver& f, const std::string& name) {
        f.SavePng("", kPictures + name + ".png");
        // A picture under 1000 bytes counts as not drawn. file_size throws if the file is missing.
        EXPECT_GT(fs::file_size(kPictures + name + ".png"), 1000u) << name;
        auto* form = dynamic_cast<TWinControl*>(TWinControl::FindControl(f.Window()));
        // On failure this leaves Picture only; the script that called it goes on.
        ASSERT_TRUE(form);
        for (const std::string& fault : quorintest::LayoutFaults(form)) ADD_FAILURE() << name << ": " << fault;
    }

    std::string root_;
    host::Host* host_ = nullptr;
};

TEST_F(PW2000SetupDialog, EachModeShowsItsBoxesAndOKKeepsExactlyItsKeys) {
    const std::string system = std::string(IncludeTrailingPathDelimiter(GetSystemFolder()));
    // Typed "C:/Models" must reach the data model as "C:/Models/", while an empty folder stays
    // empty and does not become "/".
    const struct {
        const char* name;
        bool libraryMode;
        const char* typedModels;
        std::string modelsFolder;  // in the data model after OK
    } cases[] = {{"library-mode", true, "C:/Models", "C:/Models/"}, {"circuit-mode", false, "", ""}};
    for (const auto& k : cases) {
        // Stored anew for each mode, as OK in the mode before has rewritten the section.
        StoreSettings("D:/Old/Models");
        TPlexwrighterDataModel model;
        TTestDriver driver;
        // The script is queued first because ShowLibrariesSetupDialog returns only after the
        // dialog has closed; everything in it runs inside that call.
        driver.QueueModal("TPWLibrariesSetupDlg", [&](TFormDriver& f) {
            Picture(f, std::string("setup-") + k.name);
            EXPECT_EQ(f.Focused("btnOK"), true) << k.name;
            // The device library box is unchecked in library mode whatever
            // the settings say; the USER.LIB edit holds the file imported.
            EXPECT_EQ(f.Text("edtModelsPath"), "D:/Old/Models") << k.name;
            EXPECT_EQ(f.Text("edtZYPLibsDir"), system + "Plexwrighter2000/Libraries") << k.name;
            EXPECT_EQ(f.Text("edtZYPModelsDir"), system + "Plexwrighter2000/Models") << k.name;
            EXPECT_EQ(f.Visible("gbUseExistingLibs"), !k.libraryMode) << k.name;
            EXPECT_FALSE(f.Enabled("cbUseLoadedDevices")) << k.name;
            auto* dialog = dynamic_cast<TPWLibrariesSetupDlg*>(TWinControl::FindControl(f.Window()));
            ASSERT_TRUE(dialog);
            // The box is disabled in both modes, so its state comes from the mode and the user
            // cannot change it.
            EXPECT_EQ(dialog->cbUseLoadedDevices->Checked(), !k.libraryMode) << k.name;
            EXPECT_FALSE(dialog->cbDeviceLib->Checked()) << k.name;
            for (const char* box : {"cbDeviceLib", "cbUserLib", "cbModels"})
                EXPECT_EQ(f.Visible(box), k.libraryMode) << k.name << " " << box;
            EXPECT_EQ(f.Visible("lbLoad"), k.libraryMode) << k.name;
            // Only the use-loaded-devices handler (circuit mode) turns the models box off.
            EXPECT_EQ(f.Enabled("cbModels"), k.libraryMode) << k.name;
            if (k.libraryMode) {
                EXPECT_EQ(f.Text(""), "Import Plexwrigter 2000 Libraries (DEVICE.LIB / USER.LIB)");
                // Library mode shows the path passed to the call, circuit mode the stored one,
                // although both calls pass the same path.
                EXPECT_EQ(f.Text("edtUserLib"), root_ + "USER.LIB");
                EXPECT_TRUE(f.Enabled("cbDeviceLib"));
                EXPECT_TRUE(f.Enabled("cbUserLib"));
            } else {
                EXPECT_EQ(f.Text(""), "Import Plexwrighter 2000 CKT file");
                EXPECT_EQ(f.Text("edtUserLib"), root_ + "saved/USER.LIB");
                EXPECT_FALSE(f.Enabled("cbDeviceLib"));
                EXPECT_FALSE(f.Enabled("cbUserLib"));
            }
            f.SetText("edtModelsPath", k.typedModels);
            f.Click("btnOK");
        });
        EXPECT_TRUE(ShowLibrariesSetupDialog(model, k.libraryMode, root_ + "USER.LIB")) << k.name;
        // Shows that the dialog did open. If it had not, the checks in the script would have been
        // passed over without a failure.
        EXPECT_EQ(driver.PendingModalScripts(), 0) << k.name;
        // front() is safe to write here because the streamed part is evaluated only when the check
        // fails, that is, when there is an error to show.
        EXPECT_TRUE(driver.ScriptErrors().empty()) << k.name << driver.ScriptErrors().front();
        EXPECT_EQ(model.ModelsFolder, k.modelsFolder) << k.name;
        EXPECT_EQ(model.LibraryOutputFolder, system + "Plexwrighter2000/Libraries/") << k.name;
        EXPECT_EQ(model.ModelOutputFolder, system + "Plexwrighter2000/Models/") << k.name;
        EXPECT_EQ(model.DeviceLibPath, root_ + "DEVICE.LIB") << k.name;
        // False in both modes although the settings said true: the box was unchecked and OK takes
        // the box.
        EXPECT_EQ(model.ImportDeviceLib, false) << k.name;
        EXPECT_EQ(model.UseLoadedDevices, !k.libraryMode) << k.name;
        // The exact list shows both sides: the keys that were missing are added and
        // "OldLibraryFolder" is gone.
        EXPECT_EQ(SectionKeys(), (std::vector<std::string>{"DeviceLibraryPath", "LoadDeviceLibrary", "UserLibraryPath",
                                                           "LoadUserLibrary", "ModelsPath", "LoadModels",
                                                           "LoadedDevices", "ZYPLibrariesPath", "ZYPModelsPath"}))
            << k.name;
        TIniFile ini(GetIniFilePath());
        // The settings keep the text as typed; the trailing delimiter is added for the data model
        // only.
        EXPECT_EQ(ini.ReadString(cSetupLibrariesSection, "ModelsPath", "?"), k.typedModels) << k.name;
        // The default is the opposite of the expected value, so a missing key fails the check too.
        EXPECT_EQ(ini.ReadBool(cSetupLibrariesSection, "LoadDeviceLibrary", true), false) << k.name;
    }
}

TEST_F(PW2000SetupDialog, CancelChangesNothingAndTestModeAppliesTheStoredSettings) {
    StoreSettings("D:/Old/Models");
    // The whole file is compared after the cancelled runs, so a rewrite that merely drops the
    // unknown key would show.
    const std::string before = ReadText(GetIniFilePath());
    TPlexwrighterDataModel model;
    {
        TTestDriver driver;
        driver.QueueModal("TPWLibrariesSetupDlg", [&](TFormDriver& f) {
            f.SetText("edtModelsPath", "E:/Elsewhere");
            f.Click("btnCancel");
        });
        EXPECT_FALSE(ShowLibrariesSetupDialog(model, true, root_ + "USER.LIB"));
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // An import that asks for the setup stops when it is cancelled.
        driver.QueueModalResult("TPWLibrariesSetupDlg", mrCancel);
        model.LibraryImport = true;
        EXPECT_FALSE(model.ImportLibraries(true, nullptr, nullptr, root_ + "out/", nullptr));
        // One run from the direct call and one from ImportLibraries, so the import did ask before
        // it stopped.
        EXPECT_EQ(driver.ModalRuns().size(), 2u);
    }
    EXPECT_EQ(model.ModelsFolder, "");
    // The data model still holds the name it starts with, not the stored path.
    EXPECT_EQ(model.DeviceLibPath, "DEVICE.LIB");
    EXPECT_EQ(ReadText(GetIniFilePath()), before);

    SetTestMode(true);
    TTestDriver driver;
    // No script is queued: the call must return true by itself.
    EXPECT_TRUE(ShowLibrariesSetupDialog(model, false, root_ + "USER.LIB"));
    EXPECT_TRUE(driver.ModalRuns().empty());
    EXPECT_EQ(model.ModelsFolder, "D:/Old/Models/");
    EXPECT_EQ(model.DeviceLibPath, root_ + "DEVICE.LIB");
    // The stored path wins over the one passed in, as in circuit mode with the dialog shown.
    EXPECT_EQ(model.UserLibPath, root_ + "saved/USER.LIB");
    // Five keys were stored, one of them unknown; nine are there now, so applying the settings
    // also writes the section in full.
    EXPECT_EQ(SectionKeys().size(), 9u);
}

}  // namespace
