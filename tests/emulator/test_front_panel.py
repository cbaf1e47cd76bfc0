"""The front panel and the boot-order panel on the real firmware: a boot order dragged on the panel and confirmed is
the order that the machine boots in, after leaving setup and after a reset."""

from emulator import BUILD
from test_boot import STARTED_FROM, launches
from setup_screen import BOOT_ORDER_PANEL, open_front_panel

# The boot-order panel's rows, 50 high and 10 apart below y 140, at 1024 x 768.
FIRST_ROW, SECOND_ROW = (605, 165), (605, 225)


def test_a_boot_order_dragged_on_the_panel_is_the_order_booted(machine, tmp_path):
    with machine() as vm:
        assert launches(vm, 2) == [("0000", ""), ("0001", "")]  # the board makes its options
        vm.execute("system_reset")
        vm.await_stage("post")
        vm.key("delete")
        vm.await_stage("setup")
        open_front_panel(vm)
        vm.move(*BOOT_ORDER_PANEL)  # the pointer rests there while Setup has the focus
        vm.screen().save(tmp_path / "front_panel.png")
        vm.key("right", "right", "right")
        vm.press_until_logged("ret", r"boot order panel shown with 2 rows")
        vm.settle()
        vm.drag(*SECOND_ROW, FIRST_ROW[0], FIRST_ROW[1] - 20)
        vm.await_log(r"boot order panel: 1 first")
        vm.screen().save(tmp_path / "boot_order_panel.png")
        vm.key("esc")
        vm.press_until_logged("ret", r"front panel shown")  # "Save & Exit Setup": Ok
        variables = vm.variables()
        assert variables["BootOrder"][:4] == bytes([1, 0, 0, 0])
        vm.key("right")  # the Exit panel
        vm.key("ret")
        assert launches(vm, 2) == [("0001", ""), ("0000", "")]
        vm.execute("system_reset")
        assert launches(vm, 2) == [("0001", ""), ("0000", "")]


def test_the_shell_panel_starts_a_shell_efi_from_the_usb_drive(machine, tmp_path):
    usb = tmp_path / "stick"
    usb.mkdir()
    (usb / "shell.efi").write_bytes((BUILD / "boot_probe.efi").read_bytes())
    with machine(usb=usb) as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_stage("setup")
        open_front_panel(vm)
        vm.key("right", "right")  # Setup, Exit, then Shell
        vm.press_until_logged("ret", r"front panel starts the shell")
        started = vm.await_log(STARTED_FROM, 60)
        assert started[2] != "unknown"  # a file on a drive, not a file of the firmware
        vm.settle()
        vm.screen().save(tmp_path / "after_shell.png")
