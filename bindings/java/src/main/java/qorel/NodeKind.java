package qorel;

/** What a render node stands for. */
public enum NodeKind {
  /** A section (a Setting) of a page. */
  SECTION,
  /** An item of a section. */
  ITEM
}
