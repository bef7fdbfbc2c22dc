// Running out of memory at every allocation of every public operation.
//
// Each scenario brings the library to a known state with a small but complete
// bundle (nested sub-pages, values, translations, platform extensions, flags),
// then runs one host operation. The operation is run once to count its
// allocations; then, for each n, from the same starting state, the nth
// allocation fails (alone, then together with every later one). The answer
// must be the normal one or the failure the call documents, the state must be
// one the documentation allows, and after whatever the host does next the
// same operation must give exactly the normal answer again. Leaks are left to
// LeakSanitizer and valgrind.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support.h"
#include "model/model.h"
#include "qorel/qorel_int.h"
#include "tv/tv.h"

namespace {

// ---- The bundle ---------------------------------------------------------------

std::string json_str(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 32) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

std::string bundle_of(const std::vector<std::pair<std::string, std::string>> &entries) {
  std::string out = "{";
  for (size_t i = 0; i < entries.size(); i++)
    out += (i ? ",\n" : "") + json_str(entries[i].first) + ":" + json_str(entries[i].second);
  return out + "}";
}

// Keys longer than the first size of the TV returned-text buffer (128 bytes).
const std::string kLongKeyAdv = "tuning_" + std::string(150, 't');
const std::string kLongKeyPlay = "legal_" + std::string(140, 'l');
// A display text longer than the first size of the shared buffer (256 bytes).
const std::string kLongText = "Long " + std::string(300, 'x');

const int kFonts = 130;  // past the first size of the focus item array

// A grid page, a template of its own.
std::string fonts_page() {
  std::string items;
  for (int i = 0; i < kFonts; i++) {
    items += i ? "," : "";
    items += "{\"Key\":\"f" + std::to_string(i) + "\",\"DisplayName\":\"Font " + std::to_string(i) +
             "\"";
    if (i == 3) items += ",\"Extension\":{\"UWP\":{\"DefaultFocus\":\"true\"}}";
    items += "}";
  }
  return R"({"Key":"fontpage","UseGrid":true,"Extension":{"iOS":{"SuggestColumnCount":"4"}},
    "Settings":[{"Key":"FontList","Items":[)" +
         items + "]}]}";
}

// Enough members for the parser's name index (from 16 on).
std::string runtime_settings() {
  std::string out;
  for (int i = 0; i < 18; i++)
    out += (i ? "," : "") + json_str("step" + std::to_string(i)) + ":" + std::to_string(i);
  return out;
}

std::string main_template() {
  return R"({"$schema":"settings","Key":"main","DisplayName":"Settings","Settings":[
  {"Key":"General","DisplayName":"General","Items":[
    {"Key":"language","DisplayName":"Language","Type":"Choice","DefaultValue":"en",
     "Values":[{"Key":"en","DisplayName":"English"},null,
               {"Key":"pt","DisplayName":"Portugues","Extension":{"UWP":{"Icon":"pt.png"}}}],
     "Extension":{"FallbackIconUrl":"res://lang.png",
                  "UWP":{"Icon":"lang.png","DefaultFocus":true},"iOS":{"Icon":"lang-ios.png"}}},
    {"Key":"advanced","DisplayName":"Advanced","Group":{"Key":"adv","DisplayName":"More",
      "Settings":[{"Key":"Adv","Items":[
        {"Key":"cache","Group":{"Key":"cachepage","Settings":[{"Key":"CacheS","Items":[
          {"Key":"clear","Type":"Button"},{"Key":"size","DefaultValue":512}]}]}},
        {"Key":"logs","DisplayName":"Logs","Type":"Toggle","DefaultValue":false},
        {"Key":")" +
         kLongKeyAdv +
         R"("}]}]}},
    {"Key":"beta","DisplayName":"Beta menu","Extension":{"FeatureFlag":"NewMenu"}},
    {"Key":"xbox","Extension":{"UWP":{"Enabled":"True","Plat":"Xbox"}}},
    {"Key":"versioned","Extension":{"UWP":{"MinVersion":"2.0","MaxVersion":"4.0"}}},
    {"Key":"prep","Type":"ListPreProcess"},
    {"Key":"nofocus","Extension":{"UWP":{"Focusable":"false"}}}]},
  null,
  {"Key":"Playback","Items":[
    {"Key":"speed","Type":"Choice","RuntimeSettings":{"min":"0.5","Max":"2",)" +
         runtime_settings() + R"(},
     "Values":[{"Key":"0.5"},{"Key":"1","DisplayName":"Normal"},null,{"Key":"2"}]},
    {"Key":"subtitles","SubtitleText":{"Key":"sub.hint","DisplayName":"Shown below"},
     "PlaceHolder":{"Key":"sub.ph","DisplayName":"None"}},
    {"Key":"native","Type":"NativeHandlerButton","DefaultValue":"code7"},
    {"Key":"link","AdvanceMenu":{"Url":"help://playback","NativeHandlerCode":"nh1"},
     "Extension":{"iOS":{"FakeButton":"yes","Enabled":"True"}}},
    null,
    {"Key":"hidden","Extension":{"UWP":{"Enabled":"False"}}},
    {"Key":")" +
         kLongKeyPlay + R"(","DisplayName":")" + kLongText + R"("}]},
  {"Key":"Display","Items":[{"Key":"theme","DisplayName":"Theme","Group":{"Key":"themes",
    "Settings":[{"Key":"Themes","Items":[{"Key":"light"},{"Key":"dark"}]}]}}]}]})";
}

std::string strings_json() {
  std::string en = R"("language":"Language","advanced":"Advanced","speed":"Speed")";
  for (int i = 0; i < 40; i++)  // past half of the first table size
    en += ",\"f" + std::to_string(i) + "\":\"Font number " + std::to_string(i) + "\"";
  return R"({"en":{)" + en + R"(},
  "en-US":{"speed":"Playback speed","subtitles":"Subtitles"},
  "pt":{"language":"Idioma","sub.hint":"Mostrado abaixo"},
  "pt-BR":{"advanced":"Avancado","count":5},
  "de":["not","a","table"]})";
}

