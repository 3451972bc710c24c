/*
 * Builds small bitmaps for drawing tests: a surface whose pixels can be read directly from memory,
 * and one-bit patterns written as text rows.
 */
#include "GdiTestHelper.h"

#include <cstring>
#include <vector>

Surface::Surface(int width, int height, int bpp, bool topDown) : Width(width), Height(height) {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, which Raw relies on for y * Width + x.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<uint32_t*>(bits);
    Old = SelectObject(Dc, Bitmap);
    Fill(RGB(255, 255, 255));
}

Surface::~Surface() {
    // The bitmap must be deselected before deletion, since GDI does not delete one still selected
    // in a context.
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
}

void Surface::Fill(COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    const TRect all{0, 0, Width, Height};
    FillRect(Dc, &all, b);
    DeleteObject(b);
}

HBITMAP MonoBitmap(const char* const* rows, int height) {
    const int width = static_cast<int>(std::strlen(rows[0]));
    // Rows are padded to 16 bits: 17 pixels need (32 / 16) * 2 = 4 bytes.
    const int stride = ((width + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == '#') bits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return CreateBitmap(width, height, 1, 1, bits.data());
}
