/*
 * Checks Format, which fills placeholders of the shape %index:-width.precision and a type letter
 * from a list of typed arguments. The tests go from integers and texts through argument selection
 * to floating point, pointers and errors. The precision means something different for each type,
 * and a mismatch between letter and argument raises EConvertError.
 */
#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

TEST(SysUtilsFormat, IntegersAndTexts) {
    EXPECT_EQ(Format("%d", 42), "42");
    EXPECT_EQ(Format("%5d", 42), "   42");
    EXPECT_EQ(Format("%-5d|", 42), "42   |");
    // For integers the precision is a least number of digits, and the sign is not counted: -7
    // gives -007, which the width 8 below then fills with four spaces.
    EXPECT_EQ(Format("%.3d", 7), "007");
    EXPECT_EQ(Format("%.3d", -7), "-007");
    EXPECT_EQ(Format("%8.3d|", -7), "    -007|");
    EXPECT_EQ(Format("%x", 255), "FF");
    EXPECT_EQ(Format("%.4x", 255), "00FF");
    // The argument's own type sets the length of a negative number: 8 digits for 32 bits, 16 for
    // 64.
    EXPECT_EQ(Format("%x", -1), "FFFFFFFF");
    EXPECT_EQ(Format("%x", static_cast<int64_t>(-1)), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format("%u", -1), "4294967295");
    EXPECT_EQ(Format("%s", "abc"), "abc");
    // For texts the precision cuts off.
    EXPECT_EQ(Format("%.2s", AnsiString("abc")), "ab");
    EXPECT_EQ(Format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |");
    EXPECT_EQ(Format("%s", 'c'), "c");
    EXPECT_EQ(Format("%D", 5), "5");
    EXPECT_EQ(Format("%d%%", 50), "50%");
    EXPECT_EQ(Format("no arguments"), "no arguments");
    EXPECT_EQ(Format("%s_%d", {"Rule", 3}), "Rule_3");
    EXPECT_EQ(Format("Imported (%d) %s", 1, "BOARD.SCH"), "Imported (1) BOARD.SCH");
}

TEST(SysUtilsFormat, IndexesAndStars) {
    EXPECT_EQ(Format("%1:s %0:s", "a", "b"), "b a");
    // An index also moves the running position: %1:s takes b, the plain %s goes on to c, and %0:s
    // goes back to a.
    EXPECT_EQ(Format("%1:s %s %0:s", "a", "b", "c"), "b c a");
    EXPECT_EQ(Format("%*d", 5, 42), "   42");
    // Stars use up arguments before the value: 8 is the width, 2 the precision.
    EXPECT_EQ(Format("%-*.*f|", 8, 2, 3.14159), "3.14    |");
    EXPECT_EQ(Format("%.*s", 1, "xyz"), "x");
}

TEST(SysUtilsFormat, FloatingPoint) {
    EXPECT_EQ(Format("%f", 1.5), "1.50");
    EXPECT_EQ(Format("%.3f", 2.0), "2.000");
    EXPECT_EQ(Format("%.0f", 2.5), "3");
    EXPECT_EQ(Format("%.2f", -0.001), "0.00");
    // With %e the precision counts all digits, not just the decimals: 3 gives 1.23, and without
    // one there are 15.
    EXPECT_EQ(Format("%e", 1234.5), "1.23450000000000E+003");
    EXPECT_EQ(Format("%.3e", 1234.5), "1.23E+003");
    EXPECT_EQ(Format("%.3e", -0.00012), "-1.20E-004");
    EXPECT_EQ(Format("%g", 1234.5), "1234.5");
    EXPECT_EQ(Format("%g", 0.5), "0.5");
    EXPECT_EQ(Format("%.3g", 2.0 / 3.0), "0.667");
    EXPECT_EQ(Format("%n", 1234567.891), "1,234,567.89");
    EXPECT_EQ(Format("%.0n", 999.5), "1,000");
    EXPECT_EQ(Format("%m", 1234.5), "$1,234.50");
    EXPECT_EQ(Format("%8.2f|", 3.14159), "    3.14|");
}

TEST(SysUtilsFormat, Pointers) {
    EXPECT_EQ(Format("%p", reinterpret_cast<const void*>(uintptr_t{0x1234})), "00001234");
    EXPECT_EQ(Format("%p", nullptr), "00000000");
}

TEST(SysUtilsFormat, WrongArgumentsRaise) {
    struct Case {
        const char* format;
        std::initializer_list<TVarRec> args;
        const char* message;
    };
    // Integers are not converted for %f, and the message quotes the whole format, not just the
    // failing part. "%2:d" asks for a third argument where there is one.
    const Case cases[] = {
        {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%y", {1}, "Format '%y' invalid or incompatible with argument"},
        {"%", {1}, "Format '%' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%2:d", {1}, "No argument for format '%2:d'"},
        {"%*d", {"w", 1}, "Format '%*d' invalid or incompatible with argument"},
    };
    for (const Case& c : cases) {
        try {
            Format(c.format, c.args);
            ADD_FAILURE() << "no error for " << c.format;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

}  // namespace
