/* qorel: settings pages from data, with TV focus navigation.
 *
 * A host loads a bundle of JSON texts (templates, "strings.json" with the
 * translations, "ffqo.json" with feature flags), describes the running
 * application (platform, device, edition, version, flags), renders a page of
 * a template into a flat list of nodes and reads their fields. On a TV it
 * builds a focus grid over the rendered page and feeds it remote-control
 * actions.
 *
 * STATE. One process-wide state, no handles. Every function may be called
 * first: the state initialises itself on first use. qorel_init starts over,
 * qorel_cleanup frees everything; either way every setting then reads as its
 * default, which each setter names (the platform "UWP", no device, edition
 * or application version, no flags, global flags on, language "en", the form
 * factor "desktop", ...), whichever functions were called before. Only the
 * memory limit of 1.2 outlives them.
 *
 * THREADS. The library has no locks. No two calls may run at the same time,
 * from any threads: a host that calls from several threads serialises every
 * call, and also its reading of a returned text, which the next call may
 * overwrite (one mutex held from the call until the text is copied). Only
 * qorel_version, qorel_version_compare and qorel_library_version (1.2), which
 * touch no state, may be called at any time.
 *
 * RESULTS. Functions that act return a status (enum qorel_status below):
 * QOREL_OK, QOREL_FAILED (a required argument is NULL or empty, memory ran
 * out, or the template does not parse) or QOREL_NOT_FOUND (a name, file or
 * page was not found, or content was rejected; qorel_render,
 * qorel_render_section and qorel_parse_template give it for a NULL or empty
 * template name too, "no template named ..."). After QOREL_FAILED or
 * QOREL_NOT_FOUND, qorel_last_error() says why, except where a function says
 * it does not: qorel_set_device, _edition, _app_version, qorel_set_flag and
 * qorel_set_global_flag when memory runs out, qorel_set_flag removing a flag
 * that is not set, qorel_set_language for a language the strings table lacks
 * and qorel_version_parse for an invalid version leave it as it was. Success
 * leaves it as it was too, but for qorel_use_bundle_feature_flags, which
 * answers 0 without "ffqo.json" after writing "no template named ffqo.json".
 * The queries of 1.1 (counts, indexes, yes/no answers and texts, NULL
 * included) never write it; the core's functions of 1.2 (memory budget to
 * template schemas) write it whenever they fail, NULL answers included.
 * The TV functions (form factor to key maps) answer with their own codes,
 * told at each, and never write the last error, except where they render;
 * the TV functions of 1.2 (deep links to search) write it whenever they
 * fail, NULL answers included.
 * qorel_focus_apply answers with enum qorel_apply_result.
 *
 * TEXTS. Every returned pointer is owned by the library: never free it, and
 * copy what must outlive the next call. NULL means "none" as each function
 * says. Texts are UTF-8 as the templates hold them (invalid bytes are passed
 * through). Where each text lives:
 *  - "shared buffer": one buffer for the core's texts. The next call that
 *    returns text through it overwrites it (and may move it): qorel_warning,
 *    the entry, template and language names, qorel_entry_text,
 *    qorel_language, qorel_translate, qorel_version_normalized, the node and
 *    value fields (qorel_node_field_is_null reads one too), the focus fields
 *    marked L, the hidden-item fields and qorel_page_title of 1.2, and
 *    qorel_result_json, which leaves the buffer as reading every node field
 *    in turn would (its contents and its null flag). Every other call leaves
 *    it alone.
 *  - "TV buffer": one buffer for the TV texts, overwritten by the next of:
 *    qorel_form_factor, the focus fields marked T, qorel_focus_child_page,
 *    qorel_focus_unreachable, qorel_nav_field, qorel_focus_root,
 *    qorel_action_field, qorel_action_key_name for "cec", qorel_focus_json
 *    (it writes the form name there), qorel_focus_enter /
 *    qorel_focus_apply with a confirm action (they look up the sub-page),
 *    and in 1.2 qorel_tv_direction, qorel_focus_speech,
 *    qorel_page_announcement, qorel_focus_json_dir (through qorel_focus_json)
 *    and qorel_focus_open (it enters each page on the way as
 *    qorel_focus_enter does). Every other call leaves it alone.
 *  - search results (1.2, qorel_search_field): each field is a text of its
 *    own, valid until the next qorel_search or qorel_cleanup / qorel_init.
 *  - JSON views (qorel_result_json, qorel_focus_json, qorel_tv_layout_json,
 *    qorel_action_json, and in 1.2 qorel_schema_json, qorel_focus_json_dir
 *    and qorel_tv_layout_json_dir): each keeps its own text until its own
 *    next call or qorel_cleanup / qorel_init (a _dir view also replaces the
 *    text of the view it extends). The result JSON also goes at the next
 *    render (qorel_render, qorel_render_section, or one inside
 *    qorel_focus_build, _enter, _back, _apply, and in 1.2 _open, _rebuild),
 *    failed or not; a qorel_render_section refused for a NULL section is no
 *    render and keeps it.
 *    The three TV views of 1.1 also go when the focus list is discarded: at a
 *    successful render (the host's or a focus build's), and at
 *    qorel_set_tv_columns, qorel_set_tv_rows and an accepted
 *    qorel_set_form_factor.
 *  - qorel_last_error: a fixed array that is always valid; its contents
 *    change at the next failure.
 *  - "static": valid for the life of the process (qorel_version,
 *    qorel_library_version, the action names of the key maps).
 * A returned text may be passed straight back as an argument to any call.
 * Two or three at once may be too (to qorel_add_template, qorel_set_flag,
 * qorel_version_compare, qorel_render, qorel_render_section,
 * qorel_focus_build, qorel_nav_push, qorel_action_from_key,
 * qorel_action_key_name, and in 1.2 qorel_focus_open and qorel_search)
 * while each is still valid: one text twice, or texts of different places
 * above when reading the later left the earlier's place alone
 * (qorel_result_json rewrites the shared buffer, qorel_focus_json the TV
 * buffer, a _dir view its 1.1 view). Two texts of one place are one text,
 * since reading the second rewrote the first (two node fields, or
 * qorel_focus_root and a focus field marked T): copy the first. The fields
 * of a search result are texts of their own, so all of one result go to
 * qorel_focus_open at once.
 *
 * FIELD NAMES are exact (case matters) unless a function says it folds ASCII
 * case; an unknown name gives NULL. Each field function lists its names.
 *
 * UNKNOWN NAMES elsewhere: a setter answers 1 and changes nothing
 * (qorel_set_platform, qorel_set_form_factor), except qorel_set_language,
 * which sets the language anyway; a render, parse or focus build answers 1
 * ("no template named ...", "page '...' not found in ..."); a lookup answers
 * -1 (qorel_action_find, qorel_focus_find, qorel_focus_move's direction,
 * qorel_focus_apply's action) or NULL (qorel_entry_text, the key maps); a test
 * answers 0 (qorel_has_template, qorel_has_feature_flag,
 * qorel_eval_global_flag); qorel_translate answers the key itself.
 */
