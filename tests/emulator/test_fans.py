import re

from PIL import Image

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
