// Right-to-left moves and views, and the spoken labels.
#include <string>

#include "tv_bundle_fixture.h"

namespace {

// Loads nothing by itself; the tests below add their own small templates or need none.
class TvRtl : public QorelTest {};

// The grid fixture with 4 columns: S1 holds a0..a6 at (0,0)..(1,2).
TEST_F(TvRtl, MirrorsLeftAndRightOnlyAgainstTheLeftToRightTable) {
  qorel_set_tv_columns(4);
  ASSERT_EQ(tv_add_and_build("g.json", tv_grid_template()), 0);
  // Each row gives a start index, a direction and the index reached in left-to-right mode, with -1
  // for no move. With 4 columns, index 1 is at (0,1) and "down" leads to 5 at (1,1). Index 3 ends
  // the first row, so "right" gives -1 and does not wrap to 4.
  const struct {
    int from;
    const char *dir;
    int ltr;
  } moves[] = {{1, "left", 0},     {1, "right", 2},  {0, "left", -1}, {3, "right", -1},
               {6, "right", -1},   {4, "left", -1},  {1, "down", 5},  {5, "up", 1},
               {0, "pagedown", 6}, {6, "pageup", 0}, {5, "first", 0}, {0, "last", 14}};
  for (const auto &m : moves) {
    SCOPED_TRACE(std::to_string(m.from) + " " + m.dir);
    ASSERT_EQ(qorel_set_tv_direction("ltr"), 0);
    EXPECT_EQ(qorel_focus_move(m.from, m.dir), m.ltr);
    std::string d = m.dir;
    // Only left and right are swapped. The other directions go through unchanged, so the same
    // table also proves that right-to-left mode leaves them alone. The std::string is needed
    // because == on two char pointers compares addresses.
    const char *mirrored = d == "left" ? "right" : d == "right" ? "left" : m.dir;
    ASSERT_EQ(qorel_set_tv_direction("rtl"), 0);
    EXPECT_EQ(qorel_focus_move(m.from, mirrored), m.ltr);
  }
  // Mirroring keeps every item reachable.
  EXPECT_EQ(qorel_focus_unreachable_count(), 0);
  // The mode is still "rtl" from the last round of the loop, so nav_left goes from index 1 to 2.
  // This shows that actions are mirrored as well as plain moves.
  ASSERT_EQ(qorel_focus_set(1), 0);
  EXPECT_EQ(qorel_focus_apply("nav_left"), 0);
  EXPECT_EQ(qorel_focus_index(), 2);
}

TEST_F(TvRtl, AutoFollowsTheLanguage) {
  // A script subtag outranks the language: az-Arab is rtl and ar-Latn is ltr. The language subtag
  // must match as a whole, so arx is not taken for ar. Case does not matter, and both "-" and "_"
  // separate subtags. "Lat" has three letters and "Ara1" a digit, so neither counts as a script.
  const struct {
    const char *lang, *dir;
  } cases[] = {{"ar", "rtl"},
               {"ar-EG", "rtl"},
               {"he", "rtl"},
               {"fa_IR", "rtl"},
               {"ur", "rtl"},
               {"yi", "rtl"},
               {"az-Arab", "rtl"},
               {"ku-Latn", "ltr"},
               {"ar-Latn", "ltr"},
               {"en", "ltr"},
               {"de-DE", "ltr"},
               {"arx", "ltr"},
               {"AR", "rtl"},
               // Only four letters make a script: variants and regions of four
               // characters leave the decision to the language.
               {"ar-1996", "rtl"},
               {"he-12ab", "rtl"},
               {"en-1901", "ltr"},
               {"ar-Ara1", "rtl"},
               {"fa-Arab-IR", "rtl"},
               {"ar-Latn-EG", "ltr"},
               {"en-Hebr", "rtl"},
               {"ur_arab", "rtl"},
               {"ar-Lat", "rtl"}};
  // Set once before the loop: in this mode the direction has to follow every later change of
  // language.
  ASSERT_EQ(qorel_set_tv_direction("auto"), 0);
  for (const auto &c : cases) {
    ASSERT_GE(qorel_set_language(c.lang), 0);
    EXPECT_EQ(tv_str(qorel_tv_direction()), c.dir) << c.lang;
  }
}

TEST_F(TvRtl, ModesAndDefaults) {
  // No strings are loaded here and the call gives 1, not 0. The other tests accept either by
  // asking only for a value that is not negative.
  ASSERT_EQ(qorel_set_language("ar"), 1);
  EXPECT_EQ(tv_str(qorel_tv_direction()), "ltr");  // never derived unless asked
  EXPECT_EQ(qorel_set_tv_direction("RTL"), 0);
  EXPECT_EQ(tv_str(qorel_tv_direction()), "rtl");
  // A rejected value must leave the mode as it was, which the check for "rtl" after these three
  // calls confirms.
  EXPECT_EQ(qorel_set_tv_direction("sideways"), 1);
  EXPECT_EQ(qorel_set_tv_direction(""), 1);
  EXPECT_EQ(qorel_set_tv_direction(nullptr), -1);
  EXPECT_EQ(tv_str(qorel_tv_direction()), "rtl");
  // Cleanup also resets the direction. TearDown then cleans up a second time, so repeated calls
  // have to work.
  qorel_cleanup();
  EXPECT_EQ(tv_str(qorel_tv_direction()), "ltr");
}

TEST_F(TvRtl, DirViewsPutDirFirstAndLeaveTheOldViewsAlone) {
  EXPECT_EQ(qorel_focus_json_dir(), nullptr);  // nothing built
  ASSERT_EQ(tv_add_and_build("p.json", tv_page({tv_setting("S", {tv_item("a")})})), 0);
  // Copied into strings so that later calls cannot change the texts being compared.
  const std::string plain = qorel_focus_json(), layout = qorel_tv_layout_json();
  ASSERT_EQ(qorel_set_tv_direction("rtl"), 0);
  EXPECT_EQ(qorel_focus_json(), plain);
  EXPECT_EQ(qorel_tv_layout_json(), layout);
  // The expected view is the plain one with its opening brace replaced by the brace and the dir
  // member; substr(1) drops the old brace.
  EXPECT_EQ(tv_str(qorel_focus_json_dir()), "{\"dir\":\"rtl\"," + plain.substr(1));
  EXPECT_EQ(tv_str(qorel_tv_layout_json_dir()), "{\"dir\":\"rtl\"," + layout.substr(1));
  // The list was built once, before any change of direction, so the dir views must take the
  // direction at the time of the call and need no rebuild.
  ASSERT_EQ(qorel_set_tv_direction("ltr"), 0);
  EXPECT_EQ(tv_str(qorel_focus_json_dir()), "{\"dir\":\"ltr\"," + plain.substr(1));
}

// ---- Spoken labels ---------------------------------------------------------

class Speech : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(tv_load_home(), 0);
  }
  // Both paths are looked up in the list of the page now open, so a page must be opened first. A
  // null from becomes -1, which means the focus comes from nowhere and the section is spoken.
  static std::string say(const char *path, const char *from) {
    int i = qorel_focus_find(path);
    return tv_str(qorel_focus_speech(i, from ? qorel_focus_find(from) : -1));
  }
};

