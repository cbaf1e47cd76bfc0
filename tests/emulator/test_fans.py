import re

from PIL import Image

from setup_screen import enter_setup

BANDS = [(0xF0, 0x40, 0x20), (0x30, 0xC0, 0x30), (0x10, 0x50, 0xE0), (0xF0, 0xF0, 0xF0)]


def test_a_fan_curve_changes_the_speed_read_out_and_a_capture_lands_on_the_usb_drive(machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    with machine("fan_check", usb=usb) as vm:
        reset = int(vm.await_log(r"fan reset speed=\s*(\d+)")[1])
        standard = int(vm.await_log(r"fan standard speed=\s*(\d+)")[1])
        assert vm.await_log(r"rail 12V=(\S+)")[1] == "12.045V"
        capture = vm.await_log(r"capture (\S+) outcome=(\d+) (\d+)x(\d+)")
        vm.await_stage("post")
    assert 0 < standard < reset

    path, outcome, width, height = capture[1], int(capture[2]), int(capture[3]), int(capture[4])
    assert outcome == 0
    name = re.fullmatch(r"fs\d+:\\(\d{12}\.BMP)", path)[1]
    data = (usb / name).read_bytes()
    assert len(data) == 54 + 4 * width * height
    picture = Image.open(usb / name)  # an ordinary image library reads it
    assert picture.size == (width, height)
    picture = picture.convert("RGB")
    for band, colour in enumerate(BANDS):
        y = band * height // 4 + height // 8
        assert picture.getpixel((width // 2, y)) == colour, f"band {band}"


# What goes on by itself on the Main page: the header's date and clock, and the System Date and Time rows' values.
CLOCKS = [(270, 8, 456, 70), (460, 355, 800, 425)]


def page_of(shot, box=(0, 0, 1024, 768)):
    shot = shot.convert("RGB").copy()
    for clock in CLOCKS:
        shot.paste((0, 0, 0), clock)
    return shot.crop(box).tobytes()


def test_f12_in_setup_saves_the_screen_to_the_chosen_usb_drive(machine, tmp_path):
    usb = tmp_path / "usb"
    usb.mkdir()
    with machine(usb=usb) as vm:
        enter_setup(vm)
        before = vm.screen().convert("RGB")
        vm.key("f12")
        vm.settle()
        vm.screen().save(vm.state / "capture_menu.png")
        vm.key("ret")
        vm.settle()
        vm.screen().save(vm.state / "capture_saved.png")
        vm.key("ret")
        vm.settle()
        after = vm.screen().convert("RGB")
        after.save(vm.state / "capture_after.png")
        # The page above the System Date row, without the header's date and clock: both go on.
        page = (0, 0, 1024, 340)
        assert page_of(after, page) == page_of(before, page), "the page is not whole again"
    pictures = list(usb.glob("*.BMP"))
    assert len(pictures) == 1, "no picture on the drive"
    assert re.fullmatch(r"\d{12}\.BMP", pictures[0].name)
    picture = Image.open(pictures[0]).convert("RGB")
    assert picture.size == before.size
    assert page_of(picture) == page_of(before), "the picture is not the screen at F12"


SPEED = (112, 434, 272, 462)  # the fan page's speed read-out
# The fan page's points: the fans' list on the left, the profile buttons, the curve's middle point, and Apply.
CHA1_FAN, CHA2_FAN = (84, 206), (84, 254)
SILENT, MANUAL = (516, 573), (911, 573)
CURVE_MIDDLE = (645, 344)
APPLY = (731, 683)


def test_f6_programs_a_profile_and_a_dragged_curve_that_a_save_keeps(machine):
    with machine() as vm:
        enter_setup(vm)
        vm.key("f6")
        vm.settle()
        vm.click(*CHA2_FAN)
        vm.settle()
        full = vm.screen().crop(SPEED).tobytes()
        vm.click(*SILENT)
        vm.settle()
        vm.screen().save(vm.state / "fan_silent.png")
        assert vm.screen().crop(SPEED).tobytes() != full, "the speed did not follow the new curve"

        vm.click(*CHA1_FAN)
        vm.click(*MANUAL)
        vm.settle()
        vm.drag(*CURVE_MIDDLE, CURVE_MIDDLE[0] + 55, CURVE_MIDDLE[1] - 44)  # up and to the right
        vm.settle()
        vm.screen().save(vm.state / "fan_dragged.png")
        vm.click(*APPLY)
        vm.settle()
        vm.key("esc")
        vm.settle()
        vm.key("f10", "ret")
        vm.await_stage("reset")
    fans = machine().variables()["ZeloAiroSetupData"]
    assert (fans[48], fans[56]) == (3, 1), "CHA2 FAN is not on PWM and Silent"
    assert (fans[24], fans[32]) == (3, 3), "CHA1 FAN is not on PWM and Manual"
    assert fans[24 + 11] > 60 and fans[24 + 12] > 60, "the dragged point was not stored"
