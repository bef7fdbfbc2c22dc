package qorel;

import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.Map;

/** A read-only snapshot of named text fields; null for an absent field. */
public abstract class FieldSet {
  private final Map<String, String> fields;

  FieldSet(LinkedHashMap<String, String> fields) {
    this.fields = Collections.unmodifiableMap(fields);
  }

  /** Every field read, by its library name. */
  public Map<String, String> fields() {
    return fields;
  }

  /** One field by its library name; null when absent or not read. */
  public String field(String name) {
    return fields.get(name);
  }

  int number(String name) {
    try {
      return Integer.parseInt(field(name));
    } catch (NumberFormatException e) {
      return -1;
    }
  }
}
