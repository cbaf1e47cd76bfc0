"""The popups of the graphical setup on the real firmware: F10 lists the change and saves it with the change log,
Esc leaves without saving, and F8 at POST shows the boot override list, by keyboard and by pointer."""

HEADER = (512, 70)  # a point of the setup's header below its buttons, which is drawn in the panel colour
PANEL = (0x1B, 0x22, 0x2C)
ACCENT = (0xF2, 0xB7, 0x00)
CHANGE = "Setup Opens In [Advanced Mode]->[Easy Mode]"
BAND = (0x2B, 0x2C, 0x2D)  # the grey band of the confirm dialog and the selection list, from y 229 across the screen
BAND_TOP = 229
# The buttons of setup's confirm dialogs: Cancel of the save dialog, and OK of the exit dialog.
SAVE_CANCEL = (725, 551)
EXIT_OK = (585, 551)


def in_setup(vm):
    return vm.screen().convert("RGB").getpixel(HEADER) == PANEL


def popup_top(vm):
    """The y of the accent bar on top of the popup shown, or of the band of a popup drawn across the screen, or
    None."""
    shot = vm.screen().convert("RGB")
    if shot.getpixel((8, BAND_TOP + 1)) == BAND and shot.getpixel((1015, BAND_TOP + 1)) == BAND:
        return BAND_TOP
    return next((y for y in range(100, 500) if shot.getpixel((512, y)) == ACCENT), None)


def enter_setup(vm):
    vm.await_stage("post")
    vm.key("delete")
    vm.wait_for(lambda: in_setup(vm), "the setup page")
    vm.settle()


def change_start_page(vm):
    """The first page's "Setup Opens In" one-of, its fifth row that takes the focus, goes from Advanced Mode to Easy
    mode."""
    vm.key("down", "down", "down", "down", "ret", "down", "ret")


def log_lines(variables):
    return variables["BiosEventLog"].decode("utf-16-le").split("\0")


def test_f10_lists_the_change_saves_it_and_it_is_there_after_the_reset(machine, tmp_path):
    with machine() as vm:
        enter_setup(vm)
        before = vm.screen()
        change_start_page(vm)
        vm.key("f10")
        assert popup_top(vm) is not None
        vm.screen().save(tmp_path / "save_and_reset.png")
        # Cancel by pointer leaves the edit in place; F10 again and Ok saves and resets.
        vm.click(*SAVE_CANCEL)
        assert popup_top(vm) is None
        vm.key("f10", "ret")
        vm.await_stage("reset")
        enter_setup(vm)
        after = vm.screen()
    variables = machine().variables()
    assert CHANGE in log_lines(variables)
    assert log_lines(variables)[0].startswith("[20")
    assert len([line for line in log_lines(variables) if line.startswith("[")]) == 2  # opened twice
    assert before.tobytes() != after.tobytes()  # the page opens with the saved value


def test_esc_asks_and_leaves_without_saving_and_f8_offers_setup(machine, tmp_path):
    with machine() as vm:
        enter_setup(vm)
        stored = vm.variables().get("Setup")
        change_start_page(vm)
        vm.key("esc")
        assert popup_top(vm) is not None
        vm.screen().save(tmp_path / "exit.png")
        vm.click(*EXIT_OK)
        vm.await_stage("boot")
        vm.execute("system_reset")
        vm.await_stage("post")
        vm.key("f8")
        vm.wait_for(lambda: popup_top(vm) is not None, "the boot override list")
        vm.screen().save(tmp_path / "boot_override.png")
        vm.key("up", "ret")  # "Enter Setup", the last row
        vm.wait_for(lambda: in_setup(vm), "the setup page")
    variables = machine().variables()
    assert variables.get("Setup") == stored
    assert "BiosEventLog" not in variables


def boot_page(vm):
    """The rows at the end of the boot page, the fifth, which show the options' names."""
    vm.key("right", "right", "right", "right", "end")
    vm.settle()
    return vm.screen().convert("RGB").crop((0, 120, 800, 600))


def test_boot_option_names_read_the_same_after_the_boot_override_list_as_after_del(machine, tmp_path):
    with machine() as vm:
        enter_setup(vm)
        by_del = boot_page(vm)
        by_del.save(tmp_path / "by_del.png")
        vm.key("esc")
        vm.click(*EXIT_OK)
        vm.await_stage("boot")
        vm.execute("system_reset")
        vm.await_stage("post")
        vm.key("f8")
        vm.wait_for(lambda: popup_top(vm) is not None, "the boot override list")
        vm.key("up", "ret")  # "Enter Setup"
        vm.wait_for(lambda: in_setup(vm), "the setup page")
        vm.settle()
        by_list = boot_page(vm)
        by_list.save(tmp_path / "by_list.png")
    # The names are drawn from the options' descriptions: any addition made twice changes the rows.
    assert by_list.tobytes() == by_del.tobytes()
