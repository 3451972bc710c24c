// Reads the PNG files that the window world writes, for checking pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
    int Width = 0;
    int Height = 0;
    // 0xAARRGGBB per pixel, top row first.
    std::vector<uint32_t> Pixels;
    uint32_t At(int x, int y) const {
        return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
    // 0x00BBGGRR, the platform's colour form, without alpha.
    uint32_t ColorAt(int x, int y) const {
        uint32_t p = At(x, y);
        return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
    }
};

// False when the file is missing or not an 8-bit RGB / RGBA / grey PNG.
bool ReadPng(const std::string& path, PngImage& image);
