// Search over every reachable page: folding, ranking, context and links.
#include <algorithm>
#include <string>
#include <vector>

#include "tv_bundle_fixture.h"

namespace {

// Runs queries against the home bundle and small extra templates, and compares the hits with their
// rank, page and item. A search fills a result list that is then read by index and field name, and
// a failed search leaves that list empty. Flags and language decide which items and texts can be
// found, so tests set them before searching. The last tests use the hits as links into focus_open
// and check that searching leaves the open page as it was.
class Search : public QorelTest {
 protected:
  void SetUp() override {
    QorelTest::SetUp();
    ASSERT_EQ(tv_load_home(), 0);
  }
  // Results as "rank:page|item" in order.
  static std::vector<std::string> results(const char *templ, const char *query) {
    std::vector<std::string> out;
    // A failed search returns -1, so the loop does not run and the result looks like one without
    // hits. Tests of failure therefore call qorel_search directly.
    int n = qorel_search(templ, query);
    for (int i = 0; i < n; i++)
      out.push_back(tv_str(qorel_search_field(i, "rank")) + ":" +
                    tv_str(qorel_search_field(i, "page")) + "|" +
                    tv_str(qorel_search_field(i, "item")));
    return out;
  }
};

struct SearchCase {
  const char *query, *lang;
  const char *off;  // a flag turned off first, or null
  // Expected hits in result order; an empty list means that nothing is found.
  std::vector<std::string> want;
};

TEST_F(Search, RankedResultsByQueryLanguageAndContext) {
  const SearchCase cases[] = {
      {"wi-fi", "en", nullptr, {"0:network|wifi"}},
      {"WI-FI", "en", nullptr, {"0:network|wifi"}},
      {"proxy", "en", nullptr, {"0:network|proxy", "1:network/proxy|proxy_host"}},
      {"port",
       "en",
       nullptr,
       {"1:network/proxy|ports", "1:network/proxy/ports|http_port",
        "1:network/proxy/ports|https_port"}},
      {"ort",
       "en",
       nullptr,
       {"2:network/proxy|ports", "2:network/proxy/ports|http_port",
        "2:network/proxy/ports|https_port"}},
      {"wireless", "en", nullptr, {"1:network|wifi"}},  // keywords
      {"wlan", "en", nullptr, {"1:network|wifi"}},
      {"https_port", "en", nullptr, {"0:network/proxy/ports|https_port"}},  // the key
      {"strasse", "de", nullptr, {"0:|address"}},
      {"STRASSE", "de", nullptr, {"0:|address"}},
      {"straße", "de", nullptr, {"0:|address"}},
      {"uber", "de", nullptr, {"1:|about"}},
      {"ÜBER", "de", nullptr, {"1:|about"}},
      {"netz", "de", nullptr, {"1:|network", "2:network|wifi"}},
      {"wlan", "de", nullptr, {"0:network|wifi"}},
      {"عنوان", "ar", nullptr, {"0:|address"}},  // the marks of the text fold away
      {"الشبكة", "ar", nullptr, {"0:|network"}},
      {"ethernet", "en", nullptr, {"0:network|ethernet"}},
      {"ethernet", "en", "Wired", {}},
      {"bright", "en", nullptr, {"1:display|brightness"}},
      {"bright", "en", "Disp", {}},  // a hidden item's page is not reached
      {"zzz", "en", nullptr, {}},
      {"keywords", "en", nullptr, {}},  // no strings-table text: no keywords
      {"", "en", nullptr, {}},
      {"\xcc\x81", "en", nullptr, {}},  // a lone accent folds to nothing
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.query) + " " + c.lang + " " + tv_str(c.off));
    for (const char *f : {"Wired", "Adv", "Diag", "Disp"}) qorel_set_flag(f, "On");
    if (c.off) qorel_set_flag(c.off, "Off");
    ASSERT_GE(qorel_set_language(c.lang), 0);
    EXPECT_EQ(results("home.json", c.query), c.want);
  }
}

