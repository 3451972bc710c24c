// Lines of a Y-ZAN design on the board: a line of several points is one
// track per segment, so its corners stay where the file has them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "RT_PcbPrimitives.h"
#include "YZANBoardHelper.h"

using yzantest::cMil;
using yzantest::ObjectsOf;

namespace {

class DesignLines : public yzantest::BoardCommit {};

using Segment = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // mils

// One line record and the tracks expected of it. Points is spliced into the record's text as it
// stands; Tracks gives start and end of the tracks in whole mils, in the order they follow along
// the line, so n points need n - 1 entries.
struct LineCase {
    const char* Name;
    const char* Points;
    std::vector<Segment> Tracks;
};

TEST_F(DesignLines, EachSegmentOfALineIsATrack) {
    const LineCase cases[] = {
        {"TwoPoints", "(pt 0 0) (pt 100 0)", {{0, 0, 100, 0}}},
        {"ThreePoints", "(pt 0 0) (pt 100 0) (pt 100 50)", {{0, 0, 100, 0}, {100, 0, 100, 50}}},
        {"FourPoints", "(pt 10 10) (pt 20 10) (pt 20 30) (pt -5 30)",
         {{10, 10, 20, 10}, {20, 10, 20, 30}, {20, 30, -5, 30}}},
    };
    int n = 0;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The running number gives the boards distinct names, Board0 to Board2, within the one
        // test.
        PcbHandle board = Commit("ORVEL_ASCII \"l\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\")\r\n"
                                 "(pcbDesign \"D\" (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
                                 "(layerContents (layerNumRef 1)\r\n"
                                 "  (line " + std::string(c.Points) + " (width 7))\r\n"
                                 "))\r\n",
                                 {}, "Board" + std::to_string(n++));
        ASSERT_TRUE(board);
        std::vector<Segment> seen;
        for (PcbHandle t : ObjectsOf(board, eTrackObject)) {
            TPcbTrack track(t);
            track.Exchange(cPcbFetch);
            EXPECT_EQ(track.Width, 7 * cMil);
            // The conversion drops fractions of a mil. Comparing whole vectors below then checks
            // the count, the order and the direction of the tracks together: the last segment of
            // FourPoints must run from (20, 30) to (-5, 30), not back.
            seen.emplace_back(track.X / cMil, track.Y / cMil, track.X2 / cMil, track.Y2 / cMil);
        }
        EXPECT_EQ(seen, c.Tracks) << Log();
    }
}

}  // namespace
