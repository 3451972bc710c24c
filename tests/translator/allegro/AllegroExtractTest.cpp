// The binary-board road against a fake extract tool the tests build: the
// eight runs from an argument vector, the joined extract, the program found
// only on the search path, and each way a run or its files can fail. Also
// the recognition of the two source kinds.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "AllegroImporterFile.h"
#include "RampartTestHelper.h"
#include "WinMessageBox.h"

namespace {

using namespace rampartest;
namespace fs = std::filesystem;

// In the order of the runs, which is also the order of the sections in the joined extract. The
// fixture writes section i into file i, so the order here must not change alone.
const char* const kViewFiles[8] = {"AllegroBoardview.txt",      "AllegroLayerview.txt",
                                   "AllegroConnectivityview.txt", "AllegroNetRulesview.txt",
                                   "AllegroPadStackview.txt",   "AllegroGeometryview.txt",
                                   "AllegroSymbolDefinitionsview.txt", "AllegroSymbolInstancesview.txt"};

// A file the binary-board test accepts: "allv16" at the start of the block
// at 248, or whatever the caller puts there.
std::string BoardBytes(const std::string& marker = "allv16", size_t at = 0, size_t size = 400) {
    std::string bytes(size, '\0');
    // A marker that would reach past the end is left out and the file stays all zeros. The marker
    // overwrites bytes instead of inserting them, so the size remains as asked.
    if (248 + at + marker.size() <= size) bytes.replace(248 + at, marker.size(), marker);
    return bytes;
}

// A final line without a line feed counts, but a line feed at the end does not open another line:
// "a\n\nb\n" gives "a", "" and "b". A carriage return stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Gives each test a folder tree of its own and points the search path at the fake tool. The
// environment, the time limit, the tool folder and the recorded message boxes belong to the whole
// process, so they are set or cleared at the start or put back at the end.
class ExtractRuns : public ::testing::Test {
protected:
    ExtractRuns() {
        std::string pattern = fs::temp_directory_path().string() + "/rampart-extract-XXXXXX";
        // mkdtemp writes the name it has chosen into the pattern, so it needs a buffer that can be
        // changed.
        root_ = std::string(::mkdtemp(pattern.data())) + "/";
        // The blanks and quotes would break a command line put together as one text; they must
        // reach the tool unchanged.
        boards_ = root_ + "my \"boards\"/";
        views_ = root_ + "views/";
        fs::create_directories(boards_);
        fs::create_directories(views_);
        // The fixture's views, one a file, as the fake writes them.
        const std::string whole = ReadFile(Fixture("board_lf.alg"));
        // The first "A!" line moves this to 0, so the fixture has to begin with one and may hold
        // eight at most; otherwise the index leaves the array.
        int view = -1;
        std::string text[8];
        for (const std::string& line : Lines(whole)) {
            // An "A!" line opens the next view, and the lines after it, up to the next such line,
            // belong to that view.
            if (line.rfind("A!", 0) == 0) ++view;
            text[view] += line + "\n";
        }
        for (int i = 0; i < 8; ++i) WriteFile(views_ + kViewFiles[i], text[i]);
        fakeFolder_ = fs::path(RAMPART_FAKE_EXTRACTA).parent_path().string();
        // Copied into a string at once, since setenv may make the pointer invalid. A missing PATH
        // comes back as an empty one.
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", fakeFolder_.c_str(), 1);
        ::setenv("FAKE_EXTRACTA_VIEWS", views_.c_str(), 1);
        ::setenv("FAKE_EXTRACTA_LOG", (root_ + "calls.txt").c_str(), 1);
        ::unsetenv("FAKE_EXTRACTA_MODE");
        board_ = boards_ + "my board.brd";
        WriteFile(board_, BoardBytes());
        ClearShownMessageBoxes();
    }
    ~ExtractRuns() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        ::unsetenv("FAKE_EXTRACTA_MODE");
        // A test may have shortened the limit or set a folder; the tests after it must not inherit
        // either.
        SetExtractTimeLimit(300000);
        SetExtractToolFolder("");
        // The form with an error code does not throw, which a destructor must not do. A folder
        // that cannot be removed is left behind without failing the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The same status recorder serves each file of a test, so what it has recorded adds up over
    // several calls.
    bool Prepare(TAllegroFile& file, AnsiString& extract) {
        file.StatusHandler = status_;
        return file.PrepareExtract(extract);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : ShownMessageBoxes()) texts.push_back(box.request.text);
        return texts;
    }
    int Calls() const {
        int calls = 0;
        // A run logs a line "call <number of arguments>" and then one line for each argument. Only
        // the first sort is counted, the comparison adding 0 or 1.
        for (const std::string& line : CallLines()) calls += line.rfind("call ", 0) == 0;
        return calls;
    }
    // Read afresh on each call. The log grows over the whole test and is not cleared between
    // files.
    std::vector<std::string> CallLines() const { return Lines(ReadFile(root_ + "calls.txt")); }

