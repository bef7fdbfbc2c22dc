// Navigation stack: entering sub-pages, going back with focus restoration,
// host frames and their fields.
#include <climits>
#include <string>

#include "model/model.h"
#include "tv/tv.h"
#include "tv_fixture.h"

class Nav : public QorelTest {
 protected:
  // Leaves the root page of the nested template built, with three items, of which index 1, A,
  // leads to a page of two. The ASSERT ends just this helper on failure, so the calling test still
  // runs on.
  void build_nested() { ASSERT_EQ(0, tv_add_and_build("nested", tv_nested_template())); }
  // A null answer comes out as "(null)", which keeps a field that does not exist apart from one
  // that is empty.
  static std::string field(int i, const char *name) { return tv_str(qorel_nav_field(i, name)); }
  static std::string path_of(int i) { return tv_str(qorel_focus_field(i, "path")); }
};

// Walks from the root page into A and A/B and back again. Frame i tells which page was left at
// depth i and which item led onwards. The record of the last pop is read at the index equal to the
// current depth: going from depth 2 to 1 puts it at index 1, and the next pop puts it at index 0.
TEST_F(Nav, RoundTripThroughNestedPages) {
  build_nested();
  EXPECT_STREQ("nested", qorel_focus_root());
  ASSERT_EQ(0, qorel_focus_enter(1));  // A
  EXPECT_EQ(1, qorel_nav_depth());
  EXPECT_STREQ("A", T.list.page_path);
  ASSERT_EQ(2, qorel_focus_count());
  EXPECT_EQ("x", path_of(0));
  EXPECT_EQ(0, qorel_focus_index());
  EXPECT_EQ("nested", field(0, "template"));
  EXPECT_EQ("", field(0, "page"));
  EXPECT_EQ("A", field(0, "focus_path"));
  EXPECT_EQ("1", field(0, "focus_index"));

  ASSERT_EQ(0, qorel_focus_enter(1));  // A/B
  EXPECT_EQ(2, qorel_nav_depth());
  EXPECT_STREQ("A/B", T.list.page_path);
  EXPECT_EQ("C", path_of(0));
  EXPECT_EQ("D", path_of(1));
  EXPECT_EQ("A", field(1, "page"));
  // The focus path is relative to the page that was left, so it is B here, while the page path of
  // the built list is the joined A/B.
  EXPECT_EQ("B", field(1, "focus_path"));
  EXPECT_STREQ("nested", qorel_focus_root());
  EXPECT_EQ(1, qorel_focus_enter(0));  // C has no sub-page
  EXPECT_EQ(2, qorel_nav_depth());

  // Going back rebuilds page A and finds item B in it again, so the focus is 1 and not the 0 that
  // a fresh entry into A gave above.
  ASSERT_EQ(0, qorel_focus_back());
  EXPECT_EQ(1, qorel_nav_depth());
  EXPECT_STREQ("A", T.list.page_path);
  EXPECT_EQ(1, qorel_focus_index());
  EXPECT_EQ("B", field(1, "popped_path"));
  EXPECT_EQ("1", field(1, "popped_index"));
  // One frame is left, so index 0 is a live frame and has no popped fields.
  EXPECT_EQ("(null)", field(0, "popped_path"));

  ASSERT_EQ(0, qorel_nav_back());
  EXPECT_EQ(0, qorel_nav_depth());
  EXPECT_STREQ("", T.list.page_path);
  EXPECT_EQ(3, qorel_focus_count());
  EXPECT_EQ(1, qorel_focus_index());
  EXPECT_EQ("A", field(0, "popped_path"));
  EXPECT_EQ("1", field(0, "popped_index"));

  EXPECT_EQ(1, qorel_focus_back());  // empty stack: nothing changes
  EXPECT_EQ(1, qorel_focus_index());
  EXPECT_EQ("A", field(0, "popped_path"));
}

// The two refusals differ: -1 stands for no list or an index outside it, 1 for a valid item that
// has no sub-page. With three items, 3 is the first index past the end. None of them may push a
// frame or touch the list.
TEST_F(Nav, EnterRefusals) {
  EXPECT_EQ(-1, qorel_focus_enter(0));  // not built
  build_nested();
  struct Case {
    int index, rc;
  } cases[] = {{-1, -1}, {3, -1}, {INT_MAX, -1}, {0, 1}, {2, 1}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.rc, qorel_focus_enter(c.index)) << c.index;
    EXPECT_EQ(0, qorel_nav_depth()) << c.index;
    EXPECT_EQ(3, qorel_focus_count()) << c.index;
  }
}

