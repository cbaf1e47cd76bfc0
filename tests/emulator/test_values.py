import struct

from test_boot import first_boot
from setup_screen import ADVANCED_FORM, EXIT_FORM, EXIT_TAB, form_shown
from test_setup import TEXT, ink


def test_a_store_byte_written_through_routing_is_there_after_a_reboot(machine):
    with machine("values_check") as vm:
        first = vm.await_log(r"values setup was=(\d+) now=(\d+) browsers=(\d+) outside=(.+)")
        variables = vm.variables()
    was, now = int(first[1]), int(first[2])
    assert now == was + 1
    # Only the engine's Form Browser is left, and it serves drivers only from their callbacks.
    assert (first[3], first[4].strip()) == ("1", "EFI_UNSUPPORTED")
    assert len(variables["Setup"]) == 2676 and variables["Setup"][2016] == now
    assert variables["StdDefaults"].startswith(b"NVAR") and variables["MfgDefaults"].startswith(b"NVAR")

    with machine("values_check") as vm:
        second = vm.await_log(r"values setup was=(\d+) now=(\d+)")
    assert int(second[1]) == now


def test_first_boot_defaults_reach_the_store_once_with_one_reset(machine):
    # The number's default comes from an expression, the text's from a string: both are written on the first boot,
    # and the number asks for one reset. The next boot finds both markers and evaluates nothing.
    found = r"first boot setup=([0-9a-f]+)"
    with machine("first_boot_check") as vm:
        before = bytes.fromhex(vm.await_log(found)[1])
        vm.await_stage("reset")
        after = bytes.fromhex(vm.await_log(found)[1])
        vm.await_log(r"first boot trigger came back")
        variables = vm.variables()
    assert before == bytes(20)
    assert after[0] == 42
    assert after[10:20] == "ABC".encode("utf-16-le") + bytes(4)
    assert variables["ConstructDefaults4FirstBoot"] == bytes(8)
    assert variables["EvaluateDefaults4FirstBoot"] == bytes(8)


def enter_setup(vm, entry):
    """Opens setup and gives the POST delay that the service driver found in the engine's copy at that entry."""
    vm.await_stage("post")
    vm.key("delete")
    vm.await_stage("setup")
    delay = int(vm.await_log(rf"service entry={entry} setup=(-?\d+)")[1])
    vm.await_log(r"setup shown")
    vm.settle()
    return delay


def test_a_value_changed_through_the_service_is_saved_discarded_or_defaulted_as_the_user_says(machine):
    # First entry: the POST delay is raised in the engine's copy, and F10 saves it and resets.
    with machine("service_check") as vm:
        delay = enter_setup(vm, 0)
        assert 0 <= delay < 10
        vm.key("f10", "ret")
        vm.await_stage("reset")
        # Second entry: what was saved is there after the reset. Raised again, then Esc leaves without saving.
        assert enter_setup(vm, 1) == delay + 1
        vm.key("esc", "ret")
        vm.await_stage("boot")
        vm.execute("system_reset")
        # Third entry: the discarded value never reached storage. The optimal defaults are loaded and saved.
        assert enter_setup(vm, 2) == delay + 1
        assert "service changed setup=0" in vm.log()
        vm.key("f10", "ret")
        vm.await_stage("reset")
        vm.await_stage("post")
    assert machine().variables()["Setup"][2016] == 0


DIALOG_BAND = (8, 230)  # a point of the confirm dialog's band, left of its title
BAND = (0x2B, 0x2C, 0x2D)


def dialog_shown(vm):
    return vm.screen().convert("RGB").getpixel(DIALOG_BAND) == BAND


def choose_on_exit_tab(vm, rows_down):
    """Opens the Exit tab, confirms the row that many below its first, and waits until its work is done."""
    vm.click(*EXIT_TAB)
    vm.await_log(form_shown(top=EXIT_FORM))
    vm.settle()
    vm.key(*["down"] * rows_down, "ret")
    vm.wait_for(lambda: dialog_shown(vm), "the confirm dialog")
    vm.key("ret")  # Ok
    # Writing the user defaults to the emulated flash takes a while.
    vm.wait_for(lambda: not dialog_shown(vm), "the confirm dialog to close")
    vm.settle()


