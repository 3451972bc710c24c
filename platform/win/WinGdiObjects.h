// The objects behind the GDI handles (inside qwin only).
//
// Handles are numbers handed out once (never reused, so a stale handle can
// not reach a newer object); the handle table maps them to the objects.
// A new kind of GDI object derives from GdiObjectBase and registers with its
// kind; new device-context state is added to GdiDC. Every entry point
// validates its handles through the Lookup functions.
#pragma once

#include <vector>

#include "WinGdi.h"

namespace qwin_gdi {

enum class GdiKind { Region, Bitmap, Pen, Brush, Font };

// Common part of every GDI object; the handle table says which kind it is.
struct GdiObjectBase {
    virtual ~GdiObjectBase() = default;
};

// Non-overlapping rectangles in bands: sorted by top, then left; rectangles
// of one band share top and bottom; no two bands with equal spans touch.
using RectList = std::vector<TRect>;

struct GdiRegion : GdiObjectBase {
    RectList Rects;
};

struct GdiDC {
    bool Memory = true;
    // What the DC draws on; clipping without a clip region is this rectangle.
    TRect Surface{0, 0, 1, 1};
    // The DC's own copy of its clip region (not in the handle table), or
    // nullptr: no clipping.
    GdiRegion* ClipRegion = nullptr;
    // Selected into the DC by the canvas (kept alive by their owners):
    HGDIOBJ Bitmap = nullptr;
    HGDIOBJ Pen = nullptr;
    HGDIOBJ Brush = nullptr;
    HGDIOBJ Font = nullptr;
};

// Handle table: every live object and DC, checked on each call.
// Takes ownership of the object and answers its new handle.
HGDIOBJ RegisterObject(GdiObjectBase* object, GdiKind kind);
GdiObjectBase* LookupObject(HGDIOBJ handle, GdiKind kind);
GdiRegion* LookupRegion(HGDIOBJ handle);
// Removes the handle and frees its object; false when it was not live.
bool UnregisterObject(HGDIOBJ handle);
HDC RegisterDC(GdiDC* dc);
GdiDC* LookupDC(HDC handle);
bool UnregisterDC(HDC handle);  // frees the DC and its clip region

// Region arithmetic on rectangle lists (results in band form).
enum class RegionOp { And, Or, Xor, Diff };
RectList CombineRects(const RectList& a, const RectList& b, RegionOp op);
RectList RectsOf(const TRect& rect);  // one normalised rectangle, or none when empty
int Complexity(const RectList& rects);

}  // namespace qwin_gdi
