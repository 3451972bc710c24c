// The headless window world's own controls, for tests and the test driver:
// simulated input, the virtual clock, the themes switch, the system version,
// pumping messages, and pictures of windows and bitmaps.
//
// Input is queued as the platform's input would be (with the key and mouse
// state updated at once for GetAsyncKeyState) and reaches windows through
// the message loop: call PumpMessages, or let a modal loop run. Mouse points
// are client coordinates of the window given (converted to the screen);
// the window that receives them is found by hit-testing, unless a window
// holds the capture.
#pragma once

#include <cstdint>
#include <string>

#include "WinGdi.h"
#include "WinUser.h"

namespace headless {

enum class MouseButton { Left, Right, Middle };

// Modifier keys held during a key press or a click.
constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;
constexpr uint32_t kAlt = 4;

// --- mouse
QUORIN_API void MouseMove(HWND window, int x, int y);
QUORIN_API void MouseMoveScreen(int x, int y);
QUORIN_API void MouseDown(HWND window, int x, int y, MouseButton button = MouseButton::Left);
QUORIN_API void MouseUp(HWND window, int x, int y, MouseButton button = MouseButton::Left);
// Move, down, up. Two clicks in a row are two single clicks (a click's press
// never becomes a double click); DoubleClick gives the platform's double
// click (down, up, double-click message, up). MouseDown/MouseUp are raw:
// two quick presses there make a double click as on the platform.
QUORIN_API void Click(HWND window, int x, int y, MouseButton button = MouseButton::Left, uint32_t modifiers = 0);
QUORIN_API void DoubleClick(HWND window, int x, int y, MouseButton button = MouseButton::Left);
// Wheel steps (WHEEL_DELTA each; positive away from the user) to the focus
// window.
QUORIN_API void MouseWheel(int delta);

// --- keyboard (to the focus window; with none, WM_SYS* to the active window)
QUORIN_API void KeyDown(int virtualKey);
QUORIN_API void KeyUp(int virtualKey);
// The modifiers go down, the key down and up, the modifiers up.
QUORIN_API void PressKey(int virtualKey, uint32_t modifiers = 0);
// Each character as the key that makes it (WM_KEYDOWN, WM_CHAR after
// TranslateMessage, WM_KEYUP); characters without a key come as WM_CHAR
// alone. Windows-1252 text.
QUORIN_API void TypeText(const std::string& text);

// --- dropping files onto a window (WM_DROPFILES when it accepts files)
QUORIN_API bool DropFiles(HWND window, int x, int y, const std::string* files, int count);

// --- the message loop
// Takes and dispatches (with TranslateMessage) every queued message,
// WM_PAINT and due WM_TIMER until none is left; a WM_QUIT stays in the
// queue. Answers the number of messages dispatched. maxMessages bounds the
// run (a window that keeps posting to itself cannot hang a test).
QUORIN_API int PumpMessages(int maxMessages = 100000);
// Called by GetMessage and WaitMessage when nothing is queued (the test
// driver feeds its scripted actions from here); answers whether it queued
// anything. nullptr removes it.
using IdleHandler = bool (*)(void* data);
QUORIN_API void SetIdleHandler(IdleHandler handler, void* data);
// How many times GetMessage had nothing to wait for and answered WM_QUIT.
QUORIN_API int StarvedWaits();

// --- the virtual clock
// Moves the clock forward; at every time a timer falls due (in time order)
// the messages are pumped, so that each firing is delivered at its own time.
// With dispatch false the timers only become due.
QUORIN_API void AdvanceClock(DWORD milliseconds, bool dispatch = true);
QUORIN_API DWORD Now();

// --- look and system
// Visual styles on or off; sends WM_THEMECHANGED to every window.
QUORIN_API void SetThemesEnabled(bool enabled);
QUORIN_API bool ThemesEnabled();
// The system version GetVersionEx answers (default 5.1).
QUORIN_API void SetSystemVersion(DWORD major, DWORD minor);
// The character set of the system's default font (DEFAULT_GUI_FONT;
// DEFAULT_CHARSET unless set): the dialog framework's load reads it.
QUORIN_API void SetDefaultFontCharset(BYTE charset);
// Restores the default system colours (and sends WM_SYSCOLORCHANGE).
QUORIN_API void ResetSysColors();

// Makes LoadLibrary and GetModuleHandle fail for one of the system libraries
// ("msimg32.dll", "uxtheme.dll"), so that callers' fallbacks can be tested.
// False for another name.
QUORIN_API bool HideSystemLibrary(const std::string& name, bool hidden);

// --- state for tests
struct CaretInfo {
    HWND Window = nullptr;  // nullptr: no caret
    TPoint Position;
    TSize Size;
    bool Visible = false;
};
QUORIN_API CaretInfo Caret();
QUORIN_API int BeepCount();
// The backing image of a top-level window's surface (a 32-bit top-down
// bitmap the size of the window), or nullptr.
QUORIN_API HBITMAP WindowSurface(HWND window);

// --- pictures
// Brings the window up to date (painting it and its children, also when it
// is hidden) and writes the part of its top-level window's image that it
// covers (frame included) as PNG. False when the window is not live or the
// file cannot be written.
QUORIN_API bool SaveWindowPng(HWND window, const std::string& path);
// A bitmap as PNG; with alpha the fourth byte is taken as (premultiplied)
// alpha, else every pixel is opaque.
QUORIN_API bool SaveBitmapPng(HBITMAP bitmap, const std::string& path, bool withAlpha = false);
// The bitmap selected in a memory context, or the window surface of a window
// context (only the part the context covers).
QUORIN_API bool SaveDCPng(HDC dc, const std::string& path);

// --- reset
// Destroys every window, kills every timer and hook, empties the queue,
// the clipboard and the input state, and sets the clock back; for tests
// that need a clean world.
QUORIN_API void ResetWorld();

}  // namespace headless
