package qorel;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.function.IntFunction;
import java.util.function.IntSupplier;
import java.util.function.Supplier;

/**
 * The idiomatic entry point: load a bundle, describe the application, render pages. Failures
 * throw {@link QorelException}; everything else of the C interface is in {@link QorelNative}.
 */
public final class Qorel {
  private Qorel() {}

  /** The library's version, "1.1.1". */
  public static String version() {
    return QorelNative.version();
  }

  /**
   * The release of the library loaded, "1.2.0"; the jar's Implementation-Version names the release
   * it was made for.
   */
  public static String libraryVersion() {
    return QorelNative.libraryVersion();
  }

  /** The text of the last failure (kept after later successes). */
  public static String lastError() {
    return QorelNative.lastError();
  }

  /** Forgets bundle, context, flags, render result and TV state. */
  public static void reset() {
    QorelNative.init();
  }

  /** Replaces the store with a bundle: a JSON object of named JSON texts, plain or zlib. */
  public static void loadBundle(byte[] data) {
    run("load bundle", () -> QorelNative.loadBundleBytes(data), false);
  }

  /** Replaces the store with the bundle in a file. */
  public static void loadBundleFile(String path) {
    run("load " + path, () -> QorelNative.loadBundleFile(path), false);
  }

  /** Adds or replaces one entry of the store. */
  public static void addTemplate(String name, String json) {
    run("add " + name, () -> QorelNative.addTemplate(name, json), false);
  }

  /** Parses a template now, so its warnings can be read before rendering. */
  public static void parseTemplate(String name) {
    run("parse " + name, () -> QorelNative.parseTemplate(name), false);
  }

  /**
   * The most bytes the library may hold, 0 for no limit (the default). A call that would need
   * more fails as when memory runs out ("out of memory"); a refused load keeps the bundle loaded
   * before. {@link #reset} leaves the limit.
   */
  public static long memoryLimit() {
    return QorelNative.memoryLimit();
  }

  /** Sets the limit in bytes, 0 for none. */
  public static void setMemoryLimit(long bytes) {
    QorelNative.setMemoryLimit(bytes);
  }

  /** Bytes the library holds now. */
  public static long memoryUsed() {
    return QorelNative.memoryUsed();
  }

  /**
   * The most bytes held since the start or the last {@link #resetMemoryPeak}: load and render
   * real bundles, then choose a limit above it.
   */
  public static long memoryPeak() {
    return QorelNative.memoryPeak();
  }

  /** Starts the peak again from the bytes held now. */
  public static void resetMemoryPeak() {
    QorelNative.memoryResetPeak();
  }

  /** Names of the stored entries that end with ".json". */
  public static List<String> templates() {
    return list(QorelNative::templateCount, QorelNative::templateName);
  }

  /** Warnings of the last load, parse or render. */
  public static List<String> warnings() {
    return list(QorelNative::warningCount, QorelNative::warning);
  }

  /** Stable ids of the warnings, in the order of warnings(). */
  public static List<String> warningIds() {
    return list(QorelNative::warningCount, QorelNative::warningId);
  }

  /** Languages of the bundle's strings table. */
  public static List<String> languages() {
    return list(QorelNative::languageCount, QorelNative::languageName);
  }

  /** The current language ("en" at start). */
  public static String language() {
    return QorelNative.language();
  }

  /**
   * Sets the language; true when the strings table has it (otherwise texts come from the
   * fallback languages).
   */
  public static boolean setLanguage(String language) {
    return run("set language", () -> QorelNative.setLanguage(language), true) == Status.OK;
  }

  /** The text of a translation key, or the key itself. */
  public static String translate(String key) {
    return QorelNative.translate(key);
  }

  /** "UWP", "iOS", "tvOS", "Droid" or "SkiaMacOS". */
  /** The platforms setPlatform takes, the default first. */
  public static List<String> platforms() {
    List<String> out = new ArrayList<>();
    for (String name; (name = QorelNative.platformName(out.size())) != null; ) out.add(name);
    return out;
  }

  public static void setPlatform(String platform) {
    run("set platform", () -> QorelNative.setPlatform(platform), false);
  }

  /** Device name; null clears it. */
  public static void setDevice(String device) {
    run("set device", () -> QorelNative.setDevice(device), false);
  }

  /** Edition name; null clears it. */
  public static void setEdition(String edition) {
    run("set edition", () -> QorelNative.setEdition(edition), false);
  }

  /** Application version text; null clears it. */
  public static void setAppVersion(String version) {
    run("set app version", () -> QorelNative.setAppVersion(version), false);
  }

  /**
   * Sets a runtime flag, or removes it when value is null; false when there was no such flag to
   * remove.
   */
  public static boolean setFlag(String name, String value) {
    return run("set flag", () -> QorelNative.setFlag(name, value), true) == Status.OK;
  }

  /** Renders a page ("key/key" path, null for the root page) and reads all of its nodes. */
  public static List<Node> render(String template, String page) {
    synchronized (QorelNative.class) {
      run("render " + template, () -> QorelNative.render(template, page), false);
      return Node.readAll();
    }
  }

  /** Renders the root page of a template. */
  public static List<Node> render(String template) {
    return render(template, null);
  }

  /** Renders only the page's settings whose Key equals section. */
  public static List<Node> renderSection(String template, String page, String section) {
    synchronized (QorelNative.class) {
      run("render " + template, () -> QorelNative.renderSection(template, page, section), false);
      return Node.readAll();
    }
  }

  /** The last render as a JSON array. */
  public static String resultJson() {
    return QorelNative.resultJson();
  }

  /** The heading of the last rendered page: its group's translated text ("" when none). */
  public static String pageTitle() {
    return QorelNative.pageTitle();
  }

  /**
   * While on, each render also keeps the items the visibility rules hid, read with {@link
   * #hidden}; off by default and after {@link #reset}.
   */
  public static void setExplain(boolean on) {
    run("set explain", () -> QorelNative.setExplain(on), false);
  }

  /**
   * The items the last render hid, each with the rule that decided; empty unless explaining was
   * on for that render.
   */
  public static List<HiddenItem> hidden() {
    synchronized (QorelNative.class) {
      return HiddenItem.readAll();
    }
  }

  /** The JSON Schema (draft 2020-12) of "template", "strings" (strings.json) or "ffqo". */
  public static String schema(String which) {
    synchronized (QorelNative.class) {
      String text = QorelNative.schemaJson(which);
      if (text == null)
        throw new QorelException("schema " + which, Status.FAILED.code(), QorelNative.lastError());
      return text;
    }
  }

  private static List<String> list(IntSupplier count, IntFunction<String> get) {
    synchronized (QorelNative.class) {
      int n = count.getAsInt();
      List<String> list = new ArrayList<>(n);
      for (int i = 0; i < n; i++) list.add(get.apply(i));
      return Collections.unmodifiableList(list);
    }
  }

  /**
   * Runs one call and throws for a failure status, reading the last error before another call
   * can replace it. With allowNotFound, status NOT_FOUND is an answer.
   */
  static Status run(String operation, Supplier<Status> call, boolean allowNotFound) {
    synchronized (QorelNative.class) {
      Status status = call.get();
      if (status == Status.OK || (allowNotFound && status == Status.NOT_FOUND)) return status;
      throw new QorelException(operation, status.code(), QorelNative.lastError());
    }
  }
}
