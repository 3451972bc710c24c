// Drawing primitives of the skinned controls: two-colour gradients, the
// nine-grid copy of skin cells, colour-key copies, alpha-blend wrappers and
// conversions between RGB and hue-saturation-lightness. All colours are the
// platform's colour values (system colours resolved before use).
#pragma once

#include <cstdint>

#include "Graphics.h"
#include "WinGdi.h"

// The two-colour gradient routine: the system's gradient fill when it could
// be bound at start-up, else a built-in fallback that looks the same to
// within rounding. Controls holding a device context call it directly.
using TGradientFillProc = void (*)(HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal);
extern TGradientFillProc GradientFillProc;

// Binds the gradient slot ("GradientFill" of "msimg32.dll", else the
// fallback); DoneGradientFill frees the library. Both are run by the control
// set's start-up and shut-down (and may be run again by tests).
void InitGradientFill();
void DoneGradientFill();
// True when the slot uses the system routine.
bool GradientFillBound();

void FillGradient(TCanvas* canvas, const TRect& rect, TColor startColor, TColor endColor, bool horizontal);
// The fallback itself (for comparisons).
void FallbackGradientFill(HDC dc, const TRect& rect, TColor startColor, TColor endColor, bool horizontal);

// Stretches the cell source of bitmap into dest without distorting its
// corners: inner (in cell coordinates) splits the cell into a 3 x 3 grid;
// corners are copied unscaled, edges and centre stretched. alpha: blend with
// per-pixel alpha (premultiplied pixels), else plain copies.
void DrawNineGrid(const TRect& dest, const TRect& inner, const TRect& source, HDC destDC, HBITMAP bitmap,
                  bool alpha);

// Source-over blends with per-pixel alpha and constant alpha 255.
void AlphaBlendRect(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                    int heightSrc);
void AlphaBlendCopy(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc);

// Copies in which source pixels of the key colour leave the destination as it
// was.
void TransparentCopy(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, TColor key);
void TransparentStretchCopy(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                            int widthSrc, int heightSrc, TColor key);

// Hue, saturation and lightness as bytes 0..255 standing for 0..1. A grey
// leaves hue untouched.
void RGBToHSL(TColor color, uint8_t& hue, uint8_t& saturation, uint8_t& lightness);
TColor HSLToRGB(uint8_t hue, uint8_t saturation, uint8_t lightness);
// Each channel c1 + round(fraction * (c2 - c1)).
TColor BlendColors(TColor color1, TColor color2, double fraction);
