// Input-method contexts of the window world. The single-line edit
// (rtl/edits) needs them: it places the composition window at its caret,
// gives it its font and takes the composition results.
//
// No input method is installed until a test installs one; then every
// window has a context (until ImmAssociateContext takes it away). A result
// composed with headless::ImeCompose reaches the focus window as the
// platform delivers it: WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION with
// GCS_RESULTSTR and WM_IME_ENDCOMPOSITION are posted; the default handling
// of the composition message posts one WM_IME_CHAR per character of the
// result, and the default handling of WM_IME_CHAR posts the character's
// ANSI byte as WM_CHAR (characters outside the code page become "?").
#pragma once

#include <string>

#include "WinGdi.h"
#include "WinUser.h"

struct HIMC__ {};
using HIMC = HIMC__*;

// Composition string parts (the lParam of WM_IME_COMPOSITION).
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_RESULTREADSTR = 0x0200;
constexpr DWORD GCS_RESULTSTR = 0x0800;

// WM_IME_NOTIFY codes (wParam).
constexpr WPARAM IMN_SETCONVERSIONMODE = 0x0006;
constexpr WPARAM IMN_SETOPENSTATUS = 0x0008;
constexpr WPARAM IMN_SETCOMPOSITIONFONT = 0x000A;
constexpr WPARAM IMN_SETCOMPOSITIONWINDOW = 0x000B;

// Composition window styles.
constexpr DWORD CFS_DEFAULT = 0x0000;
constexpr DWORD CFS_RECT = 0x0001;
constexpr DWORD CFS_POINT = 0x0002;

struct COMPOSITIONFORM {
    DWORD dwStyle;
    TPoint ptCurrentPos;  // client coordinates of the window
    TRect rcArea;
};

// The window's context, or nullptr (no input method, or none associated).
QUORIN_API HIMC ImmGetContext(HWND window);
QUORIN_API bool ImmReleaseContext(HWND window, HIMC context);
// Gives the window a context (nullptr takes it away); answers the previous.
QUORIN_API HIMC ImmAssociateContext(HWND window, HIMC context);
// GCS_COMPSTR or GCS_RESULTSTR: the UTF-16 string's length in bytes (without
// a terminating zero); with a buffer, copies at most bufferBytes of it.
// Negative for another part or a bad context.
QUORIN_API LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes);
// These send WM_IME_NOTIFY (IMN_SETCOMPOSITIONWINDOW, IMN_SETCOMPOSITIONFONT,
// IMN_SETOPENSTATUS) to the context's window, as the input method does.
QUORIN_API bool ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
QUORIN_API bool ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
QUORIN_API bool ImmSetCompositionFontA(HIMC context, const LOGFONTA* font);
QUORIN_API bool ImmGetCompositionFontA(HIMC context, LOGFONTA* font);
QUORIN_API bool ImmSetOpenStatus(HIMC context, bool open);
QUORIN_API bool ImmGetOpenStatus(HIMC context);

namespace headless {

// Installs an input method (every window gets a context) or removes it;
// ResetWorld removes it.
QUORIN_API void SetInputMethodInstalled(bool installed);
// Composes text in the focus window's context and posts what the input
// method sends when the user accepts it (see the top of this header). False
// without a focus window with a context.
QUORIN_API bool ImeCompose(const std::u16string& result);

struct ImeState {
    bool HasContext = false;
    bool Open = false;
    COMPOSITIONFORM Window{CFS_DEFAULT, {0, 0}, {0, 0, 0, 0}};
    bool FontSet = false;
    LOGFONTA Font{};
};
QUORIN_API ImeState InputMethodState(HWND window);

}  // namespace headless
