// The failures of the 1.2 TV functions say what failed in the last error; the
// TV functions of 1.1 leave it as it was.
#include <functional>
#include <string>

#include "tv_bundle_fixture.h"

namespace {

// This is the exact text that rendering the unknown template planted.json leaves as the last
// error. The tests use it as a marker: if it is still there after a call, the call wrote no error
// of its own.
const char kPlanted[] = "no template named planted.json";

// broken.json is cut off in the middle of its array, yet adding it returns 0. Its parse failure
// shows only when a call uses the template, which is what the "broken" cases rely on.
class TvLastError : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(tv_load_home(), 0);
    ASSERT_EQ(qorel_add_template("broken.json", "{\"Settings\":["), 0);
  }
  // The assertion here leaves only this function, so a failed plant marks the test as failed while
  // the caller carries on.
  static void plant() {
    qorel_render("planted.json", nullptr);
    ASSERT_STREQ(qorel_last_error(), kPlanted);
  }
};

// One row of the table below. The error is compared as a prefix, so a message may carry further
// detail after it, such as the position of a parse error.
struct Failure {
  const char *call;
  std::function<void()> before;  // state to fail from, or nothing
  std::function<bool()> fails;   // runs the call; true when it gave its failure
  const char *error;             // what the last error then starts with
};

// Gives the cases that need one a focus list, on the page "network" of home.json.
void built() {
  ASSERT_EQ(qorel_focus_build("home.json", "network"), 0);
}

TEST_F(TvLastError, EachFailureOfA12CallSaysWhatFailed) {
  // The search_field cases first require exactly one hit, so index 1 is just past the end and a
  // wrong count fails the case too. Field names are matched by case: "Item" is unknown where
  // "item" is valid.
  const Failure cases[] = {
      {"search missing", nullptr, [] { return qorel_search("missing.json", "x") == -1; },
       "no template named missing.json"},
      {"search broken", nullptr, [] { return qorel_search("broken.json", "x") == -1; },
       "broken.json is not a SetttingsGroup template"},
      {"search broken again", nullptr, [] { return qorel_search("broken.json", "x") == -1; },
       "broken.json is not a SetttingsGroup template"},
      {"search query", nullptr, [] { return qorel_search(nullptr, nullptr) == -1; },
       "search query is NULL"},
      {"search_field index", nullptr,
       [] { return qorel_search(nullptr, "wifi") == 1 && !qorel_search_field(1, "item"); },
       "no search result 1"},
      {"search_field name", nullptr,
       [] { return qorel_search(nullptr, "wifi") == 1 && !qorel_search_field(0, "Item"); },
       "no search field Item"},
      {"focus_open template", nullptr, [] { return qorel_focus_open("", "", "") == -1; },
       "template name is NULL or empty"},
      {"focus_open missing", nullptr,
       [] { return qorel_focus_open("missing.json", nullptr, nullptr) == 1; },
       "no template named missing.json"},
      {"focus_open broken", nullptr,
       [] { return qorel_focus_open("broken.json", nullptr, nullptr) == -1; },
       "broken.json is not a SetttingsGroup template"},
      {"focus_open page", nullptr,
       [] { return qorel_focus_open("home.json", "network/nope", nullptr) == 1; },
       "page 'network/nope' of home.json: no visible, focusable item 'nope' opens it"},
      {"focus_open item", nullptr,
       [] { return qorel_focus_open("home.json", "network", "nope") == 1; },
       "no visible, focusable item 'nope' on page 'network' of home.json"},
      {"focus_rebuild", nullptr, [] { return qorel_focus_rebuild() == 1; }, "no page was built"},
      {"focus_rebuild gone", built,
       [] {
         // Adding under a name already in the store replaces that template. The built list still
         // refers to the page "network", which "{}" no longer has, so the rebuild fails.
         qorel_add_template("home.json", "{}");
         return qorel_focus_rebuild() == 1;
       },
       "page 'network' not found in home.json"},
      {"set_tv_direction NULL", nullptr, [] { return qorel_set_tv_direction(nullptr) == -1; },
       "direction is NULL"},
      {"set_tv_direction", nullptr, [] { return qorel_set_tv_direction("up") == 1; },
       "unknown direction up"},
      {"focus_json_dir", nullptr, [] { return !qorel_focus_json_dir(); }, "no focus list is built"},
      {"focus_speech unbuilt", nullptr, [] { return !qorel_focus_speech(0, -1); },
       "no focus list is built"},
      {"focus_speech index", built, [] { return !qorel_focus_speech(99, -1); }, "no focus item 99"},
      {"page_announcement", nullptr, [] { return !qorel_page_announcement(); },
       "no focus list is built"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.call);
    // Each case starts from a new state. A list or result left by an earlier row would otherwise
    // break cases such as "no page was built".
    qorel_init();
    ASSERT_EQ(tv_load_home(), 0);
    ASSERT_EQ(qorel_add_template("broken.json", "{\"Settings\":["), 0);
    // The preparation runs before the marker is planted, so the error checked below can come only
    // from the failing call.
    if (c.before) c.before();
    plant();
    ASSERT_TRUE(c.fails());
    EXPECT_EQ(std::string(qorel_last_error()).substr(0, strlen(c.error)), c.error);
  }
}

// A search over every template skips the ones that do not parse: that is
// no failure, and the last error stays.
TEST_F(TvLastError, ASearchThatSkipsABrokenTemplateLeavesIt) {
  plant();
  // The single hit is the item with the key wifi in home.json; broken.json, added in SetUp, is
  // passed over.
  EXPECT_EQ(qorel_search(nullptr, "wifi"), 1);
  EXPECT_STREQ(qorel_last_error(), kPlanted);
}

TEST_F(TvLastError, TheFailuresOf11TvCallsLeaveIt) {
  // These calls report failure in three ways: 1, -1 or a null pointer. No list is built in this
  // test, so the cases can share one library state.
  const std::function<bool()> cases[] = {
      [] { return qorel_focus_set(99) == 1; },
      [] { return qorel_focus_enter(-1) == -1; },
      [] { return qorel_focus_back() == 1; },
      [] { return qorel_set_form_factor("fridge") == 1; },
      [] { return qorel_focus_apply("warp") == -1; },
      [] { return qorel_focus_move(0, "sideways") == -1; },
      [] { return qorel_focus_field(0, "nope") == nullptr; },
      [] { return qorel_nav_field(5, "page") == nullptr; },
      [] { return qorel_action_from_key("fridge", "Up") == nullptr; },
  };
  int i = 0;
  for (const auto &fails : cases) {
    SCOPED_TRACE(i++);
    // Planted again for each call, so that one overwritten message is blamed on the right case.
    plant();
    ASSERT_TRUE(fails());
    EXPECT_STREQ(qorel_last_error(), kPlanted);
  }
}

}  // namespace
