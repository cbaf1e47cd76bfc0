"""Numbers and gotos of the board's and the stock firmware's forms, typed and chosen on the real display."""

import re
import struct

from emulator import read_variables
from setup_screen import ADVANCED_FORM, BOOT_FORM

SETUP_POST_WORD = 5  # offset of "Start-up Option Word" in "Setup"


def open_setup(vm):
    vm.await_stage("post")
    vm.key("delete")
    vm.await_log(r"setup shown")
    vm.settle()


def test_a_two_byte_number_of_the_boards_forms_takes_a_typed_value_and_f10_saves_it(machine):
    with machine() as vm:
        open_setup(vm)
        vm.open_tab(BOOT_FORM)
        vm.focus_row(r"^Start-up Option Word$", start="home", step="down")
        vm.key(*["backspace"] * 5)
        vm.type("60000")
        vm.key("ret")
        typed = vm.screen()
        typed.save(vm.state / "typed.png")
        vm.key("f10", "ret")
        vm.await_stage("reset")
        stored = vm.variables()["Setup"]
    assert struct.unpack_from("<H", stored, SETUP_POST_WORD)[0] == 60000


def rows(vm):
    return re.findall(r"setup row (.*)", vm.log())


def open_vlans(vm):
    open_setup(vm)
    vm.open_tab(ADVANCED_FORM)
    vm.focus_row(r"^VLAN Configuration", start="home", step="down")
    vm.key("ret")
    vm.settle()
    # An interactive goto: the driver lists its VLANs in the form in its callback.
    vm.focus_row(r"^Enter Configuration Menu$")
    vm.key("ret")
    vm.settle()


def listed_vlans(vm):
    seen = len(rows(vm))
    vm.focus_row(r"^Remove VLAN$", start="home", step="down")
    return [row.strip() for row in rows(vm)[seen:] if row.strip().startswith("VLAN ID:")]


def test_a_vlan_added_in_the_stock_form_is_listed_after_a_reboot_and_removed(machine):
    with machine() as vm:
        open_vlans(vm)
        vm.focus_row(r"^ *VLAN ID$")
        vm.type("10")
        vm.key("ret")
        vm.focus_row(r"^ *Priority$")
        vm.type("3")  # over the 0 that the field shows
        vm.key("ret")
        vm.focus_row(r"^Add VLAN$")
        vm.key("ret")
        vm.settle()
        assert listed_vlans(vm) == ["VLAN ID:  10, Priority:3"]
    with machine() as vm:
        open_vlans(vm)
        vm.screen().save(vm.state / "vlans_after_reboot.png")
        assert listed_vlans(vm) == ["VLAN ID:  10, Priority:3"]
        vm.focus_row(r"^ *VLAN ID: +10, Priority:3$", start="home", step="down")
        vm.key("ret")  # marked for removal
        vm.focus_row(r"^Remove VLAN$")
        vm.key("ret")
        vm.settle()
        vm.screen().save(vm.state / "vlans_removed.png")
        assert listed_vlans(vm) == []


IP4_CONFIG = "5B446ED1-E30B-4FAA-871A-3654ECA36080"  # the stock IPv4 driver's stored settings, one per card
IP6_CONFIG = "937FE521-95AE-4D1A-8929-48BCD90AD31A"


def stored_by(vm, guid):
    return [bytes.fromhex(each["hex"]) for each in read_variables(vm.state) if each["guid"] == guid]


def type_into(vm, row, text):
    vm.focus_row(row, start="home", step="down")
    vm.type(text)
    vm.key("ret")


def test_a_static_ipv4_address_is_stored_by_the_drivers_own_save_and_setup_goes_on(machine):
    with machine() as vm:
        open_setup(vm)
        vm.open_tab(ADVANCED_FORM)
        vm.focus_row(r"^IPv4 Network Configuration", start="home", step="down")
        vm.key("ret")
        vm.focus_row(r"^Configured$", start="home", step="down")
        vm.key("ret", "down", "ret")  # Enabled; DHCP stays off
        type_into(vm, r"^Local IP Address$", "192.168.7.20")
        type_into(vm, r"^Local NetMask$", "255.255.255.0")
        type_into(vm, r"^Local Gateway$", "192.168.7.1")
        vm.focus_row(r"^Save Changes and Exit$", start="home", step="down")
        vm.key("ret")
        # The driver asks to submit its form set: setup stores it and goes back to the row it was entered from.
        vm.await_log(r"setup request 2 of question")
        vm.await_log(r"setup row IPv4 Network Configuration", timeout=30)
        vm.screen().save(vm.state / "ipv4_saved.png")
        stored = stored_by(vm, IP4_CONFIG)
    assert any(bytes([192, 168, 7, 20]) in value and bytes([255, 255, 255, 0]) in value for value in stored)


