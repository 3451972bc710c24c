// What the OrCAD import wizard holds and runs, without its pages: the file
// lists, the default project structure, the analysis and the import of
// every project with its log, in a host with the fixture loaders bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "FrameworkTestHelper.h"
#include "LogReport.h"
#include "OrcadFiles.h"
#include "OrcadImporterOption.h"
#include "OrcadLoaders.h"
#include "OrcadWizardState.h"
#include "RT_PCB.h"
#include "StatusHandler.h"

namespace {

using fwtest::Exists;
using fwtest::ReadFile;

// A design whose loader fails outright, as a broken library might.
class TFailingFile : public TOrcadDSNFile {
public:
    using TOrcadDSNFile::TOrcadDSNFile;
    // Throwing here puts a line of path and message into the problems list of Analyse, and the
    // analysis goes on with the other files.
    void Analyze(IHandler_Status*) override { throw Exception("the design database cannot be opened"); }
    // The same text thrown from the import lands in the log of this file's project and counts as
    // one error, while the projects after it are still imported.
    void Import(IHandler_Status*, ILogSection*, const AnsiString&, IProject*) override {
        throw Exception("the design database cannot be opened");
    }
};

// Each test gets a work folder with the fixture files in it, a host with the loaders bound and an
// empty wizard state. Tests that need a second file of a kind make it with Copy.
class WizardState : public fwtest::HostFixture {
protected:
    void SetUp() override {
        fwtest::HostFixture::SetUp();
        for (const char* name :
             {"design.DSN", "plain.DSN", "library.OLB", "board.MAX", "footprints.LLB", "not_a_design.DSN", "later_design.DSN"})
            Copy(name, name);
        // Both loader libraries have to be in the system folder before BindOrcadLoaders is handed
        // that folder further down.
        std::filesystem::copy_file(PERGOLA_FIXTURE, SystemFolder() + "Pergola.dll");
        std::filesystem::copy_file(TRELLIS_FIXTURE, SystemFolder() + "Trellis.dll");
        StartHost(false);
        StartOrcadImporterManager();
        BindOrcadLoaders(SystemFolder());
    }
    void TearDown() override {
        // The state goes first, while the loaders are still bound and the manager runs. Left to
        // the fixture's destructor, it would outlive both, since that runs after TearDown.
        state_.reset();
        ReleaseOrcadLoaders();
        StopOrcadImporterManager();
        fwtest::HostFixture::TearDown();
    }
    // A fixture under another name (and folder) in the work folder.
    std::string Copy(const char* fixture, const std::string& as) {
        const std::string target = work_ + as;
        // A name such as "other/amp.DSN" needs its folder first, because copy_file makes none. It
        // also throws when the target exists, so a name that SetUp has already copied can't be
        // used again.
        fwtest::MakeFolder(ExtractFileDir(target));
        std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/orcad/palisade/" + fixture, target);
        return target;
    }
    // A refused file fails the test with the loader's warning but doesn't stop it, and null is
    // returned. Callers that use the result have to check it.
    TOrcadFile* AddDesign(const std::string& path) {
        AnsiString warning;
        TOrcadFile* file = state_->AddDesignFile(path, warning);
        EXPECT_TRUE(file) << path << ": " << warning;
        return file;
    }
    // Project name -> its files' names, in order.
    std::map<std::string, std::vector<std::string>> Structure() const {
        // The map sorts by project name, so comparisons with it say nothing about project order;
        // the order of files within a project does count.
        std::map<std::string, std::vector<std::string>> s;
        for (int p = 0; p < state_->Projects.GetProjectCount(); ++p) {
            TProject* project = state_->Projects.GetProject(p);
            // Indexing makes the entry even for a project without files, so an empty project still
            // shows up in a comparison.
            auto& files = s[project->Name];
            // Paths relative to the work folder keep amp.DSN and other/amp.DSN apart.
            for (int f = 0; f < project->GetFileCount(); ++f) files.push_back(ExtractRelativePath(work_, project->GetFile(f)->FileName));
        }
        return s;
    }

