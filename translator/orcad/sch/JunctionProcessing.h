// After a sheet's wires, buses, ports, powers and off-sheet connectors are
// placed: the imported junctions where wire segments meet from both
// directions are kept and locked, the others removed (the host works them
// out itself), and every point where the host's connection data join more
// than two objects without an imported junction is reported. Each change is
// a warning in the sheet's log section and a workspace message that zooms to
// the spot.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "OrcadImporterIntf.h"
#include "SchInterfaces.h"

struct TSegment {
    int32_t StartX, StartY, EndX, EndY;
};

// The wire segments of a sheet, horizontal and vertical apart, with the
// lookups the junction tests need (none of them walks the whole list).
class TSegmentIndex {
public:
    void Add(const TSegment& segment);
    // Strictly inside a segment of the list.
    bool IsInside(int32_t x, int32_t y) const;
    // At least two segments of the list start or end at the point.
    bool EndsOfTwoSegments(int32_t x, int32_t y) const;
    int GetCount() const { return FCount; }

    bool Horizontal = true;

private:
    static uint64_t Key(int32_t a, int32_t b);
    // By the fixed coordinate (Y of horizontal segments, X of vertical
    // ones): the ranges along the other.
    std::unordered_map<int32_t, std::vector<std::pair<int32_t, int32_t>>> FRanges;
    std::unordered_map<uint64_t, int> FEnds;
    int FCount = 0;
};

void CollectWireSegments(ISch_Document* sheet, TSegmentIndex& horizontal, TSegmentIndex& vertical);

// The sheet's coordinate in its unit system, as log lines give it.
AnsiString FormatSheetCoord(ISch_Document* sheet, int32_t value);
// "(x,y)" of FormatSheetCoord.
AnsiString FormatSheetLocation(ISch_Document* sheet, int32_t x, int32_t y);

// One workspace message of class "Orcad Importer : " + messageClass that
// zooms to the point; nothing without a workspace.
void PostJunctionMessage(const AnsiString& messageClass, const AnsiString& text, int32_t x, int32_t y,
                         ISch_Document* sheet);

void ProcessJunctions(ISch_Document* sheet, IOrcadImporterOption* options, ILogSection* log);
