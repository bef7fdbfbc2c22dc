/* The one table of node, value and focus fields (fields.def): enums and rows
 * for node access, the result JSON and the TV focus fields. */
#ifndef QOREL_FIELDS_H
#define QOREL_FIELDS_H

#include "../model/model.h"

namespace qorel {

/* Which functions know a field. */
typedef enum FieldScope { QS_NODE, QS_OBJ, QS_OBJ_TV, QS_TV } FieldScope;

/* Where a field is read from. */
typedef enum FieldSource {
  QC_NODE,    /* the render node itself */
  QC_SECTION, /* the node's Setting */
  QC_SELF,
  QC_EXT,
  QC_EXT_CURRENT, /* the Extension section of the current platform */
  QC_EXT_IOS,
  QC_AM,
  QC_GROUP,
  QC_SUBTITLE,
  QC_PLACEHOLDER,
  QC_FOCUS, /* the focus item and list */
  QC_COUNT
} FieldSource;

/* How a field is derived. */
typedef enum FieldRule {
  QR_SCALAR,       /* the member of the source */
  QR_TEXT,         /* the translatable text of the source */
  QR_HANDLER,      /* DefaultValue of native handlers, else the AdvanceMenu's code */
  QR_HAS_GROUP,    /* "1" or "0" */
  QR_VALUES_COUNT, /* decimal */
  QR_KIND,
  QR_DEPTH,
  QR_PARENT,
  QR_PATH,
  QR_VERDICT,
  QR_TV_NODE,
  QR_TV_FOCUS_INDEX,
  QR_TV_PATH,
  QR_TV_SECTION,
  QR_TV_SECTION_INDEX,
  QR_TV_SECTIONS,
  QR_TV_ROW,
  QR_TV_COL,
  QR_TV_COLS,
  QR_TV_ROWS,
  QR_TV_PAGE,
  QR_TV_GRID,
  QR_TV_HAS_GROUP,
  QR_TV_CHILD_PAGE,
  QR_TV_FOCUSED
} FieldRule;

/* Which buffer a field returns through, and whether it can be absent. */
typedef enum FieldRet { QT_PLAIN, QT_SLICE, QT_TV } FieldRet;

typedef enum FieldId {
#define QF(id, name, scope, source, rule, member, ret) QF_##id,
#include "fields.def"
#undef QF
  QF_COUNT
} FieldId;

typedef struct FieldDef {
  const char *name;
  uint8_t len; /* strlen of name */
  uint8_t scope, source, rule;
  const char *member;
  uint8_t ret;
} FieldDef;

extern const FieldDef QFIELDS[QF_COUNT];

/* Every field of a scope group, in table order: node access (QS_NODE, QS_OBJ,
 * QS_OBJ_TV), value access (QS_OBJ, QS_OBJ_TV), focus (QS_OBJ_TV, QS_TV). */
int field_in_node(const FieldDef *f);
int field_in_value(const FieldDef *f);
int field_in_focus(const FieldDef *f);
/* The field of name (len bytes) among the rows that in() admits, or NULL. */
const FieldDef *field_named(const char *name, size_t len, int (*in)(const FieldDef *));

/* The objects a model-read field can come from and the object's own members
 * that several fields read, each looked up once, when first needed. */
typedef struct FieldSources {
  const ModelObject *obj[QC_COUNT];
  StrSlice own[4]; /* Key, DisplayName, Type, DefaultValue */
  uint32_t have;   /* bit per source, then per own member */
} FieldSources;

/* Starts the sources of object o; section is the node's Setting (NULL for a value). */
void field_sources(FieldSources *s, const ModelObject *o, const ModelObject *section);
/* The object a source names (QC_SELF ... QC_PLACEHOLDER), or NULL. */
const ModelObject *field_source(FieldSources *s, int source);
/* Value of a model-read slice field (QR_SCALAR, QR_TEXT, QR_HANDLER). */
StrSlice field_slice(FieldSources *s, const FieldDef *f);

}  // namespace qorel

#endif /* QOREL_FIELDS_H */
