// The index of points by the segments they lie on, against the plain test of
// every point on every segment: the same points found, ends included, for
// level, upright, slanted (with few and with many whole-number points) and
// zero-length segments, on crowded places and at the ends of the number range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "HostPointIndex.h"

namespace {

struct P {
    int32_t x, y;
};

bool OnClosedSegment(P p, P a, P b) {
    const __int128 cross =
        __int128{int64_t{b.x} - a.x} * (int64_t{p.y} - a.y) - __int128{int64_t{b.y} - a.y} * (int64_t{p.x} - a.x);
    return cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

std::multiset<uint32_t> Found(const host::PointIndex& index, P a, P b) {
    std::multiset<uint32_t> ids;
    index.ForEachOn(a.x, a.y, b.x, b.y, [&](const host::PointIndex::Point& p) { ids.insert(p.Id); });
    return ids;
}

std::multiset<uint32_t> Expected(const std::vector<P>& points, P a, P b) {
    std::multiset<uint32_t> ids;
    for (size_t i = 0; i < points.size(); ++i)
        if (OnClosedSegment(points[i], a, b)) ids.insert(static_cast<uint32_t>(i));
    return ids;
}

TEST(HostPointIndex, FindsThePointsOnEverySegmentAsTheirPlainTestDoes) {
    std::mt19937 random(7);
    // A small grid, so that points crowd on places and segments pass them.
    std::uniform_int_distribution<int32_t> coordinate(-12, 12);
    for (int round = 0; round < 40; ++round) {
        std::vector<P> points;
        host::PointIndex index;
        for (int i = 0; i < 300; ++i) {
            const P p{coordinate(random) * 5, coordinate(random) * 5};
            points.push_back(p);
            index.Add(p.x, p.y, static_cast<uint32_t>(i));
        }
        index.Build();
        for (int s = 0; s < 200; ++s) {
            P a{coordinate(random) * 5, coordinate(random) * 5}, b{coordinate(random) * 5, coordinate(random) * 5};
            switch (s % 4) {
                case 0: b.y = a.y; break;  // level
                case 1: b.x = a.x; break;  // upright
                case 2: b = {a.x + (b.y - a.y), b.y}; break;  // at 45 degrees
                default: break;            // any slant, or no length
            }
            ASSERT_EQ(Found(index, a, b), Expected(points, a, b))
                << "segment (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
        }
    }
}

TEST(HostPointIndex, SlantedSegmentsWithManyOrFewWholeNumberPoints) {
    // A slant of 1 in 1000 has two whole-number points, one of 1000 in 1000
    // has a thousand and one: both searches meet points off the line too.
    std::vector<P> points;
    host::PointIndex index;
    for (int32_t x = 0; x <= 1000; x += 1)
        for (int32_t y : {x, x + 1, 0, 1}) {
            points.push_back({x, y});
            index.Add(x, y, static_cast<uint32_t>(points.size() - 1));
        }
    index.Build();
    const std::vector<std::pair<P, P>> segments = {
        {{0, 0}, {1000, 1000}}, {{1000, 1000}, {0, 0}}, {{0, 0}, {1000, 1}},  {{1000, 1}, {0, 0}},
        {{0, 1}, {999, 1000}},  {{10, 0}, {13, 3}},     {{13, 3}, {10, 0}},   {{500, 0}, {0, 500}},
        {{0, 0}, {2, 1000}},    {{7, 7}, {7, 7}},       {{3, -5}, {3, 5000}}, {{-5, 0}, {5000, 0}},
    };
    for (const auto& [a, b] : segments)
        EXPECT_EQ(Found(index, a, b), Expected(points, a, b))
            << "segment (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
}

TEST(HostPointIndex, TheEndsOfTheNumberRange) {
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    const std::vector<P> points = {{lo, lo}, {hi, hi}, {0, 0}, {lo, hi}, {hi, lo}, {-1, -1}, {1, 1}};
    host::PointIndex index;
    for (size_t i = 0; i < points.size(); ++i) index.Add(points[i].x, points[i].y, static_cast<uint32_t>(i));
    index.Build();
    const std::vector<std::pair<P, P>> segments = {
        {{lo, lo}, {hi, hi}}, {{lo, hi}, {hi, lo}}, {{lo, lo}, {lo, hi}}, {{lo, lo}, {hi, lo}}, {{hi, hi}, {hi, hi}},
    };
    for (const auto& [a, b] : segments) EXPECT_EQ(Found(index, a, b), Expected(points, a, b));
}

TEST(HostPointIndex, PlacesGroupThePointsThatShareThem) {
    host::PointIndex index;
    const std::vector<P> points = {{5, 5}, {0, 0}, {5, 5}, {0, 1}, {5, 5}, {0, 0}};
    for (size_t i = 0; i < points.size(); ++i) index.Add(points[i].x, points[i].y, static_cast<uint32_t>(i));
    index.Build();
    std::vector<std::vector<uint32_t>> places;
    index.ForEachPlace([&](const host::PointIndex::Point* first, const host::PointIndex::Point* last) {
        places.emplace_back();
        for (auto* p = first; p != last; ++p) places.back().push_back(p->Id);
    });
    const std::vector<std::vector<uint32_t>> expected = {{1, 5}, {3}, {0, 2, 4}};
    EXPECT_EQ(places, expected) << "by X then Y, each place's points in the order they came";
}

}  // namespace
