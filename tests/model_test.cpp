// Schema tables and the readers of the model tree.
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

// One expected schema row, compared field by field with a SchemaField: the member's name, how it
// is read, the kind of object it creates and where that object goes. A slot number means something
// only together with the row's kind. Objects and dictionaries use it as an index into children,
// lists as an index into lists, so Settings and Extension can both be 0. Scalar rows carry 0 for
// child and slot.
struct Row {
  const char *name;
  int kind, child, slot;
};

// The members that shape the tree; everything else is read by name later.
const std::vector<std::vector<Row>> kSchemas = {
    /* OBJ_GROUP */ {{"Key", M_SCALAR, 0, 0},
                     {"DisplayName", M_SCALAR, 0, 0},
                     {"Type", M_SCALAR, 0, 0},
                     {"UseGrid", M_SCALAR, 0, 0},
                     {"Settings", M_LIST, OBJ_SETTING, 0},
                     {"Extension", M_OBJECT, OBJ_EXT, 0},
                     {"RuntimeSettings", M_DICT, OBJ_DICT, 5},
                     {"RuntimeFlags", M_DICT, OBJ_DICT, 6}},
    /* OBJ_SETTING */
    {{"DefaultValue", M_SCALAR, 0, 0},
     {"Key", M_SCALAR, 0, 0},
     {"DisplayName", M_SCALAR, 0, 0},
     {"Items", M_LIST, OBJ_ITEM, 1},
     {"Extension", M_OBJECT, OBJ_EXT, 0}},
    /* OBJ_ITEM */
    {{"Key", M_SCALAR, 0, 0},
     {"DisplayName", M_SCALAR, 0, 0},
     {"Type", M_SCALAR, 0, 0},
     {"DefaultValue", M_SCALAR, 0, 0},
     {"AdvanceMenu", M_OBJECT, OBJ_AM, 2},
     {"Extension", M_OBJECT, OBJ_EXT, 0},
     {"Group", M_OBJECT, OBJ_GROUP, 1},
     {"Values", M_LIST, OBJ_ITEM, 2},
     {"PlaceHolder", M_OBJECT, OBJ_TRANS, 3},
     {"SubtitleText", M_OBJECT, OBJ_TRANS, 4},
     {"RuntimeSettings", M_DICT, OBJ_DICT, 5}},
    /* OBJ_EXT */
    {{"Common", M_OBJECT, OBJ_PLAT, 7},
     {"iOS", M_OBJECT, OBJ_PLAT, 8},
     {"tvOS", M_OBJECT, OBJ_PLAT, 9},
     {"UWP", M_OBJECT, OBJ_PLAT, 10},
     {"Droid", M_OBJECT, OBJ_PLAT, 11},
     {"SkiaMacOS", M_OBJECT, OBJ_PLAT, 12}},
    /* OBJ_PLAT */ {},
    /* OBJ_AM */ {{"Extension", M_OBJECT, OBJ_EXT, 0}},
    /* OBJ_TRANS */ {{"Key", M_SCALAR, 0, 0}, {"DisplayName", M_SCALAR, 0, 0}},
    /* OBJ_DICT */ {},
};

// The outer index of kSchemas is passed to schema_of as the kind, so its entries must stay in the
// numeric order of the OBJ_ constants. A library table ends at the row whose name is null: for
// OBJ_TRANS the loop accepts rows 0 and 1, stops at row 2 and leaves n at 2.
TEST(Schema, TablesListEveryRowInOrder) {
  for (int kind = 0; kind < (int)kSchemas.size(); kind++) {
    const SchemaField *t = schema_of(kind);
    ASSERT_NE(t, nullptr);
    size_t n = 0;
    for (; t[n].name; n++) {
      // Must come before the lookup below. If the library's table is longer than the expected one,
      // this ends the test instead of indexing past the vector.
      ASSERT_LT(n, kSchemas[kind].size()) << "kind " << kind << " has an extra row " << t[n].name;
      const Row &r = kSchemas[kind][n];
      EXPECT_STREQ(t[n].name, r.name) << "kind " << kind << " row " << n;
      EXPECT_EQ(t[n].kind, r.kind) << r.name;
      EXPECT_EQ(t[n].child_kind, r.child) << r.name;
      EXPECT_EQ(t[n].slot, r.slot) << r.name;
    }
    // Catches the opposite case, a library table that ends early, which the loop alone would pass.
    EXPECT_EQ(n, kSchemas[kind].size()) << "kind " << kind;
  }
}

