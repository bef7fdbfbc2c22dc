package qorel;

import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;

/**
 * An item that a render hid, with the rule that decided, read right after the render (explaining
 * must be on for it: {@link Qorel#setExplain}).
 */
public final class HiddenItem extends FieldSet {
  static final String[] NAMES = {
    "path", "depth", "parent", "at", "dropped", "section", "section_text", "section_index",
    "verdict", "rule", "member", "value", "reason", "key", "type", "display", "text", "default",
    "has_group",
  };

  private HiddenItem(LinkedHashMap<String, String> fields) {
    super(fields);
  }

  /** Item keys from the rendered page down to this item, joined by "/". */
  public String path() {
    return field("path");
  }

  public int depth() {
    return number("depth");
  }

  /** Index of the item node whose sub-page holds this item; -1 on the page. */
  public int parent() {
    return number("parent");
  }

  /** The node index the item would have had. */
  public int at() {
    return number("at");
  }

  /** True when its whole section was left out as empty. */
  public boolean dropped() {
    return "1".equals(field("dropped"));
  }

  public String section() {
    return field("section");
  }

  public String key() {
    return field("key");
  }

  /** The translated display text. */
  public String text() {
    return field("text");
  }

  /**
   * The deciding step: "ios-enabled", "enabled", "plat", "plat-edition", "min-version",
   * "max-version", "global-flag" or "runtime-flag".
   */
  public String rule() {
    return field("rule");
  }

  /** The member that step read, e.g. "tvOS.MinVersion". */
  public String member() {
    return field("member");
  }

  /** That member's text. */
  public String value() {
    return field("value");
  }

  /** The reason in words, e.g. "tvOS.MinVersion 2.4 &gt; version 2.3". */
  public String reason() {
    return field("reason");
  }

  /** Reads every hidden item of the last render; the caller holds the QorelNative lock. */
  static List<HiddenItem> readAll() {
    int count = QorelNative.hiddenCount();
    List<HiddenItem> items = new ArrayList<>(count);
    for (int i = 0; i < count; i++) {
      LinkedHashMap<String, String> fields = new LinkedHashMap<>();
      for (String name : NAMES) fields.put(name, QorelNative.hiddenField(i, name));
      items.add(new HiddenItem(fields));
    }
    return Collections.unmodifiableList(items);
  }
}
