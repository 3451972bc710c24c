/*
 * Renders text with its own antialiasing, from glyphs drawn enlarged by the system and averaged
 * down to grey maps. SetFor finds or makes the symbol set of a font, and the set builds each glyph
 * when it is first asked for. Measuring and drawing both split the text with SplitLines and add up
 * the same glyph widths, so they agree. Drawing collects the glyphs in a horizontal ink map,
 * copies the screen into a second buffer, blends the colour in through the map, turned if need be,
 * and copies the block back. Sets and buffers live in one shared state until FreeSmoothTextCache.
 */
#include "SmoothText.h"

#include <algorithm>
#include <cmath>

#include "ControlText.h"
#include "RT_CodeRedirect.h"
#include "SysUtils.h"
#include "WinUser.h"

// ---------------------------------------------------------------------------
// TFastBMP

TFastBMP::TFastBMP(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    // Rows of a 24-bit DIB are padded to a multiple of four bytes, and width % 4 is just that
    // padding: 5 pixels take 15 + 1 = 16 bytes, 3 pixels take 9 + 3 = 12.
    padding_ = width_ % 4;
    stride_ = 3 * width_ + padding_;
    size_ = stride_ * height_;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width_;
    // A negative height makes the bitmap top-down, so row 0 lies at the start of the bits and the
    // row table simply counts upwards.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    section_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section_ || !bits) throw EOutOfResources("Out of system resources");
    bits_ = static_cast<uint8_t*>(bits);
    rows_.resize(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) rows_[static_cast<size_t>(y)] = bits_ + static_cast<size_t>(y) * stride_;
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, section_);
}

TFastBMP::~TFastBMP() {
    // The bitmap is deselected first, because DeleteObject fails on one still selected into a
    // device context.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(section_);
}

// ---------------------------------------------------------------------------
// The cache

namespace {

constexpr int kSlots = 1000;
constexpr size_t kCacheLimit = 1000000;

// Shared by all smooth drawing. Sets are filled from slot 1 without gaps, which the search in
// SetFor relies on; Ink and Compose are always made together in the same size.
struct SmoothState {
    std::unique_ptr<TSmoothSymbolSet> Sets[kSlots + 1];  // 1-based
    int RoundRobin = 0;
    std::unique_ptr<TFastBMP> Ink, Compose;
    std::unique_ptr<TBitmap> Scratch;
};

// The state is allocated once and never deleted, so no static destructor can take it away from
// late callers; FreeSmoothTextCache empties it instead.
SmoothState& State() {
    static SmoothState* state = new SmoothState;
    return *state;
}

size_t TotalBytes() {
    size_t total = 0;
    for (int i = 1; i <= kSlots; ++i)
        if (State().Sets[i]) total += State().Sets[i]->DataSize();
    return total;
}

// Moves the round-robin pointer to the next occupied slot, wrapping from 1000 to 1, and frees that
// set however recently it was used. At least one slot must be occupied, or the loop would not end.
void Evict(int& slot) {
    SmoothState& s = State();
    do {
        s.RoundRobin = s.RoundRobin >= kSlots ? 1 : s.RoundRobin + 1;
    } while (!s.Sets[s.RoundRobin]);
    s.Sets[s.RoundRobin].reset();
    slot = s.RoundRobin;
}

// The cache owns the returned set; a later call for an uncached font may free it. The search can
// stop at the first empty slot because slots fill in order.
TSmoothSymbolSet* SetFor(TFont* font) {
    SmoothState& s = State();
    int i = 1;
    for (; i <= kSlots && s.Sets[i]; ++i)
        if (s.Sets[i]->SameFont(font)) return s.Sets[i].get();
    // Not cached: find a slot, evicting when the table or the data are full.
    const size_t total = TotalBytes();
    int slot = 1;
    while (slot <= kSlots && s.Sets[slot]) {
        // A full table always evicts. Too much data evicts at slot 1 the first time, then at the
        // slot refilled last, from which Evict steps on to the next. Only one set goes per new
        // font and the limit is not checked as glyphs are added, so the total can stay above it.
        if (slot == kSlots || ((s.RoundRobin == 0 || s.RoundRobin == slot) && total > kCacheLimit)) {
            Evict(slot);
            break;
        }
        ++slot;
    }
    s.Sets[slot] = std::make_unique<TSmoothSymbolSet>(font);
    return s.Sets[slot].get();
}

TBitmap& Scratch() {
    SmoothState& s = State();
    if (!s.Scratch) {
        s.Scratch = std::make_unique<TBitmap>();
        // Build reads three bytes per pixel from the scan lines, which needs this format.
        s.Scratch->SetPixelFormat(pf24bit);
    }
    return *s.Scratch;
}

// Buffers only grow, in each direction separately: 100 x 20 asked for 60 x 40 becomes 100 x 40.
// Growing discards the contents and frees the old buffers, so references must be fetched after
// this call.
void EnsureBuffers(int width, int height) {
    SmoothState& s = State();
    if (s.Ink && s.Ink->Width() >= width && s.Ink->Height() >= height) return;
    const int w = std::max(width, s.Ink ? s.Ink->Width() : 0), h = std::max(height, s.Ink ? s.Ink->Height() : 0);
    s.Ink = std::make_unique<TFastBMP>(w, h);
    s.Compose = std::make_unique<TFastBMP>(w, h);
}

}  // namespace

