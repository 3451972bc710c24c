// A rectangle in host coordinates (1/10000 mil), as both the schematic and
// the PCB servers hand it out. One definition, so that a unit may talk to
// both servers.
#pragma once

#include <cstdint>

// Left <= Right and Bottom <= Top.
struct TCoordRect {
    int32_t Left = 0;
    int32_t Bottom = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    bool operator==(const TCoordRect& o) const {
        return Left == o.Left && Bottom == o.Bottom && Right == o.Right && Top == o.Top;
    }
    bool operator!=(const TCoordRect& o) const { return !(*this == o); }
};