TEST_F(Speech, LabelsPerRoleAndLanguage) {
  // A label runs section, text, state, role, position. The section is left out when the focus
  // comes from the same one: wifi to proxy omits "Connection", proxy to dns says "Advanced".
  // Positions count within the section, so dns is 1 of 2 although three items precede it on the
  // page. The English role words are not in the fixture's strings; the library supplies them.
  const struct {
    const char *lang, *page, *item, *from, *want;
  } cases[] = {
      {"en", "network", "wifi", nullptr, "Connection, Wi-Fi, on, switch, 1 of 3"},
      {"en", "network", "proxy", "wifi", "Proxy, sub-page, 3 of 3"},
      {"en", "network", "dns", "proxy", "Advanced, DNS mode, Manual, list, 1 of 2"},
      {"en", "network", "ipv6", "dns", "IPv6, off, switch, 2 of 2"},
      {"en", "", "help", "address", "Help, link, 4 of 4"},
      {"en", "", "address", nullptr, "General, Street address, button, 3 of 4"},
      {"de", "network", "wifi", nullptr, "Verbindung, WLAN, ein, Schalter, 1 von 3"},
      {"de", "network", "dns", "wifi", "Advanced, DNS-Modus, Manuell, Liste, 1 von 2"},
      {"de", "", "network", "address", "Netzwerk, Unterseite, 1 von 4"},
      {"ar", "network", "wifi", nullptr, "الاتصال، واي فاي، تشغيل، مفتاح، 1 من 3"},
      {"ar", "", "network", "address", "الشبكة، صفحة فرعية، 1 من 4"},
      // Texts and words Arabic lacks come from the fallback chain and English.
      {"ar", "network", "dns", "wifi", "Advanced، DNS mode، Manual، list، 1 من 2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.item);
    ASSERT_GE(qorel_set_language(c.lang), 0);
    ASSERT_EQ(qorel_focus_open("home.json", c.page, c.item), 0);
    EXPECT_EQ(say(c.item, c.from), c.want);
  }
}

// An item that fits several roles takes the first of sub-page, list, switch,
// link, and says the state of that role only.
TEST(SpeechRoles, TheFirstRoleThatFitsDecides) {
  // Without a fixture, the test has to set up and clean up the library itself.
  qorel_init();
  const char *group = R"("Group":{"Settings":[{"Key":"in","Items":[{"Key":"x"}]}]})";
  const char *values = R"("DefaultValue":"a","Values":[{"Key":"a","DisplayName":"Alpha"}])";
  const char *url = R"("AdvanceMenu":{"Url":"https://help.invalid/"})";
  // Each fragment above gives a role on its own, and joining two shows which one wins. The later
  // rows mark the limits: ToggleList is a list and not a switch, type names and truth values
  // ignore case, a switch without a default is off, and an AdvanceMenu without a Url leaves a
  // plain button.
  const struct {
    std::string members;
    const char *said;
  } cases[] = {
      {std::string(group) + "," + values, "sub-page"},
      {std::string(group) + ",\"Type\":\"Toggle\",\"DefaultValue\":\"true\"", "sub-page"},
      {std::string(group) + "," + url, "sub-page"},
      {std::string("\"Type\":\"ToggleList\",") + values, "Alpha, list"},
      {std::string(values) + "," + url, "Alpha, list"},
      {std::string("\"Type\":\"Switch\",\"DefaultValue\":\"TRUE\",") + url, "on, switch"},
      {"\"Type\":\"CheckBox\"", "off, switch"},
      {"\"Type\":\"BOOLEAN\",\"DefaultValue\":\"False\"", "off, switch"},
      {url, "link"},
      {"\"AdvanceMenu\":{}", "button"},
      {"\"Type\":\"Button\"", "button"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.members);
    const std::string templ =
        R"({"Settings":[{"Key":"s","Items":[{"Key":"it","DisplayName":"It",)" + c.members + "}]}]}";
    ASSERT_EQ(tv_add_and_build("roles.json", templ), 0);
    // The item is named as its own origin, so the section is the same and is not spoken.
    EXPECT_EQ(tv_str(qorel_focus_speech(0, 0)), "It, " + std::string(c.said) + ", 1 of 1");
  }
  qorel_cleanup();
}

TEST_F(Speech, PageAnnouncements) {
  // One section uses a pattern of its own, "1 Abschnitt" in German, while other counts fill
  // {count}. The fixture has no English patterns, so those rows check the library's own wording.
  const struct {
    const char *lang, *page, *want;
  } cases[] = {
      {"en", "network", "Network, 3 sections"},
      {"en", "network/proxy", "Proxy, 1 section"},
      {"en", "", "Home, 2 sections"},
      {"de", "network", "Netzwerk, 3 Abschnitte"},
      {"de", "network/proxy", "Proxy, 1 Abschnitt"},
      {"ar", "network", "الشبكة، 3 أقسام"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.page);
    ASSERT_GE(qorel_set_language(c.lang), 0);
    ASSERT_EQ(qorel_focus_open("home.json", c.page, nullptr), 0);
    EXPECT_EQ(tv_str(qorel_page_announcement()), c.want);
  }
  // A section whose items are all hidden is not counted.
  ASSERT_EQ(qorel_set_language("en"), 0);
  // This hides dns and ipv6, the only items of "advanced", so three sections become two. The list
  // is rebuilt before the new count is read.
  qorel_set_flag("Adv", "Off");
  ASSERT_EQ(qorel_focus_rebuild(), 0);
  EXPECT_EQ(tv_str(qorel_page_announcement()), "Network, 2 sections");
}

// A translated pattern longer than any fixed buffer comes out whole, its
// multi-byte characters included.
TEST_F(Speech, LongPatternsComeOutWhole) {
  std::string filler;
  for (int i = 0; i < 150; i++) filler += "\u00e9";  // 300 bytes of UTF-8 once read
  std::string strings =
      R"({"en":{"qorel.position":")" + filler + "{index}/{count}" + filler + R"("}})";
  // This replaces the whole strings table, so the item and section texts are no longer those of
  // the fixture. That is why only the end of the label is compared below.
  ASSERT_EQ(qorel_add_template("strings.json", strings.c_str()), 0);
  ASSERT_EQ(qorel_set_language("en"), 0);
  ASSERT_EQ(qorel_focus_open("home.json", "", "address"), 0);
  std::string e;
  for (int i = 0; i < 150; i++) e += "\xc3\xa9";
  const std::string said = tv_str(qorel_focus_speech(qorel_focus_index(), -1));
  // address is the third of the four items in General, hence 3/4 between the two fillers.
  const std::string want = ", " + e + "3/4" + e;
  // Without this check, a shorter label would make the unsigned subtraction below wrap around and
  // substr would throw.
  ASSERT_GE(said.size(), want.size());
  EXPECT_EQ(said.substr(said.size() - want.size()), want);
}

TEST_F(Speech, BadIndexesAndUnbuiltList) {
  EXPECT_EQ(qorel_focus_speech(0, -1), nullptr);
  EXPECT_EQ(qorel_page_announcement(), nullptr);
  ASSERT_EQ(qorel_focus_build("home.json", nullptr), 0);
  EXPECT_EQ(qorel_focus_speech(-1, -1), nullptr);
  // The count is the first index past the end, the nearest one that must be refused.
  EXPECT_EQ(qorel_focus_speech(qorel_focus_count(), -1), nullptr);
  // A from out of range counts as coming from nowhere.
  EXPECT_EQ(tv_str(qorel_focus_speech(0, 999)), "General, Network, sub-page, 1 of 4");
  // Also the count itself, after a longer list whose items of section 0 went.
  ASSERT_EQ(qorel_focus_open("home.json", "network/proxy", nullptr), 0);
  const std::string fresh = tv_str(qorel_focus_speech(0, -1));
  // This page has two items, so the count is 2. In the longer home list, index 2 was address, also
  // in section 0. If that old entry were still read, the origin would seem to be in the same
  // section and "proxy_s" would be dropped.
  EXPECT_EQ(tv_str(qorel_focus_speech(0, qorel_focus_count())), fresh);
  // Makes sure the label does begin with the section, here its key as it has no text; otherwise
  // the comparison above could pass with both labels lacking it.
  EXPECT_EQ(fresh.rfind("proxy_s, ", 0), 0u) << fresh;
  // A bundle load empties the render output under the list.
  ASSERT_EQ(tv_load_home(), 0);
  // Index 0 was valid just before the load; after it, a page has to be built again before anything
  // can be spoken.
  EXPECT_EQ(qorel_focus_speech(0, -1), nullptr);
}

}  // namespace
