// Deep links into nested pages and focus kept across rebuilds.
#include <string>
#include <vector>

#include "tv_bundle_fixture.h"

namespace {

// Opens pages of home.json by path, walks back out of them, and rebuilds the focus list after
// flags, language or templates change. qorel_focus_open builds the target page and a stack with
// one frame for each page above it; qorel_focus_back pops a frame and restores the item it names.
// Rebuild cases reuse the fixture and change something between opening and qorel_focus_rebuild.
// The checks go by item path and stack depth, since positions in the list shift when items are
// hidden.
class DeepLink : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(tv_load_home(), 0);
  }
  // The whole visible TV state, to show that a refused link changed nothing.
  static std::string snapshot() {
    // Joins the focus list, the depth, the page and focus of every frame, and the focus root into
    // one string, so a single comparison covers them.
    std::string s = tv_str(qorel_focus_json()) + "|" + std::to_string(qorel_nav_depth());
    for (int i = 0; i < qorel_nav_depth(); i++)
      s +=
          "|" + tv_str(qorel_nav_field(i, "page")) + ":" + tv_str(qorel_nav_field(i, "focus_path"));
    return s + "|" + tv_str(qorel_focus_root());
  }
};

TEST_F(DeepLink, IntoDepthThreeThenBackToTheRootRestoringEachStep) {
  ASSERT_EQ(qorel_focus_open("home.json", "network/proxy/ports", "https_port"), 0);
  EXPECT_EQ(tv_focused_path(), "https_port");
  ASSERT_EQ(qorel_nav_depth(), 3);
  struct Step {
    const char *page, *focus;
  };
  // Frames run from the root inwards. Each holds the page that was left and the item it was left
  // by, and the root page has the empty path.
  const Step frames[] = {{"", "network"}, {"network", "proxy"}, {"network/proxy", "ports"}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(tv_str(qorel_nav_field(i, "page")), frames[i].page) << i;
    EXPECT_EQ(tv_str(qorel_nav_field(i, "focus_path")), frames[i].focus) << i;
    EXPECT_EQ(tv_str(qorel_nav_field(i, "template")), "home.json") << i;
  }
  // Unwinds from the top: the first step, i = 2, lands on "ports" in network/proxy and leaves two
  // frames.
  for (int i = 2; i >= 0; i--) {
    ASSERT_EQ(qorel_focus_back(), 0) << i;
    EXPECT_EQ(tv_focused_path(), frames[i].focus) << i;
    EXPECT_EQ(qorel_nav_depth(), i);
  }
  // At the root there is nothing to pop, and the action reports 3 instead of 0.
  EXPECT_EQ(qorel_focus_apply("back"), 3);  // at the root
}

TEST_F(DeepLink, ReplacesTheStackThatWasThere) {
  ASSERT_EQ(qorel_focus_build("home.json", nullptr), 0);
  ASSERT_EQ(qorel_focus_enter(qorel_focus_find("display")), 0);
  ASSERT_EQ(qorel_focus_open("home.json", "network", nullptr), 0);
  // One frame, not two: the one made by entering "display" is gone, and going back therefore lands
  // on "network".
  EXPECT_EQ(qorel_nav_depth(), 1);
  EXPECT_EQ(tv_focused_path(), "wifi");  // the page's default focus
  ASSERT_EQ(qorel_focus_back(), 0);
  EXPECT_EQ(tv_focused_path(), "network");
  // An empty page path means the root page, which needs no frame.
  EXPECT_EQ(qorel_focus_open("home.json", "", "version"), 0);
  EXPECT_EQ(qorel_nav_depth(), 0);
  EXPECT_EQ(tv_focused_path(), "version");
}

TEST_F(DeepLink, RefusedLinksLeaveTheStateAlone) {
  // Hides "ethernet", which the hidden item row below depends on.
  qorel_set_flag("Wired", "Off");
  const struct {
    const char *templ, *page, *item;
    int status;
  } cases[] = {
      {"home.json", "network/nope", nullptr, 1},  // no such page
      {"home.json", "network", "nope", 1},        // no such item
      {"home.json", "network/wifi", nullptr, 1},  // an item without a sub-page
      {"home.json", "network", "ethernet", 1},    // hidden item
      {"home.json", "network//proxy", nullptr, 1},
      {"home.json", "network", "connection", 1},  // a section is not an item
      {"missing.json", nullptr, nullptr, 1},
      {"broken.json", nullptr, nullptr, -1},  // does not parse
      {"", nullptr, nullptr, -1},
      {nullptr, nullptr, nullptr, -1},
  };
  ASSERT_EQ(qorel_add_template("broken.json", "{\"Settings\":["), 0);
  // Starts two pages deep, so that a refused link has both a focus and saved frames it could
  // damage.
  ASSERT_EQ(qorel_focus_open("home.json", "network/proxy", "ports"), 0);
  const std::string before = snapshot();
  for (const auto &c : cases) {
    SCOPED_TRACE(tv_str(c.templ) + " " + tv_str(c.page) + " " + tv_str(c.item));
    // Status 1 means that the template, page or item was not found; -1 stands for a template that
    // does not parse or a name that is empty or NULL.
    EXPECT_EQ(qorel_focus_open(c.templ, c.page, c.item), c.status);
    EXPECT_EQ(snapshot(), before);
  }
}

