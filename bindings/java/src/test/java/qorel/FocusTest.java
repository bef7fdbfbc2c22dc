package qorel;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.Test;

public class FocusTest extends WithBundle {
  private static List<String> keys() {
    List<String> keys = new ArrayList<>();
    for (FocusItem item : Focus.items()) keys.add(item.key());
    return keys;
  }

  @Test
  public void buildMoveEnterBackRoundTrip() {
    Focus.build("settings.json");
    assertEquals(Arrays.asList("audio", "video", "about"), keys());
    assertEquals(0, Focus.index());
    assertTrue(Focus.move(Direction.DOWN));
    assertEquals("video", Focus.current().key());
    assertEquals("video", Focus.current().childPage());

    assertEquals(ApplyResult.HANDLED, Focus.apply("confirm"));
    assertEquals(1, Focus.depth());
    assertEquals(Arrays.asList("hdr"), keys());
    assertEquals("video", QorelNative.navField(0, "focus_path"));

    assertEquals(ApplyResult.HANDLED, Focus.apply("back"));
    assertEquals(0, Focus.depth());
    assertEquals("the entered item is focused again", 1, Focus.index());
    assertEquals(ApplyResult.AT_ROOT, Focus.apply("back"));
  }

  @Test
  public void enterAndBackHelpers() {
    Focus.build("settings.json");
    assertTrue(Focus.enter());
    assertEquals("volume", Focus.current().key());
    assertEquals("Volume", Focus.current().text());
    assertTrue(Focus.back());
    assertEquals("audio", Focus.current().key());
    assertFalse("already at the root page", Focus.back());
    Focus.setIndex(2);
    assertFalse("about has no sub-page", Focus.enter());
    assertEquals(ApplyResult.ACTIVATE, Focus.apply("confirm"));
    assertThrows(IndexOutOfBoundsException.class, () -> Focus.setIndex(3));
  }

  @Test
  public void moveFollowsTheGrid() {
    Object[][] cases = {
      {0, Direction.DOWN, true, 1},
      {2, Direction.DOWN, false, 2},
      {0, Direction.UP, false, 0},
      {0, Direction.LAST, true, 2},
      {2, Direction.PAGE_UP, true, 0},
      {1, Direction.RIGHT, false, 1},
    };
    Focus.build("settings.json");
    for (Object[] c : cases) {
      String label = c[0] + " " + c[1];
      Focus.setIndex((Integer) c[0]);
      assertEquals(label, c[2], Focus.move((Direction) c[1]));
      assertEquals(label, c[3], Focus.index());
    }
  }

  @Test
  public void keysBecomeActions() {
    Focus.build("settings.json");
    String action = Focus.actionForKey("keyboard", "Down");
    assertEquals("nav_down", action);
    assertEquals(ApplyResult.HANDLED, Focus.apply(action));
    assertEquals(1, Focus.index());
    assertEquals("nav_up", QorelNative.actionFromVirtualKey(38));
    assertEquals("0x41", QorelNative.actionKeyName("cec", "volume_up"));
    assertEquals("HotkeyAction_action_unlock_screen_exit_full_screen",
        QorelNative.actionField(QorelNative.actionFind("BACK"), "legacy"));
  }

  @Test
  public void jsonViews() {
    assertNull("nothing built yet", Focus.json());
    Focus.build("settings.json");
    Focus.move(Direction.DOWN);
    assertEquals("{\"form\":\"desktop\",\"columns\":1,\"rows\":10,\"default\":0,\"current\":1,"
        + "\"sections\":[{\"key\":\"general\",\"cols\":1,\"items\":3,\"first\":0}],"
        + "\"nodes\":[{\"path\":\"audio\",\"row\":0,\"col\":0,\"section\":0},"
        + "{\"path\":\"video\",\"row\":1,\"col\":0,\"section\":0},"
        + "{\"path\":\"about\",\"row\":2,\"col\":0,\"section\":0}]}", Focus.json());
    QorelNative.setTvSafeInset(40);
    assertEquals("{\"form\":\"desktop\",\"columns\":1,\"rows\":10,\"safe_inset\":25,\"sections\":"
        + "[{\"key\":\"general\",\"cols\":1,\"rows\":10,\"items\":3,\"pages\":1,\"first\":0}]}",
        Focus.layoutJson());
    String actions = QorelNative.actionJson();
    assertEquals(4288, actions.getBytes(StandardCharsets.UTF_8).length);
    assertTrue(actions.startsWith("{\"actions\":[{\"name\":\"nav_up\",\"legacy\":\"\""));
  }

  @Test
  public void deepLinkSearchAndSpokenLabels() {
    assertTrue(Focus.open("settings.json", "audio", "device"));
    assertEquals("device", Focus.current().key());
    assertEquals(1, Focus.depth());
    assertEquals("audio_page, 1 section", Focus.pageAnnouncement());
    assertFalse(Focus.open("settings.json", "audio", "nope"));
    assertEquals("a refused link changes nothing", "device", Focus.current().key());
    assertTrue(Focus.back());
    assertEquals("audio", Focus.current().key());

    List<SearchResult> hits = Focus.search(null, "GERAT");
    assertEquals(1, hits.size());
    assertEquals("audio", hits.get(0).page());
    assertEquals("device", hits.get(0).item());
    assertEquals("Ger\u00e4t \u2713", hits.get(0).text());
    assertEquals("Output", hits.get(0).section());
    assertEquals(1, hits.get(0).rank());
    assertTrue(Focus.search("settings.json", "hdr").get(0).open());
    assertEquals("picture, hdr, on, switch, 1 of 1", Focus.speech(Focus.index(), -1));
    assertTrue(Focus.rebuild());
    assertEquals("hdr", Focus.current().key());
  }

  @Test
  public void rightToLeftMirrorsSidewaysMoves() {
    assertEquals("ltr", Focus.textDirection());
    Focus.setTextDirection("rtl");
    assertEquals("rtl", Focus.textDirection());
    Focus.build("settings.json");
    assertTrue(Focus.jsonWithDirection().startsWith("{\"dir\":\"rtl\",\"form\":"));
    assertTrue(Focus.json().startsWith("{\"form\":"));
    assertThrows(IllegalArgumentException.class, () -> Focus.setTextDirection("up"));
  }
}
