import io
import re
import subprocess
import sys
import zipfile
from pathlib import Path

from emulator import BUILD

TOOL = Path(__file__).resolve().parents[2] / "tools" / "update_capsule.py"
SERVER = Path(__file__).resolve().parent / "update_server.py"
ONLINE = BUILD / "foyer_online.fv"
NETWORK_BUTTON = (793, 725)
KEY = BUILD / "update_signing_key.pem"


def capsule(path, version=("31", "01"), date="03/01/2025", model="Lumen-K90-STX"):
    subprocess.run([sys.executable, "-B", TOOL, "build", KEY, BUILD / "flash_driver.efi", path, "--version", *version,
                    "--date", date, "--model", model], check=True)
    return path.read_bytes()


def appended(good, code):
    """A signed capsule with a volume after what its header claims, on a 4 KB boundary, whose flash driver file is
    `code`."""
    sys.path.insert(0, str(TOOL.parent))
    import firmware_volume as fv
    from update_capsule import FLASH_DRIVER_FILE

    padding = b"\xff" * (-len(good) % 4096)
    return good + padding + fv.volume([fv.file_of_kind("driver", FLASH_DRIVER_FILE, code)])


def rows(vm, drive):
    """The rows of the drive's folder that the browser listed last, by name."""
    listed = re.findall(rf"browse: {re.escape(drive)} row (\d+) (\S+)", vm.log())
    return {name: int(row) for row, name in listed}


def choose(vm, drive, name):
    vm.key("home", *["down"] * rows(vm, drive)[name], "ret")
    vm.key("ret")  # "Do you want to read this file?" Yes


def choose_drive(vm, file):
    """Takes the rows of the drive list in turn, as a person looks for the stick, until a drive lists `file`; gives
    that drive's path. The keys start on the drive list; a drive that lists anything takes them to its folder, from
    where Left brings them back."""
    keys = ()
    for row in range(8):
        vm.key(*keys, "home", *["down"] * row, "ret")
        vm.settle()
        drive = f"fs{row}:\\"
        if file in rows(vm, drive):
            return drive
        keys = ("left",) if rows(vm, drive) else ()
    raise AssertionError(f"no drive lists {file}")