TEST_F(Nav, EnterIntoAPageThatFailsToRender) {
  // The key holds a "/", so its child page resolves through a missing item.
  std::string t = tv_page({tv_setting(
      "S",
      {tv_item("ok"), tv_item("a/b", "\"Group\":" + tv_page({tv_setting("T", {tv_item("z")})}))})});
  ASSERT_EQ(0, tv_add_and_build("slash", t));
  // The focus is moved to the second item first, so the check for 1 further down proves that the
  // refused enter kept the old focus instead of rebuilding the page.
  ASSERT_EQ(0, qorel_focus_set(1));
  EXPECT_STREQ("a/b", qorel_focus_child_page(1));
  EXPECT_EQ(1, qorel_focus_enter(1));
  EXPECT_EQ(0, qorel_nav_depth());
  EXPECT_EQ(2, qorel_focus_count());
  EXPECT_EQ(1, qorel_focus_index());
  EXPECT_STREQ("", T.list.page_path);
}

// Null arguments to a push read back as empty text, and a host frame has no focus index, hence -1.
// With two frames pushed, index 2 is the popped record, still blank because nothing was popped,
// and 3 is outside. Field names match by exact case.
TEST_F(Nav, HostFramesAndFieldTable) {
  ASSERT_EQ(1, qorel_nav_push(nullptr, nullptr, nullptr));
  ASSERT_EQ(2, qorel_nav_push("t", "p/q", "f"));
  struct Case {
    int index;
    const char *name, *want;
  } cases[] = {
      {0, "template", ""},          {0, "page", ""},
      {0, "focus_path", ""},        {0, "focus_index", "-1"},
      {1, "template", "t"},         {1, "page", "p/q"},
      {1, "focus_path", "f"},       {1, "focus_index", "-1"},
      {2, "popped_path", ""},       {2, "popped_index", "-1"},
      {2, "template", nullptr},     {0, "popped_path", nullptr},
      {1, "popped_index", nullptr}, {3, "popped_path", nullptr},
      {-1, "template", nullptr},    {0, "Template", nullptr},
      {0, nullptr, nullptr},        {0, "depth", nullptr},
  };
  // The expected value goes through tv_str as well, so a null in the table matches a null answer.
  for (const Case &c : cases)
    EXPECT_EQ(tv_str(c.want), field(c.index, c.name)) << c.index << " " << tv_str(c.name);
  EXPECT_STREQ("", qorel_focus_root());
}

// Item x2 carries the default focus. A path that is unknown, empty or differs in case falls back
// to it, and the popped record then names the item that really got the focus: "gone" gives x2 and
// 2. Each round pops the frame it pushed, so the push returns depth 1 each time.
TEST_F(Nav, BackRestoresByPathElseDefault) {
  const std::string yes = "\"Extension\":{\"UWP\":{\"DefaultFocus\":true}}";
  std::string t = tv_page({tv_setting("S", {tv_item("x0"), tv_item("x1"), tv_item("x2", yes)})});
  ASSERT_EQ(0, qorel_add_template("df", t.c_str()));
  struct Case {
    const char *focus_path;
    int current;
    const char *popped;
  } cases[] = {{"x1", 1, "x1"}, {"gone", 2, "x2"}, {"", 2, "x2"}, {"X1", 2, "x2"}, {"x0", 0, "x0"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.focus_path);
    ASSERT_EQ(1, qorel_nav_push("df", nullptr, c.focus_path));
    ASSERT_EQ(0, qorel_focus_back());
    EXPECT_EQ(c.current, qorel_focus_index());
    EXPECT_EQ(c.popped, field(0, "popped_path"));
    EXPECT_EQ(std::to_string(c.current), field(0, "popped_index"));
  }
  // A page without items restores nothing.
  ASSERT_EQ(0, qorel_add_template("empty", "{\"Settings\":[]}"));
  ASSERT_EQ(1, qorel_nav_push("empty", "", "x1"));
  ASSERT_EQ(0, qorel_focus_back());
  EXPECT_EQ("", field(0, "popped_path"));
  EXPECT_EQ("-1", field(0, "popped_index"));
}

// A template that is not there gives 1, one that is there but does not parse to a page gives -1.
// Either way the three-item list built before stays in place, and so does the popped record of the
// earlier successful back.
TEST_F(Nav, BackWhoseBuildFails) {
  ASSERT_EQ(0, qorel_add_template("bad", "[]"));
  build_nested();
  ASSERT_EQ(0, qorel_focus_enter(1));
  ASSERT_EQ(0, qorel_focus_back());  // popped: A, 1
  struct Case {
    const char *templ;
    int rc;
  } cases[] = {{"missing", 1}, {"bad", -1}, {"", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.templ);
    ASSERT_EQ(1, qorel_nav_push(c.templ, "", "x"));
    EXPECT_EQ(c.rc, qorel_focus_back());
    EXPECT_EQ(0, qorel_nav_depth());  // the frame is gone all the same
    EXPECT_EQ("A", field(0, "popped_path"));
    EXPECT_EQ("1", field(0, "popped_index"));
    EXPECT_EQ(3, qorel_focus_count());
  }
}

