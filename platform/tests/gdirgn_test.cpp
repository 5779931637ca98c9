// Banded regions, their combinations and USER's rectangle calls.
#include "gdi_fixture.h"

#include <vector>

namespace {

using RegionTest = GdiTest;

// The region's rectangles, read back through PtInRegion over a small grid
// and GetRgnBox, so the test does not depend on the list's layout.
std::vector<std::vector<bool>> pixelsOf(HRGN r, int size) {
  // Indexed row first, as grid[y][x]. Only pixels 0 to size - 1 are asked about, so a region must
  // fit in that square to be seen whole.
  std::vector<std::vector<bool>> grid(size, std::vector<bool>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) grid[y][x] = PtInRegion(r, static_cast<INT16>(x), static_cast<INT16>(y));
  return grid;
}

// Left and top are inside, right and bottom outside, so {1, 1, 6, 6} holds pixels 1 to 5 each way.
bool inRect(const RECT &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

TEST_F(RegionTest, CombineRgnMatchesItsModeOnEveryPixel) {
  // The two share {4, 3, 6, 6} and neither contains the other, so OR, XOR and DIFF each leave a
  // shape that one rectangle cannot hold.
  const RECT a{1, 1, 6, 6}, b{4, 3, 9, 8};
  struct Case {
    INT16 mode;
    INT16 type;
    RECT box;
    bool (*keep)(bool, bool);
  };
  // DIFF keeps a's full box although b bites off its lower right corner: columns 1 to 3 still
  // reach every row, and rows 1 and 2 still reach every column.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {4, 3, 6, 6}, [](bool x, bool y) { return x && y; }},
      {RGN_OR, COMPLEXREGION, {1, 1, 9, 8}, [](bool x, bool y) { return x || y; }},
      {RGN_XOR, COMPLEXREGION, {1, 1, 9, 8}, [](bool x, bool y) { return x != y; }},
      {RGN_DIFF, COMPLEXREGION, {1, 1, 6, 6}, [](bool x, bool) { return x; }},
      {RGN_COPY, SIMPLEREGION, {1, 1, 6, 6}, [](bool x, bool) { return x; }},
  };
  for (const Case &c : cases) {
    // Made anew for each mode, because ra is overwritten at the end of the pass. dest starts empty
    // but must exist, since CombineRgn fills a region and creates none.
    HRGN ra = CreateRectRgnIndirect(&a), rb = CreateRectRgnIndirect(&b), dest = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(dest, ra, rb, c.mode), c.type) << c.mode;
    RECT box;
    EXPECT_EQ(GetRgnBox(dest, &box), c.type);
    EXPECT_TRUE(EqualRect(&box, &c.box)) << c.mode;
    auto grid = pixelsOf(dest, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        // DIFF is worked out here from both rectangles: (1, 1) lies in a alone and stays, (4, 3)
        // lies in both and goes.
        bool expected = c.mode == RGN_DIFF ? inRect(a, x, y) && !inRect(b, x, y)
                                           : c.keep(inRect(a, x, y), inRect(b, x, y));
        ASSERT_EQ(grid[y][x], expected) << "mode " << c.mode << " at " << x << ", " << y;
      }
    // The destination may be one of the sources.
    EXPECT_EQ(CombineRgn(ra, ra, rb, c.mode), c.type);
    // dest still holds the result made from separate handles, so equality shows that writing over
    // a source did not disturb the reading of it.
    EXPECT_TRUE(EqualRgn(ra, dest));
    for (HRGN h : {ra, rb, dest}) DeleteObject(h);
  }
}

