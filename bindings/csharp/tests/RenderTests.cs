using System.IO;
using System.Linq;
using System.Text;
using System.Text.RegularExpressions;
using NUnit.Framework;
using QorelSharp;

namespace QorelSharp.Tests
{
    [TestFixture]
    public class RenderTests : WithBundle
    {
        [Test]
        public void ListsTheBundle()
        {
            CollectionAssert.AreEqual(new[] { "strings.json", "settings.json", "broken.json" },
                                      Qorel.Templates);
            CollectionAssert.AreEqual(new[] { "en", "de", "ja" }, Qorel.Languages);
            // Each text is a copy: the next call reuses the library's buffer.
            string first = QorelNative.EntryName(0);
            QorelNative.EntryName(1);
            Assert.AreEqual("strings.json", first);
        }

        [Test]
        public void RenderReadsEveryNodeOfThePage()
        {
            var nodes = Qorel.Render("settings.json", "audio");
            Assert.AreEqual("audio_page", Qorel.PageTitle, "the group's Key, untranslated");
            var rows = nodes.Select(n => new object[] { n.Kind, n.Key, n.Path, n.Depth, n.Parent,
                                                        n.Text, n.Section });
            CollectionAssert.AreEqual(new[] {
                new object[] { NodeKind.Section, "output", "", 0, -1, "Output", "output" },
                new object[] { NodeKind.Item, "volume", "volume", 0, -1, "Volume", "output" },
                new object[] { NodeKind.Item, "device", "device", 0, -1, "Gerät ✓", "output" },
            }, rows.ToArray());
            var volume = nodes[1];
            Assert.AreEqual("Slider", volume.Type);
            Assert.AreEqual("80", volume.Default);
            Assert.IsNull(volume.Display, "absent DisplayName");
            Assert.IsFalse(volume.HasGroup);
            CollectionAssert.AreEqual(new[] { "hdmi|HDMI", "spdif|S/PDIF" },
                                      nodes[2].Values.Select(v => v.Key + "|" + v.Text));
        }

        [Test]
        public void RootRenderExpandsSubPagesInPlace()
        {
            var nodes = Qorel.Render("settings.json");
            CollectionAssert.AreEqual(
                new[] { "|0|-1", "audio|0|-1", "audio|1|1", "audio/volume|1|1", "audio/device|1|1",
                        "video|0|-1", "video|1|5", "video/hdr|1|5", "about|0|-1" },
                nodes.Select(n => n.Path + "|" + n.Depth + "|" + n.Parent));
            Assert.IsTrue(nodes[1].HasGroup);
        }

        [Test]
        public void ResultJsonDescribesTheLastRender()
        {
            Qorel.Render("settings.json", "audio");
            Assert.AreEqual(
                "[{\"kind\":\"section\",\"depth\":0,\"parent\":-1,\"key\":\"output\"," +
                "\"display\":\"Output\",\"text\":\"Output\",\"section\":\"output\"}," +
                "{\"kind\":\"item\",\"depth\":0,\"parent\":-1,\"key\":\"volume\",\"type\":\"Slider\"," +
                "\"text\":\"Volume\",\"default\":\"80\",\"section\":\"output\",\"path\":\"volume\"}," +
                "{\"kind\":\"item\",\"depth\":0,\"parent\":-1,\"key\":\"device\",\"type\":\"List\"," +
                "\"display\":\"Gerät ✓\",\"text\":\"Gerät ✓\",\"section\":\"output\"," +
                "\"path\":\"device\",\"values\":[{\"key\":\"hdmi\",\"display\":\"HDMI\"," +
                "\"text\":\"HDMI\"},{\"key\":\"spdif\",\"display\":\"S/PDIF\",\"text\":\"S/PDIF\"}]}]",
                Qorel.ResultJson);
        }

