// Bitmaps, drawing objects, stock objects and the state of device contexts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "WinGdi.h"
#include "WinGdiObjects.h"
#include "WinHeadless.h"
#include "WinUser.h"

namespace qwin_gdi {

namespace {

// Rounds the row length up twice: first from bits to whole bytes, then to a multiple of align.
// Three pixels at 24 bits are 72 bits or 9 bytes, which gives 10 for align 2 and 12 for align 4.
int StrideFor(int width, int bpp, int align) {
    const int bits = width * bpp;
    const int bytes = (bits + 7) / 8;
    return (bytes + align - 1) / align * align;
}

// The reserved byte of the colour table entry is ignored and alpha is forced to 255, so table
// colours come out opaque.
uint32_t QuadToArgb(const RGBQUAD& q) {
    return 0xFF000000u | (static_cast<uint32_t>(q.rgbRed) << 16) | (static_cast<uint32_t>(q.rgbGreen) << 8) |
           q.rgbBlue;
}

}  // namespace

// Sets up size, layout, zeroed pixels and, for indexed depths, a colour table. It returns false
// before touching b when a size is negative or too large. A width or height of 0 is accepted and
// leaves Memory empty. The caller keeps ownership of b and must free it when this fails.
bool AllocateBitmap(GdiBitmap& b, int width, int height, int bpp, bool topDown, bool dib) {
    if (width < 0 || height < 0) return false;
    // The product is formed in 64 bits, so two large int sizes cannot wrap round and slip under
    // the limit of 2^28 pixels.
    if (static_cast<int64_t>(width) * height > (int64_t{1} << 28)) return false;
    b.Width = width;
    b.Height = height;
    b.Bpp = bpp;
    b.TopDown = topDown;
    b.Dib = dib;
    // DIB rows are padded to 4 bytes and other bitmaps to 2. CreateBitmap relies on the 2-byte
    // case when it copies monochrome rows straight across.
    b.Stride = StrideFor(width, bpp, dib ? 4 : 2);
    if (bpp == 32 && !dib) b.Stride = width * 4;
    b.Memory.assign(static_cast<size_t>(b.Stride) * static_cast<size_t>(height), 0);
    // A table that the caller has already filled is kept. CreateDIBSection depends on this and
    // sets Colors before it calls here.
    if (bpp <= 8 && b.Colors.empty()) {
        const int n = 1 << bpp;
        b.Colors.resize(static_cast<size_t>(n));
        if (bpp == 1) {
            b.Colors[0] = RGBQUAD{0, 0, 0, 0};
            b.Colors[1] = RGBQUAD{255, 255, 255, 0};
        } else {
            for (int i = 0; i < n; ++i) {
                // Builds an even grey ramp from black to white. With 4 bits n is 16, so entry 1 is
                // 255 / 15 = 17 and entry 15 is 255; with 8 bits each entry equals its index.
                const BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
                b.Colors[static_cast<size_t>(i)] = RGBQUAD{v, v, v, 0};
            }
        }
    }
    return true;
}

// Reads the raw colour table index without bounds checks, so x and y must already lie inside the
// bitmap. Depths above 8 bits have no index and give 0.
int GdiBitmap::Index(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (Bpp) {
    // The leftmost pixel sits in the highest bit. For x = 10 the byte is 10 >> 3 = 1 and the shift
    // is 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Two pixels share a byte, the even x in the high half and the odd x in the low half.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: return 0;
    }
}

// Counterpart of Index with the same bit order. For 1 and 4 bits it reads the byte, changes only
// the pixel's own bits and writes it back, since the neighbours share that byte. Surplus high bits
// of index are dropped.
void GdiBitmap::SetIndex(int x, int y, int index) {
    uint8_t* row = Row(y);
    switch (Bpp) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (index & 1)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
        else
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 8: row[x] = static_cast<uint8_t>(index); break;
    default: break;
    }
}

// Returns a pixel as 0xAARRGGBB whatever the depth. Only 32-bit pixels carry their stored alpha
// through; the other depths report 255. Coordinates are not checked here, so PutPixel and
// BlendPixel test them first.
uint32_t GdiBitmap::Get(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (Bpp) {
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    case 24: {
        const uint8_t* p = row + x * 3;
        return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        // Widens five bits to eight so that 31 becomes exactly 255 and 16 becomes 131. Set drops
        // the low three bits again, so 131 >> 3 gives back 16 and a read followed by a write
        // leaves the pixel unchanged.
        const uint32_t r = ((v >> 10) & 31) * 255 / 31, g = ((v >> 5) & 31) * 255 / 31, b = (v & 31) * 255 / 31;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    default: {
        // An index beyond the colour table reads as opaque black instead of running past the end
        // of Colors.
        const size_t i = static_cast<size_t>(Index(x, y));
        return i < Colors.size() ? QuadToArgb(Colors[i]) : 0xFF000000u;
    }
    }
}

// Maps a colour to a table index for indexed bitmaps. A black and white table uses a brightness
// threshold; other tables are searched for the smallest squared RGB distance. An empty table gives
// 0.
int GdiBitmap::NearestIndex(uint32_t argb) const {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (Bpp == 1 && Colors.size() == 2 && Colors[0].rgbRed == 0 && Colors[1].rgbRed == 255) {
        // Monochrome: white (and light colours) are 1.
        return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 1 : 0;
    }
    int best = 0;
    long bestD = -1;
    for (size_t i = 0; i < Colors.size(); ++i) {
        const long dr = r - Colors[i].rgbRed, dg = g - Colors[i].rgbGreen, db = b - Colors[i].rgbBlue;
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison lets the first of several equally near entries win, which keeps
        // the result stable for tables with duplicate colours. A bestD of -1 means that no entry
        // has been measured yet.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Stores a colour in the bitmap's own depth. Alpha survives only at 32 bits, 16-bit pixels keep
// the top five bits of each channel, and indexed depths go through NearestIndex. Coordinates must
// be valid.
void GdiBitmap::Set(int x, int y, uint32_t argb) {
    uint8_t* row = Row(y);
    switch (Bpp) {
    case 32: std::memcpy(row + x * 4, &argb, 4); break;
    case 24: {
        uint8_t* p = row + x * 3;
        p[0] = static_cast<uint8_t>(argb);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb >> 16);
        break;
    }
    case 16: {
        const uint16_t v = static_cast<uint16_t>((((argb >> 19) & 31) << 10) | (((argb >> 11) & 31) << 5) |
                                                 ((argb >> 3) & 31));
        std::memcpy(row + x * 2, &v, 2);
        break;
    }
    default: SetIndex(x, y, NearestIndex(argb)); break;
    }
}

// The top bit marks a reference to a system colour whose index is in the low byte, so 0x80000005
// asks GetSysColor for index 5. For other values the top byte is cut off, leaving a plain 24-bit
// colour.
COLORREF Resolve(COLORREF c) {
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF)) & 0xFFFFFF;
    return c & 0xFFFFFF;
}

// ---------------------------------------------------------------------------
// Stock objects

