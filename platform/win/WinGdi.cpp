#include "WinGdi.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "WinGdiObjects.h"

namespace qwin_gdi {

namespace {

struct ObjectEntry {
    GdiObjectBase* Object;
    GdiKind Kind;
};

// Handles may be made on any thread; the objects themselves are used by one.
std::mutex& TableLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<uintptr_t, ObjectEntry>& Objects() {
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

uintptr_t NewHandleValue() {
    gNextHandle += 4;
    return gNextHandle;
}

using Span = std::pair<int32_t, int32_t>;  // [first, second) on the x axis

// The x spans of the rectangles that cover the band [y0, y1).
std::vector<Span> SpansInBand(const RectList& rects, int32_t y0, int32_t y1) {
    std::vector<Span> spans;
    for (const TRect& r : rects)
        if (r.Top <= y0 && r.Bottom >= y1) spans.emplace_back(r.Left, r.Right);
    return spans;
}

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

HGDIOBJ RegisterObject(GdiObjectBase* object, GdiKind kind) {
    std::lock_guard<std::mutex> g(TableLock());
    const uintptr_t h = NewHandleValue();
    Objects()[h] = ObjectEntry{object, kind};
    return reinterpret_cast<HGDIOBJ>(h);
}

GdiObjectBase* LookupObject(HGDIOBJ handle, GdiKind kind) {
    if (!handle) return nullptr;
    std::lock_guard<std::mutex> g(TableLock());
    auto it = Objects().find(reinterpret_cast<uintptr_t>(handle));
    if (it == Objects().end() || it->second.Kind != kind) return nullptr;
    return it->second.Object;
}

GdiRegion* LookupRegion(HGDIOBJ handle) { return static_cast<GdiRegion*>(LookupObject(handle, GdiKind::Region)); }

bool UnregisterObject(HGDIOBJ handle) {
    GdiObjectBase* object = nullptr;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto it = Objects().find(reinterpret_cast<uintptr_t>(handle));
        if (it == Objects().end()) return false;
        object = it->second.Object;
        Objects().erase(it);
    }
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

bool UnregisterDC(HDC handle) {
    GdiDC* dc = nullptr;
    {
        std::lock_guard<std::mutex> g(TableLock());
        auto it = DCs().find(reinterpret_cast<uintptr_t>(handle));
        if (it == DCs().end()) return false;
        dc = it->second;
        DCs().erase(it);
    }
    delete dc->ClipRegion;
    delete dc;
    return true;
}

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
    std::vector<int32_t> ys;
    for (const RectList* list : {&a, &b})
        for (const TRect& r : *list) {
            ys.push_back(r.Top);
            ys.push_back(r.Bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    struct Band {
        int32_t Top, Bottom;
        std::vector<Span> Spans;
    };
    std::vector<Band> bands;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int32_t y0 = ys[i], y1 = ys[i + 1];
        const std::vector<Span> sa = SpansInBand(a, y0, y1);
        const std::vector<Span> sb = SpansInBand(b, y0, y1);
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
            if (!spans.empty() && spans.back().second == x0)
                spans.back().second = x1;
            else
                spans.emplace_back(x0, x1);
        }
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

int Complexity(const RectList& rects) {
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace qwin_gdi

using namespace qwin_gdi;

namespace {

HRGN NewRegion(RectList rects) {
    auto* region = new GdiRegion;
    region->Rects = std::move(rects);
    return static_cast<HRGN>(RegisterObject(region, GdiKind::Region));
}

TRect BoundsOf(const RectList& rects) {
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

bool InRects(const RectList& rects, int32_t x, int32_t y) {
    for (const TRect& r : rects)
        if (r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom) return true;
    return false;
}

// The DC's current clipping as rectangles: its clip region, or its surface.
RectList CurrentClip(const GdiDC* dc) { return dc->ClipRegion ? dc->ClipRegion->Rects : RectsOf(dc->Surface); }

int SetClip(GdiDC* dc, RectList rects) {
    if (!dc->ClipRegion) dc->ClipRegion = new GdiRegion;
    dc->ClipRegion->Rects = std::move(rects);
    return Complexity(dc->ClipRegion->Rects);
}

}  // namespace

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return NewRegion(RectsOf(TRect{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const TRect& rect) { return NewRegion(RectsOf(rect)); }

bool SetRectRgn(HRGN region, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    GdiRegion* r = LookupRegion(region);
    if (!r) return false;
    r->Rects = RectsOf(TRect{left, top, right, bottom});
    return true;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    GdiRegion* d = LookupRegion(dest);
    GdiRegion* a = LookupRegion(src1);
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
    d->Rects = CombineRects(a->Rects, b->Rects, op);
    return Complexity(d->Rects);
}

int OffsetRgn(HRGN region, int32_t dx, int32_t dy) {
    GdiRegion* r = LookupRegion(region);
    if (!r) return ERROR;
    for (TRect& rc : r->Rects) rc = TRect{rc.Left + dx, rc.Top + dy, rc.Right + dx, rc.Bottom + dy};
    return Complexity(r->Rects);
}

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
    return n;
}

bool DeleteObject(HGDIOBJ object) { return object && UnregisterObject(object); }

HDC CreateCompatibleDC(HDC dc) {
    if (dc && !LookupDC(dc)) return nullptr;
    return RegisterDC(new GdiDC);
}

bool DeleteDC(HDC dc) { return dc && UnregisterDC(dc); }

int GetClipRgn(HDC dc, HRGN region) {
    GdiDC* d = LookupDC(dc);
    GdiRegion* r = LookupRegion(region);
    if (!d || !r) return -1;
    if (!d->ClipRegion) return 0;
    r->Rects = d->ClipRegion->Rects;
    return 1;
}

int SelectClipRgn(HDC dc, HRGN region) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    if (!region) {
        delete d->ClipRegion;
        d->ClipRegion = nullptr;
        return SIMPLEREGION;
    }
    GdiRegion* r = LookupRegion(region);
    if (!r) return ERROR;
    return SetClip(d, r->Rects);
}

int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    return SetClip(d, CombineRects(CurrentClip(d), RectsOf(TRect{left, top, right, bottom}), RegionOp::Diff));
}

int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    return SetClip(d, CombineRects(CurrentClip(d), RectsOf(TRect{left, top, right, bottom}), RegionOp::And));
}

int GetClipBox(HDC dc, TRect* box) {
    GdiDC* d = LookupDC(dc);
    if (!d) return ERROR;
    const RectList visible = CombineRects(CurrentClip(d), RectsOf(d->Surface), RegionOp::And);
    if (box) *box = BoundsOf(visible);
    return Complexity(visible);
}

bool PtVisible(HDC dc, int32_t x, int32_t y) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    return InRects(RectsOf(d->Surface), x, y) && InRects(CurrentClip(d), x, y);
}
