#include "schema.h"

#include "json.h"

namespace qt {

namespace {

using T = MemberType;
using K = ObjKind;

// TODO: read these from the library's own schema (qorel_schema_json) once it
// exports one, so that lint and the engine cannot disagree.
const std::vector<SchemaMember> kGroup = {
    {"Key"},
    {"DisplayName"},
    {"Type"},
    {"UseGrid"},
    {"Settings", T::List, K::Setting},
    {"Extension", T::Object, K::Extension},
    {"RuntimeSettings", T::Dict, K::Dict},
    {"RuntimeFlags", T::Dict, K::Dict},
};
const std::vector<SchemaMember> kSetting = {
    {"DefaultValue"},
    {"Key"},
    {"DisplayName"},
    {"Items", T::List, K::Item},
    {"Extension", T::Object, K::Extension},
};
const std::vector<SchemaMember> kItem = {
    {"Key"},
    {"DisplayName"},
    {"Type"},
    {"DefaultValue"},
    {"AdvanceMenu", T::Object, K::AdvanceMenu},
    {"Extension", T::Object, K::Extension},
    {"Group", T::Object, K::Group},
    {"Values", T::List, K::Item},
    {"PlaceHolder", T::Object, K::Translation},
    {"SubtitleText", T::Object, K::Translation},
    {"RuntimeSettings", T::Dict, K::Dict},
};
const std::vector<SchemaMember> kExtension = {
    {"Common", T::Object, K::Platform},
    {"iOS", T::Object, K::Platform},
    {"tvOS", T::Object, K::Platform},
    {"UWP", T::Object, K::Platform},
    {"Droid", T::Object, K::Platform},
    {"SkiaMacOS", T::Object, K::Platform},
    {"FeatureFlag"},
    {"FallbackIconUrl"},
};
const std::vector<SchemaMember> kPlatform = {
    {"Enabled"}, {"MinVersion"}, {"MaxVersion"},   {"Plat"},       {"PlatEdition"},
    {"Icon"},    {"Focusable"},  {"DefaultFocus"}, {"FakeButton"}, {"SuggestColumnCount"},
};
const std::vector<SchemaMember> kAdvanceMenu = {
    {"Extension", T::Object, K::Extension},
    {"Url"},
    {"NativeHandlerCode"},
};
const std::vector<SchemaMember> kTranslation = {{"Key"}, {"DisplayName"}};
const std::vector<SchemaMember> kNone = {};

const std::vector<std::string> kPlatforms = {"Common", "iOS", "tvOS", "UWP", "Droid", "SkiaMacOS"};

}  // namespace

const char *kind_noun(ObjKind kind) {
  switch (kind) {
    case K::Group:
      return "a group";
    case K::Setting:
      return "a setting";
    case K::Item:
      return "an item";
    case K::Extension:
      return "an Extension";
    case K::Platform:
      return "a platform object";
    case K::AdvanceMenu:
      return "an AdvanceMenu";
    case K::Translation:
      return "a text object";
    case K::Dict:
      return "a dictionary";
  }
  return "an object";
}

bool is_open(ObjKind kind) {
  return kind == K::Extension || kind == K::Platform || kind == K::AdvanceMenu || kind == K::Dict;
}

const std::vector<SchemaMember> &members_of(ObjKind kind) {
  switch (kind) {
    case K::Group:
      return kGroup;
    case K::Setting:
      return kSetting;
    case K::Item:
      return kItem;
    case K::Extension:
      return kExtension;
    case K::Platform:
      return kPlatform;
    case K::AdvanceMenu:
      return kAdvanceMenu;
    case K::Translation:
      return kTranslation;
    case K::Dict:
      return kNone;
  }
  return kNone;
}

const SchemaMember *find_member(ObjKind kind, std::string_view name) {
  for (const auto &m : members_of(kind))
    if (iequal(m.name, name)) return &m;
  return nullptr;
}

const std::vector<std::string> &platform_names() {
  return kPlatforms;
}

}  // namespace qt
