package qorel;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Objects;

/**
 * TV focus navigation over the page last built: a grid of focus items, moves, remote-control
 * actions and the navigation stack of entered sub-pages.
 */
public final class Focus {
  private Focus() {}

  /** Renders a page and builds its focus grid; the focus goes to the page's default item. */
  public static void build(String template, String page) {
    Objects.requireNonNull(template, "template");
    Qorel.run("build focus of " + template, () -> QorelNative.focusBuild(template, page), false);
  }

  /** Builds the focus grid of a template's root page. */
  public static void build(String template) {
    build(template, null);
  }

  /** Number of focus items (0 while nothing is built). */
  public static int count() {
    return QorelNative.focusCount();
  }

  /** The focused item's index, -1 for none. */
  public static int index() {
    return QorelNative.focusIndex();
  }

  /** Focuses item index; IndexOutOfBoundsException when there is no such item. */
  public static void setIndex(int index) {
    if (QorelNative.focusSet(index) != Status.OK) {
      throw new IndexOutOfBoundsException("no focus item " + index);
    }
  }

  /** Every focus item of the built page. */
  public static List<FocusItem> items() {
    synchronized (QorelNative.class) {
      int n = QorelNative.focusCount();
      List<FocusItem> items = new ArrayList<>(n);
      for (int i = 0; i < n; i++) items.add(FocusItem.read(i));
      return Collections.unmodifiableList(items);
    }
  }

  /** The focused item, null for none. */
  public static FocusItem current() {
    synchronized (QorelNative.class) {
      int i = QorelNative.focusIndex();
      return i < 0 ? null : FocusItem.read(i);
    }
  }

  /** Moves the focus; false when there is no item in that direction. */
  public static boolean move(Direction direction) {
    Objects.requireNonNull(direction, "direction");
    synchronized (QorelNative.class) {
      int from = QorelNative.focusIndex();
      if (from < 0) return false;
      int to = QorelNative.focusMove(from, direction.libraryName());
      return to >= 0 && QorelNative.focusSet(to) == Status.OK;
    }
  }

  /**
   * Feeds a remote-control action ("nav_down", "confirm", "back", ...) to navigation and says
   * what is left for the host to do.
   */
  public static ApplyResult apply(String action) {
    Objects.requireNonNull(action, "action");
    synchronized (QorelNative.class) {
      if (QorelNative.actionFind(action) < 0) {
        throw new IllegalArgumentException("unknown action '" + action + "'");
      }
      ApplyResult result = QorelNative.focusApply(action);
      if (result == ApplyResult.FAILED) {
        throw new QorelException("apply " + action, result.code(), QorelNative.lastError());
      }
      return result;
    }
  }

  /** Enters the focused item's sub-page; false when it has none. */
  public static boolean enter() {
    synchronized (QorelNative.class) {
      int i = QorelNative.focusIndex();
      if (i < 0) return false;
      return Qorel.run("enter", () -> QorelNative.focusEnter(i), true) == Status.OK;
    }
  }

  /** Goes back one page, focusing the item that was entered; false at the root page. */
  public static boolean back() {
    return Qorel.run("back", QorelNative::focusBack, true) == Status.OK;
  }

  /** Number of entered pages on the navigation stack. */
  public static int depth() {
    return QorelNative.navDepth();
  }

  /** The focus state as JSON; null while nothing is built. */
  public static String json() {
    return QorelNative.focusJson();
  }

  /** The grid layout as JSON. */
  public static String layoutJson() {
    return QorelNative.tvLayoutJson();
  }

  /**
   * Opens a page with one item focused (a deep link), with the navigation stack the user would
   * have built on the way; false when the page or the item is not there (nothing changes then).
   * A null page is the root page, a null item the page's default focus.
   */
  public static boolean open(String template, String page, String item) {
    Objects.requireNonNull(template, "template");
    return Qorel.run("open " + template, () -> QorelNative.focusOpen(template, page, item), true)
        == Status.OK;
  }

  /**
   * Builds the shown page again after a context change, keeping the stack and the focus (or its
   * nearest surviving neighbour); false when nothing was built.
   */
  public static boolean rebuild() {
    return Qorel.run("rebuild", QorelNative::focusRebuild, true) == Status.OK;
  }

  /** When on, going back to an item that is gone focuses its nearest neighbour. */
  public static void setNeighbourFallback(boolean on) {
    QorelNative.setFocusFallback(on);
  }

  /** "ltr" or "rtl", the direction in effect. */
  public static String textDirection() {
    return QorelNative.tvDirection();
  }

  /** Sets "ltr", "rtl" or "auto" (from the language); IllegalArgumentException otherwise. */
  public static void setTextDirection(String mode) {
    Objects.requireNonNull(mode, "mode");
    if (QorelNative.setTvDirection(mode) != Status.OK) {
      throw new IllegalArgumentException("unknown direction '" + mode + "'");
    }
  }

  /** The focus state as JSON with "dir" first; null while nothing is built. */
  public static String jsonWithDirection() {
    return QorelNative.focusJsonDir();
  }

  /** The grid layout as JSON with "dir" first. */
  public static String layoutJsonWithDirection() {
    return QorelNative.tvLayoutJsonDir();
  }

  /** What a screen reader says for item index, focus coming from item from (-1: another page). */
  public static String speech(int index, int from) {
    return QorelNative.focusSpeech(index, from);
  }

  /** What a screen reader says for the page entered ("Network, 2 sections"). */
  public static String pageAnnouncement() {
    return QorelNative.pageAnnouncement();
  }

  /**
   * Items on every page reachable from the root of a template (null: all templates) whose text,
   * key or keywords contain the query, ignoring case and accents; best matches first.
   */
  public static List<SearchResult> search(String template, String query) {
    Objects.requireNonNull(query, "query");
    synchronized (QorelNative.class) {
      int n = QorelNative.search(template, query);
      if (n < 0) throw new QorelException("search " + query, n, QorelNative.lastError());
      List<SearchResult> hits = new ArrayList<>(n);
      for (int i = 0; i < n; i++) hits.add(SearchResult.read(i));
      return Collections.unmodifiableList(hits);
    }
  }

  /**
   * The action of a key within a device family ("keyboard", "xbox", "androidtv", "cec",
   * "siri"); null when the key has none.
   */
  public static String actionForKey(String family, String key) {
    return QorelNative.actionFromKey(family, key);
  }
}