// ---- Rebuilds -------------------------------------------------------------

struct RebuildCase {
  const char *name;
  const char *page;  // opened with the focus on item
  const char *item;
  std::vector<const char *> hide;  // flags turned off before the rebuild
  const char *focus;               // the focus after it
};

class Rebuild : public DeepLink, public testing::WithParamInterface<RebuildCase> {};

TEST_P(Rebuild, KeepsTheItemOrItsNearestNeighbour) {
  const RebuildCase &c = GetParam();
  ASSERT_EQ(qorel_focus_open("home.json", c.page, c.item), 0);
  const int depth = qorel_nav_depth();
  // The flags go off only after opening, because a hidden item could not have been opened as the
  // focus.
  for (const char *f : c.hide) qorel_set_flag(f, "Off");
  ASSERT_EQ(qorel_focus_rebuild(), 0);
  EXPECT_EQ(tv_focused_path(), c.focus);
  EXPECT_EQ(qorel_nav_depth(), depth);
  // Never on a section without items.
  int s = std::stoi(qorel_focus_field(qorel_focus_index(), "section_index"));
  EXPECT_GT(qorel_focus_count(), 0);
  EXPECT_NE(tv_str(qorel_focus_field(qorel_focus_index(), "section")), "advanced") << s;
}

// The search goes forward first and then back: hiding "ethernet" moves to "proxy" after it, while
// hiding "diagnostics" and "dns" leaves nothing behind them and returns to "proxy" before them.
const RebuildCase kRebuilds[] = {
    {"ItemStays", "network", "proxy", {"Wired"}, "proxy"},
    {"FocusedItemHidden", "network", "ethernet", {"Wired"}, "proxy"},
    {"WholeSectionHidden", "network", "dns", {"Adv"}, "diagnostics"},
    {"LastItemsHidden", "network", "diagnostics", {"Adv", "Diag"}, "proxy"},
    {"NothingChanged", "network/proxy", "ports", {}, "ports"},
};

INSTANTIATE_TEST_SUITE_P(Hiding, Rebuild, testing::ValuesIn(kRebuilds),
                         [](const testing::TestParamInfo<RebuildCase> &i) {
                           // GoogleTest builds the test name from this text, so a new row needs a
                           // unique name made of letters, digits or underscores.
                           return std::string(i.param.name);
                         });

TEST_F(DeepLink, SavedFramePathFallsBackToItsNeighbourWhenOptedIn) {
  // With the fallback off, a saved item that has gone gives "network"; with it on, its neighbour
  // "address".
  const struct {
    int fallback;
    const char *focus;
  } cases[] = {{0, "network"}, {1, "address"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fallback);
    // The previous round left the flag off, and "display" has to be visible for the link to open.
    qorel_set_flag("Disp", "On");
    ASSERT_EQ(qorel_set_focus_fallback(c.fallback), 0);
    ASSERT_EQ(qorel_focus_open("home.json", "display", "hdr"), 0);
    qorel_set_flag("Disp", "Off");  // the item the frame points at goes
    ASSERT_EQ(qorel_focus_rebuild(), 0);
    // The rebuild keeps the open page although its parent item is now hidden; the difference shows
    // only on going back.
    EXPECT_EQ(tv_focused_path(), "hdr");
    ASSERT_EQ(qorel_focus_back(), 0);
    EXPECT_EQ(tv_focused_path(), c.focus);
  }
}

TEST_F(DeepLink, RebuildOfAPageThatIsGoneFallsBackToItsParent) {
  ASSERT_EQ(qorel_set_focus_fallback(1), 0);
  ASSERT_EQ(qorel_focus_open("home.json", "network/proxy", "proxy_host"), 0);
  // The new template still has the page "network" but no "proxy" in it, so the open page
  // network/proxy no longer exists while its parent does.
  const char *other = R"({"Settings":[{"Key":"s","Items":[{"Key":"network","Group":{"Settings":[
    {"Key":"c","Items":[{"Key":"wifi"},{"Key":"vpn"}]}]}}]}]})";
  ASSERT_EQ(qorel_add_template("home.json", other), 0);
  ASSERT_EQ(qorel_focus_rebuild(), 0);
  // Two frames become one: the list now shows "network", with only the root above it.
  EXPECT_EQ(qorel_nav_depth(), 1);
  // proxy is gone and nothing after it in the old order survives: the one before.
  EXPECT_EQ(tv_focused_path(), "wifi");
}

