"""User profiles on a USB drive: F2 saves the settings as a profile that brings them back when loaded, a damaged or
foreign profile is refused and changes nothing, and Ctrl+F2 writes the settings as text."""

import struct
import uuid
import zlib

from setup_screen import TOOLS_FORM, form_shown

HEADER_SIZE = 48
CHECKSUM_AT, PLATFORM_AT, STORE_COUNT_AT, PAYLOAD_SIZE_AT = 40, 16, 12, 36
# The first store is "Setup": its length, its name, its GUID and its size come before its bytes. Byte 4 is the page
# setup opens on.
START_MODE_AT = HEADER_SIZE + 2 + 10 + 16 + 4 + 4
CHANGE = "Setup Opens In [Advanced Mode]->[Easy Mode]"


def open_profiles(vm):
    vm.await_stage("post")
    vm.key("delete")
    vm.await_stage("setup")
    vm.await_log(r"setup shown")
    vm.key(*["right"] * 5)
    vm.await_log(form_shown(TOOLS_FORM))
    vm.key("down", "down", "down", "down", "ret")
    vm.await_log(r"profile: the page opens")


def load(vm, row):
    vm.key("home", *["down"] * row, "ret")  # the file, then Yes
    vm.key("ret")
    answer = vm.await_log(r"profile: \S+ loaded with (-?\d+)")
    vm.screen().save(vm.state / f"loaded-{row}.png")
    vm.key("ret")
    return int(answer[1])


def leave_with_f10(vm):
    vm.key("esc", "ret")  # leave the page: Yes
    vm.key("f10", "ret")
    vm.await_stage("reset")


def sealed(data):
    data = bytearray(data)
    struct.pack_into("<I", data, CHECKSUM_AT, zlib.crc32(data[HEADER_SIZE:]))
    return bytes(data)


PASSWORD_STORE = ("DODAZIZISetup", "C811FA38-42C8-4579-A9BB-60E94EDDFB34")
PASSWORD_STORE_SIZE, ADMINISTRATOR_AT = 81, 40


def password_profile(saved):
    """The header of a real save around one store: the password store with an administrator password of its own."""
    name, guid = PASSWORD_STORE
    store = bytearray(PASSWORD_STORE_SIZE)
    store[ADMINISTRATOR_AT:ADMINISTRATOR_AT + 10] = "Hack1".encode("utf-16-le")
    payload = struct.pack("<H", len(name)) + name.encode("utf-16-le") + uuid.UUID(guid).bytes_le
    payload += struct.pack("<I", len(store)) + bytes(store)
    header = bytearray(saved[:HEADER_SIZE])
    struct.pack_into("<I", header, STORE_COUNT_AT, 1)
    struct.pack_into("<I", header, PAYLOAD_SIZE_AT, len(payload))
    return sealed(bytes(header) + payload)


def event_log(machine):
    log = machine().variables().get("BiosEventLog", b"")
    return log.decode("utf-16-le")


def test_a_saved_profile_brings_its_settings_back_and_a_damaged_or_foreign_one_is_refused(machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    with machine(usb=usb) as vm:
        open_profiles(vm)
        vm.key("f2")
        vm.type("A")
        vm.key("ret")
        vm.await_log(r"profile: saved fs\d+:\\A\.CMO, \d+ bytes")
        vm.screen().save(vm.state / "saved.png")
        vm.key("ret")
        # Saved again under the same name, the new profile takes the old one's place and leaves no other file.
        vm.key("f2")
        vm.type("A")
        vm.key("ret")
        vm.await_log(r"profile: saved fs\d+:\\A\.CMO, [1-9]\d* bytes")
        vm.key("ret")
        vm.key("ctrl-f2")
        vm.type("A")
        vm.key("ret")
        vm.await_log(r"profile: settings written to fs\d+:\\A_setting\.txt")
        vm.key("ret")

    assert sorted(path.name for path in usb.iterdir()) == ["A.CMO", "A_setting.txt"]
    text = (usb / "A_setting.txt").read_bytes()
    assert text.startswith(b"\xff\xfe")
    lines = text[2:].decode("utf-16-le").split("\r\n")
    assert lines[0].startswith("[20") and lines[0].endswith("]")
    assert "Setup Opens In [Advanced Mode]" in lines
    assert lines[-1] == ""  # every line is ended

    saved = (usb / "A.CMO").read_bytes()
    assert saved[:8] == b"FOYERCMO" and saved[START_MODE_AT] == 0
    easy = bytearray(saved)
    easy[START_MODE_AT] = 1
    (usb / "B_DAMAGED.CMO").write_bytes(bytes(easy))  # its checksum no longer fits
    foreign = bytearray(easy)
    foreign[PLATFORM_AT] ^= 0xFF
    (usb / "C_FOREIGN.CMO").write_bytes(sealed(foreign))
    (usb / "D_EASY.CMO").write_bytes(sealed(easy))
    (usb / "E_PASSWORD.CMO").write_bytes(password_profile(saved))
    passwords = machine().variables().get(PASSWORD_STORE[0])

    with machine(usb=usb) as vm:
        open_profiles(vm)
        assert load(vm, 1) == -1
        assert load(vm, 2) == -2
        # A profile loads only the stores a save writes, and never the passwords.
        assert load(vm, 4) == -1
        assert "board: the profile's store DODAZIZISetup is not one it may load" in vm.log()
        leave_with_f10(vm)
    assert CHANGE not in event_log(machine), "a refused profile changed a setting"
    assert machine().variables().get(PASSWORD_STORE[0]) == passwords, "a profile set a password"

    with machine(usb=usb) as vm:
        open_profiles(vm)
        assert load(vm, 3) == 0
        leave_with_f10(vm)
    assert CHANGE in event_log(machine)
