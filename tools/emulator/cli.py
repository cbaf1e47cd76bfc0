"""Runs Foyer on the emulator, or shows the variables that a machine has stored."""

import argparse
import json
import os
import shlex
import sys
import tempfile
import time
from pathlib import Path

from .machine import Machine, MachineError
from .nvram import read_variables

SCRIPT_HELP = """\
A script has one step a line, and runs without a window:
  key NAME...          QEMU key names, such as del, ret or ctrl-f2
  type TEXT
  move X Y | click X Y | drag X1 Y1 X2 Y2
  sleep SECONDS
  shot FILE.png
  await post|setup|boot|reset
Arguments after -- go to QEMU."""


def run_step(machine, line):
    verb, _, rest = line.partition(" ")
    pointer_steps = {"move": machine.move, "click": machine.click, "drag": machine.drag}
    if verb == "key":
        machine.key(*rest.split())
    elif verb == "type":
        machine.type(rest)
    elif verb in pointer_steps:
        pointer_steps[verb](*map(int, rest.split()))
    elif verb == "sleep":
        time.sleep(float(rest))
    elif verb == "shot":
        machine.screen().save(rest)
    elif verb == "await":
        machine.await_stage(rest)
    else:
        raise ValueError("no such step")
    machine.check_alive()


def run_script(machine, script):
    for number, line in enumerate(script.read_text().splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        try:
            run_step(machine, line.strip())
        except (ValueError, TypeError, KeyError) as error:
            raise MachineError(f"{script}:{number}: {shlex.quote(line)}: {error}") from error


def run(args, qemu_arguments):
    has_display = os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")
    display = "none" if args.script else "window" if has_display else "vnc"
    state = args.state or Path(tempfile.mkdtemp(prefix="foyer-"))
    machine = Machine(state, drivers=args.driver, usb=args.usb, display=display, qemu_arguments=qemu_arguments,
                      volume=args.volume, keep_state=bool(args.state), tpm=args.tpm)
    with machine:
        if args.script:
            run_script(machine, args.script)
            return
        print(f"Foyer is running {machine.where_shown()}. Press Del for setup there, and Ctrl-C here to stop.", flush=True)
        machine.wait_until_closed()


def main():
    arguments, qemu_arguments = sys.argv[1:], []
    if "--" in arguments:
        split = arguments.index("--")
        arguments, qemu_arguments = arguments[:split], arguments[split + 1:]

    parser = argparse.ArgumentParser(prog="tools/vm", description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    runner = commands.add_parser("run", help="start a machine", epilog=SCRIPT_HELP,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    runner.add_argument("--state", type=Path, help="a folder that keeps NVRAM and disks between runs")
    runner.add_argument("--driver", type=Path, action="append", default=[], help="another driver to start before POST")
    runner.add_argument("--usb", type=Path, help="a folder to attach as a USB drive; changes are copied back")
    runner.add_argument("--volume", type=Path, help="another build of foyer.fv")
    runner.add_argument("--script", type=Path, help="steps to run instead of a person")
    runner.add_argument("--tpm", action="store_true", help="attach a TPM 2.0 (swtpm)")
    commands.add_parser("vars", help="print the stored variables as JSON").add_argument("--state", type=Path, required=True)
    args = parser.parse_args(arguments)

    try:
        if args.command == "vars":
            print(json.dumps(read_variables(args.state), indent=2))
        else:
            run(args, qemu_arguments)
    except (MachineError, OSError) as error:
        print(f"tools/vm: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        pass
    return 0
