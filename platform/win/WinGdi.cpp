/*
 * Turns opaque handles into drawing objects and device contexts through shared tables, and
 * implements regions and clipping as lists of half-open rectangles. Shapes enter through RectsOf,
 * or as pixel rows through RectsFromRows, and CombineRects does the boolean work, leaving one
 * sorted band form that EqualRgn depends on. Calls that take handles resolve them first and answer
 * an error value when that fails, before they change anything. Clip lists are in device
 * coordinates, so logical rectangles pass through DeviceRect before they are combined. One mutex
 * guards the tables, not the objects they point to.
 */
#include "WinGdi.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "WinGdiObjects.h"

namespace qwin_gdi {

namespace {

// The kind sits beside the pointer so that LookupObject can refuse a handle of the wrong type
// without touching the object itself.
struct ObjectEntry {
    GdiObjectBase* Object;
    GdiKind Kind;
};

// Handles may be made on any thread; the objects themselves are used by one.
std::mutex& TableLock() {
    // Not recursive: a function that holds this lock must not call another one here that takes it,
    // such as LookupObject.
    static std::mutex m;
    return m;
}
std::unordered_map<uintptr_t, ObjectEntry>& Objects() {
    // Allocated with new and never deleted, so no static destructor tears the map down at program
    // exit while other destructors may still look up handles.
    static auto* objects = new std::unordered_map<uintptr_t, ObjectEntry>;
    return *objects;
}
std::unordered_map<uintptr_t, GdiDC*>& DCs() {
    static auto* dcs = new std::unordered_map<uintptr_t, GdiDC*>;
    return *dcs;
}
// The next handle value (under the lock). Values are multiples of 4 and
// start high, so that no small integer passes for a handle.
uintptr_t gNextHandle = 0x10000;

// Steps before returning, so the first handle is 0x10004. Objects and DCs draw from this one
// counter, so a value from one table does not turn up in the other. The caller must hold
// TableLock.
uintptr_t NewHandleValue() {
    gNextHandle += 4;
    return gNextHandle;
}

using Span = std::pair<int32_t, int32_t>;  // [first, second) on the x axis

// The x spans of the rectangles that cover the band [y0, y1).
std::vector<Span> SpansInBand(const RectList& rects, int32_t y0, int32_t y1) {
    // A rectangle counts only if it spans the whole band. CombineRects cuts bands at the top and
    // bottom of its input rectangles, so none can cover a band partly.
    std::vector<Span> spans;
    for (const TRect& r : rects)
        if (r.Top <= y0 && r.Bottom >= y1) spans.emplace_back(r.Left, r.Right);
    return spans;
}

// One span must contain all of [x0, x1). That is enough because the caller cuts the axis at the
// span ends, so an interval lies wholly inside or wholly outside each span.
bool Covers(const std::vector<Span>& spans, int32_t x0, int32_t x1) {
    for (const Span& s : spans)
        if (s.first <= x0 && s.second >= x1) return true;
    return false;
}

bool Apply(RegionOp op, bool inA, bool inB) {
    switch (op) {
    case RegionOp::And: return inA && inB;
    case RegionOp::Or: return inA || inB;
    case RegionOp::Xor: return inA != inB;
    case RegionOp::Diff: return inA && !inB;
    }
    return false;
}

}  // namespace

// The table takes ownership: UnregisterObject deletes the pointer later. The kind must match the
// object's real class, because LookupRegion and its siblings cast on the strength of it.
HGDIOBJ RegisterObject(GdiObjectBase* object, GdiKind kind) {
    std::lock_guard<std::mutex> g(TableLock());
    const uintptr_t h = NewHandleValue();
    Objects()[h] = ObjectEntry{object, kind};
    return reinterpret_cast<HGDIOBJ>(h);
}

// A null, unknown or wrong-kind handle gives nullptr. The lock is released on return, so the
// pointer stays valid only until UnregisterObject is called for the handle.
GdiObjectBase* LookupObject(HGDIOBJ handle, GdiKind kind) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> g(TableLock());
    auto it = Objects().find(reinterpret_cast<uintptr_t>(handle));
    if (it == Objects().end() || it->second.Kind != kind) return nullptr;
    return it->second.Object;
}