// Folding: canonical decomposition, full case folding and marks removed, for
// scripts beyond Latin and for code points whose fold is longer or elsewhere.
TEST_F(Search, FoldsCaseAndAccentsAcrossScripts) {
  const struct {
    const char *text, *query;
  } cases[] = {
      {"Réseau", "RESEAU"},
      {"Straße", "STRASSE"},
      {"STRASSE", "straße"},
      {"\xe1\xba\x9e"
       "e",
       "sse"},  // capital sharp s
      {"\xe2\x84\xaa"
       "elvin",
       "kelvin"},  // Kelvin sign
      {"\xef\xac\x81"
       "lter",
       "filter"},                                                      // the fi ligature
      {"\xce\xa3\xce\x95\xce\xa1\xce\x92\xce\x99\xce\xa1", "σερβιρ"},  // ΣΕΡΒΙΡ
      {"ὈΔΥΣΣΕΎΣ", "οδυσσευς"},
      {"Ça va", "ca va"},
      {"Ångström", "angstrom"},
      {"ǅemal", "ǄEMAL"},  // titlecase and uppercase fold alike
      {"Привет", "ПРИВЕТ"},
      {"Éire", "e\xcc\x81ire"},  // the query already decomposed
      {"Café", "cafe"},          // a character that ends the text
      {"cafe", "CAFÉ"},          // or the query
      {"ﾃﾚﾋﾞ", "ﾃﾚﾋﾞ"},          // no fold: the text itself
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    std::string t = "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"k\",\"DisplayName\":" +
                    tv_json_str(c.text) + "}]}]}";
    ASSERT_EQ(qorel_add_template("fold.json", t.c_str()), 0);
    EXPECT_EQ(results("fold.json", c.query), std::vector<std::string>{"0:|k"});
  }
  // Malformed UTF-8 matches itself and nothing else.
  ASSERT_EQ(qorel_add_template("bad.json",
                               "{\"Settings\":[{\"Key\":\"s\",\"Items\":["
                               "{\"Key\":\"b\",\"DisplayName\":\"x\xff\xfey\"}]}]}"),
            0);
  EXPECT_EQ(results("bad.json", "\xff"), std::vector<std::string>{"2:|b"});
  EXPECT_EQ(results("bad.json", "xy"), std::vector<std::string>{});
}

// The rank of one item, matched by its text, its key and its keywords: a word
// starts after an ASCII character that is neither a letter nor a digit, and
// the best rank wins, across the three and across the places of one text.
TEST(SearchRank, WordStartsAndTheBestOfSeveralMatches) {
  const struct {
    const char *text, *key, *keywords, *query;
    int rank;
  } cases[] = {
      {"mp3player", "k", "", "player", 2},  // a digit is inside the word
      {"mp3 player", "k", "", "player", 1},
      {"2player", "k", "", "player", 2},
      {"port 8080", "k", "", "80", 1},
      {"x_player", "k", "", "player", 1},
      {"\u0436player", "k", "", "player", 2},      // nor is a letter beyond ASCII
      {"\u0436 mp3player", "k", "", "player", 2},  // the folded text's way too
      {"\u0436 mp3 player", "k", "", "player", 1},
      {"airport port", "k", "", "port", 1},  // inside a word first, then a word
      {"a\u00e9roport port", "k", "", "port", 1},
      {"Mywifi", "wifi", "", "wifi", 0},    // the key is better than the text
      {"wifi on", "xwifi", "", "wifi", 1},  // the text is better than the key
      {"xwifi", "k", "wifi", "wifi", 0},    // the keywords are better than both
      {"wifi x", "k", "xwifi", "wifi", 1},  // the keywords are worse
      {"Other", "net_port", "", "port", 1},
      // texts are read eight bytes at a step: matches across and at the ends
      // of those steps, in texts of and around their lengths
      {"Wireless", "k", "", "wireless", 0},
      {"abcdefgPort", "k", "", "port", 2},
      {"abcdefg port", "k", "", "port", 1},
      {"abcdefg x", "k", "", "x", 1},
      {"abcdefghijklmnoP", "k", "", "p", 2},
      {"ABCDEFGHIJ-PORT", "k", "", "port", 1},
      {"abcdefghijklmnopq-port", "k", "", "port", 1},
      {"abcdefgh\u00e9 port", "k", "", "port", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.key + " " + c.query);
    qorel_init();
    const std::string templ = "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"" +
                              std::string(c.key) + "\",\"DisplayName\":\"" + c.text + "\"}]}]}";
    const std::string strings =
        "{\"en\":{\"" + std::string(c.key) + ".keywords\":\"" + c.keywords + "\"}}";
    ASSERT_EQ(qorel_add_template("rank.json", templ.c_str()), 0);
    if (*c.keywords) ASSERT_EQ(qorel_add_template("strings.json", strings.c_str()), 0);
    ASSERT_EQ(qorel_search("rank.json", c.query), 1);
    EXPECT_EQ(tv_str(qorel_search_field(0, "rank")), std::to_string(c.rank));
  }
  qorel_cleanup();
}

// All exact matches first, then word starts, then the rest, each in page order.
TEST(SearchRank, RankFirstThenPageOrder) {
  qorel_init();
  ASSERT_EQ(qorel_add_template("order.json", R"({"Settings":[{"Key":"s","Items":[
    {"Key":"k1","DisplayName":"xab"},{"Key":"k2","DisplayName":"ab c"},
    {"Key":"k3","DisplayName":"ab"},{"Key":"k4","DisplayName":"yab"},
    {"Key":"k5","DisplayName":"ab d"}]}]})"),
            0);
  std::vector<std::string> got;
  for (int i = 0, n = qorel_search("order.json", "ab"); i < n; i++)
    got.push_back(tv_str(qorel_search_field(i, "rank")) + tv_str(qorel_search_field(i, "item")));
  EXPECT_EQ(got, (std::vector<std::string>{"0k3", "1k2", "1k5", "2k1", "2k4"}));
  qorel_cleanup();
}