namespace {

// Holds the handles of the shared objects. Objects is indexed by the stock constants, and slots
// that Stocks does not fill stay null, so StockObject returns null for them.
struct Stock {
    HGDIOBJ Objects[20] = {};
    HGDIOBJ MonoBitmap = nullptr;  // the 1 x 1 bitmap of new memory DCs
};

// Builds the table on first use and keeps it for the life of the process. The function-local
// static makes the first call run the initialiser exactly once, and later calls return the same
// handles.
Stock& Stocks() {
    static Stock* s = [] {
        auto* st = new Stock;
        auto brush = [](COLORREF c, UINT style) {
            auto* b = new GdiBrush;
            b->Style = style;
            b->Color = c;
            return RegisterObject(b, GdiKind::Brush);
        };
        auto pen = [](COLORREF c, int style) {
            auto* p = new GdiPen;
            p->Style = style;
            p->Color = c;
            return RegisterObject(p, GdiKind::Pen);
        };
        auto font = [](const char* face, int height, int weight) {
            auto* f = new GdiFont;
            f->Log.lfHeight = height;
            f->Log.lfWeight = weight;
            f->Log.lfCharSet = DEFAULT_CHARSET;
            // The copy stops one character short of the array, so the last element is not
            // overwritten by a long face name.
            std::strncpy(f->Log.lfFaceName, face, LF_FACESIZE - 1);
            return RegisterObject(f, GdiKind::Font);
        };
        st->Objects[WHITE_BRUSH] = brush(0xFFFFFF, BS_SOLID);
        st->Objects[LTGRAY_BRUSH] = brush(0xC0C0C0, BS_SOLID);
        st->Objects[GRAY_BRUSH] = brush(0x808080, BS_SOLID);
        st->Objects[DKGRAY_BRUSH] = brush(0x404040, BS_SOLID);
        st->Objects[BLACK_BRUSH] = brush(0x000000, BS_SOLID);
        st->Objects[NULL_BRUSH] = brush(0, BS_NULL);
        st->Objects[WHITE_PEN] = pen(0xFFFFFF, PS_SOLID);
        st->Objects[BLACK_PEN] = pen(0x000000, PS_SOLID);
        st->Objects[NULL_PEN] = pen(0, PS_NULL);
        st->Objects[OEM_FIXED_FONT] = font("Terminal", 12, FW_NORMAL);
        st->Objects[ANSI_FIXED_FONT] = font("Courier", 13, FW_NORMAL);
        st->Objects[ANSI_VAR_FONT] = font("MS Sans Serif", 13, FW_NORMAL);
        st->Objects[SYSTEM_FONT] = font("System", 16, FW_BOLD);
        // By the Win32 convention a negative height asks for a character height, whereas the
        // positive heights above are cell heights.
        st->Objects[DEFAULT_GUI_FONT] = font("MS Shell Dlg", -11, FW_NORMAL);
        {
            auto* p = new GdiPalette;
            p->Entries.resize(20);
            st->Objects[DEFAULT_PALETTE] = RegisterObject(p, GdiKind::Palette);
        }
        {
            auto* b = new GdiBrush;
            // This brush has no colour of its own. BrushPixel sees the flag and takes DcBrushColor
            // from the device context, so one shared object can paint differently in each of them.
            b->DcBrush = true;
            st->Objects[DC_BRUSH] = RegisterObject(b, GdiKind::Brush);
            auto* p = new GdiPen;
            p->DcPen = true;
            st->Objects[DC_PEN] = RegisterObject(p, GdiKind::Pen);
        }
        auto* mono = new GdiBitmap;
        AllocateBitmap(*mono, 1, 1, 1, true, false);
        st->MonoBitmap = RegisterObject(mono, GdiKind::Bitmap);
        // The stock mark is what makes DeleteObject leave these handles alone and lets
        // SelectObject put the shared bitmap into several device contexts at once. Empty slots are
        // skipped.
        for (HGDIOBJ h : st->Objects)
            if (h) MarkStock(h);
        MarkStock(st->MonoBitmap);
        return st;
    }();
    return *s;
}

}  // namespace

// The upper limit must match the length of Stock::Objects. Callers get null both for an index out
// of range and for an unfilled slot.
HGDIOBJ StockObject(int index) {
    if (index < 0 || index >= 20) return nullptr;
    return Stocks().Objects[index];
}

// Replaces the whole state with defaults and then selects the stock objects, because a default
// DCState does not name them. Whatever was selected before is simply overwritten, without clearing
// SelectedIn on an earlier bitmap.
void InitialiseDCState(GdiDC* dc) {
    dc->S = DCState{};
    dc->S.Pen = StockObject(BLACK_PEN);
    dc->S.Brush = StockObject(WHITE_BRUSH);
    dc->S.Font = StockObject(SYSTEM_FONT);
    dc->S.Palette = StockObject(DEFAULT_PALETTE);
    // A new memory device context starts with the shared 1 x 1 monochrome bitmap. That is why
    // CreateCompatibleBitmap yields a monochrome bitmap until something else is selected.
    dc->S.Bitmap = Stocks().MonoBitmap;
}

// The state holds a handle, not a pointer, so the pen is looked up at each use. If the handle no
// longer names a pen, drawing falls back to the black stock pen. CurrentBrush and CurrentFont work
// the same way with their own defaults.
GdiPen* CurrentPen(GdiDC* dc) {
    GdiPen* p = LookupPen(dc->S.Pen);
    return p ? p : LookupPen(StockObject(BLACK_PEN));
}

GdiBrush* CurrentBrush(GdiDC* dc) {
    GdiBrush* b = LookupBrush(dc->S.Brush);
    return b ? b : LookupBrush(StockObject(WHITE_BRUSH));
}

GdiFont* CurrentFont(GdiDC* dc) {
    GdiFont* f = LookupFont(dc->S.Font);
    return f ? f : LookupFont(StockObject(SYSTEM_FONT));
}

// Unlike the pen, brush and font lookups this has no fallback, so the result can be null and
// callers must test it.
GdiBitmap* CurrentBitmap(GdiDC* dc) { return LookupBitmap(dc->S.Bitmap); }

COLORREF PenColor(GdiDC* dc, const GdiPen* pen) { return pen->DcPen ? dc->S.DcPenColor : pen->Color; }