def test_a_signed_capsule_on_usb_is_programmed_and_junk_or_tampered_files_are_refused(machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    good = capsule(usb / "K90S3101.CAP")
    tampered = bytearray(good)
    tampered[len(good) // 2] ^= 0x40  # inside the image, under the signature
    (usb / "TAMPER.CAP").write_bytes(tampered)
    (usb / "SHORT.CAP").write_bytes(good[: len(good) - 4096])
    (usb / "JUNK.CAP").write_bytes(b"not a BIOS at all " * 300)
    (usb / "APPENDED.CAP").write_bytes(appended(good, (BUILD / "boot_probe.efi").read_bytes()))
    (usb / "LONGER.CAP").write_bytes(good + bytes(100))
    (usb / "UNSIGNED.CAP").write_bytes(good[:-64] + bytes(64))
    capsule(tmp_path / "OTHER.CAP", model="Other-Board-X1")
    (usb / "OTHER.CAP").write_bytes((tmp_path / "OTHER.CAP").read_bytes())
    (usb / "NOTES.TXT").write_text("not listed")

    with machine("update_request", usb=usb) as vm:
        vm.await_log(r"board: the flash holds BIOS 3001 of 02/19/2024")
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"update: the utility opens")
        vm.settle()
        # The browser opens on fs0:\, a small empty volume, with the keys on the drive list; the stick is chosen there.
        assert "K90S3101.CAP" not in rows(vm, "fs0:\\")
        usb = choose_drive(vm, "K90S3101.CAP")
        assert "NOTES.TXT" not in rows(vm, usb)

        choose(vm, usb, "JUNK.CAP")
        vm.await_log(r"update: the image check failed: EFI_NOT_FOUND")
        vm.key("ret")
        # The running driver refuses a changed, unsigned or another board's file before any of its code runs, and a
        # file whose size is not the size its capsule claims, cut or with a volume appended, is not even walked.
        for name in ("TAMPER.CAP", "SHORT.CAP", "APPENDED.CAP", "LONGER.CAP", "UNSIGNED.CAP", "OTHER.CAP"):
            before = len(vm.log())
            choose(vm, usb, name)
            vm.await_log(r"update: the image check failed: EFI_SECURITY_VIOLATION")
            vm.key("ret")
            assert "probe: started" not in vm.log()[before:], name
        assert "board: the package is for Other-Board-X1, not for this board" in vm.log()
        assert not any(name.startswith("FlashSector") for name in vm.variables())

        choose(vm, usb, "K90S3101.CAP")
        vm.key("ret")  # "Do you really want to update BIOS?" Yes
        vm.await_log(r"update: programming BIOS 3101 of 03/01/2025")
        vm.await_log(r"update: programmed")
        # Left unanswered, the final box gives way to the reset timer.
        vm.await_stage("reset")
        vm.await_log(r"board: the flash holds BIOS 3101 of 03/01/2025 for Lumen-K90-STX")
    written = [int(done) for done, total in re.findall(r"update: (\d+) of (\d+) written", vm.log())]
    assert written == sorted(written) and written[0] < written[-1] == max(written)
    assert len(set(written)) > 3


def test_with_the_switch_on_the_way_by_storage_starts_at_the_drive_list(machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    (usb / "A.CAP").write_bytes(b"not a BIOS at all " * 300)
    with machine("update_request", usb=usb, volume=ONLINE) as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"update: the utility opens")
        vm.settle()
        # "via Storage Devices(s)" has the focus: chosen by its first press, taken by its second.
        vm.press_until_logged("ret", r"update: choice 0 chosen")
        vm.press_until_logged("ret", r"update: choice 0 taken")
        vm.settle()
        # The keys are on the drive list: moving to the stick and Enter list its root, where on the file list they
        # would ask about a file.
        choose_drive(vm, "A.CAP")


def fixed_addresses(vm, *rows):
    """Types the four rows of the fixed-address panel, from its first box, and leaves the focus on "OK"."""
    for row in rows:
        for octet in row.split("."):
            vm.type(octet)
            vm.key("tab")
    vm.key("tab")  # past "Back"


def archive(member, data, bad_crc=False):
    """A zip of one member; with `bad_crc` its recorded CRC-32 no longer matches the member."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as packed:
        packed.writestr(member, data)
    packed = bytearray(buffer.getvalue())
    if bad_crc:
        for signature, offset in ((b"PK\x03\x04", 14), (b"PK\x01\x02", 16)):
            at = packed.find(signature) + offset
            packed[at] ^= 0xFF
    return bytes(packed)


def offer(files, path):
    """The board's index file on the server: one release, 3101, at `path`."""
    index = files / "pub/ZELO/mb/idx/CML/Lumen-K90-STX.idx"
    index.parent.mkdir(parents=True, exist_ok=True)
    index.write_bytes(f"<version> 3101\r\n<release-date> 01/03/2025\r\n<path> {path}\r\n".encode())


def choose_certificate(files, name):
    """Tells the server which certificate to show; the file is replaced whole, so a handshake never reads half of it."""
    (files / ".certificate.new").write_text(name)
    (files / ".certificate.new").replace(files / ".certificate")


def connect_by_dhcp(vm):
    vm.click(*NETWORK_BUTTON)
    vm.settle()
    vm.press_until_logged("ret", r"update: choice 0 chosen")
    vm.press_until_logged("ret", r"update: choice 0 taken")


def test_with_the_switch_on_a_newer_bios_comes_over_https_and_refusals_program_nothing(machine, tmp_path):
    served, files = tmp_path / "server.log", tmp_path / "files"
    (files / "pub/bios").mkdir(parents=True)
    good = capsule(tmp_path / "K90S3101.CAP")
    (files / "pub/bios/K90S3101.zip").write_bytes(archive("K90S3101.CAP", good))
    (files / "pub/bios/K90SBAD.zip").write_bytes(archive("K90S3101.CAP", good, bad_crc=True))
    offer(files, "/pub/bios/K90S3101.zip")
    choose_certificate(files, "other")
    server = [sys.executable, "-B", SERVER, served, files, BUILD / "update_server_ca_key.pem",
              BUILD / "update_server_ca.der"]
    with machine("update_request", "update_resolver", volume=ONLINE, beside=[server]) as vm:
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

        # The utility opens again after the reset, and the stack is on now. The server shows a certificate of a CA
        # that the board does not know, then one of the board's CA for another name: each handshake fails, no file
        # is asked for, and the index cannot be read. The firmware's HTTP layer ends a refused handshake as it ends a
        # lost connection, which the board tries once more: two refusals each.
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"update: the utility opens")
        vm.settle()
        vm.key("tab")
        vm.press_until_logged("ret", r"update: choice 1 chosen")
        vm.press_until_logged("ret", r"update: choice 1 taken")
        vm.settle()
        for number, certificate in enumerate(("other", "misnamed")):
            choose_certificate(files, certificate)
            if number == 0:
                vm.press_until_logged("ret", r"update: choice 0 chosen")  # DHCP
                vm.press_until_logged("ret", r"update: choice 0 taken")
            else:
                connect_by_dhcp(vm)
            vm.await_log(r"update: the server answers on port 80")
            vm.await_log(r"board: the request failed")
            vm.await_log(r"update: the error panel tells of error 2")
            vm.settle()
            vm.key("ret")  # the error panel's OK
        assert served.read_text().count("tls refused") == 4 and "get " not in served.read_text()
        (files / ".certificate").unlink()

        # A missing file and a file that fails its CRC-32: each gets its message and nothing is programmed. The
        # first comes over fixed addresses, whose resolver is the one entered.
        refusals = [("/pub/bios/K90S3101-missing.zip", r"update: the download failed: EFI_NOT_FOUND"),
                    ("/pub/bios/K90SBAD.zip", r"update: File Unzip fail, Status = EFI_CRC_ERROR")]
        for number, (path, refused) in enumerate(refusals):
            offer(files, path)
            before = len(vm.log())
            if number == 0:
                vm.click(*NETWORK_BUTTON)
                vm.key("tab")
                vm.press_until_logged("ret", r"update: choice 1 chosen")  # Fixed IP
                vm.press_until_logged("ret", r"update: choice 1 taken")
                vm.settle()
                fixed_addresses(vm, "10.0.2.15", "255.255.255.0", "10.0.2.2", "10.0.2.2")
                vm.key("ret")
                vm.await_log(r"update: station 10\.0\.2\.15, resolver 10\.0\.2\.2")
            else:
                connect_by_dhcp(vm)
            vm.await_log(r"update: the server offers 3101")
            vm.settle()
            vm.key("ret")  # "Do you want to download this file and update your BIOS?" OK
            vm.await_log(refused)
            vm.await_log(r"update: the error panel tells of error 3")
            assert "update: programming" not in vm.log()[before:]
            vm.settle()
            vm.key("ret")
        assert f"get {refusals[0][0]} 404" in served.read_text()
        assert not any(name.startswith("FlashSector") for name in vm.variables())

        # The good archive: downloaded, unpacked, checked and programmed; after the reset the board reports it. The
        # archive's first connection is dropped at once, and the board asks again on a fresh one.
        offer(files, "/pub/bios/K90S3101.zip")
        connect_by_dhcp(vm)
        vm.await_log(r"update: the server offers 3101")
        vm.settle()
        (files / ".drop").touch()
        vm.key("ret")
        vm.await_log(r"update: the image of BIOS 3101 passed its checks")
        vm.settle()
        vm.key("ret")  # "Download successfully! ... Do you really want to update BIOS?" Yes
        vm.await_log(r"update: programming BIOS 3101 of 03/01/2025")
        vm.await_log(r"update: programmed")
        vm.await_stage("reset")
        vm.await_log(r"board: the flash holds BIOS 3101 of 03/01/2025 for Lumen-K90-STX")
        assert served.read_text().endswith("tls dropped\nget /pub/bios/K90S3101.zip 200\n")
        assert vm.variables()["EnterQikUpdate"] == b"\0"


def test_an_update_request_with_runtime_access_opens_nothing(machine):
    with machine("os_update_request") as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"setup shown")
        vm.settle()
        assert "update: the utility opens" not in vm.log()
    assert vm.variables()["EnterQikUpdate"] == b"\1"  # left as the system wrote it, and ignored
