package qorel;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertTrue;
import static org.junit.Assert.fail;
import static org.junit.Assume.assumeTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.Test;

public class RenderTest extends WithBundle {
  @Test
  public void listsTheBundle() {
    assertEquals(Arrays.asList("strings.json", "settings.json", "broken.json"), Qorel.templates());
    assertEquals(Arrays.asList("en", "de", "ja"), Qorel.languages());
    // Each text is a copy: the next call reuses the library's buffer.
    String first = QorelNative.entryName(0);
    QorelNative.entryName(1);
    assertEquals("strings.json", first);
  }

  @Test
  public void renderReadsEveryNodeOfThePage() {
    List<Node> nodes = Qorel.render("settings.json", "audio");
    assertEquals("the group's Key, untranslated", "audio_page", Qorel.pageTitle());
    List<List<Object>> rows = new ArrayList<>();
    for (Node n : nodes) {
      rows.add(Arrays.asList(n.kind(), n.key(), n.path(), n.depth(), n.parent(), n.text(),
          n.section()));
    }
    assertEquals(Arrays.asList(
        Arrays.asList(NodeKind.SECTION, "output", "", 0, -1, "Output", "output"),
        Arrays.asList(NodeKind.ITEM, "volume", "volume", 0, -1, "Volume", "output"),
        Arrays.asList(NodeKind.ITEM, "device", "device", 0, -1, "Gerät ✓", "output")), rows);
    Node volume = nodes.get(1);
    assertEquals("Slider", volume.type());
    assertEquals("80", volume.defaultValue());
    assertNull("absent DisplayName", volume.display());
    assertFalse(volume.hasGroup());
    List<String> values = new ArrayList<>();
    for (NodeValue v : nodes.get(2).values()) values.add(v.key() + "|" + v.text());
    assertEquals(Arrays.asList("hdmi|HDMI", "spdif|S/PDIF"), values);
  }

  @Test
  public void rootRenderExpandsSubPagesInPlace() {
    List<Node> nodes = Qorel.render("settings.json");
    List<String> rows = new ArrayList<>();
    for (Node n : nodes) rows.add(n.path() + "|" + n.depth() + "|" + n.parent());
    assertEquals(Arrays.asList("|0|-1", "audio|0|-1", "audio|1|1", "audio/volume|1|1",
        "audio/device|1|1", "video|0|-1", "video|1|5", "video/hdr|1|5", "about|0|-1"), rows);
    assertTrue(nodes.get(1).hasGroup());
  }

  @Test
  public void resultJsonDescribesTheLastRender() {
    Qorel.render("settings.json", "audio");
    assertEquals("[{\"kind\":\"section\",\"depth\":0,\"parent\":-1,\"key\":\"output\","
        + "\"display\":\"Output\",\"text\":\"Output\",\"section\":\"output\"},"
        + "{\"kind\":\"item\",\"depth\":0,\"parent\":-1,\"key\":\"volume\",\"type\":\"Slider\","
        + "\"text\":\"Volume\",\"default\":\"80\",\"section\":\"output\",\"path\":\"volume\"},"
        + "{\"kind\":\"item\",\"depth\":0,\"parent\":-1,\"key\":\"device\",\"type\":\"List\","
        + "\"display\":\"Gerät ✓\",\"text\":\"Gerät ✓\",\"section\":\"output\","
        + "\"path\":\"device\",\"values\":[{\"key\":\"hdmi\",\"display\":\"HDMI\","
        + "\"text\":\"HDMI\"},{\"key\":\"spdif\",\"display\":\"S/PDIF\",\"text\":\"S/PDIF\"}]}]",
        Qorel.resultJson());
  }