// A kind without members, or a number that is no kind at all, still yields a table holding just
// the terminating row. Code that walks a schema can therefore loop on the name without testing the
// table pointer first.
TEST(Schema, KindsOutsideTheTablesHaveNoRows) {
  for (int kind : {(int)OBJ_PLAT, (int)OBJ_DICT, 8, 100, -1}) {
    ASSERT_NE(schema_of(kind), nullptr);
    EXPECT_EQ(schema_of(kind)->name, nullptr) << kind;
  }
}

// The array is indexed by kind number, so the open kinds are 3, 4, 5 and 7: OBJ_EXT, OBJ_PLAT,
// OBJ_AM and OBJ_DICT. An Extension, for example, keeps the FeatureFlag read further down although
// its schema has no such row. A number past the last kind counts as closed.
TEST(Schema, OpenKinds) {
  const int open[] = {0, 0, 0, 1, 1, 1, 0, 1};
  for (int kind = 0; kind < 8; kind++) EXPECT_EQ(obj_kind_is_open(kind), open[kind]) << kind;
  EXPECT_EQ(obj_kind_is_open(8), 0);
}

// Readers rely on these zeros: a null child means absent, and a scalar count of 0 means there is
// no array to look at. The object belongs to the arena and goes with it in ar_free.
TEST(Model, NewObjectIsZeroFilledOfItsKind) {
  Arena a{};
  ParseState ps = {&a, nullptr, 0};
  ModelObject *o = new_obj(&ps, OBJ_ITEM);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->kind, OBJ_ITEM);
  EXPECT_EQ(o->scalars, nullptr);
  EXPECT_EQ(o->scalar_count, 0);
  for (auto *c : o->children) EXPECT_EQ(c, nullptr);
  for (auto &l : o->lists) EXPECT_EQ(l.items, nullptr);
  EXPECT_EQ(ps.oom, 0);
  ar_free(&a);
}

TEST(Model, NewObjectFailureSetsTheOutOfMemoryFlag) {
  Arena a{};
  ParseState ps = {&a, nullptr, 0};
  // The arena is still empty, so new_obj has to allocate and meets the failure. The fault is
  // switched off again before the checks so that it does not carry over into later tests.
  q_alloc_fail_at(1, 0);
  EXPECT_EQ(new_obj(&ps, OBJ_GROUP), nullptr);
  q_alloc_fail_at(0, 0);
  EXPECT_EQ(ps.oom, 1);
  // The failed call leaves no block in the arena, which is why this test ends without ar_free.
  EXPECT_EQ(a.head, nullptr);
}

// An object stores only the slots its members filled; every other slot of
// every kind must still read as an empty child or an empty, absent list.
struct SlotCase {
  const char *json;  // an item of a one-setting page
  int kind;          // of the object read
  const char *path;  // to it from the item ("" for the item)
  int filled_slot;   // a child slot filled by the json, or -1
};