    std::string root_, boards_, views_, board_, fakeFolder_, savedPath_;
    ComPtr<TRecordingStatus> status_{new TRecordingStatus};
};

TEST_F(ExtractRuns, RunsTheToolOncePerViewAndJoinsTheOutputs) {
    std::unique_ptr<TAllegroPCBFile> file = CreateAllegroFile(board_);
    ASSERT_TRUE(file);
    AnsiString extract;
    ASSERT_TRUE(Prepare(*file, extract)) << ::testing::PrintToString(Boxes());
    // The extraction has a folder of its own, not the board's.
    const std::string folder = file->ExtractFolder;
    ASSERT_FALSE(folder.empty());
    // The search allows a match at position 0 only, so this says that the folder does not begin
    // with the path of the board's folder.
    EXPECT_NE(folder.rfind(boards_, 0), 0u);
    EXPECT_EQ(extract, folder + "AllegroImportFile.alg");
    // Each run: the tool, then the board, its view file and its output as
    // three arguments, the path's blanks and quotes as they are.
    const std::vector<std::string> calls = CallLines();
    ASSERT_EQ(calls.size(), 8u * 4u);
    EXPECT_EQ(calls[0], "call 3");
    EXPECT_EQ(calls[1], board_);
    EXPECT_EQ(fs::path(calls[2]).filename(), "AllegroBoardview.txt");
    EXPECT_EQ(calls[3], folder + "AllegroBoardData.txt");
    EXPECT_EQ(calls[31], folder + "AllegroSymbolInstancesData.txt");
    // One file of CR LF lines in view order; the data files are gone.
    const std::string joined = ReadFile(extract);
    // The views were cut from the copy with plain line feeds, while this one has CR LF, so
    // equality also shows that the joining sets the line ends.
    std::string expected = ReadFile(Fixture("board.alg"));
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(file->LineCount, static_cast<int32_t>(Lines(expected).size()));
    for (const auto& entry : fs::directory_iterator(boards_))
        EXPECT_EQ(entry.path().filename(), "my board.brd") << entry.path();
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "AllegroImportFile.alg") << entry.path();
    EXPECT_EQ(status_->Totals.front(), 8);
    EXPECT_EQ(status_->Text1.front(), "Extracting data from binary file into intermediate ASCII files.");
    EXPECT_EQ(status_->Text2.back(), "Extracting symbol instances data.");
    EXPECT_TRUE(Boxes().empty());

    // The analysis reads the joined file, and the import's preparation the
    // same one again: one board, one run per view.
    file->Analyze(status_.get());
    EXPECT_TRUE(file->AnalyzeSucceeded);
    EXPECT_EQ(file->LayerMap->Count(), 3 + 2);  // the stack-up, then ~DRILL and OUTLINE
    EXPECT_TRUE(Prepare(*file, extract));
    EXPECT_EQ(extract, folder + "AllegroImportFile.alg");
    EXPECT_EQ(file->LineCount, static_cast<int32_t>(Lines(expected).size()));
    // Still 8 after an analysis and a second preparation: both used the extract that was there.
    EXPECT_EQ(Calls(), 8);
    // The folder goes with the file object.
    file.reset();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ExtractRuns, TwoBoardsOfOneFolderAreExtractedSideBySide) {
    const std::string other = boards_ + "second board.brd";
    WriteFile(other, BoardBytes());
    std::unique_ptr<TAllegroPCBFile> first = CreateAllegroFile(board_), second = CreateAllegroFile(other);
    ASSERT_TRUE(first && second);
    AnsiString firstExtract, secondExtract;
    ASSERT_TRUE(Prepare(*first, firstExtract)) << ::testing::PrintToString(Boxes());
    ASSERT_TRUE(Prepare(*second, secondExtract)) << ::testing::PrintToString(Boxes());
    // Both extracts have the same file name, so the paths can differ only by their folders.
    EXPECT_NE(firstExtract, secondExtract);
    // Neither extraction touched the other's extract.
    const std::string expected = ReadFile(Fixture("board.alg"));
    EXPECT_EQ(ReadFile(firstExtract), expected);
    EXPECT_EQ(ReadFile(secondExtract), expected);
    EXPECT_TRUE(Boxes().empty());
    // Removing the first extraction while the second is still in use must leave the second
    // readable.
    first->RemoveExtractFolder();
    EXPECT_FALSE(Exists(firstExtract));
    EXPECT_EQ(ReadFile(secondExtract), expected);
}

