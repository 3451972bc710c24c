// The combined wizard's decisions over stand-in importers: adding and
// refusing files, skipped pages, the Next rules, the analysis going on past
// a failing file, the default projects and the texts of its pages.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "PADSOrcadWizardState.h"
#include "ParapetFakes.h"

namespace {

using namespace parapettest;

// Drives TPADSOrcadWizardState directly, without a form. SetUp registers two fake controllers,
// whose takes tables route files by extension, and gives the state a factory that makes files
// through that registry. The tests add paths, ask for pages or run the analysis, then read
// counters on the fakes, such as held and analyzeCalls, to see what the state did with its files.
// The importer manager is started before the state exists and stopped after it is gone. Files are
// only borrowed, so TearDown fails a test that leaves one not given back.
class ParapetWizardState : public ::testing::Test {
protected:
    void SetUp() override {
        StartPADSOrcadImporterManager();
        orcad_ = registry_->Add("Orcad");
        // The number beside each kind separates designs from libraries: the tests expect .DSN and
        // .ASC (0) to be accepted as designs only, .OLB and .D (1) as libraries only.
        orcad_->takes = {{".DSN", {Makes::OrcadFile, 0}}, {".OLB", {Makes::OrcadFile, 1}}};
        pads_ = registry_->Add("PADS");
        pads_->takes = {{".ASC", {Makes::PadsFile, 0}}, {".D", {Makes::PadsFile, 1}}};
        // orcad_ and pads_ are plain pointers. These counted references keep both fakes alive
        // until the fixture goes, so TearDown can still read their counters.
        keep_ = {ComPtr<FakeController>(orcad_), ComPtr<FakeController>(pads_)};
        state_ = std::make_unique<TPADSOrcadWizardState>(
            [this](const AnsiString& path) { return CreatePADSOrcadFile(registry_.get(), path); });
    }
    void TearDown() override {
        // The state has to be destroyed before the counters are read, because files still listed
        // at the end of a test are given back only then.
        state_.reset();
        EXPECT_EQ(orcad_->held + pads_->held, 0) << "the wizard kept a borrowed file";
        StopPADSOrcadImporterManager();
    }
    // The pages a walk from the first to the last page stops on.
    std::vector<int> ForwardWalk(int first) const {
        std::vector<int> pages{first};
        // SettlePage takes the current page, the wanted one and the wizard's first page, and
        // returns the page really landed on. The walk wants p + 1 each time, so a jump in the
        // result is a skipped page: with a board alone, the step from pgReport lands on
        // pgPADSOption. The loop ends only on pgFinish, so each call has to move forward.
        for (int p = first; p != pgFinish;) pages.push_back(p = state_->SettlePage(p, p + 1, first));
        return pages;
    }