    std::unique_ptr<TOrcadWizardState> state_ = std::make_unique<TOrcadWizardState>();
};

// The rows share one state and build on each other: the second design.DSN is a duplicate because
// the first row listed it, and library.OLB is offered as a design after it has joined the
// libraries.
TEST_F(WizardState, FilesJoinTheListOfTheirKindOnceAndStrangersAreNamed) {
    TOrcadWizardState& s = *state_;
    const struct {
        const char* file;
        bool design;
        // False covers two cases that both return null: a duplicate, which leaves the warning
        // empty, and a refused file, which fills it.
        bool added;
        const char* warning;  // after the path
    } cases[] = {{"design.DSN", true, true, ""},
                 {"design.DSN", true, false, ""},
                 {"board.MAX", true, true, ""},
                 {"library.OLB", false, true, ""},
                 {"footprints.LLB", false, true, ""},
                 {"library.OLB", true, false, "Design file '%' not recognized."},
                 {"board.MAX", false, false, "Library file '%' not recognized."},
                 {"not_a_design.DSN", true, false, "Design file '%' not recognized."},
                 {"missing.OLB", false, false, "Library file '%' not recognized."},
                 // The loader says why it refuses a file of its kind.
                 {"later_design.DSN", true, false,
                  "Design file '%' not recognized.\r\nThe file is a Capture design, but its header version 0x20003 "
                  "is not read: this importer reads Capture files of versions 1, 2, 0x10001 and 0x10002."}};
    for (const auto& k : cases) {
        const AnsiString path = work_ + k.file;
        // Starting from a leftover text proves that the call clears the warning when it has
        // nothing to report.
        AnsiString warning = "stale";
        TOrcadFile* file = k.design ? s.AddDesignFile(path, warning) : s.AddLibraryFile(path, warning);
        EXPECT_EQ(file != nullptr, k.added) << k.file;
        std::string expected = k.warning;
        // The '%' stands for the full path, known only at run time. Rows that expect no warning
        // have none and stay empty.
        if (const size_t at = expected.find('%'); at != std::string::npos) expected.replace(at, 1, path);
        EXPECT_EQ(warning, expected) << k.file;
    }
    // Ten rows leave four files: design.DSN and board.MAX as designs, library.OLB and
    // footprints.LLB as libraries.
    EXPECT_EQ(s.DesignCount(), 2);
    EXPECT_EQ(s.LibraryCount(), 2);
    for (uint8_t kind : {cOrcadKindDSN, cOrcadKindOLB, cOrcadKindMAX, cOrcadKindLLB}) EXPECT_TRUE(s.HasKind(kind));
    // board.MAX was the one file of its kind, so HasKind must follow the list as it is now, not
    // what was once added.
    s.RemoveFile(work_ + "board.MAX");
    EXPECT_FALSE(s.HasKind(cOrcadKindMAX));
    EXPECT_EQ(s.DesignCount(), 1);

    AnsiString warning;
    EXPECT_TRUE(s.AddPSpiceDirectory(work_, warning));
    // A folder listed twice is treated like a file listed twice: refused without a warning. A
    // folder that doesn't exist is refused with one.
    EXPECT_FALSE(s.AddPSpiceDirectory(work_, warning));
    EXPECT_EQ(warning, "");
    EXPECT_FALSE(s.AddPSpiceDirectory(work_ + "no/such/folder", warning));
    EXPECT_EQ(warning, "Folder path '" + work_ + "no/such/folder' is not valid.");
    EXPECT_EQ(s.PSpiceDirectories.Count(), 1);
}

// A board joins a project when the name of that project's design begins its own, as amp does
// amp_io; board.MAX finds no such design and gets a project to itself. The match is on the
// design's file name, since "amp (1)" doesn't begin "amp_io".
TEST_F(WizardState, TheDefaultStructureGroupsBoardsWithTheirDesign) {
    AddDesign(Copy("design.DSN", "amp.DSN"));
    AddDesign(Copy("board.MAX", "amp_io.MAX"));
    AddDesign(work_ + "board.MAX");
    AddDesign(Copy("design.DSN", "other/amp.DSN"));
    AddDesign(Copy("design.DSN", "ab.DSN"));
    AddDesign(Copy("design.DSN", "abc.DSN"));
    AddDesign(Copy("board.MAX", "abc_x.MAX"));
    state_->BuildProjects();
    // amp.DSN and other/amp.DSN make amp and amp (1), which sorts first and
    // so takes amp_io.MAX.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"amp.PrjPcb", {"amp.DSN"}},
        {"amp (1).PrjPcb", {"amp_io.MAX", "other/amp.DSN"}},
        {"board.PrjPcb", {"board.MAX"}},
        // Both ab and abc begin the board's name; the first project in name order takes it.
        {"ab.PrjPcb", {"ab.DSN", "abc_x.MAX"}},
        {"abc.PrjPcb", {"abc.DSN"}}};
    EXPECT_EQ(Structure(), expected);
    // Designs in two folders leave the output folder to the user.
    EXPECT_EQ(state_->ProjectOutputDirectory, "");

