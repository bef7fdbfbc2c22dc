// Result JSON against a reference builder that reads every member through
// the exported field functions and writes with yyjson's mutable document, as
// the library once did: the same text, the same shared buffer (contents and
// size) and the same null flag afterwards, on the sample bundle, the fuzzing
// seeds and many generated templates with odd texts.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <yyjson.h>

#include "support.h"
#include "qorel/qorel_int.h"

namespace {

// ---- The reference --------------------------------------------------------

struct RefBuild {
  yyjson_mut_doc *doc;
  // Starts true and only ever goes false: one failed buffer read or one failed add makes the whole
  // result "(null)", whatever was built before it.
  bool ok;
};

// A field read through the shared buffer; the static empty text in place of
// the buffer means the buffer could not grow.
const char *ref_field(RefBuild *b, const char *text) {
  // The test is on the pointer, not the contents. Null means the member is absent and is no
  // failure. The argument is evaluated before this body runs, so G.ret.data is already the buffer
  // as the field call left it, even if that call had to move it.
  if (text && text != G.ret.data) b->ok = false;
  return text;
}

// The value has to be copied into the document, because the next field read reuses the shared
// buffer it sits in. The name is kept by pointer only, so it must outlive the document. Null and
// empty texts add no member and leave ok as it is.
void ref_add(RefBuild *b, yyjson_mut_val *obj, const char *name, const char *text) {
  if (!text || !*text || !obj) return;
  if (!yyjson_mut_obj_add_strncpy(b->doc, obj, name, text, strlen(text))) b->ok = false;
}

// The texts are compared byte for byte, so the order of the adds here is part of the expected
// result. The order of the field reads matters as well: the last ones decide what the shared
// buffer and the null flag hold at the end.
void ref_node(RefBuild *b, yyjson_mut_val *root, int i) {
  yyjson_mut_val *obj = yyjson_mut_obj(b->doc);
  bool item = G.nodes[i].kind == 1;
  ref_add(b, obj, "kind", item ? "item" : "section");
  yyjson_mut_obj_add_int(b->doc, obj, "depth", G.nodes[i].depth);
  yyjson_mut_obj_add_int(b->doc, obj, "parent", G.nodes[i].parent);
  for (const char *m : NODE_MEMBERS) ref_add(b, obj, m, ref_field(b, qorel_node_field(i, m)));
  if (item) {
    // Written only when true; an item without a group gets no has_group member at all.
    if (obj_child(G.nodes[i].object, SLOT_GROUP)) yyjson_mut_obj_add_true(b->doc, obj, "has_group");
    int count = qorel_node_value_count(i);
    // With no values the member is left out rather than written as an empty array.
    if (count > 0) {
      yyjson_mut_val *values = yyjson_mut_obj_add_arr(b->doc, obj, "values");
      for (int j = 0; j < count; j++) {
        yyjson_mut_val *v = yyjson_mut_obj(b->doc);
        for (const char *m : VALUE_MEMBERS)
          ref_add(b, v, m, ref_field(b, qorel_node_value_field(i, j, m)));
        // Appended even when no member had text, so such a value appears as {} and the later
        // values keep their positions.
        yyjson_mut_arr_append(values, v);
      }
    }
  }
  yyjson_mut_arr_append(root, obj);
}

// The reference text, or "(null)".
std::string ref_result_json() {
  // The default allocator is used here and in the write below, which is why the text can be
  // released with plain free(). With node_count 0 the loop adds nothing and the result is "[]".
  RefBuild b = {yyjson_mut_doc_new(nullptr), true};
  yyjson_mut_val *root = yyjson_mut_arr(b.doc);
  yyjson_mut_doc_set_root(b.doc, root);
  for (int i = 0; i < G.node_count; i++) ref_node(&b, root, i);
  size_t len = 0;
  // The templates carry invalid UTF-8 on purpose; without this flag the writer would refuse such
  // strings and return null.
  char *text = b.ok ? yyjson_mut_write_opts(b.doc, YYJSON_WRITE_ALLOW_INVALID_UNICODE, nullptr,
                                            &len, nullptr)
                    : nullptr;
  yyjson_mut_doc_free(b.doc);
  std::string s = text ? std::string(text, len) : "(null)";
  free(text);
  return s;
}

// ---- Comparing ----------------------------------------------------------

// What a result JSON call leaves behind.
struct After {
  // Both are copies, so they survive the next reset of the shared buffer. The buffer is taken as a
  // C string, so its contents are compared up to the first zero byte.
  std::string text, buffer;
  uint64_t capacity;
  int null_flag;
};

// Both builders start from the same state: a shared buffer of 40 bytes
// holding a marker, and a null flag that no read sets.
void reset_shared_buffer() {
  q_free(G.ret.data);
  G.ret.data = (char *)q_malloc(40);
  ASSERT_NE(G.ret.data, nullptr);
  strcpy(G.ret.data, "marker");
  G.ret.len = strlen("marker");
  // The recorded capacity must match the 40 bytes allocated above. Starting small lets long texts
  // force growth, and starting equal makes the final capacities comparable.
  G.ret.cap = 40;
  g_last_null = 7;
}

// Resets first, so neither builder sees the growth or the flag left by the other. The buffer,
// capacity and flag are read only after the text is finished, since building it is what changes
// them.
After after_call(bool reference) {
  reset_shared_buffer();
  After a;
  if (reference) {
    a.text = ref_result_json();
  } else {
    const char *t = qorel_result_json();
    a.text = t ? t : "(null)";
  }
  a.buffer = G.ret.data;
  a.capacity = G.ret.cap;
  a.null_flag = g_last_null;
  return a;
}

void expect_same_as_reference(const std::string &what) {
  SCOPED_TRACE(what);
  After ref = after_call(true), got = after_call(false);
  EXPECT_EQ(got.text, ref.text);
  EXPECT_EQ(got.buffer, ref.buffer);
  EXPECT_EQ(got.capacity, ref.capacity);
  EXPECT_EQ(got.null_flag, ref.null_flag);
}

// Every page of a template: the root and each page named by an item with a
// sub-page on the root page, under each platform.
int g_pages_compared;

// A template whose root page does not render is skipped quietly, remaining platforms included.
// Callers that need proof of real comparisons must look at g_pages_compared.
void compare_pages(const std::string &name) {
  static const char *const PLATFORMS[] = {"UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"};
  for (const char *plat : PLATFORMS) {
    ASSERT_EQ(qorel_set_platform(plat), 0);
    if (qorel_render(name.c_str(), nullptr) != 0) return;
    // The names are collected as copies before the loop below, because each render there works on
    // G.nodes again. The empty name stands for the root page.
    std::vector<std::string> pages = {""};
    for (int i = 0; i < qorel_node_count(); i++)
      if (G.nodes[i].depth == 0 && G.nodes[i].kind == 1 && obj_child(G.nodes[i].object, SLOT_GROUP))
        pages.push_back(G.nodes[i].path);
    for (const std::string &page : pages) {
      if (qorel_render(name.c_str(), page.c_str()) != 0) continue;
      expect_same_as_reference(name + " page '" + page + "' on " + plat);
      g_pages_compared++;
    }
  }
}

// ---- Generated templates ----------------------------------------------------

struct Rng {
  // Unsigned arithmetic wraps, so a given seed yields the same sequence of numbers on each run.
  // The low bits of such a generator repeat quickly, so next() returns the upper 31; its result
  // therefore fits a non-negative int.
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(s >> 33);
  }
  // Uses up one number. For example, chance(30) is true for remainders 0 to 29.
  bool chance(int percent) { return next() % 100 < (uint32_t)percent; }
  template <size_t N>
  const char *pick(const char *const (&a)[N]) {
    return a[next() % N];
  }
};

