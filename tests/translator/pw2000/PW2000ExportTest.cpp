// The export of library devices into host schematic libraries, in a host
// started in the test's own folder with the schematic server and the
// workspace: which devices go where, how often a library is opened and
// saved, and the pins and graphics the devices make.
#include <gtest/gtest.h>

#include <filesystem>

#include "PWFixtureWriter.h"
#include "PW_DataModel.h"
#include "PWUtils.h"
#include "PW_Library.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"
#include "SchTestHelper.h"

namespace {

namespace fs = std::filesystem;
using namespace pwfixture;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class PW2000Export : public schtest::SchHostTest {
protected:
    void SetUp() override {
        fs::create_directories(folder_.path() + "install/System");
        fs::copy_file(HEARTH_LIBRARY, folder_.path() + "install/System/Hearth.DLL");
        schtest::SchHostTest::SetUp();
        SetClient(Client());
        out_ = Path("libs/");
    }
    void TearDown() override {
        SetClient(nullptr);
        schtest::SchHostTest::TearDown();
        FinalizeWorkspaceUnit();
    }

    // Imports the two libraries into out_; the processes the host ran are
    // counted from its notes.
    bool Import(const DeviceLib& deviceLib, const UserLib& userLib, bool deviceLibOption, bool userLibOption) {
        WriteFile(Path("DEVICE.LIB"), DeviceLibBytes(deviceLib));
        WriteFile(Path("USER.LIB"), UserLibBytes(userLib));
        TPlexwrighterDataModel model;
        model.DeviceLibPath = Path("DEVICE.LIB");
        model.UserLibPath = Path("USER.LIB");
        model.LibraryImport = true;
        model.ImportDeviceLib = deviceLibOption;
        model.ImportUserLib = userLibOption;
        model.LibraryOutputFolder = out_;
        model.ModelOutputFolder = out_;
        return model.ImportLibraries(false, nullptr, nullptr, out_, nullptr);
    }

    // The saved library as the host reads it back (the export closes what it wrote).
    std::string DumpFile(const std::string& path) {
        if (!OpenServerDocument(path)) return "";
        return Dump(path);
    }

    std::string out_;
};

Device Named(const std::string& name) {
    Device d;
    d.name = name;
    d.pins = {{0, 0, 'n', ""}, {-2, 0, 'R', "A"}};
    d.pinNumData = {0, 1};
    return d;
}

TEST_F(PW2000Export, DevicesGoIntoTheirLibrariesAndSaveDevicesBuildNothing) {
    DeviceLib lib;
    lib.devices = {Named("DIODE"), Named("ZENER DIODE"), Named("CAPACITOR"), Named("SAVE-"), Named("PART9")};
    ASSERT_TRUE(Import(lib, UserLib{}, true, false));
    const std::string diodes = DumpFile(out_ + "PW_Diodes.SchLib");
    EXPECT_EQ(Count(diodes, "\nComponent "), 2u) << diodes;
    EXPECT_EQ(Count(diodes, "Component_1"), 0u) << diodes;
    EXPECT_EQ(Count(DumpFile(out_ + "PW_Passive_Components.SchLib"), "\nComponent "), 1u);
    // A "SAVE-" device gets its library but builds nothing in it.
    const std::string controls = DumpFile(out_ + "PW_SPICE_Controls.SchLib");
    EXPECT_EQ(Count(controls, "LibReference=\"SAVE-\""), 0u) << controls;
    EXPECT_EQ(Count(DumpFile(out_ + "PW_User_Library.SchLib"), "LibReference=\"PART9\""), 1u);

    // The library searches of later steps find the components by name and by pins.
    ComPtr<ISch_Lib> library = SchDocumentOf(out_ + "PW_Diodes.SchLib").as<ISch_Lib>();
    ASSERT_TRUE(library);
    EXPECT_TRUE(ComponentExistsInLibrary("zener diode", library.get()));
    EXPECT_FALSE(ComponentExistsInLibrary("CAPACITOR", library.get()));
    EXPECT_EQ(FindComponentByPinCount("ZEN", 1, 0, library.get(), 0), "ZENER DIODE");
    EXPECT_EQ(FindComponentByPinCount("ZEN", 2, 1, library.get(), 0), "");
}

TEST_F(PW2000Export, WithoutTheDeviceLibraryOptionOnlyUserLibraryDevicesAreExported) {
    DeviceLib lib;
    lib.devices = {Named("DIODE"), Named("PART9")};
    UserLib user;
    user.devices = {Named("MINE")};
    ASSERT_TRUE(Import(lib, user, false, true));
    EXPECT_FALSE(fs::exists(out_ + "PW_Diodes.SchLib"));
    const std::string mine = DumpFile(out_ + "PW_User_Library.SchLib");
    EXPECT_EQ(Count(mine, "LibReference=\"MINE\""), 1u) << mine;
    EXPECT_EQ(Count(mine, "LibReference=\"PART9\""), 0u) << mine;
}

TEST_F(PW2000Export, PinLengthsFollowTheirDirectionAndBubble) {
    DeviceLib lib;
    lib.sizes[0] = 3;  // PinXLength
    lib.sizes[1] = 5;  // PinYLength
    lib.sizes[2] = 1;  // BubbleXDiameter
    lib.sizes[3] = 2;  // BubbleYDiameter
    Device d;
    d.name = "PINS";
    d.pins = {{0, 0, 'n', ""}, {0, 0, 'u', "u", '+'}, {0, 0, 'U', "U", '+'}, {0, 0, 'l', "l", '+'}, {0, 0, 'd', "d"}};
    d.pinNumData = {0, 1, 2, 3, 4};
    lib.devices = {d};
    ASSERT_TRUE(Import(lib, UserLib{}, true, false));
    const std::string pins = DumpFile(out_ + "PW_User_Library.SchLib");
    const struct {
        const char* name;
        const char* length;
    } cases[] = {{"u", "70mil"}, {"U", "50mil"}, {"l", "40mil"}, {"d", "50mil"}};
    for (const auto& c : cases)
        EXPECT_EQ(Count(pins, std::string("Name=\"") + c.name + "\" Designator=\"") , 1u) << c.name;
    for (const auto& c : cases) {
        const size_t at = pins.find(std::string("Name=\"") + c.name + "\" Designator=\"");
        ASSERT_NE(at, std::string::npos) << c.name;
        EXPECT_EQ(pins.substr(pins.find("PinLength=", at) + 10, std::string(c.length).size()), c.length) << c.name;
    }
}

TEST_F(PW2000Export, PowerPinsWithoutANumberAreReportedAndTheOthersKept) {
    DeviceLib lib;
    Device d = Named("BUSSED");
    d.busData = "VCC=14;BROKEN;GND=7";
    lib.devices = {d};
    // The device's failure is its export's result; its library keeps it.
    EXPECT_FALSE(Import(lib, UserLib{}, true, false));
    const std::string dump = DumpFile(out_ + "PW_User_Library.SchLib");
    EXPECT_EQ(Count(dump, "Electrical=7"), 2u) << dump;
    EXPECT_EQ(Count(dump, "LibReference=\"BUSSED\""), 1u) << dump;
}

}  // namespace
