"""The graphical setup on the real display: DEL opens it on the board's tabs, keys and the tablet walk it, and a
value of another driver's form is chosen from its list."""

from setup_screen import (ADVANCED_FORM, ADVANCED_TAB, BOOT_FORM, BOOT_TAB, DRIVER_HEALTH_FORM, FIRST_DRIVER_FORM,
                          MAIN_FORM, MAIN_TAB, MONITOR_FORM, SECURITY_ROW, enter_setup, form_shown)

TEXT = (0xF2, 0xF4, 0xF7)
ACCENT = (0xF2, 0xB7, 0x00)
MUTED = (0x9F, 0xA0, 0xA0)
ALARM = (0xFF, 0x5A, 0x5F)
# The tab bar, the form area and the help panel.
TABS = (44, 81, 793, 110)
ROWS = (0, 111, 837, 577)
HELP = (42, 587, 835, 680)


def ink(screen, box, colour=TEXT):
    band = screen.crop(box).convert("RGB")
    return sum(1 for pixel in band.getdata() if all(abs(a - b) < 40 for a, b in zip(pixel, colour)))


def test_del_opens_the_tabs_and_keys_walk_into_a_drivers_form_and_change_a_value(machine):
    with machine() as vm:
        enter_setup(vm)
        screen = vm.screen()
        screen.save(vm.state / "main.png")
        assert ink(screen, TABS, ACCENT) > 50, "the Main tab is not marked"
        assert ink(screen, TABS, MUTED) > 200, "the other tabs are missing"
        assert ink(screen, ROWS) > 2000 and ink(screen, HELP, MUTED) > 100

        vm.open_tab(ADVANCED_FORM)
        # The stock platform form set, a row that the dynamic goto made.
        vm.focus_row(r"Platform Configuration$")
        vm.key("ret")
        match = vm.await_log(form_shown(top=ADVANCED_FORM))
        assert match[1] != str(ADVANCED_FORM)
        vm.settle()
        shown = vm.screen()
        shown.save(vm.state / "platform.png")
        # The form opens on the resolution choice (the path row above it takes no focus), whose list opens and takes
        # the next entry.
        vm.key("ret")
        vm.settle()
        vm.key("down", "ret")
        vm.settle()
        chosen = vm.screen()
        chosen.save(vm.state / "chosen.png")
        choice = (450, 191, 780, 223)
        assert ink(chosen, choice) > 50 and shown.crop(choice).tobytes() != chosen.crop(choice).tobytes()
        vm.key("esc")
        vm.await_log(form_shown(ADVANCED_FORM))


# The stock HTTP boot form: the row that has the focus as it opens comes with no help, the one under it with some.
HTTP_BOOT_ROW = r"^HTTP Boot Configuration$"
UNEXPLAINED, EXPLAINED = r"(?m)setup row Input the description$", r"(?m)setup row Internet Protocol$"


def test_the_help_line_tells_of_the_focused_row_only_across_a_sub_form_and_a_tab(machine):
    """A row without help leaves the help panel empty: it shows neither the help of the row that opened the form, nor
    that of the row the focus came from, nor that of the other tab's row when the form is shown again."""
    with machine() as vm:
        enter_setup(vm)
        vm.open_tab(ADVANCED_FORM)
        vm.focus_row(HTTP_BOOT_ROW, start="home", step="down")
        assert ink(vm.screen(), HELP, MUTED) > 100, "the row that opens the form has help"
        vm.key("ret")
        vm.await_log(form_shown(FIRST_DRIVER_FORM, ADVANCED_FORM))
        vm.await_log(UNEXPLAINED)
        vm.settle()
        opened = vm.screen()
        opened.save(vm.state / "opened.png")
        assert ink(opened, HELP, MUTED) == 0, "the help of the row that opened the form"
        empty = opened.crop(HELP).tobytes()

        vm.key("down")
        vm.await_log(EXPLAINED)
        vm.settle()
        assert ink(vm.screen(), HELP, MUTED) > 100
        vm.key("up")
        vm.await_log(UNEXPLAINED)
        vm.settle()
        back = vm.screen()
        back.save(vm.state / "up.png")
        assert back.crop(HELP).tobytes() == empty, "the help of the row the focus came from"

        # Another tab by the keys, and back by the tablet, to the form and the row that had the focus.
        vm.key("right")
        vm.await_log(form_shown(MONITOR_FORM))
        vm.settle()
        assert ink(vm.screen(), HELP, MUTED) > 100, "the other tab's row has help"
        vm.click(*ADVANCED_TAB)
        vm.await_log(form_shown(FIRST_DRIVER_FORM, ADVANCED_FORM))
        vm.await_log(UNEXPLAINED)
        vm.settle()
        again = vm.screen()
        again.save(vm.state / "again.png")
        assert again.crop(HELP).tobytes() == empty, "the help of the other tab's row"


