/* JSON Schema documents of a template, "strings.json" and "ffqo.json", built
 * from the schema tables so that editors and linters see the names the parser
 * knows. Names match ignoring ASCII case: each is listed in "properties" as
 * written in the table and again in "patternProperties" as a pattern that
 * accepts every case variant. */
#include <string.h>

#include "model.h"

namespace qorel {

// Builds a JSON tree in memory and writes it out as indented text. schema_json_text picks a
// builder by name; the builder starts with head, fills "$defs" and links the definitions by
// "$ref". The helpers share one Build: a failed step clears its ok flag, later steps carry on with
// NULL values, and the flag is tested once, before writing. Builders therefore need no checks of
// their own.
static const char DRAFT[] = "https://json-schema.org/draft/2020-12/schema";

/* Definition names, indexed by ObjKind. */
static const char *const DEF_NAMES[] = {"Group",     "Setting",           "Item",
                                        "Extension", "PlatformExtension", "AdvanceMenu",
                                        "Text",      "Dictionary"};

// Read with the same index as DEF_NAMES. DEF_COUNT is taken from DEF_NAMES alone, so a new kind
// needs its entry at the same position in both tables.
static const char *const DEF_MEANINGS[] = {
    "a page: the template root or the sub-page (Group) of an item",
    "a section of a page, holding items",
    "an item of a section, or one of the Values of an item",
    "per-platform extensions and the item's open members; other scalar members are kept",
    "one platform's members; other scalar members are kept and readable by the host",
    "what the item opens; other scalar members are kept",
    "a text reference: translated by Key, else DisplayName",
    "names matched byte for byte, each mapped to a scalar",
};

// NAME_MAX_LEN bounds the local buffers of ref and put_any_case. A longer name is cut and its
// reference or pattern would miss, so table names have to stay within 64 bytes.
enum { DEF_COUNT = sizeof DEF_NAMES / sizeof DEF_NAMES[0], NAME_MAX_LEN = 64 };

// ok starts at 1 and is only ever cleared, so a failure survives until the end. doc owns the
// values made.
typedef struct Build {
  yyjson_mut_doc *doc;
  int ok;
} Build;

// Notes a failed allocation and hands v on, so that creating calls can be wrapped in place; put
// and append accept the NULL.
static yyjson_mut_val *made(Build *b, yyjson_mut_val *v) {
  if (!v) b->ok = 0;
  return v;
}

static yyjson_mut_val *new_obj_val(Build *b) {
  return made(b, yyjson_mut_obj(b->doc));
}

/* Static texts are not copied: the document is written before they could go. */
static yyjson_mut_val *text(Build *b, const char *s) {
  return made(b, yyjson_mut_str(b->doc, s));
}

// The key is kept by pointer, so it must outlive the document: a literal or a table name, not a
// local buffer. A value that could not be added needs no freeing, as it belongs to the pool of
// doc.
static void put(Build *b, yyjson_mut_val *o, const char *key, yyjson_mut_val *v) {
  if (!o || !v || !yyjson_mut_obj_add_val(b->doc, o, key, v)) b->ok = 0;
}

static void put_text(Build *b, yyjson_mut_val *o, const char *key, const char *s) {
  put(b, o, key, text(b, s));
}

static void append(Build *b, yyjson_mut_val *arr, yyjson_mut_val *v) {
  if (!arr || !v || !yyjson_mut_arr_append(arr, v)) b->ok = 0;
}

// For "Item" the target is "#/$defs/Item": 8 bytes of prefix and 4 of name. It has no zero byte at
// its end and lives in a local buffer, hence the copying call with a length of 12.
static yyjson_mut_val *ref(Build *b, const char *def) {
  char target[NAME_MAX_LEN + 8];
  size_t n = strlen(def);
  if (n > NAME_MAX_LEN) n = NAME_MAX_LEN;
  memcpy(target, "#/$defs/", 8);
  memcpy(target + 8, def, n);
  yyjson_mut_val *o = new_obj_val(b);
  put(b, o, "$ref", made(b, yyjson_mut_strncpy(b->doc, target, n + 8)));
  return o;
}

/* { "if": { "type": type }, "then": then, "else": Absent }. Unlike anyOf,
 * which fails at the member that holds both choices, a validator reports
 * what fails inside `then` where it fails: a misspelled name at that name. */
static yyjson_mut_val *if_type(Build *b, const char *type, yyjson_mut_val *then) {
  yyjson_mut_val *cond = new_obj_val(b);
  put_text(b, cond, "type", type);
  yyjson_mut_val *o = new_obj_val(b);
  put(b, o, "if", cond);
  put(b, o, "then", then);
  put(b, o, "else", ref(b, "Absent"));
  return o;
}

/* An anchored pattern that matches name in any ASCII case. */
static void put_any_case(Build *b, yyjson_mut_val *props, const char *name, yyjson_mut_val *v) {
  char pat[NAME_MAX_LEN * 4 + 3];
  size_t n = 0;
  pat[n++] = '^';
  // A letter takes 4 bytes. With 64 letters the last one starts at n = 253, where 253 + 5 is still
  // below the size of 259; the closing "$" then brings the pattern to 258 bytes.
  for (const char *c = name; *c && n + 5 < sizeof pat; c++) {
    char lo = (*c >= 'A' && *c <= 'Z') ? (char)(*c + 32) : *c;
    char up = (*c >= 'a' && *c <= 'z') ? (char)(*c - 32) : *c;
    // A character without case, such as a digit, goes in unescaped, so table names must hold no
    // character with a meaning in patterns. "Key" becomes ^[Kk][Ee][Yy]$.
    if (lo == up) {
      pat[n++] = *c;
    } else {
      pat[n++] = '[';
      pat[n++] = up;
      pat[n++] = lo;
      pat[n++] = ']';
    }
  }
  pat[n++] = '$';
  // pat is a local buffer, so this key is copied into the document, which put would not do.
  yyjson_mut_val *key = made(b, yyjson_mut_strncpy(b->doc, pat, n));
  if (!props || !key || !v || !yyjson_mut_obj_add(props, key, v)) b->ok = 0;
}

/* How the parser takes a member of this kind: an object member and each list
 * element may also be null or "", which read as absent. */
static yyjson_mut_val *row_schema(Build *b, const SchemaField *row) {
  if (row->kind == M_SCALAR) return ref(b, "Scalar");
  yyjson_mut_val *child = if_type(b, "object", ref(b, DEF_NAMES[row->child_kind]));
  if (row->kind != M_LIST) return child;
  yyjson_mut_val *elements = new_obj_val(b);
  put(b, elements, "items", child);
  return if_type(b, "array", elements);
}

/* Read members whose texts are narrower than any scalar: what else they
 * hold is read as something the author did not mean (see the defs). */
static const struct {
  int32_t kind;
  const char *name;
  const char *def;
} NARROW_MEMBERS[] = {
    {OBJ_PLAT, "Enabled", "Enabled"},
    {OBJ_PLAT, "MinVersion", "Version"},
    {OBJ_PLAT, "MaxVersion", "Version"},
    {OBJ_PLAT, "SuggestColumnCount", "ColumnCount"},
};

static const char *def_of_open(const OpenMember *m) {
  for (size_t i = 0; i < sizeof NARROW_MEMBERS / sizeof NARROW_MEMBERS[0]; i++)
    if (NARROW_MEMBERS[i].kind == m->kind && strcmp(NARROW_MEMBERS[i].name, m->name) == 0)
      return NARROW_MEMBERS[i].def;
  return "Scalar";
}

static yyjson_mut_val *open_schema(Build *b, const OpenMember *m) {
  yyjson_mut_val *o = ref(b, def_of_open(m));
  put_text(b, o, "description", m->meaning);
  return o;
}

// make runs twice because a yyjson value can sit in one container only: its link to the next
// sibling is stored in the value itself, so sharing it would break both objects. arg must point to
// the type that make casts it to.
static void put_member(Build *b, yyjson_mut_val *props, yyjson_mut_val *pats, const char *name,
                       yyjson_mut_val *(*make)(Build *, const void *), const void *arg) {
  put(b, props, name, make(b, arg));
  put_any_case(b, pats, name, make(b, arg));
}

static yyjson_mut_val *make_row(Build *b, const void *row) {
  return row_schema(b, (const SchemaField *)row);
}

static yyjson_mut_val *make_open(Build *b, const void *m) {
  return open_schema(b, (const OpenMember *)m);
}

/* Keys starting with "$" are metadata the parser skips; a page may name its
 * schema with "$schema", as editors expect. */
static yyjson_mut_val *no_metadata(Build *b, int32_t kind) {
  yyjson_mut_val *pat = new_obj_val(b);
  put_text(b, pat, "pattern", kind == OBJ_GROUP ? "^[$](?!schema$)" : "^[$]");
  yyjson_mut_val *o = new_obj_val(b);
  put(b, o, "not", pat);
  return o;
}

/* One kind: its rows and read members; open kinds keep any other scalar,
 * closed kinds ignore other members, which the schema therefore refuses. */
static yyjson_mut_val *kind_def(Build *b, int32_t kind) {
  yyjson_mut_val *def = new_obj_val(b);
  put_text(b, def, "description", DEF_MEANINGS[kind]);
  put_text(b, def, "type", "object");
  if (kind == OBJ_DICT) {
    put(b, def, "additionalProperties", ref(b, "Scalar"));
    return def;
  }
  yyjson_mut_val *props = new_obj_val(b), *pats = new_obj_val(b);
  for (const SchemaField *row = schema_of(kind); row->name; row++)
    put_member(b, props, pats, row->name, make_row, row);
  for (const OpenMember *m = OPEN_MEMBERS; m->name; m++)
    if (m->kind == kind) put_member(b, props, pats, m->name, make_open, m);
  if (kind == OBJ_GROUP) {
    yyjson_mut_val *link = new_obj_val(b);
    put_text(b, link, "description", "the schema that checks this template, for editors");
    put_text(b, link, "type", "string");
    put(b, pats, "^[$]schema$", link);
  }
  put(b, def, "properties", props);
  put(b, def, "patternProperties", pats);
  put(b, def, "propertyNames", no_metadata(b, kind));
  put(b, def, "additionalProperties", ref(b, obj_kind_is_open(kind) ? "Scalar" : "Ignored"));
  return def;
}

static yyjson_mut_val *scalar_def(Build *b) {
  yyjson_mut_val *types = made(b, yyjson_mut_arr(b->doc));
  static const char *const TYPES[] = {"string", "number", "boolean", "null"};
  for (size_t i = 0; i < sizeof TYPES / sizeof TYPES[0]; i++) append(b, types, text(b, TYPES[i]));
  yyjson_mut_val *o = new_obj_val(b);
  put_text(b, o, "description",
           "read as text: a string as written, a number as its source text, true/false in lower "
           "case; null is absent");
  put(b, o, "type", types);
  return o;
}

// An enum and not a type, because "" must be told from other strings: " " does not match.
static yyjson_mut_val *absent_def(Build *b) {
  yyjson_mut_val *values = made(b, yyjson_mut_arr(b->doc));
  append(b, values, made(b, yyjson_mut_null(b->doc)));
  append(b, values, text(b, ""));
  yyjson_mut_val *o = new_obj_val(b);
  put_text(b, o, "description", "read as absent");
  put(b, o, "enum", values);
  return o;
}

static yyjson_mut_val *texts(Build *b, const char *const *list, size_t n) {
  yyjson_mut_val *arr = made(b, yyjson_mut_arr(b->doc));
  for (size_t i = 0; i < n; i++)
    append(b, arr, list[i] ? text(b, list[i]) : made(b, yyjson_mut_null(b->doc)));
  return arr;
}

static yyjson_mut_val *described(Build *b, const char *meaning) {
  yyjson_mut_val *o = new_obj_val(b);
  put_text(b, o, "description", meaning);
  return o;
}

/* Fails every value: a validator reports the member itself. */
static yyjson_mut_val *ignored_def(Build *b) {
  yyjson_mut_val *o = described(b, "not a member here: the engine ignores it");
  put(b, o, "not", new_obj_val(b));
  return o;
}

static yyjson_mut_val *enabled_def(Build *b) {
  static const char *const ACTING[] = {"True", "False", NULL};
  yyjson_mut_val *o = described(b,
                                "only \"True\" and \"False\" act as written: as iOS.Enabled any "
                                "other text hides the item on every platform, elsewhere it does "
                                "nothing");
  put(b, o, "enum", texts(b, ACTING, 3));
  return o;
}

/* A version component as the version reader takes it: blanks, 0 to
 * 2147483647 with an optional "+" (or "-" and zeros alone), blanks. */
#define VERSION_BLANK "[\t\n\v\f\r ]*"
#define VERSION_PART                                                               \
  VERSION_BLANK                                                                    \
  "(?:[+]?0*(?:[0-9]{1,9}|1[0-9]{9}|20[0-9]{8}|21[0-3][0-9]{7}|214[0-6][0-9]{6}|"  \
  "2147[0-3][0-9]{5}|21474[0-7][0-9]{4}|214748[0-2][0-9]{3}|2147483[0-5][0-9]{2}|" \
  "21474836[0-3][0-9]|214748364[0-7])|-0+)" VERSION_BLANK

static yyjson_mut_val *version_def(Build *b) {
  static const char *const TYPES[] = {"string", "null"};
  yyjson_mut_val *o =
      described(b, "two to four numbers from 0 to 2147483647 joined by dots; empty is absent");
  put(b, o, "type", texts(b, TYPES, 2));
  put_text(b, o, "pattern", "^$|^" VERSION_PART "(?:[.]" VERSION_PART "){1,3}$");
  return o;
}

static yyjson_mut_val *column_count_def(Build *b) {
  static const char *const TYPES[] = {"integer", "string", "null"};
  yyjson_mut_val *o =
      described(b,
                "1 to 32 (decimal, or hexadecimal after 0x); anything else gives the fallback of "
                "5 columns");
  put(b, o, "type", texts(b, TYPES, 3));
  put(b, o, "minimum", made(b, yyjson_mut_int(b->doc, 1)));
  put(b, o, "maximum", made(b, yyjson_mut_int(b->doc, 32)));
  put_text(b, o, "pattern",
           "^0*(?:[1-9]|[12][0-9]|3[0-2])$|^0[xX]0*(?:[1-9a-fA-F]|1[0-9a-fA-F]|20)$");
  return o;
}

static const struct {
  const char *name;
  yyjson_mut_val *(*build)(Build *);
} NARROW_DEFS[] = {{"Ignored", ignored_def},
                   {"Enabled", enabled_def},
                   {"Version", version_def},
                   {"ColumnCount", column_count_def}};

static yyjson_mut_val *head(Build *b, const char *title, const char *meaning) {
  yyjson_mut_val *root = new_obj_val(b);
  put_text(b, root, "$schema", DRAFT);
  put_text(b, root, "title", title);
  put_text(b, root, "description", meaning);
  return root;
}

static yyjson_mut_val *template_doc(Build *b) {
  yyjson_mut_val *root = head(b, "qorel template",
                              "A settings page template. Member names match ignoring ASCII case "
                              "(except inside RuntimeSettings and RuntimeFlags).");
  put_text(b, root, "$ref", "#/$defs/Group");
  yyjson_mut_val *defs = new_obj_val(b);
  for (int32_t k = 0; k < DEF_COUNT; k++) put(b, defs, DEF_NAMES[k], kind_def(b, k));
  put(b, defs, "Scalar", scalar_def(b));
  put(b, defs, "Absent", absent_def(b));
  for (size_t i = 0; i < sizeof NARROW_DEFS / sizeof NARROW_DEFS[0]; i++)
    put(b, defs, NARROW_DEFS[i].name, NARROW_DEFS[i].build(b));
  put(b, root, "$defs", defs);
  return root;
}

// Uses no schema table: language names and keys are free, so neither gets case patterns. {"en-US":
// {"Max": 10}} is valid, while a text of true or null is refused.
static yyjson_mut_val *strings_doc(Build *b) {
  yyjson_mut_val *root =
      head(b, "strings.json",
           "Translation texts: language name (e.g. en-US) to an object of translation key to "
           "text. Members of other types are ignored by the loader.");
  put_text(b, root, "type", "object");
  put(b, root, "additionalProperties", ref(b, "Language"));
  yyjson_mut_val *types = made(b, yyjson_mut_arr(b->doc));
  append(b, types, text(b, "string"));
  append(b, types, text(b, "number"));
  yyjson_mut_val *texts = new_obj_val(b);
  put(b, texts, "type", types);
  yyjson_mut_val *lang = new_obj_val(b);
  put_text(b, lang, "description", "translation key to text; an empty text counts as missing");
  put_text(b, lang, "type", "object");
  put(b, lang, "additionalProperties", texts);
  yyjson_mut_val *defs = new_obj_val(b);
  put(b, defs, "Language", lang);
  put(b, root, "$defs", defs);
  return root;
}

/* The one Group row and Setting rows that the feature-flag defaults read. */
static const SchemaField *row_named(int32_t kind, const char *name) {
  for (const SchemaField *row = schema_of(kind); row->name; row++)
    if (strcmp(row->name, name) == 0) return row;
  return NULL;
}

// The rows come from the Setting table, so both members have the same schema as in the template
// document. Other members are allowed, as additionalProperties is not set. Names in READ must be
// scalar rows: ffqo_doc defines no object kind but Flag.
static yyjson_mut_val *flag_def(Build *b) {
  yyjson_mut_val *def = new_obj_val(b);
  put_text(b, def, "description",
           "one default: the flag named Key is set when DefaultValue is "
           "true (any case, blanks around it ignored)");
  put_text(b, def, "type", "object");
  yyjson_mut_val *props = new_obj_val(b), *pats = new_obj_val(b);
  static const char *const READ[] = {"Key", "DefaultValue"};
  for (size_t i = 0; i < sizeof READ / sizeof READ[0]; i++) {
    const SchemaField *row = row_named(OBJ_SETTING, READ[i]);
    if (row) put_member(b, props, pats, row->name, make_row, row);
  }
  put(b, def, "properties", props);
  put(b, def, "patternProperties", pats);
  return def;
}

static yyjson_mut_val *ffqo_doc(Build *b) {
  yyjson_mut_val *root = head(b, "ffqo.json",
                              "Feature-flag defaults, written as a template: only the root's "
                              "Settings, their Key and DefaultValue are read; the first Setting "
                              "of a Key decides.");
  put_text(b, root, "type", "object");
  const SchemaField *settings = row_named(OBJ_GROUP, "Settings");
  yyjson_mut_val *props = new_obj_val(b), *pats = new_obj_val(b);
  if (settings) {
    yyjson_mut_val *arr = new_obj_val(b);
    put_text(b, arr, "type", "array");
    put(b, arr, "items", if_type(b, "object", ref(b, "Flag")));
    put(b, props, settings->name, arr);
    yyjson_mut_val *same = new_obj_val(b);
    put_text(b, same, "$ref", "#/properties/Settings");
    put_any_case(b, pats, settings->name, same);
  }
  put(b, root, "properties", props);
  put(b, root, "patternProperties", pats);
  yyjson_mut_val *defs = new_obj_val(b);
  put(b, defs, "Flag", flag_def(b));
  put(b, defs, "Scalar", scalar_def(b));
  put(b, defs, "Absent", absent_def(b));
  put(b, root, "$defs", defs);
  return root;
}

// A builder may return NULL, but ok is then already 0.
static const struct {
  const char *name;
  yyjson_mut_val *(*build)(Build *);
} DOCS[] = {{"template", template_doc}, {"strings", strings_doc}, {"ffqo", ffqo_doc}};

// Returns text allocated through Q_ALC, or NULL. *oom tells the NULL results apart: 0 when which
// is NULL or not in DOCS (compared with case), 1 when the document could not be built or written.
char *schema_json_text(const char *which, int *oom) {
  *oom = 0;
  if (!which) return NULL;
  for (size_t i = 0; i < sizeof DOCS / sizeof DOCS[0]; i++) {
    if (strcmp(which, DOCS[i].name) != 0) continue;
    Build b = {yyjson_mut_doc_new(&Q_ALC), 1};
    if (!b.doc) {
      *oom = 1;
      return NULL;
    }
    yyjson_mut_val *root = DOCS[i].build(&b);
    char *out = NULL;
    // After a failed step the tree may lack members or its root, so it is dropped and not written
    // incomplete.
    if (b.ok) {
      yyjson_mut_doc_set_root(b.doc, root);
      out = yyjson_mut_write_opts(b.doc, YYJSON_WRITE_PRETTY_TWO_SPACES, &Q_ALC, NULL, NULL);
    }
    // The written text is a block of its own and outlives the document.
    yyjson_mut_doc_free(b.doc);
    if (!out) *oom = 1;
    return out;
  }
  return NULL;
}

}  // namespace qorel
