"""qorel for Python: settings pages from data, with TV focus navigation.

    import qorel
    qorel.load_bundle_file("sample.bundle.json")
    for node in qorel.render("settings.json"):
        print(node.kind, node.key, node.text)

Failures raise QorelError with the status and the library's last error. Every
function of the C interface is also in qorel.native, one to one.
"""
import contextlib
import os
import sys
from types import ModuleType
from typing import Callable, Dict, Iterator, List, Optional, TypeVar, Union

from . import _fields
from . import _native as native
from ._loader import SYNC, ApplyResult, Status
from ._version import __version__

T = TypeVar("T")
Path = Union[str, "os.PathLike[str]"]

__all__ = ["native", "Status", "ApplyResult", "QorelError", "Node", "FocusItem", "focus",
           "version", "library_version", "last_error", "reset", "load_bundle", "load_bundle_file",
           "add_template", "parse_template", "templates", "warnings", "warning_ids", "languages",
           "language", "set_language", "translate", "platforms", "set_platform", "set_device",
           "set_edition", "set_app_version", "set_flag", "render", "render_section",
           "result_json", "page_title", "set_memory_limit", "memory_used", "memory_peak", "HiddenItem",
           "set_explain", "hidden", "schema", "SearchResult", "search",
           "nodes", "search_results", "session"]


class QorelError(Exception):
    """A call failed: status is the C status, last_error the library's reason."""

    def __init__(self, operation: str, status: int, last_error: Optional[str]):
        super().__init__(f"{operation}: {last_error} (status {int(status)})")
        self.operation, self.status, self.last_error = operation, status, last_error


def _run(operation: str, call: Callable[[], int], allow_not_found: bool = False) -> int:
    """Runs one call and raises for a failure, reading the last error before
    another call can replace it. With allow_not_found, status 1 is an answer."""
    with SYNC:
        status = call()
        if status == Status.OK or (allow_not_found and status == Status.NOT_FOUND):
            return status
        raise QorelError(operation, status, native.last_error())


def _list(count: Callable[[], int], get: Callable[[int], T]) -> List[T]:
    with SYNC:
        return [get(i) for i in range(count())]


class _Fields:
    """Fields read once; a missing field reads as None."""

    def __init__(self, fields: Dict[str, Optional[str]]):
        self.fields = fields

    def __getitem__(self, name: str) -> Optional[str]:
        return self.fields[name]

    def _number(self, name: str) -> int:
        value = self.fields.get(name)
        return int(value) if value not in (None, "") else -1

    def __repr__(self) -> str:
        shown = {k: v for k, v in self.fields.items() if v not in (None, "")}
        return f"{type(self).__name__}({shown})"


class Node(_Fields):
    """One node of a rendered page, read completely at the render. Text fields
    are None when the template does not have them."""
    NAMES = _fields.NODE
    VALUE_NAMES = _fields.VALUE

    def __init__(self, index: int):
        fields: Dict[str, Optional[str]] = {}
        for name in self.NAMES:
            value = native.node_field(index, name)
            fields[name] = value if native.node_field_is_null(index, name) == 0 else None
        super().__init__(fields)
        self.index = index
        # The library cannot tell an absent value field from an empty one.
        self.values = [{name: native.node_value_field(index, v, name) for name in self.VALUE_NAMES}
                       for v in range(native.node_value_count(index))]

    kind = property(lambda self: self.fields["kind"])
    depth = property(lambda self: self._number("depth"))
    parent = property(lambda self: self._number("parent"))
    path = property(lambda self: self.fields["path"])
    key = property(lambda self: self.fields["key"])
    type = property(lambda self: self.fields["type"])
    text = property(lambda self: self.fields["text"], doc="the translated display text")
    section = property(lambda self: self.fields["section"])
    section_text = property(lambda self: self.fields["section_text"])
    has_group = property(lambda self: self.fields["has_group"] == "1")


def _nodes() -> List[Node]:
    with SYNC:
        return [Node(i) for i in range(native.node_count())]