TEST(ModelSlots, SlotsNotFilledReadEmpty) {
  // Two rows are less obvious. The RuntimeSettings row uses Settings and Items as dictionary keys,
  // which must stay scalars and leave the list slots empty. The Group row gives an empty Settings
  // list, the one list here that must read as present. SLOT_COMMON + 4 is the Droid slot, 7 + 4 =
  // 11 in the schema above.
  const SlotCase cases[] = {
      {R"({"Key":"bare"})", OBJ_ITEM, "", -1},
      {R"({"Key":"x","Extension":{"Droid":{"Enabled":"1"}}})", OBJ_ITEM, "", SLOT_EXTENSION},
      {R"({"Extension":{"Droid":{"Enabled":"1"}}})", OBJ_EXT, "Extension", SLOT_COMMON + 4},
      {R"({"Extension":{"Droid":{"Enabled":"1"}}})", OBJ_PLAT, "Extension.Droid", -1},
      {R"({"PlaceHolder":{"Key":"k"}})", OBJ_TRANS, "PlaceHolder", -1},
      {R"({"AdvanceMenu":{"Url":"u"}})", OBJ_AM, "AdvanceMenu", -1},
      {R"({"RuntimeSettings":{"Settings":"s","Items":"i"}})", OBJ_DICT, "RuntimeSettings", -1},
      {R"({"Group":{"Key":"g","Settings":[]}})", OBJ_GROUP, "Group", -1},
  };
  for (const SlotCase &c : cases) {
    SCOPED_TRACE(c.json);
    // Wraps the case's json as the sole item of the sole setting, so the item is found at
    // Settings[0].Items[0].
    Parsed p{std::string(R"({"Settings":[{"Items":[)") + c.json + "]}]}"};
    ASSERT_NE(p.root, nullptr) << p.reason;
    const ModelObject *o =
        obj_list(obj_list(p.root, LIST_SETTINGS)->items[0], LIST_ITEMS)->items[0];
    // Follows the path one segment at a time. "Extension.Droid" first takes the Extension child
    // and leaves "Droid", then looks that up as a platform and leaves nothing. An empty path skips
    // the loop and keeps the item itself. A name not listed here is read as Group, so a new case
    // with another segment needs its own branch.
    for (std::string_view path = c.path; !path.empty();) {
      size_t dot = path.find('.');
      std::string seg(path.substr(0, dot));
      o = seg == "Droid"             ? ext_plat(o, "Droid")
          : seg == "Extension"       ? obj_child(o, SLOT_EXTENSION)
          : seg == "PlaceHolder"     ? obj_child(o, SLOT_PLACEHOLDER)
          : seg == "AdvanceMenu"     ? obj_child(o, SLOT_ADVANCE_MENU)
          : seg == "RuntimeSettings" ? obj_child(o, SLOT_RUNTIME_SETTINGS)
                                     : obj_child(o, SLOT_GROUP);
      path = dot == std::string_view::npos ? "" : path.substr(dot + 1);
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, c.kind);
    for (int s = 0; s < SLOT_COUNT; s++) {
      // The accessor and the raw array must agree, because other tests here index children
      // directly.
      EXPECT_EQ(obj_child(o, s), o->children[s]) << s;
      if (s != c.filled_slot) EXPECT_EQ(obj_child(o, s), nullptr) << s;
    }
    if (c.filled_slot >= 0) EXPECT_NE(obj_child(o, c.filled_slot), nullptr);
    for (int s = 0; s < LIST_COUNT; s++) {
      const ModelList *l = obj_list(o, s);
      // A list that was not given is still a readable ModelList, not a null pointer, so callers
      // can go straight to its count.
      ASSERT_NE(l, nullptr) << s;
      bool given = c.kind == OBJ_GROUP && s == LIST_SETTINGS;  // "Settings":[]
      EXPECT_EQ(l->present, given ? 1 : 0) << s;
      EXPECT_EQ(l->count, 0) << s;
      EXPECT_EQ(l->items, nullptr) << s;
    }
  }
}

// Item 0 is nearly bare and has an explicit null; item 1 has a sub-page, platform objects and
// runtime settings. Beta and beta differ only in case, and Droid is an object without members. The
// tests below depend on these details and on the order of the items.
const char kTemplate[] = R"({
  "Key": "root", "DisplayName": "Root page",
  "RuntimeFlags": {"Beta": "on", "beta": "lower"},
  "Settings": [{
    "Key": "s0",
    "Items": [
      {"Key": "plain", "Type": "Toggle", "DefaultValue": null},
      {"Key": "sub", "Group": {"Key": "subpage"},
       "Extension": {"FeatureFlag": "ff", "iOS": {"Enabled": "True"}, "Droid": {}},
       "RuntimeSettings": {"Mode": "fast"}}
    ]}]
})";

// Each test gets its own fixture object and so its own parse and arena. The pointers returned by
// item stay valid until that test ends.
struct ModelRead : ::testing::Test {
  Parsed p{kTemplate};
  // Does no bounds check: the template has items 0 and 1.
  const ModelObject *item(int i) {
    return obj_list(obj_list(p.root, LIST_SETTINGS)->items[0], LIST_ITEMS)->items[i];
  }
  // The check sits here and not in a constructor because ASSERT macros need a function returning
  // void. A failure here also keeps the test body from running on a null root.
  void SetUp() override { ASSERT_NE(p.root, nullptr) << p.reason; }
};

TEST_F(ModelRead, TemplateNamesIgnoreAsciiCase) {
  for (const char *name : {"Key", "key", "KEY", "kEy"})
    EXPECT_EQ(slice_text(obj_get(item(0), name)), "plain") << name;
  // The whole name has to match: a prefix, a longer name and an empty name all miss.
  EXPECT_EQ(slice_text(obj_get(item(0), "Ke")), "<null>");
  EXPECT_EQ(slice_text(obj_get(item(0), "Keys")), "<null>");
  EXPECT_EQ(slice_text(obj_get(item(0), "")), "<null>");
}