    // A project takes one Capture design at most, and no libraries.
    auto* amp = static_cast<TOrcadProject*>(state_->Projects.GetProject(state_->Projects.IndexOfProject("amp.PrjPcb")));
    // amp already holds amp.DSN, so a second Capture design is refused. board.MAX is accepted even
    // though it sits in board.PrjPcb at this point.
    EXPECT_FALSE(amp->CanAddFile(state_->DesignFile(state_->DesignFiles.IndexOf(work_ + "ab.DSN"))));
    EXPECT_TRUE(amp->CanAddFile(state_->DesignFile(state_->DesignFiles.IndexOf(work_ + "board.MAX"))));
    AnsiString warning;
    TOrcadFile* library = state_->AddLibraryFile(work_ + "library.OLB", warning);
    ASSERT_TRUE(library);
    EXPECT_FALSE(amp->CanAddFile(library));

    // A removed file leaves its project too; without the second amp the
    // board joins the first.
    state_->RemoveFile(work_ + "amp_io.MAX");
    // Indexing gives an empty list if the project is missing, which fails the comparison as well.
    EXPECT_EQ(Structure()["amp (1).PrjPcb"], std::vector<std::string>{"other/amp.DSN"});
    state_->RemoveFile(work_ + "other/amp.DSN");
    AddDesign(work_ + "amp_io.MAX");
    // Building again starts from the current file lists. With other/amp.DSN gone there is no "amp
    // (1)" to come first, and the designs left share one folder, so the output folder is filled
    // in.
    state_->BuildProjects();
    EXPECT_EQ(Structure()["amp.PrjPcb"], (std::vector<std::string>{"amp.DSN", "amp_io.MAX"}));
    EXPECT_EQ(state_->ProjectOutputDirectory, ExcludeTrailingPathDelimiter(work_));
}