def version() -> Optional[str]:
    return native.version()


def library_version() -> Optional[str]:
    """The release of the library loaded; __version__ names the one this package was made for."""
    return native.library_version()


def last_error() -> Optional[str]:
    return native.last_error()


def reset() -> None:
    """Forgets bundle, context, flags, render result and TV state."""
    with SYNC:
        _forget_search()
        native.init()


def load_bundle(data: bytes) -> None:
    """Replaces the store with a bundle (bytes): a JSON object of named JSON
    texts, plain or zlib-compressed."""
    _run("load bundle", lambda: native.load_bundle_bytes(data))


def load_bundle_file(path: Path) -> None:
    _run(f"load {path}", lambda: native.load_bundle_file(str(path)))


def add_template(name: str, json: str) -> None:
    _run(f"add {name}", lambda: native.add_template(name, json))


def parse_template(name: str) -> None:
    _run(f"parse {name}", lambda: native.parse_template(name))


def templates() -> List[Optional[str]]:
    return _list(native.template_count, native.template_name)


def warnings() -> List[Optional[str]]:
    """Warnings of the last load, parse or render."""
    return _list(native.warning_count, native.warning)


def warning_ids() -> List[Optional[str]]:
    """Stable ids of the warnings, in the order of warnings()."""
    return _list(native.warning_count, native.warning_id)


def languages() -> List[Optional[str]]:
    return _list(native.language_count, native.language_name)


def language() -> Optional[str]:
    return native.language()


def set_language(name: str) -> bool:
    """True when the strings table has the language (else texts come from the
    fallback chain)."""
    return _run("set language", lambda: native.set_language(name), True) == Status.OK


def translate(key: str) -> Optional[str]:
    return native.translate(key)


def platforms() -> List[str]:
    """The platforms set_platform takes, the default first."""
    out: List[str] = []
    while (name := native.platform_name(len(out))) is not None:
        out.append(name)
    return out


def set_platform(name: str) -> None:
    """"UWP", "iOS", "tvOS", "Droid" or "SkiaMacOS"."""
    _run("set platform", lambda: native.set_platform(name))


def set_device(name: Optional[str]) -> None:
    _run("set device", lambda: native.set_device(name))


def set_edition(name: Optional[str]) -> None:
    _run("set edition", lambda: native.set_edition(name))


def set_app_version(text: Optional[str]) -> None:
    _run("set app version", lambda: native.set_app_version(text))


def set_flag(name: str, value: Optional[str]) -> bool:
    """Sets a runtime flag, or removes it with value None; False when there was
    no such flag to remove."""
    return _run("set flag", lambda: native.set_flag(name, value), True) == Status.OK


def render(template: str, page: Optional[str] = None) -> List[Node]:
    """Renders a page ("key/key" path, None for the root) and reads its nodes."""
    with SYNC:
        _run(f"render {template}", lambda: native.render(template, page))
        return _nodes()


def render_section(template: str, page: Optional[str], section: str) -> List[Node]:
    with SYNC:
        _run(f"render {template}", lambda: native.render_section(template, page, section))
        return _nodes()


def page_title() -> Optional[str]:
    """The heading of the last rendered page: its group's translated text ("" when
    it has none); None before a render."""
    return native.page_title()


def result_json() -> Optional[str]:
    """The last render as a JSON array."""
    return native.result_json()


class HiddenItem(_Fields):
    """An item that a render hid, with the rule that decided (explaining must
    be on for that render)."""
    NAMES = ("path", "depth", "parent", "at", "dropped", "section", "section_text",
             "section_index", "verdict", "rule", "member", "value", "reason", "key", "type",
             "display", "text", "default", "has_group")

    def __init__(self, index: int):
        super().__init__({name: native.hidden_field(index, name) for name in self.NAMES})

    path = property(lambda self: self.fields["path"])
    depth = property(lambda self: self._number("depth"))
    parent = property(lambda self: self._number("parent"))
    at = property(lambda self: self._number("at"), doc="the node index it would have had")
    dropped = property(lambda self: self.fields["dropped"] == "1",
                       doc="its whole section was left out as empty")
    section = property(lambda self: self.fields["section"])
    key = property(lambda self: self.fields["key"])
    text = property(lambda self: self.fields["text"], doc="the translated display text")
    rule = property(lambda self: self.fields["rule"], doc="the deciding step, e.g. min-version")
    member = property(lambda self: self.fields["member"], doc="what it read, e.g. tvOS.MinVersion")
    value = property(lambda self: self.fields["value"])
    reason = property(lambda self: self.fields["reason"], doc="the reason in words")


