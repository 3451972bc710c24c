// The window world's input method: contexts, the composition window and
// font with their notifications, and a composed result reaching a window
// as the platform delivers it.
#include <gtest/gtest.h>

#include <cstring>

#include "WinImm.h"
#include "WindowTestHelper.h"

namespace {

using WinImm = WorldTest;

TEST_F(WinImm, WindowsHaveContextsOnlyWhileAnInputMethodIsInstalled) {
    // The window is made before an input method is installed, yet it has a context once one is, so
    // installing also serves windows that already exist.
    HWND w = MakeTop(0, 0, 50, 20, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(ImmGetContext(w), nullptr);
    headless::SetInputMethodInstalled(true);
    HIMC imc = ImmGetContext(w);
    ASSERT_NE(imc, nullptr);
    EXPECT_EQ(ImmGetContext(w), imc);
    // Each of the two windows has a context of its own.
    EXPECT_NE(ImmGetContext(MakeTop(0, 0, 5, 5)), imc);
    EXPECT_TRUE(ImmReleaseContext(w, imc));
    // Taken away and given back.
    EXPECT_EQ(ImmAssociateContext(w, nullptr), imc);
    EXPECT_EQ(ImmGetContext(w), nullptr);
    EXPECT_FALSE(headless::InputMethodState(w).HasContext);
    // The call answers the context that was there before, which is none after the removal above.
    EXPECT_EQ(ImmAssociateContext(w, imc), nullptr);
    EXPECT_EQ(ImmGetContext(w), imc);
    // A destroyed window's context is dead; a reset world has no method.
    HWND gone = MakeTop(0, 0, 5, 5);
    // The context is fetched while the window lives, to have a stale handle to try after the
    // window is destroyed.
    HIMC goneContext = ImmGetContext(gone);
    DestroyWindow(gone);
    EXPECT_FALSE(ImmSetOpenStatus(goneContext, true));
    headless::ResetWorld();
    EXPECT_EQ(ImmGetContext(MakeTop(0, 0, 5, 5)), nullptr);
}

TEST_F(WinImm, SettingTheWindowTheFontAndTheOpenStatusNotifiesTheWindow) {
    headless::SetInputMethodInstalled(true);
    HWND w = MakeTop(0, 0, 50, 20, WS_POPUP | WS_VISIBLE);
    HIMC imc = ImmGetContext(w);
    // Forgets the messages of creating the window, so the log holds what the calls below cause.
    Recorder::Clear();
    COMPOSITIONFORM form{CFS_POINT, TPoint{7, 3}, TRect{0, 0, 0, 0}};
    EXPECT_TRUE(ImmSetCompositionWindow(imc, &form));
    LOGFONTA font{};
    font.lfHeight = -11;
    std::strcpy(font.lfFaceName, "Tahoma");
    EXPECT_TRUE(ImmSetCompositionFontA(imc, &font));
    EXPECT_TRUE(ImmSetOpenStatus(imc, true));
    std::vector<WPARAM> codes;
    // Other messages may be in the log as well. The filter keeps the notifications of this window
    // in the order they came, one for each setter.
    for (const Logged& l : Recorder::Log())
        if (l.Window == w && l.Message == WM_IME_NOTIFY) codes.push_back(l.WParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{IMN_SETCOMPOSITIONWINDOW, IMN_SETCOMPOSITIONFONT, IMN_SETOPENSTATUS}));
    // The state seen from outside the window must match what was set through the context.
    headless::ImeState s = headless::InputMethodState(w);
    EXPECT_TRUE(s.Open);
    EXPECT_EQ(s.Window.dwStyle, CFS_POINT);
    EXPECT_EQ(s.Window.ptCurrentPos.X, 7);
    EXPECT_EQ(s.Window.ptCurrentPos.Y, 3);
    ASSERT_TRUE(s.FontSet);
    EXPECT_STREQ(s.Font.lfFaceName, "Tahoma");
    EXPECT_EQ(s.Font.lfHeight, -11);
    COMPOSITIONFORM back{};
    EXPECT_TRUE(ImmGetCompositionWindow(imc, &back));
    EXPECT_EQ(back.ptCurrentPos.X, 7);
    EXPECT_TRUE(ImmGetOpenStatus(imc));
}

TEST_F(WinImm, AComposedResultArrivesAsCompositionThenImeCharactersThenAnsiCharacters) {
    HWND w = MakeTop(0, 0, 50, 20, WS_POPUP | WS_VISIBLE);
    // ImeCompose names no window. The window under test gets the focus first so that it is the one
    // to receive the text.
    SetFocus(w);
    EXPECT_FALSE(headless::ImeCompose(u"x"));  // no input method yet
    headless::SetInputMethodInstalled(true);
    Recorder::Clear();
    // "A", an e with acute accent (in the code page) and an omega (not in it).
    const std::u16string result = u"A\u00E9\u03A9";
    ASSERT_TRUE(headless::ImeCompose(result));
    // The log is read after the queue has been pumped, so that posted messages have arrived too.
    headless::PumpMessages();
    const std::vector<UINT> interest{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION,
                                     WM_IME_CHAR, WM_CHAR};
    // The three characters come as a group of WM_IME_CHAR and then as a group of WM_CHAR, not in
    // alternating pairs.
    EXPECT_EQ(Recorder::Messages(w, interest),
              (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_IME_CHAR,
                                 WM_IME_CHAR, WM_IME_CHAR, WM_CHAR, WM_CHAR, WM_CHAR}));
    std::vector<WPARAM> chars;
    for (const Logged& l : Recorder::Log()) {
        if (l.Message == WM_IME_COMPOSITION) EXPECT_TRUE(l.LParam & GCS_RESULTSTR);
        if (l.Message == WM_CHAR) chars.push_back(l.WParam);
    }
    // WM_CHAR carries code page bytes: the e with acute accent is 0xE9, and the omega, which has
    // no byte there, becomes a question mark.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 0xE9, '?'}));
    // The result is read in bytes, in part or whole.
    HIMC imc = ImmGetContext(w);
    // Without a buffer the call answers the size needed: three UTF-16 units of two bytes each are
    // 6.
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0), 6);
    char16_t buffer[3] = {};
    // The size is counted in bytes, so 4 bytes take two of the three units. The rest is cut off
    // and this is not an error.
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_RESULTSTR, buffer, 4), 4);
    EXPECT_EQ(std::u16string(buffer, 2), u"A\u00E9");
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0), 0);
    // An index that is not supported gives a negative error, unlike the 0 above for a composition
    // string that is empty.
    EXPECT_LT(ImmGetCompositionStringW(imc, 0x4000, nullptr, 0), 0);
}

}  // namespace