#ifndef QOREL_H
#define QOREL_H

#include <stdint.h>

/* The release this header belongs to, for a host that must decide at compile
 * time (the 1.2 functions exist from 1.2.0 on). At run time
 * qorel_library_version (1.2) names the release of the library loaded;
 * qorel_version keeps naming the 1.1 interface, "1.1.1". */
#define QOREL_VERSION_MAJOR 1
#define QOREL_VERSION_MINOR 2
#define QOREL_VERSION_PATCH 0
/* MAJOR * 10000 + MINOR * 100 + PATCH: 10200 for 1.2.0. */
#define QOREL_VERSION_NUMBER \
  (QOREL_VERSION_MAJOR * 10000 + QOREL_VERSION_MINOR * 100 + QOREL_VERSION_PATCH)

#if defined(_WIN32)
/* Hosts that link the import library get dllimport; a static link defines
 * QOREL_STATIC. */
#if defined(QOREL_BUILD)
#define QOREL_API __declspec(dllexport)
#elif defined(QOREL_STATIC)
#define QOREL_API
#else
#define QOREL_API __declspec(dllimport)
#endif
#elif defined(QOREL_BUILD)
#define QOREL_API __attribute__((visibility("default")))
#else
#define QOREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ----------------------------------------------------- */

/* Status of a function that acts. The functions return it as an int. */
enum qorel_status {
  /* A required argument is NULL or empty, memory ran out, or the template does not parse. */
  QOREL_FAILED = -1,
  /* Success. */
  QOREL_OK = 0,
  /* A name, file or page was not found, or content was rejected. */
  QOREL_NOT_FOUND = 1
};

/* What qorel_focus_apply did with an action. It returns it as an int. */
enum qorel_apply_result {
  /* Unknown action, or a navigation step failed. */
  QOREL_APPLY_FAILED = -1,
  /* The focus moved, a sub-page was entered, or back/home completed. */
  QOREL_APPLY_HANDLED = 0,
  /* Navigation has nothing to do with the action. */
  QOREL_APPLY_NOT_HANDLED = 1,
  /* Confirm on an item without a sub-page: the host activates it. */
  QOREL_APPLY_ACTIVATE = 2,
  /* Back or home at the root page: the host decides what leaving means. */
  QOREL_APPLY_AT_ROOT = 3
};

/* ---- Lifecycle and diagnostics ---------------------------------------- */

