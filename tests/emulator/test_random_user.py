"""A seeded random user on the real machine: keys, clicks and drags through setup and the stock firmware's forms,
with saves and resets as they come. FOYER_RANDOM_MINUTES and FOYER_RANDOM_SEED make a longer or another walk."""

import os
import random
import time

from setup_screen import ADVANCED_FORM

KEYS = ["up", "down", "down", "left", "right", "ret", "ret", "esc", "tab", "pgup", "pgdn", "home", "end", "spc",
        "kp_add", "kp_subtract", "a", "7", "f1", "f5", "f7", "f9", "f10", "backspace"]
MINUTES = float(os.environ.get("FOYER_RANDOM_MINUTES", "0.5"))
SEED = int(os.environ.get("FOYER_RANDOM_SEED", "20261229"))
WIDTH, HEIGHT = 1024, 768


def test_a_random_user_neither_crashes_nor_hangs_setup(machine):
    walk = random.Random(SEED)
    with machine() as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_stage("setup")
        # Start in a stock form set, under the Advanced tab.
        vm.open_tab(ADVANCED_FORM)
        vm.focus_row("OVMF Platform Configuration")
        vm.key("ret")
        deadline = time.monotonic() + MINUTES * 60
        steps = 0
        while time.monotonic() < deadline:
            choice = walk.random()
            if choice < 0.15:
                vm.click(walk.randrange(WIDTH), walk.randrange(HEIGHT))
            elif choice < 0.2:
                vm.drag(walk.randrange(WIDTH), walk.randrange(HEIGHT), walk.randrange(WIDTH), walk.randrange(HEIGHT))
            elif choice < 0.23:
                # After a save and reset, or a boot that came back, this is the way into setup again.
                vm.tap("delete")
                time.sleep(0.3)
            else:
                vm.tap(walk.choice(KEYS))
                time.sleep(0.15)
            vm.check_alive()
            steps += 1
        vm.screen().save(vm.state / "random-user-last.png")
        assert steps > 0, f"seed {SEED}"