// Runs the steps in the order the wizard needs: analyse, build the projects and the library
// output, then import. One design throws in both passes, and the rest must still come through.
TEST_F(WizardState, AnalysesAndImportsEveryProjectWithItsLogAndPassesOverAFailingFile) {
    TOrcadWizardState& s = *state_;
    AddDesign(work_ + "design.DSN");
    AddDesign(work_ + "board.MAX");
    AddDesign(work_ + "plain.DSN");
    const AnsiString failing = Copy("design.DSN", "failing.DSN");
    // The file goes straight into the list because AddDesignFile would recognise this copy of
    // design.DSN and make an ordinary file of it.
    s.DesignFiles.AddObject(failing, new TFailingFile(failing));
    AnsiString warning;
    ASSERT_TRUE(s.AddLibraryFile(work_ + "library.OLB", warning));
    ASSERT_TRUE(s.AddLibraryFile(work_ + "footprints.LLB", warning));

    ComPtr<IHandler_Status> fileStatus = NewStatusHandler();
    ComPtr<IHandler_Status> overall = NewStatusHandler();
    TStringList problems;
    s.Analyse(fileStatus.get(), overall.get(), problems);
    EXPECT_EQ(problems.Text(), failing + ": the design database cannot be opened\r\n");
    EXPECT_TRUE(s.ModelsRequired);
    // The wording for designs and libraries together shows that the analysis found models needed
    // on both sides.
    EXPECT_EQ(s.PSpicePageText().substr(0, 57), "Some imported designs/libraries require PSpice models. Ad");

    s.BuildProjects();
    s.BuildLibraryOutput();
    EXPECT_EQ(s.ProjectOutputDirectory, ExcludeTrailingPathDelimiter(work_));
    EXPECT_EQ(s.LibraryOutputDirectory, ExcludeTrailingPathDelimiter(work_));
    TOrcadImporterPreference preferences;
    // An easily found value, looked for again in Main.SchDoc below to show that the preferences
    // reach the loader.
    preferences.Option.PinToPinSpacing = 2000000;
    preferences.Option.GroupOutputLibrary = 1;
    preferences.Option.CompileAsIntLib = true;
    const TOrcadImportOutcome outcome = s.ExecuteImport(preferences, fileStatus.get(), overall.get());
    // A file that fails to import is counted in Errors. Failure is for what ends the whole run, so
    // it stays empty here.
    EXPECT_EQ(outcome.Failure, "");

    // The designs' projects, each in its own folder with its log.
    EXPECT_NE(ReadFile(work_ + "Imported design.PrjPcb/Main.SchDoc").find("PinToPinSpacing=2000000"), std::string::npos);
    EXPECT_TRUE(Exists(work_ + "Imported board.PrjPcb/board.PcbDoc"));
    EXPECT_TRUE(Exists(work_ + "Imported plain.PrjPcb/Sheet1.SchDoc"));
    const std::string failedLog = ReadFile(work_ + "Imported failing.PrjPcb/failing.LOG");
    EXPECT_NE(failedLog.find("Error   : The import of " + failing + " failed: the design database cannot be opened"),
              std::string::npos) << failedLog;
    // The libraries as one library package.
    const std::string libraries = work_ + "Imported Orcad Libraries.LibPkg/";
    EXPECT_TRUE(Exists(libraries + "library_Library.SchLib"));
    EXPECT_TRUE(Exists(libraries + "footprints.PcbLib"));
    // Compiled into an integrated library that lists both.
    const std::string integrated = ReadFile(libraries + "Orcad Libraries.IntLib");
    EXPECT_NE(integrated.find("footprints.PcbLib"), std::string::npos) << integrated;
    EXPECT_NE(integrated.find("library_Library.SchLib"), std::string::npos) << integrated;
    EXPECT_NE(ReadFile(libraries + "Orcad Libraries.LOG").find("Section : Library - " + work_ + "footprints.LLB"),
              std::string::npos);

    // Warnings came from the models and the unmapped board layers, the error from the failing design.
    EXPECT_EQ(outcome.Errors, 1);
    EXPECT_EQ(outcome.Warnings, 6);  // two models, four unmapped layers
    std::vector<std::string> logs;
    for (int i = 0; i < s.LogsToShow.Count(); ++i) logs.push_back(s.LogsToShow.Strings(i));
    // The plain project gave no warning or error, so its log isn't listed. The projects come in
    // name order, with the library package last.
    EXPECT_EQ(logs, (std::vector<std::string>{work_ + "Imported board.PrjPcb/board.LOG",
                                              work_ + "Imported design.PrjPcb/design.LOG",
                                              work_ + "Imported failing.PrjPcb/failing.LOG",
                                              work_ + "Imported Orcad Libraries.LibPkg/Orcad Libraries.LOG"}));
    EXPECT_EQ(TOrcadWizardState::FinishText(outcome.Errors, outcome.Warnings),
              "You have completed the wizard. Warnings and Errors were generated.\r\rClick Finish to close it and review the log file(s).");
}