        [TestCase("de", true, "audio", "Ton")]
        [TestCase("de", true, "volume", "Lautstärke 🔊")]
        [TestCase("de", true, "about", "Über")]
        [TestCase("ja", true, "audio", "音声")]
        [TestCase("ja", true, "video", "Video")]
        [TestCase("fr", false, "audio", "Audio")]
        public void TextsFollowTheLanguage(string language, bool known, string key, string text)
        {
            Assert.AreEqual(known, Qorel.SetLanguage(language));
            Assert.AreEqual(language, Qorel.Language);
            var node = Qorel.Render("settings.json").First(n => n.Key == key);
            Assert.AreEqual(text, node.Text);
            Assert.AreEqual(Encoding.UTF8.GetBytes(text), Encoding.UTF8.GetBytes(node.Text));
        }

        [Test]
        public void WarningsOfABrokenTemplateAreReadable()
        {
            Qorel.AddTemplate("holes.json", "{\"Settings\":[null,{\"Key\":\"s\",\"Items\":[{\"Key\":\"a\"}]}]}");
            Qorel.Render("holes.json");
            Assert.AreEqual(1, Qorel.Warnings.Count);
            StringAssert.Contains("Settings[0] is null", Qorel.Warnings[0]);
            CollectionAssert.AreEqual(new[] { "null-setting" }, Qorel.WarningIds);
            CollectionAssert.AreEqual(new[] { "UWP", "iOS", "tvOS", "Droid", "SkiaMacOS" }, Qorel.Platforms);
        }

        [Test]
        public void TheSampleBundleRendersAlikeFromFileAndFromCompressedBytes()
        {
            if (!File.Exists(Paths.Sample)) Assert.Ignore("no examples/sample.bundle.json");
            Qorel.LoadBundleFile(Paths.Sample);
            var pages = Qorel.Templates.Where(t => t != "strings.json" && t != "ffqo.json").ToList();
            Assert.IsNotEmpty(pages);
            var json = pages.ToDictionary(p => p, p => {
                var nodes = Qorel.Render(p);
                Assert.AreEqual(nodes.Count, Regex.Matches(Qorel.ResultJson, "\\{\"kind\":").Count, p);
                return Qorel.ResultJson;
            });
            Qorel.LoadBundle(File.ReadAllBytes(Path.ChangeExtension(Paths.Sample, ".zlib")));
            foreach (var p in pages)
            {
                Qorel.Render(p);
                Assert.AreEqual(json[p], Qorel.ResultJson, p);
            }
        }

        [Test]
        public void ExplainingListsTheHiddenItemsWithTheirRule()
        {
            Qorel.AddTemplate("why.json", "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"a\"}," +
                "{\"Key\":\"b\",\"Extension\":{\"tvOS\":{\"MinVersion\":\"2.4\"}}}]}]}");
            Qorel.SetPlatform("tvOS");
            Qorel.SetAppVersion("2.3");
            Qorel.Render("why.json");
            Assert.IsEmpty(Qorel.Hidden, "off by default");
            string plain = Qorel.ResultJson;
            Qorel.SetExplain(true);
            Assert.AreEqual(2, Qorel.Render("why.json").Count);
            Assert.AreEqual(plain, Qorel.ResultJson);
            var b = Qorel.Hidden.Single();
            Assert.AreEqual(new object[] { "b", "b", 2, "min-version", "tvOS.MinVersion", "2.4",
                                           "tvOS.MinVersion 2.4 > version 2.3" },
                            new object[] { b.Key, b.Path, b.At, b.Rule, b.Member, b.Value, b.Reason });
        }

        [Test]
        public void SchemaNamesTheMembersOfEachKind()
        {
            StringAssert.Contains("\"MinVersion\"", Qorel.Schema("template"));
            StringAssert.Contains("draft/2020-12", Qorel.Schema("strings"));
            var e = Assert.Throws<QorelException>(() => Qorel.Schema("nothing"));
            StringAssert.StartsWith("unknown schema", e.LastError);
        }
    }
}