const char *const kFfqo = R"({"Settings":[{"Key":"NewMenu","DefaultValue":true},
  {"Key":"Beta2","DefaultValue":" TRUE\t"},{"Key":"Off","DefaultValue":"false"},
  {"Key":"NewMenu","DefaultValue":"false"},null]})";

const char *const kOther =
    R"({"Key":"about","Settings":[{"Key":"About","Items":[{"Key":"version"}]}]})";

const std::string &bundle() {
  static const std::string b = bundle_of({{"strings.json", strings_json()},
                                          {"main.json", main_template()},
                                          {"fonts.json", fonts_page()},
                                          {"ffqo.json", kFfqo},
                                          {"other.json", kOther}});
  return b;
}

const std::string &bundle_z() {
  static const std::string z = zlib_compress(bundle());
  return z;
}

// With the third-party notices: bundles past the first size of the inflate
// buffer, and past that of the file buffer (1 MiB).
std::string bundle_with_notices(size_t size) {
  std::string notices;
  for (int i = 0; notices.size() < size; i++)
    notices += "Component " + std::to_string(i) +
               ": permission is hereby granted, free of charge, to use, copy and modify.\n";
  std::string licenses = R"({"Settings":[{"Key":"Licenses","Items":[{"Key":"notices",)"
                         R"("DisplayName":)" +
                         json_str(notices) + "}]}]}";
  return bundle_of(
      {{"strings.json", R"({"en":{"notices":"Notices"}})"}, {"licenses.json", licenses}});
}

const std::string &large_bundle_z() {
  static const std::string z = zlib_compress(bundle_with_notices(300000));
  return z;
}

std::vector<std::string> g_files;  // removed at the end

std::string write_temp(const std::string &name, const std::string &bytes) {
  std::string p = testing::TempDir() + "alloc_fail_" + std::to_string(getpid()) + "_" + name;
  FILE *f = fopen(p.c_str(), "wb");
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  g_files.push_back(p);
  return p;
}

const std::string &bundle_path() {
  static const std::string path = write_temp("bundle.json", bundle());
  return path;
}

const std::string &large_bundle_path() {
  static const std::string path = write_temp("large.json", bundle_with_notices(1100000));
  return path;
}

const std::string &old_bundle() {
  static const std::string b =
      bundle_of({{"old.json", R"({"Settings":[{"Key":"O","Items":[{"Key":"o1"}]}]})"},
                 {"strings.json", R"({"en":{"o1":"Old one"}})"}});
  return b;
}

const char *const kStrings2 = R"({"en":{"language":"Lingo"},"fr":{"language":"Langue"}})";

// ---- What a call hands back ------------------------------------------------------

// How a call answers when memory runs out.
enum class OnOom {
  Never,        // it does not fail: always the normal answer
  Status,       // -1, with one of the listed last-error texts
  Null,         // NULL
  Empty,        // the static empty text (never NULL)
  NullOrEmpty,  // NULL, or the empty text when the shared buffer cannot grow
  NullError,    // NULL, with one of the listed last-error texts (the 1.2 reads)
  Fewer,        // a smaller count, or -1 with one of the listed texts
  JsonSubset,   // NULL, or the JSON with members or elements left out
};

// Last-error text that setups leave, so that "no error text" can be checked.
const char *const kBefore = "(error left by the setup)";
const char *const kOom = "out of memory";

struct Val {
  std::string text;
  bool null = false;
  OnOom on_oom = OnOom::Never;
  std::string err;                // last error right after the call
  std::vector<std::string> errs;  // the texts a failure may leave
};
using Vals = std::vector<Val>;

Val text_val(const char *p, OnOom on_oom) {
  Val v;
  v.null = p == nullptr;
  v.text = p ? p : "";
  v.on_oom = on_oom;
  return v;
}

Val exact(int n) {
  Val v;
  v.text = std::to_string(n);
  return v;
}

Val status(int rc, std::vector<std::string> errs, OnOom on_oom = OnOom::Status) {
  Val v = exact(rc);
  v.on_oom = on_oom;
  v.err = G.last_error;
  v.errs = std::move(errs);
  return v;
}

Val or_null(const char *p) {
  return text_val(p, OnOom::Null);
}
Val or_empty(const char *p) {
  return text_val(p, OnOom::Empty);
}
Val or_null_saying(const char *p, std::vector<std::string> errs) {
  Val v = text_val(p, OnOom::NullError);
  v.err = G.last_error;
  v.errs = std::move(errs);
  return v;
}

std::string show(const Val &v) {
  if (v.null) return "NULL";
  std::string t = v.text.size() > 200 ? v.text.substr(0, 200) + "..." : v.text;
  return "\"" + t + "\"" + (v.err.empty() ? "" : " (error \"" + v.err + "\")");
}

bool in(const std::string &s, const std::vector<std::string> &list) {
  for (const std::string &x : list)
    if (s == x) return true;
  return false;
}

// got with members or array elements left out, and otherwise equal to ref.
bool json_subset(yyjson_val *got, yyjson_val *ref) {
  if (yyjson_is_obj(got)) {
    if (!yyjson_is_obj(ref)) return false;
    size_t i, n;
    yyjson_val *k, *v;
    yyjson_obj_foreach(got, i, n, k, v) {
      yyjson_val *r = yyjson_obj_getn(ref, yyjson_get_str(k), yyjson_get_len(k));
      if (!r || !json_subset(v, r)) return false;
    }
    return true;
  }
  if (yyjson_is_arr(got)) {
    if (!yyjson_is_arr(ref)) return false;
    size_t j = 0, nref = yyjson_arr_size(ref);
    size_t i, n;
    yyjson_val *v;
    yyjson_arr_foreach(got, i, n, v) {
      while (j < nref && !json_subset(v, yyjson_arr_get(ref, j))) j++;
      if (j == nref) return false;
      j++;
    }
    return true;
  }
  return yyjson_equals(got, ref);
}

bool json_subset_text(const std::string &got, const std::string &ref) {
  yyjson_doc *a = yyjson_read(got.data(), got.size(), 0);
  yyjson_doc *b = yyjson_read(ref.data(), ref.size(), 0);
  bool ok = a && b && json_subset(yyjson_doc_get_root(a), yyjson_doc_get_root(b));
  yyjson_doc_free(a);
  yyjson_doc_free(b);
  return ok;
}

