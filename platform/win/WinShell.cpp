#include "WinShell.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "WinUser.h"

namespace {

std::string ExtensionOf(const char* path) {
    std::string p = path ? path : "";
    const size_t slash = p.find_last_of("/\\");
    const size_t dot = p.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = p.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return ext;
}

int IndexOf(const std::string& ext) {
    static auto* known = new std::vector<std::string>;
    auto it = std::find(known->begin(), known->end(), ext);
    if (it != known->end()) return static_cast<int>(it - known->begin());
    known->push_back(ext);
    return static_cast<int>(known->size() - 1);
}

COLORREF BandColour(const std::string& ext) {
    uint32_t h = 2166136261u;
    for (char c : ext) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    // Mid-tone colours, never white or black.
    return RGB(static_cast<uint8_t>(60 + (h & 0x7F)), static_cast<uint8_t>(60 + ((h >> 8) & 0x7F)),
               static_cast<uint8_t>(60 + ((h >> 16) & 0x7F)));
}

HICON MakeIcon(int size, COLORREF band) {
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    HGDIOBJ oldMask = SelectObject(mdc, mask);
    const int l = size / 8, r = size - size / 8, fold = size / 4;
    TRect all{0, 0, size, size};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH frame = CreateSolidBrush(RGB(96, 96, 96));
    HBRUSH bandBrush = CreateSolidBrush(band);
    FillRect(dc, &all, black);
    FillRect(mdc, &all, white);  // mask 1: transparent
    TRect page{l, 0, r, size};
    FillRect(dc, &page, white);
    FrameRect(dc, &page, frame);
    FillRect(mdc, &page, black);
    TRect stripe{l + 1, size / 2, r - 1, size / 2 + size / 4};
    FillRect(dc, &stripe, bandBrush);
    TRect corner{r - fold, 0, r, fold};
    FillRect(dc, &corner, black);
    FillRect(mdc, &corner, white);
    DeleteObject(white);
    DeleteObject(black);
    DeleteObject(frame);
    DeleteObject(bandBrush);
    SelectObject(dc, old);
    SelectObject(mdc, oldMask);
    DeleteDC(dc);
    DeleteDC(mdc);
    ICONINFO info{true, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace

uintptr_t SHGetFileInfo(const char* path, DWORD, SHFILEINFO* info, UINT size, UINT flags) {
    if (!path || !info || size < sizeof(SHFILEINFO)) return 0;
    struct stat st {};
    if (!(flags & SHGFI_USEFILEATTRIBUTES) && stat(path, &st) != 0) return 0;
    std::memset(info, 0, sizeof(SHFILEINFO));
    const std::string ext = ExtensionOf(path);
    info->iIcon = IndexOf(ext);
    if (flags & SHGFI_ICON) info->hIcon = MakeIcon((flags & SHGFI_SMALLICON) ? 16 : 32, BandColour(ext));
    const std::string type = ext.empty() ? "File" : ext + " File";
    std::strncpy(info->szTypeName, type.c_str(), sizeof(info->szTypeName) - 1);
    return 1;
}
