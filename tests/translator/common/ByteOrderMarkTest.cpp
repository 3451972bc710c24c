// The UTF-8 byte-order mark at the start of a text file: every way a reader
// takes a file in (whole, as a stream, through fopen, line by line) passes
// over it, and a file without one is read from its first byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "AsciiReader.h"
#include "ByteOrderMark.h"
#include "Classes.h"
#include "SpiceUtils.h"

namespace {

const std::string kMark = "\xEF\xBB\xBF";

// The texts each case is read from: with the mark, without it, shorter than
// the mark, a mark cut short, and the mark's bytes later in the text.
struct Case {
    std::string file;
    std::string text;  // what the readers give
};

std::vector<Case> Cases() {
    return {
        {kMark + "ORVEL_ASCII\nline 2\n", "ORVEL_ASCII\nline 2\n"},
        {"ORVEL_ASCII\nline 2\n", "ORVEL_ASCII\nline 2\n"},
        {"ab", "ab"},
        {"\xEF\xBB", "\xEF\xBB"},
        {"\xEF\xBBx rest", "\xEF\xBBx rest"},
        {"A!" + kMark + "\n", "A!" + kMark + "\n"},
        {kMark, ""},
    };
}

class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/bom-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        ::close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(ByteOrderMark, EveryWayOfReadingPassesOverTheMarkAndOnlyOverIt) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(::testing::PrintToString(c.file));
        std::string whole = c.file;
        DropUtf8ByteOrderMark(whole);
        EXPECT_EQ(whole, c.text);
        std::vector<unsigned char> bytes(c.file.begin(), c.file.end());
        DropUtf8ByteOrderMark(bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text);

        std::istringstream stream(c.file);
        SkipUtf8ByteOrderMark(stream);
        std::ostringstream rest;
        rest << stream.rdbuf();
        EXPECT_EQ(rest.str(), c.text);

        const TempFile file(c.file);
        std::FILE* f = std::fopen(file.Path().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        SkipUtf8ByteOrderMark(f);
        std::string read;
        for (int ch; (ch = std::fgetc(f)) != EOF;) read += static_cast<char>(ch);
        std::fclose(f);
        EXPECT_EQ(read, c.text);
    }
}

// The line readers: the first line is the file's first line without the mark.
TEST(ByteOrderMark, TheLineReadersGiveTheFirstLineWithoutTheMark) {
    const TempFile marked(kMark + "A!BOARD_NAME!BOARD_UNITS!\r\nS!board!mils!\r\n");
    TAsciiReader reader(false);
    ASSERT_TRUE(reader.Open(marked.Path()));
    AnsiString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "A!BOARD_NAME!BOARD_UNITS!");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "S!board!mils!");

    const TempFile models(kMark + ".MODEL D1N4148 D(IS=2.52n)\n");
    TStringList lines;
    ReadTextFileLines(models.Path(), lines);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0], ".MODEL D1N4148 D(IS=2.52n)");
}

}  // namespace