def test_user_defaults_bring_back_the_values_they_were_saved_with(machine):
    save_user_defaults, restore_user_defaults = 6, 7
    with machine("service_check") as vm:
        # The raised delay becomes the user defaults and is saved.
        delay = enter_setup(vm, 0)
        choose_on_exit_tab(vm, save_user_defaults)
        vm.key("f10", "ret")
        vm.await_stage("reset")
        # Raised once more, then the user defaults put the saved delay back, and that is saved.
        assert enter_setup(vm, 1) == delay + 1
        choose_on_exit_tab(vm, restore_user_defaults)
        vm.key("f10", "ret")
        vm.await_stage("reset")
        vm.await_stage("post")
    variables = machine().variables()
    assert variables["Setup"][2016] == delay + 1
    assert "UserDefaults" in variables


# The read-only row of the resolution kept for the next boot, in the greyed colour, and the list to change it.
RESOLUTION_ROWS = {"next boot": ((450, 155, 780, 179), (0x5C, 0x64, 0x70)), "choice": ((450, 193, 780, 221), TEXT)}


def open_platform_form(vm):
    """Opens setup on the stock platform form set of the Advanced tab."""
    vm.await_stage("post")
    vm.key("delete")
    vm.await_stage("setup")
    vm.await_log(r"setup shown")
    vm.settle()
    vm.open_tab(ADVANCED_FORM)
    vm.focus_row("OVMF Platform Configuration")
    vm.key("ret")
    assert vm.await_log(form_shown(top=ADVANCED_FORM))[1] != str(ADVANCED_FORM)
    vm.settle()
    return vm.screen()


def test_a_stock_drivers_setting_is_saved_by_f10_and_shown_again_after_the_reset(machine):
    # The platform driver answers for its store under a name of its own, not the one its form declares.
    with machine() as vm:
        first = open_platform_form(vm)
        assert "PlatformConfig" not in vm.variables()
        # The form opens on the resolution list, which takes its next entry; F10 saves it and resets.
        vm.key("ret")
        vm.settle()
        vm.key("down", "ret")
        vm.settle()
        vm.key("f10", "ret")
        vm.await_stage("reset")
        again = open_platform_form(vm)
        again.save(vm.state / "platform_after_reset.png")
        stored = vm.variables()["PlatformConfig"]
    # 640x480 was shown while nothing was stored; the next entry is 800x600, as width and height.
    assert struct.unpack_from("<II", stored) == (800, 600)
    for name, (box, colour) in RESOLUTION_ROWS.items():
        assert ink(again, box, colour) > 50, f"the {name} row is empty"
        assert first.crop(box).tobytes() != again.crop(box).tobytes(), f"the {name} row did not change"


def test_a_save_without_changes_leaves_every_stock_drivers_store_as_it_was(machine):
    # The platform driver stores whatever is routed to it, even the bytes it gave: nothing unchanged goes to it.
    first_boot(machine)
    with machine() as vm:
        vm.await_stage("post")
        before = vm.variables()
        vm.key("delete")
        vm.await_stage("setup")
        vm.await_log(r"setup shown")
        vm.settle()
        vm.key("f10", "ret")
        vm.await_stage("reset")
        vm.await_stage("post")
        after = vm.variables()
    assert "PlatformConfig" not in before
    # The monotonic counter goes up at every start. The board's own stores are written by the save, and the
    # Language question stores the language it shows in its full form; no store of another driver may differ.
    ours = {"MTC", "BoardBootSettings", "FPLayoutOrder", "Shortlist", "VornHardwareSignatureSetupUpdateCountVar",
            "PlatformLang"}
    changed = sorted(name for name in before.keys() | after.keys() if before.get(name) != after.get(name))
    assert not set(changed) - ours, changed
    assert "PlatformConfig" not in after
