// qorel translate: the text of a key in a language, and which language of
// the fallback chain supplied it.
#include <qorel.h>

#include <iostream>
#include <memory>

#include "commands.h"
#include "json.h"

namespace qt {

namespace {

struct TranslateOptions {
  std::string bundle, key;
  std::string lang = "en";
};

// The languages a lookup tries, in order, without repeats.
std::vector<std::string> fallback_chain(const std::string &lang) {
  std::vector<std::string> chain;
  auto add = [&](const std::string &l) {
    for (const auto &c : chain)
      if (c == l) return;
    chain.push_back(l);
  };
  add(lang);
  if (auto dash = lang.find('-'); dash != std::string::npos)
    add(lang.substr(0, dash).substr(0, 63));
  add("en-US");
  add("en");
  return chain;
}

// Whether one language of the strings table holds a text for the key that
// counts as a translation (not empty, not the key itself). Languages named
// twice are merged and a key given twice keeps its last text, as the
// library reads the table.
bool holds(const JsonValue &table, const std::string &lang, const std::string &key) {
  std::optional<std::string> text;
  for (const auto &language : table.members) {
    if (language.name != lang || !language.value.is_object()) continue;
    for (const auto &m : language.value.members)
      if (m.name == key &&
          (m.value.kind == JsonValue::Kind::String || m.value.kind == JsonValue::Kind::Number))
        text = m.value.text;
  }
  return text && !text->empty() && *text != key;
}

// Translates with each language of the chain set in turn: the supplier is
// the first whose lookup gives the library's answer and whose own table holds
// the key (a language without it falls through to the same answer).
std::string supplier(const std::vector<std::string> &chain, const std::string &key,
                     const std::string &result) {
  auto table = read_json(str(qorel_entry_text("strings.json")), Dialect::Strings).root;
  if (!table || !table->is_object() || result == key) return "";
  for (const auto &lang : chain) {
    qorel_set_language(lang.c_str());
    if (str(qorel_translate(key.c_str())) == result && holds(*table, lang, key)) return lang;
  }
  return "";
}

int run_translate(const TranslateOptions &o) {
  if (!load_bundle(o.bundle)) return kProblem;
  if (!set_language(o.lang)) return kUsage;
  std::string result = str(qorel_translate(o.key.c_str()));
  std::vector<std::string> chain = fallback_chain(o.lang);
  std::string from = supplier(chain, o.key, result);
  std::cout << result << "\n";
  std::string tried;
  for (const auto &l : chain) tried += (tried.empty() ? "" : " -> ") + l;
  if (result == o.key)
    std::cout << "  from: none, the key itself (tried " << tried << ")\n";
  else if (from.empty())
    std::cout << "  from: unknown (tried " << tried << ")\n";
  else
    std::cout << "  from: " << from << " (chain " << tried << ")\n";
  if (result != o.key) return kOk;
  std::cerr << "qorel: no language translates '" << o.key << "'\n";
  return kProblem;
}

}  // namespace

Command make_translate(CLI::App &parent) {
  auto o = std::make_shared<TranslateOptions>();
  CLI::App *app = parent.add_subcommand("translate", "Translate a key, showing where it came from");
  add_bundle_arg(*app, o->bundle);
  app->add_option("KEY", o->key, "translation key")->required();
  app->add_option("--lang", o->lang, "language, e.g. pt-BR")->capture_default_str();
  return {app, [o] { return run_translate(*o); }};
}

}  // namespace qt
