using System;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using NUnit.Framework;
using QorelSharp;

namespace QorelSharp.Tests
{
    [TestFixture]
    public class BindingTests
    {
        static MethodInfo[] Externs() =>
            typeof(QorelNative).GetMethods(BindingFlags.NonPublic | BindingFlags.Static)
                .Where(m => (m.Attributes & MethodAttributes.PinvokeImpl) != 0).ToArray();

        [Test]
        public void EveryHeaderFunctionIsDeclaredAndLinks()
        {
            var header = System.IO.File.ReadAllText(Paths.Header);
            var declared = Regex.Matches(header, @"QOREL_API[^;]*?\b(qorel_\w+)\s*\(")
                               .Cast<Match>().Select(m => m.Groups[1].Value).OrderBy(n => n);
            var externs = Externs();
            CollectionAssert.AreEqual(declared.ToArray(),
                                      externs.Select(m => m.Name).OrderBy(n => n).ToArray());
            // Resolves each entry point in the loaded libqorel now instead of at first use.
            foreach (var m in externs) Marshal.Prelink(m);
        }

        [Test]
        public void StaticTextsComeFromTheLibrary()
        {
            Assert.AreEqual("1.1.1", Qorel.Version);
            var release = typeof(Qorel).Assembly
                              .GetCustomAttributes(typeof(AssemblyInformationalVersionAttribute), false)
                              .Cast<AssemblyInformationalVersionAttribute>()
                              .Single()
                              .InformationalVersion;
            Assert.AreEqual(release, Qorel.LibraryVersion);
            Assert.AreEqual("confirm", QorelNative.ActionFromCec(0));
        }

        [Test]
        public void EveryDeclarationHasAPublicWrapper()
        {
            var wrappers = typeof(QorelNative).GetMethods(BindingFlags.Public | BindingFlags.Static)
                               .Select(m => m.Name.ToLowerInvariant()).ToList();
            foreach (var m in Externs())
                Assert.Contains(m.Name.Substring("qorel_".Length).Replace("_", ""), wrappers,
                                m.Name);
        }
    }
}
