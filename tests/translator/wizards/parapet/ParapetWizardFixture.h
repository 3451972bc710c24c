// The OrCAD and PADS Import Wizard's headless tests: a host of the test's
// own with the import manager, the Capture importer (its fixture loader or
// the real one), the PADS importer and the schematic and PCB servers in its
// System folder, and the files the tests list in a work folder.
#pragma once

#include <gtest/gtest.h>

#include "ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "HostApi.h"
#include "PADSOrcadDocIcons.h"
#include "PADSOrcadFiles.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "WinMessageBox.h"

namespace parapetwizard {

inline const std::string kPictures = QUORIN_BINARY_DIR "/test-output/parapet-wizard/";

inline std::vector<std::string> Boxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// A dump with the folder of the document it names written as "<folder>/".
inline std::string DumpWithoutPlace(std::string out, const std::string& document) {
    const std::string folder = document.substr(0, document.rfind('/') + 1);
    for (size_t at = out.find(folder); at != std::string::npos; at = out.find(folder, at))
        out.replace(at, folder.size(), "<folder>/");
    return out;
}

class ParapetWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per test: run in one process (PARAPET_IN_PROCESS), each
        // test's host loads the plug-ins of its own System folder.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = (std::filesystem::temp_directory_path() /
                 ("parapet-wizard-" + std::to_string(::getpid()) + "-" + test.substr(0, 24)))
                    .string() +
                "/";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "install/System/Buttons");
        std::filesystem::create_directories(root_ + "work");
        std::filesystem::create_directories(kPictures);
        work_ = root_ + "work/";
        const std::string fixtures = QUORIN_FIXTURES_DIR;
        std::filesystem::copy_file(fixtures + "/orcad/palisade/design.DSN", work_ + "design.DSN");
        std::filesystem::copy_file(fixtures + "/pads/decal_library_v4.d", work_ + "decal_library_v4.d");
        std::filesystem::copy_file(fixtures + "/realfiles/pads_pcb/TMS1mmX19CarrierPADS9.5.asc", work_ + "carrier.asc");
        // The handmade Capture design and library of the Capture import's tests.
        for (const char* which : {"amp Amp.DSN", "lib1 Lib1.OLB"}) {
            const std::string w = which;
            const std::string line = std::string(PERGOLA_FIXTURE_TOOL) + " " + w.substr(0, w.find(' ')) + " '" + work_ +
                                     w.substr(w.find(' ') + 1) + "'";
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
        }
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // With realCapture the Capture loader is the real one (it reads Amp.DSN
    // and Lib1.OLB), else the fixture loader of Palisade's tests (design.DSN).
    void StartEverything(bool realCapture = false) {
        const std::string system = root_ + "install/System/";
        std::filesystem::copy_file(HEARTH_LIBRARY, system + "Hearth.DLL");
        std::filesystem::copy_file(ATRIUM_LIBRARY, system + "Atrium.dll");
        std::filesystem::copy_file(PALISADE_LIBRARY, system + "Palisade.IWZ");
        std::filesystem::copy_file(realCapture ? PERGOLA_LIBRARY : PERGOLA_FIXTURE, system + "Pergola.dll");
        std::filesystem::copy_file(PELMORA_LIBRARY, system + "Pelmora.IWZ");
        for (const char* lib : {"QelPcb.dll", "Sch.dll", "Buttons/PADSPCB.bmp"})
            std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/" + lib, system + lib);
        host::HostConfig config;
        config.installFolder = root_ + "install/";
        config.settingsFolder = root_ + "home/";
        host::StartHost(config);
        InitClientServerInterfaceUnit();
        StartPADSOrcadImporterManager();
        StartPADSOrcadDocIcons();
    }

    // As in the registry test: the PADS plug-in stays loaded beside this
    // program's copies of the units it shares, so the run is a child's.
    void InChild(const std::function<void()>& checks) {
        if (std::getenv("PARAPET_IN_PROCESS")) return checks();
        quorintest::ExpectPassInChild(checks, root_);
    }

    std::string root_, work_;
};

}  // namespace parapetwizard
