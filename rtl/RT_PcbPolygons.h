// Wrappers of the host's outlines: polygons (copper pours), split planes of
// internal planes and the board outline. The host takes the whole vertex
// list in one exchange as a fixed array of segment records: N vertices in
// records 0..N-1, vertex 0 again in record N, and the count N.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RT_PcbObjects.h"

struct TPcbVertex {
    int32_t X = 0;
    int32_t Y = 0;
};

// The vertex array with its count, shared by the outline kinds.
class TPcbOutline {
public:
    int32_t SegmentCount = 0;
    PcbSegmentRecord Segments[PcbMaxSegmentRecords] = {};

    // Writes an outline of n straight segments and closes it. More vertices
    // than the array holds are refused: nothing is written, false is
    // answered and Message says why, for the importer's log.
    bool SetVertices(const TPcbVertex* vertices, size_t n);
    // Why the last SetVertices or store refused the outline; empty when
    // nothing was refused.
    const AnsiString& Message() const { return message_; }

protected:
    // A store sends only an outline that fits the array.
    bool CheckStore();
    // A fetched count is kept within the array.
    void CheckFetched();

private:
    AnsiString message_;
};

class TPcbPolygon : public TPcbGroupObject, public TPcbOutline {
public:
    explicit TPcbPolygon(PcbHandle handle = nullptr);

    uint8_t PolyByte0 = 0;
    uint8_t PolyByte1 = 0;
    uint8_t PolyByte2 = 0;
    uint8_t PolyByte3 = 0;
    int32_t PolyValue1 = 0;
    int32_t PolyValue2 = 0;
    int32_t PolyValue3 = 0;
    uint8_t PolyByte4 = 0;
    uint8_t PolyHatchStyle = 0;

    // X, Y and the link are not exchanged. A store of an outline that does
    // not fit the array answers 1 and sends nothing.
    int32_t Exchange(uint8_t direction) override;
};

// Exchanges like the polygon.
class TPcbBoardOutline : public TPcbPolygon {
public:
    explicit TPcbBoardOutline(PcbHandle handle = nullptr);
};

class TPcbSplitPlane : public TPcbGroupObject, public TPcbOutline {
public:
    explicit TPcbSplitPlane(PcbHandle handle = nullptr);

    uint8_t SplitPlaneByte = 0;

    int32_t Exchange(uint8_t direction) override;
};
