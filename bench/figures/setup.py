"""The setup's work per user action on a page of fifty rows, in units of copying one 1024 x 768 screen: moving the
focus between two rows, and choosing another value with the page's refresh, each through to composed pixels. On the
emulator: the time from the setup request to its first complete frame, against the stock firmware's own start-up;
and the time from reading a key to the end of the first frame that shows it (a tab's slide runs on after that
frame and is not counted), 95th percentile, in whole-screen Blts of the same display."""

import re
import tempfile
from pathlib import Path

from emulator import Machine

FIGURES = {"focus_move": 10, "value_change": 40, "setup_entry": 0.25, "key_to_pixels": 60}
LINE = re.compile(r"^(\d+) ", re.MULTILINE)
KEY = re.compile(r"debug key to pixels (\d+) us")
# Keys that change something on the screen: along the rows, across the tabs, into a list and out of it.
KEYS = ["down"] * 12 + ["up"] * 6 + ["right", "left"] * 4 + ["ret", "esc"] * 3 + ["f1", "esc"] * 2


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def measure(host):
    copy = host("BM_ScreenCopy")["time"]
    figures = {
        "focus_move": host("BM_SetupFocusMove")["time"] / copy,
        "value_change": host("BM_SetupValueChange")["time"] / copy,
    }
    with tempfile.TemporaryDirectory(prefix="foyer-bench-") as state:
        with Machine(Path(state) / "state") as vm:
            vm.await_stage("post")
            vm.key("delete")
            vm.await_log(r"setup shown")
            vm.settle()
            before = len(KEY.findall(vm.log()))
            vm.key(*KEYS)
            log = vm.log()
    stock = int(LINE.search(log)[1])
    requested = int(re.search(r"(\d+) debug setup requested", log)[1])
    shown = int(re.search(r"(\d+) debug setup shown", log)[1])
    figures["setup_entry"] = (shown - requested) / stock
    blt = int(re.search(r"debug full-screen blt (\d+) us", log)[1])
    keys = [int(value) for value in KEY.findall(log)[before:]]
    figures["key_to_pixels"] = percentile(keys, 0.95) / max(blt, 1)
    return figures
