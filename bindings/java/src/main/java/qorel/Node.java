package qorel;

import java.util.ArrayList;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;

/**
 * One node of a rendered page, read completely when the page was rendered. Text fields are null
 * when the template does not have them.
 */
public final class Node extends FieldSet {
  // Every node field with a fixed name; "ext.", "am." and "rs." fields are read with
  // QorelNative.nodeField right after the render.
  static final String[] NAMES = FieldNames.NODE;

  private final int index;
  private final List<NodeValue> values;

  private Node(int index, LinkedHashMap<String, String> fields, List<NodeValue> values) {
    super(fields);
    this.index = index;
    this.values = Collections.unmodifiableList(values);
  }

  /** Position in the render result. */
  public int index() {
    return index;
  }

  public NodeKind kind() {
    return "section".equals(field("kind")) ? NodeKind.SECTION : NodeKind.ITEM;
  }

  /** 0 on the rendered page, one more per expanded sub-page. */
  public int depth() {
    return number("depth");
  }

  /** Index of the item whose sub-page holds this node; -1 on the page. */
  public int parent() {
    return number("parent");
  }

  /** Item keys from the rendered page down to this node, joined by "/". */
  public String path() {
    return field("path");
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

  public String subtitle() {
    return field("subtitle");
  }

  public String placeholder() {
    return field("placeholder");
  }

  public String icon() {
    return field("icon");
  }

  public String handler() {
    return field("handler");
  }

  public String url() {
    return field("url");
  }

  /** Key of the section that holds the node. */
  public String section() {
    return field("section");
  }

  public String sectionText() {
    return field("section_text");
  }

  public boolean hasGroup() {
    return "1".equals(field("has_group"));
  }

  /** The elements of the item's Values list. */
  public List<NodeValue> values() {
    return values;
  }

  /** Reads the whole last render; the caller holds the QorelNative lock. */
  static List<Node> readAll() {
    int count = QorelNative.nodeCount();
    List<Node> nodes = new ArrayList<>(count);
    for (int i = 0; i < count; i++) nodes.add(read(i));
    return Collections.unmodifiableList(nodes);
  }

  private static Node read(int index) {
    LinkedHashMap<String, String> fields = new LinkedHashMap<>();
    for (String name : NAMES) {
      String value = QorelNative.nodeField(index, name);
      fields.put(name, QorelNative.nodeFieldIsNull(index, name) == 0 ? value : null);
    }
    List<NodeValue> values = new ArrayList<>();
    int count = QorelNative.nodeValueCount(index);
    for (int v = 0; v < count; v++) values.add(NodeValue.read(index, v));
    return new Node(index, fields, values);
  }
}