// A JSON string of random bytes, any of 1 to 255 (invalid UTF-8 included),
// the zero byte now and then, at any position in words of 8.
std::string random_text(Rng &r) {
  std::string out = "\"";
  for (int n = (int)(r.next() % 40); n > 0; n--) {
    // About a third of the characters are surely printable, 32 to 126; the rest can be any byte
    // value.
    unsigned c = r.chance(30) ? 32 + r.next() % 95 : r.next() % 256;
    if (c < 32 || c == '"' || c == '\\') {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

// A JSON value for a member: mostly strings, with the texts that escaping,
// cutting at a zero byte and the empty-text rule must get right.
std::string odd_value(Rng &r) {
  static const char *const TEXTS[] = {"\"plain\"",
                                      "\"\"",
                                      "\"quote \\\" and \\\\ back\"",
                                      "\"tab\\tnl\\n\"",
                                      "\"\\b\\f\\r\"",
                                      "\"ctl \\u0001\\u001f\\u007f\"",
                                      "\"zero\\u0000cut\"",
                                      "\"\\u0000\"",
                                      "\"caf\u00e9 \\u00fc \\ud83d\\ude00\"",
                                      "\"bad \xff\xfe utf\"",
                                      "\"a/b</c>\"",
                                      "\"\xe2\x80\xa8 line sep\"",
                                      "true",
                                      "false",
                                      "12",
                                      "-3.5",
                                      "null",
                                      "\"NativeHandler\"",
                                      "\"NativeHandlerX\"",
                                      "\"NativeHandle\"",
                                      "\"k1\"",
                                      "\"k2\"",
                                      "\"True\"",
                                      "[1,2]",
                                      "{\"x\":1}"};
  // 260 to 459 characters, far more than the 40 bytes the shared buffer starts with.
  if (r.chance(3)) return "\"" + std::string(260 + r.next() % 200, 'L') + "\"";
  if (r.chance(15)) return random_text(r);
  return r.pick(TEXTS);
}

// The value must already be JSON text, quotes included, and is inserted as it is. The caller keeps
// one flag per object, set to true at the start; it prevents a leading comma.
void add_member(std::string &out, bool &first, const std::string &name, const std::string &value) {
  if (!first) out += ',';
  first = false;
  out += "\"" + name + "\":" + value;
}

// Member names as the templates write them, in odd cases now and then.
std::string spelled(Rng &r, const char *name) {
  std::string s = name;
  // Swaps the case of each ASCII letter, so "Key" becomes "kEY".
  if (r.chance(10))
    for (char &c : s)
      c = (char)((c >= 'a' && c <= 'z') ? c - 32 : (c >= 'A' && c <= 'Z') ? c + 32 : c);
  return s;
}

std::string text_object(Rng &r) {
  std::string o = "{";
  bool first = true;
  if (r.chance(70)) add_member(o, first, "Key", odd_value(r));
  if (r.chance(60)) add_member(o, first, "DisplayName", odd_value(r));
  return o + "}";
}

// Sections and their members are picked independently, so the same name can occur twice in one
// object, and "iOS" can stand beside "ios".
std::string extension(Rng &r) {
  static const char *const SECTIONS[] = {"Common", "iOS",   "ios",       "tvOS",   "UWP",
                                         "Droid",  "droid", "SkiaMacOS", "Android"};
  static const char *const MEMBERS[] = {"Icon", "Enabled", "Focusable", "DefaultFocus",
                                        "FakeButton"};
  std::string o = "{";
  bool first = true;
  if (r.chance(40)) add_member(o, first, "FallbackIconUrl", odd_value(r));
  if (r.chance(40)) add_member(o, first, "FeatureFlag", odd_value(r));
  for (int s = (int)(r.next() % 4); s > 0; s--) {
    std::string sec = "{";
    bool sf = true;
    // Counts down to 0 inclusive, so a section gets one to three members.
    for (int m = (int)(r.next() % 3); m >= 0; m--)
      add_member(sec, sf, spelled(r, r.pick(MEMBERS)), odd_value(r));
    add_member(o, first, r.pick(SECTIONS), r.chance(10) ? "null" : sec + "}");
  }
  return o + "}";
}

// Declared ahead because the generators are recursive: group calls setting, setting calls item,
// and item may call group.
std::string group(Rng &r, int depth);

std::string item(Rng &r, int depth) {
  if (r.chance(6)) return r.chance(50) ? "null" : "7";
  std::string o = "{";
  bool first = true;
  static const char *const SCALARS[] = {"Key", "DisplayName", "Type", "DefaultValue"};
  for (const char *m : SCALARS)
    if (r.chance(65)) add_member(o, first, spelled(r, m), odd_value(r));
  if (r.chance(25)) add_member(o, first, "SubtitleText", text_object(r));
  if (r.chance(20)) add_member(o, first, "PlaceHolder", text_object(r));
  if (r.chance(30)) {
    std::string am = "{";
    bool af = true;
    if (r.chance(60)) add_member(am, af, "Url", odd_value(r));
    if (r.chance(60)) add_member(am, af, "NativeHandlerCode", odd_value(r));
    add_member(o, first, "AdvanceMenu", am + "}");
  }
  if (r.chance(50)) add_member(o, first, "Extension", extension(r));
  if (r.chance(25)) {
    std::string values = "[";
    // One to four values. Depth 3 rules out a Group inside them, but they may hold Values of their
    // own. An item leads to about 0.25 * 2.5 * 0.8 * 0.94 = 0.47 further ones this way, so the
    // nesting dies out.
    for (int v = (int)(r.next() % 4); v >= 0; v--) {
      if (values.size() > 1) values += ',';
      values += r.chance(20) ? "null" : item(r, 3);
    }
    add_member(o, first, "Values", values + "]");
  }
  // The template itself is depth 0, so groups occur at depths 0, 1 and 2 and no deeper.
  if (depth < 2 && r.chance(25)) add_member(o, first, "Group", group(r, depth + 1));
  return o + "}";
}

std::string setting(Rng &r, int depth) {
  if (r.chance(5)) return "null";
  std::string o = "{";
  bool first = true;
  if (r.chance(85)) add_member(o, first, "Key", odd_value(r));
  if (r.chance(60)) add_member(o, first, "DisplayName", odd_value(r));
  if (r.chance(20)) add_member(o, first, "DefaultValue", odd_value(r));
  if (r.chance(20)) add_member(o, first, "Extension", extension(r));
  std::string items = "[";
  // One to five items, so Items is never an empty array, though an entry may be null or a number.
  for (int i = (int)(r.next() % 5); i >= 0; i--) {
    if (items.size() > 1) items += ',';
    items += item(r, depth);
  }
  add_member(o, first, "Items", items + "]");
  return o + "}";
}

// Makes both the whole template, at depth 0, and the groups nested in items.
std::string group(Rng &r, int depth) {
  std::string o = "{";
  bool first = true;
  if (r.chance(70)) add_member(o, first, "Key", odd_value(r));
  if (r.chance(50)) add_member(o, first, "Type", odd_value(r));
  if (r.chance(40)) add_member(o, first, "UseGrid", odd_value(r));
  std::string settings = "[";
  for (int s = (int)(r.next() % 3); s >= 0; s--) {
    if (settings.size() > 1) settings += ',';
    settings += setting(r, depth);
  }
  add_member(o, first, "Settings", settings + "]");
  return o + "}";
}

class ResultJsonEquivTest : public QorelTest {};

TEST_F(ResultJsonEquivTest, SampleBundleAndSeeds) {
  std::string bundle = read_file(source_path("examples/sample.bundle.json"));
  ASSERT_EQ(qorel_load_bundle_bytes(bundle.data(), bundle.size()), 0);
  // Without this an empty bundle would pass with nothing compared.
  ASSERT_GT(qorel_template_count(), 0);
  static const char *const LANGUAGES[] = {"en", "de", "fr"};
  for (const char *lang : LANGUAGES) {
    qorel_set_language(lang);
    for (int t = 0; t < qorel_template_count(); t++) compare_pages(qorel_template_name(t));
  }
  static const char *const SEEDS[] = {"ffqo.json", "lenient.json", "parental.json",
                                      "player_overlay.json", "settings.json"};
  // The seeds are compared in the language left by the loop above, "fr".
  for (const char *seed : SEEDS) {
    std::string text = read_file(source_path(std::string("fuzz/seeds/fuzz_template/") + seed));
    ASSERT_EQ(qorel_add_template(seed, text.c_str()), 0);
    compare_pages(seed);
  }
}

TEST_F(ResultJsonEquivTest, GeneratedTemplates) {
  // Translations for the keys the generator writes, one of them empty.
  ASSERT_EQ(qorel_add_template("strings.json",
                               R"J({"en-US":{"plain":"Plain (tr)","k1":"K \"one\"\n","k2":""},)J"
                               R"J("de":{"k1":"eins","True":"wahr"}})J"),
            0);
  Rng r = {0x5eed};
  // The counter is shared with the other tests in this program, so it must start from zero for the
  // check at the end.
  g_pages_compared = 0;
  for (int n = 0; n < 400; n++) {
    std::string templ = group(r, 0);
    ASSERT_EQ(qorel_add_template("gen.json", templ.c_str()), 0);
    // The periods 3, 4 and 5 share no factor, so each combination of language, clean-empty and
    // depth setting comes up within every 60 templates.
    qorel_set_language(n % 3 ? "en" : "de");
    qorel_set_clean_empty(n % 4 != 0);
    qorel_set_max_depth(n % 5 == 0 ? 0 : -1);
    compare_pages("gen.json");
    // A failed assertion in compare_pages only leaves that function, so the loop checks here,
    // prints the template that caused it and stops at the first one.
    if (HasFailure()) {
      ADD_FAILURE() << "template " << n << ": " << templ;
      return;
    }
  }
  // One root page on 5 platforms for 400 templates makes 2000, so passing also requires some
  // sub-pages to have been compared.
  EXPECT_GT(g_pages_compared, 2000);  // the generator's templates render
}

TEST_F(ResultJsonEquivTest, NoRender) {
  expect_same_as_reference("before any render");
  ASSERT_EQ(qorel_add_template("t.json", R"({"Settings":[{"Key":"S","Items":[{"Key":"a"}]}]})"), 0);
  // The page name matches nothing in the template, so the render reports failure; both builders
  // must still agree on whatever state that leaves.
  ASSERT_EQ(qorel_render("t.json", "missing"), 1);
  expect_same_as_reference("after a failed render");
}

}  // namespace
