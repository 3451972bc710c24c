// The smooth text renderer: each character of a font is rasterised once at
// up to 16 times its size, box-filtered into a grey-level map and cached per
// font; drawing blends the cached maps onto the background in the text
// colour. At most 1000 fonts are cached; when the glyph data pass 1 000 000
// bytes, whole fonts are evicted round-robin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Graphics.h"
#include "WinStrings.h"

// A 24-bit top-down bitmap section with direct row access and its own
// memory device context.
class TFastBMP {
public:
    TFastBMP(int width, int height);
    ~TFastBMP();
    TFastBMP(const TFastBMP&) = delete;
    TFastBMP& operator=(const TFastBMP&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    uint8_t* Row(int y) const { return rows_[static_cast<size_t>(y)]; }
    HDC DC() const { return dc_; }

private:
    int padding_ = 0;
    int stride_ = 0;
    int size_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t*> rows_;
    uint8_t* bits_ = nullptr;
    HBITMAP section_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// One character's grey map: Width x Height bytes, row by row from the top,
// 255 paper and 0 full ink.
struct TSmoothGlyph {
    std::unique_ptr<uint8_t[]> Data;
    int Height = -1;
    int Width = -1;
    int Advance = 0;
    bool Built() const { return !(Height == -1 && Width == -1); }
};

// The glyph cache of one font.
class TSmoothSymbolSet {
public:
    explicit TSmoothSymbolSet(TFont* font);
    TFont* Font() { return &font_; }
    // The glyph of the UTF-16 code unit, built on first use.
    const TSmoothGlyph& Glyph(char16_t c);
    // Bytes of grey data held.
    size_t DataSize() const { return dataSize_; }
    bool SameFont(TFont* font) const;

private:
    void Build(char16_t c);
    TFont font_;
    // 256 pages of 256 records, made when a code unit of the page is first
    // asked for (a font's table stays small when it shows a few scripts).
    std::unique_ptr<TSmoothGlyph[]> pages_[256];
    size_t dataSize_ = 0;
};

void SmoothDrawText(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, TColor color,
                    uint8_t alignment, uint8_t layout, uint8_t flags, uint8_t ellipsis);
// The widest line (word wrapped inside rect with ctfWordWrap): the advances
// of a line's characters but the last plus the last one's width.
int SmoothTextWidth(TCanvas* canvas, const WideString& text, const TRect& rect, uint8_t flags);
// The glyph height (an empty text measured as "X") times the number of
// lines.
int SmoothTextHeight(TCanvas* canvas, const WideString& text, const TRect& rect, uint8_t flags);

// Cache state, for tests and the unit's shut-down.
int SmoothFontCount();
size_t SmoothCacheBytes();
// Whether the canvas font's glyphs are in the cache.
bool SmoothFontCached(TFont* font);
void FreeSmoothTextCache();
