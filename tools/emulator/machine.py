"""One emulated machine: QEMU with the stock firmware, our loader and our firmware volume."""

import os
import re
import shlex
import shutil
import socket
import subprocess
import tempfile
import time
import uuid
from pathlib import Path

import firmware_volume
from PIL import Image

from . import disks
from .keys import ALIASES, KEY_FOR
from .monitor import Monitor, MonitorError
from .nvram import NVRAM_FILE, read_variables

BUILD = Path(__file__).resolve().parents[2] / "build" / "firmware"
STOCK_CODE = Path("/usr/share/OVMF/OVMF_CODE_4M.fd")
STOCK_NVRAM = Path("/usr/share/OVMF/OVMF_VARS_4M.fd")

STAGE_CODES = {"post": "progress 03058001", "setup": "progress 03050007", "boot": "progress 03090002"}
CRASH = re.compile(r"X64 Exception Type|Foyer stopped: ")
ESCAPE = re.compile(r"\x1b\[[0-9;=?]*[A-Za-z]")
TABLET_RANGE = 0x7FFF

# In seconds. The generous ones are for a host that runs many machines at once.
TIMEOUT = 180
POLL = 0.03
HOLD = 0.06
FIRST_CHANGE = 1.0
STILL = 0.25
LONGEST_MOTION = 2.5
DRAG_STEPS = 8


class MachineError(Exception):
    pass