// Leaves kind untouched when it answers false.
bool LookupKind(HGDIOBJ handle, GdiKind& kind) {
    if (!handle) return false;
    std::lock_guard<std::mutex> g(TableLock());
    auto it = Objects().find(reinterpret_cast<uintptr_t>(handle));
    if (it == Objects().end()) return false;
    kind = it->second.Kind;
    return true;
}

// The static_cast has no check of its own; it relies on LookupObject having matched the kind. The
// four lookups below work the same way.
GdiRegion* LookupRegion(HGDIOBJ handle) { return static_cast<GdiRegion*>(LookupObject(handle, GdiKind::Region)); }
GdiBitmap* LookupBitmap(HGDIOBJ handle) { return static_cast<GdiBitmap*>(LookupObject(handle, GdiKind::Bitmap)); }
GdiPen* LookupPen(HGDIOBJ handle) { return static_cast<GdiPen*>(LookupObject(handle, GdiKind::Pen)); }
GdiBrush* LookupBrush(HGDIOBJ handle) { return static_cast<GdiBrush*>(LookupObject(handle, GdiKind::Brush)); }
GdiFont* LookupFont(HGDIOBJ handle) { return static_cast<GdiFont*>(LookupObject(handle, GdiKind::Font)); }

namespace {
std::unordered_set<uintptr_t>& StockSet() {
    static auto* set = new std::unordered_set<uintptr_t>;
    return *set;
}
}  // namespace

bool IsStockObject(HGDIOBJ handle) {
    std::lock_guard<std::mutex> g(TableLock());
    return StockSet().count(reinterpret_cast<uintptr_t>(handle)) != 0;
}

// Only records the handle in a set, so marking it twice changes nothing. The object must still be
// registered separately to be found by a lookup.
void MarkStock(HGDIOBJ handle) {
    std::lock_guard<std::mutex> g(TableLock());
    StockSet().insert(reinterpret_cast<uintptr_t>(handle));
}

// Removes the entry and deletes the object; a second call with the same handle finds nothing and
// answers false. Stock handles get no exemption here, since IsStockObject is a separate test.
bool UnregisterObject(HGDIOBJ handle) {
    GdiObjectBase* object = nullptr;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto it = Objects().find(reinterpret_cast<uintptr_t>(handle));
        if (it == Objects().end()) return false;
        object = it->second.Object;
        Objects().erase(it);
    }
    // Runs after the lock is released, so a destructor that uses the handle tables does not
    // deadlock on the mutex.
    delete object;
    return true;
}

HDC RegisterDC(GdiDC* dc) {
    std::lock_guard<std::mutex> g(TableLock());
    const uintptr_t h = NewHandleValue();
    DCs()[h] = dc;
    return reinterpret_cast<HDC>(h);
}

GdiDC* LookupDC(HDC handle) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> g(TableLock());
    auto it = DCs().find(reinterpret_cast<uintptr_t>(handle));
    return it == DCs().end() ? nullptr : it->second;
}

// Takes the DC out of the table first, so that no new lookup can find it while it is being
// dismantled, then deletes it.
bool UnregisterDC(HDC handle) {
    GdiDC* dc = nullptr;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto it = DCs().find(reinterpret_cast<uintptr_t>(handle));
        if (it == DCs().end()) return false;
        dc = it->second;
        DCs().erase(it);
    }
    // Must stay outside the locked block, as LookupBitmap takes the same mutex. Without this step
    // the bitmap would keep a pointer to the freed DC. The comparison leaves a bitmap alone if it
    // is recorded as selected in another context.
    if (GdiBitmap* bmp = LookupBitmap(dc->S.Bitmap))
        if (bmp->SelectedIn == dc) bmp->SelectedIn = nullptr;
    delete dc;
    return true;
}

