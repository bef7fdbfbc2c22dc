using System.Collections.Generic;

namespace QorelSharp
{
    /// <summary>An item that a render hid, with the rule that decided, read right after
    /// the render (explaining must be on for it: <see cref="Qorel.SetExplain"/>).</summary>
    public sealed class HiddenItem : FieldSet
    {
        internal static readonly string[] Names = {
            "path", "depth", "parent", "at", "dropped", "section", "section_text",
            "section_index", "verdict", "rule", "member", "value", "reason", "key", "type",
            "display", "text", "default", "has_group",
        };

        HiddenItem(IDictionary<string, string> fields) : base(fields) {}

        /// <summary>Item keys from the rendered page down to this item, joined by "/".</summary>
        public string Path => this["path"];
        public int Depth => Number("depth");
        /// <summary>Index of the item node whose sub-page holds this item; -1 on the page.</summary>
        public int Parent => Number("parent");
        /// <summary>The node index the item would have had.</summary>
        public int At => Number("at");
        /// <summary>True when its whole section was left out as empty.</summary>
        public bool Dropped => this["dropped"] == "1";
        public string Section => this["section"];
        public string Key => this["key"];
        /// <summary>The translated display text.</summary>
        public string Text => this["text"];
        /// <summary>The deciding step: "ios-enabled", "enabled", "plat", "plat-edition",
        /// "min-version", "max-version", "global-flag" or "runtime-flag".</summary>
        public string Rule => this["rule"];
        /// <summary>The member that step read, e.g. "tvOS.MinVersion".</summary>
        public string Member => this["member"];
        /// <summary>That member's text.</summary>
        public string Value => this["value"];
        /// <summary>The reason in words, e.g. "tvOS.MinVersion 2.4 &gt; version 2.3".</summary>
        public string Reason => this["reason"];

        // Reads every hidden item of the last render; the caller holds QorelNative.Sync.
        internal static IReadOnlyList<HiddenItem> ReadAll()
        {
            int count = QorelNative.HiddenCount();
            var items = new List<HiddenItem>(count);
            for (int i = 0; i < count; i++)
            {
                var fields = new Dictionary<string, string>();
                foreach (var name in Names) fields[name] = QorelNative.HiddenField(i, name);
                items.Add(new HiddenItem(fields));
            }
            return items.AsReadOnly();
        }
    }
}
