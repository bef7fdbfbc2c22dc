using System;
using System.Collections.Generic;
using System.Collections.ObjectModel;

namespace QorelSharp
{
    /// <summary>One node of a rendered page, read completely when the page was rendered.
    /// Text fields are null when the template does not have them.</summary>
    public sealed class Node : FieldSet
    {
        // Every node field with a fixed name; "ext.", "am." and "rs." fields are read
        // with QorelNative.NodeField right after the render.
        internal static readonly string[] Names = FieldNames.Node;

        Node(int index, IDictionary<string, string> fields, IList<NodeValue> values)
            : base(fields)
        {
            Index = index;
            Values = new ReadOnlyCollection<NodeValue>(values);
        }

        /// <summary>Position in the render result.</summary>
        public int Index { get; }
        public NodeKind Kind => this["kind"] == "section" ? NodeKind.Section : NodeKind.Item;
        /// <summary>0 on the rendered page, one more per expanded sub-page.</summary>
        public int Depth => Number("depth");
        /// <summary>Index of the item whose sub-page holds this node; -1 on the page.</summary>
        public int Parent => Number("parent");
        /// <summary>Item keys from the rendered page down to this node, joined by "/".</summary>
        public string Path => this["path"];
        public string Key => this["key"];
        public string Type => this["type"];
        public string Display => this["display"];
        /// <summary>The translated display text.</summary>
        public string Text => this["text"];
        public string Default => this["default"];
        public string Subtitle => this["subtitle"];
        public string Placeholder => this["placeholder"];
        public string Icon => this["icon"];
        public string Handler => this["handler"];
        public string Url => this["url"];
        /// <summary>Key of the section that holds the node.</summary>
        public string Section => this["section"];
        public string SectionText => this["section_text"];
        public bool HasGroup => this["has_group"] == "1";
        /// <summary>The elements of the item's Values list.</summary>
        public IReadOnlyList<NodeValue> Values { get; }

        // Reads the whole last render; the caller holds QorelNative.Sync.
        internal static IReadOnlyList<Node> ReadAll()
        {
            int count = QorelNative.NodeCount();
            var nodes = new List<Node>(count);
            for (int i = 0; i < count; i++) nodes.Add(Read(i));
            return nodes.AsReadOnly();
        }

        static Node Read(int index)
        {
            var fields = new Dictionary<string, string>();
            foreach (var name in Names)
            {
                string value = QorelNative.NodeField(index, name);
                fields[name] = QorelNative.NodeFieldIsNull(index, name) == 0 ? value : null;
            }
            var values = new List<NodeValue>();
            int count = QorelNative.NodeValueCount(index);
            for (int v = 0; v < count; v++) values.Add(NodeValue.Read(index, v));
            return new Node(index, fields, values);
        }
    }

    /// <summary>One element of an item's Values list. The library cannot tell an absent
    /// value field from an empty one: both read as "".</summary>
    public sealed class NodeValue : FieldSet
    {
        internal static readonly string[] Names = FieldNames.Value;

        NodeValue(IDictionary<string, string> fields) : base(fields) {}

        public string Key => this["key"];
        public string Type => this["type"];
        public string Display => this["display"];
        /// <summary>The translated display text.</summary>
        public string Text => this["text"];
        public string Default => this["default"];
        public string Icon => this["icon"];

        internal static NodeValue Read(int node, int index)
        {
            var fields = new Dictionary<string, string>();
            foreach (var name in Names) fields[name] = QorelNative.NodeValueField(node, index, name);
            return new NodeValue(fields);
        }
    }
}
