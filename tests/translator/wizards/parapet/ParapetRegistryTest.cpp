// Parapet's factory over the real importers: a host with the import manager,
// the OrCAD importer (with the fixture design loader) and the PADS importer
// in its System folder, reached through the import manager's registry.
#include <gtest/gtest.h>

#include "ChildProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <unistd.h>

#include "HostApi.h"
#include "LogReport.h"
#include "PADSOrcadFiles.h"
#include "PADSOrcadWizardState.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "RealData.h"

namespace {

// The test program is no plug-in of the host here: the plug-ins it loads
// keep their own copies of the libraries they share with it.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator yields its entries in no fixed order; sorted by byte value, the list can
    // be compared with one written out in a test.
    std::sort(names.begin(), names.end());
    return names;
}

// SetUp only lays out folders and input files. The host starts in Install, which a test calls
// inside InChild with the plug-ins it wants, so the plug-ins are loaded by the child and not by
// the test program. The members end in a slash because paths are made by plain concatenation.
class ParapetRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the folders of test programs running side by side apart.
        root_ = (std::filesystem::temp_directory_path() / ("parapet-registry-" + std::to_string(::getpid()))).string() + "/";
        // A folder left by an earlier run with the same process id has to go first: copy_file
        // without options throws when its target exists.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "install/System");
        std::filesystem::create_directories(root_ + "work");
        work_ = root_ + "work/";
        const std::string fixtures = QUORIN_FIXTURES_DIR;
        std::filesystem::copy_file(fixtures + "/orcad/palisade/design.DSN", work_ + "design.DSN");
        std::filesystem::copy_file(fixtures + "/orcad/palisade/not_a_design.DSN", work_ + "not_a_design.DSN");
        std::filesystem::copy_file(fixtures + "/pads/decal_library_v4.d", work_ + "decal_library_v4.d");
        std::filesystem::copy_file(fixtures + "/realfiles/pads_pcb/TMS1mmX19CarrierPADS9.5.asc", work_ + "carrier.asc");
    }
    // realPergola: the Capture loader itself in place of the fixture loader.
    void Install(bool withPads, bool withOrcad, bool realPergola = false) {
        // The System folder is filled completely before StartHost, so the set of plug-ins the host
        // can find is settled by the two flags. Leaving an importer's files out is how a test gets
        // a host without it.
        std::filesystem::copy_file(ATRIUM_LIBRARY, SystemFolder() + "Atrium.dll");
        if (withOrcad) {
            std::filesystem::copy_file(PALISADE_LIBRARY, SystemFolder() + "Palisade.IWZ");
            std::filesystem::copy_file(realPergola ? PERGOLA_LIBRARY : PERGOLA_FIXTURE, SystemFolder() + "Pergola.dll");
        }
        // The PADS importer goes in together with the PCB and schematic servers, so a host without
        // it has neither of those.
        if (withPads) {
            std::filesystem::copy_file(PELMORA_LIBRARY, SystemFolder() + "Pelmora.IWZ");
            for (const char* lib : {"QelPcb.dll", "Sch.dll"})
                std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/" + lib, SystemFolder() + lib);
        }
        std::filesystem::copy_file(HEARTH_LIBRARY, SystemFolder() + "Hearth.DLL");
        host::HostConfig config;
        config.installFolder = root_ + "install/";
        config.settingsFolder = root_ + "home/";
        host::StartHost(config);
        InitClientServerInterfaceUnit();  // the runtime takes the new host's client
        StartPADSOrcadImporterManager();
    }
    // Undoes Install in reverse order: the importer manager, then the client, then the host the
    // client came from. It also runs in the test program itself, where Install has normally never
    // been called because the child did that, hence the question whether there is a host at all.
    void TearDown() override {
        StopPADSOrcadImporterManager();
        SetClient(nullptr);
        if (host::CurrentHost()) host::StopHost();
        FinalizeWorkspaceUnit();
        std::filesystem::remove_all(root_);
    }
    std::string SystemFolder() const { return root_ + "install/System/"; }
    // Takes a name within the work folder and owns the object the factory returns. A refused file
    // comes back as null, which the tests compare with nullptr.
    std::unique_ptr<TPADSOrcadFile> Create(const std::string& name) {
        return std::unique_ptr<TPADSOrcadFile>(CreatePADSOrcadFile(work_ + name));
    }

    // The PADS plug-in stays loaded beside this program's own copies of the
    // units it shares with it, and its global destructors would run on
    // them at exit: each check runs in a child that ends without them.
    // PARAPET_IN_PROCESS=1 runs them in this process, to see what failed
    // (the run may then crash at exit).
    void InChild(const std::function<void()>& checks) {
        if (std::getenv("PARAPET_IN_PROCESS")) return checks();
        quorintest::ExpectPassInChild(checks, root_);
    }

    std::string root_, work_;
};

