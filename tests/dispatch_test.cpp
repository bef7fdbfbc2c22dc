// Action dispatch: (action, navigation state) -> result and the state after.
#include <string>

#include "tv/tv.h"
#include "tv_fixture.h"

namespace {

enum Setup {
  NOTHING,      // no list, empty stack
  GRID,         // grid fixture with 4 columns
  NO_FOCUS,     // built, but nothing focusable: current -1
  NESTED,       // nested root page
  NESTED_DEEP,  // nested, entered A then B: depth 2
  BAD_ON_TOP,   // nested root with a frame of the root and one of an unparseable template
  GONE_ON_TOP,  // nested root with a frame of the root and one of a missing template
};

void prepare(Setup s, int current) {
  ASSERT_EQ(0, qorel_add_template("grid", tv_grid_template().c_str()));
  ASSERT_EQ(0, qorel_add_template("nested", tv_nested_template().c_str()));
  ASSERT_EQ(0, qorel_add_template("bad", "[]"));
  const std::string off = "\"Extension\":{\"UWP\":{\"Focusable\":false}}";
  ASSERT_EQ(0, qorel_add_template("off", tv_page({tv_setting("S", {tv_item("x", off)})}).c_str()));
  qorel_set_tv_columns(4);
  switch (s) {
    case NOTHING:
      return;
    case GRID:
      ASSERT_EQ(0, qorel_focus_build("grid", nullptr));
      break;
    case NO_FOCUS:
      ASSERT_EQ(0, qorel_focus_build("off", nullptr));
      return;
    case NESTED:
      ASSERT_EQ(0, qorel_focus_build("nested", nullptr));
      break;
    case NESTED_DEEP:
      ASSERT_EQ(0, qorel_focus_build("nested", nullptr));
      ASSERT_EQ(0, qorel_focus_enter(1));
      ASSERT_EQ(0, qorel_focus_enter(1));
      break;
    case BAD_ON_TOP:
      ASSERT_EQ(0, qorel_focus_build("nested", nullptr));
      ASSERT_EQ(1, qorel_nav_push("nested", "", "E"));
      ASSERT_EQ(2, qorel_nav_push("bad", "", "x"));
      break;
    case GONE_ON_TOP:
      ASSERT_EQ(0, qorel_focus_build("nested", nullptr));
      ASSERT_EQ(1, qorel_nav_push("nested", "", "E"));
      ASSERT_EQ(2, qorel_nav_push("missing", "", "x"));
      break;
  }
  ASSERT_EQ(0, qorel_focus_set(current));
}

struct Case {
  const char *action;
  Setup setup;
  int current;  // focus before
  int rc;
  int current_after;  // -1 also for "no list"
  int depth_after;
};

// A back step whose rebuild finds no template answers 1 with frames still on
// the stack: that is passed on, not turned into "at the root" (3).
const Case CASES[] = {
    {nullptr, GRID, 0, -1, 0, 0},       {"", GRID, 0, -1, 0, 0},
    {"nav", GRID, 0, -1, 0, 0},         {"nav_up ", GRID, 0, -1, 0, 0},
    {"play", NOTHING, 0, 1, -1, 0},     {"play", GRID, 3, 1, 3, 0},
    {"volume_up", GRID, 3, 1, 3, 0},    {"number_5", GRID, 3, 1, 3, 0},
    {"menu", NESTED, 1, 1, 1, 0},       {"search", GRID, 3, 1, 3, 0},
    {"info", NOTHING, 0, 1, -1, 0},     {"red", GRID, 3, 1, 3, 0},
    {"nav_down", NOTHING, 0, 1, -1, 0}, {"nav_down", NO_FOCUS, 0, 1, -1, 0},
    {"NAV_DOWN", GRID, 1, 0, 5, 0},     {"nav_down", GRID, 14, 1, 14, 0},
    {"nav_down", GRID, 4, 0, 7, 0},     {"nav_up", GRID, 7, 0, 4, 0},
    {"nav_up", GRID, 0, 1, 0, 0},       {"nav_left", GRID, 1, 0, 0, 0},
    {"nav_right", GRID, 3, 1, 3, 0},    {"page_down", GRID, 0, 0, 6, 0},
    {"Page_Up", GRID, 6, 0, 0, 0},      {"first", GRID, 9, 0, 0, 0},
    {"last", GRID, 0, 0, 14, 0},        {"back", NOTHING, 0, 3, -1, 0},
    {"home", NOTHING, 0, 3, -1, 0},     {"BACK", GRID, 5, 3, 5, 0},
    {"home", GRID, 5, 3, 5, 0},         {"confirm", NOTHING, 0, 1, -1, 0},
    {"confirm", NO_FOCUS, 0, 1, -1, 0}, {"confirm", NESTED, 0, 2, 0, 0},
    {"confirm", NESTED, 1, 0, 0, 1},    {"confirm", GRID, 2, 2, 2, 0},
    {"back", NESTED_DEEP, 0, 0, 1, 1},  {"home", NESTED_DEEP, 0, 0, 1, 0},
    {"back", BAD_ON_TOP, 2, -1, 2, 1},  {"home", BAD_ON_TOP, 2, -1, 2, 1},
    {"back", GONE_ON_TOP, 2, 1, 2, 1},  {"home", GONE_ON_TOP, 2, 1, 2, 1},
};

}  // namespace

