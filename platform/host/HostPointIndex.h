// Points of a sheet found by the segments they lie on: the stand-ins' net
// and connection lists ask, for every wire segment, which pin ends, vertices
// and labels touch it. The points are kept sorted twice (by X then Y, and by
// Y then X), so that a vertical or horizontal segment is one range of one
// list; a slanted segment visits its few lattice points, or else the points
// within its X range. Each query costs a search and the points it finds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace host {

class PointIndex {
public:
    struct Point {
        int32_t X, Y;
        uint32_t Id;  // the caller's number for the point
    };

    void Reserve(size_t n) { byX_.reserve(n); }
    void Add(int32_t x, int32_t y, uint32_t id) { byX_.push_back({x, y, id}); }

    // To be called once, after the last Add and before the first query.
    void Build() {
        // Stable, so that points of one place keep the order they came in.
        std::stable_sort(byX_.begin(), byX_.end(), [](const Point& a, const Point& b) {
            return a.X != b.X ? a.X < b.X : a.Y < b.Y;
        });
        byY_ = byX_;
        std::stable_sort(byY_.begin(), byY_.end(), [](const Point& a, const Point& b) {
            return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
        });
    }

    // Calls f(first, last) for the points of each place in turn, by X then Y.
    template <class F>
    void ForEachPlace(F&& f) const {
        for (size_t i = 0, j = 0; i < byX_.size(); i = j) {
            for (j = i + 1; j < byX_.size() && byX_[j].X == byX_[i].X && byX_[j].Y == byX_[i].Y;) ++j;
            f(byX_.data() + i, byX_.data() + j);
        }
    }

    // Calls f(point) for every point on the closed segment from (ax, ay) to
    // (bx, by), ends included; a segment of no length finds the points at
    // its place.
    template <class F>
    void ForEachOn(int32_t ax, int32_t ay, int32_t bx, int32_t by, F&& f) const {
        const int32_t minX = std::min(ax, bx), maxX = std::max(ax, bx);
        const int32_t minY = std::min(ay, by), maxY = std::max(ay, by);
        if (ax == bx) {
            Range(byX_, ax, minY, maxY, f, [](const Point& p) { return p.X; }, [](const Point& p) { return p.Y; });
            return;
        }
        if (ay == by) {
            Range(byY_, ay, minX, maxX, f, [](const Point& p) { return p.Y; }, [](const Point& p) { return p.X; });
            return;
        }
        const int64_t dx = int64_t{bx} - ax, dy = int64_t{by} - ay;
        const int64_t steps = std::gcd(std::llabs(dx), std::llabs(dy));
        auto first = std::lower_bound(byX_.begin(), byX_.end(), minX,
                                      [](const Point& p, int32_t x) { return p.X < x; });
        auto last = std::upper_bound(first, byX_.end(), maxX, [](int32_t x, const Point& p) { return x < p.X; });
        if (steps < kLatticeVisits && steps < last - first) {
            // Few whole-number points lie on it: look each one up, in the
            // order of the X-sorted list.
            const int64_t sx = dx / steps, sy = dy / steps;
            for (int64_t k = 0; k <= steps; ++k) {
                const int64_t i = sx > 0 ? k : steps - k;
                const int32_t x = static_cast<int32_t>(ax + sx * i), y = static_cast<int32_t>(ay + sy * i);
                Range(byX_, x, y, y, f, [](const Point& p) { return p.X; }, [](const Point& p) { return p.Y; });
            }
            return;
        }
        for (auto it = first; it != last; ++it) {
            if (it->Y < minY || it->Y > maxY) continue;
            // Each product takes up to 65 bits.
            if (__int128{dx} * (int64_t{it->Y} - ay) == __int128{dy} * (int64_t{it->X} - ax)) f(*it);
        }
    }

private:
    static constexpr int64_t kLatticeVisits = 64;

    // The points of `list` (sorted by major then minor) whose major is m and
    // whose minor lies in [lo, hi].
    template <class F, class Major, class Minor>
    static void Range(const std::vector<Point>& list, int32_t m, int32_t lo, int32_t hi, F& f, Major major,
                      Minor minor) {
        auto it = std::lower_bound(list.begin(), list.end(), std::make_pair(m, lo), [&](const Point& p, auto key) {
            return major(p) != key.first ? major(p) < key.first : minor(p) < key.second;
        });
        for (; it != list.end() && major(*it) == m && minor(*it) <= hi; ++it) f(*it);
    }

    std::vector<Point> byX_, byY_;
};

}  // namespace host
