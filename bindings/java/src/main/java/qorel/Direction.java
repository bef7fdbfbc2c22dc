package qorel;

import java.util.Locale;

/** Focus movements. */
public enum Direction {
  UP,
  DOWN,
  LEFT,
  RIGHT,
  PAGE_UP,
  PAGE_DOWN,
  FIRST,
  LAST;

  /** The library's name of the direction ("up", "pagedown", ...). */
  public String libraryName() {
    return name().replace("_", "").toLowerCase(Locale.ROOT);
  }
}
