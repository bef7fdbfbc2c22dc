// Deterministic generator of a large settings template, shaped like the
// hand-maintained ones: sections of toggles, choices with value lists, text
// fields, links with advance menus and sub-pages two levels deep, extensions
// for every platform, runtime settings and flags. The same options always
// give the same bytes.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace make_template {

struct Options {
  int sections = 16;   // top-level settings
  int items = 12;      // items per section (sub-pages have fewer)
  bool pretty = true;  // two-space indentation as in the edited files
  uint64_t seed = 0x5eed;
};

// Streams JSON text without building a tree. Commas, line breaks and indentation come from first_
// and after_key_, so a caller only has to pair each open with a close and put a key before each
// value inside an object.
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}
  std::string take() { return std::move(out_); }

  void open(char c) {
    // Runs before the push, so that the comma and the indentation are those of the parent
    // container.
    value_prefix();
    out_ += c;
    first_.push_back(true);
  }
  void close(char c) {
    // Read before the pop, which must itself come before newline: the bracket then lines up with
    // the line that opened it, and an empty container stays as {} on one line.
    bool empty = first_.back();
    first_.pop_back();
    if (!empty) newline();
    out_ += c;
  }
  // Writes the separator for the whole member; after_key_ then keeps the value from adding a
  // second one.
  void key(const std::string &k) {
    comma();
    newline();
    quoted(k);
    out_ += pretty_ ? ": " : ":";
    after_key_ = true;
  }
  void str(const std::string &s) {
    value_prefix();
    quoted(s);
  }
  // The text goes in unquoted, so it must already be valid JSON, such as 42 or true.
  void raw(const std::string &s) {
    value_prefix();
    out_ += s;
  }
  // Shorthands for members.
  void kv(const std::string &k, const std::string &v) {
    key(k);
    str(v);
  }
  void kraw(const std::string &k, const std::string &v) {
    key(k);
    raw(v);
  }

 private:
  void value_prefix() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (first_.empty()) return;  // the root
    comma();
    newline();
  }
  void comma() {
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  void newline() {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * first_.size(), ' ');
  }
  // Escapes the quote and the backslash only; other bytes pass unchanged, so s must hold no
  // control characters.
  void quoted(const std::string &s) {
    out_ += '"';
    for (char c : s) {
      if (c == '"' || c == '\\') out_ += '\\';
      out_ += c;
    }
    out_ += '"';
  }

  bool pretty_;
  bool after_key_ = false;
  // One entry per open container, true until its first member or element is written; empty at the
  // root.
  std::vector<bool> first_;
  std::string out_;
};

// Builds the template by recursion from run through section and item, writing straight to w_.
// Every random choice takes the next number of one sequence, so adding, removing or moving a draw
// can change everything written after it.
class Generator {
 public:
  // Xorshift never leaves zero, so the state is made odd to keep it from starting there. Seeds 4
  // and 5 therefore give the same text.
  explicit Generator(const Options &o) : o_(o), w_(o.pretty), rng_(o.seed | 1) {}

  std::string run() {
    w_.open('{');
    w_.kv("Key", "settings.root");
    w_.kv("DisplayName", "Settings_Title");
    w_.kv("Type", "Root");
    w_.kv("UseGrid", "False");
    w_.key("RuntimeFlags");
    w_.open('{');
    for (int i = 0; i < 12; i++) w_.kv("Flag" + std::to_string(i), pick(kBools));
    w_.close('}');
    w_.key("RuntimeSettings");
    w_.open('{');
    for (int i = 0; i < 10; i++) w_.kv("Setting" + std::to_string(i), std::to_string(next() % 100));
    w_.close('}');
    extension(true);
    w_.key("Settings");
    w_.open('[');
    // Index paths keep the keys unique: s0.i8.s1.i2 is item 2 of sub-section 1 under item 8 of
    // section 0.
    for (int s = 0; s < o_.sections; s++) section("s" + std::to_string(s), o_.items, 0);
    w_.close(']');
    w_.close('}');
    return w_.take();
  }

 private:
  static constexpr const char *kBools[] = {"True", "False"};
  static constexpr const char *kPlatforms[] = {"Common", "iOS",   "tvOS",
                                               "UWP",    "Droid", "SkiaMacOS"};
  static constexpr const char *kFlags[] = {"NewPlayer", "Downloads", "Casting", "Kids", "Sync"};
  static constexpr const char *kVersions[] = {"1.0", "2.4.1", "3.10", "4.2.0.17", "5.0.3"};
  static constexpr const char *kWords[] = {"Video",   "Audio",    "Subtitles", "Network",
                                           "Storage", "Account",  "Privacy",   "Display",
                                           "Remote",  "Language", "Playback",  "Advanced"};

