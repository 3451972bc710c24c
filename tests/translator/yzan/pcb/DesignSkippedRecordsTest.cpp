// Records of a Y-ZAN design that cannot be made on the board: each is left
// out with a warning in the import messages that names its line (counted
// from 0, like every line the reader reports), and the records around it are
// still made.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "YZANBoardHelper.h"

using yzantest::ObjectsOf;

namespace {

class DesignSkippedRecords : public yzantest::BoardCommit {};

TEST_F(DesignSkippedRecords, AShortArcAndADimensionWithoutGraphicsNameTheirLines) {
    PcbHandle board = Commit("ORVEL_ASCII \"s\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\")\r\n"
                             "(pcbDesign \"D\" (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
                             "(layerContents (layerNumRef 1)\r\n"
                             "  (triplePointArc (pt 0 0) (pt 10 0) (width 5))\r\n"
                             "  (dimension (dimStyle dim_point_to_point) (dimensionId 3))\r\n"
                             "  (arc (pt 0 0) (radius 10) (startAngle 0.0) (sweepAngle 90.0) (width 5))\r\n"
                             "))\r\n");
    ASSERT_TRUE(board);
    const std::string log = Log();
    EXPECT_NE(log.find("Warning : A three-point arc on line 5 has fewer than three points and was skipped\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Warning : Dimension on line 6 skipped: a dim_point_to_point dimension needs 4 dimension-line "
                       "and 2 extension-line graphics\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(ObjectsOf(board, eArcObject).size(), 1u);
    EXPECT_EQ(ObjectsOf(board, eDimensionObject).size(), 0u);
}

TEST_F(DesignSkippedRecords, RecordsKeptOnlyLeaveTheBoardAsWithoutThem) {
    const std::string head = "ORVEL_ASCII \"s\"\r\n(asciiHeader (fileUnits Mil))\r\n(library \"L\")\r\n"
                             "(netlist \"N\" (net \"GND\"))\r\n"
                             "(pcbDesign \"D\" (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
                             "(layerContents (layerNumRef 1)\r\n"
                             "  (line (pt 0 0) (pt 100 0) (width 5))\r\n"
                             "  (copperPour95 (netNameRef \"GND\") (width 10) (pcbPoly (pt 0 0) (pt 50 0) (pt 50 50))\r\n";
    const std::string kept = "   (copperPourIsland (islandOutline (pt 0 0) (pt 5 0) (pt 5 5)) (thermal (pt 1 1) (pt 2 2)))\r\n";
    const std::string tail = "  )\r\n";
    const std::string inert = "  (fromTo (netNameRef \"GND\") (pt 0 0) (pt 100 0))\r\n"
                              "  (gluePoint (pt 5 6)) (pickPoint (pt 7 8)) (refPoint (pt 1 1))\r\n"
                              "  (infoPoint (pt 9 10) (desc \"Gap\"))\r\n"
                              "  (table (tableType drillTable) (pt 15 16) (title \"Drills\"))\r\n";
    const std::string end = "))\r\n";
    auto census = [](PcbHandle board) {
        std::vector<size_t> counts;
        for (uint8_t kind = 1; kind < 40; ++kind) counts.push_back(ObjectsOf(board, kind).size());
        return counts;
    };
    PcbHandle plain = Commit(head + tail + end, {}, "Plain");
    ASSERT_TRUE(plain);
    const std::vector<size_t> without = census(plain);
    const std::string plainLog = Log();
    PcbHandle full = Commit(head + kept + tail + inert + end, {}, "Full");
    ASSERT_TRUE(full);
    EXPECT_EQ(census(full), without);
    EXPECT_EQ(ObjectsOf(full, eTrackObject).size(), 1u);
    // Nothing more is said of them than of the board without them.
    const std::string fullLog = Log();
    EXPECT_EQ(std::count(fullLog.begin(), fullLog.end(), '\n'), std::count(plainLog.begin(), plainLog.end(), '\n'))
        << fullLog << "\n----\n" << plainLog;
}

}  // namespace
