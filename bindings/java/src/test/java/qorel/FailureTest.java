package qorel;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.function.Supplier;
import org.junit.Test;

public class FailureTest extends WithBundle {
  private static final String UNCHANGED = "no template named sentinel.json";

  private static final class Case {
    final String name;
    final Supplier<Status> call;
    final Status status;
    final String error;

    Case(String name, Supplier<Status> call, Status status, String error) {
      this.name = name;
      this.call = call;
      this.status = status;
      this.error = error;
    }
  }

  /** Expected status and last-error text; UNCHANGED means the call must not write it. */
  private static final Case[] STATUSES = {
    new Case("load null bytes", () -> QorelNative.loadBundleBytes(null), Status.FAILED,
        "empty buffer"),
    new Case("load no bytes", () -> QorelNative.loadBundleBytes(new byte[0]), Status.FAILED,
        "empty buffer"),
    new Case("load array",
        () -> QorelNative.loadBundleBytes("[1]".getBytes(StandardCharsets.UTF_8)),
        Status.NOT_FOUND, "bundle root is not a JSON object"),
    new Case("load null path", () -> QorelNative.loadBundleFile(null), Status.FAILED,
        "path is NULL"),
    new Case("load missing file", () -> QorelNative.loadBundleFile("/nonexistent/b.json"),
        Status.NOT_FOUND, "cannot open /nonexistent/b.json"),
    new Case("add null name", () -> QorelNative.addTemplate(null, "{}"), Status.FAILED,
        "name and json are required"),
    new Case("add null json", () -> QorelNative.addTemplate("a.json", null), Status.FAILED,
        "name and json are required"),
    new Case("render unknown", () -> QorelNative.render("missing.json", null), Status.NOT_FOUND,
        "no template named missing.json"),
    new Case("render null", () -> QorelNative.render(null, "audio"), Status.NOT_FOUND,
        "no template named (null)"),
    new Case("render unknown page", () -> QorelNative.render("settings.json", "nowhere"),
        Status.NOT_FOUND, "page 'nowhere' not found in settings.json"),
    new Case("render null section", () -> QorelNative.renderSection("settings.json", null, null),
        Status.FAILED, "section is NULL"),
    new Case("render broken", () -> QorelNative.render("broken.json", null), Status.FAILED,
        "broken.json is not a SetttingsGroup template (invalid JSON)"),
    new Case("parse broken", () -> QorelNative.parseTemplate("broken.json"), Status.FAILED,
        "broken.json is not a SetttingsGroup template (invalid JSON)"),
    new Case("platform null", () -> QorelNative.setPlatform(null), Status.FAILED,
        "platform is NULL"),
    new Case("platform case", () -> QorelNative.setPlatform("ios"), Status.NOT_FOUND,
        "unknown platform 'ios' (UWP|iOS|tvOS|Droid|SkiaMacOS)"),
    new Case("language empty", () -> QorelNative.setLanguage(""), Status.FAILED,
        "language is empty"),
    new Case("language null", () -> QorelNative.setLanguage(null), Status.FAILED,
        "language is empty"),
    new Case("flag null", () -> QorelNative.setFlag(null, "1"), Status.FAILED,
        "flag key is NULL"),
    new Case("global flag null", () -> QorelNative.setGlobalFlag(null, true), Status.FAILED,
        "flag name is NULL"),
    new Case("focus build null", () -> QorelNative.focusBuild(null, null), Status.FAILED,
        UNCHANGED),
    new Case("focus build unknown", () -> QorelNative.focusBuild("missing.json", null),
        Status.NOT_FOUND, "no template named missing.json"),
    new Case("form factor null", () -> QorelNative.setFormFactor(null), Status.FAILED, UNCHANGED),
    new Case("form factor unknown", () -> QorelNative.setFormFactor("watch"), Status.NOT_FOUND,
        UNCHANGED),
    new Case("focus set unbuilt", () -> QorelNative.focusSet(0), Status.NOT_FOUND, UNCHANGED),
    new Case("enter unbuilt", () -> QorelNative.focusEnter(0), Status.FAILED, UNCHANGED),
    new Case("back at root", QorelNative::focusBack, Status.NOT_FOUND, UNCHANGED),
  };

