// Focus movement over sections and grid, and the reachability check.
#include <climits>
#include <string>

#include "model/model.h"
#include "tv/tv.h"
#include "tv_fixture.h"

namespace {

// Grid fixture positions with 4 columns:
//   S1 (section 0): 0(0,0) 1(0,1) 2(0,2) 3(0,3) / 4(1,0) 5(1,1) 6(1,2)
//   S2 (section 1): empty
//   S3 (section 2): 7(0,0) 8(0,1) 9(0,2)
//   S4 (section 3): 10(0,0) 11(0,1) 12(0,2) 13(0,3) / 14(1,0)
struct MoveCase {
  int cols, rows;
  int start;
  const char *dir;
  int want;
};

const MoveCase MOVES[] = {
    // up: inside a section, off the top, across the empty section, onto a short last row
    {4, 10, 5, "up", 1},
    {4, 10, 14, "up", 10},
    {4, 10, 1, "up", -1},
    {4, 10, 7, "up", 4},
    {4, 10, 9, "up", 6},
    {4, 10, 13, "up", 9},
    // down: onto a short row, across the empty section, off the end
    {4, 10, 1, "down", 5},
    {4, 10, 3, "down", 6},
    {4, 10, 4, "down", 7},
    {4, 10, 6, "down", 9},
    {4, 10, 9, "down", 12},
    {4, 10, 12, "down", 14},
    {4, 10, 10, "down", 14},
    {4, 10, 14, "down", -1},
    // left and right never leave the row or the section
    {4, 10, 0, "left", -1},
    {4, 10, 1, "left", 0},
    {4, 10, 4, "left", -1},
    {4, 10, 7, "left", -1},
    {4, 10, 0, "right", 1},
    {4, 10, 2, "right", 3},
    {4, 10, 3, "right", -1},
    {4, 10, 6, "right", -1},
    {4, 10, 9, "right", -1},
    {4, 10, 14, "right", -1},
    // pages of rows x cols, bounded by the section
    {4, 10, 0, "pagedown", 6},
    {4, 10, 6, "pageup", 0},
    {4, 10, 8, "pagedown", 9},
    {4, 10, 8, "pageup", 7},
    {4, 1, 0, "pagedown", 4},
    {4, 1, 1, "pagedown", 5},
    {4, 1, 4, "pagedown", 6},
    {4, 1, 5, "pageup", 1},
    {4, 1, 2, "pageup", 0},
    {4, 1, 11, "pagedown", 14},
    {4, 1, 14, "pageup", 10},
    {4, 1, 9, "pagedown", 9},
    // first and last ignore sections
    {4, 10, 5, "first", 0},
    {4, 10, 5, "last", 14},
    {4, 10, 0, "first", 0},
    {4, 10, 14, "last", 14},
    {4, 10, 0, "sideways", -1},
    // one column: no sideways moves, up and down walk the list
    {1, 10, 0, "left", -1},
    {1, 10, 0, "right", -1},
    {1, 10, 3, "right", -1},
    {1, 10, 3, "up", 2},
    {1, 10, 0, "up", -1},
    {1, 10, 6, "down", 7},
    {1, 10, 7, "up", 6},
    {1, 10, 10, "up", 9},
    {1, 10, 14, "down", -1},
    {1, 2, 0, "pagedown", 2},
    {1, 2, 5, "pagedown", 6},
    {1, 2, 8, "pageup", 7},
    {1, 10, 7, "pagedown", 9},
    // settings far beyond the list: one row per section, pages cover everything
    {INT_MAX, 10, 3, "down", 9},
    {INT_MAX, 10, 9, "down", 12},
    {INT_MAX, 10, 13, "down", -1},
    {INT_MAX, 10, 12, "up", 9},
    {INT_MAX, 10, 13, "up", 9},
    {INT_MAX, 10, 6, "up", -1},
    {INT_MAX, 10, 5, "right", 6},
    {INT_MAX, 10, 6, "right", -1},
    {INT_MAX, 10, 6, "left", 5},
    {INT_MAX, 10, 0, "pagedown", 6},
    {INT_MAX, 10, 6, "pageup", 0},
    {INT_MAX, 2, 3, "pagedown", 6},
    {INT_MAX, INT_MAX, 0, "pagedown", 6},
    {INT_MAX, INT_MAX, 14, "pageup", 10},
    {65536, 65536, 0, "pagedown", 6},
    {65536, 65536, 8, "pagedown", 9},
    {65536, 32768, 9, "pageup", 7},
    {1, INT_MAX, 10, "pagedown", 14},
    {1, INT_MAX, 14, "pageup", 10},
    {2, INT_MAX, 0, "pagedown", 6},
    {3, 1431655766, 1, "pagedown", 6},
};

}  // namespace

class Move : public QorelTest {
 protected:
  void build(int cols, int rows) {
    qorel_set_tv_columns(cols);
    qorel_set_tv_rows(rows);
    ASSERT_EQ(0, tv_add_and_build("grid", tv_grid_template()));
    ASSERT_EQ(15, qorel_focus_count());
  }
};

TEST_F(Move, Table) {
  for (const MoveCase &c : MOVES) {
    SCOPED_TRACE(testing::Message()
                 << "cols " << c.cols << " rows " << c.rows << ": " << c.start << " " << c.dir);
    build(c.cols, c.rows);
    EXPECT_EQ(c.want, qorel_focus_move(c.start, c.dir));
    EXPECT_EQ(0, qorel_focus_index());  // a move only answers
  }
}

