"""Finding the native library, the lock every call holds, and the enums."""
import ctypes
import ctypes.util
import enum
import os
import pathlib
import sys
import threading

# The library keeps one process-wide state and shares its returned texts:
# one call at a time, and a render with the reading of its nodes together.
SYNC = threading.RLock()


class Status(enum.IntEnum):
    """Result of a function that acts."""
    FAILED = -1     # a required argument is missing, memory ran out, or no parse
    OK = 0
    NOT_FOUND = 1   # a name, file or page was not found, or content was rejected


class ApplyResult(enum.IntEnum):
    """Result of feeding a remote-control action to focus navigation."""
    FAILED = -1       # unknown action, or a navigation step failed
    HANDLED = 0       # the focus moved, a sub-page was entered, or back/home completed
    NOT_HANDLED = 1   # navigation has nothing to do with the action
    ACTIVATE = 2      # confirm on an item without a sub-page: the host activates it
    AT_ROOT = 3       # back or home at the root page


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
