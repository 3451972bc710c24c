/*
 * Exercises the Windows-style module functions on shared libraries: loading, finding exports, and
 * looking up modules by name or address. The lookup tests start from a module known to be loaded,
 * take its path, and search for it again by several spellings. Lookups must neither load a library
 * nor need a matching FreeLibrary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DynLib.h"

namespace {

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes ASCII letters only ('a' is 97, 97 - 32 is 'A'), so digits, dots and dashes in library
// names survive.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

}  // namespace

TEST(DynLib, LoadsResolvesAndFreesALibrary) {
    HMODULE m = LoadLibrary("libm.so.6");
    ASSERT_NE(m, nullptr) << LastDynLibError();
    // The export has no type of its own; the cast must match the real signature, or the call is
    // undefined.
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(m, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddress(m, "NoSuchExportAnywhere"), nullptr);
    EXPECT_EQ(GetProcAddress(m, nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynLib, AMissingLibraryFailsWithAReason) {
    EXPECT_EQ(LoadLibrary("/nonexistent/folder/Nothing.dll"), nullptr);
    EXPECT_NE(LastDynLibError().find("Nothing.dll"), std::string::npos);
    EXPECT_EQ(LoadLibrary(""), nullptr);
}

TEST(DynLib, FindsLoadedModulesByNameWithoutCaseAndNeverLoads) {
    // This test links the platform library, so it is loaded.
    HMODULE own = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&GetModuleHandle));
    ASSERT_NE(own, nullptr);
    std::string path = GetModuleFileName(own);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    std::string name = FileNameOf(path);

    EXPECT_EQ(GetModuleHandle(name.c_str()), own);
    // Upper-casing the name checks that the search ignores case, even where the file system does
    // not.
    EXPECT_EQ(GetModuleHandle(Upper(name).c_str()), own);
    EXPECT_EQ(GetModuleHandle(path.c_str()), own);
    EXPECT_EQ(GetModuleHandle("NotLoaded.DLL"), nullptr);
    EXPECT_EQ(GetModuleHandle(""), nullptr);
    // A library that exists on disk but is not loaded stays unloaded.
    EXPECT_EQ(GetModuleHandle("libthread_db.so.1"), nullptr);
    // Asked twice on purpose: had the first lookup loaded the library, this one would find it.
    EXPECT_EQ(GetModuleHandle("libthread_db.so.1"), nullptr);
}

TEST(DynLib, TheMainProgramHasAHandleAndAPath) {
    HMODULE main = GetModuleHandle(nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetModuleHandle(nullptr), main);
    // The test code is linked into the program itself, so the current module is the main one.
    EXPECT_EQ(GetCurrentModuleHandle(), main);
    std::string path = GetModuleFileName(nullptr);
    // This is the name of the test executable, so renaming that target breaks the check.
    EXPECT_EQ(FileNameOf(path), "win_DynLibTest");
    EXPECT_EQ(GetModuleFileName(main), path);
}

TEST(DynLib, LookingUpAHandleDoesNotKeepTheModuleLoaded) {
    HMODULE m = LoadLibrary("libm.so.6");
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GetModuleHandle("LIBM.SO.6"), m);
    // One load is paired with one release; the three lookups add nothing to give back.
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(DynLib, AnAddressOutsideEveryModuleHasNoHandle) {
    int onTheStack = 0;
    EXPECT_EQ(GetModuleHandleFromAddress(&onTheStack), nullptr);
    EXPECT_EQ(GetModuleHandleFromAddress(nullptr), nullptr);
}