// Sorts swapped edges and turns a rectangle without area into an empty list: (10, 8, 2, 4) becomes
// (2, 4, 10, 8), while (3, 0, 3, 9) gives no rectangles. Lists therefore never gain an empty
// rectangle from here.
RectList RectsOf(const TRect& rect) {
    TRect r{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
            std::max(rect.Top, rect.Bottom)};
    if (r.Left == r.Right || r.Top == r.Bottom) return {};
    return {r};
}

// A sweep over the horizontal bands that the edges of both lists make; in
// each band the x spans are combined, and a band whose spans equal those of
// the band just above it (and touches it) extends that band downwards.
RectList CombineRects(const RectList& a, const RectList& b, RegionOp op) {
    // Example: (0, 0, 10, 10) Or (5, 5, 15, 15) cuts y at 0, 5, 10 and 15. The bands get the spans
    // [0, 10), [0, 15) and [5, 15), so the result has three rectangles. With Diff the bands give
    // [0, 10), [0, 5) and nothing, so two remain.
    std::vector<int32_t> ys;
    for (const RectList* list : {&a, &b})
        for (const TRect& r : *list) {
            ys.push_back(r.Top);
            ys.push_back(r.Bottom);
        }
    std::sort(ys.begin(), ys.end());
    // Dropping duplicates keeps zero-height bands out of the loop below.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    struct Band {
        int32_t Top, Bottom;
        std::vector<Span> Spans;
    };
    std::vector<Band> bands;
    // With no input rectangles ys is empty; writing the test as i + 1 < size avoids the unsigned
    // wrap that size - 1 would cause.
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int32_t y0 = ys[i], y1 = ys[i + 1];
        const std::vector<Span> sa = SpansInBand(a, y0, y1);
        const std::vector<Span> sb = SpansInBand(b, y0, y1);
        // Both lists contribute their span ends, so within one interval of xs membership in a and
        // in b is constant and Apply needs to be asked once.
        std::vector<int32_t> xs;
        for (const std::vector<Span>* list : {&sa, &sb})
            for (const Span& s : *list) {
                xs.push_back(s.first);
                xs.push_back(s.second);
            }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::vector<Span> spans;
        for (size_t j = 0; j + 1 < xs.size(); ++j) {
            const int32_t x0 = xs[j], x1 = xs[j + 1];
            if (!Apply(op, Covers(sa, x0, x1), Covers(sb, x0, x1))) continue;
            // Joins neighbouring intervals, so that a span is as wide as possible. Without this,
            // equal areas cut at different x values would give different lists.
            if (!spans.empty() && spans.back().second == x0)
                spans.back().second = x1;
            else
                spans.emplace_back(x0, x1);
        }
        // A skipped band leaves a vertical gap, which is why the next test also compares Bottom
        // with y0: equal spans on both sides of a gap must stay separate rectangles.
        if (spans.empty()) continue;
        if (!bands.empty() && bands.back().Bottom == y0 && bands.back().Spans == spans)
            bands.back().Bottom = y1;
        else
            bands.push_back(Band{y0, y1, std::move(spans)});
    }

    RectList out;
    for (const Band& band : bands)
        for (const Span& s : band.Spans) out.push_back(TRect{s.first, band.Top, s.second, band.Bottom});
    return out;
}

// Counts rectangles, so the answer is meaningful only for a list in merged band form; one
// rectangle split in two would read as complex.
int Complexity(const RectList& rects) {
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}


// Shifting all rectangles by the same amount keeps their order and merging, so the result needs no
// new pass through CombineRects.
RectList OffsetRects(const RectList& rects, int dx, int dy) {
    RectList out = rects;
    for (TRect& r : out) r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    return out;
}

