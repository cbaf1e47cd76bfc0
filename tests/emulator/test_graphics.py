from emulator.machine import MachineError
from PIL import Image

GROUND = (0x12, 0x16, 0x1C)
TEXT = (0xF2, 0xF4, 0xF7)
LINES = 9
TOP, STEP = 48, 44


def text_pixels(screen, top, bottom):
    """How many pixels of a band of the panel are (nearly) the text colour."""
    band = screen.crop((40, top, 984, bottom)).convert("RGB")
    return sum(1 for pixel in band.getdata() if all(abs(a - b) < 40 for a, b in zip(pixel, TEXT)))


def press_until_seen(vm):
    """Holds the left button. The emulator's tablet forgets a press made while the firmware resets the USB bus,
    which it may still be doing this early, so a press nobody saw is made again."""
    for _ in range(3):
        vm._send(("btn", {"down": True, "button": "left"}))
        try:
            return vm.await_log(r"button 6", timeout=20)
        except MachineError:
            vm._send(("btn", {"down": False, "button": "left"}))
    raise MachineError("the held button was never reported")


def test_text_in_every_language_is_drawn_and_the_cursor_follows_the_tablet(machine):
    with machine("text_check") as vm:
        assert vm.await_log(r"characters without a glyph: (\d+)")[1] == "0"
        match = vm.await_log(r"text drawn (\d+)x(\d+) fonts=(\d+)")
        assert (match[1], match[2], match[3]) == ("1024", "768", "3")
        screen = vm.screen()
        screen.save(vm.state / "languages.png")
        assert screen.getpixel((4, 4))[:3] == GROUND
        # Every line has ink across much of its width, so no language fell back to empty boxes or nothing.
        for line in range(LINES):
            top = TOP + line * STEP
            assert text_pixels(screen, top, top + STEP - 8) > 400, f"line {line} is nearly empty"

        vm.move(300, 200)
        vm.await_log(r"pointer 300 200 cursor=32")
        shown = vm.screen()
        shown.save(vm.state / "cursor.png")
        # The arrow's tip is drawn at the pointer, in the light fill of the cursor picture.
        assert all(channel > 200 for channel in shown.getpixel((303, 208))[:3])

        # A held button lasts as its state; a wheel step is one report of its own, then idle again.
        press_until_seen(vm)
        vm._send(("btn", {"down": False, "button": "left"}))
        vm.await_log(r"button 0")
        vm._send(("btn", {"down": True, "button": "wheel-down"}), ("btn", {"down": False, "button": "wheel-down"}))
        vm.await_log(r"button 10")
        vm.await_log(r"button 0")
