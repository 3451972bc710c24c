// Captions of the owner-drawn controls: one routine that aligns text in a
// rectangle, wraps or shortens it with an ellipsis, underlines the mnemonic,
// embosses disabled text, turns it by 90 degrees and draws a focus
// rectangle, through the system's text drawing or the smooth renderer
// (SmoothText.h, chosen by ctfSmooth).
#pragma once

#include <cstdint>

#include "Graphics.h"
#include "WinStrings.h"

// Text flags (one byte, combinable).
constexpr uint8_t ctfFocusRect = 0x01;
constexpr uint8_t ctfDisabled = 0x02;  // embossed: clBtnHighlight at (+1, +1), then clBtnShadow
constexpr uint8_t ctfWordWrap = 0x04;
constexpr uint8_t ctfNoPrefix = 0x08;  // "&" shown as it is
constexpr uint8_t ctfSmooth = 0x10;
constexpr uint8_t ctfVertical = 0x20;   // turned by 90 degrees, reading bottom to top...
constexpr uint8_t ctfClockwise = 0x40;  // ...or, with this, top to bottom

// Ellipsis modes; the smooth renderer treats word like end.
constexpr uint8_t ceNone = 0, cePath = 1, ceEnd = 2, ceWord = 3;
// Horizontal alignment and vertical layout.
constexpr uint8_t caLeft = 0, caRight = 1, caCenter = 2;
constexpr uint8_t clTop = 0, clCenter = 1, clBottom = 2;

// The colour value that stands for the font's colour.
constexpr TColor clFontColor = static_cast<TColor>(0x20000000);

void DrawControlText(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, TColor color,
                     uint8_t alignment, uint8_t layout, uint8_t flags, uint8_t ellipsis);
// The size of the laid-out text (width and height exchanged for vertical
// text).
void CalcControlTextSize(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, uint8_t flags,
                         uint8_t ellipsis, TSize& size);

// The system renderer (the font selected into the canvas).
void SystemDrawText(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, TColor color,
                    uint8_t alignment, uint8_t layout, uint8_t flags, uint8_t ellipsis);

// Deletes each single "&" and turns "&&" into "&"; answers the 1-based
// position, in the result, of the character after the last single "&"
// (0 when none).
int StripMnemonic(const WideString& text, WideString& result);
int StripMnemonic(const AnsiString& text, AnsiString& result);