bool same(const Val &got, const Val &ref) {
  return got.null == ref.null && got.text == ref.text;
}

// The documented failure of the call (got differs from ref).
bool documented_failure(const Val &got, const Val &ref) {
  switch (ref.on_oom) {
    case OnOom::Never:
      return false;
    case OnOom::Status:
      return !got.null && got.text == "-1" && in(got.err, ref.errs);
    case OnOom::Null:
      return got.null;
    case OnOom::Empty:
      return !got.null && got.text.empty();
    case OnOom::NullOrEmpty:
      return got.null || got.text.empty();
    case OnOom::NullError:
      return got.null && in(got.err, ref.errs);
    case OnOom::Fewer: {
      int n = std::stoi(got.text), r = std::stoi(ref.text);
      return n == -1 ? in(got.err, ref.errs) : n >= 0 && n < r;
    }
    case OnOom::JsonSubset:
      return got.null || json_subset_text(got.text, ref.text);
  }
  return false;
}

// ---- What the host can see afterwards ----------------------------------------------

// Named parts of the state; names starting with "~" may lose pieces while the
// call still succeeds (warnings, translations), the others may not.
using Obs = std::map<std::string, std::string>;

std::string z(const char *p) {
  return p ? p : "<NULL>";
}

std::string joined(const WarnList &w) {
  std::string out;
  for (int32_t i = 0; i < w.count; i++) out += std::string(w.items[i].text) + "\n";
  return out;
}

std::string flags_text(const FlagList &l) {
  std::map<std::string, std::string> sorted;  // removal reorders
  for (int32_t i = 0; i < l.count; i++) sorted[l.names[i]] = l.values[i];
  std::string out;
  for (const auto &f : sorted) out += f.first + "=" + f.second + ";";
  return out;
}

const char *const kKeys[] = {"language", "advanced", "speed", "subtitles", "f0", "f39", "o1"};

void obs_store(Obs &m) {
  std::string names, texts, langs, tr;
  for (int32_t i = 0; i < G.entry_count; i++) {
    names += std::string(G.entries[i].name) + "\n";
    std::string text(G.entries[i].text, (size_t)G.entries[i].text_len);
    texts +=
        std::to_string(text.size()) + ":" + std::to_string(std::hash<std::string>()(text)) + "\n";
  }
  std::string lookups;  // where a lookup by name lands, index or scan
  for (int32_t i = 0; i < G.entry_count; i++)
    lookups += std::to_string(entry_find(G.entries[i].name) - G.entries) + ",";
  lookups += std::to_string(qorel_has_template("never.json"));
  for (int32_t i = 0; i < G.language_count; i++) langs += std::string(G.languages[i].name) + "\n";
  for (const char *k : kKeys) tr += std::string(translate_key(k)) + "\n";
  m["entries"] = names;
  m["lookups"] = lookups;
  m["texts"] = texts;
  m["~languages"] = langs;
  m["~translations"] = tr;
  m["~warnings"] = joined(G.warnings);
}

std::string key_of(const ModelObject *o) {
  if (!o) return "<none>";
  StrSlice k = obj_get(o, "Key");
  return k.ptr ? std::string(k.ptr, k.len) : "<no key>";
}

void obs_render(Obs &m) {
  m["nodes"] = std::to_string(G.node_count);
  m["page"] = key_of(G.page_group);
  m["result"] = z(qorel_result_json());
  m["~warnings"] = joined(G.warnings);
  tv_sync();  // the list as the next TV call sees it
  m["focus_count"] = std::to_string(T.list.built ? T.list.item_count : -1);
  std::string hidden;
  for (int32_t i = 0; i < G.hidden_count; i++)
    hidden += std::string(G.hidden[i].path) + ": " + G.hidden[i].reason + "\n";
  m["hidden"] = hidden;
}

void obs_ctx(Obs &m) {
  m["device"] = z(G.ctx.device);
  m["edition"] = z(G.ctx.edition);
  m["app_version"] = z(G.ctx.app_version);
  m["flags"] = flags_text(G.ctx.runtime_flags);
  m["globals"] = flags_text(G.ctx.global_flags);
  m["language"] = z(G.language);
}

void obs_tv(Obs &m) {
  tv_sync();
  m["built"] = std::to_string(T.list.built);
  m["focus_count"] = std::to_string(qorel_focus_count());
  m["current"] = std::to_string(T.list.current);
  m["default"] = std::to_string(T.list.default_focus);
  m["focus_json"] = z(qorel_focus_json());
  m["layout_json"] = z(qorel_tv_layout_json());
  std::string nav;
  for (int32_t i = 0; i < T.nav.depth; i++)
    nav += z(T.nav.frames[i].templ) + "|" + z(T.nav.frames[i].page) + "|" +
           z(T.nav.frames[i].focus_path) + "|" + std::to_string(T.nav.frames[i].focus_index) + "\n";
  m["nav"] = nav;
  m["nav_depth"] = std::to_string(T.nav.depth);
  m["popped"] = z(T.nav.popped_path) + "|" + std::to_string(T.nav.popped_index);
  m["template"] = z(T.list.template_name);
  m["page_path"] = z(T.list.page_path);
}

Obs store_and_render() {
  Obs m;
  obs_store(m);
  obs_render(m);
  return m;
}
Obs render_only() {
  Obs m;
  obs_render(m);
  return m;
}
Obs ctx_only() {
  Obs m;
  obs_ctx(m);
  return m;
}
Obs tv_only() {
  Obs m;
  obs_tv(m);
  return m;
}
Obs nothing() {
  return Obs();
}

// ---- Starting states ----------------------------------------------------------------

void mark_error() {
  set_err("%s", kBefore);
}

int load(const std::string &bytes) {
  return qorel_load_bundle_bytes(bytes.data(), bytes.size());
}

// The bundle loaded, the host's context set, nothing parsed or rendered.
void loaded() {
  qorel_init();
  load(bundle());
  qorel_set_platform("UWP");
  qorel_set_device("Xbox");
  qorel_set_app_version("2.5");
  qorel_set_global_flag("NewMenu", 1);
  qorel_set_language("pt-BR");
  mark_error();
}

