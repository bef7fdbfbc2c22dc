using System;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using QorelSharp;

namespace QorelSharp.Tests
{
    // Texts outside ASCII, including characters beyond the Basic Multilingual Plane, cross
    // the boundary in both directions through each of the library's text buffers.
    [TestFixture]
    public class TextTests : WithBundle
    {
        const string Text = "Grüße, 音声 and 🎵 — ça va? \\ \" \t";

        static IEnumerable<TestCaseData> RoundTrips()
        {
            yield return new TestCaseData((Func<string, string>)(t => {
                QorelNative.AddTemplate("entry.json", t);
                return QorelNative.EntryText("entry.json");
            })).SetName("EntryText");
            yield return new TestCaseData((Func<string, string>)(t => {
                QorelNative.AddTemplate(t, "{}");
                return QorelNative.EntryName(QorelNative.EntryCount() - 1);
            })).SetName("EntryName");
            yield return new TestCaseData((Func<string, string>)(t => QorelNative.Translate(t)))
                .SetName("UntranslatedKey");
            yield return new TestCaseData((Func<string, string>)(t => {
                QorelNative.SetLanguage(t);
                return QorelNative.Language();
            })).SetName("Language");
            yield return new TestCaseData((Func<string, string>)(t => {
                QorelNative.NavPush(t, "page", "focus");
                return QorelNative.NavField(0, "template");
            })).SetName("NavFrame");
            yield return new TestCaseData((Func<string, string>)(t => {
                QorelNative.Render(t, null);
                return QorelNative.LastError().Substring("no template named ".Length);
            })).SetName("LastError");
        }

        [TestCaseSource("RoundTrips")]
        public void NonAsciiTextsRoundTripByteForByte(Func<string, string> roundTrip)
        {
            string back = roundTrip(Text);
            Assert.AreEqual(Encoding.UTF8.GetBytes(Text), Encoding.UTF8.GetBytes(back ?? ""));
        }

        [Test]
        public void NonAsciiTemplateTextsReachNodesAndJson()
        {
            string json = "{\"Settings\":[{\"Key\":\"s\",\"Items\":[{\"Key\":\"k\",\"DisplayName\":\"" +
                          "Grüße 音声 🎵\"}]}]}";
            Qorel.AddTemplate("ünï.json", json);
            Assert.AreEqual(json, QorelNative.EntryText("ünï.json"));
            var nodes = Qorel.Render("ünï.json");
            Assert.AreEqual("Grüße 音声 🎵", nodes[1].Text);
            StringAssert.Contains("\"display\":\"Grüße 音声 🎵\"", Qorel.ResultJson);
        }

        [Test]
        public void ABundleFromMemoryKeepsItsUtf8()
        {
            byte[] bundle = Encoding.UTF8.GetBytes(
                "{\"ключ.json\":\"{\\\"Settings\\\":[{\\\"Key\\\":\\\"s\\\",\\\"Items\\\":" +
                "[{\\\"Key\\\":\\\"🎵\\\"}]}]}\"}");
            Qorel.LoadBundle(bundle);
            CollectionAssert.AreEqual(new[] { "ключ.json" }, Qorel.Templates);
            Assert.AreEqual("🎵", Qorel.Render("ключ.json")[1].Key);
        }
    }
}
