/*
 * Fills, checks and exchanges outlines held as a fixed array of segment records with a count.
 * Stores are checked before the host is called and fetched counts are clamped afterwards, so the
 * count stays usable as an index limit. Polygons and split planes share these checks and differ in
 * the values they pass.
 */
#include "RT_PcbPolygons.h"

#include "RT_PcbBinding.h"
#include "SysUtils.h"

bool TPcbOutline::SetVertices(const TPcbVertex* vertices, size_t n) {
    message_.clear();
    // The check precedes every write, so a refused outline leaves the old one whole.
    if (n > static_cast<size_t>(PcbMaxOutlineVertices)) {
        message_ = Format("Outline of %d vertices refused: at most %d vertices fit",
                          {static_cast<int64_t>(n), static_cast<int64_t>(PcbMaxOutlineVertices)});
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        Segments[i].Kind = 0;
        Segments[i].X = vertices[i].X;
        Segments[i].Y = vertices[i].Y;
    }
    if (n > 0) {
        // Three vertices fill records 0 to 2, record 3 repeats record 0 and the count stays 3. The
        // array therefore needs one record more than the largest count.
        Segments[n] = Segments[0];
        Segments[n].Kind = 0;
    }
    SegmentCount = static_cast<int32_t>(n);
    return true;
}

bool TPcbOutline::CheckStore() {
    if (SegmentCount >= 0 && SegmentCount <= PcbMaxOutlineVertices) return true;
    message_ = Format("Outline of %d vertices refused: at most %d vertices fit",
                      {static_cast<int64_t>(SegmentCount), static_cast<int64_t>(PcbMaxOutlineVertices)});
    return false;
}

void TPcbOutline::CheckFetched() {
    if (SegmentCount < 0) SegmentCount = 0;
    if (SegmentCount > PcbMaxOutlineVertices) SegmentCount = PcbMaxOutlineVertices;
}

// ---------------------------------------------------------------------------

TPcbPolygon::TPcbPolygon(PcbHandle handle) : TPcbGroupObject(handle) { ObjectKind = ePolygonObject; }

int32_t TPcbPolygon::Exchange(uint8_t d) {
    // Only a store is checked, since a fetch replaces the count; the 1 comes from here, not from
    // the host.
    if (d != cPcbFetch && !CheckStore()) return 1;
    int32_t result = Pcb_QueryPolygon(d, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable, &PolyByte1,
                                      &PolyByte2, &PolyByte3, &PolyValue1, &PolyValue2, &PolyByte4, &PolyHatchStyle,
                                      &PolyValue3, &PolyByte0, &SegmentCount, &Segments[0]);
    if (d == cPcbFetch) CheckFetched();
    return result;
}

// The base constructor has already set ePolygonObject, so the kind must be set again here.
TPcbBoardOutline::TPcbBoardOutline(PcbHandle handle) : TPcbPolygon(handle) { ObjectKind = eBoardOutlineObject; }

TPcbSplitPlane::TPcbSplitPlane(PcbHandle handle) : TPcbGroupObject(handle) { ObjectKind = eSplitPlaneObject; }

int32_t TPcbSplitPlane::Exchange(uint8_t d) {
    if (d != cPcbFetch && !CheckStore()) return 1;
    int32_t result = Pcb_QuerySplitPlane(d, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &Moveable,
                                         &SplitPlaneByte, &SegmentCount, &Segments[0]);
    if (d == cPcbFetch) CheckFetched();
    return result;
}
