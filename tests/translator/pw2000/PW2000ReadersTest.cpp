// The text reader, tokenizer and small routines of the Plexwrighter readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PWUtils.h"
#include "PW_SchObjectFactory.h"
#include "PW_Types.h"

namespace {

// Binary mode keeps the line ends just as the test gives them. The stream is a temporary and
// closes at the end of its statement, so the file is complete before its path is returned.
std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() / ("pw2000_" + name)).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(PW2000TextReader, LinesSkipBlanksAndEndWithTheMarker) {
    TTextFileReader reader(WriteTemp("lines.txt", "  first \r\n\r\n\nsecond\r\n"), cFileCodeCircuit);
    ASSERT_TRUE(reader.Open());
    AnsiString line;
    reader.ReadLine(line);
    EXPECT_EQ(line, "first");
    EXPECT_EQ(reader.LineNumber, 1);
    reader.ReadLine(line);
    EXPECT_EQ(line, "second");
    EXPECT_EQ(reader.LineNumber, 4);
    reader.BackLines(1);
    reader.ReadLine(line);
    EXPECT_EQ(line, "second");
    reader.ReadLine(line);
    EXPECT_EQ(line, EndOfDataLine());
    EXPECT_FALSE(IsValidLine(line));
    reader.BackLines(10);
    // Going back further than the start stops at 0. The read after it still gives the end marker,
    // not "first".
    EXPECT_EQ(reader.Position, 0);
    reader.ReadLine(line);
    EXPECT_EQ(line, EndOfDataLine());
}

TEST(PW2000TextReader, CountedTextsSpanLinesAndReportAShortText) {
    TTextFileReader reader(WriteTemp("counted.txt", "5\r\nab\r\ncd\r\n9\r\nwxyz"), cFileCodeCircuit);
    ASSERT_TRUE(reader.Open());
    AnsiString text;
    // A line break counts as one character: 2 for "ab", 1 for the break and 2 for "cd" make the 5
    // announced.
    EXPECT_EQ(reader.ReadCountedText(text), 0);
    EXPECT_EQ(text, "ab\ncd");
    ErrorDetailText.clear();
    // Nine characters are announced and four are left. The count asked for and the text found are
    // left in the global error details.
    EXPECT_EQ(reader.ReadCountedText(text), 134);
    EXPECT_EQ(ErrorDetailNumber, 9);
    EXPECT_EQ(ErrorDetailText, "wxyz");
}

TEST(PW2000TextReader, FourIntegersNeedExactlyFourFields) {
    TTextFileReader reader(WriteTemp("four.txt", "1 2 3\n1  2 3 4\n5 -6 7 8\n"), cFileCodeCircuit);
    ASSERT_TRUE(reader.Open());
    TFourIntegers values;
    ErrorDetailNumber = 0;
    EXPECT_EQ(reader.ReadFourIntegers(values), 56);
    EXPECT_EQ(ErrorDetailNumber, 4);
    // A refused line is used up all the same, so each call moves on to the next line of the file.
    EXPECT_EQ(reader.ReadFourIntegers(values), 56);  // two blanks count one more field
    ASSERT_EQ(reader.ReadFourIntegers(values), 0);
    EXPECT_EQ(values.Values[0], 5);
    EXPECT_EQ(values.Values[1], -6);
    EXPECT_EQ(values.Values[3], 8);
}

TEST(PW2000Tokenizer, FieldsCountSeparatorsAndBadNumbersGiveMarkers) {
    TStringTokenizer t("", " ");
    t.SetText("1  2");
    // The empty text between the two blanks is a field of its own, but a separator at the end
    // opens no further field.
    EXPECT_EQ(t.FieldCount, 3);
    t.SetText("1 2 ");
    EXPECT_EQ(t.FieldCount, 2);
    // Fields are numbered from 1. A field that is not a number and one past the end give the same
    // marker.
    EXPECT_EQ(t.GetInteger(2, "7 x 9"), cInvalidInteger);
    EXPECT_EQ(t.GetInteger(4, "7 8 9"), cInvalidInteger);
    EXPECT_EQ(t.GetInteger(3, "7 8 9"), 9);
    EXPECT_EQ(t.GetFloat(1, "2,5"), cInvalidFloat);
    EXPECT_DOUBLE_EQ(t.GetFloat(1, "2.5"), 2.5);
}

