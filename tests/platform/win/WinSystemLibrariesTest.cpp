/*
 * Looks up blending and theme routines by library and routine name and expects the same functions
 * that the program can call directly. It also checks that a library can be made to look absent.
 * The hidden state lasts until it is switched back.
 */
#include <gtest/gtest.h>

#include "DynLib.h"
#include "GdiTestHelper.h"
#include "WinHeadless.h"
#include "WinTheme.h"

namespace {

using GradientFillProc = bool (*)(HDC, const TRIVERTEX*, ULONG, const void*, ULONG, ULONG);

TEST(WinSystemLibraries, BlendingAndThemeRoutinesAreFoundByName) {
    HMODULE msimg = LoadLibrary("MSIMG32.DLL");
    ASSERT_NE(msimg, nullptr);
    auto gradient = reinterpret_cast<GradientFillProc>(GetProcAddress(msimg, "GradientFill"));
    ASSERT_EQ(gradient, &GradientFill);
    EXPECT_EQ(GetProcAddress(msimg, "AlphaBlend"), reinterpret_cast<FARPROC>(&AlphaBlend));
    EXPECT_EQ(GetProcAddress(msimg, "TransparentBlt"), reinterpret_cast<FARPROC>(&TransparentBlt));
    Surface s(2, 1);
    // Vertex colours have 16 bits per channel, so 0xFF00 gives 255 at the first pixel of the fill.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {2, 1, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    EXPECT_TRUE(gradient(s, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(s.At(0, 0), RGB(255, 0, 0));
    EXPECT_TRUE(FreeLibrary(msimg));
    HMODULE ux = LoadLibrary("uxtheme.dll");
    ASSERT_NE(ux, nullptr);
    EXPECT_EQ(GetProcAddress(ux, "OpenThemeData"), reinterpret_cast<FARPROC>(&OpenThemeData));
    EXPECT_EQ(GetProcAddress(ux, "NoSuchRoutine"), nullptr);
    FreeLibrary(ux);
}

TEST(WinSystemLibraries, ATestCanHideThem) {
    ASSERT_TRUE(headless::HideSystemLibrary("msimg32.dll", true));
    EXPECT_EQ(LoadLibrary("msimg32.dll"), nullptr);
    EXPECT_EQ(GetModuleHandle("msimg32.dll"), nullptr);
    EXPECT_NE(LastDynLibError().find("msimg32.dll"), std::string::npos);
    // There is no fixture here, so the test itself must show the library again before it loads it.
    headless::HideSystemLibrary("msimg32.dll", false);
    HMODULE again = LoadLibrary("msimg32.dll");
    EXPECT_NE(again, nullptr);
    FreeLibrary(again);
    EXPECT_FALSE(headless::HideSystemLibrary("kernel32.dll", true));
}

}  // namespace
