from setup_screen import ACTIVATED, EDITOR_CLOSED, EDITOR_OPENED, TICK, reported

ACCENT = (0xF2, 0xB7, 0x00)
TEXT = (0xF2, 0xF4, 0xF7)
# The board's keypad opens at the bottom centre of the screen: 258 x 210, 48 pixels above the bottom.
KEYPAD_LEFT, KEYPAD_TOP = (1024 - 258) // 2, 768 - 210 - 48

# The demo page's controls by the ids that it logs them by; the three tiles follow one another.
BOOT_DEVICE, FAST_BOOT, FAN_STEP, ASSET_TAG, PASSWORD, WAKE_ON_LAN, SECURE_BOOT, SYSTEM_DATE, BOOT_MODE = range(1, 10)
FIRST_TILE = 10
SYSTEM_TIME = FIRST_TILE + 3

# Where the demo page puts its controls: a left column at x 224 and a right one at x 712, rows 40 high and 60
# apart; LEFT is the middle of a left control, 264 wide, and RIGHT the right column's left edge.
LEFT_EDGE, RIGHT = 224, 712
LEFT = LEFT_EDGE + 130
ROW_HEIGHT = 40
# The switch, 120 wide at the left edge: its right half is "Off".
SWITCH_OFF = LEFT_EDGE + 120 * 3 // 4
# The Boot Mode list's options, 28 high inside its 2-pixel border.
LIST_BORDER, LIST_ROW = 2, 28
# The tiles, 64 square and 16 apart, on a row 12 below the top of the list's third row.
TILE, TILE_GAP, TILES_BELOW = 64, 16, 12


def row(index):
    """The middle of the demo page's row `index`, on the screen."""
    return 16 + 72 + index * 60 + ROW_HEIGHT // 2


def top(index):
    return row(index) - ROW_HEIGHT // 2


def option_point(index):
    """The middle of the Boot Mode list's option `index`."""
    return RIGHT + 60, top(0) + LIST_BORDER + index * LIST_ROW + LIST_ROW // 2


def tile_point(index):
    return RIGHT + index * (TILE + TILE_GAP) + TILE // 2, top(2) + TILES_BELOW + TILE // 2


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
        vm.press_until_logged("enter", reported(BOOT_DEVICE, ACTIVATED))
        vm.settle()
        vm.key("down", "enter")
        opened = vm.screen()
        opened.save(vm.state / "combo_open.png")
        assert ink(opened, (LEFT - 120, row(1) + 24, LEFT + 130, row(1) + 110), TEXT) > 150, \
            "the drop-down is not on the screen"
        vm.key("down", "enter")
        vm.await_log(reported(FAST_BOOT, ACTIVATED, 1))

        # The tablet opens the keypad over the number, whose keys type into it: 7, 2 and Enter.
        vm.click(LEFT, row(2))
        keypad = vm.screen()
        keypad.save(vm.state / "keypad.png")
        assert ink(keypad, (KEYPAD_LEFT, KEYPAD_TOP, KEYPAD_LEFT + 258, KEYPAD_TOP + 210), ACCENT) > 20, \
            "the keypad's Enter key is missing"
        for x, y in (key_point(0, 0), key_point(1, 2), key_point(2, 3, 2)):
            vm.drag(x, y, x, y)  # the keypad reads the pointer as the page polls it: each key is held until lit
        vm.await_log(reported(FAN_STEP, ACTIVATED, 72))

        # A text takes typed keys and Backspace; a password shows masks and Enter moves on to the switch.
        vm.click(LEFT, row(3))
        vm.key("backspace", "backspace")
        vm.type("34")
        vm.key("enter")
        vm.await_log(reported(ASSET_TAG, ACTIVATED, "text Desk 34"))
        vm.click(LEFT, row(4))
        vm.type("abc")
        vm.screen().save(vm.state / "typed.png")
        vm.key("enter", "enter")
        vm.await_log(reported(WAKE_ON_LAN, ACTIVATED, 1))

        # The switch is on now: a click on its "Off" half asks for off; the greyed box takes no click.
        vm.click(SWITCH_OFF, row(5))
        vm.await_log(reported(WAKE_ON_LAN, ACTIVATED, 0))
        vm.click(LEFT, row(6))

        # The date opens its editor in place; Up steps the day and Enter writes it.
        vm.click(LEFT, row(7))
        vm.key("enter")
        vm.await_log(reported(SYSTEM_DATE, TICK, EDITOR_OPENED))
        vm.screen().save(vm.state / "date_open.png")
        vm.key("up", "enter")
        vm.await_log(reported(SYSTEM_DATE, ACTIVATED, r"\d{4}-\d\d-\d\d"))

        # The tablet chooses in the list and among the tiles, and hovering shows on the button.
        vm.click(*option_point(1))
        vm.await_log(reported(BOOT_MODE, ACTIVATED, 1))
        vm.click(*tile_point(2))
        vm.await_log(reported(FIRST_TILE + 2, ACTIVATED))
        vm.key("left")
        vm.key("enter")
        vm.await_log(reported(FIRST_TILE + 1, ACTIVATED))
        vm.move(LEFT, row(0))
        vm.screen().save(vm.state / "hovered.png")

        # The time opens by the keys and Escape closes it without a value.
        vm.click(RIGHT + 60, row(7))
        vm.key("enter")
        vm.await_log(reported(SYSTEM_TIME, TICK, EDITOR_OPENED))
        vm.screen().save(vm.state / "time_open.png")
        vm.key("esc")
        vm.await_log(reported(SYSTEM_TIME, TICK, EDITOR_CLOSED))
        assert f"control {SECURE_BOOT} event" not in vm.log(), "the greyed box reported"
        assert f"control {SYSTEM_TIME} event {ACTIVATED}" not in vm.log(), "Escape wrote the time"