/* Full reset (cleanup, then defaults; the 1.2 memory limit stays); always 0. */
QOREL_API int qorel_init(void);
/* Frees everything, TV state too (also when only TV functions ran); a second call does nothing. */
QOREL_API void qorel_cleanup(void);
/* Returns: static. */
/* "1.1.1" (static). */
QOREL_API const char *qorel_version(void);
/* Returns: fixed array. */
/* The last failure's text (a fixed array; "" after init or cleanup, not cleared by success). */
QOREL_API const char *qorel_last_error(void);
/* Number of warnings of the last load, parse or render, and of a "strings.json" added since. */
QOREL_API int qorel_warning_count(void);
/* Returns: shared buffer. */
/* Warning index (shared buffer), NULL when out of range. */
QOREL_API const char *qorel_warning(int index);

/* ---- Bundle store ----------------------------------------------------- */

/* Loads a bundle (JSON object of named JSON texts, plain or zlib); status (refused: old kept). */
QOREL_API int qorel_load_bundle_bytes(const void *data, uint64_t length);
/* Loads a bundle file; status. */
QOREL_API int qorel_load_bundle_file(const char *path);
/* Adds or replaces one entry (text not checked until parsed); status. */
QOREL_API int qorel_add_template(const char *name, const char *json);
/* Number of stored entries. */
QOREL_API int qorel_entry_count(void);
/* Returns: shared buffer. */
/* Name of entry index (shared buffer), NULL when out of range. */
QOREL_API const char *qorel_entry_name(int index);
/* Returns: shared buffer. */
/* Whole text of the named entry (shared buffer; may hold zero bytes), NULL when absent. */
QOREL_API const char *qorel_entry_text(const char *name);
/* Number of entries whose name ends with ".json". */
QOREL_API int qorel_template_count(void);
/* Returns: shared buffer. */
/* Name of the index-th ".json" entry (shared buffer), NULL when none. */
QOREL_API const char *qorel_template_name(int index);
/* 1 when an entry of exactly that name is stored, else 0 (also for NULL). */
QOREL_API int qorel_has_template(const char *name);
/* Parses the named template now (cached); 0 parsed, -1 does not parse, 1 no such entry. */
QOREL_API int qorel_parse_template(const char *name);

/* ---- Translation ------------------------------------------------------ */

/* Sets the language, also one the table lacks: 0 it has it, 1 it lacks it, -1 empty/NULL/memory. */
QOREL_API int qorel_set_language(const char *language);
/* Returns: shared buffer. */
/* Current language, "en" by default (shared buffer); NULL only when none could be allocated. */
QOREL_API const char *qorel_language(void);
/* Number of languages in the strings table. */
QOREL_API int qorel_language_count(void);
/* Returns: shared buffer. */
/* Name of language index (shared buffer), NULL when out of range. */
QOREL_API const char *qorel_language_name(int index);
/* Returns: shared buffer. */
/* Text of key in the language, its part before "-", en-US, en, else key; "" for NULL (shared). */
QOREL_API const char *qorel_translate(const char *key);

/* ---- Render context and flags ----------------------------------------- */

/* "UWP" (the default), "iOS", "tvOS", "Droid" or "SkiaMacOS" (exact); 0, 1 unknown, -1 NULL. */
QOREL_API int qorel_set_platform(const char *platform);
/* Device name (NULL clears; none by default); 0, -1 no memory. */
QOREL_API int qorel_set_device(const char *device);
/* Edition name (NULL clears; none by default); 0, -1 no memory. */
QOREL_API int qorel_set_edition(const char *edition);
/* Application version text (NULL clears; none by default); 0, -1 no memory. */
QOREL_API int qorel_set_app_version(const char *version);
/* Sets (value NULL: removes) a runtime flag; 0, 1 removing one not set, -1 NULL name/no memory. */
QOREL_API int qorel_set_flag(const char *name, const char *value);
/* Removes every runtime flag. */
QOREL_API void qorel_clear_flags(void);
/* Number of runtime flags. */
QOREL_API int qorel_flag_count(void);
/* Switches the global flags on (non-zero, the default) or off (0); always 0. */
QOREL_API int qorel_set_global_flags_enabled(int enabled);
/* Adds (on non-zero) or removes (on 0) a global flag; 0, -1 NULL name or no memory. */
QOREL_API int qorel_set_global_flag(const char *name, int on);
/* Removes every global flag. */
QOREL_API void qorel_clear_global_flags(void);
/* Leaves out sections without visible items (non-zero, the default); always 0. */
QOREL_API int qorel_set_clean_empty(int on);
/* Sub-page levels expanded inline, negative for no limit (the default); always 0. */
QOREL_API int qorel_set_max_depth(int depth);
/* Sets the global flags of "ffqo.json": how many it set, 0 without it, -1 if it does not parse. */
QOREL_API int qorel_use_bundle_feature_flags(void);
/* 1 when "name:value" matches a runtime flag exactly, else 0. */
QOREL_API int qorel_has_feature_flag(const char *name_value);
/* 1 when global flags are on and name is one of them, else 0. */
QOREL_API int qorel_eval_global_flag(const char *name);

