// Windows for the window-world tests: a class whose procedure records every
// message it gets, and a fixture that starts each test with a clean world.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "WinHeadless.h"
#include "WinUser.h"

struct Logged {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

// The recording class: every window of it logs into Log(); a test may give a
// window a handler that answers a message instead of the default procedure.
class Recorder {
public:
    static const char* ClassName();  // registered on first use (CS_DBLCLKS)
    static std::vector<Logged>& Log();
    using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
    static void SetHandler(HWND window, Handler handler);
    static void Clear();
    // The logged message numbers of one window (or all windows), in order,
    // keeping only those in the list of interest when one is given.
    static std::vector<UINT> Messages(HWND window = nullptr, const std::vector<UINT>& only = {});
    static int Count(HWND window, UINT message);
};

HWND MakeTop(int x, int y, int w, int h, DWORD style = WS_POPUP, DWORD exStyle = 0, const char* text = "");
HWND MakeChild(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0,
               int id = 0);

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A colour read back from a device context as 0x00BBGGRR.
inline COLORREF At(HDC dc, int x, int y) { return GetPixel(dc, x, y); }
