// Records of a Y-ZAN design that cannot be made on the board: each is left
// out with a warning in the import messages that names its line (counted
// from 0, like every line the reader reports), and the records around it are
// still made.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