/* ---- Versions ---------------------------------------------------------
 * A version is 2 to 4 dot-separated integers from 0 to 2147483647 (leading
 * zeros and white space around each allowed). A missing part counts as -1,
 * so "2.5" is older than "2.5.0", which is older than "2.5.0.0". */

/* 0 for a valid version, 1 otherwise (NULL included). */
QOREL_API int qorel_version_parse(const char *text);
/* Returns: shared buffer. */
/* Last qorel_version_parse result as "a.b.c.d" ("2.5.-1.-1" for 2.5; shared), "" after failure. */
QOREL_API const char *qorel_version_normalized(void);
/* -1, 0 or 1 ("2.5" vs "2.5.0" is -1); -2 when either is NULL or invalid. */
QOREL_API int qorel_version_compare(const char *a, const char *b);

/* ---- Rendering and nodes ----------------------------------------------
 * A render flattens a page into nodes, depth first in document order: a
 * section node (kind "section") for each Setting (only those with visible
 * items while qorel_set_clean_empty is on), then each visible item (kind
 * "item"), followed by the nodes of its sub-page while the depth limit
 * allows. A render that fails leaves no nodes (and no result JSON) but the
 * page title of 1.2; qorel_render_section refused for a NULL section is no
 * render: it keeps the previous nodes and result JSON.
 *
 * Node fields (qorel_node_field), through the shared buffer:
 *   of the node:  "kind" ("section" or "item"), "depth", "parent" (index of
 *                 the item whose sub-page holds it, -1 at the top), "path"
 *                 (item Keys joined by "/"), "verdict" ("True" or absent
 *                 for a shown item), "section" (Key of its Setting),
 *                 "section_text" (its translated text);
 *   of its object: "key", "type", "display", "text" (translated), "default",
 *                 "subtitle", "placeholder" (translated), "icon" (of the
 *                 current platform), "fallback_icon_url", "feature_flag",
 *                 "enabled" (iOS), "url", "handler", "has_group" ("1"/"0"),
 *                 "group_key", "group_text", "group_type", "group_use_grid",
 *                 "values_count";
 *   by member:    "ext.NAME" (member of Extension), "ext.PLATFORM.NAME"
 *                 (member of one platform's extension, PLATFORM folded),
 *                 "am.NAME" (AdvanceMenu), "rs.NAME" (RuntimeSettings).
 * An absent member reads as "" and qorel_node_field_is_null says 1 for it;
 * "kind", "depth", "parent", "path", "has_group" and "values_count" are
 * never absent. Value fields (qorel_node_value_field) take the object and
 * member names above, read on the Values element ("" for a null element). */

/* Renders a page ("key/key" path, NULL or "" for the root); status. */
QOREL_API int qorel_render(const char *template_name, const char *page);
/* Renders only the page's settings whose Key equals section; status. */
QOREL_API int qorel_render_section(const char *template_name, const char *page,
                                   const char *section);
/* Number of nodes of the last render. */
QOREL_API int qorel_node_count(void);
/* Returns: shared buffer. */
/* One field of node index (shared buffer), NULL for a bad index or name. */
QOREL_API const char *qorel_node_field(int index, const char *name);
/* 1 when the field is absent, 0 when present, -1 when not a field or a bad index. */
QOREL_API int qorel_node_field_is_null(int index, const char *name);
/* Number of Values elements of node index; -1 for a bad index. */
QOREL_API int qorel_node_value_count(int index);
/* Returns: shared buffer. */
/* One field of value element value_index of node index (shared buffer), or NULL. */
QOREL_API const char *qorel_node_value_field(int index, int value_index, const char *name);
/* Returns: own text, until its next call, the next render or qorel_cleanup. */
/* The last render as a JSON array, "[]" with no nodes (own text; see TEXTS), NULL no memory. */
QOREL_API const char *qorel_result_json(void);

/* ---- TV settings ------------------------------------------------------ */

/* "handheld", "desktop" or "tv" (any case); 0, 1 unknown, -1 NULL. */
QOREL_API int qorel_set_form_factor(const char *name);
/* Returns: TV buffer. */
/* Current form factor name, "desktop" by default (TV buffer), NULL when no memory. */
QOREL_API const char *qorel_form_factor(void);
/* Column count, 0 or negative for automatic (the default); always 0. */
QOREL_API int qorel_set_tv_columns(int columns);
/* Rows per page, 0 or negative for 10 (the default); always 0. */
QOREL_API int qorel_set_tv_rows(int rows);
/* Safe-area inset, clamped to 0..25, 5 by default (only the layout JSON reads it); always 0. */
QOREL_API int qorel_set_tv_safe_inset(int inset);

