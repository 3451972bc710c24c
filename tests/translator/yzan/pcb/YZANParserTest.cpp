/*
 * Checks how the parser turns the bytes of a small file into tokens, numbers and line counts, and
 * how a bare file name is found along PATH. The table cases go through Tokens, which reads a
 * temporary file to its end and returns number and text pairs that are compared as a whole list.
 * The tests after the table drive a parser directly, because they also look at the state it keeps
 * between reads, such as its line number, zero byte count and number error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "YZANKeywords.h"
#include "YZANParser.h"
#include "YZANTestHelper.h"

using yzantest::NewParser;
using yzantest::TempFolder;

namespace {

struct Token {
    // A keyword gives its registered number and an unknown word -1; the table expects 10000 and
    // 10001 for the parentheses and 10002 for a quoted string.
    int32_t Number;
    std::string Text;  // for words and strings
    bool operator==(const Token&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Token
// for failures to print as "359:PCBDESIGN".
void PrintTo(const Token& t, std::ostream* os) { *os << t.Number << ":" << t.Text; }

std::vector<Token> Tokens(const std::string& content) {
    TempFolder folder;
    auto parser = NewParser(folder.Write("t.pcb", content));
    std::vector<Token> out;
    // The guard ends the loop if the parser stops advancing; the cut-off list then fails the
    // comparison instead of hanging the run.
    for (int guard = 0; !parser->AtEnd() && guard < 1000; ++guard) {
        const int32_t t = parser->NextToken();
        // The text of a parenthesis is blanked, so the expected lists do not depend on what
        // TokenText holds after one.
        out.push_back({t, t == cTokenOpen || t == cTokenClose ? std::string() : parser->TokenText});
    }
    return out;
}

struct TokenCase {
    const char* Name;
    // A std::string rather than a C string, so that an input can hold zero bytes.
    std::string Input;
    std::vector<Token> Expected;
};

class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, GivesTokens) { EXPECT_EQ(Tokens(GetParam().Input), GetParam().Expected); }

// Inputs with zero bytes pass their length, since a plain literal would end at the first one. In
// the 9-byte string case a zero byte stands between the backslash and the n, yet the two still
// form a line feed, giving "a\n". An entry with -1 and empty text is a read that found no word, as
// after a leading tab or at the end of "abc\r".
const TokenCase cTokenCases[] = {
    {"ParenthesesAroundWordAreNotSwallowed", "(pcbDesign)", {{10000, ""}, {tkPcbDesign, "pcbDesign"}, {10001, ""}}},
    {"KeywordsIgnoreCase", "(PCBDESIGN foo)", {{10000, ""}, {359, "PCBDESIGN"}, {-1, "foo"}, {10001, ""}}},
    {"OneCharacterOffIsUnknown", "pcbDesig", {{-1, "pcbDesig"}}},
    {"VisibleGridKeepsFirstNumber", "isVisibleGrid", {{226, "isVisibleGrid"}}},
    {"FileWords", "ORVEL_ASCII WemboPRO_ASCII yzan_ascii", {{1, "ORVEL_ASCII"}, {1, "WemboPRO_ASCII"}, {563, "yzan_ascii"}}},
    {"WordFollowedByQuoteLosesIt", "abc\"def\" ", {{-1, "abc"}, {-1, "def"}, {-1, ""}}},
    {"TabBeforeTokenGivesEmptyToken", "( \tb)", {{10000, ""}, {-1, ""}, {-1, "b"}, {10001, ""}}},
    {"LineFeedAloneGivesEmptyToken", "a\nb", {{-1, "a"}, {-1, "b"}}},
    {"EscapedQuote", "\"a\\\"b\"", {{10002, "a\"b"}}},
    {"TwoBackslashesEndString", "\"x\\\\\" y", {{10002, "x\\"}, {-1, "y"}}},
    {"BackslashTIsVerticalTab", "\"\\t\\T\"", {{10002, "\v\v"}}},
    {"OtherEscapes", "\"\\n\\r\\f\\q\"", {{10002, "\n\r\f\\q"}}},
    {"TwoBackslashesThenN", "\"a\\\\nb\"", {{10002, "a\\nb"}}},
    {"EmptyString", "\"\" x", {{10002, ""}, {-1, "x"}}},
    {"FileEndingInCarriageReturnEnds", "abc\r", {{-1, "abc"}, {-1, ""}}},
    {"BytesAboveAsciiBelongToWords", "a\xe9z (", {{-1, "a\xe9z"}, {10000, ""}}},
    {"ZeroBytesAreLeftOutOfWords", std::string("a\0b \0c", 6), {{-1, "ab"}, {-1, "c"}}},
    {"ZeroBytesAreLeftOutOfStrings", std::string("\"a\0\\\0n\" x", 9), {{10002, "a\n"}, {-1, "x"}}},
    {"StringCutByTheEndLosesItsLastCharacter", "\"abc", {{10002, "ab"}}},
    {"WordAtTheEndKeepsItsLastCharacter", "( pt", {{10000, ""}, {tkPt, "pt"}}},
    {"WordLongerThanEveryKeywordIsUnknown", "pcbDesignpcbDesignpcbDesignpcbDesignpcbDesign",
     {{-1, "pcbDesignpcbDesignpcbDesignpcbDesignpcbDesign"}}},
    {"KeywordWithALetterBeyondZIsUnknown", "p{bDesign", {{-1, "p"}, {-1, "bDesign"}}},
    {"WordEndsAtALineEndWithoutTakingIt", "pt\r\npt", {{tkPt, "pt"}, {tkPt, "pt"}}},
};

// The names become part of the test names, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TokenizerTest, ::testing::ValuesIn(cTokenCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(KeywordTable, RegistersEveryWordOnce) {
    TempFolder folder;
    auto parser = NewParser(folder.Write("k.pcb", ""));
    // The two expected figures differ by 9, so a change to the keywords can move one without the
    // other.
    EXPECT_EQ(KeywordRegistrationCount(), 588);
    EXPECT_EQ(parser->KeywordCount(), 579);
}

TEST(Tokenizer, CountsTheZeroBytesLeftOutAndTheLineOfTheFirst) {
    TempFolder folder;
    auto parser = NewParser(folder.Write("z.pcb", std::string("a b\r\n\"x\0\0y\" c\0d\r\n\0", 18)));
    std::vector<std::string> texts;
    for (int guard = 0; !parser->AtEnd() && guard < 100; ++guard) {
        parser->NextToken();
        texts.push_back(parser->TokenText);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "xy", "cd", ""}));
    EXPECT_EQ(parser->ZeroBytes, 4);
    EXPECT_EQ(parser->FirstZeroByteLine, 1);
}

TEST(Tokenizer, LineNumbersCountLineEndsFromZero) {
    // Files saved with CR LF, LF alone or CR alone read the same.
    for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
        // PrintToString escapes the line end, so a failure shows which of the three was in use.
        SCOPED_TRACE(testing::PrintToString(std::string(lineEnd)));
        const std::string e = lineEnd;
        TempFolder folder;
        auto parser = NewParser(folder.Write("l.pcb", "a" + e + "b" + e + e + "  c" + e));
        std::vector<std::pair<std::string, int32_t>> seen;
        for (int guard = 0; !parser->AtEnd() && guard < 100; ++guard) {
            if (parser->NextToken() == -1 && !parser->TokenText.empty()) seen.emplace_back(parser->TokenText, parser->LineNo);
        }
        const std::vector<std::pair<std::string, int32_t>> expected = {{"a", 0}, {"b", 1}, {"c", 3}};
        EXPECT_EQ(seen, expected);
    }
}

TEST(Tokenizer, LineFeedFilesGiveTheSameTokensAsCarriageReturnLineFeed) {
    const std::string crlf = "(pcbDesign \"x\"\r\n  (pattern (patternRef \"R\") (pt 1 2))\r\n)\r\n";
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    const auto expected = Tokens(crlf);
    EXPECT_EQ(Tokens(lf), expected);
    // Only the read at the end of the data may come back empty.
    ASSERT_GE(expected.size(), 2u);
    // An empty unknown token before the last would mean that a line end was handed out as a token.
    // Empty text is fine for parentheses, whose number is not -1.
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_TRUE(expected[i].Number != -1 || !expected[i].Text.empty()) << "empty token at " << i;
}

struct NumberCase {
    std::string Input;
    bool Integer;
    double Value;
    bool Error;
};

// A failed read gives -32000 and sets NumberError. ReadInteger refuses "12.5" instead of cutting
// it to 12, and 99999999999 fails because it exceeds the 32-bit range.
TEST(Tokenizer, ReadsNumbers) {
    const NumberCase cases[] = {
        {"12", true, 12, false},      {"-7", true, -7, false},        {"12.5", true, -32000, true},
        {"1,5", true, -32000, true},  {"12.5", false, 12.5, false},   {"-1.5e2", false, -150, false},
        {"\t", false, -32000, true},  {"abc", false, -32000, true},   {"99999999999", true, -32000, true},
        {")", false, -32000, true},
    };
    for (const NumberCase& c : cases) {
        TempFolder folder;
        auto parser = NewParser(folder.Write("n.pcb", "5 " + c.Input));
        // If the old text were reused, the inputs "\t" and ")" would give 5 instead of the error
        // value.
        parser->ReadFloat();  // a number before, whose text must not be taken again
        const double value = c.Integer ? parser->ReadInteger() : parser->ReadFloat();
        EXPECT_DOUBLE_EQ(value, c.Value) << c.Input;
        EXPECT_EQ(parser->NumberError, c.Error) << c.Input;
    }
}

TEST(Tokenizer, PeekTakesNothing) {
    TempFolder folder;
    auto parser = NewParser(folder.Write("p.pcb", "   (x"));
    // Peeking looks past the three spaces, and the parenthesis is still there for the next read.
    EXPECT_EQ(parser->PeekChar(), '(');
    EXPECT_EQ(parser->NextToken(), cTokenOpen);
    EXPECT_EQ(parser->NextToken(), -1);
    EXPECT_EQ(parser->PeekChar(), '\0');
}

TEST(Tokenizer, MissingFileReadsNothing) {
    TYZANParser parser("/nonexistent/folder/none.pcb");
    EXPECT_FALSE(parser.Loaded);
    EXPECT_TRUE(parser.AtEnd());
    EXPECT_EQ(parser.NextToken(), -1);
    EXPECT_EQ(parser.TokenText, "");
}

TEST(LocateFile, FindsBareNameAlongPath) {
    TempFolder folder;
    folder.Write("companion.dat", "x");
    const char* old = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    ::setenv("PATH", ("/nonexistent:" + folder.path()).c_str(), 1);
    // LocateFile rewrites its argument to the full path when it finds the file and leaves it as it
    // was otherwise.
    AnsiString name = "companion.dat";
    const bool found = LocateFile(name);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(name, folder.path() + "companion.dat");
    AnsiString missing = "no-such-companion.dat";
    EXPECT_FALSE(LocateFile(missing));
    EXPECT_EQ(missing, "no-such-companion.dat");
}

}  // namespace