// Dictionary keys are data, so case matters: folding it would make Beta and beta collide, and one
// of the two values would be lost.
TEST_F(ModelRead, RuntimeNamesAreMatchedByteForByte) {
  const ModelObject *flags = obj_child(p.root, SLOT_RUNTIME_FLAGS);
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->kind, OBJ_DICT);
  EXPECT_EQ(slice_text(obj_get(flags, "Beta")), "on");
  EXPECT_EQ(slice_text(obj_get(flags, "beta")), "lower");
  EXPECT_EQ(slice_text(obj_get(flags, "BETA")), "<null>");
  const ModelObject *rs = obj_child(item(1), SLOT_RUNTIME_SETTINGS);
  EXPECT_EQ(slice_text(obj_get(rs, "Mode")), "fast");
  EXPECT_EQ(slice_text(obj_get(rs, "mode")), "<null>");
}

TEST_F(ModelRead, NullValueReadsLikeAbsence) {
  // An explicit null and a member that was not written both give a null slice, so a reader cannot
  // tell them apart. A null object or a null name gives the same result instead of a crash.
  EXPECT_TRUE(ss_is_null(obj_get(item(0), "DefaultValue")));
  EXPECT_TRUE(ss_is_null(obj_get(item(0), "DisplayName")));
  EXPECT_TRUE(ss_is_null(obj_get(nullptr, "Key")));
  EXPECT_TRUE(ss_is_null(obj_get(item(0), nullptr)));
  EXPECT_TRUE(ss_is_null(obj_get(item(1)->children[SLOT_EXTENSION]->children[SLOT_COMMON + 4],
                                 "Enabled")));  // an object with no scalars at all
}

TEST_F(ModelRead, ChildSlots) {
  const ModelObject *sub = obj_child(item(1), SLOT_GROUP);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->kind, OBJ_GROUP);
  EXPECT_EQ(slice_text(obj_get(sub, "Key")), "subpage");
  EXPECT_EQ(obj_child(item(0), SLOT_GROUP), nullptr);
  EXPECT_EQ(obj_child(nullptr, SLOT_GROUP), nullptr);
  // Slots just outside the range on either side give null, like an empty slot.
  EXPECT_EQ(obj_child(item(1), -1), nullptr);
  EXPECT_EQ(obj_child(item(1), SLOT_COUNT), nullptr);
}

TEST_F(ModelRead, ListSlots) {
  // A null list means a null object or a slot out of range. Compare item 0 below, which has no
  // Values and still gets a list with count 0.
  EXPECT_EQ(obj_list(nullptr, LIST_SETTINGS), nullptr);
  EXPECT_EQ(obj_list(p.root, LIST_COUNT), nullptr);
  const ModelList *items = obj_list(obj_list(p.root, LIST_SETTINGS)->items[0], LIST_ITEMS);
  EXPECT_EQ(items->count, 2);
  EXPECT_EQ(items->present, 1);
  const ModelList *values = obj_list(item(0), LIST_VALUES);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->count, 0);
  EXPECT_EQ(values->present, 0);
}

// Code that must tell "no Settings" from "Settings": [] has to test present, since count is 0 for
// both.
TEST(ModelLists, AbsentAndEmptySettingsDifferOnlyInPresence) {
  Parsed absent(R"({"Key":"k"})"), empty(R"({"Settings":[]})");
  const ModelList *a = obj_list(absent.root, LIST_SETTINGS),
                  *e = obj_list(empty.root, LIST_SETTINGS);
  ASSERT_TRUE(a && e);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->present, 0);
  EXPECT_EQ(e->count, 0);
  EXPECT_EQ(e->present, 1);
}