TEST_F(Nav, ClearAndGrowth) {
  for (int i = 0; i < 40; i++)
    ASSERT_EQ(i + 1, qorel_nav_push(("t" + std::to_string(i)).c_str(), "p", "f"));
  // Sixteen frames fill the array, as the next test relies on, so 40 frames force it to grow.
  // Clearing drops the frames and the popped record but keeps the allocated array.
  EXPECT_EQ(64, T.nav.capacity);
  EXPECT_EQ("t0", field(0, "template"));
  EXPECT_EQ("t39", field(39, "template"));
  EXPECT_STREQ("t0", qorel_focus_root());
  qorel_nav_clear();
  EXPECT_EQ(0, qorel_nav_depth());
  EXPECT_EQ(64, T.nav.capacity);
  EXPECT_EQ("", field(0, "popped_path"));
  EXPECT_EQ("-1", field(0, "popped_index"));
  EXPECT_EQ(1, qorel_focus_back());
}

TEST_F(Nav, PushUnderAllocationFailure) {
  for (int i = 0; i < 16; i++) ASSERT_GT(qorel_nav_push("a", "b", "c"), 0);  // array full
  // Fails the first allocation of the push, then the second and so on, until a run meets no
  // failure and the push succeeds as frame 17. Since the array is full, growing it is among the
  // allocations tried. A failed push must leave the 16 old frames readable.
  for (long n = 1;; n++) {
    SCOPED_TRACE(n);
    q_alloc_fail_at(n, 0);
    int rc = qorel_nav_push("x", "y", "z");
    long failures = q_alloc_failures();
    q_alloc_fail_at(0, 0);
    if (failures == 0) {
      ASSERT_EQ(17, rc);
      break;
    }
    EXPECT_EQ(-1, rc);
    EXPECT_EQ(16, qorel_nav_depth());
    EXPECT_EQ("c", field(15, "focus_path"));
  }
  EXPECT_EQ("z", field(16, "focus_path"));
}

// From a sub-page the child page is joined from two paths, which may fail too:
// that is a failure (-1), not an item without a sub-page (1).
TEST_F(Nav, EnterUnderAllocationFailure) {
  build_nested();
  // Entering index 1 leads from the root page to A, and from A to A/B. Both targets hold two
  // items; the count here is that of the page being left.
  struct From {
    const char *page;
    int count;
  } froms[] = {{nullptr, 3}, {"A", 2}};
  for (const From &f : froms) {
    for (int persistent = 0; persistent <= 1; persistent++) {
      for (long n = 1;; n++) {
        SCOPED_TRACE(testing::Message() << tv_str(f.page) << " " << n << " " << persistent);
        qorel_nav_clear();
        ASSERT_EQ(0, qorel_focus_build("nested", f.page));
        q_alloc_fail_at(n, persistent);
        int rc = qorel_focus_enter(1);
        long failures = q_alloc_failures();
        q_alloc_fail_at(0, 0);
        if (failures == 0) {
          ASSERT_EQ(0, rc);
          break;
        }
        EXPECT_EQ(-1, rc);
        EXPECT_EQ(0, qorel_nav_depth());
        // A failed enter may keep the old list or leave none at all, but not a partly built one.
        // Building and entering again without failures then shows that the state is still usable.
        int count = qorel_focus_count();
        EXPECT_TRUE(count == f.count || count == 0) << count;
        ASSERT_EQ(0, qorel_focus_build("nested", f.page));
        ASSERT_EQ(0, qorel_focus_enter(1));
        EXPECT_EQ(1, qorel_nav_depth());
        EXPECT_EQ(2, qorel_focus_count());
      }
    }
  }
}

// Unlike a failed enter, a failed back does not restore the stack: the frame is gone and the depth
// is 0. The clear at the start of each round blanks the popped record, so an empty path afterwards
// proves that the failed call wrote none.
TEST_F(Nav, BackUnderAllocationFailure) {
  build_nested();
  for (int persistent = 0; persistent <= 1; persistent++) {
    for (long n = 1;; n++) {
      SCOPED_TRACE(testing::Message() << n << " " << persistent);
      qorel_nav_clear();
      ASSERT_EQ(0, qorel_focus_build("nested", nullptr));
      ASSERT_EQ(0, qorel_focus_enter(1));
      q_alloc_fail_at(n, persistent);
      int rc = qorel_focus_back();
      long failures = q_alloc_failures();
      q_alloc_fail_at(0, 0);
      if (failures == 0) {
        ASSERT_EQ(0, rc);
        EXPECT_EQ("A", field(0, "popped_path"));
        break;
      }
      EXPECT_EQ(-1, rc);
      EXPECT_EQ(0, qorel_nav_depth());
      EXPECT_EQ("", field(0, "popped_path"));  // nothing was recorded
      ASSERT_EQ(0, qorel_focus_build("nested", nullptr));
      ASSERT_EQ(0, qorel_focus_enter(1));
      ASSERT_EQ(0, qorel_focus_back());
      EXPECT_EQ(1, qorel_focus_index());
      qorel_nav_clear();  // forget the popped record for the next round
    }
  }
}
