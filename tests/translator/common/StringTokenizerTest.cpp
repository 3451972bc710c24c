// The shared record tokenizer: the CADSTAR archive road (text read in place,
// numbers in the runtime's grammar) and the ViewDraw road (a text of its
// own, numbers in the plain decimal grammar) on the one class.
#include <gtest/gtest.h>

#include "Classes.h"
#include "StringTokenizer.h"

TEST(SharedTokenizer, StartTokensKeepsItsOwnCopyOfTheText) {
    TStringTokenizer tokens;
    tokens.SetDelimiters(" ");
    {
        AnsiString record = "T 10 20 a long text after the numbers";
        EXPECT_EQ(tokens.StartTokens(record), "T");
        record.assign(record.size(), 'x');  // the caller's text changes and goes
    }
    int32_t x = 0, y = 0;
    EXPECT_TRUE(tokens.NextInteger(x));
    EXPECT_TRUE(tokens.NextInteger(y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(tokens.Rest(), " a long text after the numbers");
    // A new text replaces the old one; an empty one ends at once.
    EXPECT_EQ(tokens.StartTokens("U 1"), "U");
    EXPECT_EQ(tokens.StartTokens(""), "");
    EXPECT_EQ(tokens.Position(), -1);
    EXPECT_EQ(tokens.NextToken(), "");
    EXPECT_EQ(tokens.Rest(), "");
}

struct TRoadCase {
    const char* Token;
    bool DecimalTakes;  // NextReal
    double Decimal;
    int ValCode;  // ReadDouble's code
};

TEST(SharedTokenizer, EachRoadKeepsItsNumberGrammar) {
    const TRoadCase cases[] = {
        {"12.5", true, 12.5, 0},
        {"-3e2", true, -300, 0},
        {"+4", true, 4, 0},
        {"inf", false, 0, 1},
        {"1.", true, 1, 0},
        {"7x", false, 0, 2},
    };
    for (const TRoadCase& c : cases) {
        TStringTokenizer decimal;
        decimal.SetDelimiters(" ");
        decimal.StartTokens(AnsiString("K ") + c.Token);
        double value = -1;
        EXPECT_EQ(decimal.NextReal(value), c.DecimalTakes) << c.Token;
        if (c.DecimalTakes) EXPECT_DOUBLE_EQ(value, c.Decimal) << c.Token;

        TStringTokenizer archive(c.Token);
        archive.SetDelimiters(" ");
        int code = 99;
        archive.ReadDouble(code);
        EXPECT_EQ(code, c.ValCode) << c.Token;
    }
    // Integers of the decimal road are rounded, halves to even.
    TStringTokenizer t;
    t.SetDelimiters(" ");
    EXPECT_EQ(t.StartTokens("N 2.5 3.5 -2.5 4e10"), "N");
    int32_t i = 0;
    ASSERT_TRUE(t.NextInteger(i));
    EXPECT_EQ(i, 2);
    ASSERT_TRUE(t.NextInteger(i));
    EXPECT_EQ(i, 4);
    ASSERT_TRUE(t.NextInteger(i));
    EXPECT_EQ(i, -2);
    EXPECT_FALSE(t.NextInteger(i));
}

TEST(SharedTokenizer, SplitStringFillsEitherListKind) {
    TStringList strings;
    SplitString(",a,,b(c)", ",()", strings);
    ASSERT_EQ(strings.Count(), 3);
    EXPECT_EQ(strings.Strings(0), "a");
    EXPECT_EQ(strings.Strings(2), "c");
    std::vector<AnsiString> vector;
    SplitString(",a,,b(c)", ",()", vector);
    EXPECT_EQ(vector, (std::vector<AnsiString>{"a", "b", "c"}));
}
