/*
 * Checks regions and the clip regions of memory device contexts through the return codes, boxes
 * and point hits that a caller gets back. Two small owners release a region or a context when the
 * test's scope ends, also when an assertion leaves the test early. Region tests combine or move
 * rectangles and read the result back. Clip tests select a region into a context and copy it out
 * into a region made beforehand, since GetClipRgn fills an existing region and does not create
 * one.
 */
#include "WinGdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TRect> RectsOf(HRGN r) {
    // The call without a buffer answers the number of rectangles, which sizes the vector for the
    // second call. An empty region gives an empty vector.
    std::vector<TRect> out(static_cast<size_t>(GetRegionRects(r, nullptr, 0)));
    GetRegionRects(r, out.data(), static_cast<int>(out.size()));
    return out;
}

// Owns a region for the length of a test.
struct Rgn {
    HRGN h;
    explicit Rgn(HRGN r) : h(r) {}
    Rgn(int32_t l, int32_t t, int32_t r, int32_t b) : h(CreateRectRgn(l, t, r, b)) {}
    ~Rgn() { DeleteObject(h); }
    // The conversion lends the handle to a call. Ownership stays here, so a test that deletes a
    // region itself works with a plain HRGN instead.
    operator HRGN() const { return h; }
};

struct Dc {
    HDC h = CreateCompatibleDC(nullptr);
    ~Dc() { DeleteDC(h); }
    operator HDC() const { return h; }
};

TEST(WinGdi, RectangleRegion) {
    Rgn r(10, 20, 30, 40);
    TRect box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box, (TRect{10, 20, 30, 40}));
    EXPECT_TRUE(PtInRegion(r, 10, 20));
    EXPECT_TRUE(PtInRegion(r, 29, 39));
    EXPECT_FALSE(PtInRegion(r, 30, 39));  // right and bottom are exclusive
    EXPECT_FALSE(PtInRegion(r, 29, 40));
    // The corners are put in order: (30,40)-(10,20) describes the same area as (10,20)-(30,40).
    Rgn swapped(30, 40, 10, 20);  // corners in any order
    EXPECT_TRUE(EqualRgn(r, swapped));
}

TEST(WinGdi, EmptyRegion) {
    // Left equals right, so the region has no width and is empty although it spans 45 rows.
    Rgn e(5, 5, 5, 50);
    // The box starts with other numbers so that the zeros checked below must have been written by
    // GetRgnBox.
    TRect box{1, 2, 3, 4};
    EXPECT_EQ(GetRgnBox(e, &box), NULLREGION);
    EXPECT_EQ(box, (TRect{0, 0, 0, 0}));
    EXPECT_FALSE(PtInRegion(e, 5, 5));
}

struct CombineCase {
    int mode;
    int complexity;
    std::vector<TRect> rects;  // in band order
};

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

// Two overlapping squares: A = (0,0)-(10,10), B = (5,5)-(15,15).
TEST_P(CombineTest, GivesBandedRectangles) {
    // The destination must exist before CombineRgn is called, because the call replaces the
    // content of a region and does not make one.
    Rgn a(0, 0, 10, 10), b(5, 5, 15, 15), d(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, GetParam().mode), GetParam().complexity);
    // The list is compared in order: bands from top to bottom, and within a band from left to
    // right.
    EXPECT_EQ(RectsOf(d), GetParam().rects);
}