def set_explain(on: bool) -> None:
    """While on, each render also keeps the items the visibility rules hid."""
    native.set_explain(on)


def hidden() -> List[HiddenItem]:
    """The items the last render hid; empty unless explaining was on for it."""
    with SYNC:
        return [HiddenItem(i) for i in range(native.hidden_count())]


def schema(which: str = "template") -> str:
    """The JSON Schema (draft 2020-12) of "template", "strings" or "ffqo"."""
    with SYNC:
        text = native.schema_json(which)
        if text is None:
            raise QorelError(f"schema {which}", Status.FAILED, native.last_error())
        return text


def set_memory_limit(limit: int) -> None:
    """Bytes the library may hold, 0 for no limit."""
    native.set_memory_limit(limit)


def memory_used() -> int:
    return native.memory_used()


def memory_peak() -> int:
    return native.memory_peak()


class FocusItem(_Fields):
    """One focus item of the built page."""
    NAMES = _fields.FOCUS

    def __init__(self, index: int):
        super().__init__({name: native.focus_field(index, name) for name in self.NAMES})

    index = property(lambda self: self._number("focus_index"))
    node = property(lambda self: self._number("index"), doc="index of the render node")
    key = property(lambda self: self.fields["key"])
    text = property(lambda self: self.fields["text"])
    path = property(lambda self: self.fields["path"])
    section = property(lambda self: self.fields["section"])
    row = property(lambda self: self._number("row"))
    column = property(lambda self: self._number("col"))
    child_page = property(lambda self: self.fields["child_page"])
    focused = property(lambda self: self.fields["focused"] == "1")


class SearchResult(_Fields):
    """One search result: a deep link (template, page, item) and its texts."""
    NAMES = ("template", "page", "item", "text", "section", "rank")

    def __init__(self, index: int):
        super().__init__({name: native.search_field(index, name) for name in self.NAMES})

    template = property(lambda self: self.fields["template"])
    page = property(lambda self: self.fields["page"], doc="page path, '' for the root")
    item = property(lambda self: self.fields["item"])
    text = property(lambda self: self.fields["text"])
    section = property(lambda self: self.fields["section"])
    rank = property(lambda self: self._number("rank"),
                    doc="0 the whole text, 1 the start of a word, 2 anywhere")

    def open(self) -> bool:
        return focus.open(self.template, self.page, self.item)


def search(query: str, template: Optional[str] = None) -> List[SearchResult]:
    """Items on every reachable page whose text, key or keywords contain the query,
    ignoring case and accents; best first."""
    global _last_search
    with SYNC:
        n = native.search(template, query)
        if n < 0:
            raise QorelError(f"search {query}", Status.FAILED, native.last_error())
        _last_search = [SearchResult(i) for i in range(n)]
        return list(_last_search)


_last_search: List[SearchResult] = []


def _forget_search() -> None:
    global _last_search
    _last_search = []


def nodes() -> Iterator[Node]:
    """The nodes of the last render, without rendering again. They are read at
    once, so a render during the iteration does not change what it yields."""
    return iter(_nodes())


def search_results() -> Iterator[SearchResult]:
    """The results of the last qorel.search, without searching again."""
    with SYNC:
        return iter(list(_last_search))


