// The OrCAD and PADS Import Wizard headless, stepped page by page with a
// PNG of each: a Capture design and a real PADS board on the design page
// and a PADS decal library on the library page, analysed by the importers
// that own them, grouped into projects and imported, each project into its
// folder with its log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "HostApi.h"
#include "PADSOrcadDocIcons.h"
#include "PADSOrcadFiles.h"
#include "PADSOrcadWizardForm.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "TestDriver.h"
#include "WinMessageBox.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace {

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/parapet-wizard/";

std::vector<std::string> Boxes() {
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
    ClearShownMessageBoxes();
    return boxes;
}

// A dump without the lines that name where the document lies.
std::string DumpWithoutPlace(const std::string& out) {
    std::string kept;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("PCB document ", 0) != 0) kept += line + "\n";
    return kept;
}

class ParapetWizard : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (std::filesystem::temp_directory_path() / ("parapet-wizard-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "install/System/Buttons");
        std::filesystem::create_directories(root_ + "work");
        std::filesystem::create_directories(kPictures);
        work_ = root_ + "work/";
        const std::string fixtures = QUORIN_FIXTURES_DIR;
        std::filesystem::copy_file(fixtures + "/orcad/palisade/design.DSN", work_ + "design.DSN");
        std::filesystem::copy_file(fixtures + "/pads/decal_library_v4.d", work_ + "decal_library_v4.d");
        std::filesystem::copy_file(QUORIN_REALDATA_DIR "/pads_pcb/TMS1mmX19CarrierPADS9.5.asc", work_ + "carrier.asc");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    void StartEverything() {
        const std::string system = root_ + "install/System/";
        std::filesystem::copy_file(HEARTH_LIBRARY, system + "Hearth.DLL");
        std::filesystem::copy_file(ATRIUM_LIBRARY, system + "Atrium.dll");
        std::filesystem::copy_file(PALISADE_LIBRARY, system + "Palisade.IWZ");
        std::filesystem::copy_file(PERGOLA_FIXTURE, system + "Pergola.dll");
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
    static void InChild(const std::function<void()>& checks) {
        if (std::getenv("PARAPET_IN_PROCESS")) return checks();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                checks();
                std::fflush(nullptr);
                _exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    std::string root_, work_;
};

TEST_F(ParapetWizard, DesignsBoardAndLibraryRunThroughEveryPageIntoTheirProjects) {
    InChild([&] {
        StartEverything();
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::vector<std::string> visited;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            for (int guard = 0; guard < 20; ++guard) {
                const std::string sheet(form->Pages->ActivePage()->Name());
                visited.push_back(sheet);
                f.SavePng("", kPictures + std::to_string(visited.size()) + "-" + sheet + ".png");
                if (sheet == "Sheet_Design") {
                    EXPECT_TRUE(form->AddDesignFile(work_ + "design.DSN"));
                    EXPECT_TRUE(form->AddDesignFile(work_ + "carrier.asc"));
                    EXPECT_FALSE(form->AddLibraryFile(work_ + "carrier.asc"));
                    EXPECT_EQ(Boxes(), (std::vector<std::string>{"OrCAD and PADS Import Wizard: File '" + work_ +
                                                                 "carrier.asc' has already been added."}));
                }
                if (sheet == "Sheet_Library") {
                    EXPECT_TRUE(form->AddLibraryFile(work_ + "decal_library_v4.d"));
                }
                if (sheet == "Sheet_Project") EXPECT_EQ(f.Text("DirEdit_ProjectDir"), work_);
                if (sheet == "Sheet_IntLib") EXPECT_EQ(f.Text("DirEdit_LibraryDir"), work_);
                if (sheet == "Sheet_PCBMapping")
                    EXPECT_EQ(f.Command("nodes", "TreeList_PCBMapping"),
                              work_ + "carrier.asc\n" + work_ + "decal_library_v4.d\n");
                if (sheet == "Sheet_Finish") {
                    EXPECT_TRUE(f.Enabled("Button_Finish"));
                    f.Click("Button_Finish");
                    return;
                }
                if (!f.Enabled("Button_Next")) {
                    ADD_FAILURE() << "Next is disabled on " << sheet;
                    f.SetModalResult(2);
                    return;
                }
                f.Step();
            }
        });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(1);
        form->ShowModal();
        const AnsiString finishText = form->Label_FinishText->Caption();
        TStringList logs;
        logs.Assign(form->LogFiles);
        delete form;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // Only the PSpice page may be passed over (the fixture design needs no models).
        std::vector<std::string> expected{"Sheet_Start",      "Sheet_Design",     "Sheet_Library",
                                          "Sheet_Report",     "Sheet_SCHCommonOption", "Sheet_SCHSheetOption",
                                          "Sheet_PADSOption", "Sheet_PCBOption",  "Sheet_PCBMapping",
                                          "Sheet_IntLibOption", "Sheet_Project",  "Sheet_IntLib",
                                          "Sheet_Finish"};
        std::vector<std::string> seen = visited;
        seen.erase(std::remove(seen.begin(), seen.end(), "Sheet_PSpiceOption"), seen.end());
        EXPECT_EQ(seen, expected);
        const AnsiString extension = HostDefaultExtension("PCBPROJECT");
        for (const char* name : {"design", "carrier"}) {
            const std::string folder = work_ + "Imported " + name + "." + extension + "/";
            EXPECT_TRUE(std::filesystem::exists(folder + name + ".LOG")) << folder;
        }
        EXPECT_TRUE(std::filesystem::exists(work_ + "Imported carrier." + extension + "/carrier.PcbDoc"));
        // The real board's and the fixtures' own messages are errors and warnings.
        EXPECT_EQ(finishText,
                  "You have completed the wizard. Warnings and Errors were generated.\r\rClick Finish to close it and "
                  "review the log file(s).");
        ASSERT_EQ(logs.Count(), 3);
        EXPECT_EQ(logs.Strings(0), work_ + "Imported carrier." + extension + "/carrier.LOG");
        EXPECT_EQ(logs.Strings(1), work_ + "Imported design." + extension + "/design.LOG");
        EXPECT_EQ(logs.Strings(2), work_ + "Imported Libraries." + extension + "/Libraries.LOG");
        // The board equals what the PADS importer's own road writes for it.
        {
            const std::string install = std::string(QUORIN_SYSTEM_DIR) + "/../";
            const std::string road = root_ + "road/";
            std::filesystem::create_directories(road);
            const auto imported = quorintest::RunQuorinProgram(install, root_, {"import", work_ + "carrier.asc", "--out", road});
            ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
            const auto mine = quorintest::RunQuorinProgram(
                install, root_, {"dump", work_ + "Imported carrier." + std::string(extension) + "/carrier.PcbDoc"});
            const auto theirs = quorintest::RunQuorinProgram(
                install, root_, {"dump", road + "Imported carrier." + std::string(extension) + "/carrier.PcbDoc"});
            ASSERT_EQ(mine.exitCode, 0) << mine.err;
            ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
            EXPECT_GT(mine.out.size(), 1000u);
            EXPECT_TRUE(DumpWithoutPlace(mine.out) == DumpWithoutPlace(theirs.out))
                << "the wizard's board differs from the file road's";
        }
        // The library project holds the PCB library of the decal file.
        bool pcbLib = false;
        for (const auto& e : std::filesystem::directory_iterator(work_ + "Imported Libraries." + extension))
            pcbLib = pcbLib || e.path().extension() == ".PcbLib";
        EXPECT_TRUE(pcbLib);
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

TEST_F(ParapetWizard, BoardsFromTwoFoldersSkipTheSchematicAndLibraryPagesAndWaitForAnOutputFolder) {
    InChild([&] {
        std::filesystem::create_directories(work_ + "other");
        std::filesystem::copy_file(work_ + "carrier.asc", work_ + "other/second.asc");
        const std::string out = root_ + "out/";
        std::filesystem::create_directories(out);
        StartEverything();
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::vector<std::string> visited;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            for (int guard = 0; guard < 20; ++guard) {
                const std::string sheet(form->Pages->ActivePage()->Name());
                visited.push_back(sheet);
                if (sheet == "Sheet_Design") {
                    EXPECT_TRUE(form->AddDesignFile(work_ + "carrier.asc"));
                    EXPECT_TRUE(form->AddDesignFile(work_ + "other/second.asc"));
                }
                if (sheet == "Sheet_Library") EXPECT_TRUE(f.Enabled("Button_Next")) << "designs are listed";
                if (sheet == "Sheet_Project") {
                    EXPECT_EQ(f.Text("DirEdit_ProjectDir"), "") << "designs from two folders";
                    EXPECT_FALSE(f.Enabled("Button_Next"));
                    // Back, answered No: the page stays.
                    SetMessageBoxHook([](const MessageBoxRequest& r) { return r.type == mtConfirmation ? mrNo : -1; });
                    f.Step("Button_Back");
                    SetMessageBoxHook(nullptr);
                    EXPECT_EQ(std::string(form->Pages->ActivePage()->Name()), "Sheet_Project");
                    f.SetText("DirEdit_ProjectDir", root_ + "missing/");
                    EXPECT_FALSE(f.Enabled("Button_Next"));
                    f.SetText("DirEdit_ProjectDir", out);
                    EXPECT_TRUE(f.Enabled("Button_Next"));
                }
                if (sheet == "Sheet_Finish") {
                    f.Click("Button_Finish");
                    return;
                }
                if (!f.Enabled("Button_Next")) {
                    ADD_FAILURE() << "Next is disabled on " << sheet;
                    f.SetModalResult(2);
                    return;
                }
                f.Step();
            }
        });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(0);
        form->ShowModal();
        delete form;
        EXPECT_EQ(visited, (std::vector<std::string>{"Sheet_Design", "Sheet_Library", "Sheet_Report", "Sheet_PADSOption",
                                                     "Sheet_PCBOption", "Sheet_PCBMapping", "Sheet_Project",
                                                     "Sheet_Finish"}));
        const AnsiString extension = HostDefaultExtension("PCBPROJECT");
        EXPECT_TRUE(std::filesystem::exists(out + "Imported carrier." + extension + "/carrier.PcbDoc"));
        EXPECT_TRUE(std::filesystem::exists(out + "Imported second." + extension + "/second.LOG"));
        EXPECT_FALSE(std::filesystem::exists(work_ + "Imported carrier." + extension)) << "nothing beside the sources";
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

TEST_F(ParapetWizard, TheProjectMenuOffersOnlyTheDesignsAProjectMayTake) {
    InChild([&] {
        std::filesystem::copy_file(work_ + "design.DSN", work_ + "filter.DSN");
        StartEverything();
        ClearShownMessageBoxes();
        TTestDriver driver;
        std::string offered, afterAdd, afterCreate, afterRemove;
        driver.QueueModal("OrCAD and PADS Import Wizard", [&](TFormDriver& f) {
            auto* form = static_cast<TImporterWizardFormPADSOrcad*>(TWinControl::FindControl(f.Window()));
            ASSERT_NE(form, nullptr);
            for (const char* d : {"design.DSN", "filter.DSN", "carrier.asc"}) EXPECT_TRUE(form->AddDesignFile(work_ + d));
            for (int guard = 0; guard < 20 && f.Text("CaptionLabel") != "Output PCB Projects"; ++guard) f.Step();
            ASSERT_EQ(f.Text("CaptionLabel"), "Output PCB Projects");
            f.Choose("TreeList_Project", "design.PrjPcb");
            driver.QueueModal("TSelectFilesForm", [&](TFormDriver& chooser) {
                EXPECT_EQ(chooser.Text(), "Choose OrCAD and PADS Files");
                offered = chooser.Command("nodes", "Grid_Files");
                chooser.Choose("Grid_Files", work_ + "carrier.asc");
                chooser.Click("Button_Ok");
            });
            driver.QueuePopupChoice("Add Designs to Project");
            f.Click("Button_ProjectMenu");
            afterAdd = f.Command("nodes", "TreeList_Project");
            driver.QueueModal("TProjectNameForm", [&](TFormDriver& d) {
                d.SetText("Edit_Project", "Mine");
                d.Click("Button_Ok");
            });
            driver.QueuePopupChoice("Create Project");
            f.Click("Button_ProjectMenu");
            afterCreate = f.Command("nodes", "TreeList_Project");
            f.Choose("TreeList_Project", "filter.PrjPcb");
            driver.QueuePopupChoice("Remove Selected Projects");
            f.Click("Button_ProjectMenu");
            afterRemove = f.Command("nodes", "TreeList_Project");
            f.Click("Button_Cancel");
        });
        TImporterWizardFormPADSOrcad* form = CreatePADSOrcadWizardForm(0);
        form->ShowModal();
        delete form;
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        // design.PrjPcb holds its design: the other design may not join it,
        // the board (in a project of its own) may.
        EXPECT_EQ(offered, work_ + "carrier.asc\n");
        const std::string carrier = work_ + "carrier.asc";
        auto count = [](const std::string& text, const std::string& what) {
            size_t n = 0;
            for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count(afterAdd, carrier), 2u) << afterAdd;
        EXPECT_NE(afterCreate.find("Mine.PrjPcb"), std::string::npos) << afterCreate;
        EXPECT_EQ(afterRemove.find("filter.PrjPcb"), std::string::npos) << afterRemove;
        EXPECT_NE(afterRemove.find("Mine.PrjPcb"), std::string::npos) << afterRemove;
        SetClient(nullptr);
        StopPADSOrcadDocIcons();
        if (host::CurrentHost()) host::StopHost();
    });
}

}  // namespace
