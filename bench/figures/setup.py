"""The setup's work per user action, in units of copying one 1024 x 768 screen: moving the focus between two rows,
and choosing another value with the page's refresh, each through to composed pixels. The second emulator figure is
the time from the setup request to its first complete frame, against the stock firmware's own start-up."""

import re
import tempfile
from pathlib import Path

from emulator import Machine

FIGURES = {"focus_move": 10, "value_change": 40, "setup_entry": 0.25}
LINE = re.compile(r"^(\d+) ", re.MULTILINE)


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
            log = vm.log()
    stock = int(LINE.search(log)[1])
    requested = int(re.search(r"(\d+) debug setup requested", log)[1])
    shown = int(re.search(r"(\d+) debug setup shown", log)[1])
    figures["setup_entry"] = (shown - requested) / stock
    return figures
