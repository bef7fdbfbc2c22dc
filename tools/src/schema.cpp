/*
 * Turns the library's JSON schema for templates into per-kind member tables and answers lookups
 * from them. The first query that needs the tables builds them: each definition is found by its
 * kKinds name, and member_of classifies its properties. Later queries read the same static data,
 * so returned references and pointers stay valid while the program runs. When the schema cannot be
 * read the tables stay empty, and find_member then returns nullptr for every name; schema_loaded
 * tells that case apart.
 */
#include "schema.h"

#include <qorel.h>

#include <array>

#include "common.h"
#include "json.h"

namespace qt {

namespace {

using T = MemberType;
using K = ObjKind;

// The library's schema definitions behind each kind.
struct KindDef {
  ObjKind kind;
  const char *def;
  const char *noun;
};
// A row's position is also its index in Tables, so a new ObjKind needs a row here.
const KindDef kKinds[] = {
    {K::Group, "Group", "a group"},
    {K::Setting, "Setting", "a setting"},
    {K::Item, "Item", "an item"},
    {K::Extension, "Extension", "an Extension"},
    {K::Platform, "PlatformExtension", "a platform object"},
    {K::AdvanceMenu, "AdvanceMenu", "an AdvanceMenu"},
    {K::Translation, "Text", "a text object"},
    {K::Dict, "Dictionary", "a dictionary"},
};
const size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

struct Tables {
  std::array<std::vector<SchemaMember>, kKindCount> members;
  std::array<bool, kKindCount> open{};
  bool loaded = false;
};

// Leaves `out` untouched when no definition matches, so member_of keeps the default child for an
// unknown reference.
bool kind_of_ref(const std::string &ref, ObjKind &out) {
  for (const auto &k : kKinds)
    if (ref == std::string("#/$defs/") + k.def) {
      out = k.kind;
      return true;
    }
  return false;
}

// The kind that {"if": {"type": type}, "then": {"$ref": Kind}, ...} takes.
const JsonValue *then_of(const JsonValue &p, const char *type) {
  const JsonValue *cond = p.get_exact("if");
  if (cond == nullptr || cond->scalar("type") != type) return nullptr;
  return p.get_exact("then");
}

// A property's form: {"$ref": Scalar} (or a narrower scalar), an object as
// {"if": {"type": "object"}, "then": {"$ref": Kind}, "else": Absent}, a list
// as {"if": {"type": "array"}, "then": {"items": <an object's form>}, ...}.
SchemaMember member_of(const std::string &name, const JsonValue &p) {
  SchemaMember m{name};
  if (const JsonValue *object = then_of(p, "object")) {
    if (auto ref = object->scalar("$ref"); ref && kind_of_ref(*ref, m.child))
      m.type = m.child == K::Dict ? T::Dict : T::Object;
    // An object form whose reference is unknown stays Scalar and is not tried as a list.
    return m;
  }
  const JsonValue *list = then_of(p, "array");
  const JsonValue *items = list ? list->get_exact("items") : nullptr;
  const JsonValue *element = items ? then_of(*items, "object") : nullptr;
  // Only a list of objects of a known kind becomes List; a list with any other element form stays
  // Scalar. Items that lead to "#/$defs/Item" give List with child Item.
  if (element != nullptr)
    if (auto ref = element->scalar("$ref"); ref && kind_of_ref(*ref, m.child)) m.type = T::List;
  return m;
}

// Built once from qorel_schema_json("template"), the library's own tables.
const Tables &tables() {
  static const Tables t = [] {
    Tables out;
    auto schema = parse_json(str(qorel_schema_json("template")));
    const JsonValue *defs = schema ? schema->get_exact("$defs") : nullptr;
    out.loaded = defs != nullptr && defs->is_object();
    for (size_t i = 0; defs != nullptr && i < kKindCount; ++i) {
      const JsonValue *def = defs->get_exact(kKinds[i].def);
      // A kind without a definition keeps no members and counts as closed.
      if (def == nullptr) continue;
      const JsonValue *extra = def->get_exact("additionalProperties");
      // A kind is closed only when additional properties refer to Ignored; leaving the keyword out
      // makes it open.
      out.open[i] = extra == nullptr || extra->scalar("$ref") != "#/$defs/Ignored";
      if (const JsonValue *props = def->get_exact("properties"))
        for (const auto &p : props->members) out.members[i].push_back(member_of(p.name, p.value));
    }
    return out;
  }();
  return t;
}

// A kind without a row falls back to index 0, the Group row.
size_t index_of(ObjKind kind) {
  for (size_t i = 0; i < kKindCount; ++i)
    if (kKinds[i].kind == kind) return i;
  return 0;
}

}  // namespace

bool schema_loaded() {
  return tables().loaded;
}

const char *kind_noun(ObjKind kind) {
  return kKinds[index_of(kind)].noun;
}

const char *kind_def(ObjKind kind) {
  return kKinds[index_of(kind)].def;
}

bool is_open(ObjKind kind) {
  return tables().open[index_of(kind)];
}

const std::vector<SchemaMember> &members_of(ObjKind kind) {
  return tables().members[index_of(kind)];
}

const SchemaMember *find_member(ObjKind kind, std::string_view name) {
  for (const auto &m : members_of(kind))
    if (iequal(m.name, name)) return &m;
  return nullptr;
}

// Filters the Extension members once and keeps their schema order; the result stays empty if the
// schema did not load.
const std::vector<std::string> &platform_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto &m : members_of(K::Extension))
      if (m.type == T::Object && m.child == K::Platform) out.push_back(m.name);
    return out;
  }();
  return names;
}

}  // namespace qt
