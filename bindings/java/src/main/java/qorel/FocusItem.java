package qorel;

import java.util.LinkedHashMap;

/** One focus item of the built page, read completely when asked for. */
public final class FocusItem extends FieldSet {
  static final String[] NAMES = FieldNames.FOCUS;

  private FocusItem(LinkedHashMap<String, String> fields) {
    super(fields);
  }

  /** Position in the focus list. */
  public int index() {
    return number("focus_index");
  }

  /** Index of the render node, for QorelNative.nodeField. */
  public int node() {
    return number("index");
  }

  public String key() {
    return field("key");
  }

  /** The translated display text. */
  public String text() {
    return field("text");
  }

  public String path() {
    return field("path");
  }

  /** Key of the item's section. */
  public String section() {
    return field("section");
  }

  public int row() {
    return number("row");
  }

  public int column() {
    return number("col");
  }

  public boolean hasGroup() {
    return "1".equals(field("has_group"));
  }

  /** Page path of the item's sub-page; empty when none. */
  public String childPage() {
    return field("child_page");
  }

  public boolean focused() {
    return "1".equals(field("focused"));
  }

  static FocusItem read(int index) {
    LinkedHashMap<String, String> fields = new LinkedHashMap<>();
    for (String name : NAMES) fields.put(name, QorelNative.focusField(index, name));
    return new FocusItem(fields);
  }
}
