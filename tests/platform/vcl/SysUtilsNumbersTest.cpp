/*
 * Checks conversions between numbers and text in both directions, together with the rounding they
 * rest on. Writing floats works with at most 15 significant digits and rounds halves up in size,
 * while Round takes halves to the even neighbour. Reading comes in several forms over the same
 * rules: one reports success, one returns a default, one raises, and Val reports a position. The
 * tables run each text through these forms so that they cannot drift apart.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "SysUtils.h"

namespace {

TEST(SysUtilsNumbers, FloatToStrGivesTheRuntimesTexts) {
    struct Case {
        long double value;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fifteen significant digits are kept, which hides the binary error of 0.1 + 0.2. Rounding
    // comes before the choice of form: 999999999999999.9 becomes 1000000000000000, needs 16 digits
    // and is therefore written 1E15. On the small side 0.0001 is still plain and 1e-5 is not.
    const Case cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {1e16, "1E16"},
        {999999999999999.9, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-0.0, "0"},
        {0.0, "0"},
        {1e-5, "1E-5"},
        {1.5e-5, "1.5E-5"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {123.456, "123.456"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {1e20, "1E20"},
        {-1e-10, "-1E-10"},
        {12345678.9, "12345678.9"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {nan, "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << static_cast<double>(c.value);
}

TEST(SysUtilsNumbers, FloatToStrFFormats) {
    struct Case {
        long double value;
        TFloatFormat format;
        int precision, digits;
        const char* text;
    };
    // precision limits the significant digits. digits is the number of decimals, but for
    // ffExponent the least number of exponent digits: 1234.5 with 4 and 2 gives 1.235E+03.
    // ffGeneral with 3 digits cannot show the four places before the point, so it changes to
    // 1.23E3.
    const Case cases[] = {
        {1234.5678, ffFixed, 15, 2, "1234.57"},
        {0.5, ffFixed, 15, 0, "1"},  // halves go up here, unlike Round
        {2.5, ffFixed, 15, 0, "3"},
        {-0.001, ffFixed, 15, 2, "0.00"},  // no sign on a zero
        {7, ffFixed, 15, 3, "7.000"},
        {1e20, ffFixed, 15, 2, "1E20"},  // too many digits for fixed
        {1234.5, ffNumber, 15, 2, "1,234.50"},
        {1234567.891, ffNumber, 15, 0, "1,234,568"},
        {-999.5, ffNumber, 15, 0, "-1,000"},
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {0.000123, ffExponent, 3, 0, "1.23E-4"},
        {0, ffExponent, 3, 2, "0.00E+00"},
        {1234.5, ffGeneral, 3, 0, "1.23E3"},
        {1.5, ffCurrency, 15, 2, "$1.50"},
        {-1.5, ffCurrency, 15, 2, "($1.50)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.text) << static_cast<double>(c.value);
}

TEST(SysUtilsNumbers, FormatFloatPatterns) {
    struct Case {
        const char* format;
        long double value;
        const char* text;
    };
    // Semicolons separate the patterns for positive, negative and zero values. A value that rounds
    // to zero uses the zero pattern, as 0.001 does with two decimals. "0" forces a digit and "#"
    // drops a needless one: 999.9999 rounds to 1000.000 at three decimals and leaves "1,000".
    const Case cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", 0.125, "0.13"},
        {"0.00", -1.5, "-1.50"},
        {"0.00", -0.001, "0.00"},
        {"0.00", 1234567, "1234567.00"},
        {"#,##0.###", 1234567.8912, "1,234,567.891"},
        {"#,##0.###", 0, "0"},
        {"#,##0.###", 12.5, "12.5"},
        {"#,##0.###", 999.9999, "1,000"},
        {"0.#####", 1.5, "1.5"},
        {"0.#####", 2, "2"},
        {"0.#####", 0.000001, "0"},
        {"0.#####", 0.123456789, "0.12346"},
        {"000", 7, "007"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#.##", 0.5, ".5"},
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", 0.001, "zero"},
        {"\"Value: \"0.0", 2.25, "Value: 2.3"},
        {"0.0 'mm'", 12.34, "12.3 mm"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E+00", 0.00012, "1.20E-04"},
        {"0.###E-0", 1500, "1.5E3"},
        {"", 1.5, "1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format;
}

TEST(SysUtilsNumbers, RoundHalvesToEven) {
    struct Case {
        long double value;
        int64_t rounded;
    };
    // Only exact halves show the rule: 1.5 and 2.5 both give 2. The last case has a half that a
    // double still holds exactly at that size.
    const Case cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},   {-0.5, 0}, {-1.5, -2}, {3.5, 4},
                          {2.4, 2},  {2.6, 3},  {-2.6, -3}, {0, 0},    {1e12 + 0.5, 1000000000000}};
    for (const Case& c : cases) EXPECT_EQ(Round(c.value), c.rounded) << static_cast<double>(c.value);
    EXPECT_EQ(Trunc(2.9), 2);
    // Trunc and Int cut towards zero, and Frac keeps the sign, so that Int plus Frac gives the
    // value back: -2 - 0.25.
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_DOUBLE_EQ(static_cast<double>(Frac(-2.25)), -0.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(Int(-2.25)), -2.0);
}

TEST(SysUtilsNumbers, StrToIntReadsWhatTheRuntimeReads) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Hex digits may fill all 32 bits, so $FFFFFFFF is -1, whereas a decimal number has to lie
    // within the signed range.
    const Case good[] = {
        {"123", 123},       {" 42", 42},        {"-17", -17},          {"+5", 5},
        {"$FF", 255},       {"$ff", 255},       {"0x1F", 31},          {"x10", 16},
        {"$FFFFFFFF", -1},  {"-$10", -16},      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"0", 0},           {"007", 7},
    };
    for (const Case& c : good) {
        int32_t v = 0;
        EXPECT_TRUE(TryStrToInt(c.text, v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
    // Leading spaces are skipped, but a trailing space or a leading tab is an error.
    const char* bad[] = {"", " ", "12 ", "12a", "2147483648", "-2147483649", "$", "0x", "1.5",
                         "$100000000", "--1", "\t5", "- 1", "1e3"};
    for (const char* text : bad) {
        int32_t v = 99;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
        // None of these texts spells -7, so getting it proves that the default was used.
        EXPECT_EQ(StrToIntDef(text, -7), -7) << text;
        try {
            StrToInt(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + AnsiString(text) + "' is not a valid integer value");
        }
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    // The rule for hex holds for 64 bits too: sixteen F digits fill them and give -1.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
}

TEST(SysUtilsNumbers, IntToTextForms) {
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    // The second argument is a least length: shorter results get zeros, longer ones are not cut.
    // So -1 keeps its eight digits even when 2 are asked for.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0xABC, 1), "ABC");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(static_cast<int64_t>(-1), 1), "FFFFFFFFFFFFFFFF");
}

TEST(SysUtilsNumbers, StrToFloatAcceptsThePointForm) {
    struct Case {
        const char* text;
        double value;
    };
    // Spaces are allowed on both sides here, unlike for integers, and digits may be missing on one
    // side of the point but not on both.
    const Case good[] = {{"1.5", 1.5},   {" 2.5 ", 2.5}, {"-1e3", -1000}, {"1E-2", 0.01}, {".5", 0.5},
                         {"5.", 5},      {"+7", 7},      {"0", 0},        {"1.25e+2", 125}};
    for (const Case& c : good) {
        double v = 0;
        EXPECT_TRUE(TryStrToFloat(c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat(c.text)), c.value) << c.text;
    }
    // INF and NAN are refused although FloatToStr writes them, so such values do not make the
    // round trip. "1e99999" is well formed but too large.
    const char* bad[] = {"", "1,5", "abc", "1e", "1.2.3", ".", "e5", "- 1", "INF", "NAN", "1e99999"};
    for (const char* text : bad) {
        double v;
        EXPECT_FALSE(TryStrToFloat(text, v)) << text;
        EXPECT_EQ(StrToFloatDef(text, 2.5), 2.5) << text;
        try {
            StrToFloat(text);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + AnsiString(text) + "' is not a valid floating point value");
        }
    }
}

TEST(SysUtilsNumbers, ValTellsWhereReadingStopped) {
    struct Case {
        const char* text;
        int code;
        double value;
    };
    // code is 0 on success, else the position, counted from 1, of the character that stopped the
    // reading: K in "10K" is the third. Text that ends too early gives the place after its end (""
    // gives 1, "-" gives 2), but an exponent without digits points at the E. A failed read gives
    // the value 0.
    const Case cases[] = {{"10K", 3, 0},  {"4.7u", 4, 0}, {"2MEG", 2, 0}, {"3X", 2, 0}, {"", 1, 0},
                          {"1e5x", 4, 0}, {"1E", 2, 0},   {"2.5", 0, 2.5}, {" 8", 0, 8}, {"-", 2, 0}};
    for (const Case& c : cases) {
        // Starting from -1 shows that Val itself sets the zero on failure.
        double v = -1;
        int code = -1;
        Val(c.text, v, code);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    int32_t i = 0;
    int code = 0;
    Val("12x", i, code);
    EXPECT_EQ(code, 3);
    Val("$1F", i, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(i, 31);
}

TEST(SysUtilsNumbers, DecimalRecordsRoundHalvesUp) {
    // The arguments after the value are the most significant digits and the most decimals. Digits
    // stand behind an implied point that Exponent moves: "13" with 0 is 0.13.
    TFloatRec r = FloatToDecimal(0.125, 18, 2);
    EXPECT_EQ(r.Digits, "13");
    EXPECT_EQ(r.Exponent, 0);
    // The large third argument leaves only the limit of two digits at work. 9.96 rounds to 10, the
    // trailing zero is dropped, and "1" with exponent 2 means 0.1 times 100.
    r = FloatToDecimal(9.96, 2, 9999);
    EXPECT_EQ(r.Digits, "1");
    EXPECT_EQ(r.Exponent, 2);
    // Rounded to nothing, the number has no digits left and loses its sign as well.
    r = FloatToDecimal(-0.004, 18, 2);
    EXPECT_TRUE(r.Digits.empty());
    EXPECT_FALSE(r.Negative);
}

}  // namespace