// Runs the factory over one file of each sort with both importers present. not_a_design.DSN has
// the extension of a real design and must still be refused, so the extension alone cannot decide
// the answer.
TEST_F(ParapetRegistry, BothImportersGiveTheirFilesTheirKinds) {
    InChild([&] {
        Install(true, true);
        const struct {
            const char* name;
            int kind;  // -1 refused
        } cases[] = {{"design.DSN", 0}, {"carrier.asc", 2}, {"decal_library_v4.d", 3}, {"not_a_design.DSN", -1}};
        for (const auto& c : cases) {
            std::unique_ptr<TPADSOrcadFile> file = Create(c.name);
            if (c.kind < 0) {
                EXPECT_EQ(file, nullptr) << c.name;
                // A refused file has no object whose fields could be looked at.
                continue;
            }
            ASSERT_NE(file, nullptr) << c.name;
            EXPECT_EQ(file->Kind, c.kind) << c.name;
            // The file object keeps the full path it was created with, not the bare name.
            EXPECT_EQ(file->FileName, work_ + c.name);
        }

        // The real board's layer table arrives with the analysis.
        std::unique_ptr<TPADSOrcadFile> board = Create("carrier.asc");
        ASSERT_NE(board, nullptr);
        board->Analyze(nullptr);
        // The cast is unchecked and rests on the loop above, where the same file came back with
        // kind 2. More than one entry is asked for, so a table with a single default entry would
        // not pass.
        EXPECT_GT(static_cast<TPADSFile*>(board.get())->LayerMap.Count(), 1);
    });
}

// With Pelmora.IWZ absent both PADS files must give null without an error, while the OrCAD design
// still gets its kind from the importer that is there.
TEST_F(ParapetRegistry, WithoutThePadsImporterItsFilesAreRefusedAndNothingFails) {
    InChild([&] {
        Install(false, true);
        EXPECT_EQ(Create("carrier.asc"), nullptr);
        EXPECT_EQ(Create("decal_library_v4.d"), nullptr);
        std::unique_ptr<TPADSOrcadFile> design = Create("design.DSN");
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->Kind, 0);
    });
}

// The mirror case: Palisade.IWZ and Pergola.dll are absent, so the design is refused and the board
// keeps its kind.
TEST_F(ParapetRegistry, WithoutTheOrcadImporterItsFilesAreRefusedAndNothingFails) {
    InChild([&] {
        Install(true, false);
        EXPECT_EQ(Create("design.DSN"), nullptr);
        std::unique_ptr<TPADSOrcadFile> board = Create("carrier.asc");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->Kind, 2);
    });
}

TEST_F(ParapetRegistry, TheFourRealCaptureLibrariesAreRefusedOnTheLibraryPage) {
    const std::string folder = std::string(QUORIN_REALDATA_DIR) + "/orcad_capture/";
    // Only the first library is looked for; the other three are expected beside it.
    QUORIN_NEED_REALDATA(folder + "OOP_0000.OLB");
    InChild([&] {
        // The third argument puts in the real Capture loader, so the refusals below do not come
        // from the fixture loader.
        Install(true, true, true);
        TPADSOrcadWizardState state;
        for (const char* name : {"OOP_0000.OLB", "OOP_0001.OLB", "OOP_0002.OLB", "OOP_0003.OLB"}) {
            const std::string path = folder + name;
            // AddLibraryFile reports through its result: a message when the file is refused, an
            // empty string when it is taken.
            EXPECT_EQ(state.AddLibraryFile(path), "Library file '" + path + "' not recognized.");
        }
        // A refused file must leave no entry behind in the state.
        EXPECT_EQ(state.FileCount(), 0);
        // The PADS library beside them is taken.
        EXPECT_EQ(state.AddLibraryFile(work_ + "decal_library_v4.d"), "");
        EXPECT_EQ(state.FileCount(), 1);
    });
}

