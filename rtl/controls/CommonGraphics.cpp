/*
 * Draws gradients, alpha-blended and colour-keyed copies and nine-part frames on GDI contexts, and
 * converts and mixes colours. Gradients go through GradientFillProc, which holds the
 * pixel-by-pixel fallback until InitGradientFill finds the system routine and gets it back in
 * DoneGradientFill. Those pointers and the library handle are the only state kept between calls.
 * Keyed copies first build a one-bit mask of the key colour and then use it to choose between
 * source and destination, putting back the text and background colours they change.
 */
#include "CommonGraphics.h"

#include <algorithm>
#include <cmath>

#include "DynLib.h"
#include "SysUtils.h"

namespace {

using TSystemGradientFill = bool (*)(HDC, const TRIVERTEX*, ULONG, const void*, ULONG, ULONG);

HMODULE gImagingLibrary = nullptr;
TSystemGradientFill gSystemGradientFill = nullptr;

// Indexed by the horizontal flag.
constexpr ULONG kGradientModes[2] = {GRADIENT_FILL_RECT_V, GRADIENT_FILL_RECT_H};

// Must run only while gSystemGradientFill is bound; InitGradientFill installs it in
// GradientFillProc only after that pointer is found.
void SystemGradientFill(HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal) {
    const COLORREF a = ColorToRGB(startColor), b = ColorToRGB(endColor);
    // The vertices carry 16 bits a channel, so each byte moves to the high half: 0xFF becomes
    // 0xFF00. They are the top-left and bottom-right corners, which the mesh names by index.
    TRIVERTEX v[2] = {
        {rect.Left, rect.Top, COLOR16(GetRValue(a) << 8), COLOR16(GetGValue(a) << 8), COLOR16(GetBValue(a) << 8), 0},
        {rect.Right, rect.Bottom, COLOR16(GetRValue(b) << 8), COLOR16(GetGValue(b) << 8), COLOR16(GetBValue(b) << 8),
         0}};
    GRADIENT_RECT mesh{0, 1};
    gSystemGradientFill(dc, v, 2, &mesh, 1, kGradientModes[horizontal ? 1 : 0]);
}

// Channel value at step i of n. From 200 to 100 with n = 4, step 1 adds -25 and gives 175; i = n
// gives to exactly. n must not be 0.
uint8_t Step(int from, int to, int i, int n) {
    return static_cast<uint8_t>(from + static_cast<int>(Round(static_cast<long double>(i) * (to - from) / n)));
}

}  // namespace

// Starts with the fallback, so FillGradient works before InitGradientFill has run.
TGradientFillProc GradientFillProc = FallbackGradientFill;

void FallbackGradientFill(HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal) {
    const int width = rect.Width(), height = rect.Height();
    if (width <= 0 || height <= 0) return;
    const COLORREF a = ColorToRGB(startColor), b = ColorToRGB(endColor);
    const int length = horizontal ? width : height;
    // One less than the length, so that the last pixel gets endColor itself. A length of 1 keeps n
    // at 1 to avoid dividing by zero and shows startColor.
    const int n = length > 1 ? length - 1 : 1;
    for (int i = 0; i < length; ++i) {
        COLORREF c = RGB(Step(GetRValue(a), GetRValue(b), i, n), Step(GetGValue(a), GetGValue(b), i, n),
                         Step(GetBValue(a), GetBValue(b), i, n));
        if (horizontal)
            SetPixelV(dc, rect.Left + i, rect.Top, c);
        else
            SetPixelV(dc, rect.Left, rect.Top + i, c);
    }
    // The first row (or column) is copied into the others.
    if (horizontal)
        for (int y = 1; y < height; ++y) BitBlt(dc, rect.Left, rect.Top + y, width, 1, dc, rect.Left, rect.Top, SRCCOPY);
    else
        for (int x = 1; x < width; ++x) BitBlt(dc, rect.Left + x, rect.Top, 1, height, dc, rect.Left, rect.Top, SRCCOPY);
}

void InitGradientFill() {
    GradientFillProc = FallbackGradientFill;
    gSystemGradientFill = nullptr;
    // A library already loaded is kept, so repeated calls take one reference and the single
    // FreeLibrary in DoneGradientFill balances it.
    if (!gImagingLibrary) gImagingLibrary = LoadLibrary("msimg32.dll");
    if (gImagingLibrary) {
        gSystemGradientFill = reinterpret_cast<TSystemGradientFill>(GetProcAddress(gImagingLibrary, "GradientFill"));
        if (gSystemGradientFill) GradientFillProc = SystemGradientFill;
    }
}

void DoneGradientFill() {
    // Both pointers are reset before the library is freed, so a later gradient cannot call into
    // unloaded code.
    GradientFillProc = FallbackGradientFill;
    gSystemGradientFill = nullptr;
    if (gImagingLibrary) FreeLibrary(gImagingLibrary);
    gImagingLibrary = nullptr;
}

