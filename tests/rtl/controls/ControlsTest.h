// What the control set's tests share: a clean window world and settings
// folder for each test, memory surfaces to draw on, and pictures read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Graphics.h"
#include "PngReader.h"
#include "WinGdi.h"

// Each test starts with no form, the window world reset, visual styles off,
// system version 5.1 and the control set started.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string TempFile(const std::string& name);
};

// A 32-bit memory surface filled with one colour.
struct Surface {
    Surface(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    void Fill(const TRect& r, COLORREF colour);
    // The bounding box of the pixels that differ from the colour (empty when
    // none does).
    TRect InkBox(COLORREF paper, const TRect& within) const;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int width, height;
};

// A canvas over a surface's context.
struct SurfaceCanvas {
    explicit SurfaceCanvas(Surface& s) { canvas.SetHandle(s.dc); }
    ~SurfaceCanvas() { canvas.SetHandle(nullptr); }
    TCanvas canvas;
};