// ---------------------------------------------------------------------------
// TSmoothSymbolSet

TSmoothSymbolSet::TSmoothSymbolSet(TFont* font) { font_.Assign(font); }

// Colour is not compared: glyphs store only how much ink covers a pixel, and the colour is applied
// at drawing time, so one set serves every colour.
bool TSmoothSymbolSet::SameFont(TFont* font) const {
    const bool sizeMatches = font_.Height() > 0 ? font_.Height() == font->Height() : font_.Size() == font->Size();
    return sizeMatches && font_.Name() == font->Name() && font_.Pitch() == font->Pitch() &&
           font_.PixelsPerInch() == font->PixelsPerInch() && font_.Style() == font->Style();
}

// The high byte of the character picks a page of 256 glyphs, made on first use, and the low byte
// the glyph in it: 0x0416 is entry 0x16 of page 4.
const TSmoothGlyph& TSmoothSymbolSet::Glyph(char16_t c) {
    auto& page = pages_[c >> 8];
    if (!page) page = std::make_unique<TSmoothGlyph[]>(256);
    TSmoothGlyph& g = page[c & 0xFF];
    if (!g.Built()) Build(c);
    return g;
}

// Draws the character s times too large in black on white and averages it down, so 0 means full
// ink and 255 none. The glyph's page must exist already, as Glyph sees to.
void TSmoothSymbolSet::Build(char16_t c) {
    TBitmap& scratch = Scratch();
    TCanvas* canvas = scratch.Canvas();
    canvas->SetFont(&font_);
    const int h = std::max(canvas->TextHeight("X"), 1);
    // The factor falls as the font grows, to bound the scratch bitmap: heights 50 and 100 both
    // need 800 rows. The height has to be taken before the canvas font is enlarged.
    const int s = h <= 50 ? 16 : (h <= 100 ? 8 : 4);
    canvas->Font()->SetColor(clBlack);
    if (font_.Size() >= 1)
        canvas->Font()->SetSize(font_.Size() * s);
    else
        canvas->Font()->SetHeight(font_.Height() * s);
    const WideString one(1, c);
    const TSize extent = canvas->TextExtentW(one);
    int w0 = extent.cx;
    ABC abc{};
    // Slanted or overhanging letters can have ink beyond their advance; A + B is where the ink
    // ends. When the call fails, the plain extent is used.
    if (GetCharABCWidthsW(canvas->Handle(), c, c, &abc))
        w0 = std::max(w0, abc.abcA + static_cast<int>(abc.abcB));
    // Adding 0.99 before truncating rounds up: with s = 16, 160 gives 10 and 170 gives 11. Width
    // covers the ink, Advance the step to the next character, so Width may be the larger.
    const int width = std::max(static_cast<int>(Trunc(static_cast<long double>(w0) / s + 0.99)), 0);
    TSmoothGlyph& g = pages_[c >> 8][c & 0xFF];
    g.Width = width;
    g.Height = h;
    g.Advance = static_cast<int>(Trunc(static_cast<long double>(extent.cx) / s + 0.99));
    // At least one byte is allocated, so a glyph of no width has its data pointer set as well
    // before the early return.
    g.Data = std::make_unique<uint8_t[]>(static_cast<size_t>(std::max(width * h, 1)));
    if (width == 0) return;
    scratch.SetSize(width * s, h * s);
    canvas->Brush()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(TRect{0, 0, width * s, h * s});
    SetBkMode(canvas->Handle(), TRANSPARENT);
    // A blank across the right edge carries the underline through the strip that rounding up
    // added, so that the lines of neighbouring glyphs meet.
    if (font_.Style().Contains(fsUnderline)) {
        const int blank = canvas->TextWidth(" ");
        canvas->TextOutW(width * s - blank / 2, 0, u" ");
    }
    canvas->TextOutW(0, 0, one);
    // Box filter: each target pixel is the mean of its s x s block.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int yy = 0; yy < s; ++yy) {
                const uint8_t* row = static_cast<const uint8_t*>(scratch.ScanLine(y * s + yy));
                for (int xx = 0; xx < s; ++xx) {
                    const uint8_t* p = row + 3 * (x * s + xx);
                    // The mean of the three channels turns coloured edges from the system's own
                    // smoothing into grey.
                    sum += (p[0] + p[1] + p[2]) / 3;
                }
            }
            // With s = 16 and 64 of the 256 samples black, 192 * 255 / 256 gives 191.
            g.Data[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(sum / (s * s));
        }
    dataSize_ += static_cast<size_t>(width * h);
}

