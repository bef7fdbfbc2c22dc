using System;
using System.IO;
using NUnit.Framework;
using QorelSharp;

namespace QorelSharp.Tests
{
    // Paths come from the environment that scripts/bindings-test.sh sets.
    static class Paths
    {
        internal static string Get(string variable)
        {
            string value = Environment.GetEnvironmentVariable(variable);
            if (string.IsNullOrEmpty(value)) Assert.Fail(variable + " is not set");
            return value;
        }

        internal static string Bundle => Get("QOREL_BUNDLE");
        internal static string Header => Get("QOREL_HEADER");
        internal static string Sample => Path.Combine(Get("QOREL_ROOT"), "examples", "sample.bundle.json");
    }

    // Every test starts from a fresh library state with the test bundle loaded.
    public abstract class WithBundle
    {
        [SetUp]
        public void LoadBundle()
        {
            Qorel.Reset();
            Qorel.LoadBundleFile(Paths.Bundle);
        }
    }
}
