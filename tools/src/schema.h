// The template format as lint knows it, from the library's own schema: which
// members each kind of object has, what JSON type each takes, and which open
// members the engine reads.
#ifndef QOREL_TOOL_SCHEMA_H
#define QOREL_TOOL_SCHEMA_H

#include <string>
#include <string_view>
#include <vector>

namespace qt {

enum class ObjKind { Group, Setting, Item, Extension, Platform, AdvanceMenu, Translation, Dict };
enum class MemberType { Scalar, Object, List, Dict };

struct SchemaMember {
  std::string name;
  MemberType type = MemberType::Scalar;
  ObjKind child = ObjKind::Dict;  // for objects and lists
};

// Whether the library's schema was read (it is not when memory ran out).
bool schema_loaded();
// "a group", "an item", ... for messages.
const char *kind_noun(ObjKind kind);
// Its name among the schema's $defs ("Item", "PlatformExtension", ...), which
// is also its heading in docs/TEMPLATES.md.
const char *kind_def(ObjKind kind);
// Extensions, platform objects, advance menus and dictionaries keep any
// scalar member; the other kinds drop what their table does not name.
bool is_open(ObjKind kind);
// The members that build the tree, then (for open kinds) the scalars that
// the engine reads by name.
const std::vector<SchemaMember> &members_of(ObjKind kind);
// The member of that name (ASCII case ignored), or nullptr.
const SchemaMember *find_member(ObjKind kind, std::string_view name);

// The platform names of an extension, in the engine's order.
const std::vector<std::string> &platform_names();

}  // namespace qt

#endif
