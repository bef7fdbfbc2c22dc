using System;
using System.Collections.Generic;

namespace QorelSharp
{
    /// <summary>The idiomatic entry point: load a bundle, describe the application, render
    /// pages. Failures throw <see cref="QorelException"/>; everything else of the C
    /// interface is in <see cref="QorelNative"/>.</summary>
    public static class Qorel
    {
        /// <summary>The library's version, "1.1.1".</summary>
        public static string Version => QorelNative.Version();

        /// <summary>The release of the library loaded, "1.2.0"; this assembly's
        /// informational version names the release it was made for.</summary>
        public static string LibraryVersion => QorelNative.LibraryVersion();

        /// <summary>The text of the last failure (kept after later successes).</summary>
        public static string LastError => QorelNative.LastError();

        /// <summary>Forgets bundle, context, flags, render result and TV state.</summary>
        public static void Reset() => QorelNative.Init();

        /// <summary>Replaces the store with a bundle: a JSON object of named JSON texts,
        /// plain or zlib-compressed.</summary>
        public static void LoadBundle(byte[] data) =>
            Run("load bundle", () => QorelNative.LoadBundleBytes(data));

        /// <summary>Replaces the store with the bundle in a file.</summary>
        public static void LoadBundleFile(string path) =>
            Run("load " + path, () => QorelNative.LoadBundleFile(path));

        /// <summary>Adds or replaces one entry of the store.</summary>
        public static void AddTemplate(string name, string json) =>
            Run("add " + name, () => QorelNative.AddTemplate(name, json));

        /// <summary>Parses a template now, so its warnings can be read before rendering.</summary>
        public static void ParseTemplate(string name) =>
            Run("parse " + name, () => QorelNative.ParseTemplate(name));

        /// <summary>The most bytes the library may hold, 0 for no limit (the default). A call
        /// that would need more fails as when memory runs out ("out of memory"); a refused
        /// load keeps the bundle loaded before. Reset leaves the limit.</summary>
        public static ulong MemoryLimit
        {
            get => QorelNative.MemoryLimit();
            set => QorelNative.SetMemoryLimit(value);
        }

        /// <summary>Bytes the library holds now.</summary>
        public static ulong MemoryUsed => QorelNative.MemoryUsed();

        /// <summary>The most bytes held since the start or the last ResetMemoryPeak: load
        /// and render real bundles, then choose a limit above it.</summary>
        public static ulong MemoryPeak => QorelNative.MemoryPeak();

        /// <summary>Starts the peak again from the bytes held now.</summary>
        public static void ResetMemoryPeak() => QorelNative.MemoryResetPeak();

        /// <summary>Names of the stored entries that end with ".json".</summary>
        public static IReadOnlyList<string> Templates =>
            List(QorelNative.TemplateCount, QorelNative.TemplateName);

        /// <summary>Warnings of the last load, parse or render.</summary>
        public static IReadOnlyList<string> Warnings =>
            List(QorelNative.WarningCount, QorelNative.Warning);

        /// <summary>Stable ids of the warnings, in the order of Warnings.</summary>
        public static IReadOnlyList<string> WarningIds =>
            List(QorelNative.WarningCount, QorelNative.WarningId);

        /// <summary>Languages of the bundle's strings table.</summary>
        public static IReadOnlyList<string> Languages =>
            List(QorelNative.LanguageCount, QorelNative.LanguageName);

        /// <summary>The current language ("en" at start).</summary>
        public static string Language => QorelNative.Language();

        /// <summary>Sets the language; true when the strings table has it (otherwise texts
        /// come from the fallback languages).</summary>
        public static bool SetLanguage(string language) =>
            Run("set language", () => QorelNative.SetLanguage(language), true) == Status.Ok;

        /// <summary>The text of a translation key, or the key itself.</summary>
        public static string Translate(string key) => QorelNative.Translate(key);