TEST_F(Move, DirectionNames) {
  struct Case {
    const char *dir;
    int want;
  } cases[] = {
      {"UP", 1},    {"Down", 8},  {"PageDown", 6}, {"LEFT", 4},   {"rIGHT", 6},
      {"FIRST", 0}, {"Last", 14}, {"up ", -1},     {" up", -1},   {"page_down", -1},
      {"", -1},     {"u", -1},    {"upup", -1},    {nullptr, -1},
  };
  build(4, 10);
  for (const Case &c : cases) EXPECT_EQ(c.want, qorel_focus_move(5, c.dir)) << tv_str(c.dir);
}

TEST_F(Move, BadStartOrUnbuiltList) {
  static const char *const dirs[] = {"up",     "down",     "left",  "right",
                                     "pageup", "pagedown", "first", "last"};
  for (const char *d : dirs) EXPECT_EQ(-1, qorel_focus_move(0, d)) << d;  // never built
  build(4, 10);
  for (const char *d : dirs) {
    EXPECT_EQ(-1, qorel_focus_move(-1, d)) << d;
    EXPECT_EQ(-1, qorel_focus_move(15, d)) << d;
    EXPECT_EQ(-1, qorel_focus_move(INT_MIN, d)) << d;
  }
  qorel_set_tv_columns(3);  // discards the list
  for (const char *d : dirs) EXPECT_EQ(-1, qorel_focus_move(0, d)) << d;
}

// Every target stays inside the list; sideways and page moves stay inside the
// item's section, for sane and for extreme settings alike.
TEST_F(Move, TargetsStayInsideTheirSections) {
  static const int settings[][2] = {
      {1, 1},       {2, 3},         {4, 10},        {5, 1},       {INT_MAX, 1}, {INT_MAX, INT_MAX},
      {1, INT_MAX}, {65536, 65536}, {46341, 46341}, {INT_MAX, 2}, {0, 10}};
  static const char *const dirs[] = {"up", "down", "left", "right", "pageup", "pagedown"};
  for (const auto &s : settings) {
    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
    build(s[0], s[1]);
    for (int i = 0; i < T.list.item_count; i++) {
      for (const char *d : dirs) {
        int to = qorel_focus_move(i, d);
        ASSERT_GE(to, -1) << i << " " << d;
        ASSERT_LT(to, T.list.item_count) << i << " " << d;
        std::string dir = d;
        if (dir == "up" || dir == "down") continue;
        if (dir == "pageup" || dir == "pagedown") ASSERT_GE(to, 0) << i << " " << d;
        if (to >= 0) EXPECT_EQ(T.list.items[i].section, T.list.items[to].section) << i << " " << d;
        if (to >= 0 && (dir == "left" || dir == "right"))
          EXPECT_EQ(T.list.items[i].row, T.list.items[to].row) << i << " " << d;
      }
    }
  }
}

TEST_F(Move, PagesOfALongSection) {
  // Two items before the long section, so its first item is 2.
  std::string t =
      tv_page({tv_setting("Head", tv_items("h", 2)), tv_setting("Long", tv_items("l", 50))});
  qorel_set_tv_columns(3);
  ASSERT_EQ(0, tv_add_and_build("long", t));
  ASSERT_EQ(52, qorel_focus_count());
  struct Case {
    int start;
    const char *dir;
    int want;
  } cases[] = {
      {2, "pagedown", 32}, {22, "pagedown", 51}, {31, "pagedown", 51}, {21, "pagedown", 51},
      {5, "pageup", 2},    {37, "pageup", 7},    {0, "pagedown", 1},   {51, "pageup", 21},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.want, qorel_focus_move(c.start, c.dir)) << c.start << c.dir;
}

TEST_F(Move, BuiltListsAreFullyReachable) {
  struct Case {
    int cols, rows;
    int start;  // -1: the built default focus
  } cases[] = {
      {4, 10, -1}, {1, 10, -1},           {INT_MAX, INT_MAX, -1},
      {3, 1, -1},  {INT_MAX, INT_MAX, 6},  // at the right end of its row: the rest lies leftwards
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows << " from " << c.start);
    build(c.cols, c.rows);
    if (c.start >= 0) T.list.default_focus = c.start;
    EXPECT_EQ(0, qorel_focus_unreachable_count());
    EXPECT_EQ(nullptr, qorel_focus_unreachable(0));
  }
}

TEST_F(Move, UnreachableListing) {
  EXPECT_EQ(0, qorel_focus_unreachable_count());  // not built
  EXPECT_EQ(nullptr, qorel_focus_unreachable(0));
  build(4, 10);
  // Without a start item nothing is reached; the list is made on demand.
  T.list.default_focus = -1;
  EXPECT_STREQ("a3", qorel_focus_unreachable(3));
  EXPECT_EQ(15, qorel_focus_unreachable_count());
  EXPECT_STREQ("a0", qorel_focus_unreachable(0));
  EXPECT_STREQ("d4", qorel_focus_unreachable(14));
  EXPECT_EQ(nullptr, qorel_focus_unreachable(15));
  EXPECT_EQ(nullptr, qorel_focus_unreachable(-1));
  // From the last section only the sections above it are reachable by up.
  T.list.default_focus = 12;
  EXPECT_EQ(0, qorel_focus_unreachable_count());
}

TEST_F(Move, UnreachableUnderAllocationFailure) {
  build(4, 10);
  for (long n = 1; n <= 3; n++) {
    SCOPED_TRACE(n);
    q_alloc_fail_at(n, 0);
    EXPECT_EQ(-1, qorel_focus_unreachable_count());
    q_alloc_fail_at(n, 0);
    EXPECT_EQ(nullptr, qorel_focus_unreachable(0));
    q_alloc_fail_at(0, 0);
    EXPECT_EQ(nullptr, T.list.unreachable);
    EXPECT_EQ(0, qorel_focus_unreachable_count());
  }
}
