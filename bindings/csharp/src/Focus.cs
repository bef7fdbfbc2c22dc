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

        /// <summary>Opens a page with one item focused (a deep link), with the navigation
        /// stack the user would have built on the way; false when the page or the item is
        /// not there (nothing changes then).</summary>
        public static bool Open(string template, string page = null, string item = null)
        {
            if (template == null) throw new ArgumentNullException(nameof(template));
            return Qorel.Run("open " + template + " " + page, () => QorelNative.FocusOpen(template, page, item),
                             true) == Status.Ok;
        }

        /// <summary>Builds the shown page again after a context change, keeping the stack and
        /// the focus (or its nearest surviving neighbour); false when nothing was built.</summary>
        public static bool Rebuild() =>
            Qorel.Run("rebuild", QorelNative.FocusRebuild, true) == Status.Ok;

        /// <summary>When set, going back to an item that is gone focuses its nearest
        /// neighbour instead of the page's default item.</summary>
        public static bool NeighbourFallback
        {
            set { QorelNative.SetFocusFallback(value); }
        }

        /// <summary>"ltr" or "rtl" in effect; set "ltr", "rtl" or "auto" (from the
        /// language).</summary>
        public static string TextDirection
        {
            get { return QorelNative.TvDirection(); }
            set
            {
                if (value == null) throw new ArgumentNullException(nameof(value));
                if (QorelNative.SetTvDirection(value) != Status.Ok)
                    throw new ArgumentException("unknown direction '" + value + "'", nameof(value));
            }
        }

        /// <summary>The focus state as JSON with "dir" first; null while nothing is built.</summary>
        public static string JsonWithDirection => QorelNative.FocusJsonDir();

        /// <summary>The grid layout as JSON with "dir" first.</summary>
        public static string LayoutJsonWithDirection => QorelNative.TvLayoutJsonDir();

        /// <summary>What a screen reader says for item index, focus coming from item from
        /// (-1 when it came from another page).</summary>
        public static string Speech(int index, int from = -1) => QorelNative.FocusSpeech(index, from);

        /// <summary>What a screen reader says for the page entered ("Network, 2 sections").</summary>
        public static string PageAnnouncement => QorelNative.PageAnnouncement();

        /// <summary>Items on every page reachable from the root of a template (or of all
        /// templates) whose text, key or keywords contain the query, ignoring case and
        /// accents; best matches first.</summary>
        public static IReadOnlyList<SearchResult> Search(string query, string template = null)
        {
            if (query == null) throw new ArgumentNullException(nameof(query));
            lock (QorelNative.Sync)
            {
                int n = QorelNative.Search(template, query);
                if (n < 0) throw new QorelException("search " + query, n, QorelNative.LastError());
                var hits = new List<SearchResult>(n);
                for (int i = 0; i < n; i++) hits.Add(SearchResult.Read(i));
                return hits.AsReadOnly();
            }
        }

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

    /// <summary>One search result: a deep link to an item and the texts to show.</summary>
    public sealed class SearchResult
    {
        public string Template { get; private set; }
        /// <summary>Page path of the item's page, empty for the root page.</summary>
        public string Page { get; private set; }
        /// <summary>The item's key on its page.</summary>
        public string Item { get; private set; }
        /// <summary>The item's displayed text.</summary>
        public string Text { get; private set; }
        /// <summary>The displayed text of the item's section.</summary>
        public string Section { get; private set; }
        /// <summary>0 the whole text matched, 1 the start of a word, 2 anywhere.</summary>
        public int Rank { get; private set; }

        /// <summary>Opens the result's page with its item focused.</summary>
        public bool Open() => Focus.Open(Template, Page, Item);

        internal static SearchResult Read(int i) => new SearchResult {
            Template = QorelNative.SearchField(i, "template"),
            Page = QorelNative.SearchField(i, "page"),
            Item = QorelNative.SearchField(i, "item"),
            Text = QorelNative.SearchField(i, "text"),
            Section = QorelNative.SearchField(i, "section"),
            Rank = int.Parse(QorelNative.SearchField(i, "rank")),
        };
    }
}