  uint64_t next() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return rng_;
  }
  template <size_t N>
  const char *pick(const char *const (&a)[N]) {
    return a[next() % N];
  }
  // The remainder is 0 to 99, so 85 holds for 0 to 84. It is taken before the cast, which
  // therefore never yields a negative number.
  bool chance(int percent) { return (int)(next() % 100) < percent; }

  void platform(const char *name) {
    w_.key(name);
    w_.open('{');
    w_.kv("Enabled", chance(85) ? "True" : "False");
    if (chance(40)) w_.kv("MinVersion", pick(kVersions));
    if (chance(15)) w_.kv("MaxVersion", "9.9");
    if (chance(20)) w_.kv("Icon", std::string("ic_") + pick(kWords) + ".png");
    if (chance(10)) w_.kv("PlatEdition", "Pro");
    if (chance(10)) w_.kv("Plat", name);
    // Matches tvOS and Droid by first letter; the case counts, and another name in kPlatforms with
    // these initials would get the members too.
    if (name[0] == 't' || name[0] == 'D') {  // the TV platforms
      if (chance(30)) w_.kraw("Focusable", chance(80) ? "true" : "false");
      if (chance(10)) w_.kraw("DefaultFocus", "true");
      if (chance(10)) w_.kraw("SuggestColumnCount", std::to_string(2 + next() % 4));
    }
    w_.close('}');
  }

  // With all set, every platform is written and no draw is spent on choosing them; otherwise each
  // has a 45% chance, and the object may end up empty.
  void extension(bool all) {
    w_.key("Extension");
    w_.open('{');
    if (chance(30)) w_.kv("FeatureFlag", pick(kFlags));
    if (chance(20)) w_.kv("FallbackIconUrl", "https://cdn.example/icons/fallback.png");
    for (const char *p : kPlatforms)
      if (all || chance(45)) platform(p);
    w_.close('}');
  }

  void text_ref(const char *member, const std::string &key) {
    w_.key(member);
    w_.open('{');
    w_.kv("Key", key);
    w_.kv("DisplayName", key + "_Text");
    w_.close('}');
  }

  void values(const std::string &key) {
    w_.key("Values");
    w_.open('[');
    int n = 2 + (int)(next() % 5);
    for (int v = 0; v < n; v++) {
      w_.open('{');
      w_.kv("Key", std::to_string(v));
      w_.kv("DisplayName", key + "_Value" + std::to_string(v));
      if (chance(25)) extension(false);
      w_.close('}');
    }
    w_.close(']');
  }

  void item(const std::string &key, int depth) {
    w_.open('{');
    w_.kv("Key", key);
    w_.kv("DisplayName", std::string(pick(kWords)) + "_" + key);
    int kind = (int)(next() % 10);
    // This also ends the recursion: a page averages 1.5 sections of 4.5 items, a fifth of them
    // pages, so each page would bring 1.35 more and the output could grow without end.
    if (depth >= 2 && kind >= 8) kind = 0;  // sub-pages go two levels deep
    switch (kind) {
      case 0:
      case 1:
      case 2:
        w_.kv("Type", "Toggle");
        w_.kv("DefaultValue", pick(kBools));
        break;
      case 3:
      case 4:
        w_.kv("Type", "Choice");
        w_.kraw("DefaultValue", std::to_string(next() % 3));
        values(key);
        break;
      case 5:
        w_.kv("Type", "Text");
        w_.kv("DefaultValue", "");
        text_ref("PlaceHolder", key + "_Hint");
        break;
      case 6:
      case 7:
        w_.kv("Type", "Link");
        w_.key("AdvanceMenu");
        w_.open('{');
        w_.kv("Url", "app://settings/" + key);
        w_.kraw("NativeHandlerCode", std::to_string(100 + next() % 900));
        if (chance(30)) extension(false);
        w_.close('}');
        break;
      default:
        w_.kv("Type", "Page");
        w_.key("Group");
        w_.open('{');
        w_.kv("Key", key + ".page");
        w_.kv("DisplayName", key + "_Page");
        w_.kv("Type", "SubPage");
        if (chance(30)) w_.kv("UseGrid", "True");
        w_.key("Settings");
        w_.open('[');
        int sections = 1 + (int)(next() % 2);
        for (int s = 0; s < sections; s++)
          section(key + ".s" + std::to_string(s), 3 + (int)(next() % 4), depth + 1);
        w_.close(']');
        w_.close('}');
        break;
    }
    if (chance(35)) text_ref("SubtitleText", key + "_Sub");
    if (chance(20)) {
      w_.key("RuntimeSettings");
      w_.open('{');
      w_.kv("Persist", pick(kBools));
      if (chance(50)) w_.kv("Scope", "Device");
      w_.close('}');
    }
    // About 16% of items (20% of 80%) get every platform.
    if (chance(80)) extension(chance(20));
    w_.close('}');
  }

  // Writes one element of an array the caller has opened. depth is 0 for top-level sections and
  // passes unchanged to the items; item adds one for the sections of a sub-page.
  void section(const std::string &key, int items, int depth) {
    w_.open('{');
    w_.kv("Key", key);
    w_.kv("DisplayName", std::string(pick(kWords)) + "_Section");
    if (chance(20)) w_.kv("DefaultValue", "0");
    if (chance(25)) extension(false);
    w_.key("Items");
    w_.open('[');
    for (int i = 0; i < items; i++) item(key + ".i" + std::to_string(i), depth);
    w_.close(']');
    w_.close('}');
  }

  Options o_;
  Writer w_;
  uint64_t rng_;
};

// Each call uses a new Generator, since run moves the text out of its writer and advances the
// random state.
inline std::string make(const Options &o = Options()) {
  return Generator(o).run();
}

}  // namespace make_template