@contextlib.contextmanager
def session() -> Iterator[ModuleType]:
    """A fresh library state for the block, freed when it ends, also on an
    exception: `with qorel.session() as q: q.load_bundle_file(...)`. The memory
    limit is a process setting and stays."""
    reset()
    try:
        yield sys.modules[__name__]
    finally:
        with SYNC:
            _forget_search()
            native.cleanup()


class _Focus:
    """TV focus navigation of a built page: qorel.focus.build(...), move, apply."""

    def build(self, template: str, page: Optional[str] = None) -> None:
        _run(f"build focus of {template}", lambda: native.focus_build(template, page))

    @property
    def count(self) -> int:
        return native.focus_count()

    @property
    def index(self) -> int:
        return native.focus_index()

    @index.setter
    def index(self, value: int) -> None:
        if native.focus_set(value) != Status.OK:
            raise IndexError(f"no focus item {value}")

    @property
    def items(self) -> List[FocusItem]:
        with SYNC:
            return [FocusItem(i) for i in range(native.focus_count())]

    @property
    def current(self) -> Optional[FocusItem]:
        with SYNC:
            i = native.focus_index()
            return FocusItem(i) if i >= 0 else None

    def move(self, direction: str) -> bool:
        """Moves the focus ("up", "down", "left", "right", "pageup", "pagedown",
        "first", "last"); False when nothing lies that way."""
        with SYNC:
            to = native.focus_move(native.focus_index(), direction)
            return to >= 0 and native.focus_set(to) == Status.OK

    def apply(self, action: str) -> ApplyResult:
        """Feeds a catalogue action; the ApplyResult says what the host does next."""
        with SYNC:
            if native.action_find(action) < 0:
                raise ValueError(f"unknown action {action!r}")
            result = native.focus_apply(action)
            if result == ApplyResult.FAILED:
                raise QorelError(f"apply {action}", result, native.last_error())
            return result

    def enter(self) -> bool:
        """Enters the focused item's sub-page; False when it has none."""
        with SYNC:
            i = native.focus_index()
            return _run("enter", lambda: native.focus_enter(i), True) == Status.OK

    def back(self) -> bool:
        """Goes back one page; False at the root."""
        return _run("back", native.focus_back, True) == Status.OK

    @property
    def depth(self) -> int:
        return native.nav_depth()

    def json(self) -> Optional[str]:
        return native.focus_json()

    def layout_json(self) -> Optional[str]:
        return native.tv_layout_json()

    @staticmethod
    def action_for_key(family: str, key: str) -> Optional[str]:
        return native.action_from_key(family, key)

    def open(self, template: str, page: Optional[str] = None, item: Optional[str] = None) -> bool:
        """Opens a page with item focused (a deep link), with the stack of its
        parents; False when the page or the item is not there (nothing changes)."""
        return _run(f"open {template} {page}", lambda: native.focus_open(template, page, item),
                    True) == Status.OK

    def rebuild(self) -> bool:
        """Builds the shown page again after a context change, keeping the stack and
        the focus or its nearest surviving neighbour; False when nothing was built."""
        return _run("rebuild", native.focus_rebuild, True) == Status.OK

    def set_neighbour_fallback(self, on: bool) -> None:
        """When on, going back to an item that is gone focuses its nearest neighbour."""
        native.set_focus_fallback(on)

    @property
    def direction(self) -> Optional[str]:
        """"ltr" or "rtl" in effect; set "ltr", "rtl" or "auto" (from the language)."""
        return native.tv_direction()

    @direction.setter
    def direction(self, mode: str) -> None:
        if native.set_tv_direction(mode) != Status.OK:
            raise ValueError(f"unknown direction {mode!r}")

    def json_with_direction(self) -> Optional[str]:
        return native.focus_json_dir()

    def layout_json_with_direction(self) -> Optional[str]:
        return native.tv_layout_json_dir()

    def speech(self, index: int, came_from: int = -1) -> Optional[str]:
        """What a screen reader says for item index, focus coming from came_from."""
        return native.focus_speech(index, came_from)

    def page_announcement(self) -> Optional[str]:
        return native.page_announcement()


focus = _Focus()