  @Test
  public void textsFollowTheLanguage() {
    Object[][] cases = {
      {"de", true, "audio", "Ton"},
      {"de", true, "volume", "Lautstärke 🔊"},
      {"de", true, "about", "Über"},
      {"ja", true, "audio", "音声"},
      {"ja", true, "video", "Video"},
      {"fr", false, "audio", "Audio"},
    };
    for (Object[] c : cases) {
      String label = c[0] + " " + c[2];
      assertEquals(label, c[1], Qorel.setLanguage((String) c[0]));
      assertEquals(label, c[0], Qorel.language());
      Node node = null;
      for (Node n : Qorel.render("settings.json")) {
        if (c[2].equals(n.key())) node = n;
      }
      assertArrayEquals(label, ((String) c[3]).getBytes(StandardCharsets.UTF_8),
          node.text().getBytes(StandardCharsets.UTF_8));
    }
  }

  @Test
  public void warningsOfABrokenTemplateAreReadable() {
    Qorel.addTemplate("holes.json",
        "{\"Settings\":[null,{\"Key\":\"s\",\"Items\":[{\"Key\":\"a\"}]}]}");
    Qorel.render("holes.json");
    assertEquals(1, Qorel.warnings().size());
    assertTrue(Qorel.warnings().get(0), Qorel.warnings().get(0).contains("Settings[0] is null"));
    assertEquals(Arrays.asList("null-setting"), Qorel.warningIds());
    assertEquals(Arrays.asList("UWP", "iOS", "tvOS", "Droid", "SkiaMacOS"), Qorel.platforms());
  }

  @Test
  public void theSampleBundleRendersAlikeFromFileAndFromCompressedBytes() throws Exception {
    Path sample = path("qorel.root").resolve("examples").resolve("sample.bundle.json");
    assumeTrue(Files.exists(sample));
    Qorel.loadBundleFile(sample.toString());
    Map<String, String> json = new HashMap<>();
    for (String page : Qorel.templates()) {
      if (page.equals("strings.json") || page.equals("ffqo.json")) continue;
      List<Node> nodes = Qorel.render(page);
      Matcher m = Pattern.compile("\\{\"kind\":").matcher(Qorel.resultJson());
      int objects = 0;
      while (m.find()) objects++;
      assertEquals(page, nodes.size(), objects);
      json.put(page, Qorel.resultJson());
    }
    assertFalse(json.isEmpty());
    Qorel.loadBundle(Files.readAllBytes(sample.resolveSibling("sample.bundle.zlib")));
    for (Map.Entry<String, String> e : json.entrySet()) {
      Qorel.render(e.getKey());
      assertEquals(e.getKey(), e.getValue(), Qorel.resultJson());
    }
  }

  @Test
  public void explainingListsTheHiddenItemsWithTheirRule() {
    Qorel.addTemplate("why.json", "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"a\"},"
        + "{\"Key\":\"b\",\"Extension\":{\"tvOS\":{\"MinVersion\":\"2.4\"}}}]}]}");
    Qorel.setPlatform("tvOS");
    Qorel.setAppVersion("2.3");
    Qorel.render("why.json");
    assertTrue("off by default", Qorel.hidden().isEmpty());
    String plain = Qorel.resultJson();
    Qorel.setExplain(true);
    assertEquals(2, Qorel.render("why.json").size());
    assertEquals(plain, Qorel.resultJson());
    List<HiddenItem> hidden = Qorel.hidden();
    assertEquals(1, hidden.size());
    HiddenItem b = hidden.get(0);
    assertEquals(Arrays.asList("b", "b", 2, "min-version", "tvOS.MinVersion", "2.4",
        "tvOS.MinVersion 2.4 > version 2.3"),
        Arrays.asList(b.key(), b.path(), b.at(), b.rule(), b.member(), b.value(), b.reason()));
  }

  @Test
  public void schemaNamesTheMembersOfEachKind() {
    assertTrue(Qorel.schema("template").contains("\"MinVersion\""));
    assertTrue(Qorel.schema("strings").contains("draft/2020-12"));
    try {
      Qorel.schema("nothing");
      fail("no exception");
    } catch (QorelException e) {
      assertTrue(e.lastError(), e.lastError().startsWith("unknown schema"));
    }
  }
}
