// The circuit import run inside a host started in a temporary install
// folder: what it asks of the host (zoom, the binary save, closing the
// sheet) and what it does without a target project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "HostApi.h"
#include "PWCircuitWriter.h"
#include "PWLinesSection.h"
#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Importer.h"
#include "RT_Workspace.h"

namespace {

namespace fs = std::filesystem;
using namespace pwfixture;


class PW2000CircuitHost : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (fs::temp_directory_path() / ("pw2000host_" + std::to_string(::getpid()))).string() + "/";
        fs::remove_all(root_);
        fs::create_directories(root_ + "install/System");
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/Sch.dll", root_ + "install/System/Sch.dll");
        fs::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        host::HostConfig config;
        config.installFolder = root_ + "install/";
        config.settingsFolder = root_ + "home/";
        host_ = &host::StartHost(config);
        SetClient(host_->Client());
        WriteFile(root_ + "DEVICE.LIB", DeviceLibBytes(CircuitDeviceLib()));
        WriteFile(root_ + "USER.LIB", UserLibBytes(UserLib{}));
        TPlexwrighterDataModel model;
        Paths(model);
        model.LibraryImport = model.ImportDeviceLib = true;
        ASSERT_TRUE(model.ImportLibraries(false, nullptr, nullptr, root_ + "libs/", nullptr));
        host_->ClearProcesses();
    }
    void TearDown() override {
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
        fs::remove_all(root_);
    }
    void Paths(TPlexwrighterDataModel& model) {
        model.DeviceLibPath = root_ + "DEVICE.LIB";
        model.UserLibPath = root_ + "USER.LIB";
        model.LibraryOutputFolder = root_ + "libs/";
        model.ModelOutputFolder = root_ + "libs/models/";
    }
    std::string root_;
    host::Host* host_ = nullptr;
};

TEST_F(PW2000CircuitHost, TheSheetIsZoomedSavedBinaryAndClosedAndNoProjectMeansNoSettingsFile) {
    WriteFile(root_ + "minimal.CKT", CircuitText(MinimalCircuit()));
    const std::string out = root_ + "out/";
    fs::create_directories(out);
    TPlexwrighterDataModel model;
    Paths(model);
    model.CircuitImport = model.UseLoadedDevices = true;
    model.CircuitFilePath = root_ + "minimal.CKT";
    ComPtr<TLinesSection> log(new TLinesSection);
    EXPECT_TRUE(model.ImportCircuit(false, nullptr, nullptr, out, log.get()));
    const std::string sheet = out + "minimal.SchDoc";
    EXPECT_TRUE(fs::exists(sheet));
    // The sheet's view is zoomed to level 4, and the built sheet saved
    // in the binary format after that (the save of the new, empty sheet
    // comes before).
    size_t zooms = 0, savesAfter = 0;
    for (const host::ProcessRecord& p : host_->Processes()) {
        if (p.process == "SCH:Zoom" && p.parameters == "ZoomLevel=4" && p.viewDocument == sheet) ++zooms;
        if (zooms && p.process == "Hearth:SaveObject" &&
            p.parameters == "SaveMode=Standard|ObjectKind=Document|FileFormat=BINARY")
            ++savesAfter;
    }
    EXPECT_EQ(zooms, 1u);
    EXPECT_EQ(savesAfter, 1u);
    // The sheet is closed once built.
    ComPtr<IServerDocument> open = ComFetch<IServerDocument>(
        [&](IServerDocument*& r) { return GetClient()->GetDocumentByPath(AnsiToWide(sheet), r); });
    EXPECT_FALSE(open);
    // Without a project: said once, and no ".cfg" anywhere.
    EXPECT_EQ(std::count(log->lines.begin(), log->lines.end(),
                         "0 The target project is required for the simulation settings file; none is written"),
              1);
    for (const auto& entry : fs::recursive_directory_iterator(root_))
        EXPECT_NE(entry.path().extension(), ".cfg") << entry.path();
}

}  // namespace