TEST_F(RegionTest, SamePixelsMakeTheSameBandedList) {
  // Two halves side by side and one above the other become one rectangle.
  HRGN left = CreateRectRgn(0, 0, 5, 10), right = CreateRectRgn(5, 0, 10, 10);
  HRGN top = CreateRectRgn(0, 0, 10, 4), bottom = CreateRectRgn(0, 4, 10, 10);
  HRGN whole = CreateRectRgn(0, 0, 10, 10);
  // The result replaces left, which from here on stands for the joined region; top does the same
  // below.
  EXPECT_EQ(CombineRgn(left, left, right, RGN_OR), SIMPLEREGION);
  EXPECT_EQ(CombineRgn(top, top, bottom, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(left, whole));
  EXPECT_TRUE(EqualRgn(top, whole));
  // A hole and its filling: four rectangles, then one again.
  HRGN hole = CreateRectRgn(3, 3, 6, 6);
  // The bands are rows 0 to 2 at full width, rows 3 to 5 split into columns 0 to 2 and 6 to 9, and
  // rows 6 to 9 at full width.
  EXPECT_EQ(CombineRgn(left, whole, hole, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(EqualRgn(left, whole));
  // With the hole filled the three bands have the same columns, so they must merge again for the
  // result to be simple and equal to whole.
  EXPECT_EQ(CombineRgn(left, left, hole, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(left, whole));
  // Empty results and empty inputs.
  EXPECT_EQ(CombineRgn(top, hole, hole, RGN_XOR), NULLREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(top, &box), NULLREGION);
  EXPECT_TRUE(IsRectEmpty(&box));
  // Corners given the wrong way round make an empty region; they are not swapped into {2, 2, 5,
  // 5}.
  HRGN reversed = CreateRectRgn(5, 5, 2, 2);
  EXPECT_EQ(GetRgnBox(reversed, &box), NULLREGION);
  // Moving and resetting.
  EXPECT_EQ(OffsetRgn(hole, -3, 10), SIMPLEREGION);
  // The hole is now {0, 13, 3, 16}: (0, 13) is its first pixel and (3, 16) lies just past its
  // last.
  EXPECT_TRUE(PtInRegion(hole, 0, 13));
  EXPECT_FALSE(PtInRegion(hole, 3, 16));
  SetRectRgn(hole, 0, 0, 10, 10);
  EXPECT_TRUE(EqualRgn(hole, whole));
  // RGN_AND needs a second source, and 9 is no combining mode; both calls report ERROR.
  EXPECT_EQ(CombineRgn(hole, hole, 0, RGN_AND), ERROR);
  EXPECT_EQ(CombineRgn(hole, hole, whole, 9), ERROR);
  for (HRGN h : {left, right, top, bottom, whole, hole, reversed}) EXPECT_TRUE(DeleteObject(h));
}

TEST_F(RegionTest, RectangleCalls) {
  struct Case {
    const char *name;
    RECT a, b;
    BOOL intersects;
    // The difference has to be one rectangle, so b cuts a only where it spans a's whole width or
    // height. In "overlap" it covers just a corner and a comes back uncut.
    RECT intersection, unionRect, difference;
  };
  const Case cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}, {0, 0, 10, 10}},
      {"touching edges do not intersect", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0},
       {0, 0, 20, 10}, {0, 0, 10, 10}},
      {"b covers a's right side", {0, 0, 10, 10}, {6, -5, 20, 15}, TRUE, {6, 0, 10, 10},
       {0, -5, 20, 15}, {0, 0, 6, 10}},
      {"b covers a's top", {0, 0, 10, 10}, {-1, -1, 11, 4}, TRUE, {0, 0, 10, 4}, {-1, -1, 11, 10},
       {0, 4, 10, 10}},
      {"b covers all of a", {2, 2, 4, 4}, {0, 0, 10, 10}, TRUE, {2, 2, 4, 4}, {0, 0, 10, 10},
       {0, 0, 0, 0}},
      {"an empty rectangle", {0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10},
       {0, 0, 10, 10}},
  };
  for (const Case &c : cases) {
    RECT r;
    EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.intersects) << c.name;
    EXPECT_TRUE(EqualRect(&r, &c.intersection)) << c.name;
    EXPECT_TRUE(UnionRect(&r, &c.a, &c.b)) << c.name;
    EXPECT_TRUE(EqualRect(&r, &c.unionRect)) << c.name;
    // FALSE is expected only when nothing of a remains, as when b covers all of it.
    EXPECT_EQ(SubtractRect(&r, &c.a, &c.b), IsRectEmpty(&c.difference) ? FALSE : TRUE) << c.name;
    EXPECT_TRUE(EqualRect(&r, &c.difference)) << c.name << ": " << r.left << " " << r.top << " "
                                              << r.right << " " << r.bottom;
  }
  RECT r;
  SetRect(&r, 1, 2, 3, 4);
  OffsetRect(&r, 10, 20);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.bottom, 24);
  EXPECT_TRUE(PtInRect(&r, POINT{11, 22}));
  EXPECT_FALSE(PtInRect(&r, POINT{13, 22}));  // right edge is outside
  InflateRect(&r, 2, -1);
  // The rectangle was {11, 22, 13, 24}, so top and bottom meet at 23. The cast to a const
  // reference lets the address of the temporary be taken; it lives until the statement ends.
  EXPECT_TRUE(EqualRect(&r, &(const RECT &)RECT{9, 23, 15, 23})) << "sides out by 2, top and bottom in by 1";
  SetRectEmpty(&r);
  EXPECT_TRUE(IsRectEmpty(&r));
  RECT e1{5, 5, 5, 5}, e2{1, 1, 0, 0};
  // Both are empty, e2 because its right and bottom lie before its left and top, so there is
  // nothing to unite.
  EXPECT_FALSE(UnionRect(&r, &e1, &e2));
}
