// Parapet.IWZ as the host loads it: its controller handed out by the entry
// point, its preferences read at load and written at unload, and the import
// manager listing it without ever choosing it for a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DynLib.h"
#include "FrameworkTestHelper.h"
#include "ImporterController.h"
#include "RT_Runtime.h"
#include "Registry.h"

namespace {

using fwtest::Fetch;

// Loads the built library as a plug-in, with a running host around it, instead of calling its
// classes directly. Load copies it into the system folder, starts the host, lets the test prepare
// the registry, and keeps the module and the controller that the entry point hands out; Unload
// releases them in reverse. The preferences are tested through that cycle: the registry is written
// before the load and read again after the unload.
class ParapetPlugin : public fwtest::HostFixture {
protected:
    // Unloads while the host is still up, and only then lets the base fixture take it down.
    void TearDown() override {
        Unload();
        fwtest::HostFixture::TearDown();
    }
    // To be called once in a test, as copy_file fails when the target already exists. The pointer
    // returned is borrowed from controller_ and ends with Unload.
    IImporterController* Load(const std::function<void()>& beforeLoad = nullptr) {
        std::filesystem::copy_file(PARAPET_LIBRARY, SystemFolder() + "Parapet.IWZ");
        StartHost(false);
        // Runs after the host is up and before the library is loaded, since the preferences are
        // read during the load.
        if (beforeLoad) beforeLoad();
        module_ = LoadLibrary(SystemFolder() + "Parapet.IWZ");
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one; the next line leaves by hand.
        EXPECT_NE(module_, nullptr) << LastDynLibError();
        if (!module_) return nullptr;
        auto entry = reinterpret_cast<TGetImporterController>(GetProcAddress(module_, "GetImporterController"));
        EXPECT_NE(entry, nullptr);
        IImporterController* raw = nullptr;
        if (entry) entry(&raw);
        // attach takes over the reference that the entry point gave out. Adding another would keep
        // the controller alive past the unload.
        controller_ = ComPtr<IImporterController>::attach(raw);
        return controller_.get();
    }
    void Unload() {
        // The controller's code lies in the module, so the last reference must go before
        // FreeLibrary; releasing it later would call into unmapped memory.
        controller_ = nullptr;
        if (module_) FreeLibrary(module_);
        // Lets a test unload by itself: the second call from TearDown then finds nothing to do.
        module_ = nullptr;
    }
    static AnsiString Key() { return GetVantorConsoleRegistryKey() + "\\Preferences\\Parapet\\Preferences"; }

    HMODULE module_ = nullptr;
    ComPtr<IImporterController> controller_;
};

TEST_F(ParapetPlugin, HandsOutItsControllerThatTakesNoFile) {
    IImporterController* controller = Load();
    ASSERT_NE(controller, nullptr);
    WideString name;
    EXPECT_EQ(controller->GetName(name), S_OK);
    EXPECT_EQ(name, u"PADSOrcad");
    // Starts as true so that the false below must come from the controller.
    bool can = true;
    EXPECT_EQ(controller->CanImportFile(AnsiToWide(work_ + "Amp.DSN"), can), S_OK);
    EXPECT_FALSE(can);
    int32_t width = 0, height = 0;
    EXPECT_EQ(controller->GetMinimumSize(width, height), S_OK);
    EXPECT_EQ(width, 681);
    EXPECT_EQ(height, 524);
}

TEST_F(ParapetPlugin, ReadsItsPreferencesAtLoadAndWritesThemAtUnload) {
    Load([&] {
        TRegistryIniFile ini(Key());
        // Clears what an earlier run may have left, so keys not written here are truly absent at
        // load.
        ini.EraseSection("PADSOrcadImporter");
        // Stored in lower case on purpose. Reading "ANSI" after the unload proves that the value
        // was parsed and written anew, and not merely left as it was.
        ini.WriteString("PADSOrcadImporter", "SCHTitleBlockStyle", "ansi");
        ini.WriteString("PADSOrcadImporter", "GroupOutputLibrary", "group as library package");
        ini.WriteString("PADSOrcadImporter", "PSpiceModelDirectory0", "A");
        ini.WriteString("PADSOrcadImporter", "PSpiceModelDirectory1", "B");
        ini.WriteString("PADSOrcadImporter", "RebuildAllPlanes", "1");
    });
    ASSERT_NE(controller_, nullptr);
    // The write happens here, so the registry is opened for checking only afterwards.
    Unload();
    TRegistryIniFile ini(Key());
    EXPECT_EQ(ini.ReadString("PADSOrcadImporter", "SCHTitleBlockStyle", ""), "ANSI");
    EXPECT_EQ(ini.ReadString("PADSOrcadImporter", "GroupOutputLibrary", ""), "Group As Library Package");
    EXPECT_EQ(ini.ReadString("PADSOrcadImporter", "PSpiceModelDirectory0", ""), "A");
    EXPECT_EQ(ini.ReadString("PADSOrcadImporter", "PSpiceModelDirectory1", ""), "B");
    EXPECT_EQ(ini.ReadString("PADSOrcadImporter", "PSpiceModelDirectory2", "<none>"), "<none>");
    EXPECT_EQ(ini.ReadString("PADSOrcadImporter", "RebuildAllPlanes", ""), "1");
    // Never stored by this test, so 1000000 is the default written out at unload; a missing key
    // would give 0.
    EXPECT_EQ(ini.ReadInteger("PADSOrcadImporter", "PinToPinSpacing", 0), 1000000);
    EXPECT_EQ(ini.ReadString("PADSOrcadImporter", "ImportJunctionType", ""), "Only Cross Junctions");
    EXPECT_EQ(ini.ReadString("Report", "LogAllErrors", ""), "1");
}

TEST_F(ParapetPlugin, TheImportManagerListsItButNeverChoosesItForAFile) {
    // Copied before Load, because Load also starts the host.
    std::filesystem::copy_file(ATRIUM_LIBRARY, SystemFolder() + "Atrium.dll");
    Load();
    ComPtr<IImporterRegistry> registry = GetImporterRegistry();
    ASSERT_TRUE(registry);
    ComPtr<IImporterController> listed =
        Fetch<IImporterController>([&](IImporterController*& c) { return registry->GetImporterByName(u"padsorcad", c); });
    ASSERT_TRUE(listed);
    for (const char* name : {"Amp.DSN", "Lib1.OLB", "board.asc", "decals.d"}) {
        // The files really exist, with extensions the wizard describes, so the refusal does not
        // come from a missing file.
        fwtest::WriteFile(work_ + name, "not much\n");
        IImporterController* found = nullptr;
        // Finding no importer is a success with a null result, not an error status.
        EXPECT_EQ(registry->FindImporterForFile(AnsiToWide(work_ + name), found), S_OK);
        // Takes ownership straight away, so a controller returned against expectation is still
        // released.
        ComPtr<IImporterController> held = ComPtr<IImporterController>::attach(found);
        EXPECT_FALSE(held) << name;
    }
}

}  // namespace