TEST_F(ExtractRuns, FindsTheToolOnlyInAbsoluteSearchPathFolders) {
    // A tool in the current folder is never run, however the search path
    // names it.
    const std::string decoy = root_ + "cwd/";
    fs::create_directories(decoy);
    // Leaves a trace when it is run, which the test looks for at the end. It is made executable
    // below, so only the search can keep it from running.
    WriteFile(decoy + "extracta.exe", "#!/bin/sh\ntouch " + root_ + "decoy-ran\n");
    fs::permissions(decoy + "extracta.exe", fs::perms::owner_all);
    // The current folder belongs to the process. It is put back before the first check that can
    // end the test early, and before the destructor removes the tree.
    const fs::path saved = fs::current_path();
    fs::current_path(decoy);
    ::setenv("PATH", ("::.:cwd:" + fakeFolder_).c_str(), 1);
    EXPECT_EQ(FindExtractTool(), fakeFolder_ + "/extracta.exe");
    ::setenv("PATH", "::.", 1);
    // The path now holds only empty entries and ".", which both mean the current folder, so
    // nothing is found although the decoy is there.
    EXPECT_EQ(FindExtractTool(), "");
    auto file = CreateAllegroFile(board_);
    AnsiString extract;
    EXPECT_FALSE(Prepare(*file, extract));
    fs::current_path(saved);
    EXPECT_FALSE(Exists(root_ + "decoy-ran"));
    // Ends the test when there is no box, since the next lines read the first one.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Cadence Allegro Installation Not Found\r\nImporting Cadence Allegro files in Binary", 0),
              0u);
    EXPECT_TRUE(Contains(Boxes()[0], "please use the ASCII (*.ALG) file format instead."));
    // The reason the import fails with says what to do.
    EXPECT_TRUE(Contains(file->ExtractError, "extract tool extracta.exe was not found on the program search path"))
        << file->ExtractError;
    EXPECT_TRUE(Contains(file->ExtractError, "export the board from Allegro as an extract (.alg)")) << file->ExtractError;
    EXPECT_TRUE(file->ExtractFolder.empty());
    EXPECT_EQ(status_->Finished, 1);  // the progress is closed after a failure too
    // A configured folder is used instead of the search path.
    SetExtractToolFolder(fakeFolder_);
    EXPECT_EQ(FindExtractTool(), fakeFolder_ + "/extracta.exe");
}

TEST_F(ExtractRuns, AToolThatWritesNothingFailsTheJoiningNotTheStart) {
    // Both modes end in the same message: what counts is that no output came.
    for (const char* mode : {"fail", "silent"}) {
        ClearShownMessageBoxes();
        ::setenv("FAKE_EXTRACTA_MODE", mode, 1);
        auto file = CreateAllegroFile(board_);
        AnsiString extract;
        EXPECT_FALSE(Prepare(*file, extract)) << mode;
        EXPECT_EQ(Boxes(), (std::vector<std::string>{"Unable to convert Allegro binary file " + board_ +
                                                     " to intermediate ascii format.\r\nMake sure the Path variable "
                                                     "includes the location for extracta.exe."}))
            << mode;
        // Nothing half made is left to be read as the design next time.
        EXPECT_FALSE(Exists(boards_ + "AllegroImportFile.alg"));
        EXPECT_TRUE(file->ExtractFolder.empty()) << mode;
        EXPECT_TRUE(Contains(file->ExtractError, "Unable to convert Allegro binary file ")) << mode;
    }
    // Two modes of eight runs each. A run without output does not stop the ones after it; the
    // missing files are noticed when they are joined.
    EXPECT_EQ(Calls(), 16);
}

