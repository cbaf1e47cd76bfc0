ACCENT = (0xF2, 0xB7, 0x00)
TEXT = (0xF2, 0xF4, 0xF7)
# The board's keypad opens at the bottom centre of the screen: 258 x 210, 48 pixels above the bottom.
KEYPAD_LEFT, KEYPAD_TOP = (1024 - 258) // 2, 768 - 210 - 48

# Where the demo page puts its controls: a left column at x 224 and a right one at x 712, rows 60 pixels apart.
LEFT, RIGHT = 224 + 130, 712


def row(index):
    return 16 + 72 + index * 60 + 20


def key_point(column, line, span=1):
    return (KEYPAD_LEFT + 8 + column * 62 + (span * 56 + (span - 1) * 6) // 2,
            KEYPAD_TOP + 8 + line * 50 + 22)


def ink(screen, box, colour):
    band = screen.crop(box).convert("RGB")
    return sum(1 for pixel in band.getdata() if all(abs(a - b) < 40 for a, b in zip(pixel, colour)))


def test_every_control_of_a_page_answers_the_keys_and_the_tablet(machine):
    with machine("controls_demo") as vm:
        vm.await_log(r"controls ready")
        vm.settle()
        vm.screen().save(vm.state / "controls.png")

        # Keys: the button reports Enter, the combo box opens below itself and chooses the next option.
        # The first key meets a page that has only just started to read the keyboard: pressed again if it is lost.
        vm.press_until_logged("enter", r"control 1 event 9\b")
        vm.settle()
        vm.key("down", "enter")
        opened = vm.screen()
        opened.save(vm.state / "combo_open.png")
        assert ink(opened, (LEFT - 120, row(1) + 24, LEFT + 130, row(1) + 110), TEXT) > 150, \
            "the drop-down is not on the screen"
        vm.key("down", "enter")
        vm.await_log(r"control 2 event 9 1\b")

        # The tablet opens the keypad over the number, whose keys type into it: 7, 2 and Enter.
        vm.click(LEFT, row(2))
        keypad = vm.screen()
        keypad.save(vm.state / "keypad.png")
        assert ink(keypad, (KEYPAD_LEFT, KEYPAD_TOP, KEYPAD_LEFT + 258, KEYPAD_TOP + 210), ACCENT) > 20, \
            "the keypad's Enter key is missing"
        for x, y in (key_point(0, 0), key_point(1, 2), key_point(2, 3, 2)):
            vm.drag(x, y, x, y)  # the keypad reads the pointer as the page polls it: each key is held until lit
        vm.await_log(r"control 3 event 9 72\b")

        # A text takes typed keys and Backspace; a password shows masks and Enter moves on to the switch.
        vm.click(LEFT, row(3))
        vm.key("backspace", "backspace")
        vm.type("34")
        vm.key("enter")
        vm.await_log(r"control 4 event 9 text Desk 34\b")
        vm.click(LEFT, row(4))
        vm.type("abc")
        vm.screen().save(vm.state / "typed.png")
        vm.key("enter", "enter")
        vm.await_log(r"control 6 event 9 1\b")

        # The switch is on now: a click on its "Off" half asks for off; the greyed box takes no click.
        vm.click(LEFT - 130 + 90, row(5))
        vm.await_log(r"control 6 event 9 0\b")
        vm.click(LEFT, row(6))

        # The date opens its editor in place; Up steps the day and Enter writes it.
        vm.click(LEFT, row(7))
        vm.key("enter")
        vm.await_log(r"control 8 event 23 3001\b")
        vm.screen().save(vm.state / "date_open.png")
        vm.key("up", "enter")
        vm.await_log(r"control 8 event 9 \d{4}-\d\d-\d\d")

        # The tablet chooses in the list and among the tiles, and hovering shows on the button.
        vm.click(RIGHT + 60, row(0) - 20 + 2 + 28 + 14)
        vm.await_log(r"control 9 event 9 1\b")
        vm.click(RIGHT + 2 * 80 + 32, row(2) + 24)
        vm.await_log(r"control 12 event 9\b")
        vm.key("left")
        vm.key("enter")
        vm.await_log(r"control 11 event 9\b")
        vm.move(LEFT, row(0))
        vm.screen().save(vm.state / "hovered.png")

        # The time opens by the keys and Escape closes it without a value.
        vm.click(RIGHT + 60, row(7))
        vm.key("enter")
        vm.await_log(r"control 13 event 23 3001\b")
        vm.screen().save(vm.state / "time_open.png")
        vm.key("esc")
        vm.await_log(r"control 13 event 23 3002\b")
        assert "control 7 event" not in vm.log(), "the greyed box reported"
        assert "control 13 event 9" not in vm.log(), "Escape wrote the time"