namespace {

// 8 x 8 hatch patterns, one byte per row (bit 7 is x 0): 1 draws.
const uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// The remainder in C++ takes the sign of the dividend, which would give a negative pattern index
// left of or above the brush origin. Here -3 modulo 8 becomes 5. m must be greater than 0.
int Mod(int a, int m) {
    const int r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

// Works out the brush colour for one device pixel. False means that the pixel must be left as it
// is, and argb is then not set, so callers may use it only after true.
bool BrushPixel(GdiDC* dc, const GdiBrush* brush, int dx, int dy, uint32_t& argb) {
    if (brush->DcBrush) {
        argb = ToArgb(dc->S.DcBrushColor);
        return true;
    }
    switch (brush->Style) {
    case BS_SOLID:
        // A system colour brush stores an index and is resolved at each pixel, so it follows a
        // later change of the system colours. The top bit puts the index into the marked form that
        // Resolve reads.
        argb = ToArgb(brush->SysColor ? (0x80000000u | static_cast<COLORREF>(brush->SysIndex)) : brush->Color);
        return true;
    case BS_HATCHED: {
        // CreateHatchBrush stores any number it is given, so the clamp keeps the row lookup inside
        // the six patterns of kHatch.
        const int h = std::clamp(brush->Hatch, 0, 5);
        // Patterns are anchored at the brush origin, not at the shape being filled, so adjoining
        // fills line up. With an origin of 3, device x 1 falls on pattern column Mod(-2, 8) = 6.
        const int x = Mod(dx - dc->S.BrushOrg.X, 8), y = Mod(dy - dc->S.BrushOrg.Y, 8);
        if ((kHatch[h][y] >> (7 - x)) & 1) {
            argb = ToArgb(brush->Color);
            return true;
        }
        // The gaps between hatch lines show the old pixels in transparent mode and the background
        // colour otherwise.
        if (dc->S.BkMode == TRANSPARENT) return false;
        argb = ToArgb(dc->S.BkColor);
        return true;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN: {
        // The size test also protects Mod, which would divide by zero for an empty pattern.
        if (!brush->Pattern || brush->Pattern->Width <= 0 || brush->Pattern->Height <= 0) return false;
        const GdiBitmap& p = *brush->Pattern;
        const int x = Mod(dx - dc->S.BrushOrg.X, p.Width), y = Mod(dy - dc->S.BrushOrg.Y, p.Height);
        // A monochrome pattern has no colours of its own here: bits of 1 take the background
        // colour and bits of 0 the text colour of the device context.
        if (p.Mono())
            argb = ToArgb(p.Index(x, y) ? dc->S.BkColor : dc->S.TextColor);
        else
            argb = p.Get(x, y) | 0xFF000000u;
        return true;
    }
    default: return false;
    }
}

// A raster operation number minus 1 is a four-bit truth table, one bit for each combination of pen
// and destination bits. R2_XORPEN is 7, so t is 6 and the result is (~p & d) | (p & ~d).
// R2_COPYPEN is 13, so t is 12 and the result is p.
uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
    const uint32_t t = static_cast<uint32_t>(rop2 - 1) & 0x0F;
    uint32_t r = 0;
    if (t & 1) r |= ~p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 4) r |= p & ~d;
    if (t & 8) r |= p & d;
    // Operations that invert bits would also spoil the alpha byte, so it is replaced by 255.
    return (r & 0x00FFFFFFu) | 0xFF000000u;
}

// Writes one pixel with a raster operation. Device coordinates are moved by the target's offset
// and tested against the bitmap edges only. The clip list is not consulted, so callers must clip
// first, as FillDeviceRects does.
void PutPixel(Target& t, int dx, int dy, uint32_t argb, int rop2) {
    const int x = dx + t.Ox, y = dy + t.Oy;
    if (x < 0 || y < 0 || x >= t.Bmp->Width || y >= t.Bmp->Height) return;
    if (t.Bmp->Mono()) {
        // Colours become 0 or 1 first, then the operation works on bits.
        const uint32_t pen = t.Bmp->NearestIndex(argb) ? 0xFFFFFFFFu : 0xFF000000u;
        const uint32_t dst = t.Bmp->Index(x, y) ? 0xFFFFFFFFu : 0xFF000000u;
        const uint32_t r = rop2 == R2_COPYPEN ? pen : ApplyRop2(rop2, pen, dst);
        t.Bmp->SetIndex(x, y, (r & 0xFFFFFF) ? 1 : 0);
        return;
    }
    // Plain copying skips the read of the old pixel, which the other operations need.
    if (rop2 == R2_COPYPEN) {
        t.Bmp->Set(x, y, argb | 0xFF000000u);
        return;
    }
    t.Bmp->Set(x, y, ApplyRop2(rop2, argb, t.Bmp->Get(x, y)));
}

// Mixes a colour into the bitmap by a coverage from 0 to 255, where 0 leaves the pixel alone and
// 255 replaces it. Like PutPixel it checks the bitmap edges but not the clip list.
void BlendPixel(Target& t, int dx, int dy, uint32_t argb, int coverage) {
    if (coverage <= 0) return;
    const int x = dx + t.Ox, y = dy + t.Oy;
    if (x < 0 || y < 0 || x >= t.Bmp->Width || y >= t.Bmp->Height) return;
    if (t.Bmp->Mono()) {
        // One bit cannot hold a mixture, so a pixel that is at least half covered is written and a
        // lesser one is left alone.
        if (coverage >= 128) t.Bmp->SetIndex(x, y, t.Bmp->NearestIndex(argb));
        return;
    }
    if (coverage >= 255) {
        t.Bmp->Set(x, y, argb | 0xFF000000u);
        return;
    }
    const uint32_t d = t.Bmp->Get(x, y);
    auto mix = [&](int shift) {
        const int s = (argb >> shift) & 0xFF, o = (d >> shift) & 0xFF;
        // Adding 127 before dividing by 255 rounds to the nearest value. With source 200, old
        // value 100 and coverage 64 the sum is 12800 + 19100 + 127 = 32027, which gives 125.
        return static_cast<uint32_t>((s * coverage + o * (255 - coverage) + 127) / 255) << shift;
    };
    t.Bmp->Set(x, y, 0xFF000000u | mix(16) | mix(8) | mix(0));
}

// Cuts the rectangles to the target's clip first and then asks BrushPixel for each remaining
// pixel. This is the step that makes the unclipped PutPixel usable here. Right and bottom edges
// are exclusive. A null brush paints nothing.
void FillDeviceRects(Target& t, const RectList& rects, const GdiBrush* brush, int rop2) {
    if (!brush || brush->Style == BS_NULL) return;
    const RectList parts = CombineRects(rects, t.Clip, RegionOp::And);
    for (const TRect& r : parts)
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                uint32_t c;
                if (BrushPixel(t.Dc, brush, x, y, c)) PutPixel(t, x, y, c, rop2);
            }
}

}  // namespace qwin_gdi

using namespace qwin_gdi;

COLORREF ResolveColor(COLORREF color) { return Resolve(color); }

// ---------------------------------------------------------------------------
// Objects

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

// Deleting a stock object reports success but leaves the object in place, because its handle is
// shared by every user of Stocks. A null handle fails.
bool DeleteObject(HGDIOBJ object) {
    if (!object) return false;
    if (IsStockObject(object)) return true;
    return UnregisterObject(object);
}

int GetObjectType(HGDIOBJ object) {
    GdiKind kind;
    if (!LookupKind(object, kind)) {
        // Device contexts are looked up separately from the drawing objects, so a handle unknown
        // to LookupKind is tried as a device context before 0 is returned.
        if (GdiDC* dc = LookupDC(reinterpret_cast<HDC>(object))) return dc->Memory ? OBJ_MEMDC : OBJ_DC;
        return 0;
    }
    switch (kind) {
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Palette: return OBJ_PAL;
    }
    return 0;
}