TEST_F(ModelRead, PlatformExtensionsByName) {
  const ModelObject *ext = obj_child(item(1), SLOT_EXTENSION);
  ASSERT_NE(ext, nullptr);
  // Platform slots follow SLOT_COMMON in schema order, so 1 is iOS and 4 is Droid.
  const ModelObject *ios = ext->children[SLOT_COMMON + 1];
  const ModelObject *droid = ext->children[SLOT_COMMON + 4];
  ASSERT_TRUE(ios && droid);
  struct {
    const char *name;
    const ModelObject *want;
  } const cases[] = {
      {"iOS", ios},        {"ios", ios},         {"IOS", ios},   {"Droid", droid},
      {"DROID", droid},    {"Android", nullptr}, {"", nullptr},  {"tvOS", nullptr},
      {"Common", nullptr}, {"iOS ", nullptr},    {"i", nullptr},
  };
  // Matching ignores case but takes the whole name, so a trailing space or a single letter misses.
  // tvOS and Common are known names that this template leaves out, and they read as null just like
  // the unknown Android.
  for (const auto &c : cases) EXPECT_EQ(ext_plat(ext, c.name), c.want) << c.name;
  EXPECT_EQ(ext_plat(ext, nullptr), nullptr);
  EXPECT_EQ(ext_plat(nullptr, "iOS"), nullptr);
  EXPECT_EQ(slice_text(obj_get(ext_plat(ext, "ios"), "enabled")), "True");
  EXPECT_EQ(slice_text(obj_get(ext, "featureflag")), "ff");
  // with an explicit length the name need not be terminated
  EXPECT_EQ(ext_plat_n(ext, "iOSxyz", 3), ios);
  // Four characters make the name "iOSx", which is no platform.
  EXPECT_EQ(ext_plat_n(ext, "iOSxyz", 4), nullptr);
  EXPECT_EQ(ext_plat_n(ext, "DroidX", 5), droid);
}

// Every row of the platform table finds its own object of an Extension, by
// the table's name, by a copy of it and through the slot it names.
TEST(Platforms, EachRowFindsItsOwnObject) {
  // Tags each object with its own platform name, so a lookup that lands on the wrong one shows up
  // in the text. The string stays open here; the "}}" added at the parse closes the Extension and
  // then the root.
  std::string ext = R"({"Common":{"Tag":"Common"})";
  for (const PlatformDef &p : PLATFORMS)
    ext += std::string(",\"") + p.name + R"(":{"Tag":")" + p.name + "\"}";
  Parsed t(R"({"Extension":)" + ext + "}}");
  ASSERT_NE(t.root, nullptr);
  const ModelObject *e = obj_child(t.root, SLOT_EXTENSION);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(slice_text(obj_get(ext_plat(e, "Common"), "Tag")), "Common");
  std::set<int32_t> slots;
  for (const PlatformDef &p : PLATFORMS) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.len, (int32_t)strlen(p.name));
    // The copy has a different address from the table's name, so the lookup has to compare
    // characters, not pointers.
    const std::string copy = p.name;
    EXPECT_EQ(slice_text(obj_get(ext_plat(e, p.name), "Tag")), p.name);
    EXPECT_EQ(ext_plat(e, copy.c_str()), ext_plat(e, p.name));
    EXPECT_EQ(obj_child(e, p.slot), ext_plat(e, p.name));
    slots.insert(p.slot);
  }
  // A set keeps one copy of a repeated value, so two rows sharing a slot would leave it too small.
  EXPECT_EQ(slots.size(), (size_t)PLAT_COUNT) << "one slot each";
  EXPECT_STREQ(PLATFORMS[0].name, "UWP") << "the platform a context starts with";
}

TEST(ModelPlatforms, EverySlotHasItsPlatform) {
  Parsed p(R"({"Extension":{"Common":{"N":"0"},"iOS":{"N":"1"},"tvOS":{"N":"2"},"UWP":{"N":"3"},
              "Droid":{"N":"4"},"SkiaMacOS":{"N":"5"}}})");
  const ModelObject *ext = obj_child(p.root, SLOT_EXTENSION);
  ASSERT_NE(ext, nullptr);
  const char *names[] = {"common", "IOS", "TVOS", "uwp", "droid", "skiamacos"};
  // N holds the platform's distance from SLOT_COMMON: "skiamacos" is i = 5, which must be slot 12
  // and read "5". The text check also covers a pair of null pointers, which would compare equal in
  // the first check but read as "<null>".
  for (int i = 0; i < 6; i++) {
    ASSERT_EQ(ext_plat(ext, names[i]), ext->children[SLOT_COMMON + i]) << names[i];
    EXPECT_EQ(slice_text(obj_get(ext_plat(ext, names[i]), "n")), std::to_string(i));
  }
}

}  // namespace