TRect BoundsOf(const RectList& rects) {
    // Answered separately because front() on an empty list is undefined.
    if (rects.empty()) return TRect{};
    TRect box = rects.front();
    for (const TRect& r : rects) {
        box.Left = std::min(box.Left, r.Left);
        box.Top = std::min(box.Top, r.Top);
        box.Right = std::max(box.Right, r.Right);
        box.Bottom = std::max(box.Bottom, r.Bottom);
    }
    return box;
}

// Left and top edges are inside, right and bottom edges outside, so a point on the border shared
// by two rectangles belongs to just one of them.
bool InRects(const RectList& rects, int32_t x, int32_t y) {
    for (const TRect& r : rects)
        if (r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom) return true;
    return false;
}

// Consecutive rows with equal spans become one band.
RectList RectsFromRows(int top, const std::vector<std::vector<std::pair<int, int>>>& rows) {
    RectList out;
    size_t i = 0;
    // Example: with top 10 and three equal first rows holding [1, 5), i is 0 and j stops at 3,
    // giving the rectangle (1, 10, 5, 13). Rows without spans add nothing but still advance the y
    // position.
    while (i < rows.size()) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[i]) ++j;
        for (const auto& span : rows[i])
            if (span.first < span.second)
                out.push_back(TRect{span.first, top + static_cast<int>(i), span.second, top + static_cast<int>(j)});
        i = j;
    }
    // Normalise (sorted bands, merged spans).
    return CombineRects(out, {}, RegionOp::Or);
}

// True for any scale, shear or mirroring as well as a rotation; a pure translation answers false.
// Outside GM_ADVANCED the stored transform is ignored.
bool HasRotation(const GdiDC* dc) {
    if (dc->S.GraphicsMode != GM_ADVANCED) return false;
    const XFORM& x = dc->S.Xform;
    return x.eM12 != 0 || x.eM21 != 0 || x.eM11 != 1 || x.eM22 != 1;
}

// The origins are added to the translation after the world transform, so they are not scaled by
// it. With eM11 = 2, a window origin of 3 and a viewport origin of 10, logical x = 5 becomes 5 * 2
// + 7 = 17.
XFORM DeviceTransform(const GdiDC* dc) {
    XFORM m{1, 0, 0, 1, 0, 0};
    if (dc->S.GraphicsMode == GM_ADVANCED) m = dc->S.Xform;
    m.eDx += static_cast<float>(dc->S.ViewportOrg.X - dc->S.WindowOrg.X);
    m.eDy += static_cast<float>(dc->S.ViewportOrg.Y - dc->S.WindowOrg.Y);
    return m;
}

void ToDevice(const GdiDC* dc, double x, double y, double& dx, double& dy) {
    const XFORM m = DeviceTransform(dc);
    dx = x * m.eM11 + y * m.eM21 + m.eDx;
    dy = x * m.eM12 + y * m.eM22 + m.eDy;
}

TPoint ToDevicePoint(const GdiDC* dc, int x, int y) {
    double dx, dy;
    ToDevice(dc, x, y, dx, dy);
    // lround sends halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return TPoint{static_cast<int32_t>(std::lround(dx)), static_cast<int32_t>(std::lround(dy))};
}

// A DC whose bitmap handle is no longer live gets an empty visible area, so nothing can be drawn
// through it.
void ResetVisibleToBitmap(GdiDC* dc) {
    GdiBitmap* bmp = LookupBitmap(dc->S.Bitmap);
    dc->Origin = TPoint{};
    dc->Vis = bmp ? RectsOf(TRect{0, 0, bmp->Width, bmp->Height}) : RectList{};
}