// Describes an object in the Win32 structure for its kind. The result is the number of bytes
// copied, or the size needed when buffer is null. Regions and unknown handles give 0.
int GetObject(HGDIOBJ object, int size, void* buffer) {
    GdiKind kind;
    if (!LookupKind(object, kind)) return 0;
    auto out = [&](const void* data, int n) {
        if (!buffer) return n;
        // A buffer that is too small receives the leading part of the structure, and the shorter
        // length is returned.
        const int k = std::min(size, n);
        if (k <= 0) return 0;
        std::memcpy(buffer, data, static_cast<size_t>(k));
        return k;
    };
    switch (kind) {
    case GdiKind::Bitmap: {
        GdiBitmap* b = LookupBitmap(object);
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = b->Width;
        ds.dsBm.bmHeight = b->Height;
        ds.dsBm.bmWidthBytes = b->Dib ? b->Stride : ((b->Width * b->Bpp + 15) / 16) * 2;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = static_cast<WORD>(b->Bpp);
        ds.dsBm.bmBits = b->Dib ? b->Bits() : nullptr;
        // The longer structure is returned only when the caller's size has room for it. A query
        // with a null buffer and size 0 therefore answers with the size of BITMAP, even for a DIB
        // section.
        if (b->Dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = b->Width;
            // The sign of the height carries the row order: negative for top-down, positive for
            // bottom-up. CreateDIBSection reads it the same way.
            ds.dsBmih.biHeight = b->TopDown ? -b->Height : b->Height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = static_cast<WORD>(b->Bpp);
            ds.dsBmih.biCompression = BI_RGB;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(b->Memory.size());
            ds.dsBmih.biClrUsed = static_cast<DWORD>(b->Colors.size());
            return out(&ds, sizeof(DIBSECTION));
        }
        return out(&ds.dsBm, sizeof(BITMAP));
    }
    case GdiKind::Pen: {
        GdiPen* p = LookupPen(object);
        LOGPEN lp{static_cast<UINT>(p->Style), TPoint{p->Width, 0}, p->Color};
        return out(&lp, sizeof(LOGPEN));
    }
    case GdiKind::Brush: {
        GdiBrush* b = LookupBrush(object);
        LOGBRUSH lb{b->Style, b->Color, static_cast<uintptr_t>(b->Hatch)};
        return out(&lb, sizeof(LOGBRUSH));
    }
    case GdiKind::Font: return out(&LookupFont(object)->Log, sizeof(LOGFONT));
    case GdiKind::Palette: {
        // For a palette the answer is just its number of entries as a WORD; the colours come from
        // GetPaletteEntries.
        WORD n = static_cast<WORD>(static_cast<GdiPalette*>(LookupObject(object, GdiKind::Palette))->Entries.size());
        return out(&n, sizeof(WORD));
    }
    case GdiKind::Region: return 0;
    }
    return 0;
}

// Style bits outside the mask are dropped and a negative width becomes 0.
HPEN CreatePen(int style, int width, COLORREF color) {
    auto* p = new GdiPen;
    p->Style = style & PS_STYLE_MASK;
    p->Width = std::max(width, 0);
    p->Color = color;
    return static_cast<HPEN>(RegisterObject(p, GdiKind::Pen));
}