// ---------------------------------------------------------------------------
// Lines

namespace {

// A run of these characters is never split by wrapping. From 0xC0 upwards everything but the
// multiplication and division signs counts, so scripts written without blanks form one long word.
bool IsWordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// The last character counts with its full width instead of its advance, so that overhanging ink
// fits: two glyphs of advance 10 and width 11 take 21.
int LineWidth(TSmoothSymbolSet& set, const WideString& line) {
    int width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const TSmoothGlyph& g = set.Glyph(line[i]);
        width += i + 1 < line.size() ? g.Advance : g.Width;
    }
    return width;
}

WideString TrimRight(const WideString& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.substr(0, n);
}

struct Line {
    WideString Text;
    bool EndedWithBreak = false;
};

// Splits text into lines: word wrapped inside width with wrap, else one line.
std::vector<Line> SplitLines(TSmoothSymbolSet& set, const WideString& text, int width, bool wrap) {
    // Without wrapping, line breaks stay in the text as ordinary characters.
    if (!wrap) return {Line{text, false}};
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        bool any = false;
        while (pos < text.size()) {
            size_t len;
            if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n')
                len = 2;
            else if (text[pos] == u'\n')
                len = 1;
            else
                len = 0;
            if (len) {
                pos += len;
                line.EndedWithBreak = true;
                break;
            }
            size_t end = pos + 1;
            // A token is a whole run of word characters or one single other character, so a line
            // may also break after a hyphen or a blank.
            if (IsWordChar(text[pos]))
                while (end < text.size() && IsWordChar(text[end])) ++end;
            const WideString token = text.substr(pos, end - pos);
            // A line takes its first token even when that is too wide, which keeps the loop
            // moving. Blanks at the end are not measured, so they hang over the edge without
            // forcing a new line. The token that does not fit is left for the next line.
            if (width > 0 && any && LineWidth(set, TrimRight(line.Text + token)) > width) break;
            line.Text += token;
            any = true;
            pos = end;
        }
        lines.push_back(std::move(line));
    }
    // Empty text still makes one line. A break at the very end adds no further one.
    if (lines.empty()) lines.push_back(Line{});
    return lines;
}

TSmoothSymbolSet& CanvasSet(TCanvas* canvas) { return *SetFor(canvas->Font()); }

}  // namespace

// Expects the font selected into the canvas and the mnemonics already stripped; of the flags only
// ctfWordWrap matters. An over-wide word can make the result exceed the rectangle.
int SmoothTextWidth(TCanvas* canvas, const WideString& text, const TRect& rect, uint8_t flags) {
    TSmoothSymbolSet& set = CanvasSet(canvas);
    int widest = 0;
    for (const Line& line : SplitLines(set, text, rect.Width(), flags & ctfWordWrap))
        widest = std::max(widest, LineWidth(set, line.Text));
    return widest;
}