// Gathers what a drawing call needs and answers false when nothing could be painted: no live
// bitmap, no pixels, or an empty clip. On the early return only the DC and bitmap fields of t have
// been set, so callers must check the result.
bool GetTarget(GdiDC* dc, Target& t) {
    t.Dc = dc;
    t.Bmp = LookupBitmap(dc->S.Bitmap);
    if (!t.Bmp || t.Bmp->Width <= 0 || t.Bmp->Height <= 0 || t.Bmp->Memory.empty()) return false;
    t.Ox = dc->Origin.X;
    t.Oy = dc->Origin.Y;
    // Limits drawing to pixels that exist, in the DC's own coordinates. With Origin.X = 10 and a
    // bitmap 100 wide, the permitted x range is [-10, 90).
    RectList clip = CombineRects(dc->Vis, RectsOf(TRect{-t.Ox, -t.Oy, t.Bmp->Width - t.Ox, t.Bmp->Height - t.Oy}),
                                 RegionOp::And);
    if (dc->S.Clip) clip = CombineRects(clip, *dc->S.Clip, RegionOp::And);
    t.Clip = std::move(clip);
    t.ClipBox = BoundsOf(t.Clip);
    return !t.Clip.empty();
}

}  // namespace qwin_gdi

using namespace qwin_gdi;

namespace {

// Expects a list already in band form, as RectsOf and CombineRects produce; it stores it
// unchanged. The region belongs to the handle table from here on.
HRGN NewRegion(RectList rects) {
    auto* region = new GdiRegion;
    region->Rects = std::move(rects);
    return static_cast<HRGN>(RegisterObject(region, GdiKind::Region));
}

// The DC's current clipping as rectangles: its clip region, or its visible area.
RectList CurrentClip(const GdiDC* dc) { return dc->S.Clip ? *dc->S.Clip : dc->Vis; }

// An empty list is still a clip region and hides everything, unlike an absent one, which means no
// clipping. The answer describes the clip alone, not its overlap with the visible area.
int SetClip(GdiDC* dc, RectList rects) {
    dc->S.Clip = std::move(rects);
    return Complexity(*dc->S.Clip);
}

// A logical rectangle in device coordinates (translation only, as clipping
// rectangles are axis-aligned).
TRect DeviceRect(const GdiDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Only two opposite corners are mapped, through the full DeviceTransform. A mirroring
    // transform can therefore swap the edges, so callers pass the result to RectsOf, which sorts
    // them.
    const TPoint a = ToDevicePoint(dc, left, top);
    const TPoint b = ToDevicePoint(dc, right, bottom);
    return TRect{a.X, a.Y, b.X, b.Y};
}

// Spans of a polygon on pixel rows (sampled at pixel centres).
std::vector<std::vector<std::pair<int, int>>> PolygonRows(const std::vector<std::vector<TPoint>>& polys, int fillMode,
                                                          int& top) {
    int y0 = INT32_MAX, y1 = INT32_MIN;
    for (const auto& poly : polys)
        for (const TPoint& p : poly) {
            y0 = std::min(y0, p.Y);
            y1 = std::max(y1, p.Y);
        }
    top = y0;
    std::vector<std::vector<std::pair<int, int>>> rows;
    // Without any points y0 stays above y1. top is then INT32_MAX, but there are no rows to apply
    // it to.
    if (y0 > y1) return rows;
    // Stops before y1, since the row starting at the lowest vertex lies below the shape.
    for (int y = y0; y < y1; ++y) {
        const double yc = y + 0.5;
        std::vector<std::pair<double, int>> xs;  // crossing, direction
        for (const auto& poly : polys) {
            const size_t n = poly.size();
            for (size_t i = 0; i < n; ++i) {
                const TPoint& a = poly[i];
                // The modulo closes the polygon with an edge from the last point to the first, so
                // callers need not repeat the first point.
                const TPoint& b = poly[(i + 1) % n];
                // A horizontal edge never crosses a row's centre line, and skipping it keeps the
                // division below from dividing by zero.
                if (a.Y == b.Y) continue;
                const bool up = a.Y < b.Y;
                const double ya = up ? a.Y : b.Y, yb = up ? b.Y : a.Y;
                if (yc < ya || yc >= yb) continue;
                // Where the edge meets the row's centre line. For an edge from (0, 0) to (10, 4),
                // row 1 has yc = 1.5 and x = 3.75.
                const double x = a.X + (yc - a.Y) * (b.X - a.X) / static_cast<double>(b.Y - a.Y);
                xs.emplace_back(x, up ? 1 : -1);
            }
        }
        std::sort(xs.begin(), xs.end());
        std::vector<std::pair<int, int>> spans;
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += xs[i].second;
            // Example with two overlapping polygons of the same direction and crossings at 0, 5,
            // 10 and 15: winding runs 1, 2, 1, so WINDING fills 0 to 15, while the even-odd rule
            // leaves 5 to 10 empty. Any mode other than WINDING is treated as even-odd.
            const bool inside = fillMode == WINDING ? winding != 0 : (i % 2 == 0);
            if (!inside) continue;
            // Picks the first pixel whose centre is at or right of the crossing: 3.75 gives
            // ceil(3.25) = 4. The right end uses the same formula as an exclusive bound, so shapes
            // sharing an edge neither overlap nor leave a gap.
            const int x0 = static_cast<int>(std::ceil(xs[i].first - 0.5));
            const int x1 = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
            if (x0 >= x1) continue;
            // Winding fills can yield touching spans; they are merged so that a row has one form
            // for one set of pixels.
            if (!spans.empty() && spans.back().second >= x0)
                spans.back().second = std::max(spans.back().second, x1);
            else
                spans.emplace_back(x0, x1);
        }
        rows.push_back(std::move(spans));
    }
    return rows;
}

