// Pixels, rectangle fills and block transfers: BitBlt, StretchBlt, PatBlt,
// MaskBlt, AlphaBlend, TransparentBlt, GradientFill and the DIB transfers.
//
// Every transfer walks the destination's device pixels inside the clip, maps
// each pixel centre back through the destination's transform into the
// destination rectangle, and from there into the source rectangle (nearest
// pixel, or the mean of the covered pixels for HALFTONE reductions).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "WinGdi.h"
#include "WinGdiObjects.h"
#include "WinUser.h"

using namespace qwin_gdi;

namespace {

// Copies, fills, inverts and blends pixels on the bitmap behind a device context. The drawing
// calls look up their handles, obtain a Target from GetTarget, and mostly report success when
// there is nothing to draw on; GetPixel and SetPixel answer CLR_INVALID instead. For transfers,
// ForEachDestPixel gives a callback each destination pixel with its fractional position, which the
// callback turns into a source position and reads through Source. BitBlt, StretchBlt, PatBlt and
// MaskBlt are StretchTransfer with different arguments, and DIB data joins them through a
// temporary memory context.
struct Source {
    const GdiBitmap* Bmp = nullptr;
    GdiDC* Dc = nullptr;  // nullptr for DIB data
    XFORM M{1, 0, 0, 1, 0, 0};  // source logical -> bitmap coordinates
    COLORREF Bk = 0xFFFFFF;
};

// False means the context has no pixels to read, which the callers count as success. A snapshot
// left in copyHolder belongs to the caller, whose SnapshotGuard deletes it.
bool MakeSource(GdiDC* dc, Source& s, GdiBitmap*& copyHolder, const GdiBitmap* dest) {
    GdiBitmap* bmp = CurrentBitmap(dc);
    if (!bmp || bmp->Memory.empty()) return false;
    s.Dc = dc;
    s.Bmp = bmp;
    // The walk goes left to right and top to bottom, so moving a row one pixel to the right in
    // place would reread pixels just written and smear the first one along. Comparing bitmaps
    // rather than contexts also catches two contexts that share an image.
    if (bmp == dest) {
        // Overlapping copy within one image: read from a snapshot.
        copyHolder = new GdiBitmap(*bmp);
        s.Bmp = copyHolder;
    }
    s.M = DeviceTransform(dc);
    // Folds the surface offset into the translation, so that M leads straight to bitmap pixels and
    // SamplePoint needs no further step.
    s.M.eDx += static_cast<float>(dc->Origin.X);
    s.M.eDy += static_cast<float>(dc->Origin.Y);
    s.Bk = dc->S.BkColor;
    return true;
}

struct Inverse {
    // a and b are the logical step for one device pixel to the right, c and d for one pixel down.
    // The translation is subtracted before these are applied.
    double a, b, c, d, e, f;  // logical = [a c; b d] * (device - t)
    double tx, ty;
};

bool Invert(const XFORM& m, Inverse& inv) {
    // A horizontal scale of 2 gives det 2, a = 1 / 2 = 0.5 and d = 2 / 2 = 1. A determinant near
    // zero means the transform flattens everything to a line or point, so there is no way back and
    // nothing is drawn.
    const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
    if (std::fabs(det) < 1e-12) return false;
    inv.a = m.eM22 / det;
    inv.b = -m.eM12 / det;
    inv.c = -m.eM21 / det;
    inv.d = m.eM11 / det;
    inv.tx = m.eDx;
    inv.ty = m.eDy;
    return true;
}

// Calls f(deviceX, deviceY, u, v, pu, pv) for every clipped device pixel
// whose centre maps into the destination rectangle; (u, v) in [0, 1) is
// the position in it, (pu, pv) the size of one device pixel in u and v.
template <class F>
void ForEachDestPixel(Target& t, double x, double y, double w, double h, F&& f) {
    // Both sizes are divisors below. An empty rectangle draws nothing, and the caller still
    // reports success.
    if (w == 0 || h == 0) return;
    const XFORM m = DeviceTransform(t.Dc);
    Inverse inv;
    if (!Invert(m, inv)) return;
    // The box around the four transformed corners limits the walk. Under rotation it is larger
    // than the shape itself, and the test on u and v removes the surplus pixels.
    double xs[4], ys[4];
    const double cx[4] = {x, x + w, x, x + w}, cy[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) ToDevice(t.Dc, cx[i], cy[i], xs[i], ys[i]);
    const int bx0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4)));
    const int by0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4)));
    const int bx1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4)));
    const int by1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4)));
    const RectList parts = CombineRects(t.Clip, RectsOf(TRect{bx0, by0, bx1, by1}), RegionOp::And);
    // With no scaling and w = 200, pu is 1 / 200 = 0.005. Multiplied by a source width of 400 that
    // is 2 source pixels for each device pixel, the span SourceMean averages.
    const double pu = std::hypot(inv.a, inv.b) / std::fabs(w), pv = std::hypot(inv.c, inv.d) / std::fabs(h);
    for (const TRect& r : parts)
        for (int py = r.Top; py < r.Bottom; ++py)
            for (int px = r.Left; px < r.Right; ++px) {
                // Testing pixel centres against a half-open range gives a pixel on the seam of two
                // adjoining rectangles to just one of them.
                const double dx = px + 0.5 - inv.tx, dy = py + 0.5 - inv.ty;
                const double lx = inv.a * dx + inv.c * dy, ly = inv.b * dx + inv.d * dy;
                // A negative w still gives a rising u as the walk moves left: with x = 10 and w =
                // -4, pixel 8 has u = (8.5 - 10) / -4 = 0.375.
                const double u = (lx - x) / w, v = (ly - y) / h;
                if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
                f(px, py, u, v, pu, pv);
            }
}