int SmoothTextHeight(TCanvas* canvas, const WideString& text, const TRect& rect, uint8_t flags) {
    TSmoothSymbolSet& set = CanvasSet(canvas);
    // Empty text is measured as "X", which avoids dividing by zero and gives SmoothDrawOnce its
    // line height.
    const WideString measured = text.empty() ? WideString(u"X") : text;
    long double sum = 0;
    for (char16_t c : measured) sum += set.Glyph(c).Height;
    const int height = static_cast<int>(Round(sum / measured.size()));
    const size_t lines = (flags & ctfWordWrap) ? SplitLines(set, text, rect.Width(), true).size() : 1;
    return height * static_cast<int>(lines);
}

int SmoothFontCount() {
    int n = 0;
    for (int i = 1; i <= kSlots; ++i) n += State().Sets[i] ? 1 : 0;
    return n;
}

size_t SmoothCacheBytes() { return TotalBytes(); }

// Only looks; unlike SetFor it neither creates nor evicts a set.
bool SmoothFontCached(TFont* font) {
    for (int i = 1; i <= kSlots; ++i)
        if (State().Sets[i] && State().Sets[i]->SameFont(font)) return true;
    return false;
}

void FreeSmoothTextCache() {
    SmoothState& s = State();
    for (auto& set : s.Sets) set.reset();
    s.RoundRobin = 0;
    s.Ink.reset();
    s.Compose.reset();
    s.Scratch.reset();
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// Shortens text with "..." until it fits the extent (the last try is used
// even when it does not fit).
WideString Ellipsise(TSmoothSymbolSet& set, const WideString& text, int extent, uint8_t ellipsis, int& mnemonic) {
    if (ellipsis == ceNone || LineWidth(set, text) <= extent) return text;
    WideString tried = text;
    auto fits = [&](const WideString& s) { return LineWidth(set, s) <= extent; };
    if (ellipsis == cePath) {
        const size_t slash = text.rfind(u'\\');
        if (slash != WideString::npos) {
            const WideString tail = text.substr(slash);
            // Characters are dropped from just before the last backslash, one more per try:
            // "C:\docs\a.txt" becomes "C:\doc...\a.txt", then "C:\do...\a.txt".
            int n = static_cast<int>(slash) - 1;
            for (; n >= 0; --n) {
                tried = text.substr(0, static_cast<size_t>(n)) + u"..." + tail;
                if (fits(tried)) break;
            }
            if (!fits(tried))
                for (n = std::max(n, 0); n > 0; --n) {
                    tried = text.substr(0, static_cast<size_t>(n)) + u"...";
                    if (fits(tried)) break;
                }
            if (mnemonic > static_cast<int>(tried.size())) mnemonic = 0;
            return tried;
        }
    }
    // Serves the end and word modes, and path mode when there is no backslash. At least one
    // character is kept before the dots.
    for (int n = static_cast<int>(text.size()); n >= 1; --n) {
        tried = text.substr(0, static_cast<size_t>(n)) + u"...";
        if (fits(tried)) break;
    }
    // A mnemonic that was cut away must not underline a dot: "Docu..." keeps positions 1 to 4 and
    // clears the rest.
    if (mnemonic > static_cast<int>(tried.size()) - 3) mnemonic = 0;
    return tried;
}

// Draws the text once in one colour. Everything up to the ink map works in horizontal coordinates;
// only the block position and the blending loop know about the turn.
void SmoothDrawOnce(TCanvas* canvas, const TRect& rect, const WideString& source, TFont* font, TColor color,
                    uint8_t alignment, uint8_t layout, uint8_t flags, uint8_t ellipsis) {
    HDC dc = canvas->Handle();
    HRGN clip = nullptr;
    TRect clipRect = rect;
    InflateRect(&clipRect, 1, 1);
    PushClipRect(dc, clipRect, clip, false);
    struct Restore {
        HDC dc;
        HRGN& clip;
        ~Restore() { PopClipRect(dc, clip); }
    } restore{dc, clip};
    if (font) canvas->SetFont(font);
    TSmoothSymbolSet& set = CanvasSet(canvas);

    WideString text = source;
    int mnemonic = 0;
    if (!(flags & ctfNoPrefix)) mnemonic = StripMnemonic(source, text);

    const bool vertical = flags & ctfVertical, clockwise = flags & ctfClockwise;
    uint8_t hAlign = alignment, vLayout = layout;
    // Along a turned line, alignment becomes vertical layout and layout becomes horizontal
    // alignment. Clockwise text starts at the top with its first line on the right, so caLeft maps
    // to clTop and clTop to caRight; anticlockwise is the reverse. Values above 2 are taken as 2,
    // since they index the tables.
    if (vertical) {
        static constexpr uint8_t kCwLayout[3] = {clTop, clBottom, clCenter};
        static constexpr uint8_t kCwAlign[3] = {caRight, caCenter, caLeft};
        static constexpr uint8_t kCcwLayout[3] = {clBottom, clTop, clCenter};
        static constexpr uint8_t kCcwAlign[3] = {caLeft, caCenter, caRight};
        const int a = alignment > 2 ? 2 : alignment, l = layout > 2 ? 2 : layout;
        vLayout = (clockwise ? kCwLayout : kCcwLayout)[a];
        hAlign = (clockwise ? kCwAlign : kCcwAlign)[l];
    }
    const TRect measureRect = vertical ? TRect{0, 0, rect.Height(), rect.Width()} : rect;
    const uint8_t lineFlags = flags & ctfWordWrap;
    const int extent = vertical ? rect.Height() : rect.Width();
    if (!(flags & ctfWordWrap)) text = Ellipsise(set, text, extent, ellipsis, mnemonic);
    const int textWidth = SmoothTextWidth(canvas, text, measureRect, lineFlags);
    const int textHeight = SmoothTextHeight(canvas, text, measureRect, lineFlags);
    if (textWidth <= 0 || textHeight <= 0) return;
    // The ink map is laid out horizontally, the composition buffer as the
    // block shows on screen.
    const int side = std::max(textWidth, textHeight);
    // The ink map is textWidth x textHeight but a turned block is the other way round. Both
    // buffers share one size, so vertical text of 80 x 16 asks for 80 x 80.
    EnsureBuffers(vertical ? side : textWidth, vertical ? side : textHeight);
    TFastBMP& ink = *State().Ink;
    TFastBMP& compose = *State().Compose;

    // The ink map, composed horizontally.
    for (int y = 0; y < textHeight; ++y) std::fill_n(ink.Row(y), 3 * textWidth, uint8_t(255));
    const int lineHeight = SmoothTextHeight(canvas, WideString(), measureRect, 0);
    // SameFont compares the style, so the underlined mnemonic gets a symbol set of its own.
    TFont underlined;
    underlined.Assign(canvas->Font());
    underlined.SetStyle(underlined.Style() + TFontStyles{fsUnderline});
    int position = 0;  // characters before the current one, 1-based mnemonic positions
    const std::vector<Line> lines = SplitLines(set, text, measureRect.Width(), flags & ctfWordWrap);
    for (size_t li = 0; li < lines.size(); ++li) {
        const WideString& line = lines[li].Text;
        const int width = LineWidth(set, TrimRight(line));
        int x = 0;
        // The caller's alignment is used here, not hAlign, because lines are arranged in the
        // unturned map. In a block of 100, a line of 60 starts at 40 when right-aligned and at 20
        // when centred.
        if (alignment == caRight) x = textWidth - width;
        if (alignment == caCenter) x = (textWidth - width) / 2;
        for (char16_t c : line) {
            ++position;
            TSmoothSymbolSet& glyphSet = position == mnemonic ? *SetFor(&underlined) : set;
            const TSmoothGlyph& g = glyphSet.Glyph(c);
            for (int row = 0; row < g.Height; ++row) {
                const int ty = static_cast<int>(li) * lineHeight + row;
                if (ty < 0 || ty >= textHeight) continue;
                for (int col = 0; col < g.Width; ++col) {
                    const int tx = x + col;
                    const uint8_t d = g.Data[static_cast<size_t>(row * g.Width + col)];
                    // Glyph cells can overlap, as the advance may be less than the width; skipping
                    // blank pixels keeps a cell from wiping out its neighbour's ink.
                    if (d == 255 || tx < 0 || tx >= textWidth) continue;
                    uint8_t* p = ink.Row(ty) + 3 * tx;
                    p[0] = p[1] = p[2] = d;
                }
            }
            x += g.Advance;
        }
        if (lines[li].EndedWithBreak) position += 2;
    }

    // The block on screen.
    const int blockW = vertical ? textHeight : textWidth, blockH = vertical ? textWidth : textHeight;
    int bx = rect.Left, by = rect.Top;
    if (hAlign == caRight) bx = rect.Right - blockW;
    if (hAlign == caCenter) bx = (rect.Left + rect.Right - blockW) / 2;
    if (vLayout == clCenter) by = (rect.Top + rect.Bottom - blockH) / 2;
    if (vLayout == clBottom) by = rect.Bottom - blockH;

    // The background is fetched first so that partly covered pixels blend with what is already
    // there.
    BitBlt(compose.DC(), 0, 0, blockW, blockH, dc, bx, by, SRCCOPY);
    const COLORREF c = ColorToRGB(color);
    const int cb = GetBValue(c), cg = GetGValue(c), cr = GetRValue(c);
    for (int y = 0; y < blockH; ++y)
        for (int x = 0; x < blockW; ++x) {
            // The screen pixel (x, y) shows the ink at (u, v) of the horizontal map.
            int u = x, v = y;
            // Clockwise, the rightmost screen column shows map row 0: in a block 16 wide, x = 15
            // gives v = 0. Anticlockwise, the bottom screen row shows map column 0, where the text
            // begins.
            if (vertical) {
                if (clockwise) {
                    u = y;
                    v = blockW - 1 - x;
                } else {
                    u = blockH - 1 - y;
                    v = x;
                }
            }
            const int d = ink.Row(v)[3 * u];
            if (d == 255) continue;
            uint8_t* p = compose.Row(y) + 3 * x;
            // Full ink is stored directly, since the division by 256 below would darken it: 255 *
            // 255 / 256 gives 254.
            if (d == 0) {
                p[0] = static_cast<uint8_t>(cb);
                p[1] = static_cast<uint8_t>(cg);
                p[2] = static_cast<uint8_t>(cr);
            } else {
                p[0] = static_cast<uint8_t>((d * p[0] + (255 - d) * cb) / 256);
                p[1] = static_cast<uint8_t>((d * p[1] + (255 - d) * cg) / 256);
                p[2] = static_cast<uint8_t>((d * p[2] + (255 - d) * cr) / 256);
            }
        }
    BitBlt(dc, bx, by, blockW, blockH, compose.DC(), 0, 0, SRCCOPY);

    if ((flags & ctfFocusRect) && !text.empty()) {
        // The block is already in screen coordinates, so the focus rectangle needs no turn.
        const TRect block{bx, by, bx + blockW, by + blockH};
        TRect focus;
        IntersectRect(&focus, &block, &rect);
        InflateRect(&focus, 1, 1);
        SetTextColor(dc, ColorToRGB(clWindowFrame));
        SetBkColor(dc, ColorToRGB(clBtnFace));
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace

void SmoothDrawText(TCanvas* canvas, const TRect& rect, const WideString& text, TFont* font, TColor color,
                    uint8_t alignment, uint8_t layout, uint8_t flags, uint8_t ellipsis) {
    // The highlight goes first; the second pass reads it back as background and blends the shadow
    // over it. The colour argument is not used for disabled text.
    if (flags & ctfDisabled) {
        TRect shifted = rect;
        OffsetRect(&shifted, 1, 1);
        SmoothDrawOnce(canvas, shifted, text, font, clBtnHighlight, alignment, layout, flags, ellipsis);
        SmoothDrawOnce(canvas, rect, text, font, clBtnShadow, alignment, layout, flags, ellipsis);
    } else {
        SmoothDrawOnce(canvas, rect, text, font, color, alignment, layout, flags, ellipsis);
    }
}
