// Every board the project's fixtures give: imported by `quorin import` as a
// user runs it, opened, saved again and opened once more. The second save
// gives the bytes of the first, and the board dumps the same after it.
#include <algorithm>
#include <filesystem>

#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

namespace fs = std::filesystem;

struct FixtureFolder {
    const char* folder;                    // under tests/fixtures
    std::vector<std::string> extensions;  // of the files that hold boards or footprint libraries
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> FilesOf(const FixtureFolder& f) {
    std::vector<std::string> files;
    const fs::path root = fs::path(QUORIN_FIXTURES_DIR) / f.folder;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = Lower(e.path().extension().string());
        if (std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end())
            files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> BoardsUnder(const std::string& folder) {
    std::vector<std::string> boards;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".PcbDoc" || ext == ".PcbLib")) boards.push_back(e.path().string());
    }
    std::sort(boards.begin(), boards.end());
    return boards;
}

class PcbFixtureBoards : public QelPcbTest, public ::testing::WithParamInterface<FixtureFolder> {
protected:
    // Opens the board, saves it over itself and opens it in a fresh host:
    // the same bytes, the same dump.
    void RoundTrip(const std::string& board) {
        SCOPED_TRACE(board);
        const std::string before = ReadFile(board);
        IServerDocument* doc = Open(board);
        ASSERT_NE(doc, nullptr);
        const std::string dump = Dump(doc);
        ASSERT_EQ(Save(doc, board), S_OK);
        EXPECT_EQ(ReadFile(board), before);
        Start();
        IServerDocument* again = Open(board);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Dump(again), dump);
        Start();
    }
};

TEST_P(PcbFixtureBoards, SaveOpenAndSaveAgainGiveTheSameBytesAndTheSameDump) {
    const std::string install = QELPCB_TEST_INSTALL_DIR;
    size_t boards = 0;
    for (const std::string& file : FilesOf(GetParam())) {
        const std::string out = Folder() + "out" + std::to_string(boards) + "_" + fs::path(file).stem().string() + "/";
        fs::create_directories(out);
        RunQuorin(install, Folder(), {"import", file, "--out", out});
        for (const std::string& board : BoardsUnder(out)) {
            RoundTrip(board);
            ++boards;
        }
    }
    // Each folder holds boards its importer reads.
    EXPECT_GT(boards, 0u) << GetParam().folder;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PcbFixtureBoards,
    ::testing::Values(FixtureFolder{"yzan", {".pcb", ".lia"}}, FixtureFolder{"pads", {".asc", ".d"}},
                      FixtureFolder{"cadstar", {".cpa"}}, FixtureFolder{"allegro", {".alg"}},
                      FixtureFolder{"orcad_layout", {".max", ".llb"}}),
    [](const ::testing::TestParamInfo<FixtureFolder>& info) { return std::string(info.param.folder); });

// The handmade board of an older version: read, saved in today's form, and
// read back as it was read.
TEST_F(PcbFixtureBoards, AnOlderBoardIsSavedInTodaysFormAndReadBackTheSame) {
    const std::string board = Folder() + "small_board.PcbDoc";
    fs::copy_file(FixturePath("small_board.PcbDoc"), board);
    IServerDocument* doc = Open(board);
    ASSERT_NE(doc, nullptr);
    const std::string dump = Dump(doc);
    ASSERT_EQ(Save(doc, board), S_OK);
    const std::string saved = ReadFile(board);
    EXPECT_NE(saved.find("\"version\": 4"), std::string::npos);
    Start();
    IServerDocument* again = Open(board);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Dump(again), dump);
    ASSERT_EQ(Save(again, board), S_OK);
    EXPECT_EQ(ReadFile(board), saved);
}

}  // namespace