def test_a_manual_ipv6_address_is_stored_through_the_drivers_advanced_form(machine):
    address = bytes.fromhex("20010db8000000000000000000000020")
    with machine() as vm:
        open_setup(vm)
        vm.open_tab(ADVANCED_FORM)
        vm.focus_row(r"^IPv6 Network Configuration", start="home", step="down")
        vm.key("ret")
        vm.focus_row(r"^Enter Configuration Menu$", start="home", step="down")
        vm.key("ret")
        vm.focus_row(r"^Policy$", start="home", step="down")
        vm.key("ret", "down", "ret")  # manual
        vm.focus_row(r"^Advanced Configuration$", start="home", step="down")
        vm.key("ret")
        # The driver reads what was typed from the browser, asking for its form set's store by no name.
        type_into(vm, r"^New IPv6 address$", "2001:db8::20/64")
        vm.focus_row(r"^Commit Changes and Exit$", start="home", step="down")
        vm.key("ret")
        vm.await_log(r"setup row Advanced Configuration")
        vm.focus_row(r"^Save Changes and Exit$", start="home", step="down")
        vm.key("ret")
        vm.await_log(r"setup row IPv6 Network Configuration")
        vm.screen().save(vm.state / "ipv6_saved.png")
        stored = stored_by(vm, IP6_CONFIG)
    assert any(address in value for value in stored)


def open_tcg2(vm):
    open_setup(vm)
    vm.open_tab(ADVANCED_FORM)
    vm.focus_row(r"^TCG2 Configuration", start="home", step="down")
    vm.key("ret")


def set_banks(vm, choices):
    """Chooses each bank's row by the step from the value it shows: up to Disabled, down to Enabled."""
    for bank, step in choices:
        vm.focus_row(rf"^ *PCR Bank: {bank}$", start="home", step="down")
        vm.key("ret", step, "ret")
    vm.screen().save(vm.state / "banks_changed.png")
    vm.key("f10", "ret")
    vm.await_stage("reset")


def firmwares_question(vm, seen):
    """The firmware's own question about the banks at the next boot, once it is whole on the console."""
    vm.wait_for(lambda: "Press ESC to reject" in vm.console()[seen:], "the firmware's question")
    return vm.console()[seen:]


def test_the_tpms_pcr_banks_show_as_they_are_and_a_change_is_acted_on_at_the_next_boot(machine):
    with machine(tpm=True) as vm:
        open_tcg2(vm)
        # Questions without storage start at the defaults their driver gave them: the TPM's four active banks.
        seen = len(vm.console())
        set_banks(vm, [("SHA1", "up"), ("SHA384", "up"), ("SHA512", "up")])
        question = firmwares_question(vm, seen)
        assert "Current PCRBanks is 0xF." in question and "New PCRBanks is 0x2." in question
        vm.key("f12")  # the firmware changes the banks and restarts
        # After that restart the form shows SHA256 alone: turning SHA1 on again asks for both.
        open_tcg2(vm)
        seen = len(vm.console())
        set_banks(vm, [("SHA1", "down")])
        question = firmwares_question(vm, seen)
        vm.key("esc")
    assert "Current PCRBanks is 0x2." in question and "New PCRBanks is 0x3." in question


def test_an_http_boot_uri_is_stored_as_a_boot_option_and_a_short_description_is_refused(machine):
    uri = "http://10.0.2.2/boot.efi"
    with machine() as vm:
        open_setup(vm)
        vm.open_tab(ADVANCED_FORM)
        vm.focus_row(r"^HTTP Boot Configuration", start="home", step="down")
        vm.key("ret")
        type_into(vm, r"^Boot URI$", uri)
        # The driver leaves the description's least length to the browser, which says so and keeps the text it had.
        vm.focus_row(r"^Input the description$", start="home", step="down")
        vm.key(*["backspace"] * 12)
        vm.type("ab")
        vm.key("ret")
        vm.screen().save(vm.state / "short_description.png")
        vm.key("ret")  # the notice
        vm.key("f10", "ret")
        vm.await_stage("reset")
        options = [value for name, value in vm.variables().items() if re.fullmatch(r"Boot[0-9A-F]{4}", name)]
    assert any(uri.encode() in value and "UEFI HTTP".encode("utf-16-le") in value for value in options)



SECURE_BOOT_MODE = 4097  # the stock form's mode question: no storage, one byte, Standard 0 and Custom 1


def test_the_secure_boot_mode_reaches_its_driver_as_the_typed_value_of_the_option_chosen(machine):
    with machine() as vm:
        open_setup(vm)
        vm.open_tab(ADVANCED_FORM)
        vm.focus_row(r"^Secure Boot Configuration", start="home", step="down")
        vm.key("ret")
        vm.focus_row(r"^Secure Boot Mode", start="home", step="down")
        seen = len(vm.log())
        vm.key("ret", "down", "ret")
        # The question has no storage: its driver hears the change as a one-byte number, then sees its option.
        vm.await_log(rf"setup callback 1 of question {SECURE_BOOT_MODE} type 0 value 1 ")
        vm.focus_row(r"^Custom Secure Boot Options$", start="home", step="down")
        vm.screen().save(vm.state / "custom_mode.png")
        calls = re.findall(rf"setup callback (\d) of question {SECURE_BOOT_MODE} type (\d+) value (\w+)", vm.log()[seen:])
    assert calls[:2] == [("0", "0", "1"), ("1", "0", "1")]
