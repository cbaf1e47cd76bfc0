import re
import subprocess
import sys
from pathlib import Path

from emulator import BUILD

TOOL = Path(__file__).resolve().parents[2] / "tools" / "update_capsule.py"
SERVER = Path(__file__).resolve().parent / "update_server.py"
ONLINE = BUILD / "foyer_online.fv"
NETWORK_BUTTON = (769, 690)
KEY = BUILD / "update_signing_key.pem"


def capsule(path, version=("31", "01"), date="03/01/2025"):
    subprocess.run([sys.executable, "-B", TOOL, "build", KEY, BUILD / "flash_driver.efi", path, "--version", *version,
                    "--date", date], check=True)
    return path.read_bytes()


def rows(vm):
    """The folder rows the browser listed last, by name."""
    listed = re.findall(r"browse: \S+ row (\d+) (\S+)", vm.log())
    return {name: int(row) for row, name in listed}


def choose(vm, name):
    vm.key("home", *["down"] * rows(vm)[name], "ret")
    vm.key("ret")  # "Do you want to read this file?" Yes


def test_a_signed_capsule_on_usb_is_programmed_and_junk_or_tampered_files_are_refused(machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    good = capsule(usb / "K90S3101.CAP")
    tampered = bytearray(good)
    tampered[len(good) // 2] ^= 0x40  # inside the image, under the signature
    (usb / "TAMPER.CAP").write_bytes(tampered)
    (usb / "SHORT.CAP").write_bytes(good[: len(good) - 4096])
    (usb / "JUNK.CAP").write_bytes(b"not a BIOS at all " * 300)
    (usb / "NOTES.TXT").write_text("not listed")

    with machine("update_request", usb=usb) as vm:
        vm.await_log(r"board: the flash holds BIOS 3001 of 02/19/2024")
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"update: the utility opens")
        vm.settle()
        assert "NOTES.TXT" not in rows(vm)

        choose(vm, "JUNK.CAP")
        vm.await_log(r"update: the image check failed: EFI_NOT_FOUND")
        vm.key("ret")
        # The running driver refuses a changed file, and a cut one before its own driver is even found.
        for name, status in (("TAMPER.CAP", "EFI_SECURITY_VIOLATION"), ("SHORT.CAP", "EFI_NOT_FOUND")):
            choose(vm, name)
            vm.await_log(r"update: the image check failed: " + status)
            vm.key("ret")
        assert not any(name.startswith("FlashSector") for name in vm.variables())

        choose(vm, "K90S3101.CAP")
        vm.key("ret")  # "Do you really want to update BIOS?" Yes
        vm.await_log(r"update: programming BIOS 3101 of 03/01/2025")
        vm.await_log(r"update: programmed")
        # Left unanswered, the final box gives way to the reset timer.
        vm.await_stage("reset")
        vm.await_log(r"board: the flash holds BIOS 3101 of 03/01/2025 for Lumen-K90-STX")
    written = [int(done) for done, total in re.findall(r"update: (\d+) of (\d+) written", vm.log())]
    assert written == sorted(written) and written[0] < written[-1] == max(written)
    assert len(set(written)) > 3


def fixed_addresses(vm, *rows):
    """Types the four rows of the fixed-address panel, from its first box, and leaves the focus on "OK"."""
    for row in rows:
        for octet in row.split("."):
            vm.type(octet)
            vm.key("tab")
    vm.key("tab")  # past "Back"


def test_with_the_switch_on_the_stack_is_turned_on_then_dhcp_and_fixed_addresses_reach_the_server(machine, tmp_path):
    served = tmp_path / "server.log"
    with machine("update_request", "update_resolver", volume=ONLINE,
                 beside=[[sys.executable, "-B", SERVER, served]]) as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"update: the utility opens")
        vm.settle()
        # The method page comes first: "via Internet" is chosen by its first press and acts on its second.
        vm.key("tab")
        vm.press_until_logged("ret", r"update: choice 1 chosen")
        vm.press_until_logged("ret", r"update: choice 1 taken")
        vm.settle()
        vm.key("ret")  # "... then reboots the system automatically. Continue?" Yes
        vm.await_stage("reset")
        assert vm.variables()["NetworkStackVar"][0] == 1

        # The utility opens again after the reset, and the stack is on now.
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"update: the utility opens")
        vm.settle()
        vm.key("tab")
        vm.press_until_logged("ret", r"update: choice 1 chosen")
        vm.press_until_logged("ret", r"update: choice 1 taken")
        vm.settle()
        vm.press_until_logged("ret", r"update: choice 0 chosen")  # DHCP
        vm.press_until_logged("ret", r"update: choice 0 taken")
        vm.await_log(r"update: the server answers on port 80")
        # The board has no REST transport over the firmware's HTTP yet, so the index cannot be read.
        vm.await_log(r"update: the index could not be read: EFI_NOT_FOUND")
        vm.settle()
        vm.key("ret")  # the error panel's OK

        # The network button, then the addresses by hand: the resolver is the one entered.
        vm.click(*NETWORK_BUTTON)
        vm.key("tab")
        vm.press_until_logged("ret", r"update: choice 1 chosen")  # Fixed IP
        vm.press_until_logged("ret", r"update: choice 1 taken")
        vm.settle()
        fixed_addresses(vm, "10.0.2.15", "255.255.255.0", "10.0.2.2", "10.0.2.2")
        vm.key("ret")
        vm.await_log(r"update: station 10\.0\.2\.15, resolver 10\.0\.2\.2")
        vm.await_log(r"update: the index could not be read: EFI_NOT_FOUND")
        assert served.read_text().splitlines()[1:] == ["dns download.foyer.example", "tcp 80"] * 2
        assert vm.variables()["EnterQikUpdate"] == b"\0"