def test_the_tablet_opens_a_tab_and_a_form(machine):
    with machine() as vm:
        enter_setup(vm)
        vm.click(*BOOT_TAB)
        vm.await_log(form_shown(BOOT_FORM))
        vm.click(*MAIN_TAB)
        vm.await_log(form_shown(MAIN_FORM))
        vm.click(*SECURITY_ROW)
        vm.await_log(form_shown(top=MAIN_FORM))
        vm.screen().save(vm.state / "security.png")


def open_controllers(vm):
    vm.key("delete")
    vm.await_log(r"setup shown")
    vm.settle()
    vm.open_tab(ADVANCED_FORM)
    vm.focus_row(r"^Foyer Health Monitor ")
    vm.key("ret")
    vm.await_log(form_shown(DRIVER_HEALTH_FORM, ADVANCED_FORM))


def test_a_driver_that_reports_its_health_lists_its_controllers_and_a_repair_shows(machine):
    with machine() as vm:
        vm.await_stage("post")
        open_controllers(vm)
        vm.settle()
        listed = vm.screen()
        listed.save(vm.state / "controllers.png")
        # The first controller, which has the focus, asks for a repair; choosing it repairs it, and its row says so.
        vm.key("ret")
        vm.settle()
        repaired = vm.screen()
        repaired.save(vm.state / "repaired.png")
    first_row = (24, 164, 808, 196)
    # The names in the text colour, and the statuses that ask for something in the alarm colour in the value column.
    assert ink(listed, ROWS) > 1000
    assert ink(listed, (440, 120, 808, 592), ALARM) > 300
    # "Sensor hub     Repair Required" becomes the shorter "Sensor hub     Healthy".
    assert text_end(repaired, first_row) < text_end(listed, first_row) - 30
    assert ink(repaired, (24, 204, 808, 392)) > 1000, "the other controllers are still listed"


def text_end(screen, box):
    """The right end of the row's text: its last column with a bright pixel."""
    band = screen.crop(box).convert("L")
    width, height = band.size
    bright = [x for x in range(width) if any(band.getpixel((x, y)) > 128 for y in range(height))]
    return max(bright, default=0)


def test_a_ram_disk_made_in_the_stock_ram_disk_form_is_listed_there(machine):
    with machine() as vm:
        enter_setup(vm)
        vm.open_tab(ADVANCED_FORM)
        vm.focus_row(r"^RAM Disk Configuration$")
        vm.key("ret")
        vm.await_log(form_shown(top=ADVANCED_FORM))
        vm.focus_row(r"^Create raw$", start="home", step="down")
        vm.key("ret")
        vm.await_log(form_shown(top=ADVANCED_FORM))
        # The form's own size; its action makes the disk and goes back to the list, which names it.
        vm.focus_row(r"^Create & Exit$", start="home", step="down")
        vm.key("ret")
        vm.await_log(form_shown(top=ADVANCED_FORM))
        vm.focus_row(r"^ *RAM Disk 0: \[0x[0-9A-F]+, 0x[0-9A-F]+\]$", start="home", step="down")
        vm.screen().save(vm.state / "ram_disks.png")


def test_a_controller_that_asks_to_be_configured_opens_its_drivers_form_and_the_saved_choice_makes_it_healthy(
        machine):
    with machine() as vm:
        vm.await_stage("post")
        open_controllers(vm)
        vm.focus_row(r"^Thermal probe +Configuration Required$", start="home", step="down")
        vm.key("ret")
        # The monitor's own form, below the driver-health page.
        vm.await_log(form_shown(FIRST_DRIVER_FORM, ADVANCED_FORM))
        vm.focus_row(r"^Thermal Probe Placement$", start="home", step="down")
        vm.settle()
        vm.screen().save(vm.state / "probe_form.png")
        vm.key("ret")
        vm.settle()
        vm.key("down", "ret")
        vm.settle()
        vm.key("f10", "ret")
        vm.await_stage("reset")
        assert vm.variables()["ThermalProbeSetup"] == b"\x01"
        vm.await_stage("post")
        open_controllers(vm)
        vm.focus_row(r"^Thermal probe +Healthy$", start="home", step="down")