TEST(PW2000Routines, ColoursQuotingLettersAndReplacement) {
    int32_t colour = 0;
    EXPECT_TRUE(ColourOfCode(0x1012, colour));
    EXPECT_EQ(colour, 0xC0C0C0);
    // An answer of false still sets the colour, so a caller cannot count on its old value staying.
    EXPECT_FALSE(ColourOfCode(0, colour));
    EXPECT_EQ(colour, 0xFF0000);
    EXPECT_TRUE(ColourOfCode(0x2002, colour));
    EXPECT_EQ(colour, 0x0000FF);

    // The name is put in upper case in each case; a hyphen or a blank is what brings the quotes.
    EXPECT_EQ(QuoteSpiceName("op-amp"), "\"OP-AMP\"");
    EXPECT_EQ(QuoteSpiceName("q2n2222"), "Q2N2222");
    EXPECT_EQ(QuoteSpiceName("my part"), "\"MY PART\"");

    EXPECT_EQ(SpiceModelKindOfLetter('q', false), "PNP");
    EXPECT_EQ(SpiceModelKindOfLetter('R', false), "");
    EXPECT_EQ(SpiceModelKindOfLetter('R', true), "RESISTOR");
    EXPECT_EQ(ReplaceChars("N-EMOS 3T", " -", '_'), "N_EMOS_3T");
}

TEST(PW2000BinaryReader, EmptyFileDoesNotOpenAndShortReadsAnswerTheCallersCode) {
    TBinaryFileReader empty(WriteTemp("empty.lib", ""), cFileCodeDeviceLib);
    EXPECT_FALSE(empty.Open());
    TBinaryFileReader reader(WriteTemp("three.lib", "abc"), cFileCodeDeviceLib);
    ASSERT_TRUE(reader.Open());
    // The zeroed buffer is one byte longer than the file's three, so what was read ends as a
    // proper string even though the read of four fails with the caller's 77.
    char buffer[4] = {};
    EXPECT_EQ(reader.ReadBlock(buffer, 4, 77), 77);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_STREQ(buffer, "abc");
}

TEST(PW2000Routines, NumbersMarksAndRanges) {
    EXPECT_DOUBLE_EQ(TextToFloat("5.51"), 5.51);
    EXPECT_DOUBLE_EQ(TextToFloat(" -2e3 "), -2000);
    EXPECT_EQ(TextToFloat("5,5"), cInvalidFloat);
    EXPECT_EQ(TextToFloat(""), cInvalidFloat);
    EXPECT_EQ(TextToInteger("12x"), cInvalidInteger);
    // The digits are valid, but the value does not fit into 32 bits, which gives the same marker
    // as text that is no number.
    EXPECT_EQ(TextToInteger("99999999999"), cInvalidInteger);
    // The arguments are the value, the lower and upper limit, and the answer for a value outside
    // them: 7 is above 6, so 2 comes back.
    EXPECT_EQ(InRange(7, 0, 6, 2), 2);
    EXPECT_EQ(InRange(0, 0, 6, 2), 0);
    AnsiString name = "AB~~";
    // One mark is removed for each call, and only from the very end: the B before the "~" stays.
    StripTrailingMark(name, '~');
    EXPECT_EQ(name, "AB~");
    StripTrailingMark(name, 'B');
    EXPECT_EQ(name, "AB~");
    // A half goes to the even neighbour, so 2.5 and 1.5 both give 2.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(-9.75), -10);
    // A value too large for the result is held at the limit instead of wrapping round.
    EXPECT_EQ(ToHostUnits(int64_t{1} << 40), INT32_MAX);
}

TEST(PW2000Routines, LineAnglesGoRoundFrom0To360) {
    const struct {
        TPWPoint b;
        double degrees;
    } cases[] = {{{1, -1}, 315}, {{-1, 1}, 135}, {{0, 5}, 90}, {{0, -5}, 270}, {{-3, 0}, 180},
                 {{3, 0}, 0},    {{0, 0}, 0},    {{1, 1}, 45},  {{-1, -1}, 225}};
    // Angles grow from the positive X axis towards positive Y and are never negative: (1, -1) is
    // 315, not -45. Two equal points give 0.
    for (const auto& c : cases)
        EXPECT_NEAR(LineAngleDegrees({0, 0}, c.b), c.degrees, 1e-9) << c.b.X << "," << c.b.Y;
}

TEST(PW2000Routines, FindFileTriesThePathThenTheFoldersOfPath) {
    const std::string folder = (std::filesystem::temp_directory_path() / "pw2000_findfile").string();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/ONLYHERE.MOD") << "x";
    // The value is copied because setenv may invalidate the pointer that getenv returned. PATH
    // belongs to the whole process, so it is put back at the end.
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder that does not exist comes first, so the search has to pass over it to find the
    // file.
    setenv("PATH", ("/nonexistent:" + folder).c_str(), 1);
    AnsiString path = "ONLYHERE.MOD";
    EXPECT_TRUE(FindFile(path));
    EXPECT_EQ(path, folder + "/ONLYHERE.MOD");
    AnsiString missing = "NOWHERE.MOD";
    EXPECT_FALSE(FindFile(missing));
    EXPECT_EQ(missing, "NOWHERE.MOD");
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