/* ---- Focus list -------------------------------------------------------
 * The items of a rendered page's own level (depth 0), in its sections,
 * laid out in a grid of rows. An item is left out when its extension for the
 * current platform has a Focusable other than true (ASCII case folded, white
 * space trimmed; absent or empty keeps it) or its Type ends in "PreProcess".
 * The default item is the first with DefaultFocus true, else the first.
 * Automatic columns are 1, or on a page whose group has UseGrid true its iOS
 * SuggestColumnCount when that is 1 to 32, else 5. A successful render by
 * the host discards the list, as do the column and row setters and an
 * accepted form factor.
 *
 * Focus fields (qorel_focus_field); L: shared buffer, T: TV buffer:
 *   L "key", "type", "display", "text", "subtitle", "placeholder",
 *     "handler", "fake_button" (iOS), "enabled" (iOS), "url", "icon"
 *     (current platform): as the node fields of the same name;
 *   T "index" (its render node), "focus_index", "path", "section" (Key),
 *     "section_index", "sections" (count), "row", "col", "cols", "rows",
 *     "page" (row / rows), "grid" ("1" when cols >= 2), "has_group",
 *     "child_page" (as qorel_focus_child_page), "focused" ("1"/"0"). */

/* Renders the page and builds its focus grid; 0, -1 (NULL name: no render), or render status. */
QOREL_API int qorel_focus_build(const char *template_name, const char *page);
/* Number of focus items (0 while not built). */
QOREL_API int qorel_focus_count(void);
/* Index of the default item, -1 for none. */
QOREL_API int qorel_focus_default(void);
/* Index of the focused item, -1 for none. */
QOREL_API int qorel_focus_index(void);
/* Focuses item index; 0, or 1 when not built or out of range. */
QOREL_API int qorel_focus_set(int index);
/* Column count: the built list's, else the setting (1 when automatic). */
QOREL_API int qorel_tv_columns(void);
/* Effective rows per page. */
QOREL_API int qorel_tv_rows(void);
/* Returns: shared buffer for the fields marked L; TV buffer for the fields marked T. */
/* Field of focus item index (L: shared, T: TV buffer), NULL for a bad index or name. */
QOREL_API const char *qorel_focus_field(int index, const char *name);
/* Returns: TV buffer. */
/* Page path of the item's sub-page (TV buffer; empty when none), NULL for a bad index. */
QOREL_API const char *qorel_focus_child_page(int index);
/* Index of the item with exactly that path, -1 for none. */
QOREL_API int qorel_focus_find(const char *path);
/* Index of the item whose path is this item's path up to its last "/", -1 for none. */
QOREL_API int qorel_focus_parent(int index);

/* ---- Focus movement ---------------------------------------------------
 * Directions (ASCII case folded): "up", "down", "left", "right", "pageup",
 * "pagedown", "first", "last". */

/* Item a move reaches (up down left right pageup pagedown first last), -1 none or unknown. */
QOREL_API int qorel_focus_move(int index, const char *direction);
/* Number of items not reachable from the default focus; -1 no memory. */
QOREL_API int qorel_focus_unreachable_count(void);
/* Returns: TV buffer. */
/* Path of the i-th unreachable item (TV buffer), NULL when out of range. */
QOREL_API const char *qorel_focus_unreachable(int i);

/* ---- Navigation stack -------------------------------------------------
 * Nav fields (qorel_nav_field, TV buffer): for a frame index below the
 * depth "template", "page", "focus_path", "focus_index"; for index equal to
 * the depth "popped_path" and "popped_index", the focus the last
 * qorel_focus_back restored. */

/* Pushes a frame (NULL texts stored empty); the new depth, or -1 no memory. */
QOREL_API int qorel_nav_push(const char *template_name, const char *page, const char *focus_path);
/* Number of frames. */
QOREL_API int qorel_nav_depth(void);
/* Removes every frame and the last restored focus. */
QOREL_API void qorel_nav_clear(void);
/* Returns: TV buffer. */
/* One field of frame index (TV buffer), or NULL. */
QOREL_API const char *qorel_nav_field(int index, const char *name);
/* Returns: TV buffer. */
/* Bottom frame's template, else the last built one, "" before any (TV buffer); NULL no memory. */
QOREL_API const char *qorel_focus_root(void);
/* Enters item index's sub-page; 0, 1 none to enter, -1 not built or bad index, or build status. */
QOREL_API int qorel_focus_enter(int index);
/* Goes back a page restoring focus; 0, 1 empty stack, -1, or build status (the frame goes). */
QOREL_API int qorel_focus_back(void);
/* Same as qorel_focus_back. */
QOREL_API int qorel_nav_back(void);
/* Returns: own text, until its next call, a discarded focus list (a successful render, a
 * focus build, a column, row or form-factor setting) or qorel_cleanup. */
