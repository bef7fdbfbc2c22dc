using System;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using QorelSharp;

namespace QorelSharp.Tests
{
    [TestFixture]
    public class FailureTests : WithBundle
    {
        const string Unchanged = "no template named sentinel.json";

        static TestCaseData Case(string name, Func<Status> call, Status status, string error) =>
            new TestCaseData(call, status, error).SetName(name);

        // Expected status and last-error text; Unchanged means the call must not write it.
        static IEnumerable<TestCaseData> Statuses()
        {
            yield return Case("LoadNullBytes", () => QorelNative.LoadBundleBytes(null), Status.Failed, "empty buffer");
            yield return Case("LoadNoBytes", () => QorelNative.LoadBundleBytes(new byte[0]), Status.Failed, "empty buffer");
            yield return Case("LoadArray", () => QorelNative.LoadBundleBytes(Encoding.UTF8.GetBytes("[1]")),
                              Status.NotFound, "bundle root is not a JSON object");
            yield return Case("LoadNullPath", () => QorelNative.LoadBundleFile(null), Status.Failed, "path is NULL");
            yield return Case("LoadMissingFile", () => QorelNative.LoadBundleFile("/nonexistent/b.json"),
                              Status.NotFound, "cannot open /nonexistent/b.json");
            yield return Case("AddNullName", () => QorelNative.AddTemplate(null, "{}"), Status.Failed,
                              "name and json are required");
            yield return Case("AddNullJson", () => QorelNative.AddTemplate("a.json", null), Status.Failed,
                              "name and json are required");
            yield return Case("RenderUnknown", () => QorelNative.Render("missing.json", null), Status.NotFound,
                              "no template named missing.json");
            yield return Case("RenderNull", () => QorelNative.Render(null, "audio"), Status.NotFound,
                              "no template named (null)");
            yield return Case("RenderUnknownPage", () => QorelNative.Render("settings.json", "nowhere"),
                              Status.NotFound, "page 'nowhere' not found in settings.json");
            yield return Case("RenderNullSection", () => QorelNative.RenderSection("settings.json", null, null),
                              Status.Failed, "section is NULL");
            yield return Case("RenderBroken", () => QorelNative.Render("broken.json", null), Status.Failed,
                              "broken.json is not a SetttingsGroup template (invalid JSON)");
            yield return Case("ParseBroken", () => QorelNative.ParseTemplate("broken.json"), Status.Failed,
                              "broken.json is not a SetttingsGroup template (invalid JSON)");
            yield return Case("PlatformNull", () => QorelNative.SetPlatform(null), Status.Failed, "platform is NULL");
            yield return Case("PlatformCase", () => QorelNative.SetPlatform("ios"), Status.NotFound,
                              "unknown platform 'ios' (UWP|iOS|tvOS|Droid|SkiaMacOS)");
            yield return Case("LanguageEmpty", () => QorelNative.SetLanguage(""), Status.Failed, "language is empty");
            yield return Case("LanguageNull", () => QorelNative.SetLanguage(null), Status.Failed, "language is empty");
            yield return Case("FlagNull", () => QorelNative.SetFlag(null, "1"), Status.Failed, "flag key is NULL");
            yield return Case("GlobalFlagNull", () => QorelNative.SetGlobalFlag(null, true), Status.Failed,
                              "flag name is NULL");
            yield return Case("FocusBuildNull", () => QorelNative.FocusBuild(null, null), Status.Failed, Unchanged);
            yield return Case("FocusBuildUnknown", () => QorelNative.FocusBuild("missing.json", null),
                              Status.NotFound, "no template named missing.json");
            yield return Case("FormFactorNull", () => QorelNative.SetFormFactor(null), Status.Failed, Unchanged);
            yield return Case("FormFactorUnknown", () => QorelNative.SetFormFactor("watch"), Status.NotFound, Unchanged);
            yield return Case("FocusSetUnbuilt", () => QorelNative.FocusSet(0), Status.NotFound, Unchanged);
            yield return Case("EnterUnbuilt", () => QorelNative.FocusEnter(0), Status.Failed, Unchanged);
            yield return Case("BackAtRoot", () => QorelNative.FocusBack(), Status.NotFound, Unchanged);
        }

        [TestCaseSource("Statuses")]
        public void BadInputGivesTheDocumentedStatus(Func<Status> call, Status status, string error)
        {
            QorelNative.Render("sentinel.json", null);
            Assert.AreEqual(status, call());
            Assert.AreEqual(error, QorelNative.LastError());
        }