// The source pixel at source logical (sx, sy); false outside the bitmap.
bool SamplePoint(const Source& s, double sx, double sy, int& bx, int& by) {
    const double fx = sx * s.M.eM11 + sy * s.M.eM21 + s.M.eDx;
    const double fy = sx * s.M.eM12 + sy * s.M.eM22 + s.M.eDy;
    // floor is needed because a plain cast would turn -0.5 into 0 and accept a point just outside
    // the bitmap.
    bx = static_cast<int>(std::floor(fx));
    by = static_cast<int>(std::floor(fy));
    return bx >= 0 && by >= 0 && bx < s.Bmp->Width && by < s.Bmp->Height;
}

// A source pixel in the colours of the destination (monochrome mapping).
uint32_t SourceColour(const Source& s, int bx, int by, const Target& t) {
    // A set bit takes the destination's background colour and a clear bit its text colour; the
    // source's own colour table plays no part.
    if (s.Bmp->Mono() && !t.Bmp->Mono())
        return ToArgb(s.Bmp->Index(bx, by) ? t.Dc->S.BkColor : t.Dc->S.TextColor);
    // In the other direction, pixels equal to the source context's background become white and the
    // rest black. Alpha is masked off, so it cannot spoil the match.
    if (!s.Bmp->Mono() && t.Bmp->Mono())
        return ((s.Bmp->Get(bx, by) & 0xFFFFFF) == (ToArgb(s.Bk) & 0xFFFFFF)) ? 0xFFFFFFFFu : 0xFF000000u;
    // Between monochrome bitmaps the bits travel as full white or black, the form WriteRop needs
    // for its operands.
    if (s.Bmp->Mono()) return s.Bmp->Index(bx, by) ? 0xFFFFFFFFu : 0xFF000000u;
    return s.Bmp->Get(bx, by);
}

// The mean of the source pixels under a destination pixel (HALFTONE).
uint32_t SourceMean(const Source& s, double sx0, double sy0, double sx1, double sy1, const Target& t) {
    // min and max put the span in order, since a mirrored source gives sx0 greater than sx1. floor
    // and ceil widen it to whole pixels: 1.2 to 3.0 covers pixels 1 and 2.
    int x0 = static_cast<int>(std::floor(std::min(sx0, sx1) * s.M.eM11 + s.M.eDx));
    int x1 = static_cast<int>(std::ceil(std::max(sx0, sx1) * s.M.eM11 + s.M.eDx));
    int y0 = static_cast<int>(std::floor(std::min(sy0, sy1) * s.M.eM22 + s.M.eDy));
    int y1 = static_cast<int>(std::ceil(std::max(sy0, sy1) * s.M.eM22 + s.M.eDy));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    // The span is made at least one pixel wide before it is cut to the bitmap, so a very narrow
    // one still reads a pixel. A span past the right or bottom edge ends up empty.
    x1 = std::min(std::max(x1, x0 + 1), s.Bmp->Width);
    y1 = std::min(std::max(y1, y0 + 1), s.Bmp->Height);
    uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = SourceColour(s, x, y, t);
            a += c >> 24;
            r += (c >> 16) & 0xFF;
            g += (c >> 8) & 0xFF;
            b += c & 0xFF;
            ++n;
        }
    // Nothing was summed, and n is the divisor in avg.
    if (n == 0) return 0;
    // Adding n / 2 rounds to nearest: 10 and 11 average to (21 + 1) / 2 = 11.
    auto avg = [&](uint64_t v) { return static_cast<uint32_t>((v + n / 2) / n); };
    return (avg(a) << 24) | (avg(r) << 16) | (avg(g) << 8) | avg(b);
}

uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    // These codes have a direct formula; the others go through the bitwise loop below.
    switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0x33: return ~s;
    default: break;
    }
    uint32_t r = 0;
    // The code is a truth table whose bit number is 4 * pattern + 2 * source + destination, and
    // each set bit adds its combination to the result. 0xB8 has bits 3, 4, 5 and 7 set: where the
    // source is 1 the destination stays, and where it is 0 the pattern appears.
    for (int i = 0; i < 8; ++i) {
        if (!(code & (1 << i))) continue;
        const uint32_t tp = (i & 4) ? p : ~p, ts = (i & 2) ? s : ~s, td = (i & 1) ? d : ~d;
        r |= tp & ts & td;
    }
    return r;
}

// Compares the table entries with source 1 against those with source 0; if they agree, the source
// has no effect. 0xCC gives 0x33 against 0x00, so it needs a source; 0xF0 gives 0x30 on both
// sides, so it does not.
bool UsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }
// The same test on the pattern: the upper half of the table against the lower half. 0xF0 differs,
// 0xCC does not.
bool UsesPattern(uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// Writes the result of a ternary operation at a device pixel.
void WriteRop(Target& t, int px, int py, uint8_t code, uint32_t src, bool srcHasAlpha) {
    // px and py are device coordinates, which BrushPixel below still needs; x and y index the
    // bitmap.
    const int x = px + t.Ox, y = py + t.Oy;
    if (x < 0 || y < 0 || x >= t.Bmp->Width || y >= t.Bmp->Height) return;
    uint32_t p = 0xFF000000u;
    if (UsesPattern(code)) {
        GdiBrush* brush = CurrentBrush(t.Dc);
        // The operation needs a pattern value at each pixel, so the gaps of a transparent hatch
        // use the background colour here, whereas FillRect leaves those pixels alone.
        if (!BrushPixel(t.Dc, brush, px, py, p)) p = ToArgb(t.Dc->S.BkColor);
        if (t.Bmp->Mono()) p = t.Bmp->NearestIndex(p) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    // All operands are pure white or black here, so the result's colour bits are all ones or all
    // zeros and a single test gives the bit to store.
    if (t.Bmp->Mono()) {
        const uint32_t d = t.Bmp->Index(x, y) ? 0xFFFFFFFFu : 0xFF000000u;
        const uint32_t r = Rop3(code, p, src, d);
        t.Bmp->SetIndex(x, y, (r & 0xFFFFFF) ? 1 : 0);
        return;
    }
    // A plain copy is the one operation that keeps the alpha of a 32-bit source; other sources are
    // stored as opaque.
    if (code == 0xCC) {
        t.Bmp->Set(x, y, srcHasAlpha ? src : (src | 0xFF000000u));
        return;
    }
    const uint32_t d = t.Bmp->Get(x, y);
    // Alpha is left out of the bitwise result, because an inversion or XOR of two opaque pixels
    // would make it zero.
    t.Bmp->Set(x, y, (Rop3(code, p, src, d) & 0x00FFFFFFu) | 0xFF000000u);
}

// Frees the snapshot on every return path. It must live until the pixel walk is over, because
// Source::Bmp may point at Copy; with no snapshot, Copy is null and the delete does nothing.
struct SnapshotGuard {
    GdiBitmap* Copy = nullptr;
    ~SnapshotGuard() { delete Copy; }
};

// Chooses an operation code for each destination pixel, fetches a source colour if that code needs
// one, and lets WriteRop combine them. Negative sizes mirror the image. False means a bad handle
// or a mask that is not monochrome; having nothing to draw on or read from counts as success.
bool StretchTransfer(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop,
                     HBITMAP mask, int mx, int my, bool maskBlt) {
    GdiDC* d = LookupDC(dest);
    if (!d) return false;
    // A mirrored rectangle runs from its start pixel backwards (the start
    // pixel included), as the platform counts it.
    if (w < 0) ++x;
    // With y = 9 and h = -4, y becomes 10 and the rows covered are 6 to 9, so row 9 is included.
    if (h < 0) ++y;
    if (sw < 0) ++sx;
    if (sh < 0) ++sy;
    // The operation sits in the third byte: SRCCOPY, 0x00CC0020, gives 0xCC. For MaskBlt the top
    // byte holds a second code, used where the mask bit is clear.
    const uint8_t fore = static_cast<uint8_t>((rop >> 16) & 0xFF);
    const uint8_t back = maskBlt ? static_cast<uint8_t>((rop >> 24) & 0xFF) : fore;
    const bool needSource = UsesSource(fore) || UsesSource(back);
    Target t;
    // This comes before the source lookup, so with nothing to draw on the call succeeds without
    // looking at src.
    if (!GetTarget(d, t)) return true;
    Source s;
    SnapshotGuard snap;
    if (needSource) {
        GdiDC* sdc = LookupDC(src);
        if (!sdc) return false;
        if (!MakeSource(sdc, s, snap.Copy, t.Bmp)) return true;
    }
    GdiBitmap* maskBmp = maskBlt ? LookupBitmap(mask) : nullptr;
    // A null mask passes, but an invalid or coloured one fails before any pixel has changed.
    if (maskBlt && mask && (!maskBmp || !maskBmp->Mono())) return false;
    // Averaging is used only if the source shrinks in at least one direction; enlarging reads
    // single pixels even in HALFTONE mode.
    const bool halftone = d->S.StretchMode == HALFTONE && needSource &&
                          (std::abs(sw) > std::abs(w) || std::abs(sh) > std::abs(h)) && !HasRotation(d);
    // needSource has to be tested first, since s.Bmp is null for operations without a source.
    const bool srcAlpha = needSource && s.Bmp->Bpp == 32;
    ForEachDestPixel(t, x, y, w, h, [&](int px, int py, double u, double v, double pu, double pv) {
        uint8_t code = fore;
        if (maskBmp) {
            // The mask is never stretched: its pixels are counted in destination units from (mx,
            // my). Positions outside it act as clear bits and take the back code.
            const int ix = mx + static_cast<int>(std::floor(u * w)), iy = my + static_cast<int>(std::floor(v * h));
            const bool bit = ix >= 0 && iy >= 0 && ix < maskBmp->Width && iy < maskBmp->Height && maskBmp->Index(ix, iy);
            code = bit ? fore : back;
        }
        uint32_t sc = 0;
        // Asked again for each pixel, because with a mask one of the two codes may need the source
        // and the other not.
        if (UsesSource(code)) {
            // Carries the fraction over to the source rectangle: sx = 10, sw = 50 and u = 0.125
            // give 16.25, which is source pixel 16.
            const double lx = sx + u * sw, ly = sy + v * sh;
            if (halftone) {
                sc = SourceMean(s, lx - pu * sw / 2, ly - pv * sh / 2, lx + pu * sw / 2, ly + pv * sh / 2, t);
            } else {
                int bx, by;
                // Destination pixels whose source point lies outside the source bitmap keep their
                // colour.
                if (!SamplePoint(s, lx, ly, bx, by)) return;
                sc = SourceColour(s, bx, by, t);
            }
        }
        WriteRop(t, px, py, code, sc, srcAlpha);
    });
    return true;
}

HBRUSH BrushArg(HBRUSH brush) {
    // A system colour index + 1 in the place of a brush.
    const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    // COLOR_WINDOW is 5, so a caller passes 6 and gets the brush for index 5. A null brush is not
    // converted and goes on to the lookup.
    if (v > 0 && v <= static_cast<uintptr_t>(COLOR_ENDCOLORS + 1)) return GetSysColorBrush(static_cast<int>(v - 1));
    return brush;
}

// Two opposite corners describe the rectangle only while there is no rotation, which is why
// FillRect handles rotation separately. Rounding edges instead of sizes lets neighbouring
// rectangles meet without a gap, and RectsOf puts mirrored corners in order.
RectList DeviceRectList(GdiDC* d, const TRect& r) {
    double x0, y0, x1, y1;
    ToDevice(d, r.Left, r.Top, x0, y0);
    ToDevice(d, r.Right, r.Bottom, x1, y1);
    return RectsOf(TRect{static_cast<int32_t>(std::lround(x0)), static_cast<int32_t>(std::lround(y0)),
                         static_cast<int32_t>(std::lround(x1)), static_cast<int32_t>(std::lround(y1))});
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
    GdiDC* d = LookupDC(dc);
    if (!d) return CLR_INVALID;
    Target t;
    if (!GetTarget(d, t)) return CLR_INVALID;
    const TPoint p = ToDevicePoint(d, x, y);
    // The clip also takes in the bitmap's extent, so a point that passes has a valid position in
    // the bitmap once Ox and Oy are added.
    if (!InRects(t.Clip, p.X, p.Y)) return CLR_INVALID;
    return ToColorRef(t.Bmp->Get(p.X + t.Ox, p.Y + t.Oy));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    GdiDC* d = LookupDC(dc);
    if (!d) return CLR_INVALID;
    Target t;
    if (!GetTarget(d, t)) return CLR_INVALID;
    const TPoint p = ToDevicePoint(d, x, y);
    if (!InRects(t.Clip, p.X, p.Y)) return CLR_INVALID;
    PutPixel(t, p.X, p.Y, ToArgb(color), R2_COPYPEN);
    // Reads the pixel back, as a bitmap with few colours may have stored a different one from the
    // colour asked for.
    return ToColorRef(t.Bmp->Get(p.X + t.Ox, p.Y + t.Oy));
}

bool SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

int FillRect(HDC dc, const TRect* rect, HBRUSH brush) {
    GdiDC* d = LookupDC(dc);
    GdiBrush* b = LookupBrush(BrushArg(brush));
    if (!d || !rect || !b) return 0;
    Target t;
    if (!GetTarget(d, t)) return 1;
    // A rotated rectangle cannot be written as a RectList, so its pixels are tested one by one
    // through the inverse transform.
    if (HasRotation(d)) {
        ForEachDestPixel(t, rect->Left, rect->Top, rect->Width(), rect->Height(),
                         [&](int px, int py, double, double, double, double) {
                             uint32_t c;
                             // A false result marks a gap in a transparent hatch, where the old
                             // pixel remains.
                             if (BrushPixel(d, b, px, py, c)) PutPixel(t, px, py, c, R2_COPYPEN);
                         });
        return 1;
    }
    FillDeviceRects(t, DeviceRectList(d, *rect), b, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC dc, const TRect* rect, HBRUSH brush) {
    // An empty or reversed rectangle draws nothing, and the result then depends only on whether dc
    // is valid.
    if (!rect || rect->Right <= rect->Left || rect->Bottom <= rect->Top) return LookupDC(dc) ? 1 : 0;
    const TRect& r = *rect;
    // The sides lie inside the rectangle, one logical unit thick: for (0, 0, 10, 5) the bottom
    // side is rows 4 to 5 and the right side columns 9 to 10. Corners are painted twice, which a
    // plain copy allows.
    const TRect sides[4] = {{r.Left, r.Top, r.Right, r.Top + 1},
                            {r.Left, r.Bottom - 1, r.Right, r.Bottom},
                            {r.Left, r.Top, r.Left + 1, r.Bottom},
                            {r.Right - 1, r.Top, r.Right, r.Bottom}};
    int ok = 1;
    // &= does not stop early, so the remaining sides are still drawn after one has failed.
    for (const TRect& s : sides) ok &= FillRect(dc, &s, brush);
    return ok;
}

bool InvertRect(HDC dc, const TRect* rect) {
    GdiDC* d = LookupDC(dc);
    if (!d || !rect) return false;
    Target t;
    if (!GetTarget(d, t)) return true;
    // The resulting rectangles do not overlap, so each pixel is inverted once; a second inversion
    // would undo the first.
    const RectList parts = CombineRects(DeviceRectList(d, *rect), t.Clip, RegionOp::And);
    for (const TRect& r : parts)
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) PutPixel(t, x, y, 0, R2_NOT);
    return true;
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    GdiDC* d = LookupDC(dc);
    GdiRegion* r = LookupRegion(region);
    GdiBrush* b = LookupBrush(BrushArg(brush));
    if (!d || !r || !b) return false;
    Target t;
    if (!GetTarget(d, t)) return true;
    // A region is moved by the place where logical (0, 0) lands but is not scaled or rotated with
    // the transform.
    const TPoint o = ToDevicePoint(d, 0, 0);
    FillDeviceRects(t, OffsetRects(r->Rects, o.X, o.Y), b, R2_COPYPEN);
    return true;
}

bool PaintRgn(HDC dc, HRGN region) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    return FillRgn(dc, region, static_cast<HBRUSH>(d->S.Brush));
}

bool FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
    GdiDC* d = LookupDC(dc);
    GdiRegion* r = LookupRegion(region);
    GdiBrush* b = LookupBrush(BrushArg(brush));
    if (!d || !r || !b) return false;
    // The frame: the region less the region shrunk by width and height.
    RectList inner = r->Rects;
    // Intersecting the region with copies of itself shifted by -width, 0 and width, and likewise
    // by height, leaves only its inside. A 10 by 10 square with width 2 and height 1 shrinks to
    // columns 2 to 8 and rows 1 to 9. The step of at least 1 keeps the loops from running forever
    // when a size is 0.
    for (int dx = -width; dx <= width; dx += std::max(width, 1))
        for (int dy = -height; dy <= height; dy += std::max(height, 1))
            inner = CombineRects(inner, OffsetRects(r->Rects, dx, dy), RegionOp::And);
    Target t;
    if (!GetTarget(d, t)) return true;
    const TPoint o = ToDevicePoint(d, 0, 0);
    FillDeviceRects(t, OffsetRects(CombineRects(r->Rects, inner, RegionOp::Diff), o.X, o.Y), b, R2_COPYPEN);
    return true;
}