TEST_F(DeepLink, RebuildAfterTheLanguageOrTheBundleChanges) {
  ASSERT_EQ(qorel_focus_open("home.json", "network", "proxy"), 0);
  ASSERT_EQ(qorel_set_language("de"), 0);
  ASSERT_EQ(qorel_focus_rebuild(), 0);
  EXPECT_EQ(tv_focused_path(), "proxy");
  // The rebuild renders again, so the texts follow the new language while the focus stays on the
  // same path.
  EXPECT_EQ(tv_str(qorel_focus_field(0, "text")), "WLAN");
  ASSERT_EQ(tv_load_home(), 0);  // the render output is gone, the list kept
  // Fields are read through the render output, so they give NULL until a rebuild, which still
  // finds the page and item to return to.
  EXPECT_EQ(qorel_focus_field(0, "text"), nullptr);
  ASSERT_EQ(qorel_focus_rebuild(), 0);
  EXPECT_EQ(tv_focused_path(), "proxy");
  EXPECT_EQ(qorel_nav_depth(), 1);
}

TEST_F(DeepLink, RebuildBeforeAnyBuildHasNothingToDo) {
  // Status 1 here means that there is no list to rebuild, and none is made by trying.
  EXPECT_EQ(qorel_focus_rebuild(), 1);
  EXPECT_EQ(qorel_focus_json(), nullptr);
}

// ---- Links by key where keys repeat ------------------------------------------

// A link enters the item of the page's key that has the sub-page, past a
// twin without one; going back restores the focus by path, as it always
// does, so on the first focusable twin.
TEST(DeepLinkRepeat, EntersTheTwinWithTheSubPageAndComesBackByPath) {
  qorel_init();
  ASSERT_EQ(qorel_add_template("repeat.json", tv_repeat_template()), 0);
  ASSERT_EQ(qorel_focus_open("repeat.json", "door", "behind"), 0);
  EXPECT_EQ(tv_str(qorel_focus_field(qorel_focus_index(), "text")), "Item behind");
  EXPECT_EQ(tv_str(qorel_nav_field(0, "focus_index")), "5");  // the twin with the page
  ASSERT_EQ(qorel_focus_back(), 0);
  EXPECT_EQ(tv_str(qorel_focus_field(qorel_focus_index(), "text")), "Item door plain");
  qorel_cleanup();
}

// Links that no page path can follow are refused before anything changes,
// even when the template changed since the shown page was built (building
// that page again would show the new one).
TEST(DeepLinkRepeat, RefusedLinksLeaveTheShownPageAsItWas) {
  qorel_init();
  ASSERT_EQ(tv_add_and_build("repeat.json", tv_repeat_template()), 0);
  ASSERT_EQ(qorel_focus_set(3), 0);
  ASSERT_EQ(qorel_nav_push("repeat.json", "elsewhere", "somewhere"), 1);
  std::string changed = tv_repeat_template();
  changed.insert(changed.find("{\"Key\":\"dup\""), "{\"Key\":\"new\"},");
  ASSERT_EQ(qorel_add_template("repeat.json", changed.c_str()), 0);
  auto snapshot = [] {
    std::string s = tv_str(qorel_focus_json()) + tv_str(qorel_tv_layout_json());
    s += "|" + std::to_string(qorel_focus_index()) + "|" + std::to_string(qorel_nav_depth());
    for (int i = 0; i <= qorel_nav_depth(); i++)
      for (const char *f : {"template", "page", "focus_path", "popped_path"})
        s += "|" + tv_str(qorel_nav_field(i, f));
    return s + "|" + tv_str(qorel_focus_root());
  };
  const std::string before = snapshot();
  const struct {
    const char *page, *item;
  } cases[] = {
      {"/", "lost"},       // an empty key: no item can be entered by it
      {"/", nullptr},      //
      {"gate", "beyond"},  // "gate" names the hidden item's sub-page
      {"gate", "secret"},  //
      {"a/b", "inside"},   // a key with "/" is no page path
      {"dup", nullptr},    // no "dup" has a sub-page
      {"", "lost"},        // not on the root page
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(tv_str(c.page) + " " + tv_str(c.item));
    EXPECT_EQ(qorel_focus_open("repeat.json", c.page, c.item), 1);
    EXPECT_EQ(snapshot(), before);
  }
  qorel_cleanup();
}

}  // namespace