void parsed() {
  loaded();
  qorel_parse_template("main.json");
  mark_error();
}

void rendered() {
  parsed();
  qorel_render("main.json", nullptr);
  mark_error();
}

// A TV focus list of the root page.
void tv_root() {
  parsed();
  qorel_set_form_factor("tv");
  qorel_focus_build("main.json", nullptr);
  mark_error();
}

// The list of the "advanced" sub-page: the previous list for a build.
void tv_advanced() {
  parsed();
  qorel_set_form_factor("tv");
  qorel_focus_build("main.json", "advanced");
  mark_error();
}

// Explaining, with a TV focus list: a render keeps its hidden items.
void tv_explained() {
  tv_advanced();
  qorel_set_explain(1);
  qorel_set_clean_empty(0);  // and a section with every item hidden
  mark_error();
}

// An explained render, read through a shared buffer not yet allocated, so
// that the first read's growth can fail.
void explained_fresh_buffer() {
  tv_explained();
  qorel_render("main.json", nullptr);
  dyn_free(&G.ret);
  mark_error();
}

// Focus items of the root page.
const int kAdvanced = 1;  // has a sub-page
const int kLanguage = 0;  // has none

void tv_root_on_advanced() {
  tv_root();
  qorel_focus_set(kAdvanced);
  mark_error();
}

void tv_entered_advanced() {
  tv_root_on_advanced();
  qorel_focus_enter(kAdvanced);
  mark_error();
}

void tv_entered_cache() {
  tv_entered_advanced();
  qorel_focus_set(0);  // "cache" on the advanced page
  qorel_focus_enter(0);
  mark_error();
}

// What a host does after a failed enter: rebuild the page it was on. A list
// kept because the sub-page's render failed has no render output behind it.
void rebuild_root_on_advanced() {
  qorel_focus_build("main.json", nullptr);
  qorel_focus_set(kAdvanced);
}

// After a failed step back the frame is gone: walk in again.
void walk_in_again() {
  qorel_nav_clear();
  qorel_focus_build("main.json", nullptr);
  qorel_focus_set(kAdvanced);
  qorel_focus_enter(kAdvanced);
}

void walk_in_twice_again() {
  walk_in_again();
  qorel_focus_set(0);
  qorel_focus_enter(0);
}

// ---- Runs ---------------------------------------------------------------------------

Vals run_init() {
  return {exact(qorel_init()), text_val(qorel_language(), OnOom::NullOrEmpty)};
}

Vals run_load_plain() {
  return {status(load(bundle()), {kOom})};
}
Vals run_load_zlib() {
  return {status(load(bundle_z()), {kOom})};
}
Vals run_load_file() {
  return {status(qorel_load_bundle_file(bundle_path().c_str()), {kOom})};
}
Vals run_load_zlib_large() {
  return {status(load(large_bundle_z()), {kOom})};
}
Vals run_load_file_large() {
  return {status(qorel_load_bundle_file(large_bundle_path().c_str()), {kOom})};
}

// The old bundle, rendered: what a failed load must leave or empty cleanly.
void old_state() {
  qorel_init();
  load(old_bundle());
  qorel_render("old.json", nullptr);
  mark_error();
}

Vals run_add_template() {
  return {status(qorel_add_template("extra.json", kOther), {kOom})};
}
// The store's name index full: the next new entry moves it to a larger one.
void index_full() {
  rendered();
  for (int i = 0; G.entry_index.room > 0; i++)
    qorel_add_template(("more" + std::to_string(i) + ".json").c_str(), kOther);
  mark_error();
}

void empty_store() {
  qorel_init();
  mark_error();
}

Vals run_add_strings() {
  return {status(qorel_add_template("strings.json", kStrings2), {kOom})};
}

const char *const kParseOom = "main.json is not a SetttingsGroup template (out of memory)";

Vals run_parse() {
  return {status(qorel_parse_template("main.json"), {kParseOom})};
}

Vals run_render_root() {
  return {status(qorel_render("main.json", nullptr), {kOom, kParseOom})};
}
Vals run_render_sub() {
  return {status(qorel_render("main.json", "advanced/cache"), {kOom})};
}
Vals run_render_section() {
  return {status(qorel_render_section("main.json", nullptr, "Playback"), {kOom})};
}

const char *const kNodeFields[] = {"kind",
                                   "depth",
                                   "parent",
                                   "path",
                                   "verdict",
                                   "section",
                                   "section_text",
                                   "key",
                                   "type",
                                   "display",
                                   "text",
                                   "default",
                                   "subtitle",
                                   "placeholder",
                                   "icon",
                                   "fallback_icon_url",
                                   "feature_flag",
                                   "enabled",
                                   "url",
                                   "handler",
                                   "has_group",
                                   "group_key",
                                   "group_text",
                                   "group_type",
                                   "group_use_grid",
                                   "values_count",
                                   "ext.UWP.Icon",
                                   "ext.uwp.Plat",
                                   "ext.FeatureFlag",
                                   "am.Url",
                                   "rs.min"};

Vals run_node_reads() {
  Vals v;
  for (int i = 0; i < qorel_node_count(); i++) {
    for (const char *f : kNodeFields) v.push_back(or_empty(qorel_node_field(i, f)));
    v.push_back(exact(qorel_node_field_is_null(i, "display")));
    int values = qorel_node_value_count(i);
    v.push_back(exact(values));
    for (int j = 0; j < values; j++)
      for (const char *f : {"key", "display", "text", "icon"})
        v.push_back(or_empty(qorel_node_value_field(i, j, f)));
  }
  for (int i = 0; i < qorel_warning_count(); i++) v.push_back(or_empty(qorel_warning(i)));
  return v;
}

Vals run_result_json() {
  return {text_val(qorel_result_json(), OnOom::JsonSubset)};
}

Vals run_store_reads() {
  Vals v;
  for (int i = 0; i < qorel_entry_count(); i++) {
    v.push_back(or_empty(qorel_entry_name(i)));
    v.push_back(or_empty(qorel_entry_text(G.entries[i].name)));
  }
  for (int i = 0; i < qorel_template_count(); i++) v.push_back(or_empty(qorel_template_name(i)));
  v.push_back(or_empty(qorel_language()));
  for (int i = 0; i < qorel_language_count(); i++) v.push_back(or_empty(qorel_language_name(i)));
  return v;
}