TEST_F(WizardState, AProjectTheHostCannotMakeEndsTheRunAndSaysWhy) {
    AddDesign(work_ + "plain.DSN");
    state_->BuildProjects();
    // Under a file, no folder can be made.
    state_->ProjectOutputDirectory = work_ + "plain.DSN/out";
    TOrcadImporterPreference preferences;
    // The import accepts null for both status handlers.
    const TOrcadImportOutcome outcome = state_->ExecuteImport(preferences, nullptr, nullptr);
    EXPECT_EQ(outcome.Failure.substr(0, 12), "plain.PrjPcb") << outcome.Failure;
    EXPECT_TRUE(state_->LogsToShow.Count() == 0);
}

// Checks which pages are passed over for each kind of file, then when a page lets the user go on.
TEST_F(WizardState, PagesFollowTheFilesListedAndNextWaitsForWhatIsMissing) {
    using P = TOrcadWizardPage;
    // The order here is the order in which skipped names are joined, so the expected strings below
    // must keep to it.
    const std::pair<P, const char*> pages[] = {
        {P::SCHOption, "SCHOption"},   {P::SCHSheetOption, "SCHSheetOption"},   {P::SCHObjectOption, "SCHObjectOption"},
        {P::PSpiceOption, "PSpiceOption"}, {P::PCBOption, "PCBOption"},        {P::PCBMapping, "PCBMapping"},
        {P::IntLibOption, "IntLibOption"}, {P::PlacementOutlineOption, "PlacementOutlineOption"},
        {P::Project, "Project"},       {P::IntLib, "IntLib"},                   {P::Report, "Report"}};
    const struct {
        std::vector<const char*> designs, libraries;
        // Each name is followed by a space, the last one too. library.OLB alone, for instance,
        // leaves SCHOption, IntLibOption, IntLib and Report.
        const char* skipped;
    } cases[] = {
        {{}, {"library.OLB"}, "SCHSheetOption SCHObjectOption PSpiceOption PCBOption PCBMapping PlacementOutlineOption Project "},
        {{}, {"footprints.LLB"}, "SCHOption SCHSheetOption SCHObjectOption PSpiceOption PCBOption Project "},
        {{"board.MAX"}, {}, "SCHOption SCHSheetOption SCHObjectOption PSpiceOption IntLibOption IntLib "},
        {{"plain.DSN"}, {}, "PSpiceOption PCBOption PCBMapping IntLibOption PlacementOutlineOption IntLib "},
    };
    for (const auto& k : cases) {
        // A state of its own for each row keeps state_ empty for the check after the loop.
        TOrcadWizardState s;
        AnsiString warning;
        for (const char* d : k.designs) ASSERT_TRUE(s.AddDesignFile(work_ + d, warning)) << d;
        for (const char* l : k.libraries) ASSERT_TRUE(s.AddLibraryFile(work_ + l, warning)) << l;
        std::string skipped;
        for (const auto& [page, name] : pages)
            if (s.IsPageSkipped(page)) skipped += std::string(name) + " ";
        EXPECT_EQ(skipped, k.skipped);
        EXPECT_TRUE(s.IsPageComplete(P::Library));
    }
    EXPECT_FALSE(state_->IsPageComplete(P::Library)) << "nothing listed yet";

    // The mapping page waits until every board layer has a host layer.
    TOrcadFile* board = AddDesign(work_ + "board.MAX");
    // The board is dereferenced below, so the test has to stop here if it was refused.
    ASSERT_TRUE(board);
    TStringList problems;
    state_->Analyse(nullptr, nullptr, problems);
    EXPECT_EQ(state_->UnmappedLayerCount(), 3);  // Gnd, Silk, Holes
    EXPECT_FALSE(state_->IsPageComplete(P::PCBMapping));
    // Taken by reference, so the changes reach the file that the page check looks at.
    TOrcadLayerMap& map = static_cast<TOrcadPCBFile*>(board)->LayerMap;
    // Layers that already have a host layer are left alone. The three others get the same one,
    // which shows that the page asks for a layer, not for a different one each.
    for (int i = 0; i < map.Count(); ++i)
        if (IsNoLayer(map.GetMappingObject(i)->Layer)) map.GetMappingObject(i)->Layer = LegacyLayerToLayer(57);
    EXPECT_TRUE(state_->IsPageComplete(P::PCBMapping));

    // The output pages wait for an existing output folder.
    state_->BuildProjects();
    EXPECT_TRUE(state_->IsPageComplete(P::Project));
    // A second folder makes BuildProjects leave the output folder empty, which holds the page back
    // until one is chosen. Copy has made "elsewhere", so it can be chosen next.
    AddDesign(Copy("plain.DSN", "elsewhere/plain.DSN"));
    state_->BuildProjects();
    EXPECT_FALSE(state_->IsPageComplete(P::Project));
    state_->ProjectOutputDirectory = work_ + "elsewhere";
    EXPECT_TRUE(state_->IsPageComplete(P::Project));
    EXPECT_TRUE(state_->IsPageComplete(P::IntLib)) << "no libraries, no library output";
    AnsiString warning;
    ASSERT_TRUE(state_->AddLibraryFile(work_ + "library.OLB", warning));
    // Adding a library doesn't set its output folder; BuildLibraryOutput does, and the page waits
    // until then.
    EXPECT_FALSE(state_->IsPageComplete(P::IntLib));
    state_->BuildLibraryOutput();
    EXPECT_TRUE(state_->IsPageComplete(P::IntLib));
    state_->LibraryOutputDirectory = work_ + "not/made";
    EXPECT_FALSE(state_->IsPageComplete(P::IntLib));
}