TEST_F(ExtractRuns, AUserFileOfAnExtractionNameBesideTheBoardIsNeverTouched) {
    int runs = 0;
    // One name at a time lies beside the board, with text that would spoil the result if it were
    // read and would be lost if it were written to.
    for (const char* name : {"AllegroLayerData.txt", "my board.ext", "AllegroImportFile.alg"}) {
        ClearShownMessageBoxes();
        WriteFile(boards_ + name, "the user's own notes\n");
        auto file = CreateAllegroFile(board_);
        AnsiString extract;
        EXPECT_TRUE(Prepare(*file, extract)) << name;
        EXPECT_TRUE(Boxes().empty()) << name;
        EXPECT_EQ(ReadFile(extract), ReadFile(Fixture("board.alg"))) << name;
        EXPECT_EQ(ReadFile(boards_ + name), "the user's own notes\n");
        fs::remove(boards_ + name);
        // The log goes on through the rounds, so 8, 16 and 24 calls are expected. Each round has a
        // new file object and therefore extracts anew.
        EXPECT_EQ(Calls(), runs += 8);
    }
}

TEST_F(ExtractRuns, ARunThatDoesNotEndInTimeStopsTheExtraction) {
    ::setenv("FAKE_EXTRACTA_MODE", "sleep", 1);
    SetExtractTimeLimit(200);
    auto file = CreateAllegroFile(board_);
    AnsiString extract;
    EXPECT_FALSE(Prepare(*file, extract));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "Cadence Allegro extracta.exe has timed out, unable to continue translation."}));
    EXPECT_TRUE(Contains(file->ExtractError, "did not end within")) << file->ExtractError;
    const uint32_t left = LastTimedOutExtractProcess();
    // Must end the test on 0: kill with process 0 would signal the whole process group of the test
    // itself.
    ASSERT_NE(left, 0u);
    // Succeeds only if the process still exists, and also ends it, so that the sleeping tool does
    // not outlive the test.
    EXPECT_EQ(::kill(static_cast<pid_t>(left), SIGKILL), 0);  // it was left running
    // Unlike a run that writes nothing, one that runs out of time keeps the other seven from
    // starting.
    EXPECT_EQ(Calls(), 1);
}

TEST_F(ExtractRuns, AnAnalysisRunsOnceAndAFailedOneProposesNothing) {
    const std::string extract = root_ + "board.alg";
    // A copy in the test's own folder, since it is deleted and rewritten below.
    WriteFile(extract, ReadFile(Fixture("board.alg")));
    auto file = CreateAllegroFile(extract);
    ASSERT_TRUE(file);
    file->Analyze(status_.get());
    ASSERT_TRUE(file->AnalyzeSucceeded);
    EXPECT_EQ(file->GetMessageCount(), 1);
    EXPECT_EQ(file->GetMessage(0), "board.PcbDoc");
    const int32_t mappings = file->LayerMap->Count();
    EXPECT_EQ(file->LineCount, 34);
    fs::remove(extract);  // a second analysis would now fail: it does not run
    file->Analyze(status_.get());
    EXPECT_TRUE(file->AnalyzeSucceeded);
    EXPECT_EQ(file->GetMessageCount(), 1);
    EXPECT_EQ(file->LayerMap->Count(), mappings);

    WriteFile(extract, "A!x!\nJ!y!\nS!z!\n");  // a board view and nothing else
    // The three header lines are enough for the file to be recognised, so the failure comes from
    // the analysis and not from the creation.
    auto failing = CreateAllegroFile(extract);
    ASSERT_TRUE(failing);
    failing->Analyze(status_.get());
    EXPECT_FALSE(failing->AnalyzeSucceeded);
    EXPECT_EQ(failing->GetMessageCount(), 0);
    EXPECT_EQ(failing->LayerMap->Count(), 0);
    // An empty extract counts no lines.
    WriteFile(extract, "");
    AnsiString path;
    // Constructed directly, because an empty file has no header lines to be recognised by; the
    // kind of source is therefore set by hand.
    TAllegroPCBFile empty(extract);
    empty.IsAsciiSource = true;
    EXPECT_TRUE(Prepare(empty, path));
    EXPECT_EQ(empty.LineCount, 0);
}

