"""SSD Secure Erase on the emulator's drives: the NVMe disk is formatted by the drive itself and left with none of its
old data, the SATA disk is not touched, and backing out at any prompt erases nothing."""

import hashlib

from emulator import disks
from setup_screen import TOOLS_FORM, form_shown

TOOLS_TAB_KEYS = ["right"] * 5


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def open_erase_page(vm):
    vm.await_stage("post")
    vm.key("delete")
    vm.await_stage("setup")
    vm.await_log(r"setup shown")
    vm.key(*TOOLS_TAB_KEYS)
    vm.await_log(form_shown(TOOLS_FORM))
    vm.key("down", "ret")
    return vm.await_log(r"secure erase page shown with (\d+) drives")


def test_erasing_the_nvme_disk_leaves_nothing_of_it_and_spares_the_other_disk(machine):
    with machine() as vm:
        nvme, sata = vm.state / disks.NVME_FILE, vm.state / disks.SATA_FILE
        assert nvme.read_bytes().count(0) < nvme.stat().st_size, "the NVMe disk starts with data on it"
        sata_before = digest(sata)
        shown = open_erase_page(vm)
        assert int(shown[1]) == 2
        vm.screen().save(vm.state / "erase-page.png")
        # The SATA drive is on the lower port and listed first; the NVMe drive asks for its sector format.
        vm.key("down", "ret")
        vm.screen().save(vm.state / "lba-formats.png")
        vm.key("ret")  # 512 B
        vm.key("left", "ret")  # first warning: Ok, beside Cancel that Enter alone would take
        vm.key("left", "ret")  # last warning: Ok
        vm.await_log(r"secure erase of QEMU NVMe Ctrl\s+started")
        vm.await_log(r"secure erase ended with 0")
        vm.screen().save(vm.state / "erased.png")
        vm.key("ret")
        vm.await_stage("reset")
    assert nvme.read_bytes().count(0) == nvme.stat().st_size, "old data is left on the NVMe disk"
    assert digest(sata) == sata_before, "the SATA disk was changed"


def test_backing_out_at_each_prompt_erases_nothing(machine):
    with machine() as vm:
        nvme, sata = vm.state / disks.NVME_FILE, vm.state / disks.SATA_FILE
        before = digest(nvme), digest(sata)
        open_erase_page(vm)
        vm.key("down", "ret")
        vm.key("esc")  # the sector-format menu
        vm.key("ret", "ret")
        vm.key("ret")  # first warning: Cancel, the default
        vm.key("ret", "ret", "left", "ret")
        vm.key("ret")  # last warning: Cancel
        vm.key("up", "ret")
        vm.key("ret")  # the SATA drive's warning: Cancel
        vm.key("esc")
        vm.screen().save(vm.state / "leave.png")
        vm.key("ret")  # yes, leave
        vm.await_log(r"secure erase page left")
        assert "secure erase of" not in vm.log()
    assert (digest(nvme), digest(sata)) == before


def test_the_sata_ssd_is_erased_with_a_password_that_it_no_longer_holds_afterwards(machine):
    with machine() as vm:
        nvme, sata = vm.state / disks.NVME_FILE, vm.state / disks.SATA_FILE
        nvme_before = digest(nvme)
        open_erase_page(vm)
        vm.key("ret")  # the SATA drive, first in the list
        vm.key("left", "ret")  # first warning: Ok
        vm.key("left", "ret")  # last warning: Ok
        vm.await_log(r"secure erase of QEMU HARDDISK\s+started")
        vm.await_log(r"secure erase ended with 0", timeout=600)
        vm.key("ret")
        vm.await_stage("reset")
        state = vm.variables()["FoyerDriveSecurity"]
        assert state[0] == 0, "the drive kept a password"
    assert sata.read_bytes().count(0) == sata.stat().st_size, "old data is left on the SATA disk"
    assert digest(nvme) == nvme_before, "the NVMe disk was changed"
