/*
 * Checks a table that registers font ids once and counts them from one, and the reset that adds a
 * default font asked of a replaceable procedure. The procedure and the library's table are global,
 * so tests that install a procedure set it back to null.
 */
#include <gtest/gtest.h>

#include <string>

#include "FontTableManager.h"

namespace {

std::string gAsked;

std::optional<int32_t> HostFont(const char* face, int size, int rotation) {
    // Keeps the request for the test to compare.
    gAsked = std::string(face) + " " + std::to_string(size) + " " + std::to_string(rotation);
    return 42;
}

std::optional<int32_t> NoServer(const char*, int, int) { return std::nullopt; }

TEST(FontTableManager, AnIdIsRegisteredOnce) {
    TFontTableManager t;
    EXPECT_EQ(t.AddFont(7), 1);
    EXPECT_EQ(t.AddFont(9), 2);
    EXPECT_EQ(t.AddFont(7), 1);
    EXPECT_EQ(t.GetCount(), 2);
    // AddFont counts from one and GetFont from zero, so 9, registered as 2, is at index 1.
    EXPECT_EQ(t.GetFont(1), 9);
}

TEST(FontTableManager, ResetRegistersTheHostsTimesNewRomanTen) {
    TFontTableManager t;
    SetDefaultSchFontProc(HostFont);
    t.Reset();
    EXPECT_EQ(gAsked, "Times New Roman 10 0");
    ASSERT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.GetFont(0), 42);
    t.AddFont(5);
    // The procedure answers 42 again, which is already registered, so [42, 5] stays as it is.
    t.Reset();
    EXPECT_EQ(t.GetCount(), 2) << "the list is never cleared";
    SetDefaultSchFontProc(nullptr);
}

TEST(FontTableManager, WithoutASchematicServerResetChangesNothing) {
    TFontTableManager t;
    SetDefaultSchFontProc(NoServer);
    t.Reset();
    EXPECT_EQ(t.GetCount(), 0);
    SetDefaultSchFontProc(nullptr);
    t.Reset();
    EXPECT_EQ(t.GetCount(), 0);
}

TEST(FontTableManager, TheLibrarysTableGrowsOverExports) {
    InitFontTableManager();
    SetDefaultSchFontProc(HostFont);
    FontTableManager().Reset();
    FontTableManager().AddFont(100);
    // A second export starts with what the first registered.
    FontTableManager().Reset();
    EXPECT_EQ(FontTableManager().GetFont(0), 42);
    EXPECT_EQ(FontTableManager().GetFont(1), 100);
    // 42 and 100 are held, so a new id becomes number 3.
    EXPECT_EQ(FontTableManager().AddFont(101), 3);
    FinalizeFontTableManager();
    EXPECT_EQ(FontTableManager().GetCount(), 0) << "a new table after the library is loaded again";
    SetDefaultSchFontProc(nullptr);
    FinalizeFontTableManager();
}

}  // namespace
