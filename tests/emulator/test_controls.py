ACCENT = (0xF2, 0xB7, 0x00)
TEXT = (0xF2, 0xF4, 0xF7)
# The board's keypad opens at the bottom centre of the screen: 258 x 210, 48 pixels above the bottom.
KEYPAD_LEFT, KEYPAD_TOP = (1024 - 258) // 2, 768 - 210 - 48


def key_point(column, row, span=1):
    return (KEYPAD_LEFT + 8 + column * 62 + (span * 56 + (span - 1) * 6) // 2,
            KEYPAD_TOP + 8 + row * 50 + 22)


def ink(screen, box, colour):
    band = screen.crop(box).convert("RGB")
    return sum(1 for pixel in band.getdata() if all(abs(a - b) < 40 for a, b in zip(pixel, colour)))


def test_a_combo_box_a_number_with_the_keypad_and_a_switch_answer_keys_and_tablet(machine):
    with machine("controls_demo") as vm:
        match = vm.await_log(r"controls ready number at (\d+) (\d+) switch at (\d+) (\d+)")
        vm.settle()
        vm.screen().save(vm.state / "controls.png")

        vm.key("enter")
        opened = vm.screen()
        opened.save(vm.state / "combo_open.png")
        # The drop-down lies below the box, outside it, and shows the other two options.
        assert ink(opened, (520, 180, 800, 265), TEXT) > 150, "the drop-down is not on the screen"
        vm.key("down", "enter")
        vm.await_log(r"control 1 event 9 1\b")

        vm.click(int(match[1]), int(match[2]))
        keypad = vm.screen()
        keypad.save(vm.state / "keypad.png")
        assert ink(keypad, (KEYPAD_LEFT, KEYPAD_TOP, KEYPAD_LEFT + 258, KEYPAD_TOP + 210), ACCENT) > 20, \
            "the keypad's Enter key is missing"
        # The keypad reads the pointer when the page polls it, so each key is held until the screen shows it lit.
        for x, y in (key_point(0, 0), key_point(1, 2), key_point(2, 3, 2)):  # 7, 2, Enter
            vm.drag(x, y, x, y)
        vm.await_log(r"control 2 event 9 72\b")
        vm.screen().save(vm.state / "typed.png")

        # The switch is off: a click on its left half asks for "on", and the value written back moves it.
        vm.click(int(match[3]), int(match[4]))
        vm.await_log(r"control 3 event 9 1\b")
        vm.screen().save(vm.state / "switched.png")