class Machine:
    """Use it in a `with` block. An error in the block leaves failure.png and the logs in the state folder."""

    def __init__(self, state, *, drivers=(), usb=None, display="none", qemu_arguments=(), volume=None, keep_state=True,
                 host_network=False, beside=(), tpm=False):
        self.state = Path(state).resolve()
        self._drivers, self._usb_folder, self._display = drivers, usb, display
        self._qemu_arguments, self._keep_state = qemu_arguments, keep_state
        # The guest reaches the host's loopback at 10.0.2.2 only when asked for, as for a test's own server.
        self._host_network = host_network
        # Programs (argument lists) that run beside QEMU in a network of their own that has only the loopback: the
        # guest reaches them at 10.0.2.2, and nothing leaves the host. They should end when QEMU ends.
        self._beside = [[str(argument) for argument in program] for program in beside]
        self._volume = Path(volume or BUILD / "foyer.fv")
        # A TPM 2.0 on the CRB interface, served by swtpm; its state stays in the state folder, like the NVRAM.
        self._tpm = tpm
        self._tpm_process = None
        self._log_position = self._resets_seen = 0
        self._process = self._usb = None

    def __enter__(self):
        if not self._volume.exists():
            raise MachineError(f"{self._volume} is missing: run `make build` first")
        self.state.mkdir(parents=True, exist_ok=True)
        if not (self.state / NVRAM_FILE).exists():
            shutil.copyfile(STOCK_NVRAM, self.state / NVRAM_FILE)
        disks.make_disks(self.state, BUILD / "boot_probe.efi")
        self._scratch = tempfile.TemporaryDirectory(prefix="foyer-")
        if self._usb_folder:
            self._usb = disks.UsbDrive(self._usb_folder, self._scratch_file("usb.img"))

        if self._tpm:
            self._start_tpm()
        ours, theirs = socket.socketpair()
        with theirs:
            command = [str(argument) for argument in self._command(theirs.fileno())]
            if self._beside:
                command = self._in_own_network(command)
            self._process = subprocess.Popen(command, pass_fds=[theirs.fileno()], cwd=self.state,
                                             stdin=subprocess.DEVNULL)
        ours.settimeout(TIMEOUT)
        self._monitor = Monitor(ours)
        return self

    def __exit__(self, kind, error, traceback):
        failed = isinstance(error, Exception)
        if failed and self._process.poll() is None:
            self.screen().save(self.state / "failure.png")
        self._process.terminate()
        self._process.wait()
        if self._tpm_process:
            self._tpm_process.terminate()
            self._tpm_process.wait()
        if self._usb:
            self._usb.copy_back()
        self._scratch.cleanup()
        if failed:
            print("\n".join([*self.log().splitlines()[-30:], self.console()[-1500:], f"See {self.state}/failure.png"]))
        elif not self._keep_state:
            shutil.rmtree(self.state)

    def _scratch_file(self, name):
        return Path(self._scratch.name) / name

    def _volume_with_drivers(self):
        files = list(firmware_volume.files_of(self._volume.read_bytes()))
        files += [firmware_volume.file_of_kind("driver", uuid.uuid4(), Path(path).read_bytes()) for path in self._drivers]
        volume = self._scratch_file("volume.fv")
        volume.write_bytes(firmware_volume.volume(files))
        return volume

    def _start_tpm(self):
        folder = self.state / "tpm"
        folder.mkdir(exist_ok=True)
        self._tpm_socket = self._scratch_file("tpm.sock")
        self._tpm_process = subprocess.Popen(
            ["swtpm", "socket", "--tpm2", "--tpmstate", f"dir={folder}",
             "--ctrl", f"type=unixio,path={self._tpm_socket}", "--log", f"file={self.state / 'tpm.log'}"],
            stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not self._tpm_socket.exists():
            if self._tpm_process.poll() is not None or time.monotonic() > deadline:
                raise MachineError("swtpm did not start")
            time.sleep(POLL)

    def _tpm_arguments(self):
        if not self._tpm:
            return []
        return ["-chardev", f"socket,id=tpm,path={self._tpm_socket}", "-tpmdev", "emulator,id=tpm,chardev=tpm",
                "-device", "tpm-crb,tpmdev=tpm"]

    def _in_own_network(self, command):
        """QEMU, and the programs beside it started first, in a new network namespace; QEMU keeps the process."""
        steps = ["ip link set lo up", *(shlex.join(program) + " &" for program in self._beside), 'exec "$@"']
        unshare = ["unshare", "--net"] if os.geteuid() == 0 else ["unshare", "--net", "--map-root-user"]
        return [*unshare, "sh", "-c", "\n".join(steps), "sh", *command]

    def _command(self, monitor_descriptor):
        def drive(name, file):
            return ["-drive", f"if=none,id={name},format=raw,file={file}"]

        displays = {"none": ["-display", "none"], "window": ["-display", "gtk"], "vnc": ["-vnc", "127.0.0.1:0,to=99"]}
        usb = [*drive("usb", self._usb.image), "-device", "usb-storage,drive=usb,removable=on"] if self._usb else []
        return [
            "qemu-system-x86_64", "-name", "Foyer", "-nodefaults", "-machine", "q35", "-accel", "tcg", "-m", "512",
            "-drive", f"if=pflash,format=raw,readonly=on,file={STOCK_CODE}",
            "-drive", f"if=pflash,format=raw,file={NVRAM_FILE}",
            "-kernel", BUILD / "loader.efi", "-fw_cfg", f"name=opt/foyer/volume,file={self._volume_with_drivers()}",
            "-vga", "none", "-device", "ramfb", *displays[self._display],
            "-device", "qemu-xhci", "-device", "usb-tablet", *usb,
            *drive("nvme", disks.NVME_FILE), "-device", "nvme,drive=nvme,serial=FOYER0001",
            *drive("sata", disks.SATA_FILE), "-device", "ide-hd,drive=sata,bus=ide.0",
            "-netdev", f"user,id=net,restrict={'off' if self._host_network or self._beside else 'on'}",
            "-device", "virtio-net-pci,netdev=net,romfile=",
            "-serial", "file:serial.log", "-debugcon", "file:debug.log", "-global", "isa-debugcon.iobase=0x402",
            "-chardev", f"socket,id=monitor,fd={monitor_descriptor}", "-mon", "chardev=monitor,mode=control",
            *self._tpm_arguments(), *self._qemu_arguments,
        ]

    # What the machine says

    def log(self):
        """The status codes and debug lines so far, each after its time in microseconds."""
        return (self.state / "debug.log").read_text(errors="replace")

    def console(self):
        """Everything written to the text console so far."""
        return ESCAPE.sub("", (self.state / "serial.log").read_text(errors="replace"))

    def variables(self):
        """The stored variables, as {name: bytes}."""
        return {variable["name"]: bytes.fromhex(variable["hex"]) for variable in read_variables(self.state)}

    def screen(self):
        path = self._scratch_file("screen.ppm")
        self.execute("screendump", filename=str(path))
        with Image.open(path) as picture:
            return picture.copy()

    def where_shown(self):
        if self._display == "vnc":
            return f"on VNC at 127.0.0.1:{self.execute('query-vnc')['service']}"
        return "in a window"

    def execute(self, command, **arguments):
        try:
            return self._monitor.execute(command, **arguments)
        except (MonitorError, OSError) as error:
            raise MachineError(f"{command}: {error}") from error

    # Waiting

    def check_alive(self):
        if self._process.poll() is not None:
            raise MachineError("QEMU has ended")
        if CRASH.search(self.console()):
            raise MachineError("the machine has crashed")

    def wait_for(self, condition, what, timeout=TIMEOUT):
        """Gives the condition's first true answer."""
        deadline = time.monotonic() + timeout
        while not (answer := condition()):
            self.check_alive()
            if time.monotonic() > deadline:
                raise MachineError(f"timed out waiting for {what}")
            time.sleep(POLL)
        return answer

    def await_log(self, pattern, timeout=TIMEOUT):
        """Gives the next match in a whole line of the log, after the one that was last awaited."""
        def find():
            log = self.log()
            return re.compile(pattern).search(log, self._log_position, log.rfind("\n") + 1)

        match = self.wait_for(find, repr(pattern), timeout)
        self._log_position = match.end()
        return match

    def await_stage(self, stage):
        """Waits for "post", "setup", "boot" or "reset"."""
        def was_reset():
            self.execute("query-status")
            return self._monitor.events.count("RESET") > self._resets_seen

        if stage == "reset":
            self.wait_for(was_reset, "a reset")
            self._resets_seen += 1
            return
        self.await_log(STAGE_CODES[stage])
        if stage == "setup":
            self.settle()

    def open_tab(self, form, most=8):
        """Steps right along setup's tabs until the top form is on view. A key pressed while a slow frame is drawn
        is dropped by setup, so a step that no form answered is made again."""
        for _ in range(most):
            self.tap("right")
            try:
                # Whole lines only: a line still being written would give a form number cut short.
                match = self.await_log(r"setup form \d+ of (\d+)\b", 10)
            except MachineError:
                continue
            if int(match[1]) == form:
                return
        raise MachineError(f"setup never showed form {form}")

    def press_until_logged(self, key, pattern, timeout=TIMEOUT, tries=3):
        """Presses a key until the log answers it. A key that reaches the emulator's keyboard while the firmware is
        busy elsewhere is now and then lost, and a prompt that waits for one key would then wait for ever."""
        for attempt in range(1, tries + 1):
            self.tap(key)
            try:
                return self.await_log(pattern, timeout if attempt == tries else timeout // tries)
            except MachineError:
                if attempt == tries:
                    raise

    def focus_row(self, pattern, start="end", step="up", most=40):
        """Moves setup's focus from one end of the page until it rests on the row whose text matches; the debug log
        names each row that takes the focus."""
        self.key(start)
        for _ in range(most):
            self.settle()
            rows = re.findall(r"setup row (.*)", self.log())
            if rows and re.search(pattern, rows[-1]):
                return
            self.key(step)
        raise MachineError(f"no row matches {pattern!r}")

    def wait_until_closed(self):
        self._process.wait()

    def settle(self, before=None):
        """Returns once the screen has left `before` and come to rest, or has had ample time for either."""
        shown = before or self.screen().tobytes()
        deadline = time.monotonic() + FIRST_CHANGE
        latest = deadline + LONGEST_MOTION
        while time.monotonic() < min(deadline, latest):
            time.sleep(POLL)
            if (now := self.screen().tobytes()) != shown:
                shown, deadline = now, time.monotonic() + STILL

    # Input

    def _send(self, *events):
        self.execute("input-send-event", events=[{"type": kind, "data": data} for kind, data in events])

    def _answered(self, action):
        before = self.screen().tobytes()
        action()
        self.settle(before)

    def tap(self, name):
        """Presses and releases a key without waiting for the screen."""
        keys = [{"type": "qcode", "data": ALIASES.get(part, part)} for part in name.split("-")]
        self._send(*(("key", {"down": True, "key": key}) for key in keys),
                   *(("key", {"down": False, "key": key}) for key in reversed(keys)))

    def key(self, *names):
        for name in names:
            self._answered(lambda name=name: self.tap(name))

    def type(self, text):
        def tap_each():
            for character in text:
                self.tap(KEY_FOR[character])
                time.sleep(HOLD)

        self._answered(tap_each)

    def _point_at(self, x, y):
        size = self.screen().size
        self._send(*(("abs", {"axis": axis, "value": round((value + 0.5) * TABLET_RANGE / limit)})
                     for axis, value, limit in zip("xy", (x, y), size)))
        time.sleep(HOLD)

    def _button(self, down, button="left"):
        self._send(("btn", {"down": down, "button": button}))
        time.sleep(2 * HOLD)

    def move(self, x, y):
        self._answered(lambda: self._point_at(x, y))

    def click(self, x, y, button="left"):
        self.move(x, y)
        self._answered(lambda: (self._button(True, button), self._button(False, button)))

    def drag(self, x1, y1, x2, y2):
        self.move(x1, y1)
        self._button(True)
        for step in range(1, DRAG_STEPS + 1):
            self._point_at(x1 + (x2 - x1) * step / DRAG_STEPS, y1 + (y2 - y1) * step / DRAG_STEPS)
        self.settle()
        self._answered(lambda: self._button(False))
