"""The boot paths on the emulator. The disks hold a loader that reports which option started it (see
tests/emulator/programs/boot_probe.cpp); the boot_scenario driver arranges the variables for a test."""

import contextlib
import functools
import http.server
import re
import struct
import threading
import time

from emulator import BUILD
from emulator.disks import NVME_FILE, SATA_FILE, make_bootable, make_empty, mtools

STARTED = r"probe: started boot=(\w+) options=(.*?) blocks="
STARTED_FROM = r"probe: started boot=(\w+) options=.*? blocks=(\w+)"
RAM_DISK_BYTES = 4 << 20
FRESH_TIMEOUT_SECONDS = 3
POPUP_ACCENT = (0xF2, 0xB7, 0x00)
POPUP_BAND, POPUP_BAND_POINT = (0x2B, 0x2C, 0x2D), (8, 230)  # the grey band of a popup drawn across the screen


def scenario(*steps):
    return ["-fw_cfg", "name=opt/foyer/scenario,string=" + "\n".join(steps)]


def description(option):
    """The description of a stored Boot#### value."""
    characters = [option[at:at + 2] for at in range(6, len(option) - 1, 2)]
    return b"".join(characters[:characters.index(b"\0\0")]).decode("utf-16-le")


def descriptions(variables):
    return {name: description(value) for name, value in variables.items() if re.fullmatch(r"Boot[0-9A-F]{4}", name)}


def launches(vm, count, timeout=120):
    return [tuple(vm.await_log(STARTED, timeout).groups()) for _ in range(count)]


def first_boot(machine):
    """Lets the board make its options on a fresh machine."""
    with machine() as vm:
        launches(vm, 2)


def test_an_untouched_machine_waits_for_a_key_then_boots_its_options_in_order(machine):
    with machine() as vm:
        vm.await_log(r"progress 03058001")
        posted = time.monotonic()
        first = vm.await_log(STARTED, 120)
        # The firmware's timers follow the host's clock, which a busy host cannot make run fast; the guest's own
        # time stamps can, when its counter was calibrated while it was not scheduled.
        waited = time.monotonic() - posted
        assert [tuple(first.groups())] + launches(vm, 1) == [("0000", ""), ("0001", "")]
        variables = vm.variables()

    assert waited >= FRESH_TIMEOUT_SECONDS * 0.9
    assert variables["Timeout"] == struct.pack("<H", FRESH_TIMEOUT_SECONDS)
    assert variables["BootOrder"] == struct.pack("<HH", 0, 1)
    # Each option carries its disk's own name from the disk's driver: the NVMe disk's serial number and model.
    assert description(variables["Boot0000"]).startswith("UEFI: NVMe disk FOYER0001-QEMU NVMe Ctrl")
    assert description(variables["Boot0001"]).startswith("UEFI: SATA disk QEMU HARDDISK")
    # The stock firmware's own menu and its keys are gone, and stay gone after a restart.
    assert not any(name.startswith("Key") for name in variables)
    assert "BootCurrent" not in variables


def test_two_nvme_disks_get_options_told_apart_and_a_disk_on_another_bus_takes_its_new_name(machine, tmp_path):
    second = tmp_path / "nvme2.img"
    make_bootable(second, "nvme2.img", BUILD / "boot_probe.efi")
    extra = ["-drive", f"if=none,id=nvme2,format=raw,file={second}", "-device", "nvme,drive=nvme2,serial=FOYER0002"]
    with machine(qemu_arguments=extra) as vm:
        launches(vm, 3)
        names = descriptions(vm.variables())
    nvme = sorted(name for name in names.values() if name.startswith("UEFI: NVMe disk"))
    assert len(nvme) == 2 and nvme[0] != nvme[1]
    assert "FOYER0001" in nvme[0] and "FOYER0002" in nvme[1]

    # The NVMe disk and the SATA disk trade places: each option keeps its number and its disk, and is renamed.
    state = tmp_path / "state"
    before = names
    (state / NVME_FILE).rename(state / "swap.img")
    (state / SATA_FILE).rename(state / NVME_FILE)
    (state / "swap.img").rename(state / SATA_FILE)
    with machine() as vm:
        launches(vm, 2)
        after = descriptions(vm.variables())
    moved = [number for number, name in before.items() if "FOYER0001" in name][0]
    assert after[moved].startswith("UEFI: SATA disk QEMU HARDDISK")
    assert not any("FOYER0001" in name and name.startswith("UEFI: SATA") for name in after.values())
    assert any(name.startswith("UEFI: NVMe disk FOYER0001") for name in after.values())


def test_boot_next_goes_once_and_a_failed_option_leads_to_the_next(machine):
    first_boot(machine)
    with machine("boot_scenario", qemu_arguments=scenario("timeout 0", "next 0001", "options 0000 fail")) as vm:
        assert launches(vm, 3) == [("0001", ""), ("0000", "fail"), ("0001", "")]
        variables = vm.variables()
    assert "BootNext" not in variables
    assert variables["Timeout"] == struct.pack("<H", 0)


def test_short_forms_find_their_file_and_a_missing_one_leads_to_the_next(machine, tmp_path):
    first_boot(machine)
    usb = tmp_path / "stick"
    (usb / "EFI" / "BOOT").mkdir(parents=True)
    (usb / "EFI" / "BOOT" / "BOOTX64.EFI").write_bytes((BUILD / "boot_probe.efi").read_bytes())
    steps = scenario("timeout 0", "usb 0006", "file 0005 \\X\\PROBE.EFI", "file 0007 \\X\\MISSING.EFI",
                     "order 0006+0007+0005+0000")
    with machine("boot_scenario", usb=usb, qemu_arguments=steps) as vm:
        found = launches(vm, 3)
    # The USB class form and the file path each find a volume with their file; the missing file costs its option.
    assert [boot for boot, _ in found] == ["0006", "0005", "0000"]