// The one result of "wlan" over home.json in German, field by field.
const struct {
  const char *name, *want;
} kWlanFields[] = {{"template", "home.json"}, {"page", "network"},       {"item", "wifi"},
                   {"text", "WLAN"},          {"section", "Verbindung"}, {"rank", "0"}};

TEST_F(Search, ResultFieldsAndLinks) {
  ASSERT_EQ(qorel_set_language("de"), 0);
  ASSERT_EQ(qorel_search("home.json", "wlan"), 1);
  const auto &fields = kWlanFields;
  for (const auto &f : fields) EXPECT_EQ(tv_str(qorel_search_field(0, f.name)), f.want) << f.name;
  EXPECT_EQ(qorel_search_field(0, "Page"), nullptr);
  EXPECT_EQ(qorel_search_field(0, nullptr), nullptr);
  EXPECT_EQ(qorel_search_field(1, "page"), nullptr);
  EXPECT_EQ(qorel_search_field(-1, "page"), nullptr);
  // Every result opens as a deep link.
  ASSERT_EQ(qorel_set_language("en"), 0);
  int n = qorel_search(nullptr, "o");
  ASSERT_GT(n, 5);
  for (int i = 0; i < n; i++) {
    std::string templ = qorel_search_field(i, "template"), page = qorel_search_field(i, "page"),
                item = qorel_search_field(i, "item");
    EXPECT_EQ(qorel_focus_open(templ.c_str(), page.c_str(), item.c_str()), 0) << page << item;
    EXPECT_EQ(tv_focused_path(), item);
  }
}

TEST_F(Search, AllTemplatesInStoreOrderAndBadArguments) {
  const char *extra =
      R"({"Settings":[{"Key":"s","Items":[{"Key":"fwd","DisplayName":"Port forwarding"}]}]})";
  ASSERT_EQ(qorel_add_template("extra.json", extra), 0);
  // Storing malformed JSON succeeds. It is left out when the templates are searched together, but
  // searching it by name returns -1.
  ASSERT_EQ(qorel_add_template("broken.json", "{\"Settings\":["), 0);
  // The four hits share rank 1, so the order of the stored templates decides and the later
  // extra.json comes last.
  EXPECT_EQ(results(nullptr, "port"),
            (std::vector<std::string>{"1:network/proxy|ports", "1:network/proxy/ports|http_port",
                                      "1:network/proxy/ports|https_port", "1:|fwd"}));
  EXPECT_EQ(tv_str(qorel_search_field(3, "template")), "extra.json");
  EXPECT_EQ(results("extra.json", "port"), (std::vector<std::string>{"1:|fwd"}));
  EXPECT_EQ(qorel_search("missing.json", "port"), -1);
  EXPECT_EQ(qorel_search("broken.json", "port"), -1);
  EXPECT_EQ(qorel_search("home.json", nullptr), -1);
  EXPECT_EQ(qorel_search_field(0, "item"), nullptr);  // a failed search keeps nothing
}

TEST_F(Search, LeavesTheShownPageAndItsTextsAlone) {
  ASSERT_EQ(qorel_focus_open("home.json", "network", "proxy"), 0);
  const std::string json = qorel_focus_json();
  // Fetched after qorel_focus_json, because that call also writes to the shared buffer. For the
  // same reason text is checked below before the JSON is read again.
  const char *text = qorel_focus_field(qorel_focus_index(), "text");  // the shared buffer
  ASSERT_GT(qorel_search(nullptr, "port"), 0);
  EXPECT_STREQ(text, "Proxy");
  EXPECT_EQ(tv_str(qorel_focus_json()), json);
  // The render output behind the open page must still have its nodes after the search.
  EXPECT_EQ(qorel_node_count() > 0, true);
}

// The focused item's texts, to compare with the result that named it.
std::string focused_texts() {
  int i = qorel_focus_index();
  if (i < 0) return "(none)";
  int node = std::stoi(tv_str(qorel_focus_field(i, "index")));
  std::string text = tv_str(qorel_focus_field(i, "text"));
  return text + "|" + tv_str(qorel_node_field(node, "section_text"));
}