        static IEnumerable<TestCaseData> Absent()
        {
            yield return new TestCaseData((Func<string>)(() => QorelNative.EntryText(null))).SetName("EntryTextNull");
            yield return new TestCaseData((Func<string>)(() => QorelNative.EntryText("missing.json"))).SetName("EntryTextMissing");
            yield return new TestCaseData((Func<string>)(() => QorelNative.EntryName(-1))).SetName("EntryNameNegative");
            yield return new TestCaseData((Func<string>)(() => QorelNative.Warning(0))).SetName("WarningNone");
            yield return new TestCaseData((Func<string>)(() => QorelNative.NodeField(0, "key"))).SetName("NodeFieldUnrendered");
            yield return new TestCaseData((Func<string>)(() => QorelNative.FocusField(0, "key"))).SetName("FocusFieldUnbuilt");
            yield return new TestCaseData((Func<string>)(() => QorelNative.FocusJson())).SetName("FocusJsonUnbuilt");
            yield return new TestCaseData((Func<string>)(() => QorelNative.ActionFromVirtualKey(0))).SetName("VirtualKeyZero");
            yield return new TestCaseData((Func<string>)(() => QorelNative.ActionKeyName(null, "confirm"))).SetName("KeyNameNullFamily");
            yield return new TestCaseData((Func<string>)(() => QorelNative.NavField(0, "template"))).SetName("NavFieldEmptyStack");
        }

        [TestCaseSource("Absent")]
        public void NullResultsComeBackAsNull(Func<string> call)
        {
            Assert.IsNull(call());
        }

        [TestCase(null, ApplyResult.Failed)]
        [TestCase("warp", ApplyResult.Failed)]
        [TestCase("play", ApplyResult.NotHandled)]
        [TestCase("BACK", ApplyResult.AtRoot)]
        public void ApplyAnswersWithoutAFocusList(string action, ApplyResult result)
        {
            Assert.AreEqual(result, QorelNative.FocusApply(action));
        }

        [Test]
        public void TheIdiomaticLayerThrowsWithTheLastError()
        {
            var e = Assert.Throws<QorelException>(() => Qorel.Render("missing.json", "audio"));
            Assert.AreEqual(Status.NotFound, e.Status);
            Assert.AreEqual("no template named missing.json", e.LastError);
            StringAssert.Contains("no template named missing.json", e.Message);

            e = Assert.Throws<QorelException>(() => Qorel.LoadBundle(null));
            Assert.AreEqual(Status.Failed, e.Status);
            Assert.AreEqual("empty buffer", e.LastError);

            e = Assert.Throws<QorelException>(() => Qorel.SetPlatform("ios"));
            Assert.AreEqual(Status.NotFound, e.Status);
            Assert.Throws<ArgumentNullException>(() => Focus.Build(null));
            Assert.Throws<ArgumentException>(() => Focus.Apply("warp"));
            // A rejected bundle leaves the loaded one in place.
            Assert.AreEqual(3, Qorel.Templates.Count);
        }

        [Test]
        public void AMemoryLimitRefusesALoadAndKeepsTheBundle()
        {
            var before = Qorel.Templates;
            try
            {
                Qorel.MemoryLimit = 1;
                Assert.AreEqual(1UL, Qorel.MemoryLimit);
                var e = Assert.Throws<QorelException>(() => Qorel.LoadBundleFile(Paths.Bundle));
                Assert.AreEqual(Status.Failed, e.Status);
                Assert.AreEqual("out of memory", e.LastError);
                Qorel.MemoryLimit = 0;
                CollectionAssert.AreEqual(before, Qorel.Templates);
                Qorel.MemoryLimit = 1;
                Qorel.Reset(); // the limit is the host's: a reset leaves it
                Assert.AreEqual(1UL, Qorel.MemoryLimit);
            }
            finally
            {
                Qorel.MemoryLimit = 0;
            }
            Qorel.ResetMemoryPeak();
            Assert.AreEqual(Qorel.MemoryUsed, Qorel.MemoryPeak);
            Qorel.LoadBundleFile(Paths.Bundle);
            Assert.Greater(Qorel.MemoryPeak, Qorel.MemoryUsed);
        }

        [Test]
        public void AnswersThatAreNotFailuresDoNotThrow()
        {
            Assert.IsFalse(Qorel.SetLanguage("fr"));
            Assert.IsFalse(Qorel.SetFlag("never", null));
            Assert.IsTrue(Qorel.SetFlag("Beta", "On"));
            Assert.IsTrue(QorelNative.HasFeatureFlag("Beta:On"));
        }
    }
}