bool InvertRgn(HDC dc, HRGN region) {
    GdiDC* d = LookupDC(dc);
    GdiRegion* r = LookupRegion(region);
    if (!d || !r) return false;
    Target t;
    if (!GetTarget(d, t)) return true;
    const TPoint o = ToDevicePoint(d, 0, 0);
    // The region is moved to device coordinates before it meets the clip, which is already in
    // them.
    for (const TRect& rc : CombineRects(OffsetRects(r->Rects, o.X, o.Y), t.Clip, RegionOp::And))
        for (int y = rc.Top; y < rc.Bottom; ++y)
            for (int x = rc.Left; x < rc.Right; ++x) PutPixel(t, x, y, 0, R2_NOT);
    return true;
}

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
    // Source and destination get the same size, so any scaling comes from the contexts' transforms
    // alone.
    return StretchTransfer(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop & 0x00FFFFFF, nullptr, 0, 0,
                           false);
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                int heightSrc, DWORD rop) {
    return StretchTransfer(dest, x, y, width, height, src, xSrc, ySrc, widthSrc, heightSrc, rop & 0x00FFFFFF, nullptr,
                           0, 0, false);
}

bool PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    const uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    // There is no source context to read from, so codes that depend on one are refused here; the
    // rest pass null as src without it being looked up.
    if (UsesSource(code)) return false;
    return StretchTransfer(dc, x, y, width, height, nullptr, 0, 0, width, height, rop, nullptr, 0, 0, false);
}