/* The focus state as JSON (own text; form name via the TV buffer), NULL while not built. */
QOREL_API const char *qorel_focus_json(void);

/* ---- Actions and key maps ---------------------------------------------
 * Action fields (qorel_action_field, TV buffer): "name", "legacy",
 * "direction", "family", "description". Key families (ASCII case folded):
 * "keyboard" and "xbox" (Windows virtual keys: names or numbers),
 * "androidtv" (names or numbers), "siri" (names), "cec" (numbers); numbers
 * are decimal or 0x hexadecimal. */

/* Number of catalogue actions (41). */
QOREL_API int qorel_action_count(void);
/* Index of the action of that name (ASCII case folded), -1 for none. */
QOREL_API int qorel_action_find(const char *name);
/* Returns: TV buffer. */
/* "name", "legacy", "direction", "family" or "description" of action index (TV buffer), or NULL. */
QOREL_API const char *qorel_action_field(int index, const char *field);
/* Returns: static. */
/* Action of a Windows virtual-key code (static), or NULL. */
QOREL_API const char *qorel_action_from_virtual_key(int code);
/* Returns: static. */
/* Action of an Android key code (static), or NULL. */
QOREL_API const char *qorel_action_from_android_keycode(int code);
/* Returns: static. */
/* Action of a Linux input key code (static), or NULL. */
QOREL_API const char *qorel_action_from_linux_keycode(int code);
/* Returns: static. */
/* Action of an HDMI-CEC user-control code (static), or NULL. */
QOREL_API const char *qorel_action_from_cec(int code);
/* Returns: static. */
/* Action of a key name or number within a family (static), or NULL. */
QOREL_API const char *qorel_action_from_key(const char *family, const char *key);
/* Returns: static for the families but "cec"; TV buffer for "cec". */
/* Key of a family for an action (static; TV buffer for "cec"), or NULL. */
QOREL_API const char *qorel_action_key_name(const char *family, const char *action);
/* Applies an action to the focus; a QOREL_APPLY_ result (-1 for an unknown action). */
QOREL_API int qorel_focus_apply(const char *action);
/* Returns: own text, until its next call, a discarded focus list (a successful render, a
 * focus build, a column, row or form-factor setting) or qorel_cleanup. */
/* The grid layout as JSON (own text), NULL when no memory. */
QOREL_API const char *qorel_tv_layout_json(void);
/* Returns: own text, until its next call, a discarded focus list (a successful render, a
 * focus build, a column, row or form-factor setting) or qorel_cleanup. */
/* The action catalogue as JSON (own text), NULL when no memory. */
QOREL_API const char *qorel_action_json(void);

/* ======================================================================== *
 * Added in 1.2 (symbol version QOREL_1.2). Everything below is opt-in: a
 * host that calls none of it sees the 1.1 behaviour above unchanged.
 * ======================================================================== */

/* ---- Release ----------------------------------------------------------
 * The release of the library loaded, which may be newer than the header a
 * host was built with; it touches no state, so it may be called at any
 * time, as qorel_version may. A test build against an older yyjson, which
 * cannot be installed, adds a note: "1.2.0+yyjson-0.10-test-standin". */

/* Returns: static. */
/* The release, "MAJOR.MINOR.PATCH" as the QOREL_VERSION_ macros give it, "1.2.0" (static). */
QOREL_API const char *qorel_library_version(void);

/* ---- Memory budget ----------------------------------------------------
 * The library counts every heap block it holds (usable sizes; yyjson's and
 * zlib's blocks included). With a limit set, an allocation that would pass it
 * fails exactly as when the heap has no memory, with the same statuses and
 * texts. A load refused while reading, inflating or parsing the bundle (where
 * its memory goes) keeps the previous bundle; one refused while storing the
 * entries keeps those stored so far, as any allocation failure does. The
 * limit is a process setting: qorel_init and qorel_cleanup leave it. The held
 * bytes may pass the limit by one heap block's rounding (4 KiB on systems with
 * 4 KiB pages). */

/* Sets the limit in bytes, 0 for none (the default); always 0. */
QOREL_API int qorel_set_memory_limit(uint64_t bytes);
/* The limit in bytes, 0 for none. */
QOREL_API uint64_t qorel_memory_limit(void);
/* Bytes the library holds now. */
QOREL_API uint64_t qorel_memory_used(void);
/* The most bytes held since the start or the last qorel_memory_reset_peak. */
QOREL_API uint64_t qorel_memory_peak(void);
/* Sets the peak to the bytes held now, to measure one step. */
QOREL_API void qorel_memory_reset_peak(void);