// Rows of an ellipse inscribed in [left, right) x [top, bottom).
std::vector<std::pair<int, int>> EllipseRow(double cx, double cy, double rx, double ry, double yc) {
    // A row outside the ellipse or without width answers no spans. For a 4 x 4 circle at the
    // origin, row 0 has d = -0.75 and half about 1.32, giving [1, 3); row 1 has half about 1.94,
    // giving [0, 4).
    if (rx <= 0 || ry <= 0) return {};
    const double d = (yc - cy) / ry;
    if (d <= -1 || d >= 1) return {};
    const double half = rx * std::sqrt(1 - d * d);
    const int x0 = static_cast<int>(std::lround(cx - half));
    const int x1 = static_cast<int>(std::lround(cx + half));
    if (x0 >= x1) return {};
    return {{x0, x1}};
}

}  // namespace

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return NewRegion(RectsOf(TRect{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const TRect& rect) { return NewRegion(RectsOf(rect)); }

HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    std::vector<std::vector<std::pair<int, int>>> rows;
    // An empty row is pushed too, because RectsFromRows derives y from the row's index.
    for (int y = top; y < bottom; ++y) rows.push_back(EllipseRow(cx, cy, rx, ry, y + 0.5));
    return NewRegion(RectsFromRows(top, rows));
}

HRGN CreateEllipticRgnIndirect(const TRect& rect) {
    return CreateEllipticRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

HRGN CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t widthEllipse,
                        int32_t heightEllipse) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The corner ellipse is limited to the rectangle's size, so opposite corners can meet but not
    // overlap.
    const double rx = std::min(std::abs(widthEllipse), right - left) / 2.0;
    const double ry = std::min(std::abs(heightEllipse), bottom - top) / 2.0;
    std::vector<std::vector<std::pair<int, int>>> rows;
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        double inset = 0;
        if (ry > 0 && rx > 0) {
            double d = 0;
            if (yc < top + ry)
                d = (top + ry - yc) / ry;
            else if (yc > bottom - ry)
                d = (yc - (bottom - ry)) / ry;
            // Moves both ends inwards on corner rows. With top = 0 and rx = ry = 4, row 0 has d =
            // 0.875 and an inset of about 2.06, so the row starts 2 pixels in. The max guards the
            // square root against a negative argument.
            if (d > 0) inset = rx - rx * std::sqrt(std::max(0.0, 1 - d * d));
        }
        const int x0 = static_cast<int>(std::lround(left + inset));
        const int x1 = static_cast<int>(std::lround(right - inset));
        rows.push_back(x0 < x1 ? std::vector<std::pair<int, int>>{{x0, x1}} : std::vector<std::pair<int, int>>{});
    }
    return NewRegion(RectsFromRows(top, rows));
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
    // Too few points still gives a live handle, to an empty region, which the caller must delete
    // like any other.
    if (!points || count < 3) return NewRegion({});
    int top = 0;
    const auto rows = PolygonRows({std::vector<TPoint>(points, points + count)}, fillMode, top);
    return NewRegion(RectsFromRows(top, rows));
}