Vals run_set_language() {
  return {status(qorel_set_language("en-US"), {kOom})};
}

Vals run_translate() {
  Vals v;
  std::string long_key = "untranslated." + std::string(400, 'k');
  for (const char *k : {"language", "advanced", "speed", "subtitles", "f39", "count", "nothing"})
    v.push_back(or_empty(qorel_translate(k)));
  v.push_back(or_empty(qorel_translate(long_key.c_str())));
  return v;
}

Vals run_context_setters() {
  return {status(qorel_set_device("Xbox One"), {kBefore}),
          status(qorel_set_edition("Pro"), {kBefore}),
          status(qorel_set_app_version("3.1"), {kBefore})};
}

Vals run_set_flags() {
  return {status(qorel_set_flag("Beta", "On"), {kBefore}),
          status(qorel_set_flag("Exp", "1"), {kBefore})};
}

void with_flag() {
  loaded();
  qorel_set_flag("Beta", "Off");
  mark_error();
}

Vals run_replace_flag() {
  return {status(qorel_set_flag("Beta", "On"), {kBefore})};
}

// Sixteen global flags: the next one grows the list.
void many_globals() {
  loaded();
  for (int i = 0; i < 15; i++) qorel_set_global_flag(("G" + std::to_string(i)).c_str(), 1);
  mark_error();
}

Vals run_global_flags() {
  return {status(qorel_set_global_flag("Dark", 1), {kBefore}),
          status(qorel_set_global_flag("NewMenu", 0), {kBefore})};
}

Vals run_bundle_flags() {
  return {status(qorel_use_bundle_feature_flags(),
                 {"ffqo.json is not a SetttingsGroup template (out of memory)"}, OnOom::Fewer)};
}

Vals run_explain_reads() {
  Vals v = {or_null_saying(qorel_page_title(), {kOom})};
  for (int i = 0; i < qorel_hidden_count(); i++)
    for (const char *f : {"path", "rule", "reason", "text", "verdict"})
      v.push_back(or_null_saying(qorel_hidden_field(i, f), {kOom}));
  return v;
}

Vals run_version() {
  return {exact(qorel_version_parse("1.2.3")), or_empty(qorel_version_normalized())};
}

Vals run_schemas() {
  Vals out;
  for (const char *which : {"template", "strings", "ffqo"})
    out.push_back(or_null(qorel_schema_json(which)));
  return out;
}

Vals run_build_root() {
  return {status(qorel_focus_build("main.json", nullptr), {kBefore, kOom})};
}
Vals run_build_fonts() {
  // Its first use: the build parses it.
  return {status(qorel_focus_build("fonts.json", nullptr),
                 {kBefore, kOom, "fonts.json is not a SetttingsGroup template (out of memory)"})};
}

Vals run_moves() {
  Vals v;
  v.push_back(exact(qorel_focus_set(0)));
  for (const char *a : {"nav_down", "nav_down", "nav_down", "page_down", "nav_down", "nav_up",
                        "nav_right", "last", "first", "nav_left", "play"}) {
    v.push_back(exact(qorel_focus_apply(a)));
    int cur = qorel_focus_index();
    v.push_back(exact(cur));
    v.push_back(or_null(qorel_focus_field(cur, "path")));
    v.push_back(or_empty(qorel_focus_field(cur, "text")));
  }
  return v;
}

Vals run_unreachable() {
  return {status(qorel_focus_unreachable_count(), {kBefore}), or_null(qorel_focus_unreachable(0))};
}

Vals run_enter() {
  return {status(qorel_focus_enter(kAdvanced), {kBefore, kOom})};
}
Vals run_back() {
  return {status(qorel_focus_back(), {kBefore, kOom})};
}
Vals run_apply_confirm() {
  return {status(qorel_focus_apply("confirm"), {kBefore, kOom})};
}
Vals run_apply_back() {
  return {status(qorel_focus_apply("back"), {kBefore, kOom})};
}
Vals run_apply_home() {
  return {status(qorel_focus_apply("HOME"), {kBefore, kOom})};
}

void tv_on_language() {
  tv_root();
  qorel_focus_set(kLanguage);
  mark_error();
}

// Nothing to enter: the host activates the item itself (2).
Vals run_apply_activate() {
  return {status(qorel_focus_apply("confirm"), {kBefore})};
}

// A full stack: the next frame grows it.
void full_stack() {
  qorel_init();
  qorel_set_form_factor("tv");
  for (int i = 0; i < 16; i++)
    qorel_nav_push("main.json", i ? "advanced" : nullptr, ("item" + std::to_string(i)).c_str());
  mark_error();
}

Vals run_nav_push() {
  return {status(qorel_nav_push("main.json", "advanced/cache", "size"), {kBefore})};
}

// ---- The opt-in TV features -------------------------------------------------------------

Vals run_focus_open() {
  // The 1.2 calls always say why they failed.
  return {status(qorel_focus_open("main.json", "advanced/cache", "size"), {kOom})};
}

// The TV state and the render output under it, as a failed link must leave them.
Obs tv_and_render() {
  Obs m;
  obs_render(m);
  obs_tv(m);
  return m;
}

// Focus on the "logs" item of the advanced page, one frame below it.
void tv_advanced_on_logs() {
  tv_entered_advanced();
  qorel_focus_set(1);
  mark_error();
}
void rebuild_advanced_on_logs() {
  qorel_focus_build("main.json", "advanced");
  qorel_focus_set(1);
}
Vals run_focus_rebuild() {
  return {status(qorel_focus_rebuild(), {kOom})};
}

void tv_root_with_fallback() {
  tv_root_on_advanced();
  qorel_set_focus_fallback(1);
  qorel_set_tv_direction("rtl");
  mark_error();
}