/* ---- Explaining a render ----------------------------------------------
 * Opt-in: while explain is on, each render also keeps the items the
 * visibility rules hid (those of sections left out as empty included, not
 * those inside a hidden item's sub-page) with the rule that decided. The
 * render's nodes, warnings and JSON are the same either way. The list lives
 * as long as the render's nodes; qorel_init and qorel_cleanup turn
 * explaining off. Fields of a hidden item: "path", "depth",
 * "parent" and "section" as for nodes; "at" (the node index it would have
 * had), "dropped" ("1" when its section was left out as empty),
 * "section_text", "section_index" (the section's place in its page's
 * Settings), "verdict"; "rule" (ios-enabled, enabled, plat,
 * plat-edition, min-version, max-version, global-flag, runtime-flag),
 * "member" (e.g. tvOS.MinVersion), "value" (that member's text) and
 * "reason" (e.g. tvOS.MinVersion 2.4 > version 2.3); any other name is read
 * from the item as qorel_node_value_field reads a value (the object and
 * member fields, so not "kind"). */

/* Non-zero keeps the hidden items of later renders, 0 (the default) stops; always 0. */
QOREL_API int qorel_set_explain(int on);
/* Number of items the last render hid (0 unless explain was on for it). */
QOREL_API int qorel_hidden_count(void);
/* Returns: shared buffer. */
/* A field of hidden item index (shared buffer); NULL for a bad index or name, or no memory. */
QOREL_API const char *qorel_hidden_field(int index, const char *name);

/* ---- Page title -------------------------------------------------------
 * The heading of the page the last successful render showed: its group's
 * text, translated as an item's "text" is (the Key through the strings
 * table, else DisplayName, else the Key). */

/* Returns: shared buffer. */
/* Title of the last rendered page (shared buffer); NULL when there is none, or no memory. */
QOREL_API const char *qorel_page_title(void);

/* ---- Template schemas --------------------------------------------------
 * JSON Schema (draft 2020-12) documents of the formats the library reads,
 * made from the parser's own tables: "template" (object kinds as $defs, each
 * with its member names in "properties"), "strings" (strings.json) and
 * "ffqo" (ffqo.json). Member names match ignoring ASCII case, which
 * "patternProperties" spells out beside the canonical "properties"; a page
 * may carry "$schema". A name
 * that is none of the three gives NULL with "unknown schema ...", lack of
 * memory NULL with "out of memory". */

/* Returns: own text, until its next call or qorel_cleanup. */
/* The schema named which (text kept until the next call); NULL with the last error set. */
QOREL_API const char *qorel_schema_json(const char *which);

/* ---- Warning ids -------------------------------------------------------
 * Each warning has a stable id besides its text, which may be reworded, so
 * that a host can tell warnings apart: "invalid-json", "trailing-data",
 * "runtime-value-not-scalar", "member-not-scalar", "member-not-object",
 * "member-not-array", "element-not-object", "too-deep", "metadata-ignored",
 * "null-setting", "null-item", "hidden-page", "strings-invalid". */

/* Returns: static. */
/* Id of warning index, as qorel_warning counts them (static), NULL when out of range. */
QOREL_API const char *qorel_warning_id(int index);

/* ---- Platforms ----------------------------------------------------------
 * The platforms qorel_set_platform takes, in the library's order; the first
 * is the default. */

/* Returns: static. */
/* Name of platform index, "UWP" for 0 (static), NULL past the last. */
QOREL_API const char *qorel_platform_name(int index);

/* ---- Deep links -------------------------------------------------------
 * Opens a page with one item focused as if the user had entered each page
 * on the way from the template's root: the navigation stack then holds one
 * frame per parent, each restoring focus on the item that leads down, and
 * replaces the stack that was there. Pages and the item are named by their
 * keys ("audio/output" and "volume"): a page by the first item of its key
 * with a sub-page, as a render finds it, and the item by the first visible,
 * focusable item of its key. The link is checked first: when a page is not
 * opened by a focusable, visible item (an empty key opens none) or the item
 * is not one, the result is 1 and nothing changes; -1 for a NULL or empty
 * template name, one that does not parse, or no memory (the shown focus
 * list, its render and the stack are then put back as they were). The texts
 * are copied first. Every failure writes the last error. */

/* Opens page ("" root) focusing item ("" default); 0, 1 not found (nothing changed), -1. */
QOREL_API int qorel_focus_open(const char *template_name, const char *page, const char *item);