        /// <summary>The platforms SetPlatform takes, the default first.</summary>
        public static IReadOnlyList<string> Platforms
        {
            get
            {
                var list = new List<string>();
                string name;
                while ((name = QorelNative.PlatformName(list.Count)) != null) list.Add(name);
                return list;
            }
        }

        /// <summary>"UWP", "iOS", "tvOS", "Droid" or "SkiaMacOS".</summary>
        public static void SetPlatform(string platform) =>
            Run("set platform", () => QorelNative.SetPlatform(platform));

        /// <summary>Device name; null clears it.</summary>
        public static void SetDevice(string device) =>
            Run("set device", () => QorelNative.SetDevice(device));

        /// <summary>Edition name; null clears it.</summary>
        public static void SetEdition(string edition) =>
            Run("set edition", () => QorelNative.SetEdition(edition));

        /// <summary>Application version text; null clears it.</summary>
        public static void SetAppVersion(string version) =>
            Run("set app version", () => QorelNative.SetAppVersion(version));

        /// <summary>Sets a runtime flag, or removes it when value is null; false when there
        /// was no such flag to remove.</summary>
        public static bool SetFlag(string name, string value) =>
            Run("set flag", () => QorelNative.SetFlag(name, value), true) == Status.Ok;

        /// <summary>Renders a page ("key/key" path, null for the root page) and reads all
        /// of its nodes.</summary>
        public static IReadOnlyList<Node> Render(string template, string page = null)
        {
            lock (QorelNative.Sync)
            {
                Run("render " + template, () => QorelNative.Render(template, page));
                return Node.ReadAll();
            }
        }

        /// <summary>Renders only the page's settings whose Key equals section.</summary>
        public static IReadOnlyList<Node> RenderSection(string template, string page,
                                                        string section)
        {
            lock (QorelNative.Sync)
            {
                Run("render " + template, () => QorelNative.RenderSection(template, page, section));
                return Node.ReadAll();
            }
        }

        /// <summary>The last render as a JSON array.</summary>
        public static string ResultJson => QorelNative.ResultJson();

        /// <summary>The heading of the last rendered page: its group's translated text
        /// ("" when it has none); null before a render.</summary>
        public static string PageTitle => QorelNative.PageTitle();

        /// <summary>While on, each render also keeps the items the visibility rules hid,
        /// read with <see cref="Hidden"/>; off by default and after <see cref="Reset"/>.</summary>
        public static void SetExplain(bool on) =>
            Run("set explain", () => QorelNative.SetExplain(on));

        /// <summary>The items the last render hid, each with the rule that decided; empty
        /// unless explaining was on for that render.</summary>
        public static IReadOnlyList<HiddenItem> Hidden
        {
            get
            {
                lock (QorelNative.Sync) return HiddenItem.ReadAll();
            }
        }

        /// <summary>The JSON Schema (draft 2020-12) of "template", "strings" (strings.json)
        /// or "ffqo" (ffqo.json).</summary>
        public static string Schema(string which)
        {
            lock (QorelNative.Sync)
            {
                string text = QorelNative.SchemaJson(which);
                if (text == null)
                    throw new QorelException("schema " + which, (int)Status.Failed,
                                             QorelNative.LastError());
                return text;
            }
        }

        static IReadOnlyList<string> List(Func<int> count, Func<int, string> get)
        {
            lock (QorelNative.Sync)
            {
                int n = count();
                var list = new List<string>(n);
                for (int i = 0; i < n; i++) list.Add(get(i));
                return list.AsReadOnly();
            }
        }

        // Runs one call and throws for a failure status, reading the last error before
        // another call can replace it. With allowNotFound, status 1 is an answer.
        internal static Status Run(string operation, Func<Status> call, bool allowNotFound = false)
        {
            lock (QorelNative.Sync)
            {
                Status status = call();
                if (status == Status.Ok || (allowNotFound && status == Status.NotFound))
                    return status;
                throw new QorelException(operation, (int)status, QorelNative.LastError());
            }
        }
    }
}
