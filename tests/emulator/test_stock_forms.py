"""Numbers and gotos of the board's and the stock firmware's forms, typed and chosen on the real display."""

import re
import struct

SETUP_POST_WORD = 5  # offset of "Start-up Option Word" in "Setup"


def open_setup(vm):
    vm.await_stage("post")
    vm.key("delete")
    vm.await_log(r"setup shown")
    vm.settle()


def test_a_two_byte_number_of_the_boards_forms_takes_a_typed_value_and_f10_saves_it(machine):
    with machine() as vm:
        open_setup(vm)
        vm.open_tab(10008)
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
    vm.open_tab(10005)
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
