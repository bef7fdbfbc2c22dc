// The TV views' texts (focus, layout and action JSON, the direction-aware
// views, spoken labels, announcements and search results) over the sample
// bundle, the documentation's bundle, the TV fixture bundle and a page of odd
// key bytes, compared with tests/golden/tv_views.txt: any change to how the
// views are written shows as a difference. QOREL_GOLDEN_WRITE=1 rewrites the
// file instead.
#include <stdlib.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support.h"
#include "tv_bundle_fixture.h"

namespace {

std::string text(const char *s) {
  return s ? std::string(s) : std::string("(null)");
}

// Page paths reachable from a template's root through focusable sub-pages.
std::vector<std::string> pages_of(const char *templ) {
  std::vector<std::string> pages = {""}, todo = {""};
  std::set<std::string> seen = {""};
  while (!todo.empty()) {
    std::string page = todo.back();
    todo.pop_back();
    if (qorel_focus_build(templ, page.c_str()) != 0) continue;
    for (int i = 0, n = qorel_focus_count(); i < n; i++) {
      std::string child = text(qorel_focus_child_page(i));
      if (!child.empty() && child != "(null)" && seen.insert(child).second) {
        pages.push_back(child);
        todo.push_back(child);
      }
    }
  }
  return pages;
}

void dump_page(std::string &out, const char *templ, const std::string &page) {
  out += "== " + std::string(templ) + " [" + page + "] " + text(qorel_form_factor()) + " " +
         text(qorel_language()) + "\n";
  out += "build " + std::to_string(qorel_focus_build(templ, page.c_str())) + "\n";
  out += "focus " + text(qorel_focus_json()) + "\n";
  out += "layout " + text(qorel_tv_layout_json()) + "\n";
  out += "announce " + text(qorel_page_announcement()) + "\n";
  for (int i = 0, n = qorel_focus_count(); i < n; i++)
    out += "speech " + std::to_string(i) + " " + text(qorel_focus_speech(i, i - 1)) + "\n";
  qorel_set_tv_direction("rtl");
  out += "focus_dir " + text(qorel_focus_json_dir()) + "\n";
  out += "layout_dir " + text(qorel_tv_layout_json_dir()) + "\n";
  qorel_set_tv_direction("ltr");
}

void dump_search(std::string &out, const char *query) {
  static const char *const FIELDS[] = {"template", "page", "item", "text", "section", "rank"};
  int n = qorel_search(nullptr, query);
  out += "search " + std::string(query) + " " + std::to_string(n) + "\n";
  for (int i = 0; i < n; i++) {
    out += " ";
    for (const char *f : FIELDS) out += " " + text(qorel_search_field(i, f));
    out += "\n";
  }
}

// Every page of every template in each form factor and language.
void dump_loaded(std::string &out, const std::string &name) {
  out += "#### " + name + "\n";
  std::vector<std::string> langs = {"en"};
  for (int i = 0, n = qorel_language_count(); i < n; i++)
    if (text(qorel_language_name(i)) != "en") langs.push_back(text(qorel_language_name(i)));
  for (const std::string &lang : langs) {
    qorel_set_language(lang.c_str());
    for (const char *form : {"tv", "handheld"}) {
      qorel_set_form_factor(form);
      for (int t = 0, n = qorel_template_count(); t < n; t++) {
        std::string templ = text(qorel_template_name(t));
        for (const std::string &page : pages_of(templ.c_str())) dump_page(out, templ.c_str(), page);
      }
    }
    for (const char *q : {"a", "e", "o", "Ton", "zzqx"}) dump_search(out, q);
  }
}

std::string all_views() {
  std::string out;
  qorel_init();
  out += "actions " + text(qorel_action_json()) + "\n";
  qorel_load_bundle_file(source_path("examples/sample.bundle.json").c_str());
  dump_loaded(out, "sample");
  qorel_init();
  qorel_load_bundle_file(source_path("tests/doc_fixtures/home.bundle.json").c_str());
  dump_loaded(out, "doc home");
  qorel_init();
  tv_load_home();
  dump_loaded(out, "tv home");
  qorel_init();
  // Key bytes: quote, backslash, control bytes with and without a short
  // form, DEL, a two-byte letter, tab, newline, carriage return.
  const char *key = "q\\\"b\\\\\\u0001\\b\\f\\u001f\\u007f\\u00e9\\t\\n\\r";
  std::string t = std::string("{\"Settings\":[{\"Key\":\"") + key + "\",\"Items\":[{\"Key\":\"" +
                  key + "\"},{\"Key\":\"sub\",\"Group\":{\"Settings\":[{\"Key\":\"" + key +
                  "x\",\"Items\":[{\"Key\":\"" + key + "y\"}]}]}}]}]}";
  qorel_add_template("odd.json", t.c_str());
  dump_loaded(out, "odd bytes");
  qorel_cleanup();
  return out;
}

TEST(TvViewsGolden, TextsAsKept) {
  const std::string path = source_path("tests/golden/tv_views.txt");
  std::string now = all_views();
  const char *write = getenv("QOREL_GOLDEN_WRITE");
  if (write && *write == '1') {
    std::ofstream(path, std::ios::binary) << now;
    GTEST_SKIP() << "rewrote " << path;
  }
  std::string kept = read_file(path);
  ASSERT_FALSE(kept.empty()) << path;
  if (now == kept) return;
  size_t at = 0;
  while (at < now.size() && at < kept.size() && now[at] == kept[at]) at++;
  size_t line = kept.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  FAIL() << "first difference at byte " << at << "\nkept: " << kept.substr(line, 300)
         << "\nnow:  " << now.substr(line, 300);
}

}  // namespace
