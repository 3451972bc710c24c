// Graphics device interface: regions and device contexts.
//
// So far this carries what clipping needs (the owner-drawn controls save,
// narrow and restore a device context's clip region around partial
// painting): rectangle regions with the set operations, memory device
// contexts, and their clip regions. Drawing builds on the same device
// context later.
//
// Handles are opaque values that qwin hands out once and never reuses. Every
// call checks that a handle is live: a stale or foreign handle is an error
// result, never a crash. Coordinates are device units (no mapping modes or origins yet).
//
// A device context holds (see WinGdiObjects.h):
//   - the surface extent: the rectangle it draws on (a new memory device
//     context has the 1 x 1 surface of its stock bitmap);
//   - its clip region, or none (then everything on the surface is visible);
//     the region is the device context's own copy;
//   - room for the selected bitmap, pen, brush and font of the canvas.
#pragma once

#include <cstdint>

#include "ComBase.h"

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};
using RECT = TRect;

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};
using POINT = TPoint;

// Handle types (never dereferenced). Every GDI object handle converts to
// HGDIOBJ, as DeleteObject takes any of them.
struct HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
struct HDC__ {};
using HGDIOBJ = HGDIOBJ__*;
using HRGN = HRGN__*;
using HDC = HDC__*;

// Region complexity, the result of the region and clipping calls.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Regions. A region is a set of non-overlapping rectangles (kept in bands
// from top to bottom, each band from left to right); right and bottom edges
// are exclusive.
QUORIN_API HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
QUORIN_API HRGN CreateRectRgnIndirect(const TRect& rect);
QUORIN_API bool SetRectRgn(HRGN region, int32_t left, int32_t top, int32_t right, int32_t bottom);
// dest := src1 <mode> src2 (src2 unused for RGN_COPY); dest may be either
// source. Answers the complexity of dest, or ERROR.
QUORIN_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
QUORIN_API int OffsetRgn(HRGN region, int32_t dx, int32_t dy);
QUORIN_API bool EqualRgn(HRGN a, HRGN b);
QUORIN_API bool PtInRegion(HRGN region, int32_t x, int32_t y);
// Any part of the rectangle inside the region.
QUORIN_API bool RectInRegion(HRGN region, const TRect& rect);
// The bounding rectangle ((0, 0, 0, 0) for an empty region) and the complexity.
QUORIN_API int GetRgnBox(HRGN region, TRect* box);
// The rectangles of the region in band order; answers their number and
// writes at most capacity of them (rects may be nullptr to ask the number).
QUORIN_API int GetRegionRects(HRGN region, TRect* rects, int capacity);

// Frees a GDI object; false for a handle that is not live.
QUORIN_API bool DeleteObject(HGDIOBJ object);

// Device contexts.
// A memory device context (the argument may be nullptr or any live DC).
QUORIN_API HDC CreateCompatibleDC(HDC dc);
QUORIN_API bool DeleteDC(HDC dc);

// Clipping.
// Copies the DC's clip region into region: 1 when it has one, 0 when it has
// none (region unchanged), -1 on error.
QUORIN_API int GetClipRgn(HDC dc, HRGN region);
// The DC's clip region becomes a copy of region; nullptr removes clipping.
QUORIN_API int SelectClipRgn(HDC dc, HRGN region);
// clip := clip - rectangle / clip := clip AND rectangle, where a DC without
// a clip region starts from its surface.
QUORIN_API int ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
QUORIN_API int IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The bounding rectangle of what is visible (clip region and surface).
QUORIN_API int GetClipBox(HDC dc, TRect* box);
// Whether a point would be painted: on the surface and inside the clip region.
QUORIN_API bool PtVisible(HDC dc, int32_t x, int32_t y);
