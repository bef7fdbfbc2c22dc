package qorel;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.List;
import java.util.function.UnaryOperator;
import org.junit.Test;

/**
 * Texts outside ASCII, including characters beyond the Basic Multilingual Plane (where JNI's
 * modified UTF-8 differs from UTF-8), cross the boundary in both directions through each of the
 * library's text buffers.
 */
public class TextTest extends WithBundle {
  private static final String TEXT = "Grüße, 音声 and 🎵 — ça va? \\ \" \t";

  @Test
  public void nonAsciiTextsRoundTripByteForByte() {
    Object[][] cases = {
      {"entry text", (UnaryOperator<String>) t -> {
        QorelNative.addTemplate("entry.json", t);
        return QorelNative.entryText("entry.json");
      }},
      {"entry name", (UnaryOperator<String>) t -> {
        QorelNative.addTemplate(t, "{}");
        return QorelNative.entryName(QorelNative.entryCount() - 1);
      }},
      {"untranslated key", (UnaryOperator<String>) QorelNative::translate},
      {"language", (UnaryOperator<String>) t -> {
        QorelNative.setLanguage(t);
        return QorelNative.language();
      }},
      {"nav frame", (UnaryOperator<String>) t -> {
        QorelNative.navPush(t, "page", "focus");
        return QorelNative.navField(0, "template");
      }},
      {"last error", (UnaryOperator<String>) t -> {
        QorelNative.render(t, null);
        return QorelNative.lastError().substring("no template named ".length());
      }},
    };
    for (Object[] c : cases) {
      loadBundle();
      @SuppressWarnings("unchecked")
      UnaryOperator<String> roundTrip = (UnaryOperator<String>) c[1];
      String back = roundTrip.apply(TEXT);
      assertArrayEquals((String) c[0], TEXT.getBytes(StandardCharsets.UTF_8),
          (back == null ? "" : back).getBytes(StandardCharsets.UTF_8));
    }
  }

  @Test
  public void nonAsciiTemplateTextsReachNodesAndJson() {
    String json = "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"k\",\"DisplayName\":\""
        + "Grüße 音声 🎵\"}]}]}";
    Qorel.addTemplate("ünï.json", json);
    assertEquals(json, QorelNative.entryText("ünï.json"));
    List<Node> nodes = Qorel.render("ünï.json");
    assertEquals("Grüße 音声 🎵", nodes.get(1).text());
    assertTrue(Qorel.resultJson().contains("\"display\":\"Grüße 音声 🎵\""));
  }

  @Test
  public void aBundleFromMemoryKeepsItsUtf8() {
    byte[] bundle = ("{\"ключ.json\":\"{\\\"Settings\\\":[{\\\"Key\\\":\\\"s\\\",\\\"Items\\\":"
        + "[{\\\"Key\\\":\\\"🎵\\\"}]}]}\"}").getBytes(StandardCharsets.UTF_8);
    Qorel.loadBundle(bundle);
    assertEquals(Arrays.asList("ключ.json"), Qorel.templates());
    assertEquals("🎵", Qorel.render("ключ.json").get(1).key());
  }
}