def test_a_hot_key_boots_its_option(machine):
    first_boot(machine)
    with machine("boot_scenario", qemu_arguments=scenario("timeout 5", "key 0001 0D")) as vm:
        vm.await_log(r"scenario: key")
        vm.await_log(r"progress 03058001")
        for _ in range(20):
            vm.tap("f3")
        assert launches(vm, 1) == [("0001", "")]


def test_a_loader_can_leave_boot_services_and_nothing_of_ours_runs_after(machine):
    first_boot(machine)
    with machine("boot_scenario", qemu_arguments=scenario("timeout 0", "options 0000 exit")) as vm:
        assert launches(vm, 1) == [("0000", "exit")]
        vm.await_log(r"probe: exit boot services EFI_SUCCESS")
        vm.await_log(r"probe: alive boot=0000", timeout=60)
        log = vm.log()
    after = log[log.index("probe: exit boot services"):].splitlines()
    assert after == ["probe: exit boot services EFI_SUCCESS", "probe: alive boot=0000"]


def popup_shown(vm):
    shot = vm.screen().convert("RGB")
    if shot.getpixel(POPUP_BAND_POINT) == POPUP_BAND:
        return True
    return any(shot.getpixel((512, y)) == POPUP_ACCENT for y in range(100, 500))


def test_f8_shows_the_boot_menu_and_its_choice_boots(machine, tmp_path):
    first_boot(machine)
    with machine("boot_scenario", qemu_arguments=scenario("timeout 5")) as vm:
        vm.await_log(r"progress 03058001")
        # The graphical setup shows the menu as a popup: a band across the screen, or a panel with an accent bar on
        # top.
        vm.wait_for(lambda: (vm.tap("f8"), popup_shown(vm))[1], "the boot menu")
        vm.settle()
        vm.screen().save(tmp_path / "boot_menu.png")
        vm.key("down", "ret")
        assert launches(vm, 1) == [("0001", "")]


def test_f2_at_post_asks_for_our_setup_instead_of_booting(machine, tmp_path):
    first_boot(machine)
    with machine("boot_scenario", qemu_arguments=scenario("timeout 3")) as vm:
        vm.await_log(r"progress 03058001")
        # The stock firmware binds F2 to its own menu at every power-on; the board takes that binding back.
        for _ in range(10):
            vm.tap("f2")
            if "setup requested" in vm.log():
                break
        vm.await_log(r"setup shown")
        vm.settle()
        vm.screen().save(tmp_path / "setup.png")
        assert "probe: started" not in vm.log()

class BootFileHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {".efi": "application/efi", ".img": "application/vnd.efi-img", "": "application/octet-stream"}

    def log_message(self, *arguments):
        pass


@contextlib.contextmanager
def boot_server(folder):
    """Serves the folder over HTTP on the host's loopback, which the guest reaches at 10.0.2.2."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(BootFileHandler, directory=folder))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server.server_address[1]
    finally:
        server.shutdown()
        thread.join()


def test_uri_options_boot_a_downloaded_loader_and_a_disk_image_through_a_ram_disk(machine, tmp_path):
    first_boot(machine)
    served = tmp_path / "served"
    served.mkdir()
    loader = (BUILD / "boot_probe.efi").read_bytes()
    (served / "probe.efi").write_bytes(loader)
    disk = served / "disk.img"
    make_empty(disk, RAM_DISK_BYTES)
    mtools("mformat", disk, "-v", "NETBOOT", "::")
    mtools("mmd", disk, "::/EFI", "::/EFI/BOOT")
    mtools("mcopy", disk, BUILD / "boot_probe.efi", "::/EFI/BOOT/BOOTX64.EFI")
    with boot_server(served) as port:
        steps = scenario("timeout 0", f"uri 0008 http://10.0.2.2:{port}/probe.efi",
                         f"uri 0009 http://10.0.2.2:{port}/disk.img", "order 0008+0009+0000")
        with machine("boot_scenario", qemu_arguments=steps, host_network=True) as vm:
            found = [tuple(vm.await_log(STARTED_FROM, 300).groups()) for _ in range(3)]
    # The plain download runs from no disk; the disk image's loader runs from a RAM disk of the image's size.
    assert found == [("0008", "unknown"), ("0009", str(RAM_DISK_BYTES // 512)), ("0000", found[2][1])]


def test_a_deleted_option_leaves_the_boot_order_at_the_save(machine, tmp_path):
    with machine() as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"setup shown")
        vm.settle()
        vm.key("right", "right", "right", "right", "end", "up", "up")
        vm.settle()
        before = vm.variables()["BootOrder"]
        numbers = struct.unpack(f"<{len(before) // 2}H", before)
        assert len(numbers) >= 2
        vm.key("ret")  # the delete row's list: "None", then the options in their order
        vm.settle()
        vm.screen().save(tmp_path / "delete_list.png")
        assert "UEFI: SATA disk".encode("utf-16-le") in vm.variables()[f"Boot{numbers[1]:04X}"]
        vm.key("down", "down", "ret")
        vm.settle()
        box = vm.screen()
        box.save(tmp_path / "deleted.png")
        # Nothing is stored before the save.
        assert vm.variables()["BootOrder"] == before
        vm.key("ret", "f10", "ret")
        vm.await_stage("reset")
        stored = vm.variables()
    # The firmware may hand the freed number to an option of its own at the restart: the deleted one is known by its
    # description.
    assert description(stored[f"Boot{numbers[0]:04X}"]).startswith("UEFI: NVMe disk FOYER0001")
    assert not any("UEFI: SATA disk".encode("utf-16-le") in value for name, value in stored.items()
                   if name.startswith("Boot"))