    ComPtr<FakeRegistry> registry_{new FakeRegistry};
    FakeController* orcad_ = nullptr;
    FakeController* pads_ = nullptr;
    std::vector<ComPtr<FakeController>> keep_;
    std::unique_ptr<TPADSOrcadWizardState> state_;
};

// The rows share one state and depend on their order. Rows two and three are refused because row
// one listed the path, whichever list it is in and whatever its case. board.ASC is refused as a
// library and then accepted as a design, so a refusal must leave no trace of the path.
TEST_F(ParapetWizardState, FilesAreListedOnceAndOnlyInTheirOwnList) {
    const struct {
        bool design;
        const char* path;
        const char* warning;
    } cases[] = {
        {true, "/w/Amp.DSN", ""},
        {false, "/w/Amp.DSN", "File '/w/Amp.DSN' has already been added."},
        {true, "/w/amp.dsn", "File '/w/amp.dsn' has already been added."},
        {false, "/w/Lib1.OLB", ""},
        {true, "/w/decals.d", "Design file '/w/decals.d' not recognized."},
        {false, "/w/board.ASC", "Library file '/w/board.ASC' not recognized."},
        {true, "/w/board.ASC", ""},
        {false, "/w/OOP_0000.txt", "Library file '/w/OOP_0000.txt' not recognized."},
    };
    for (const auto& c : cases) {
        const AnsiString warning = c.design ? state_->AddDesignFile(c.path) : state_->AddLibraryFile(c.path);
        EXPECT_EQ(warning, c.warning) << c.path;
    }
    // Accepted are Amp.DSN, Lib1.OLB and board.ASC. A file made for a refused path and then kept
    // would push the held count above 3.
    EXPECT_EQ(state_->FileCount(), 3);
    EXPECT_EQ(orcad_->held + pads_->held, 3) << "refused files were given back at once";
    TStringList designs, libraries;
    state_->DesignFiles(designs);
    state_->LibraryFiles(libraries);
    EXPECT_EQ(designs.CommaText(), "/w/Amp.DSN,/w/board.ASC");
    EXPECT_EQ(libraries.CommaText(), "/w/Lib1.OLB");

    state_->RemoveFile("/w/Amp.DSN");
    EXPECT_EQ(state_->FileCount(), 2);
    // The Orcad fake had lent two files, Amp.DSN and Lib1.OLB, so removing one leaves 1. The empty
    // warning below shows that the path is forgotten too and may be added again.
    EXPECT_EQ(orcad_->held, 1);
    EXPECT_EQ(state_->AddDesignFile("/w/Amp.DSN"), "");
}

TEST_F(ParapetWizardState, PagesAreSkippedByTheKindsListed) {
    const struct {
        std::vector<const char*> designs, libraries;
        bool models;
        std::vector<int> walk;
    } cases[] = {
        {{"/w/board.ASC"}, {}, false,
         {pgDesign, pgLibrary, pgAnalyze, pgReport, pgPADSOption, pgPCBOption, pgPCBMapping, pgProject, pgOutput,
          pgFinish}},
        {{"/w/Amp.DSN"}, {}, false,
         {pgDesign, pgLibrary, pgAnalyze, pgReport, pgSCHCommonOption, pgSCHSheetOption, pgProject, pgOutput, pgFinish}},
        {{"/w/Amp.DSN"}, {}, true,
         {pgDesign, pgLibrary, pgAnalyze, pgReport, pgSCHCommonOption, pgSCHSheetOption, pgPSpiceOption, pgProject,
          pgOutput, pgFinish}},
        {{}, {"/w/Lib1.OLB"}, false,
         {pgDesign, pgLibrary, pgAnalyze, pgReport, pgSCHCommonOption, pgIntLibOption, pgIntLib, pgOutput, pgFinish}},
        {{}, {"/w/decals.D"}, false,
         {pgDesign, pgLibrary, pgAnalyze, pgReport, pgPADSOption, pgPCBMapping, pgIntLibOption, pgIntLib, pgOutput,
          pgFinish}},
    };
    for (const auto& c : cases) {
        // Each row needs a fresh state, otherwise the files of earlier rows would still be listed
        // and bring their pages into the walk.
        state_ = std::make_unique<TPADSOrcadWizardState>(
            [this](const AnsiString& path) { return CreatePADSOrcadFile(registry_.get(), path); });
        for (const char* d : c.designs) ASSERT_EQ(state_->AddDesignFile(d), "");
        for (const char* l : c.libraries) ASSERT_EQ(state_->AddLibraryFile(l), "");
        // Set by hand because no analysis runs here; AnalyzeAll would otherwise decide it. It
        // alone makes the difference between the second and third rows, which list the same
        // design.
        state_->ModelsRequired = c.models;
        EXPECT_EQ(ForwardWalk(pgDesign), c.walk) << (c.designs.empty() ? c.libraries[0] : c.designs[0]);
    }

    // Back from the report page passes over the analysis; from the project
    // page of a board-only wizard back onto the mapping page.
    state_ = std::make_unique<TPADSOrcadWizardState>(
        [this](const AnsiString& path) { return CreatePADSOrcadFile(registry_.get(), path); });
    ASSERT_EQ(state_->AddDesignFile("/w/board.ASC"), "");
    EXPECT_EQ(state_->SettlePage(pgReport, pgAnalyze, pgDesign), pgLibrary);
    // A wanted page before the current one makes the search run backwards. pgIntLibOption does not
    // apply without libraries, so it goes on to pgPCBMapping, the nearest earlier page a board
    // uses.
    EXPECT_EQ(state_->SettlePage(pgProject, pgIntLibOption, pgDesign), pgPCBMapping);
    // Wanting the current page gives no direction to search in; a page that applies is returned
    // unchanged.
    EXPECT_EQ(state_->SettlePage(pgPCBMapping, pgPCBMapping, pgDesign), pgPCBMapping);
    // With the welcome page, the walk starts there.
    EXPECT_EQ(ForwardWalk(pgStart).front(), pgStart);
    EXPECT_EQ(ForwardWalk(pgStart)[1], pgDesign);
}

TEST_F(ParapetWizardState, NextOnTheMappingPageWaitsForEveryLayer) {
    // Set before the file is added, because each file gets the flags in force at that moment.
    // Index 0 is not counted: {false, false, true} gives one unmapped layer, index 1, and {false,
    // true} below gives none.
    pads_->padsLayers = {false, false, true};  // layer 1 unmapped
    ASSERT_EQ(state_->AddDesignFile("/w/board.ASC"), "");
    pads_->padsLayers = {false, true};
    ASSERT_EQ(state_->AddLibraryFile("/w/decals.D"), "");
    state_->AnalyzeAll(nullptr, nullptr, nullptr);
    EXPECT_FALSE(state_->AllLayersMapped());
    // The cast is unchecked and relies on .ASC files being made by the PADS fake. The state goes
    // on holding the file, so the pointer is not released here.
    auto* board = static_cast<TPADSFile*>(state_->FindFile("/w/board.ASC"));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(PADSOrcadMappingRowText(board->FileName, board->UnmappedLayerCount()),
              "/w/board.ASC (1 Layer Unmapped)");
    // Once layer 1 is mapped, Next may go on.
    board->LayerMap.GetMappingObject(1)->SetLegacyLayer(1);
    // The map was changed directly, without telling the state, so the answer has to come from the
    // current maps and not from a result kept since the analysis.
    EXPECT_TRUE(state_->AllLayersMapped());
    EXPECT_EQ(PADSOrcadMappingRowText("/w/x.ASC", 3), "/w/x.ASC (3 Layers Unmapped)");
    EXPECT_EQ(PADSOrcadMappingRowText("/w/x.ASC", 0), "/w/x.ASC");
}

TEST_F(ParapetWizardState, TheAnalysisGoesOnPastAFailingFileAndNotesTheModels) {
    ASSERT_EQ(state_->AddDesignFile("/w/Amp.DSN"), "");
    // last moves on with each file the fake makes, so Amp.DSN has to be remembered before Lib1.OLB
    // is added.
    FakeOrcadFile* amp = orcad_->last;
    ASSERT_EQ(state_->AddDesignFile("/w/board.ASC"), "");
    pads_->lastPads->failAnalyze = true;
    ASSERT_EQ(state_->AddLibraryFile("/w/Lib1.OLB"), "");
    std::vector<std::string> started, failures;
    state_->AnalyzeAll(
        nullptr, [&](const AnsiString& p) { started.push_back(p); },
        [&](const AnsiString& p, const AnsiString&) { failures.push_back(p); });
    // The failing board is among the started files as well, so a file is announced before its
    // result is known.
    EXPECT_EQ(started, (std::vector<std::string>{"/w/Amp.DSN", "/w/board.ASC", "/w/Lib1.OLB"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"/w/board.ASC"}));
    EXPECT_EQ(amp->analyzeCalls, 1);
    EXPECT_EQ(orcad_->last->analyzeCalls, 1) << "the file after the failing one was analysed";
    // The fake OrCAD files all need models.
    EXPECT_TRUE(state_->ModelsRequired);
    // One design and one library, because only the Orcad files count; the board adds nothing.
    EXPECT_EQ(state_->DesignsNeedingModels, 1);
    EXPECT_EQ(state_->LibrariesNeedingModels, 1);
    // Entering the analysis page again analyses again and counts afresh.
    state_->AnalyzeAll(nullptr, nullptr, nullptr);
    // The board fails again in this run, now with no failure callback, and the analysis must still
    // get through. Counts that were not reset would stand at 2 below.
    EXPECT_EQ(amp->analyzeCalls, 2);
    EXPECT_EQ(state_->DesignsNeedingModels, 1);
    EXPECT_TRUE(state_->ModelsRequired);
}

TEST_F(ParapetWizardState, ProjectsTakeOneDesignEachAndTheBoardsByName) {
    for (const char* d : {"/w/Amp.DSN", "/w/Amp.ASC", "/w/Amp_2.ASC", "/w/Filter.DSN", "/w/Loose.ASC"})
        ASSERT_EQ(state_->AddDesignFile(d), "");
    ASSERT_EQ(state_->AddLibraryFile("/w/Lib1.OLB"), "");
    TPADSOrcadProjectManager projects("PrjPcb");
    state_->ResetStructure(projects);
    TStringList names;
    projects.GetProjectNames(names);
    EXPECT_EQ(names.CommaText(), "Amp.PrjPcb,Filter.PrjPcb,Loose.PrjPcb");
    // The files come out sorted, not in the order added: Amp.DSN was added first but is listed
    // after Amp.ASC.
    EXPECT_EQ(projects.GetProject(0)->Files.CommaText(), "/w/Amp.ASC,/w/Amp.DSN,/w/Amp_2.ASC");
    EXPECT_EQ(projects.GetProject(1)->Files.CommaText(), "/w/Filter.DSN");
    EXPECT_EQ(projects.GetFileCount(), 5) << "libraries are not in the design projects";

    EXPECT_EQ(state_->ProjectOutputFolder(), "/w/");
    std::set<std::string> existing{"/out/"};
    // Replaces the disk check, so only "/out/", spelled exactly so, counts as an existing folder.
    auto exists = [&](const AnsiString& f) { return existing.count(f) > 0; };
    EXPECT_TRUE(state_->ProjectPageComplete(projects, "/out/", exists));
    EXPECT_FALSE(state_->ProjectPageComplete(projects, "/missing/", exists));
    EXPECT_FALSE(state_->ProjectPageComplete(projects, "", exists));
    ASSERT_EQ(state_->AddDesignFile("/v/Other.DSN"), "");
    // With no common folder nothing is preset, and as an empty folder does not complete the page,
    // the user has to choose one.
    EXPECT_EQ(state_->ProjectOutputFolder(), "") << "designs from two folders";
}

TEST(ParapetWizardTexts, FinishAndPSpiceTexts) {
    // The first number counts errors and the second warnings. Any count above zero changes the
    // wording, and its size does not matter.
    EXPECT_EQ(PADSOrcadFinishText(0, 0), "You have successfully completed the wizard.\r\rClick Finish to close it.");
    EXPECT_EQ(PADSOrcadFinishText(0, 2),
              "You have completed the wizard. Warnings were generated.\r\rClick Finish to close it and review the log "
              "file(s).");
    EXPECT_EQ(PADSOrcadFinishText(1, 0),
              "You have completed the wizard. Errors were generated.\r\rClick Finish to close it and review the log "
              "file(s).");
    EXPECT_EQ(PADSOrcadFinishText(3, 4),
              "You have completed the wizard. Warnings and Errors were generated.\r\rClick Finish to close it and "
              "review the log file(s).");
    const AnsiString tail = "Add PSpice Library directories to the list below for processing. These directories will "
                            "be searched for model library files containing the required PSpice models.";
    // The wording depends on the totals as well as on the needs: {1, 0, 1, 0} gives "This design",
    // while {1, 0, 2, 0} gives "Some imported designs" although the first number is still 1. One
    // of each kind already takes the combined plural.
    const struct {
        int dn, ln, dc, lc;
        const char* head;
    } cases[] = {
        {1, 0, 1, 0, "This design requires PSpice Models. "},
        {1, 0, 2, 0, "Some imported designs require PSpice models. "},
        {0, 1, 0, 1, "This library requires PSpice Models. "},
        {0, 1, 0, 2, "Some imported libraries require PSpice models. "},
        {1, 1, 1, 1, "Some imported designs/libraries require PSpice models. "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PADSOrcadPSpiceText(c.dn, c.ln, c.dc, c.lc), AnsiString(c.head) + tail) << c.head;
}

}  // namespace
