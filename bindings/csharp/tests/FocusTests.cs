using System.Linq;
using NUnit.Framework;
using QorelSharp;

namespace QorelSharp.Tests
{
    [TestFixture]
    public class FocusTests : WithBundle
    {
        static string[] Keys() => Focus.Items.Select(i => i.Key).ToArray();

        [Test]
        public void BuildMoveEnterBackRoundTrip()
        {
            Focus.Build("settings.json");
            CollectionAssert.AreEqual(new[] { "audio", "video", "about" }, Keys());
            Assert.AreEqual(0, Focus.Index);
            Assert.IsTrue(Focus.Move(Direction.Down));
            Assert.AreEqual("video", Focus.Current.Key);
            Assert.AreEqual("video", Focus.Current.ChildPage);

            Assert.AreEqual(ApplyResult.Handled, Focus.Apply("confirm"));
            Assert.AreEqual(1, Focus.Depth);
            CollectionAssert.AreEqual(new[] { "hdr" }, Keys());
            Assert.AreEqual("video", QorelNative.NavField(0, "focus_path"));

            Assert.AreEqual(ApplyResult.Handled, Focus.Apply("back"));
            Assert.AreEqual(0, Focus.Depth);
            Assert.AreEqual(1, Focus.Index, "the entered item is focused again");
            Assert.AreEqual(ApplyResult.AtRoot, Focus.Apply("back"));
        }

        [Test]
        public void EnterAndBackHelpers()
        {
            Focus.Build("settings.json");
            Assert.IsTrue(Focus.Enter());
            Assert.AreEqual("volume", Focus.Current.Key);
            Assert.AreEqual("Volume", Focus.Current.Text);
            Assert.IsTrue(Focus.Back());
            Assert.AreEqual("audio", Focus.Current.Key);
            Assert.IsFalse(Focus.Back(), "already at the root page");
            Focus.Index = 2;
            Assert.IsFalse(Focus.Enter(), "about has no sub-page");
            Assert.AreEqual(ApplyResult.Activate, Focus.Apply("confirm"));
            Assert.Throws<System.ArgumentOutOfRangeException>(() => Focus.Index = 3);
        }

        [TestCase(0, Direction.Down, true, 1)]
        [TestCase(2, Direction.Down, false, 2)]
        [TestCase(0, Direction.Up, false, 0)]
        [TestCase(0, Direction.Last, true, 2)]
        [TestCase(2, Direction.PageUp, true, 0)]
        [TestCase(1, Direction.Right, false, 1)]
        public void MoveFollowsTheGrid(int from, Direction direction, bool moved, int to)
        {
            Focus.Build("settings.json");
            Focus.Index = from;
            Assert.AreEqual(moved, Focus.Move(direction));
            Assert.AreEqual(to, Focus.Index);
        }

        [Test]
        public void KeysBecomeActions()
        {
            Focus.Build("settings.json");
            string action = Focus.ActionForKey("keyboard", "Down");
            Assert.AreEqual("nav_down", action);
            Assert.AreEqual(ApplyResult.Handled, Focus.Apply(action));
            Assert.AreEqual(1, Focus.Index);
            Assert.AreEqual("nav_up", QorelNative.ActionFromVirtualKey(38));
            Assert.AreEqual("0x41", QorelNative.ActionKeyName("cec", "volume_up"));
            Assert.AreEqual("HotkeyAction_action_unlock_screen_exit_full_screen",
                            QorelNative.ActionField(QorelNative.ActionFind("BACK"), "legacy"));
        }

        [Test]
        public void JsonViews()
        {
            Assert.IsNull(Focus.Json, "nothing built yet");
            Focus.Build("settings.json");
            Focus.Move(Direction.Down);
            Assert.AreEqual(
                "{\"form\":\"desktop\",\"columns\":1,\"rows\":10,\"default\":0,\"current\":1," +
                "\"sections\":[{\"key\":\"general\",\"cols\":1,\"items\":3,\"first\":0}]," +
                "\"nodes\":[{\"path\":\"audio\",\"row\":0,\"col\":0,\"section\":0}," +
                "{\"path\":\"video\",\"row\":1,\"col\":0,\"section\":0}," +
                "{\"path\":\"about\",\"row\":2,\"col\":0,\"section\":0}]}",
                Focus.Json);
            QorelNative.SetTvSafeInset(40);
            Assert.AreEqual(
                "{\"form\":\"desktop\",\"columns\":1,\"rows\":10,\"safe_inset\":25,\"sections\":" +
                "[{\"key\":\"general\",\"cols\":1,\"rows\":10,\"items\":3,\"pages\":1,\"first\":0}]}",
                Focus.LayoutJson);
            string actions = QorelNative.ActionJson();
            Assert.AreEqual(4288, System.Text.Encoding.UTF8.GetByteCount(actions));
            StringAssert.StartsWith("{\"actions\":[{\"name\":\"nav_up\",\"legacy\":\"\"", actions);
        }
    
        [Test]
        public void DeepLinkSearchAndSpokenLabels()
        {
            Assert.IsTrue(Focus.Open("settings.json", "audio", "device"));
            Assert.AreEqual("device", Focus.Current.Key);
            Assert.AreEqual(1, Focus.Depth);
            Assert.AreEqual("audio_page, 1 section", Focus.PageAnnouncement);
            Assert.IsFalse(Focus.Open("settings.json", "audio", "nope"));
            Assert.AreEqual("device", Focus.Current.Key, "a refused link changes nothing");
            Assert.IsTrue(Focus.Back());
            Assert.AreEqual("audio", Focus.Current.Key);

            var hits = Focus.Search("GERAT");
            Assert.AreEqual(1, hits.Count);
            Assert.AreEqual("audio", hits[0].Page);
            Assert.AreEqual("device", hits[0].Item);
            Assert.AreEqual("Gerät ✓", hits[0].Text);
            Assert.AreEqual("Output", hits[0].Section);
            Assert.AreEqual(1, hits[0].Rank);
            Assert.IsTrue(Focus.Search("hdr", "settings.json")[0].Open());
            Assert.AreEqual("picture, hdr, on, switch, 1 of 1", Focus.Speech(Focus.Index));
            Assert.IsTrue(Focus.Rebuild());
            Assert.AreEqual("hdr", Focus.Current.Key);
        }

        [Test]
        public void RightToLeftMirrorsSidewaysMoves()
        {
            Assert.AreEqual("ltr", Focus.TextDirection);
            Focus.TextDirection = "rtl";
            Assert.AreEqual("rtl", Focus.TextDirection);
            Focus.Build("settings.json");
            StringAssert.StartsWith("{\"dir\":\"rtl\",\"form\":", Focus.JsonWithDirection);
            StringAssert.StartsWith("{\"form\":", Focus.Json);
            Assert.Throws<System.ArgumentException>(() => Focus.TextDirection = "up");
        }
    }
}