  @Test
  public void badInputGivesTheDocumentedStatus() {
    for (Case c : STATUSES) {
      loadBundle();
      QorelNative.render("sentinel.json", null);
      assertEquals(c.name, c.status, c.call.get());
      assertEquals(c.name, c.error, QorelNative.lastError());
    }
  }

  @Test
  public void nullResultsComeBackAsNull() {
    Object[][] cases = {
      {"entry text null", (Supplier<String>) () -> QorelNative.entryText(null)},
      {"entry text missing", (Supplier<String>) () -> QorelNative.entryText("missing.json")},
      {"entry name negative", (Supplier<String>) () -> QorelNative.entryName(-1)},
      {"warning none", (Supplier<String>) () -> QorelNative.warning(0)},
      {"node field unrendered", (Supplier<String>) () -> QorelNative.nodeField(0, "key")},
      {"focus field unbuilt", (Supplier<String>) () -> QorelNative.focusField(0, "key")},
      {"focus json unbuilt", (Supplier<String>) QorelNative::focusJson},
      {"virtual key zero", (Supplier<String>) () -> QorelNative.actionFromVirtualKey(0)},
      {"key name null family", (Supplier<String>) () -> QorelNative.actionKeyName(null, "confirm")},
      {"nav field empty stack", (Supplier<String>) () -> QorelNative.navField(0, "template")},
    };
    for (Object[] c : cases) {
      @SuppressWarnings("unchecked")
      Supplier<String> call = (Supplier<String>) c[1];
      assertNull((String) c[0], call.get());
    }
  }

  @Test
  public void applyAnswersWithoutAFocusList() {
    Object[][] cases = {
      {null, ApplyResult.FAILED},
      {"warp", ApplyResult.FAILED},
      {"play", ApplyResult.NOT_HANDLED},
      {"BACK", ApplyResult.AT_ROOT},
    };
    for (Object[] c : cases) assertEquals((String) c[0], c[1], QorelNative.focusApply((String) c[0]));
  }

  @Test
  public void theIdiomaticLayerThrowsWithTheLastError() {
    QorelException e =
        assertThrows(QorelException.class, () -> Qorel.render("missing.json", "audio"));
    assertEquals(Status.NOT_FOUND, e.status());
    assertEquals("no template named missing.json", e.lastError());
    assertTrue(e.getMessage(), e.getMessage().contains("no template named missing.json"));

    e = assertThrows(QorelException.class, () -> Qorel.loadBundle(null));
    assertEquals(Status.FAILED, e.status());
    assertEquals("empty buffer", e.lastError());

    e = assertThrows(QorelException.class, () -> Qorel.setPlatform("ios"));
    assertEquals(Status.NOT_FOUND, e.status());
    assertThrows(NullPointerException.class, () -> Focus.build(null));
    assertThrows(IllegalArgumentException.class, () -> Focus.apply("warp"));
    // A rejected bundle leaves the loaded one in place.
    assertEquals(3, Qorel.templates().size());
  }

  @Test
  public void aMemoryLimitRefusesALoadAndKeepsTheBundle() {
    java.util.List<String> before = Qorel.templates();
    String bundle = path("qorel.bundle").toString();
    try {
      Qorel.setMemoryLimit(1);
      assertEquals(1, Qorel.memoryLimit());
      QorelException e = assertThrows(QorelException.class, () -> Qorel.loadBundleFile(bundle));
      assertEquals(Status.FAILED, e.status());
      assertEquals("out of memory", e.lastError());
      Qorel.setMemoryLimit(0);
      assertEquals(before, Qorel.templates());
      Qorel.setMemoryLimit(1);
      Qorel.reset(); // the limit is the host's: a reset leaves it
      assertEquals(1, Qorel.memoryLimit());
    } finally {
      Qorel.setMemoryLimit(0);
    }
    Qorel.resetMemoryPeak();
    assertEquals(Qorel.memoryUsed(), Qorel.memoryPeak());
    Qorel.loadBundleFile(bundle);
    assertTrue(Qorel.memoryPeak() > Qorel.memoryUsed());
  }

  @Test
  public void answersThatAreNotFailuresDoNotThrow() {
    assertFalse(Qorel.setLanguage("fr"));
    assertFalse(Qorel.setFlag("never", null));
    assertTrue(Qorel.setFlag("Beta", "On"));
    assertTrue(QorelNative.hasFeatureFlag("Beta:On"));
  }
}