bool SetRectRgn(HRGN region, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    GdiRegion* r = LookupRegion(region);
    if (!r) return false;
    r->Rects = RectsOf(TRect{left, top, right, bottom});
    return true;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    GdiRegion* d = LookupRegion(dest);
    GdiRegion* a = LookupRegion(src1);
    // ERROR is answered before dest is written, so a failed call leaves dest as it was.
    if (!d || !a) return ERROR;
    if (mode == RGN_COPY) {
        d->Rects = a->Rects;
        return Complexity(d->Rects);
    }
    GdiRegion* b = LookupRegion(src2);
    if (!b) return ERROR;
    RegionOp op;
    switch (mode) {
    case RGN_AND: op = RegionOp::And; break;
    case RGN_OR: op = RegionOp::Or; break;
    case RGN_XOR: op = RegionOp::Xor; break;
    case RGN_DIFF: op = RegionOp::Diff; break;
    default: return ERROR;
    }
    // CombineRects builds a new list and assigns it only when finished, which is what lets dest be
    // one of the sources.
    d->Rects = CombineRects(a->Rects, b->Rects, op);
    return Complexity(d->Rects);
}

int OffsetRgn(HRGN region, int32_t dx, int32_t dy) {
    GdiRegion* r = LookupRegion(region);
    if (!r) return ERROR;
    r->Rects = OffsetRects(r->Rects, dx, dy);
    return Complexity(r->Rects);
}

// Compares lists element by element, so any code that sets Rects must store the merged band form.
// Two empty live regions are equal; a dead handle equals nothing, not even itself.
bool EqualRgn(HRGN a, HRGN b) {
    GdiRegion* ra = LookupRegion(a);
    GdiRegion* rb = LookupRegion(b);
    return ra && rb && ra->Rects == rb->Rects;  // band form is canonical
}

bool PtInRegion(HRGN region, int32_t x, int32_t y) {
    GdiRegion* r = LookupRegion(region);
    return r && InRects(r->Rects, x, y);
}

bool RectInRegion(HRGN region, const TRect& rect) {
    GdiRegion* r = LookupRegion(region);
    if (!r) return false;
    // A rectangle without area becomes an empty list and so never counts as inside.
    return !CombineRects(r->Rects, RectsOf(rect), RegionOp::And).empty();
}

int GetRgnBox(HRGN region, TRect* box) {
    GdiRegion* r = LookupRegion(region);
    if (!r) return ERROR;
    if (box) *box = BoundsOf(r->Rects);
    return Complexity(r->Rects);
}

int GetRegionRects(HRGN region, TRect* rects, int capacity) {
    GdiRegion* r = LookupRegion(region);
    if (!r) return 0;
    const int n = static_cast<int>(r->Rects.size());
    if (rects)
        for (int i = 0; i < n && i < capacity; ++i) rects[i] = r->Rects[static_cast<size_t>(i)];
    // Answers the full number even when capacity is smaller, so a caller can tell that its buffer
    // was too short.
    return n;
}