bool MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask,
             int yMask, DWORD rop) {
    // Without a mask only the foreground code applies, and the call becomes an ordinary BitBlt.
    if (!mask)
        return StretchTransfer(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop & 0x00FFFFFF, nullptr,
                               0, 0, false);
    // rop goes through whole, because its top byte is the background code.
    return StretchTransfer(dest, x, y, width, height, src, xSrc, ySrc, width, height, rop, mask, xMask, yMask, true);
}

bool AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                int heightSrc, BLENDFUNCTION blend) {
    GdiDC* d = LookupDC(dest);
    GdiDC* sdc = LookupDC(src);
    // Mirroring is not available here: a negative size fails the call, unlike in StretchTransfer.
    if (!d || !sdc || width < 0 || height < 0 || widthSrc < 0 || heightSrc < 0) return false;
    if (blend.BlendOp != AC_SRC_OVER) return false;
    Target t;
    if (!GetTarget(d, t)) return true;
    Source s;
    SnapshotGuard snap;
    if (!MakeSource(sdc, s, snap.Copy, t.Bmp)) return true;
    const int k = blend.SourceConstantAlpha;
    // Source alpha counts only when the caller asks for it and the bitmap has 32 bits; otherwise
    // the constant alone sets the strength.
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) && s.Bmp->Bpp == 32;
    const bool halftone = d->S.StretchMode == HALFTONE && (widthSrc > width || heightSrc > height) && !HasRotation(d);
    ForEachDestPixel(t, x, y, width, height, [&](int px, int py, double u, double v, double pu, double pv) {
        const double lx = xSrc + u * widthSrc, ly = ySrc + v * heightSrc;
        uint32_t sc;
        if (halftone) {
            sc = SourceMean(s, lx - pu * widthSrc / 2, ly - pv * heightSrc / 2, lx + pu * widthSrc / 2,
                            ly + pv * heightSrc / 2, t);
        } else {
            int bx, by;
            if (!SamplePoint(s, lx, ly, bx, by)) return;
            // Colour sources are read as they are, without the two-colour mapping for a monochrome
            // target. The blend is done in colour and reduced to a bit when stored.
            sc = s.Bmp->Mono() ? SourceColour(s, bx, by, t) : s.Bmp->Get(bx, by);
        }
        const int dx = px + t.Ox, dy = py + t.Oy;
        if (dx < 0 || dy < 0 || dx >= t.Bmp->Width || dy >= t.Bmp->Height) return;
        const uint32_t dc = t.Bmp->Get(dx, dy);
        const int sa = perPixel ? static_cast<int>(sc >> 24) : 255;
        uint32_t out;
        if (perPixel) {
            // Source channels are taken as already multiplied by their alpha, so they are scaled
            // by k alone, while the destination is scaled by 255 - a. With sa = 128 and k = 255, a
            // is 128; a source value of 128 over 200 gives 128 + 100 = 228.
            const int a = (sa * k + 127) / 255;  // the effective source alpha
            auto ch = [&](int shift) {
                const int sv = (sc >> shift) & 0xFF, dv = (dc >> shift) & 0xFF;
                // The limit stops a channel larger than its alpha from overflowing into the
                // neighbouring channel when out is put together.
                return static_cast<uint32_t>(std::min(255, (sv * k + 127) / 255 + (dv * (255 - a) + 127) / 255));
            };
            const int da = static_cast<int>(dc >> 24);
            const uint32_t oa = static_cast<uint32_t>(std::min(255, a + (da * (255 - a) + 127) / 255));
            out = (oa << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        } else {
            // A plain weighted mean that adds 127 for rounding: with k = 64, 200 over 100 gives
            // (12800 + 19100 + 127) / 255 = 125.
            auto ch = [&](int shift) {
                const int sv = (sc >> shift) & 0xFF, dv = (dc >> shift) & 0xFF;
                return static_cast<uint32_t>((sv * k + dv * (255 - k) + 127) / 255);
            };
            const int da = static_cast<int>(dc >> 24);
            // The source counts as opaque here, so an opaque destination stays opaque for any k.
            const uint32_t oa = static_cast<uint32_t>((255 * k + da * (255 - k) + 127) / 255);
            out = (oa << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
        // An indexed bit cannot hold a mixture, so the nearest of the two table colours is stored.
        if (t.Bmp->Mono())
            t.Bmp->SetIndex(dx, dy, t.Bmp->NearestIndex(out));
        else
            t.Bmp->Set(dx, dy, out);
    });
    return true;
}

bool TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                    int heightSrc, UINT keyColor) {
    GdiDC* d = LookupDC(dest);
    GdiDC* sdc = LookupDC(src);
    if (!d || !sdc || width < 0 || height < 0 || widthSrc < 0 || heightSrc < 0) return false;
    Target t;
    if (!GetTarget(d, t)) return true;
    Source s;
    SnapshotGuard snap;
    if (!MakeSource(sdc, s, snap.Copy, t.Bmp)) return true;
    // ToArgb changes the byte order to that of Get: the COLORREF 0x0000FF, red, becomes 0xFF0000.
    // Alpha is dropped on both sides of the comparison.
    const uint32_t key = ToArgb(keyColor) & 0xFFFFFF;
    ForEachDestPixel(t, x, y, width, height, [&](int px, int py, double u, double v, double, double) {
        int bx, by;
        if (!SamplePoint(s, xSrc + u * widthSrc, ySrc + v * heightSrc, bx, by)) return;
        // The key is compared with the bitmap's own colour, before SourceColour can map it to the
        // destination's text and background colours.
        const uint32_t raw = s.Bmp->Get(bx, by);
        if ((raw & 0xFFFFFF) == key) return;
        PutPixel(t, px, py, SourceColour(s, bx, by, t), R2_COPYPEN);
    });
    return true;
}

bool GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* mesh, ULONG meshCount,
                  ULONG mode) {
    GdiDC* d = LookupDC(dc);
    if (!d || !vertices || !mesh) return false;
    Target t;
    if (!GetTarget(d, t)) return true;
    // Interpolates a 16-bit channel and keeps its high byte: halfway from 0 to 0xFF00 is 32640,
    // which gives 127.
    auto channel = [](COLOR16 a, COLOR16 b, double f) {
        const double v = a + (static_cast<double>(b) - a) * f;
        return static_cast<uint32_t>(std::clamp(v, 0.0, 65535.0)) >> 8;
    };
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
        for (ULONG i = 0; i < meshCount; ++i) {
            // Indexes are checked as each rectangle is reached, so a bad one ends the call with
            // the earlier rectangles already painted.
            if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return false;
            // Copies, because the swap below must not touch the caller's vertices. pa and pb need
            // no swap, as r is built from their minimum and maximum.
            TRIVERTEX a = vertices[rects[i].UpperLeft], b = vertices[rects[i].LowerRight];
            const TPoint pa = ToDevicePoint(d, a.x, a.y), pb = ToDevicePoint(d, b.x, b.y);
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            // The colour of the left (top) edge is the vertex that lies there.
            if ((horizontal && pa.X > pb.X) || (!horizontal && pa.Y > pb.Y)) std::swap(a, b);
            const TRect r{std::min(pa.X, pb.X), std::min(pa.Y, pb.Y), std::max(pa.X, pb.X), std::max(pa.Y, pb.Y)};
            const int n = horizontal ? r.Width() : r.Height();
            for (const TRect& part : CombineRects(RectsOf(r), t.Clip, RegionOp::And))
                for (int py = part.Top; py < part.Bottom; ++py)
                    for (int px = part.Left; px < part.Right; ++px) {
                        const int i2 = horizontal ? px - r.Left : py - r.Top;
                        // Dividing by n - 1 gives the first and last pixel the exact vertex
                        // colours: n = 5 yields 0, 0.25, 0.5, 0.75 and 1. The position counts from
                        // r and not from part, so clipping does not shift the gradient.
                        const double f = n <= 1 ? 0.0 : static_cast<double>(i2) / (n - 1);
                        const uint32_t c = 0xFF000000u | (channel(a.Red, b.Red, f) << 16) |
                                           (channel(a.Green, b.Green, f) << 8) | channel(a.Blue, b.Blue, f);
                        PutPixel(t, px, py, c, R2_COPYPEN);
                    }
        }
        return true;
    }
    if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        for (ULONG i = 0; i < meshCount; ++i) {
            const ULONG idx[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
            double vx[3], vy[3];
            for (int k = 0; k < 3; ++k) {
                if (idx[k] >= vertexCount) return false;
                ToDevice(d, vertices[idx[k]].x, vertices[idx[k]].y, vx[k], vy[k]);
            }
            // Twice the signed area. Zero means that the corners lie on one line; there is nothing
            // to fill, and the weights could not be divided by it.
            const double area = (vx[1] - vx[0]) * (vy[2] - vy[0]) - (vx[2] - vx[0]) * (vy[1] - vy[0]);
            if (area == 0) continue;
            const TRect box{static_cast<int32_t>(std::floor(std::min({vx[0], vx[1], vx[2]}))),
                            static_cast<int32_t>(std::floor(std::min({vy[0], vy[1], vy[2]}))),
                            static_cast<int32_t>(std::ceil(std::max({vx[0], vx[1], vx[2]}))),
                            static_cast<int32_t>(std::ceil(std::max({vy[0], vy[1], vy[2]})))};
            for (const TRect& part : CombineRects(RectsOf(box), t.Clip, RegionOp::And))
                for (int py = part.Top; py < part.Bottom; ++py)
                    for (int px = part.Left; px < part.Right; ++px) {
                        const double cx = px + 0.5, cy = py + 0.5;
                        // Each weight is the share of the area opposite its corner. For corners
                        // (0, 0), (4, 0) and (0, 4) the area term is 16, and pixel (1, 1) with
                        // centre (1.5, 1.5) gets 0.25, 0.375 and 0.375. Dividing by the signed
                        // area makes inside weights positive for either winding.
                        const double w0 = ((vx[1] - cx) * (vy[2] - cy) - (vx[2] - cx) * (vy[1] - cy)) / area;
                        const double w1 = ((vx[2] - cx) * (vy[0] - cy) - (vx[0] - cx) * (vy[2] - cy)) / area;
                        const double w2 = 1 - w0 - w1;
                        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                        auto mix = [&](COLOR16 TRIVERTEX::*f) {
                            const double v = w0 * (vertices[idx[0]].*f) + w1 * (vertices[idx[1]].*f) +
                                             w2 * (vertices[idx[2]].*f);
                            return static_cast<uint32_t>(std::clamp(v, 0.0, 65535.0)) >> 8;
                        };
                        const uint32_t c = 0xFF000000u | (mix(&TRIVERTEX::Red) << 16) |
                                           (mix(&TRIVERTEX::Green) << 8) | mix(&TRIVERTEX::Blue);
                        PutPixel(t, px, py, c, R2_COPYPEN);
                    }
        }
        return true;
    }
    return false;
}