HPEN CreatePenIndirect(const LOGPEN& pen) {
    return CreatePen(static_cast<int>(pen.lopnStyle), pen.lopnWidth.X, pen.lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& brush, DWORD, const DWORD*) {
    auto* p = new GdiPen;
    p->Style = static_cast<int>(style & PS_STYLE_MASK);
    p->Geometric = (style & PS_GEOMETRIC) != 0;
    // Only geometric pens use the requested width; others are one unit wide.
    p->Width = p->Geometric ? static_cast<int>(width) : 1;
    p->Color = brush.lbStyle == BS_NULL ? 0 : brush.lbColor;
    // A null brush makes the whole pen invisible. This has to come after the style was taken from
    // the flags, because it overrides it.
    if (brush.lbStyle == BS_NULL) p->Style = PS_NULL;
    // The end cap and the join are kept as the masked flag bits, not shifted down, so they compare
    // directly with the Win32 PS_ENDCAP and PS_JOIN constants.
    p->EndCap = static_cast<int>(style & 0x0F00);
    p->Join = static_cast<int>(style & 0xF000);
    return static_cast<HPEN>(RegisterObject(p, GdiKind::Pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new GdiBrush;
    b->Color = color;
    return static_cast<HBRUSH>(RegisterObject(b, GdiKind::Brush));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    auto* b = new GdiBrush;
    b->Style = BS_HATCHED;
    b->Hatch = hatch;
    b->Color = color;
    return static_cast<HBRUSH>(RegisterObject(b, GdiKind::Brush));
}

// The brush keeps its own copy of the bitmap, so later drawing into the source, or deleting it,
// does not change the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GdiBitmap* src = LookupBitmap(bitmap);
    if (!src) return nullptr;
    auto* b = new GdiBrush;
    b->Style = BS_PATTERN;
    b->Pattern = *src;
    // The copy took over the mark of the device context that holds the source. It must be cleared,
    // because the copy itself is selected nowhere.
    b->Pattern->SelectedIn = nullptr;
    return static_cast<HBRUSH>(RegisterObject(b, GdiKind::Brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& brush) {
    switch (brush.lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush.lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush.lbHatch), brush.lbColor);
    // For pattern brushes lbHatch carries the bitmap handle, while for hatched ones it carries the
    // pattern number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush.lbHatch));
    case BS_NULL: {
        auto* b = new GdiBrush;
        b->Style = BS_NULL;
        return static_cast<HBRUSH>(RegisterObject(b, GdiKind::Brush));
    }
    default: return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONT& font) {
    auto* f = new GdiFont;
    f->Log = font;
    // Forces a terminator, since the caller's structure may fill the whole name array without one.
    f->Log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(RegisterObject(f, GdiKind::Font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* faceName) {
    // Zeroing the structure matters for the face name: strncpy adds no terminator when the name
    // fills its limit, and the last character is then the zero written here.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(lf);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette) return nullptr;
    auto* p = new GdiPalette;
    // The entries follow the header in memory, so the caller must supply at least palNumEntries of
    // them.
    p->Entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(RegisterObject(p, GdiKind::Palette));
}

HPALETTE CreateHalftonePalette(HDC) {
    auto* p = new GdiPalette;
    p->Entries.resize(256);
    return static_cast<HPALETTE>(RegisterObject(p, GdiKind::Palette));
}

// Selects a palette and returns the previous one, or null if either handle is invalid. The
// background flag is ignored.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool) {
    GdiDC* d = LookupDC(dc);
    if (!d || !LookupObject(palette, GdiKind::Palette)) return nullptr;
    HGDIOBJ old = d->S.Palette;
    d->S.Palette = palette;
    return static_cast<HPALETTE>(old);
}

// No entries are ever remapped, so a valid device context reports 0. That agrees with the palette
// size of 0 from GetDeviceCaps.
UINT RealizePalette(HDC dc) { return LookupDC(dc) ? 0 : static_cast<UINT>(-1); }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    auto* p = static_cast<GdiPalette*>(LookupObject(palette, GdiKind::Palette));
    if (!p) return 0;
    // Without a buffer the total number of entries is returned, whatever start and count say.
    if (!entries) return static_cast<UINT>(p->Entries.size());
    UINT n = 0;
    // Stops at the end of the palette or of the caller's buffer, whichever comes first. A start
    // beyond the end copies nothing and returns 0.
    for (UINT i = start; i < p->Entries.size() && n < count; ++i, ++n) entries[n] = p->Entries[i];
    return n;
}

// ---------------------------------------------------------------------------
// Bitmaps

namespace {

// Turns a finished bitmap into a handle. Callers that fail before this point still own the object
// and delete it themselves.
HBITMAP NewBitmap(GdiBitmap* b) { return static_cast<HBITMAP>(RegisterObject(b, GdiKind::Bitmap)); }

// Reads rows of a DIB (as BITMAPINFO describes it) into the bitmap.
bool ReadDibRows(GdiBitmap& b, const BITMAPINFO* info, const void* bits, int startScan, int scanLines) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    // Both format tests run before any pixel is written, so a rejected format leaves the bitmap
    // untouched.
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
    const int width = h.biWidth;
    const int height = std::abs(h.biHeight);
    const bool topDown = h.biHeight < 0;
    // DIB rows are padded to 4 bytes. Ten pixels at 1 bit need (10 + 31) / 32 = 1 unit of 32 bits,
    // so the row takes 4 bytes.
    const int stride = ((width * bpp + 31) / 32) * 4;
    std::vector<RGBQUAD> colors;
    if (bpp <= 8) {
        // A count of 0 means a full table by the DIB convention, for example 256 entries at 8
        // bits. The caller's structure must really hold that many.
        const int n = h.biClrUsed ? static_cast<int>(h.biClrUsed) : (1 << bpp);
        colors.assign(info->bmiColors, info->bmiColors + n);
    }
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int s = 0; s < scanLines; ++s) {
        // Scan s counts from the bottom for bottom-up data.
        const int dibRow = startScan + s;
        // In a bottom-up image of height 4, scan 0 with startScan 1 is row 1 from the bottom and
        // lands at y = 4 - 1 - 1 = 2.
        const int y = topDown ? dibRow : height - 1 - dibRow;
        // Rows outside either image are skipped. The source pointer is computed from s, so
        // skipping a row does not shift the ones after it.
        if (y < 0 || y >= b.Height || y >= height) continue;
        const uint8_t* row = src + static_cast<size_t>(s) * stride;
        for (int x = 0; x < width && x < b.Width; ++x) {
            uint32_t argb;
            switch (bpp) {
            case 32: std::memcpy(&argb, row + x * 4, 4); break;
            case 24: argb = 0xFF000000u | (row[x * 3 + 2] << 16) | (row[x * 3 + 1] << 8) | row[x * 3]; break;
            case 16: {
                const uint16_t v = static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8));
                argb = 0xFF000000u | ((((v >> 10) & 31) * 255 / 31) << 16) | ((((v >> 5) & 31) * 255 / 31) << 8) |
                       ((v & 31) * 255 / 31);
                break;
            }
            default: {
                int idx = 0;
                if (bpp == 8)
                    idx = row[x];
                else if (bpp == 4)
                    idx = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
                else
                    idx = (row[x >> 3] >> (7 - (x & 7))) & 1;
                // Between equal indexed depths the index itself is copied and neither colour table
                // is consulted. The bitmap keeps its own table, so the same index may show another
                // colour than in the source. The continue moves to the next pixel and bypasses the
                // Set below.
                if (b.Bpp == bpp && b.Bpp <= 8) {
                    b.SetIndex(x, y, idx);
                    continue;
                }
                // An index beyond the supplied table becomes black instead of reading past the
                // end.
                const RGBQUAD q = idx < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(idx)]
                                                                         : RGBQUAD{0, 0, 0, 0};
                argb = 0xFF000000u | (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
                break;
            }
            }
            // Set converts to the depth of the bitmap, which for indexed bitmaps means a search
            // for the nearest colour.
            b.Set(x, y, argb);
        }
    }
    return true;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Storage is either 1 or 32 bits: only a product of exactly 1 stays monochrome, and other
    // depths are held as 32-bit pixels.
    const UINT bpp = planes * bitsPerPixel;
    auto* b = new GdiBitmap;
    if (!AllocateBitmap(*b, width, height, bpp == 1 ? 1 : 32, true, false)) {
        delete b;
        return nullptr;
    }
    if (bits && bpp == 1) {
        // Source rows for this function are padded to 2 bytes, not to 4 as in a DIB. Ten
        // monochrome pixels take (25 / 16) * 2 = 2 bytes.
        const int srcStride = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            std::memcpy(b->Row(y), static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * srcStride,
                        static_cast<size_t>(std::min(srcStride, b->Stride)));
    } else if (bits && bpp == 32) {
        // At 32 bits a row needs no padding, so source and storage have the same layout and one
        // copy is enough. The caller must supply width * height * 4 bytes, and the alpha bytes are
        // taken as they are.
        std::memcpy(b->Memory.data(), bits, b->Memory.size());
    } else if (bits && bpp == 24) {
        const int srcStride = ((width * 3 + 1) / 2) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * srcStride + x * 3;
                b->Set(x, y, 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]);
            }
    }
    return NewBitmap(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP& bm) {
    return CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, bm.bmBits);
}