/* ---- Focus that survives changes ----------------------------------------
 * After the host changes the context under a shown page (a flag, the
 * language, a new bundle), qorel_focus_rebuild builds the page again and
 * keeps the stack and the focus on the same item, or on its nearest
 * surviving neighbour in list order (the next, else the previous, else the
 * default). A page that no longer exists is left for its parent. With the
 * fallback on, the frames entered from then on remember their page's order,
 * so that going back to an item that is gone focuses its neighbour too.
 * qorel_focus_rebuild gives 1 when no page was ever built or none on the
 * stack builds, -1 when memory runs out, else the status of the build; each
 * failure writes the last error. */

/* Turns the neighbour fallback of going back on (1) or off (0, the default); always 0. */
QOREL_API int qorel_set_focus_fallback(int on);
/* Rebuilds the shown page keeping stack and focus; 0, 1 nothing to rebuild, -1 no memory. */
QOREL_API int qorel_focus_rebuild(void);

/* ---- Right to left ----------------------------------------------------
 * "rtl" mirrors left and right in the grid; "auto" derives it from the
 * current language: a script subtag decides when there is one (Arab, Hebr,
 * Thaa, Syrc, Nkoo, Adlm, Rohg are right to left), else the primary subtag
 * (ar, arc, ckb, dv, fa, he, iw, ji, ks, mzn, nqo, pnb, ps, sd, syr, ug, ur,
 * yi). A script subtag is four ASCII letters: "ar-1996" goes by "ar". Up,
 * down, page and first/last moves are unchanged. The 1.1 views keep their
 * texts; the _dir views are the same objects with "dir" first. Each failure
 * (a non-zero status or NULL) writes the last error. */

/* Sets "ltr" (the default), "rtl" or "auto"; 0, 1 unknown mode, -1 NULL. */
QOREL_API int qorel_set_tv_direction(const char *mode);
/* Returns: TV buffer. */
/* The direction in effect, "ltr" or "rtl" (TV buffer), NULL when no memory. */
QOREL_API const char *qorel_tv_direction(void);
/* Returns: own text, until its next call or qorel_cleanup. */
/* qorel_focus_json with "dir" first (own text; replaces that view's text too), or NULL. */
QOREL_API const char *qorel_focus_json_dir(void);
/* Returns: own text, until its next call or qorel_cleanup. */
/* qorel_tv_layout_json with "dir" first (own text; replaces that view's text too), or NULL. */
QOREL_API const char *qorel_tv_layout_json_dir(void);

/* ---- Spoken labels ------------------------------------------------------
 * Texts for a screen reader, in the current language, parts joined by the
 * separator: for an item, the section's text when focus came from another
 * section (or from nowhere), the item's text, its state (a switch's on/off
 * from its default value, a list's chosen value's text), its role and its
 * position in the section ("Wi-Fi, on, switch, 1 of 3"); for the page, its
 * text and its number of sections with items ("Network, 3 sections"). The
 * words are the strings-table keys qorel.role.button, .switch, .list, .link,
 * .subpage, qorel.state.on, .off, qorel.position ("{index} of {count}"),
 * qorel.page.section ("1 section"), qorel.page.sections ("{count}
 * sections") and qorel.separator (", "), in English when absent. A NULL
 * writes the last error. */

/* Returns: TV buffer. */
/* Label of item index, focus coming from item from (-1 none; TV buffer), or NULL. */
QOREL_API const char *qorel_focus_speech(int index, int from);
/* Returns: TV buffer. */
/* Announcement of the built page (TV buffer), NULL when none is built or no memory. */
QOREL_API const char *qorel_page_announcement(void);

/* ---- Search -----------------------------------------------------------
 * Finds the focusable items with a key on every page reachable from the
 * root of one template (or of every template for NULL) whose displayed text,
 * key or keywords (the strings-table text of "<key>.keywords") contain the
 * query, ignoring case and accents in all of Unicode. Results are ranked:
 * 0 the whole text, 1 the start of a word, 2 anywhere; in page order within
 * a rank. Each result is a deep link that qorel_focus_open opens on that
 * very item: where a key repeats on a page, only the item a link by the key
 * reaches is a result, and pages no page path reaches are left out: under a
 * key with "/", or under a key whose first item with a sub-page (the one a
 * page path names) is hidden or not focusable.
 * Nothing shown changes; the results, each field a text of its own, live
 * until the next search or qorel_cleanup / qorel_init. The texts are copied
 * first. A -1 or a NULL writes the last error; a search of every template
 * that skips one that does not parse leaves it. */

/* Searches; the number of results, -1 NULL query, unknown or broken template, no memory. */
QOREL_API int qorel_search(const char *template_name, const char *query);
/* Returns: own text, until the next qorel_search, qorel_cleanup or qorel_init. */
/* Field of result index: template, page, item, text, section, rank (own text), or NULL. */
QOREL_API const char *qorel_search_field(int index, const char *name);

#ifdef __cplusplus
}
#endif

#endif /* QOREL_H */
