"""Foyer's share of the time to launch the first option, with a timeout of 0, against the stock firmware's own
start-up in the same run. The stock firmware's part ends where the board's first line appears in the log; Foyer's
runs from the start of POST to the first StartImage, and so also holds the board's option making."""

import re
import tempfile
from pathlib import Path

from emulator import BUILD, Machine

FIGURES = {"boot_overhead": 0.10}
LINE = re.compile(r"^(\d+) ", re.MULTILINE)


def measure(host):
    with tempfile.TemporaryDirectory(prefix="foyer-bench-") as state:
        steps = ["-fw_cfg", "name=opt/foyer/scenario,string=timeout 0"]
        with Machine(Path(state) / "state", drivers=[BUILD / "boot_scenario.efi"], qemu_arguments=steps) as vm:
            vm.await_log(r"probe: started")
            log = vm.log()
    stock = int(LINE.search(log)[1])
    post = int(re.search(r"(\d+) progress 03058001", log)[1])
    started = int(re.search(r"(\d+) progress 03090002", log)[1])
    return {"boot_overhead": (started - post) / stock}
