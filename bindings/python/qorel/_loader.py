"""Finding the native library, the lock every call holds, and the enums."""
import ctypes
import ctypes.util
import os
import pathlib
import sys
import threading

from ._results import ApplyResult, Status  # noqa: F401 (re-exported)

# The library keeps one process-wide state and shares its returned texts:
# one call at a time, and a render with the reading of its nodes together.
SYNC = threading.RLock()


def _names():
    if sys.platform == "win32":
        return ["qorel.dll"]
    if sys.platform == "darwin":
        return ["libqorel.1.dylib", "libqorel.dylib"]
    return ["libqorel.so.1"]


def _candidates():
    """QOREL_LIBRARY first, then the copy inside the package, then the system's."""
    given = os.environ.get("QOREL_LIBRARY")
    if given:
        yield given
        return
    here = pathlib.Path(__file__).resolve().parent / "_lib"
    for name in _names():
        if (here / name).exists():
            yield str(here / name)
    yield from _names()
    found = ctypes.util.find_library("qorel")
    if found:
        yield found


def load():
    tried = []
    for path in _candidates():
        try:
            return ctypes.CDLL(path)
        except OSError as err:
            tried.append(f"{path}: {err}")
    raise OSError("qorel: the native library was not found (set QOREL_LIBRARY): "
                  + "; ".join(tried))
