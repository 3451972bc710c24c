// Memory surfaces for the drawing tests.
#pragma once

#include <cstdint>

#include "WinGdi.h"

// A memory context with a 32-bit top-down DIB section selected, filled white.
struct Surface {
    HDC Dc = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    uint32_t* Bits = nullptr;
    int Width = 0, Height = 0;

    Surface(int width, int height, int bpp = 32, bool topDown = true);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    operator HDC() const { return Dc; }
    COLORREF At(int x, int y) const { return GetPixel(Dc, x, y); }
    void Fill(COLORREF colour);
    // 0xAARRGGBB of the 32-bit pixel memory.
    uint32_t Raw(int x, int y) const { return Bits[y * Width + x]; }
};

// A monochrome bitmap from rows of '#' (1) and '.' (0).
HBITMAP MonoBitmap(const char* const* rows, int height);
