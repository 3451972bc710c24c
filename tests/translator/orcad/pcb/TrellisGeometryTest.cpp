// The geometry of Layout outlines and routes, without a host: angles seen
// from a centre, the direction of a routed arc from its neighbours (also
// when the record holds too few of them), and point counts kept within a
// record's body.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "OrcadTranslator.h"

namespace {

struct TPoint {
    int32_t x, y;
    bool centre;
};

// A connection body of the vertices (kind 4 marks an arc centre); claimed
// is the vertex count the record states.
TRecordBody Connection(const std::vector<TPoint>& points, int claimed = -1) {
    TRecordBody b(36 + 20 * points.size(), 0);
    const int16_t count = static_cast<int16_t>(claimed < 0 ? points.size() : claimed);
    std::memcpy(&b[34], &count, 2);
    for (size_t i = 0; i < points.size(); ++i) {
        std::memcpy(&b[36 + 20 * i], &points[i].x, 4);
        std::memcpy(&b[40 + 20 * i], &points[i].y, 4);
        const int16_t kind = points[i].centre ? 4 : 0;
        std::memcpy(&b[50 + 20 * i], &kind, 2);
    }
    return b;
}

TEST(LayoutGeometry, AnglesSeenFromACentre) {
    struct {
        double x, y, degrees;
    } const cases[] = {
        {10, 0, 0},   {0, 10, 90},   {-10, 0, 180}, {0, -10, 270},
        {10, 10, 45}, {-10, 10, 135}, {-10, -10, 225}, {10, -10, 315},
    };
    for (const auto& c : cases) EXPECT_NEAR(OrcadAngle(0, 0, c.x, c.y), c.degrees, 1e-9) << c.x << ", " << c.y;
}

TEST(LayoutGeometry, ARoutedArcRunsByTheSlopeOfItsNeighbours) {
    TOrcadTranslator translator(nullptr);
    struct {
        const char* what;
        std::vector<TPoint> points;
        int centre;
        bool forward;
    } const cases[] = {
        // The first arc takes the slope after its end, 1 when none follows.
        {"no vertex after the end", {{0, 0, false}, {50, 0, true}, {100, 0, false}}, 1, false},
        {"a flat run after the end", {{0, 0, false}, {50, 0, true}, {100, 0, false}, {200, 10, false}}, 1, true},
        {"a steep run after the end", {{0, 0, false}, {50, 0, true}, {100, 0, false}, {110, 100, false}}, 1, false},
        {"ending lower", {{0, 100, false}, {50, 50, true}, {100, 0, false}}, 1, true},
        {"ending left", {{100, 0, false}, {50, 0, true}, {0, 0, false}}, 1, true},
        // Later arcs take the slope into their start.
        {"a flat run into the start", {{0, 0, false}, {100, 10, false}, {150, 10, true}, {200, 10, false}}, 2, true},
        {"a steep run into the start", {{0, 0, false}, {10, 100, false}, {60, 100, true}, {110, 100, false}}, 2, false},
        // After another arc: the segment before that one, or the run after
        // the end; 0 when the record holds neither.
        {"after an arc, nothing after the end",
         {{0, 0, false}, {50, 0, true}, {100, 0, false}, {150, 0, true}, {200, 0, false}},
         3,
         true},
        {"after an arc, a vertical run before it",
         {{0, 0, false}, {0, 100, false}, {50, 100, true}, {100, 100, false}, {150, 100, true}, {200, 100, false}},
         4,
         true},
    };
    for (const auto& c : cases) {
        const TRecordBody body = Connection(c.points);
        EXPECT_EQ(translator.ArcRunsForward(body, c.centre), c.forward) << c.what;
    }
}

TEST(LayoutGeometry, CountsStayWithinTheRecordBody) {
    // A record claiming more vertices than its body holds.
    const TRecordBody connection = Connection({{0, 0, false}, {10, 0, true}}, 5);
    EXPECT_EQ(ConnectionVertexCount(connection), 2);
    TOrcadTranslator translator(nullptr);
    // The arc centre is the last vertex held: no vertex beyond it is read.
    EXPECT_FALSE(translator.ArcRunsForward(connection, 1));

    TRecordBody obstacle(52 + 20 * 3, 0);
    const int16_t claimed = 40;
    std::memcpy(&obstacle[46], &claimed, 2);
    EXPECT_EQ(ObstaclePointCount(obstacle), 3);
    EXPECT_FALSE(ObstaclePointIsArcCentre(obstacle, 3));
    const TRecordBody cut(obstacle.begin(), obstacle.begin() + 60);
    EXPECT_EQ(ObstaclePointCount(cut), 0);
}

}  // namespace