// Each result, its three fields passed straight to the link, opens on the
// very item it names, with one frame per page on the way.
void expect_every_result_opens(const char *templ, const char *query) {
  int n = qorel_search(templ, query);
  ASSERT_GT(n, 0) << query;
  for (int i = 0; i < n; i++) {
    const char *t = qorel_search_field(i, "template"), *page = qorel_search_field(i, "page"),
               *item = qorel_search_field(i, "item");
    const std::string want =
        tv_str(qorel_search_field(i, "text")) + "|" + tv_str(qorel_search_field(i, "section"));
    SCOPED_TRACE(tv_str(t) + " " + tv_str(page) + " " + tv_str(item));
    ASSERT_EQ(qorel_focus_open(t, page, item), 0);
    EXPECT_EQ(focused_texts(), want);
    EXPECT_EQ(tv_focused_path(), item);
    const std::string p = page;
    EXPECT_EQ(qorel_nav_depth(), p.empty() ? 0 : 1 + std::count(p.begin(), p.end(), '/'));
  }
}

TEST(SearchLinks, EveryResultOfTheSampleBundleOpensOnItsItem) {
  qorel_init();
  ASSERT_EQ(qorel_load_bundle_file(source_path("examples/sample.bundle.json").c_str()), 0);
  for (const char *q : {"a", "e", "i", "o", "u", "n", "r", "s", "t"}) {
    SCOPED_TRACE(q);
    expect_every_result_opens(nullptr, q);
  }
  qorel_cleanup();
}

// Where a key repeats, a result is the item a link by that key reaches, and
// what no link reaches is left out: the second "two", the pages under the
// hidden "gate", under "a/b" and under the nameless item.
TEST(SearchLinks, RepeatedKeysGiveOnlyWhatALinkReaches) {
  qorel_init();
  ASSERT_EQ(qorel_add_template("repeat.json", tv_repeat_template()), 0);
  std::vector<std::string> got;
  int n = qorel_search("repeat.json", "item");
  for (int i = 0; i < n; i++)
    got.push_back(tv_str(qorel_search_field(i, "page")) + "|" +
                  tv_str(qorel_search_field(i, "item")) + "|" +
                  tv_str(qorel_search_field(i, "text")));
  EXPECT_EQ(got, (std::vector<std::string>{"|dup|Item dup shown", "|nf|Item nf focusable",
                                           "|two|Item two one", "|door|Item door plain",
                                           "door|behind|Item behind", "|gate|Item gate shown",
                                           "|a/b|Item slash"}));
  expect_every_result_opens("repeat.json", "item");
  qorel_cleanup();
}

// A result's fields are texts of their own: the fields of a result can be
// held together, whatever other calls write, until the next search.
TEST_F(Search, ResultFieldsStayValidTogetherUntilTheNextSearch) {
  ASSERT_EQ(qorel_set_language("de"), 0);
  ASSERT_EQ(qorel_search("home.json", "wlan"), 1);
  const auto &fields = kWlanFields;
  const char *got[6];
  for (int i = 0; i < 6; i++) got[i] = qorel_search_field(0, fields[i].name);
  ASSERT_EQ(qorel_focus_build("home.json", nullptr), 0);
  qorel_focus_field(0, "path");  // the TV buffer
  qorel_focus_field(0, "text");  // the shared buffer
  qorel_focus_speech(0, -1);
  for (int i = 0; i < 6; i++) EXPECT_STREQ(got[i], fields[i].want) << fields[i].name;
  ASSERT_EQ(qorel_focus_open(got[0], got[1], got[2]), 0);
  EXPECT_EQ(tv_focused_path(), "wifi");
  EXPECT_EQ(qorel_nav_depth(), 1);
  // A search given the fields of the one before reads them before replacing them.
  ASSERT_EQ(qorel_search(got[0], got[2]), 1);
  EXPECT_EQ(tv_str(qorel_search_field(0, "item")), "wifi");
}

// The results are freed by the next search and by a reset: nothing is left.
TEST(SearchMemory, ResultsGoWithTheNextSearchAndWithAReset) {
  for (int reset = 0; reset < 2; reset++) {
    qorel_init();
    const uint64_t fresh = qorel_memory_used();
    ASSERT_EQ(tv_load_home(), 0);
    const uint64_t loaded = qorel_memory_used();
    ASSERT_GT(qorel_search(nullptr, "o"), 5);
    for (const char *f : {"template", "page", "item", "text", "section", "rank"})
      ASSERT_NE(qorel_search_field(0, f), nullptr);
    const uint64_t searched = qorel_memory_used();
    EXPECT_GT(searched, loaded);
    for (int again = 0; again < 20; again++) ASSERT_GT(qorel_search(nullptr, "o"), 5);
    EXPECT_EQ(qorel_memory_used(), searched) << "the same search again holds the same bytes";
    if (reset)
      qorel_init();
    else
      qorel_cleanup();
    EXPECT_EQ(qorel_memory_used(), reset ? fresh : 0u) << reset;
  }
  qorel_cleanup();
}

}  // namespace