// Creates a 32-bit bitmap unless dc is a memory device context that currently holds a monochrome
// bitmap. A freshly created one does, so callers who want colour should pass a screen context or
// select a colour bitmap first.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    GdiDC* d = LookupDC(dc);
    if (!d) return nullptr;
    int bpp = 32;
    if (d->Memory) {
        GdiBitmap* cur = CurrentBitmap(d);
        if (cur && cur->Mono()) bpp = 1;
    }
    auto* b = new GdiBitmap;
    // Negative sizes are raised to 0 and so give an empty bitmap rather than a failure.
    if (!AllocateBitmap(*b, std::max(width, 0), std::max(height, 0), bpp, true, false)) {
        delete b;
        return nullptr;
    }
    // AllocateBitmap leaves the alpha at 0. Pixels are stored blue, green, red, alpha, so every
    // fourth byte from offset 3 is set.
    if (bpp == 32)
        for (size_t i = 3; i < b->Memory.size(); i += 4) b->Memory[i] = 0xFF;  // opaque black
    return NewBitmap(b);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    // Cleared before the checks so that the caller sees null after any of the failures below.
    if (bits) *bits = nullptr;
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0) return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    auto* b = new GdiBitmap;
    if (bpp <= 8) {
        // The count is limited to what the depth can address, and the rest of the table is filled
        // with black. At 4 bits with biClrUsed 3, three entries are copied and thirteen are black.
        const int n = h.biClrUsed ? static_cast<int>(std::min<DWORD>(h.biClrUsed, 1u << bpp)) : (1 << bpp);
        b->Colors.assign(info->bmiColors, info->bmiColors + n);
        b->Colors.resize(static_cast<size_t>(1 << bpp), RGBQUAD{0, 0, 0, 0});
    }
    // The colours have to be in place before this call, otherwise AllocateBitmap would fill in its
    // own grey ramp.
    if (!AllocateBitmap(*b, h.biWidth, std::abs(h.biHeight), bpp, h.biHeight < 0, true)) {
        delete b;
        return nullptr;
    }
    // The program receives the address of the bitmap's own pixels, the same value that GetObject
    // reports in bmBits, and can draw there without going through these functions.
    if (bits) *bits = b->Bits();
    return NewBitmap(b);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    if (!header) return nullptr;
    HBITMAP bmp = CreateCompatibleBitmap(dc ? dc : nullptr, header->biWidth, std::abs(header->biHeight));
    // Without a device context there is nothing to be compatible with, so a 32-bit bitmap is made.
    // An invalid but non-null dc is a failure instead.
    if (!bmp && !dc) bmp = CreateBitmap(header->biWidth, std::abs(header->biHeight), 1, 32, nullptr);
    if (!bmp) return nullptr;
    // The size comes from header, but the layout of the bits comes from info. Pixels are loaded
    // only when CBM_INIT is given along with both pointers.
    if ((init & CBM_INIT) && bits && info) SetDIBits(dc, bmp, 0, static_cast<UINT>(std::abs(header->biHeight)), bits, info, usage);
    return bmp;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT) {
    GdiBitmap* b = LookupBitmap(bitmap);
    if (!b || !info) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Without a pixel buffer this is a query that fills in the header and colour table. A bit
    // count of 0 asks for the bitmap's own format, reported as 1 or 32 bits; otherwise the
    // caller's format is kept and only the image size is computed.
    if (!bits) {
        if (h.biBitCount == 0) {
            h.biWidth = b->Width;
            h.biHeight = b->Height;
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(b->Bpp == 1 ? 1 : 32);
            h.biCompression = BI_RGB;
        }
        // For 10 x 4 pixels at 24 bits a row has (240 + 31) / 32 = 8 units or 32 bytes, so the
        // image takes 128 bytes.
        h.biSizeImage = static_cast<DWORD>(((h.biWidth * h.biBitCount + 31) / 32) * 4 * std::abs(h.biHeight));
        // The caller's structure must have room for 2, 16 or 256 colours behind the header at the
        // indexed depths.
        if (h.biBitCount <= 8) {
            const int n = 1 << h.biBitCount;
            for (int i = 0; i < n; ++i)
                info->bmiColors[i] = i < static_cast<int>(b->Colors.size()) ? b->Colors[static_cast<size_t>(i)]
                                                                             : RGBQUAD{0, 0, 0, 0};
        }
        return b->Height;
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
    const int width = h.biWidth;
    const int height = std::abs(h.biHeight);
    const bool topDown = h.biHeight < 0;
    const int stride = ((width * bpp + 31) / 32) * 4;
    // This local bitmap holds no image. It carries the output colour table so that NearestIndex
    // can convert pixels to it.
    GdiBitmap out;
    if (bpp <= 8) {
        if (b->Bpp == bpp)
            out.Colors = b->Colors;
        else if (bpp == 1)
            out.Colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        out.Colors.resize(static_cast<size_t>(1 << bpp), RGBQUAD{0, 0, 0, 0});
        for (size_t i = 0; i < out.Colors.size(); ++i) info->bmiColors[i] = out.Colors[i];
    }
    out.Bpp = bpp;
    out.Width = width;
    out.Height = static_cast<int>(scanLines);
    out.Stride = stride;
    out.TopDown = true;
    int copied = 0;
    auto* dst = static_cast<uint8_t*>(bits);
    for (UINT s = 0; s < scanLines; ++s) {
        const int dibRow = static_cast<int>(startScan + s);
        const int y = topDown ? dibRow : height - 1 - dibRow;
        // Rows that the bitmap does not have are left untouched in the buffer and are not counted
        // in the result.
        if (y < 0 || y >= b->Height) continue;
        uint8_t* row = dst + static_cast<size_t>(s) * stride;
        for (int x = 0; x < width && x < b->Width; ++x) {
            if (bpp <= 8 && b->Bpp == bpp) {
                // With equal indexed depths the index is passed on unchanged, which fits because
                // the colour table was copied from the bitmap above. Packed pixels are merged into
                // their byte one at a time so that those already written survive.
                const int v = b->Index(x, y);
                if (bpp == 8)
                    row[x] = static_cast<uint8_t>(v);
                else if (bpp == 4)
                    row[x >> 1] = static_cast<uint8_t>((x & 1) ? ((row[x >> 1] & 0xF0) | v) : ((row[x >> 1] & 0x0F) | (v << 4)));
                else if (v)
                    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                else
                    row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
                continue;
            }
            const uint32_t argb = b->Get(x, y);
            if (bpp == 32)
                std::memcpy(row + x * 4, &argb, 4);
            else if (bpp == 24) {
                row[x * 3] = static_cast<uint8_t>(argb);
                row[x * 3 + 1] = static_cast<uint8_t>(argb >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(argb >> 16);
            } else {
                out.Memory.assign(static_cast<size_t>(stride), 0);
                const int idx = out.NearestIndex(argb);
                if (bpp == 8)
                    row[x] = static_cast<uint8_t>(idx);
                else if (bpp == 4)
                    row[x >> 1] = static_cast<uint8_t>((x & 1) ? ((row[x >> 1] & 0xF0) | idx) : ((row[x >> 1] & 0x0F) | (idx << 4)));
                else if (idx)
                    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                else
                    row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
            }
        }
        // Counts only rows that exist in the bitmap, so the result can be smaller than scanLines.
        ++copied;
    }
    return copied;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info, UINT) {
    GdiBitmap* b = LookupBitmap(bitmap);
    // The device context and the usage argument play no part. All three pointers are needed, and
    // the result is the requested number of scan lines, or 0 when ReadDibRows rejects the format.
    if (!b || !info || !bits) return 0;
    return ReadDibRows(*b, info, bits, static_cast<int>(startScan), static_cast<int>(scanLines))
               ? static_cast<int>(scanLines)
               : 0;
}

// Copies the stored bytes as they lie in Memory, with row padding and without any conversion. The
// caller must therefore know the depth and stride, which GetObject supplies.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
    GdiBitmap* b = LookupBitmap(bitmap);
    if (!b || !bits) return 0;
    const LONG n = std::min<LONG>(size, static_cast<LONG>(b->Memory.size()));
    // A negative size would turn into a huge unsigned length, so it is raised to 0 for the copy.
    std::memcpy(bits, b->Memory.data(), static_cast<size_t>(std::max<LONG>(n, 0)));
    return n;
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
    GdiBitmap* b = LookupBitmap(bitmap);
    if (!b || !bits) return 0;
    // A short buffer replaces only the leading bytes, and a long one is cut at the end of the
    // bitmap, so Memory keeps its size.
    const size_t n = std::min<size_t>(size, b->Memory.size());
    std::memcpy(b->Memory.data(), bits, n);
    return static_cast<LONG>(n);
}

bool GetBitmapDimensionEx(HBITMAP bitmap, TSize* size) {
    if (!LookupBitmap(bitmap)) return false;
    if (size) *size = TSize{};
    return true;
}

// ---------------------------------------------------------------------------
// Device contexts

HDC CreateCompatibleDC(HDC dc) {
    // A null dc is allowed, but a non-null one must be valid. It is only checked, and none of its
    // state is copied into the new context.
    if (dc && !LookupDC(dc)) return nullptr;
    auto* d = new GdiDC;
    InitialiseDCState(d);
    // Comes after the state is initialised, because the visible area follows the selected bitmap.
    // SelectObject keeps the same order.
    ResetVisibleToBitmap(d);
    return RegisterDC(d);
}

bool DeleteDC(HDC dc) { return dc && UnregisterDC(dc); }

// Puts an object into the slot for its kind and returns the previous handle, which callers pass
// back to restore it. Null means failure. Ownership does not change.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    GdiDC* d = LookupDC(dc);
    GdiKind kind;
    if (!d || !LookupKind(object, kind)) return nullptr;
    HGDIOBJ old = nullptr;
    switch (kind) {
    case GdiKind::Pen: old = d->S.Pen; d->S.Pen = object; break;
    case GdiKind::Brush: old = d->S.Brush; d->S.Brush = object; break;
    case GdiKind::Font: old = d->S.Font; d->S.Font = object; break;
    case GdiKind::Palette: old = d->S.Palette; d->S.Palette = object; break;
    case GdiKind::Region: {
        const int r = SelectClipRgn(dc, static_cast<HRGN>(object));
        // For a region the result is the code from SelectClipRgn carried in a handle type, not an
        // earlier object.
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(r));
    }
    case GdiKind::Bitmap: {
        if (!d->Memory) return nullptr;
        GdiBitmap* b = LookupBitmap(object);
        // A bitmap may be selected in one device context at a time, with SelectedIn recording
        // which. Stock bitmaps are exempt because each new memory context starts with the same
        // one.
        if (b->SelectedIn && b->SelectedIn != d && !IsStockObject(object)) return nullptr;
        old = d->S.Bitmap;
        // The old bitmap is released before the new one is marked. When the same bitmap is
        // selected again both are one object, and the reverse order would wipe the mark just set.
        if (GdiBitmap* prev = LookupBitmap(old))
            if (prev->SelectedIn == d) prev->SelectedIn = nullptr;
        if (!IsStockObject(object)) b->SelectedIn = d;
        d->S.Bitmap = object;
        ResetVisibleToBitmap(d);
        break;
    }
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
    GdiDC* d = LookupDC(dc);
    if (!d) return nullptr;
    switch (type) {
    case OBJ_PEN: return d->S.Pen;
    case OBJ_BRUSH: return d->S.Brush;
    case OBJ_FONT: return d->S.Font;
    case OBJ_BITMAP: return d->S.Bitmap;
    case OBJ_PAL: return d->S.Palette;
    default: return nullptr;
    }
}

