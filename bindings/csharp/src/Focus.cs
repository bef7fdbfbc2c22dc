using System;
using System.Collections.Generic;

namespace QorelSharp
{
    /// <summary>TV focus navigation over the page last built: a grid of focus items, moves,
    /// remote-control actions and the navigation stack of entered sub-pages.</summary>
    public static class Focus
    {
        /// <summary>Renders a page and builds its focus grid; the focus goes to the page's
        /// default item.</summary>
        public static void Build(string template, string page = null)
        {
            if (template == null) throw new ArgumentNullException(nameof(template));
            Qorel.Run("build focus of " + template, () => QorelNative.FocusBuild(template, page));
        }

        /// <summary>Number of focus items (0 while nothing is built).</summary>
        public static int Count => QorelNative.FocusCount();

        /// <summary>The focused item's index, -1 for none. Setting an index outside the
        /// list throws ArgumentOutOfRangeException.</summary>
        public static int Index
        {
            get { return QorelNative.FocusIndex(); }
            set
            {
                if (QorelNative.FocusSet(value) != Status.Ok)
                    throw new ArgumentOutOfRangeException(nameof(value), value, "no such focus item");
            }
        }

        /// <summary>Every focus item of the built page.</summary>
        public static IReadOnlyList<FocusItem> Items
        {
            get
            {
                lock (QorelNative.Sync)
                {
                    int n = QorelNative.FocusCount();
                    var items = new List<FocusItem>(n);
                    for (int i = 0; i < n; i++) items.Add(FocusItem.Read(i));
                    return items.AsReadOnly();
                }
            }
        }

        /// <summary>The focused item, null for none.</summary>
        public static FocusItem Current
        {
            get
            {
                lock (QorelNative.Sync)
                {
                    int i = QorelNative.FocusIndex();
                    return i < 0 ? null : FocusItem.Read(i);
                }
            }
        }

        /// <summary>Moves the focus; false when there is no item in that direction.</summary>
        public static bool Move(Direction direction)
        {
            lock (QorelNative.Sync)
            {
                int from = QorelNative.FocusIndex();
                if (from < 0) return false;
                int to = QorelNative.FocusMove(from, direction.ToString().ToLowerInvariant());
                return to >= 0 && QorelNative.FocusSet(to) == Status.Ok;
            }
        }

        /// <summary>Feeds a remote-control action ("nav_down", "confirm", "back", ...) to
        /// navigation and says what is left for the host to do.</summary>
        public static ApplyResult Apply(string action)
        {
            if (action == null) throw new ArgumentNullException(nameof(action));
            lock (QorelNative.Sync)
            {
                if (QorelNative.ActionFind(action) < 0)
                    throw new ArgumentException("unknown action '" + action + "'", nameof(action));
                ApplyResult result = QorelNative.FocusApply(action);
                if (result == ApplyResult.Failed)
                    throw new QorelException("apply " + action, (int)result, QorelNative.LastError());
                return result;
            }
        }

        /// <summary>Enters the focused item's sub-page; false when it has none.</summary>
        public static bool Enter()
        {
            lock (QorelNative.Sync)
            {
                int i = QorelNative.FocusIndex();
                if (i < 0) return false;
                return Qorel.Run("enter", () => QorelNative.FocusEnter(i), true) == Status.Ok;
            }
        }

        /// <summary>Goes back one page, focusing the item that was entered; false at the
        /// root page.</summary>
        public static bool Back() =>
            Qorel.Run("back", QorelNative.FocusBack, true) == Status.Ok;

        /// <summary>Number of entered pages on the navigation stack.</summary>
        public static int Depth => QorelNative.NavDepth();

        /// <summary>The focus state as JSON; null while nothing is built.</summary>
        public static string Json => QorelNative.FocusJson();

        /// <summary>The grid layout as JSON.</summary>
        public static string LayoutJson => QorelNative.TvLayoutJson();

        /// <summary>The action of a key within a device family ("keyboard", "xbox",
        /// "androidtv", "cec", "siri"); null when the key has none.</summary>
        public static string ActionForKey(string family, string key) =>
            QorelNative.ActionFromKey(family, key);
    }

    /// <summary>One focus item of the built page, read completely when asked for.</summary>
    public sealed class FocusItem : FieldSet
    {
        internal static readonly string[] Names = FieldNames.Focus;

        FocusItem(IDictionary<string, string> fields) : base(fields) {}

        /// <summary>Position in the focus list.</summary>
        public int Index => Number("focus_index");
        /// <summary>Index of the render node, for QorelNative.NodeField.</summary>
        public int Node => Number("index");
        public string Key => this["key"];
        /// <summary>The translated display text.</summary>
        public string Text => this["text"];
        public string Path => this["path"];
        /// <summary>Key of the item's section.</summary>
        public string Section => this["section"];
        public int Row => Number("row");
        public int Column => Number("col");
        public bool HasGroup => this["has_group"] == "1";
        /// <summary>Page path of the item's sub-page; empty when none.</summary>
        public string ChildPage => this["child_page"];
        public bool Focused => this["focused"] == "1";

        internal static FocusItem Read(int index)
        {
            var fields = new Dictionary<string, string>();
            foreach (var name in Names) fields[name] = QorelNative.FocusField(index, name);
            return new FocusItem(fields);
        }
    }
}