namespace {

// A DIB (header, colours, bits) as a 32-bit top-down bitmap.
bool DibToBitmap(const BITMAPINFO* info, const void* bits, GdiBitmap& out) {
    if (!info || !bits) return false;
    // A negative biHeight marks top-down rows, so only its size is used for the bitmap.
    const int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
    if (w <= 0 || h <= 0) return false;
    if (!AllocateBitmap(out, w, h, 32, true, false)) return false;
    // SetDIBits works on a handle, so a copy of out is registered for the call. The table owns tmp
    // from then on, and the result has to be copied back before UnregisterObject frees it.
    auto* tmp = new GdiBitmap(out);
    HBITMAP handle = static_cast<HBITMAP>(RegisterObject(tmp, GdiKind::Bitmap));
    const int n = SetDIBits(nullptr, handle, 0, static_cast<UINT>(h), bits, info, DIB_RGB_COLORS);
    out = *LookupBitmap(handle);
    UnregisterObject(handle);
    return n > 0;
}

}  // namespace

int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int widthSrc, int heightSrc,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop) {
    GdiDC* d = LookupDC(dc);
    if (!d) return 0;
    GdiBitmap src;
    if (!DibToBitmap(info, bits, src)) return 0;
    const int h = src.Height;
    // Source coordinates of a DIB count from its bottom row for bottom-up data.
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    // Converts a row counted from the bottom to one from the top: with h = 100, ySrc = 10 and
    // heightSrc = 20, top is 70, so rows 70 to 89 are read.
    const int top = bottomUp ? h - (ySrc + heightSrc) : ySrc;
    HDC mem = CreateCompatibleDC(nullptr);
    // The handle owns its own copy of the pixels, which DeleteObject frees; the local src is not
    // affected.
    HBITMAP hb = static_cast<HBITMAP>(RegisterObject(new GdiBitmap(src), GdiKind::Bitmap));
    HGDIOBJ old = SelectObject(mem, hb);
    const bool ok = StretchBlt(dc, x, y, width, height, mem, xSrc, top, widthSrc, heightSrc, rop);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // in a context.
    SelectObject(mem, old);
    DeleteObject(hb);
    DeleteDC(mem);
    return ok ? heightSrc : 0;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT, UINT scanLines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    // Equal source and destination sizes mean that no stretching is requested; the heightSrc
    // result only tells success from failure here.
    const int n = StretchDIBits(dc, x, y, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc,
                                static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY);
    return n ? static_cast<int>(scanLines) : 0;
}