// The edges at y = 5 and y = 10 cut the union into bands. With RGN_OR, rows 0 to 5 hold A alone,
// rows 5 to 10 hold one piece from x = 0 to 15, and rows 10 to 15 hold B alone. RGN_XOR drops x =
// 5 to 10 from the middle band, which leaves two pieces there. RGN_COPY ignores the second source.
INSTANTIATE_TEST_SUITE_P(
    Modes, CombineTest,
    ::testing::Values(CombineCase{RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
                      CombineCase{RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
                      CombineCase{RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
                      CombineCase{RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
                      CombineCase{RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}}));

TEST(WinGdi, AdjacentPiecesMergeIntoOneRectangle) {
    // The first two halves share the edge x = 5 and join to (0,0)-(10,10). The third piece has the
    // same left and right and starts at y = 10, so the two bands join as well.
    Rgn left(0, 0, 5, 10), right(5, 0, 10, 10), top(0, 10, 10, 20), whole(0, 0, 10, 20);
    EXPECT_EQ(CombineRgn(left, left, right, RGN_OR), SIMPLEREGION);  // dest may be a source
    EXPECT_EQ(CombineRgn(left, top, left, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(left, whole));
}

TEST(WinGdi, HoleInTheMiddle) {
    Rgn r(0, 0, 30, 30), hole(10, 10, 20, 20);
    EXPECT_EQ(CombineRgn(r, r, hole, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(r, 15, 15));
    EXPECT_TRUE(PtInRegion(r, 5, 15));
    EXPECT_TRUE(PtInRegion(r, 25, 15));
    EXPECT_TRUE(PtInRegion(r, 15, 25));
    TRect box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box, (TRect{0, 0, 30, 30}));
    // One shared pixel is enough: (5,5)-(12,12) reaches into the hole but also covers part of the
    // frame, while (11,11)-(19,19) lies wholly inside the hole.
    EXPECT_TRUE(RectInRegion(r, TRect{5, 5, 12, 12}));
    EXPECT_FALSE(RectInRegion(r, TRect{11, 11, 19, 19}));
    EXPECT_EQ(CombineRgn(r, r, hole, RGN_OR), SIMPLEREGION);  // filled again
}

TEST(WinGdi, OffsetAndSetRect) {
    Rgn r(0, 0, 10, 10);
    // The offset is added to both corners: (0,0)-(10,10) becomes (5,-5)-(15,5). Negative
    // coordinates are valid.
    EXPECT_EQ(OffsetRgn(r, 5, -5), SIMPLEREGION);
    TRect box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box, (TRect{5, -5, 15, 5}));
    EXPECT_TRUE(SetRectRgn(r, 1, 1, 2, 2));
    GetRgnBox(r, &box);
    EXPECT_EQ(box, (TRect{1, 1, 2, 2}));
}

TEST(WinGdi, StaleAndForeignHandlesAreErrorsNotCrashes) {
    // A plain handle is used because the test deletes the region itself and then goes on using the
    // stale value.
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    ASSERT_TRUE(DeleteObject(r));
    EXPECT_FALSE(DeleteObject(r));
    EXPECT_EQ(GetRgnBox(r, nullptr), ERROR);
    EXPECT_FALSE(PtInRegion(r, 0, 0));
    Rgn ok(0, 0, 1, 1);
    EXPECT_EQ(CombineRgn(ok, r, ok, RGN_OR), ERROR);
    // 99 is not a combine mode, so the call fails even though its three regions are valid.
    EXPECT_EQ(CombineRgn(ok, ok, ok, 99), ERROR);
    EXPECT_FALSE(DeleteObject(nullptr));

    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetClipRgn(dc, ok), -1);
    EXPECT_EQ(SelectClipRgn(dc, ok), ERROR);
    EXPECT_EQ(ExcludeClipRect(dc, 0, 0, 1, 1), ERROR);
    EXPECT_EQ(CreateCompatibleDC(dc), nullptr);
}

TEST(WinGdi, NewMemoryDCHasNoClipRegion) {
    Dc dc;
    Rgn r(7, 7, 8, 8);
    // GetClipRgn has three answers: 0 for no clip region, 1 when it copied one out, and -1 for a
    // bad context.
    EXPECT_EQ(GetClipRgn(dc, r), 0);
    TRect box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box, (TRect{7, 7, 8, 8}));  // untouched
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (TRect{0, 0, 1, 1}));  // the surface of its stock bitmap
    Dc second;
    HDC compatible = CreateCompatibleDC(second);
    EXPECT_NE(compatible, nullptr);
    DeleteDC(compatible);
}

TEST(WinGdi, SelectClipRgnKeepsACopy) {
    Dc dc;
    Rgn r(0, 0, 50, 50), out(0, 0, 0, 0);
    EXPECT_EQ(SelectClipRgn(dc, r), SIMPLEREGION);
    SetRectRgn(r, 0, 0, 1, 1);  // the DC's region does not follow
    ASSERT_EQ(GetClipRgn(dc, out), 1);
    TRect box;
    GetRgnBox(out, &box);
    EXPECT_EQ(box, (TRect{0, 0, 50, 50}));
    // Selecting nullptr removes the clip region. The answer is still SIMPLEREGION, as the surface
    // itself then bounds the drawing.
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc, out), 0);
}

TEST(WinGdi, ExcludeAndIntersectChangeTheClipRegion) {
    Dc dc;
    Rgn area(0, 0, 100, 100), out(0, 0, 0, 0);
    SelectClipRgn(dc, area);
    // The region keeps its 100 by 100 extent although the surface is one pixel, so the point
    // (25,15) is still inside it below.
    EXPECT_EQ(ExcludeClipRect(dc, 10, 10, 20, 20), COMPLEXREGION);
    ASSERT_EQ(GetClipRgn(dc, out), 1);
    EXPECT_FALSE(PtInRegion(out, 15, 15));
    EXPECT_TRUE(PtInRegion(out, 25, 15));
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 30, 30), COMPLEXREGION);
    GetClipRgn(dc, out);
    EXPECT_FALSE(PtInRegion(out, 50, 50));
    EXPECT_TRUE(PtInRegion(out, 25, 25));
    EXPECT_EQ(IntersectClipRect(dc, 12, 12, 18, 18), NULLREGION);  // inside the hole
}

TEST(WinGdi, WithoutAClipRegionClippingStartsFromTheSurface) {
    Dc dc;
    EXPECT_TRUE(PtVisible(dc, 0, 0));
    EXPECT_FALSE(PtVisible(dc, 1, 0));
    // The surface has a single pixel, and excluding it leaves nothing.
    EXPECT_EQ(ExcludeClipRect(dc, 0, 0, 1, 1), NULLREGION);
    Rgn out(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, out), 1);  // now it has one, and it is empty
    EXPECT_FALSE(PtVisible(dc, 0, 0));
    SelectClipRgn(dc, nullptr);
    // The clip region was just removed, so the intersection is taken with the surface:
    // (-5,-5)-(5,5) is cut to (0,0)-(1,1).
    EXPECT_EQ(IntersectClipRect(dc, -5, -5, 5, 5), SIMPLEREGION);
    GetClipRgn(dc, out);
    TRect box;
    GetRgnBox(out, &box);
    EXPECT_EQ(box, (TRect{0, 0, 1, 1}));
}

}  // namespace