TEST(AllegroViewFiles, EveryRunHasItsViewCommandFileInSystem) {
    // Each names its view, then the columns the reader takes from it.
    const struct {
        const char* file;
        // These have to be present, in any order; a view file may name more.
        std::vector<const char*> columns;
    } views[] = {
        {"AllegroBoardview.txt", {"BOARD_UNITS", "BOARD_EXTENTS_X1", "BOARD_EXTENTS_Y2"}},
        {"AllegroLayerview.txt", {"LAYER_SUBCLASS", "LAYER_CONDUCTOR", "LAYER_ARTWORK", "LAYER_USE"}},
        {"AllegroConnectivityview.txt", {"NET_NAME", "REFDES", "PIN_NUMBER", "PIN_NAME"}},
        {"AllegroNetRulesview.txt", {"NET_NAME", "NET_MANHATTAN_LENGTH", "NET_MANHATTEN_LENGTH", "NET_WEIGHT"}},
        {"AllegroPadStackview.txt", {"PAD_NAME", "LAYER", "PADSHAPE1"}},
        {"AllegroGeometryview.txt", {"CLASS", "SUBCLASS", "GRAPHIC_DATA_NAME", "GRAPHIC_DATA_10", "VIA_X"}},
        {"AllegroSymbolDefinitionsview.txt", {"SYM_NAME", "REFDES", "CLASS", "PIN_X", "GRAPHIC_DATA_10"}},
        {"AllegroSymbolInstancesview.txt", {"SYM_TYPE", "SYM_CENTER_X", "SYM_MIRROR", "SYM_ROTATE"}},
    };
    // Checked first, as the loop uses one index for both arrays.
    ASSERT_EQ(std::size(views), std::size(kViewFiles));
    for (size_t i = 0; i < std::size(views); ++i) {
        EXPECT_STREQ(views[i].file, kViewFiles[i]);
        const std::string path = std::string(RAMPART_SYSTEM_DIR) + "/" + views[i].file;
        ASSERT_TRUE(Exists(path)) << path;
        const std::vector<std::string> lines = Lines(ReadFile(path));
        // Three lines are the least a view can have: its name, one column and "END". The reads of
        // the last line and from the second line on rely on it.
        ASSERT_GE(lines.size(), 3u) << path;
        EXPECT_EQ(lines.back(), "END") << path;
        // Whole lines are compared, so "LAYER_SUBCLASS" does not pass for "LAYER". The first line
        // is skipped because it is the name of the view, not a column.
        for (const char* column : views[i].columns)
            EXPECT_NE(std::find(lines.begin() + 1, lines.end(), column), lines.end()) << path << " " << column;
    }
}

TEST(AllegroRecognition, BinaryBoardsAndExtractsByTheirContent) {
    std::string pattern = fs::temp_directory_path().string() + "/rampart-recognise-XXXXXX";
    const std::string folder = std::string(::mkdtemp(pattern.data())) + "/";
    const std::string extract = "A!x!\r\nJ!y!\r\nS!z!\r\n";
    // The cases lie in pairs around each limit. The marker may start up to 73 bytes into the
    // block, at byte 321, but not at 74. Its letters must be small, while the name's extension and
    // the header letters of an extract may have either case. The short file holds its marker whole
    // and is refused for its 327 bytes. "J!" and "S!" count only at the start of a line.
    const struct {
        const char* name;
        std::string content;
        bool recognised;
    } cases[] = {
        {"v16.brd", BoardBytes("allv16", 0), true},
        {"v14.BRD", BoardBytes("allv14", 73), true},
        {"v15.brd", BoardBytes("allv15", 40), true},
        {"upper.brd", BoardBytes("ALLV16", 0), false},
        {"v17.brd", BoardBytes("allv17", 0), false},
        {"late.brd", BoardBytes("allv16", 74), false},
        {"short.brd", BoardBytes("allv16", 0, 327), false},
        {"extract.alg", extract, true},
        {"lower.ALG", "a!x!\nj!y!\ns!z!\n", true},
        {"nojob.alg", "A!x!\nX!y!\nS!z!\n", false},
        {"oneline.alg", "A!x!J!S!\n", false},
        {"extract.txt", extract, true},  // known by its content, whatever its name
        {"board.pcb", BoardBytes(), false},
    };
    for (const auto& c : cases) {
        WriteFile(folder + c.name, c.content);
        // An unknown source is told by a null result, not by an exception.
        EXPECT_EQ(CreateAllegroFile(folder + c.name) != nullptr, c.recognised) << c.name;
    }
    // The kind comes from the content found, not from the caller; the later steps use it to decide
    // whether the tool has to run.
    EXPECT_TRUE(CreateAllegroFile(folder + "v16.brd")->IsAsciiSource == false);
    EXPECT_TRUE(CreateAllegroFile(folder + "extract.alg")->IsAsciiSource);
    // This name was never written: a missing file gives null like an unknown one.
    EXPECT_FALSE(CreateAllegroFile(folder + "absent.alg"));
    fs::remove_all(folder);
}

}  // namespace