// Pushes a copy of the state and returns the new depth, counted from 1. RestoreDC accepts that
// number, and 0 means failure.
int SaveDC(HDC dc) {
    GdiDC* d = LookupDC(dc);
    if (!d) return 0;
    d->Saved.push_back(d->S);
    return static_cast<int>(d->Saved.size());
}

bool RestoreDC(HDC dc, int savedDC) {
    GdiDC* d = LookupDC(dc);
    if (!d || d->Saved.empty()) return false;
    const int n = static_cast<int>(d->Saved.size());
    // Negative values count back from the latest save. With three saved states -1 gives level 3
    // and -3 gives level 1. A value of 0 is refused by the test that follows.
    const int level = savedDC < 0 ? n + 1 + savedDC : savedDC;
    if (level < 1 || level > n) return false;
    // The state is copied out first, since the next line discards this level together with those
    // saved after it.
    DCState s = d->Saved[static_cast<size_t>(level - 1)];
    d->Saved.resize(static_cast<size_t>(level - 1));
    const HGDIOBJ bitmap = d->S.Bitmap;
    d->S = std::move(s);
    if (d->Memory && d->S.Bitmap != bitmap) {
        // The bitmap of the saved state comes back (if it still lives).
        const HGDIOBJ want = d->S.Bitmap;
        // The current bitmap is put back for a moment so that SelectObject sees it as the old one
        // and clears its SelectedIn mark. If the saved bitmap cannot be selected, the current one
        // stays.
        d->S.Bitmap = bitmap;
        if (!SelectObject(dc, want)) d->S.Bitmap = bitmap;
    } else {
        d->S.Bitmap = bitmap;
    }
    return true;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!LookupDC(dc)) return 0;
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Converts pixels to millimetres at 96 dots per inch: 25.4 / 96 equals 254 / 960, so 1920
    // pixels give 508. It must stay in step with the 96 returned for LOGPIXELSX and LOGPIXELSY.
    case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // The Win32 convention for displays with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_GRAD_RECT;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Origins and transforms

int SetMapMode(HDC dc, int mode) { return LookupDC(dc) && mode == MM_TEXT ? MM_TEXT : 0; }
// MM_TEXT is the only mapping mode, so nothing has to be stored for it.
int GetMapMode(HDC dc) { return LookupDC(dc) ? MM_TEXT : 0; }

namespace {

// Shared by the viewport, window and brush origins; the member pointer picks which one. With
// offset the values are added to the old point, otherwise they replace it. The old point is
// reported before it is changed.
bool SetOrigin(HDC dc, TPoint DCState::*field, int x, int y, TPoint* previous, bool offset) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    TPoint& p = d->S.*field;
    if (previous) *previous = p;
    p = offset ? TPoint{p.X + x, p.Y + y} : TPoint{x, y};
    return true;
}

bool GetOrigin(HDC dc, TPoint DCState::*field, TPoint* out) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    if (out) *out = d->S.*field;
    return true;
}

// Points are treated as row vectors, so the order matters. If a moves by 10 and b doubles, eDx is
// 10 * 2 + 0 = 20, whereas the swapped order gives 10.
XFORM Multiply(const XFORM& a, const XFORM& b) {  // a then b
    XFORM r;
    r.eM11 = a.eM11 * b.eM11 + a.eM12 * b.eM21;
    r.eM12 = a.eM11 * b.eM12 + a.eM12 * b.eM22;
    r.eM21 = a.eM21 * b.eM11 + a.eM22 * b.eM21;
    r.eM22 = a.eM21 * b.eM12 + a.eM22 * b.eM22;
    r.eDx = a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx;
    r.eDy = a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy;
    return r;
}

}  // namespace

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return SetOrigin(dc, &DCState::ViewportOrg, x, y, previous, false);
}
bool GetViewportOrgEx(HDC dc, TPoint* origin) { return GetOrigin(dc, &DCState::ViewportOrg, origin); }
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* previous) {
    return SetOrigin(dc, &DCState::ViewportOrg, dx, dy, previous, true);
}
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return SetOrigin(dc, &DCState::WindowOrg, x, y, previous, false);
}
bool GetWindowOrgEx(HDC dc, TPoint* origin) { return GetOrigin(dc, &DCState::WindowOrg, origin); }
bool OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* previous) {
    return SetOrigin(dc, &DCState::WindowOrg, dx, dy, previous, true);
}
// This point is the anchor that BrushPixel subtracts for hatched and patterned brushes. Solid
// brushes do not use it.
bool SetBrushOrgEx(HDC dc, int x, int y, TPoint* previous) {
    return SetOrigin(dc, &DCState::BrushOrg, x, y, previous, false);
}
bool GetBrushOrgEx(HDC dc, TPoint* origin) { return GetOrigin(dc, &DCState::BrushOrg, origin); }

bool GetDCOrgEx(HDC dc, TPoint* origin) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    // The screen origin belongs to the device context itself and not to DCState, so SaveDC and
    // RestoreDC leave it alone.
    if (origin) *origin = d->ScreenOrigin;
    return true;
}