class Dispatch : public QorelTest {};

TEST_F(Dispatch, Table) {
  for (const Case &c : CASES) {
    SCOPED_TRACE(testing::Message()
                 << tv_str(c.action) << " setup " << c.setup << " from " << c.current);
    qorel_init();
    prepare(c.setup, c.current);
    EXPECT_EQ(c.rc, qorel_focus_apply(c.action));
    EXPECT_EQ(c.current_after, qorel_focus_index());
    EXPECT_EQ(c.depth_after, qorel_nav_depth());
  }
}

TEST_F(Dispatch, ConfirmBuildsTheSubPageAndHomeReturns) {
  prepare(NESTED, 1);
  ASSERT_EQ(0, qorel_focus_apply("confirm"));
  EXPECT_STREQ("A", T.list.page_path);
  EXPECT_STREQ("x", qorel_focus_field(0, "path"));
  ASSERT_EQ(0, qorel_focus_apply("nav_right"));  // onto B, beside x in 4 columns
  ASSERT_EQ(0, qorel_focus_apply("confirm"));
  EXPECT_STREQ("A/B", T.list.page_path);
  EXPECT_EQ(2, qorel_nav_depth());
  EXPECT_EQ(2, qorel_focus_apply("confirm"));  // C has no sub-page
  ASSERT_EQ(0, qorel_focus_apply("home"));
  EXPECT_EQ(0, qorel_nav_depth());
  EXPECT_STREQ("", T.list.page_path);
  EXPECT_EQ(1, qorel_focus_index());
  EXPECT_STREQ("A", qorel_nav_field(0, "popped_path"));
  EXPECT_EQ(3, qorel_focus_apply("home"));
}

TEST_F(Dispatch, BeforeAnyTvCall) {
  tv_cleanup();
  EXPECT_EQ(3, qorel_focus_apply("back"));
  EXPECT_EQ(1, T.initialized);
}

namespace {

// A build whose render fails keeps the old list, but its render output is
// gone: confirm must not tell the host to activate an item that has a sub-page.
TEST_F(QorelTest, ConfirmOnAListThatOutlivedItsRenderIsNotHandled) {
  ASSERT_EQ(qorel_add_template("t.json",
                               "{\"Settings\":[{\"Key\":\"S\",\"Items\":[{\"Key\":\"plain\"},"
                               "{\"Key\":\"sub\",\"Group\":{\"Settings\":[{\"Key\":\"SS\","
                               "\"Items\":[{\"Key\":\"x\"}]}]}}]}]}"),
            0);
  ASSERT_EQ(qorel_focus_build("t.json", nullptr), 0);
  ASSERT_EQ(qorel_focus_set(1), 0);
  ASSERT_EQ(qorel_focus_build("t.json", "missing"), 1);
  ASSERT_EQ(qorel_focus_count(), 2);
  EXPECT_EQ(qorel_focus_apply("confirm"), 1);
  ASSERT_EQ(qorel_focus_build("t.json", nullptr), 0);  // what a host does then
  ASSERT_EQ(qorel_focus_set(1), 0);
  EXPECT_EQ(qorel_focus_apply("confirm"), 0);
  EXPECT_EQ(qorel_nav_depth(), 1);
}

}  // namespace