// The four rows cover zero and nonzero for both counts. The log files are mentioned as soon as
// either count isn't zero.
TEST(WizardFinishText, SaysWhatTheRunGenerated) {
    const struct {
        int errors, warnings;
        const char* text;
    } cases[] = {{0, 0, "You have successfully completed the wizard.\r\rClick Finish to close it."},
                 {0, 2, "You have completed the wizard. Warnings were generated.\r\rClick Finish to close it and review the log file(s)."},
                 {1, 0, "You have completed the wizard. Errors were generated.\r\rClick Finish to close it and review the log file(s)."},
                 {3, 4, "You have completed the wizard. Warnings and Errors were generated.\r\rClick Finish to close it and review the log file(s)."}};
    for (const auto& k : cases) EXPECT_EQ(TOrcadWizardState::FinishText(k.errors, k.warnings), k.text) << k.errors << k.warnings;
}

// One kind in need is named alone, both together as "designs/libraries". Singular or plural
// follows how many files of that kind are listed, not how many need models: two designs with one
// in need still give "Some imported designs".
TEST(WizardPSpiceText, NamesWhatNeedsModels) {
    const struct {
        int designs, libraries, needDesigns, needLibraries;
        const char* start;
    } cases[] = {{1, 0, 1, 0, "This design requires PSpice Models. "},
                 {0, 1, 0, 1, "This library requires PSpice Models. "},
                 {2, 0, 2, 0, "Some imported designs require PSpice models. "},
                 {1, 1, 1, 0, "This design requires PSpice Models. "},
                 {2, 1, 1, 0, "Some imported designs require PSpice models. "},
                 {1, 1, 1, 1, "Some imported designs/libraries require PSpice models. "},
                 {1, 2, 0, 2, "Some imported libraries require PSpice models. "}};
    for (const auto& k : cases) {
        TOrcadWizardState s;
        // Bare names without file objects are enough, since the text is built from counts.
        for (int i = 0; i < k.designs; ++i) s.DesignFiles.Add("d" + IntToStr(i));
        for (int i = 0; i < k.libraries; ++i) s.LibraryFiles.Add("l" + IntToStr(i));
        // Set by hand along with the two counts, in place of an analysis.
        s.ModelsRequired = true;
        s.DesignsNeedingModels = k.needDesigns;
        s.LibrariesNeedingModels = k.needLibraries;
        const AnsiString text = s.PSpicePageText();
        EXPECT_EQ(text.substr(0, std::string(k.start).size()), k.start);
        EXPECT_NE(text.find("files containing the required PSpice models."), std::string::npos);
    }
    TOrcadWizardState none;
    EXPECT_EQ(none.PSpicePageText(), "");
}

}  // namespace