Vals run_search() {
  int n = qorel_search(nullptr, "a");
  // A parse that runs out of memory says so in the last error.
  std::vector<std::string> errs = {kOom};
  for (const char *t : {"strings.json", "main.json", "fonts.json", "ffqo.json", "other.json"})
    errs.push_back(std::string(t) + " is not a SetttingsGroup template (out of memory)");
  return {status(n, errs), or_null(qorel_search_field(n - 1, "text")),
          or_null(qorel_search_field(0, "page"))};
}
Vals run_speech() {
  return {or_null(qorel_focus_speech(kLanguage, -1)), or_null(qorel_page_announcement())};
}
Vals run_dir_views() {
  return {or_null(qorel_focus_json_dir()), or_null(qorel_tv_layout_json_dir()),
          or_null(qorel_tv_direction())};
}

Obs views() {
  tv_sync();
  return {{"focus_json", z(T.list.focus_json_text)},
          {"layout_json", z(T.list.layout_json_text)},
          {"action_json", z(T.list.action_json_text)}};
}

Vals run_focus_json() {
  return {or_null(qorel_focus_json())};
}
Vals run_layout_json() {
  return {or_null(qorel_tv_layout_json())};
}
Vals run_action_json() {
  return {or_null(qorel_action_json())};
}

// Fields marked T come back through the TV buffer (NULL when it cannot grow),
// those marked L through the shared buffer (the empty text).
const char *const kTFields[] = {
    "index", "focus_index", "path", "section", "section_index", "sections",   "row",    "col",
    "cols",  "rows",        "page", "grid",    "has_group",     "child_page", "focused"};
const char *const kLFields[] = {"key",      "type",        "display", "text",
                                "subtitle", "placeholder", "handler", "fake_button",
                                "enabled",  "url",         "icon"};

void tv_fields_state() {
  tv_advanced();
  qorel_nav_push("main.json", nullptr, "advanced");
  mark_error();
}

Vals run_tv_fields() {
  Vals v;
  for (int i = 0; i < qorel_focus_count(); i++) {
    for (const char *f : kTFields) v.push_back(or_null(qorel_focus_field(i, f)));
    for (const char *f : kLFields) v.push_back(or_empty(qorel_focus_field(i, f)));
    v.push_back(or_null(qorel_focus_child_page(i)));
  }
  for (const char *f : {"template", "page", "focus_path", "focus_index"})
    v.push_back(or_null(qorel_nav_field(0, f)));
  v.push_back(or_null(qorel_nav_field(1, "popped_path")));
  v.push_back(or_null(qorel_nav_field(1, "popped_index")));
  v.push_back(or_null(qorel_focus_root()));
  v.push_back(or_null(qorel_form_factor()));
  v.push_back(or_null(qorel_action_field(9, "legacy")));
  v.push_back(or_null(qorel_action_key_name("cec", "volume_up")));
  return v;
}

// ---- State checks after a failure -----------------------------------------------------

using Check = void (*)(const Vals &got, const Obs &st, const Obs &before, const Obs &ref);