// Goes through the wizard's work without its form, and the order matters: the files are added,
// then analyzed, then ResetStructure sorts them into projects, and the import writes those
// projects out.
TEST_F(ParapetRegistry, TheImportWritesEachProjectIntoItsFolderWithItsLog) {
    InChild([&] {
        Install(true, true);
        TPADSOrcadWizardState state;
        ASSERT_EQ(state.AddDesignFile(work_ + "design.DSN"), "");
        ASSERT_EQ(state.AddDesignFile(work_ + "carrier.asc"), "");
        std::vector<std::string> failures;
        state.AnalyzeAll(nullptr, nullptr, [&](const AnsiString& p, const AnsiString&) { failures.push_back(p); });
        EXPECT_TRUE(failures.empty());
        // The project extension is the host's, so the expected folder and file names are built
        // from it. An empty one would make the names below meaningless, which is why the test
        // stops there.
        const AnsiString extension = HostDefaultExtension("PCBPROJECT");
        ASSERT_FALSE(extension.empty());
        TPADSOrcadProjectManager projects(extension);
        state.ResetStructure(projects);
        ASSERT_EQ(projects.GetProjectCount(), 2) << "the board's name starts with no design's";
        const std::string out = root_ + "out/";
        std::filesystem::create_directories(out);
        TLogReportOption logOptions;
        TPADSOrcadImportTotals totals;
        ImportPADSOrcadProjects(projects, out, logOptions, nullptr, nullptr, false, totals);
        for (const char* name : {"design", "carrier"}) {
            // For "design" this is "out/Imported design.<extension>/", holding design.LOG and
            // design.<extension>.
            const std::string folder = out + "Imported " + name + "." + extension + "/";
            EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
            EXPECT_TRUE(std::filesystem::exists(folder + name + ".LOG")) << folder;
            EXPECT_TRUE(std::filesystem::exists(folder + name + "." + extension)) << folder;
        }
        EXPECT_TRUE(std::filesystem::exists(out + "Imported carrier." + extension + "/carrier.PcbDoc"));
    });
}

// The broken design is added ahead of the board, so the board's PcbDoc can only appear if the
// import carries on after the failure.
TEST_F(ParapetRegistry, AFileWhoseImportFailsIsLoggedAndTheNextOneGoesOn) {
    InChild([&] {
        Install(true, true);
        std::filesystem::copy_file(QUORIN_FIXTURES_DIR "/orcad/palisade/broken_design.DSN", work_ + "broken.DSN");
        TPADSOrcadWizardState state;
        ASSERT_EQ(state.AddDesignFile(work_ + "broken.DSN"), "");
        ASSERT_EQ(state.AddDesignFile(work_ + "carrier.asc"), "");
        // No failure callback is given here; the broken file stays in the list and reaches the
        // import all the same.
        state.AnalyzeAll(nullptr, nullptr, nullptr);
        const AnsiString extension = HostDefaultExtension("PCBPROJECT");
        TPADSOrcadProjectManager projects(extension);
        state.ResetStructure(projects);
        const std::string out = root_ + "out/";
        std::filesystem::create_directories(out);
        TLogReportOption logOptions;
        TPADSOrcadImportTotals totals;
        ImportPADSOrcadProjects(projects, out, logOptions, nullptr, nullptr, false, totals);
        EXPECT_TRUE(std::filesystem::exists(out + "Imported carrier." + extension + "/carrier.PcbDoc"));
        const std::string brokenLog = out + "Imported broken." + extension + "/broken.LOG";
        ASSERT_TRUE(std::filesystem::exists(brokenLog));
        EXPECT_GE(totals.Errors, 1);
        ASSERT_GE(totals.LogFiles.Count(), 1);
        // The broken project comes first, so its log is the first one in the totals.
        EXPECT_EQ(totals.LogFiles.Strings(0), brokenLog);
        // The compared sentence is exactly 30 characters long; what follows it depends on the
        // counts and is not checked.
        EXPECT_EQ(PADSOrcadFinishText(totals.Errors, totals.Warnings).substr(0, 30), "You have completed the wizard.");
        // Nothing was written beside the sources or the output folder.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
            const std::string path = entry.path().string();
            bool allowed = false;
            // rfind with position 0 matches only at the start of the path, so an entry passes when
            // it lies under one of the four known folders. "home" is the settings folder handed to
            // the host.
            for (const char* top : {"out", "work", "install", "home"})
                allowed = allowed || path.rfind(root_ + top, 0) == 0;
            EXPECT_TRUE(allowed) << path;
        }
        // The loop above lets everything under work pass, so that folder is compared name by name:
        // the four files from SetUp and the broken design, in byte order.
        EXPECT_EQ(FolderEntries(work_), (std::vector<std::string>{"broken.DSN", "carrier.asc", "decal_library_v4.d",
                                                                    "design.DSN", "not_a_design.DSN"}));
    });
}

}  // namespace