bool GradientFillBound() { return GradientFillProc == SystemGradientFill; }

void FillGradient(TCanvas* canvas, const TRect& rect, TColor startColor, TColor endColor, bool horizontal) {
    GradientFillProc(canvas->Handle(), rect, startColor, endColor, horizontal);
}

void AlphaBlendRect(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                    int heightSrc) {
    // A constant alpha of 255 leaves the blending to each pixel's own alpha. AC_SRC_ALPHA requires
    // the source colours to be premultiplied.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dest, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, blend);
}

void AlphaBlendCopy(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc) {
    AlphaBlendRect(dest, x, y, width, height, src, xSrc, ySrc, width, height);
}

void DrawNineGrid(const TRect& dest, const TRect& inner, const TRect& source, HDC destDC, HBITMAP bitmap,
                  bool alpha) {
    HDC mem = CreateCompatibleDC(nullptr);
    // GDI lets a bitmap be selected into only one context at a time, so the caller must not have
    // it selected elsewhere.
    HGDIOBJ old = SelectObject(mem, bitmap);
    SetStretchBltMode(destDC, HALFTONE);
    const int il = inner.Left, it = inner.Top;
    // inner is measured from the corner of source, not of the bitmap. For a 30 x 30 source with
    // inner from 10 to 20 both ways, all borders are 10; a destination 100 x 40 then gives midW =
    // 80 and midH = 20.
    const int rm = source.Width() - inner.Right, bm = source.Height() - inner.Bottom;
    const int sx = source.Left, sy = source.Top;
    const int midW = dest.Width() - il - rm;       // destination width of the middle column
    const int midH = (dest.Height() - bm) - it;    // destination height of the middle row
    const int srcMidW = inner.Right - inner.Left;  // cell width of the middle column
    const int srcMidH = inner.Bottom - inner.Top;
    // Used for the corners, which keep their size. Borders of zero width or height are skipped.
    auto copy = [&](int x, int y, int w, int h, int cx, int cy) {
        if (w <= 0 || h <= 0) return;
        if (alpha)
            AlphaBlendCopy(destDC, x, y, w, h, mem, sx + cx, sy + cy);
        else
            BitBlt(destDC, x, y, w, h, mem, sx + cx, sy + cy, SRCCOPY);
    };
    // Used for the edges and centre. In a destination narrower than both borders the middle is
    // skipped: at width 15 with borders of 10, midW is -5 and the corners overlap.
    auto stretch = [&](int x, int y, int w, int h, int cx, int cy, int cw, int ch) {
        if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0) return;
        if (alpha)
            AlphaBlendRect(destDC, x, y, w, h, mem, sx + cx, sy + cy, cw, ch);
        else
            StretchBlt(destDC, x, y, w, h, mem, sx + cx, sy + cy, cw, ch, SRCCOPY);
    };
    copy(dest.Left, dest.Top, il, it, 0, 0);
    stretch(dest.Left, dest.Top + it, il, midH, 0, it, il, srcMidH);
    copy(dest.Left, dest.Bottom - bm, il, bm, 0, inner.Bottom);
    stretch(dest.Left + il, dest.Top, midW, it, il, 0, srcMidW, it);
    stretch(dest.Left + il, dest.Top + it, midW, midH, il, it, srcMidW, srcMidH);
    stretch(dest.Left + il, dest.Bottom - bm, midW, bm, il, inner.Bottom, srcMidW, bm);
    copy(dest.Right - rm, dest.Top, rm, it, inner.Right, 0);
    stretch(dest.Right - rm, dest.Top + it, rm, midH, inner.Right, it, rm, srcMidH);
    copy(dest.Right - rm, dest.Bottom - bm, rm, bm, inner.Right, inner.Bottom);
    // Selecting the old bitmap back releases the caller's bitmap for use in other contexts.
    SelectObject(mem, old);
    DeleteDC(mem);
}