bool starts_with(const std::string &s, const std::string &prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Refused before the store was touched, or stopped while storing: then the
// entries stored so far, no languages and no render result.
void failed_load(const Vals &got, const Obs &st, const Obs &before, const Obs &ref) {
  if (got[0].text == "0") return;
  if (st.at("entries") == before.at("entries")) {
    EXPECT_EQ(st.at("texts"), before.at("texts"));
    EXPECT_EQ(st.at("~languages"), before.at("~languages"));
    EXPECT_EQ(st.at("nodes"), before.at("nodes"));
    EXPECT_EQ(st.at("result"), before.at("result"));
    return;
  }
  EXPECT_TRUE(starts_with(ref.at("entries"), st.at("entries"))) << st.at("entries");
  EXPECT_TRUE(starts_with(ref.at("texts"), st.at("texts")));
  EXPECT_EQ(st.at("~languages"), "");
  EXPECT_EQ(st.at("nodes"), "0");
  EXPECT_EQ(st.at("result"), "[]");
}

// The render result is dropped first; the store and languages stay.
void failed_add(const Vals &got, const Obs &st, const Obs &before, const Obs &) {
  EXPECT_EQ(st.at("nodes"), "0");
  EXPECT_EQ(st.at("result"), "[]");
  EXPECT_EQ(st.at("entries"), before.at("entries"));
  EXPECT_EQ(st.at("texts"), before.at("texts"));
  EXPECT_EQ(st.at("~languages"), before.at("~languages"));
  EXPECT_EQ(st.at("~translations"), before.at("~translations"));
}

// Not cached as a broken template: the next use parses again.
void failed_parse(const Vals &, const Obs &st, const Obs &, const Obs &) {
  EXPECT_EQ(st.at("parse_state"), "0");
  EXPECT_EQ(st.at("~warnings"), "");
}

Obs parse_obs() {
  const BundleEntry *e = entry_find("main.json");
  return {{"parse_state", e ? std::to_string(e->parse_state) : "<none>"},
          {"~warnings", joined(G.warnings)}};
}

// No nodes and an empty result; the TV focus list and the page stay.
void failed_render(const Vals &, const Obs &st, const Obs &before, const Obs &) {
  EXPECT_EQ(st.at("nodes"), "0");
  EXPECT_EQ(st.at("result"), "[]");
  EXPECT_EQ(st.at("focus_count"), before.at("focus_count"));
  EXPECT_EQ(st.at("page"), before.at("page"));
  // The kept items have no render node behind them now.
  EXPECT_EQ(qorel_focus_field(0, "key"), nullptr);
}

void failed_first_render(const Vals &, const Obs &st, const Obs &, const Obs &) {
  EXPECT_EQ(st.at("nodes"), "0");
  EXPECT_EQ(st.at("result"), "[]");
}

void unchanged(const Vals &, const Obs &st, const Obs &before, const Obs &) {
  EXPECT_EQ(st, before);
}

void expect_same_but_soft(const Obs &st, const Obs &before) {
  for (const auto &kv : before)
    if (kv.first[0] != '~') EXPECT_EQ(st.at(kv.first), kv.second) << "state '" << kv.first << "'";
}

// A link that fails changes nothing but the warnings of its renders.
void link_unchanged(const Vals &, const Obs &st, const Obs &before, const Obs &) {
  expect_same_but_soft(st, before);
}

// Each setter that failed left its own value alone.
void failed_setters(const Vals &got, const Obs &st, const Obs &before, const Obs &ref) {
  const char *const fields[] = {"device", "edition", "app_version"};
  for (size_t i = 0; i < got.size(); i++) {
    const Obs &want = got[i].text == "0" ? ref : before;
    EXPECT_EQ(st.at(fields[i]), want.at(fields[i]));
  }
}

void failed_flags(const Vals &got, const Obs &st, const Obs &, const Obs &) {
  std::string want;
  if (got[0].text == "0") want += "Beta=On;";
  if (got[1].text == "0") want += "Exp=1;";
  EXPECT_EQ(st.at("flags"), want);
}

void failed_globals(const Vals &got, const Obs &st, const Obs &before, const Obs &ref) {
  if (got[0].text == "0")
    EXPECT_EQ(st.at("globals"), ref.at("globals"));
  else
    EXPECT_EQ(st.at("globals").find("Dark="), std::string::npos);
}

// Some flags, never others than the bundle names; none removed.
void fewer_flags(const Vals &, const Obs &st, const Obs &before, const Obs &ref) {
  const std::string &g = st.at("globals");
  EXPECT_TRUE(g == before.at("globals") || g == ref.at("globals")) << g;
}

// The list as it was (the render failed), or none (it failed after).
void failed_build(const Vals &, const Obs &st, const Obs &before, const Obs &) {
  if (st == before) return;
  EXPECT_EQ(st.at("built"), "0");
  EXPECT_EQ(st.at("focus_json"), "<NULL>");
  EXPECT_EQ(st.at("nav"), before.at("nav"));
}

// The stack as before; the old list with the focus restored, or none.
void failed_enter(const Vals &, const Obs &st, const Obs &before, const Obs &) {
  EXPECT_EQ(st.at("nav"), before.at("nav"));
  if (st.at("built") == "1")
    EXPECT_EQ(st.at("focus_json"), before.at("focus_json"));
  else
    EXPECT_EQ(st.at("focus_json"), "<NULL>");
}

// The frame is gone; the sub-page list kept (the render failed), no list, or
// the rebuilt list without a new restored focus.
void failed_back(const Vals &, const Obs &st, const Obs &before, const Obs &ref) {
  EXPECT_EQ(st.at("nav_depth"), std::to_string(std::stoi(before.at("nav_depth")) - 1));
  if (st.at("built") == "0") return;
  if (st.at("focus_json") == before.at("focus_json")) return;
  EXPECT_EQ(st.at("focus_json"), ref.at("focus_json"));
  EXPECT_EQ(st.at("popped"), before.at("popped"));
}

// Home stops at the step that failed.
void failed_home(const Vals &, const Obs &st, const Obs &, const Obs &) {
  EXPECT_TRUE(st.at("nav_depth") == "0" || st.at("nav_depth") == "1") << st.at("nav_depth");
  EXPECT_EQ(st.at("built") == "0", st.at("focus_json") == "<NULL>");
}

// ---- The table -------------------------------------------------------------------------

struct Scenario {
  const char *name;
  void (*setup)();
  Vals (*run)();
  const char *normal;  // the first value the run gives normally (null: not checked)
  Obs (*observe)();
  Check check;        // the state after a failed run (null: the values say it all)
  void (*recover)();  // what the host does after a failure before trying again
  bool sticky_soft;   // a dropped parse warning stays with the cached model
};

const Scenario kScenarios[] = {
    {"Init", [] { qorel_cleanup(); }, run_init, "0", ctx_only, nullptr, nullptr, false},
    {"LoadPlainBytes", old_state, run_load_plain, "0", store_and_render, failed_load, nullptr,
     false},
    {"LoadZlibBytes", old_state, run_load_zlib, "0", store_and_render, failed_load, nullptr, false},
    {"LoadFile", old_state, run_load_file, "0", store_and_render, failed_load, nullptr, false},
    {"LoadZlibLarge", old_state, run_load_zlib_large, "0", store_and_render, failed_load, nullptr,
     false},
    {"LoadFileLarge", old_state, run_load_file_large, "0", store_and_render, failed_load, nullptr,
     false},
    {"AddTemplate", rendered, run_add_template, "0", store_and_render, failed_add, nullptr, false},
    {"AddStringsJson", rendered, run_add_strings, "0", store_and_render, failed_add, nullptr,
     false},
    {"AddPastIndexRoom", index_full, run_add_template, "0", store_and_render, failed_add, nullptr,
     false},
    {"AddToEmptyStore", empty_store, run_add_template, "0", store_and_render, failed_add, nullptr,
     false},
    {"ParseTemplate", loaded, run_parse, "0", parse_obs, failed_parse, nullptr, true},
    {"RenderFirstUse", loaded, run_render_root, "0", render_only, failed_first_render, nullptr,
     true},
    {"RenderRoot", tv_advanced, run_render_root, "0", render_only, failed_render, nullptr, false},
    {"RenderSubPage", tv_advanced, run_render_sub, "0", render_only, failed_render, nullptr, false},
    {"RenderSection", tv_advanced, run_render_section, "0", render_only, failed_render, nullptr,
     false},
    {"RenderExplain", tv_explained, run_render_root, "0", render_only, failed_render, nullptr,
     false},
    {"ExplainReads", explained_fresh_buffer, run_explain_reads, nullptr, nothing, nullptr, nullptr,
     false},
    {"NodeReads", rendered, run_node_reads, "section", nothing, nullptr, nullptr, false},
    {"ResultJson", rendered, run_result_json, nullptr, render_only, nullptr, nullptr, false},
    {"StoreReads", rendered, run_store_reads, "strings.json", nothing, nullptr, nullptr, false},
    {"SetLanguage", loaded, run_set_language, "0", ctx_only, unchanged, nullptr, false},
    {"Translate", loaded, run_translate, "Idioma", nothing, nullptr, nullptr, false},
    {"ContextSetters", loaded, run_context_setters, "0", ctx_only, failed_setters, nullptr, false},
    {"SetFlags", loaded, run_set_flags, "0", ctx_only, failed_flags, nullptr, false},
    {"ReplaceFlag", with_flag, run_replace_flag, "0", ctx_only, unchanged, nullptr, false},
    {"GlobalFlags", many_globals, run_global_flags, "0", ctx_only, failed_globals, nullptr, false},
    {"BundleFeatureFlags", loaded, run_bundle_flags, "2", ctx_only, fewer_flags, nullptr, true},
    {"Version", loaded, run_version, "0", nothing, nullptr, nullptr, false},
    {"Schemas", loaded, run_schemas, nullptr, nothing, nullptr, nullptr, false},
    {"FocusBuild", tv_advanced, run_build_root, "0", tv_only, failed_build, nullptr, false},
    {"FocusBuildGrid", tv_root, run_build_fonts, "0", tv_only, failed_build, nullptr, false},
    {"Moves", tv_root, run_moves, "0", tv_only, nullptr, nullptr, false},
    {"Unreachable", tv_root, run_unreachable, "0", tv_only, unchanged, nullptr, false},
    {"Enter", tv_root_on_advanced, run_enter, "0", tv_only, failed_enter, rebuild_root_on_advanced,
     false},
    {"Back", tv_entered_advanced, run_back, "0", tv_only, failed_back, walk_in_again, false},
    {"NavPush", full_stack, run_nav_push, "17", tv_only, unchanged, nullptr, false},
    {"ApplyConfirm", tv_root_on_advanced, run_apply_confirm, "0", tv_only, failed_enter,
     rebuild_root_on_advanced, false},
    {"ApplyActivate", tv_on_language, run_apply_activate, "2", tv_only, unchanged, nullptr, false},
    {"ApplyBack", tv_entered_advanced, run_apply_back, "0", tv_only, failed_back, walk_in_again,
     false},
    {"ApplyHome", tv_entered_cache, run_apply_home, "0", tv_only, failed_home, walk_in_twice_again,
     false},
    {"FocusJson", tv_root, run_focus_json, nullptr, views, unchanged, nullptr, false},
    {"LayoutJson", tv_root, run_layout_json, nullptr, views, unchanged, nullptr, false},
    {"ActionJson", tv_root, run_action_json, nullptr, views, unchanged, nullptr, false},
    {"TvFields", tv_fields_state, run_tv_fields, "1", nothing, nullptr, nullptr, false},
    {"FocusOpen", tv_root_on_advanced, run_focus_open, "0", tv_and_render, link_unchanged, nullptr,
     false},
    {"FocusRebuild", tv_advanced_on_logs, run_focus_rebuild, "0", tv_only, failed_build,
     rebuild_advanced_on_logs, false},
    {"EnterWithFallback", tv_root_with_fallback, run_enter, "0", tv_only, failed_enter,
     rebuild_root_on_advanced, false},
    {"Search", tv_root, run_search, nullptr, tv_only, unchanged, nullptr, false},
    {"Speech", tv_root, run_speech, nullptr, tv_only, unchanged, nullptr, false},
    {"DirViews", tv_root_with_fallback, run_dir_views, nullptr, nothing, nullptr, nullptr, false},
};

void PrintTo(const Scenario &s, std::ostream *os) {
  *os << s.name;
}

// Each value is the reference or its documented failure; true when all are the
// reference.
bool check_values(const Vals &got, const Vals &ref) {
  EXPECT_EQ(got.size(), ref.size());
  if (got.size() != ref.size()) return false;
  bool all_same = true;
  for (size_t i = 0; i < got.size(); i++) {
    if (same(got[i], ref[i])) continue;
    all_same = false;
    EXPECT_TRUE(documented_failure(got[i], ref[i]))
        << "value " << i << ": " << show(got[i]) << ", normally " << show(ref[i]);
  }
  return all_same;
}

void expect_state(const Obs &st, const Obs &ref, bool soft_too) {
  for (const auto &kv : ref) {
    if (!soft_too && kv.first[0] == '~') continue;
    auto it = st.find(kv.first);
    ASSERT_NE(it, st.end()) << kv.first;
    EXPECT_EQ(it->second, kv.second) << "state '" << kv.first << "'";
  }
}

class AllocFail : public testing::TestWithParam<Scenario> {
 protected:
  void TearDown() override {
    q_alloc_fail_at(0, 0);
    qorel_cleanup();
  }
};

TEST_P(AllocFail, EachAllocationFailsInTurn) {
  const Scenario &s = GetParam();
  q_alloc_fail_at(0, 0);
  s.setup();
  const Obs before = s.observe();
  s.setup();
  q_alloc_fail_at(0, 0);
  const Vals ref = s.run();
  const long total = q_alloc_calls();
  const Obs ref_state = s.observe();
  // A setup that went wrong would leave nothing worth failing.
  if (s.normal) ASSERT_EQ(ref.at(0).text, s.normal) << "the normal answer";
  for (int persistent = 0; persistent <= 1; persistent++) {
    for (long n = 1; n <= total; n++) {
      SCOPED_TRACE(testing::Message() << s.name << ": allocation " << n << " of " << total
                                      << (persistent ? " and all after it" : "") << " fails");
      s.setup();
      q_alloc_fail_at(n, persistent);
      const Vals got = s.run();
      const long failures = q_alloc_failures();
      q_alloc_fail_at(0, 0);
      ASSERT_GT(failures, 0) << "the run no longer reaches allocation " << n;
      const Obs st = s.observe();
      if (check_values(got, ref))
        expect_state(st, ref_state, false);  // a success says nothing was lost
      else if (s.check)
        s.check(got, st, before, ref_state);
      if (!HasFailure() && st != ref_state) {
        if (s.recover) s.recover();
        const Vals again = s.run();
        for (size_t i = 0; i < ref.size() && i < again.size(); i++)
          EXPECT_TRUE(same(again[i], ref[i]))
              << "again, value " << i << ": " << show(again[i]) << ", normally " << show(ref[i]);
        expect_state(s.observe(), ref_state, !s.sticky_soft);
      }
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AllocFail, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario> &info) {
                           return std::string(info.param.name);
                         });

// How much of the recovery code the failures reached.
class SitesReport : public testing::Environment {
 public:
  void TearDown() override {
    printf("allocation sites exercised: %d\n", q_alloc_sites());
    for (const std::string &f : g_files) remove(f.c_str());
  }
};

testing::Environment *const kSitesReport = testing::AddGlobalTestEnvironment(new SitesReport);

}  // namespace