int GetClipRgn(HDC dc, HRGN region) {
    GdiDC* d = LookupDC(dc);
    GdiRegion* r = LookupRegion(region);
    if (!d || !r) return -1;
    if (!d->S.Clip) return 0;
    r->Rects = *d->S.Clip;
    return 1;
}

int SelectClipRgn(HDC dc, HRGN region) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    if (!region) {
        d->S.Clip.reset();
        return SIMPLEREGION;
    }
    GdiRegion* r = LookupRegion(region);
    if (!r) return ERROR;
    // The rectangles are copied, so later changes to the region, or its deletion, do not affect
    // the DC.
    return SetClip(d, r->Rects);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    // Handled before the region lookup because a null region is valid for RGN_COPY and an error
    // for the other modes.
    if (mode == RGN_COPY) return SelectClipRgn(dc, region);
    GdiRegion* r = LookupRegion(region);
    if (!r) return ERROR;
    RegionOp op;
    switch (mode) {
    case RGN_AND: op = RegionOp::And; break;
    case RGN_OR: op = RegionOp::Or; break;
    case RGN_XOR: op = RegionOp::Xor; break;
    case RGN_DIFF: op = RegionOp::Diff; break;
    default: return ERROR;
    }
    return SetClip(d, CombineRects(CurrentClip(d), r->Rects, op));
}

int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    // The rectangle is converted now and stored in device coordinates, so later changes to the
    // origins or transform do not move the clip.
    return SetClip(d, CombineRects(CurrentClip(d), RectsOf(DeviceRect(d, left, top, right, bottom)), RegionOp::Diff));
}

int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    return SetClip(d, CombineRects(CurrentClip(d), RectsOf(DeviceRect(d, left, top, right, bottom)), RegionOp::And));
}

int OffsetClipRgn(HDC dc, int32_t dx, int32_t dy) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    // With no clip region there is nothing to move; the visible area itself is not shifted.
    if (!d->S.Clip) return SIMPLEREGION;
    return SetClip(d, OffsetRects(*d->S.Clip, dx, dy));
}

int GetClipBox(HDC dc, TRect* box) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    RectList visible = d->Vis;
    if (d->S.Clip) visible = CombineRects(visible, *d->S.Clip, RegionOp::And);
    if (box) {
        TRect b = BoundsOf(visible);
        // Back to logical coordinates (translation part of the transform).
        const XFORM m = DeviceTransform(d);
        // The shift is undone only for a non-empty result, so an empty box stays (0, 0, 0, 0)
        // instead of becoming a displaced point.
        const int ox = static_cast<int>(std::lround(m.eDx)), oy = static_cast<int>(std::lround(m.eDy));
        if (!visible.empty()) b = TRect{b.Left - ox, b.Top - oy, b.Right - ox, b.Bottom - oy};
        *box = b;
    }
    return Complexity(visible);
}

bool PtVisible(HDC dc, int32_t x, int32_t y) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    const TPoint p = ToDevicePoint(d, x, y);
    // An absent clip region admits any point of the visible area; a present but empty one admits
    // none.
    return InRects(d->Vis, p.X, p.Y) && (!d->S.Clip || InRects(*d->S.Clip, p.X, p.Y));
}

bool RectVisible(HDC dc, const TRect* rect) {
    GdiDC* d = LookupDC(dc);
    if (!d || !rect) return false;
    // Tests the actual overlap rather than bounding boxes, so a rectangle lying in a hole of the
    // clip region is reported as not visible.
    RectList visible = CombineRects(d->Vis, RectsOf(DeviceRect(d, rect->Left, rect->Top, rect->Right, rect->Bottom)),
                                    RegionOp::And);
    if (d->S.Clip) visible = CombineRects(visible, *d->S.Clip, RegionOp::And);
    return !visible.empty();
}
