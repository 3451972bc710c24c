// The junctions a sheet's wiring implies, as the schematic editor draws them
// of its own (auto-junctions): wherever a wire ends and three or more wire
// ends, pin ends and bus entry ends meet, a wire's corner counting as two
// ends and a wire passing through as two more. So a wire ending on another
// wire's middle has one, two wires that only meet end to end have none, and
// pins alone (stacked pins, a pin on a wire's middle) have none. The
// schematic server's dump and the picture of a saved sheet both use it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "HostPointIndex.h"

namespace host {

struct SheetSpot {
    int32_t X = 0, Y = 0;
    bool operator==(const SheetSpot& o) const { return X == o.X && Y == o.Y; }
    bool operator<(const SheetSpot& o) const { return X != o.X ? X < o.X : Y < o.Y; }
};

struct SheetSegment {
    SheetSpot A, B;
};

// wires: the segments of every wire (each wire's vertices in turn; a
// segment of no length counts for nothing); ends: pin ends and bus entry
// ends. The places by X then Y, each once.
inline std::vector<SheetSpot> ImpliedJunctions(const std::vector<SheetSegment>& wires,
                                               const std::vector<SheetSpot>& ends) {
    struct Place {
        SheetSpot at;
        int32_t wireEnds = 0, otherEnds = 0, through = 0;
    };
    std::vector<std::pair<SheetSpot, bool>> all;  // true: a wire segment's end
    all.reserve(wires.size() * 2 + ends.size());
    for (const SheetSegment& s : wires) {
        if (s.A == s.B) continue;  // a repeated vertex is no corner
        all.push_back({s.A, true});
        all.push_back({s.B, true});
    }
    for (const SheetSpot& p : ends) all.push_back({p, false});
    std::sort(all.begin(), all.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    std::vector<Place> places;
    PointIndex index;
    for (const auto& [at, wireEnd] : all) {
        if (places.empty() || !(places.back().at == at)) {
            index.Add(at.X, at.Y, static_cast<uint32_t>(places.size()));
            places.push_back({at});
        }
        (wireEnd ? places.back().wireEnds : places.back().otherEnds) += 1;
    }
    index.Build();
    for (const SheetSegment& s : wires) {
        if (s.A == s.B) continue;
        index.ForEachOn(s.A.X, s.A.Y, s.B.X, s.B.Y, [&](const PointIndex::Point& p) {
            Place& place = places[p.Id];
            if (!(place.at == s.A) && !(place.at == s.B)) ++place.through;
        });
    }
    std::vector<SheetSpot> out;
    for (const Place& p : places)
        if (p.wireEnds > 0 && p.wireEnds + p.otherEnds + 2 * p.through >= 3) out.push_back(p.at);
    return out;
}

}  // namespace host