// Returns the previous mode, or 0 on failure. To go back to compatible mode, reset the matrix with
// MWT_IDENTITY first, while the advanced mode is still on, because the transform functions refuse
// to work without it.
int SetGraphicsMode(HDC dc, int mode) {
    GdiDC* d = LookupDC(dc);
    if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    const int old = d->S.GraphicsMode;
    if (mode == GM_COMPATIBLE) {
        const XFORM& x = d->S.Xform;
        // Leaving the advanced mode needs the identity transform.
        if (x.eM11 != 1 || x.eM12 != 0 || x.eM21 != 0 || x.eM22 != 1 || x.eDx != 0 || x.eDy != 0) return 0;
    }
    d->S.GraphicsMode = mode;
    return old;
}

int GetGraphicsMode(HDC dc) {
    GdiDC* d = LookupDC(dc);
    return d ? d->S.GraphicsMode : 0;
}

// Replaces the matrix rather than combining with it, and only in advanced mode. The matrix is
// stored unchecked, so one that cannot be inverted is accepted too.
bool SetWorldTransform(HDC dc, const XFORM* xform) {
    GdiDC* d = LookupDC(dc);
    if (!d || !xform || d->S.GraphicsMode != GM_ADVANCED) return false;
    d->S.Xform = *xform;
    return true;
}

bool GetWorldTransform(HDC dc, XFORM* xform) {
    GdiDC* d = LookupDC(dc);
    if (!d || !xform) return false;
    *xform = d->S.Xform;
    return true;
}

// Left multiplication applies the new transform before the current one, right multiplication after
// it. The identity case ignores xform, which may then be null.
bool ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode) {
    GdiDC* d = LookupDC(dc);
    if (!d || d->S.GraphicsMode != GM_ADVANCED) return false;
    switch (mode) {
    case MWT_IDENTITY: d->S.Xform = XFORM{1, 0, 0, 1, 0, 0}; return true;
    case MWT_LEFTMULTIPLY:
        if (!xform) return false;
        d->S.Xform = Multiply(*xform, d->S.Xform);
        return true;
    case MWT_RIGHTMULTIPLY:
        if (!xform) return false;
        d->S.Xform = Multiply(d->S.Xform, *xform);
        return true;
    default: return false;
    }
}

// Converts the points in place. A null array is accepted when count is 0.
bool LPtoDP(HDC dc, TPoint* points, int count) {
    GdiDC* d = LookupDC(dc);
    if (!d || (!points && count > 0)) return false;
    for (int i = 0; i < count; ++i) points[i] = ToDevicePoint(d, points[i].X, points[i].Y);
    return true;
}

// Inverts the combined transform of DeviceTransform: the offset is removed first, then the 2 x 2
// part is undone by its determinant. With a scale of 2 and an offset of 10, device x 30 becomes 20
// * 2 / 4 = 10.
bool DPtoLP(HDC dc, TPoint* points, int count) {
    GdiDC* d = LookupDC(dc);
    if (!d || (!points && count > 0)) return false;
    const XFORM m = DeviceTransform(d);
    const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
    // A transform that flattens the plane has no inverse. The function fails before changing a
    // point, so the caller's array stays intact.
    if (det == 0) return false;
    for (int i = 0; i < count; ++i) {
        const double x = points[i].X - m.eDx, y = points[i].Y - m.eDy;
        const double lx = (x * m.eM22 - y * m.eM21) / det;
        const double ly = (y * m.eM11 - x * m.eM12) / det;
        // Rounds to the nearest integer, with halves going away from zero. Plain truncation would
        // pull results towards zero.
        points[i] = TPoint{static_cast<int32_t>(std::lround(lx)), static_cast<int32_t>(std::lround(ly))};
    }
    return true;
}

// ---------------------------------------------------------------------------
// Attributes

namespace {

// Writes one attribute and returns its old value, or failure for an invalid context. T is deduced
// from the field, the value and the failure result alike, so their types must match exactly. That
// is why some callers cast the failure value.
template <class T>
T Swap(HDC dc, T DCState::*field, T value, T failure) {
    GdiDC* d = LookupDC(dc);
    if (!d) return failure;
    T old = d->S.*field;
    d->S.*field = value;
    return old;
}

template <class T>
T Read(HDC dc, T DCState::*field, T failure) {
    GdiDC* d = LookupDC(dc);
    return d ? d->S.*field : failure;
}

}  // namespace

// The colour is resolved when it is set, so a system colour reference is frozen at its present
// value and GetBkColor returns a plain colour. Text, pen and brush colours set below behave alike.
COLORREF SetBkColor(HDC dc, COLORREF color) { return Swap(dc, &DCState::BkColor, Resolve(color), CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DCState::BkColor, CLR_INVALID); }
COLORREF SetTextColor(HDC dc, COLORREF color) { return Swap(dc, &DCState::TextColor, Resolve(color), CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DCState::TextColor, CLR_INVALID); }
// An unknown mode returns 0 and leaves the state alone. The other mode setters check their ranges
// in the same way, before Swap stores anything.
int SetBkMode(HDC dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Swap(dc, &DCState::BkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DCState::BkMode, 0); }
int SetROP2(HDC dc, int mode) {
    // The limits are 1 and 16, so the value minus 1 fits the four-bit table in ApplyRop2.
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return Swap(dc, &DCState::Rop2, mode, 0);
}
int GetROP2(HDC dc) { return Read(dc, &DCState::Rop2, 0); }
int SetStretchBltMode(HDC dc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return Swap(dc, &DCState::StretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DCState::StretchMode, 0); }
int SetPolyFillMode(HDC dc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return Swap(dc, &DCState::PolyFillMode, mode, 0);
}
int GetPolyFillMode(HDC dc) { return Read(dc, &DCState::PolyFillMode, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return Swap(dc, &DCState::TextAlign, align, static_cast<UINT>(-1)); }
UINT GetTextAlign(HDC dc) { return Read(dc, &DCState::TextAlign, static_cast<UINT>(-1)); }
// 0 is a valid spacing, so failure is reported as 0x80000000 instead.
int SetTextCharacterExtra(HDC dc, int extra) { return Swap(dc, &DCState::CharExtra, extra, static_cast<int>(0x80000000)); }
int GetTextCharacterExtra(HDC dc) { return Read(dc, &DCState::CharExtra, static_cast<int>(0x80000000)); }
// Takes effect only through the DC_BRUSH stock object, for which BrushPixel reads this colour.
// SetDCPenColor is the counterpart for DC_PEN, read by PenColor.
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
    return Swap(dc, &DCState::DcBrushColor, Resolve(color), CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF color) { return Swap(dc, &DCState::DcPenColor, Resolve(color), CLR_INVALID); }
// With 32-bit colour there is no palette to search, so the nearest colour is the resolved colour
// itself.
COLORREF GetNearestColor(HDC dc, COLORREF color) { return LookupDC(dc) ? Resolve(color) : CLR_INVALID; }
// The pixel functions above write straight into bitmap memory and queue nothing, so there is
// nothing to flush.
bool GdiFlush() { return true; }

void headless::SetDefaultFontCharset(BYTE charset) {
    // Changes the shared stock font in place. Device contexts that already have it selected see
    // the new character set at their next lookup, because they hold only the handle.
    if (qwin_gdi::GdiFont* f = qwin_gdi::LookupFont(qwin_gdi::StockObject(DEFAULT_GUI_FONT))) f->Log.lfCharSet = charset;
}