namespace {

// A monochrome mask of width x height: 1 where the source has the key colour.
struct KeyMask {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    KeyMask(int width, int height) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(width, height, 1, 1, nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~KeyMask() {
        // The mask has to leave the context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// dest ^= src; dest &= mask-inverted-as-colours; dest ^= src, with the
// destination's background white and text black while it runs.
void XorAndXor(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, HDC mask) {
    COLORREF oldBk = SetBkColor(dest, RGB(255, 255, 255));
    COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0));
    // Follow a byte with destination F0 and source 3C: the first step gives CC. Under a key pixel
    // the mask turns white, CC stays and the last step restores F0; elsewhere it turns black,
    // leaves 0 and the last step gives 3C. Both stretches need the same arguments, or the source
    // would not cancel out.
    StretchBlt(dest, x, y, w, h, src, xs, ys, ws, hs, SRCINVERT);
    BitBlt(dest, x, y, w, h, mask, 0, 0, SRCAND);
    StretchBlt(dest, x, y, w, h, src, xs, ys, ws, hs, SRCINVERT);
    SetBkColor(dest, oldBk);
    SetTextColor(dest, oldText);
}

}  // namespace

void TransparentCopy(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, TColor key) {
    if (width <= 0 || height <= 0) return;
    KeyMask mask(width, height);
    // When a colour bitmap is copied to a monochrome one, pixels equal to the source context's
    // background colour become 1 and the others 0. Setting that colour to the key makes the copy
    // the mask.
    COLORREF oldSrcBk = SetBkColor(src, ColorToRGB(key));
    BitBlt(mask.dc, 0, 0, width, height, src, xSrc, ySrc, SRCCOPY);
    SetBkColor(src, oldSrcBk);
    // Where the mask is 1 (key) the destination stays; elsewhere the source.
    MaskBlt(dest, x, y, width, height, src, xSrc, ySrc, mask.bitmap, 0, 0, 0xCCAA0029);
}

void TransparentStretchCopy(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                            int widthSrc, int heightSrc, TColor key) {
    if (width <= 0 || height <= 0) return;
    KeyMask mask(width, height);
    COLORREF oldSrcBk = SetBkColor(src, ColorToRGB(key));
    // The mask is stretched to the destination size here, so XorAndXor can apply it unscaled.
    // MaskBlt cannot scale, which is why this version goes by raster steps instead.
    StretchBlt(mask.dc, 0, 0, width, height, src, xSrc, ySrc, widthSrc, heightSrc, SRCCOPY);
    SetBkColor(src, oldSrcBk);
    XorAndXor(dest, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, mask.dc);
}

void RGBToHSL(TColor color, uint8_t& hue, uint8_t& saturation, uint8_t& lightness) {
    const COLORREF c = ColorToRGB(color);
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double mn = std::min({r, g, b}), mx = std::max({r, g, b});
    // A grey has no hue: the caller's hue variable is left as it was, so it should be set
    // beforehand if it will be read.
    if (mn == mx) {
        saturation = 0;
        lightness = static_cast<uint8_t>(Round(mn * 255));
        return;
    }
    const double l = (mn + mx) / 2, d = mx - mn;
    // Neither divisor can be zero, because mn is below mx here.
    const double s = l >= 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    // The sector from 0 to 6 becomes a fraction of the circle. A red leaning to blue comes out
    // negative and wraps: 255, 0, 128 gives about -0.084, then 0.916, stored as 234.
    h /= 6;
    if (h < 0) h += 1;
    hue = static_cast<uint8_t>(Round(h * 255));
    saturation = static_cast<uint8_t>(Round(s * 255));
    lightness = static_cast<uint8_t>(Round(l * 255));
}

namespace {

// Follows one channel round the hue circle: up from p to q in the first sixth, level at q to the
// half, down to p at two thirds, then level. One wrap is enough, as t is at most a third outside 0
// to 1.
double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (6 * t < 1) return p + (q - p) * 6 * t;
    if (2 * t < 1) return q;
    if (3 * t < 2) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

}  // namespace

TColor HSLToRGB(uint8_t hue, uint8_t saturation, uint8_t lightness) {
    const double s = saturation / 255.0;
    // Without saturation the lightness is repeated in all three bytes: 64 gives 0x404040.
    if (saturation == 0) return static_cast<TColor>(lightness * 0x010101);
    const double l = lightness / 255.0, h = hue / 255.0;
    const double q = l >= 0.5 ? l + s - l * s : l * (1 + s);
    const double p = 2 * l - q;
    auto channel = [&](double t) { return static_cast<uint8_t>(Round(HueToChannel(p, q, t) * 255)); };
    // The channels are read a third of the circle apart. Hue 0, saturation 255 and lightness 128
    // give q = 1 and p = 1/255, so the result is 255, 1, 1. Hue 255 is a full turn and gives the
    // same.
    return static_cast<TColor>(RGB(channel(h + 1.0 / 3), channel(h), channel(h - 1.0 / 3)));
}

// Fraction 0 gives color1 and 1 gives color2; 0.25 between 100 and 200 gives 125. Values from 0 to
// 1 keep each channel between its two inputs and so within a byte.
TColor BlendColors(TColor color1, TColor color2, double fraction) {
    const COLORREF a = ColorToRGB(color1), b = ColorToRGB(color2);
    auto mix = [&](int x, int y) { return static_cast<uint8_t>(x + static_cast<int>(Round(fraction * (y - x)))); };
    return static_cast<TColor>(
        RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))));
}
