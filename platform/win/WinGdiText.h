// Fonts and text output inside qwin (for DrawText and the theme drawing).
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "WinGdiObjects.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace qwin_gdi {

struct GlyphInfo {
    unsigned long Index = 0;
    int Advance = 0;
    int A = 0, B = 0, C = 0;
};

// One rendering size of the one font (em height in pixels, bold, italic).
struct FontInfo {
    int Em = 12;
    bool Bold = false;
    bool Italic = false;
    int Ascent = 0, Descent = 0, Height = 0;
    int AveWidth = 0, MaxWidth = 0;
    int UnderlinePos = 1, UnderlineThickness = 1;
    FT_Face Face = nullptr;
    cairo_scaled_font_t* Scaled = nullptr;
    std::unordered_map<char32_t, GlyphInfo> Glyphs;
    const GlyphInfo& Glyph(char32_t c);
};

int EmHeight(const LOGFONT& font);
FontInfo& FontFor(const LOGFONT& font);
int TextWidth(FontInfo& font, std::u16string_view text, int charExtra);
// Text at (x, y) by the context's text alignment (useAlign) or top-left.
bool TextOutCore(GdiDC* dc, int x, int y, UINT options, const TRect* rect, std::u16string_view text, const int* dx,
                 bool useAlign);
RectList DeviceClipOf(GdiDC* dc, const TRect& rect);
void FillLogical(GdiDC* dc, Target& t, double l, double tp, double r, double b, uint32_t colour, const RectList* clip);

}  // namespace qwin_gdi
