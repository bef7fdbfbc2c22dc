package qorel;

import java.util.LinkedHashMap;

/**
 * One element of an item's Values list. The library cannot tell an absent value field from an
 * empty one: both read as "".
 */
public final class NodeValue extends FieldSet {
  static final String[] NAMES = FieldNames.VALUE;

  private NodeValue(LinkedHashMap<String, String> fields) {
    super(fields);
  }

  public String key() {
    return field("key");
  }

  public String type() {
    return field("type");
  }

  public String display() {
    return field("display");
  }

  /** The translated display text. */
  public String text() {
    return field("text");
  }

  public String defaultValue() {
    return field("default");
  }

  public String icon() {
    return field("icon");
  }

  static NodeValue read(int node, int index) {
    LinkedHashMap<String, String> fields = new LinkedHashMap<>();
    for (String name : NAMES) fields.put(name, QorelNative.nodeValueField(node, index, name));
    return new NodeValue(fields);
  }
}
