ACCENT = (0xF2, 0xB7, 0x00)
FOCUS_FILL = (0x2A, 0x3A, 0x52)
TEXT = (0xF2, 0xF4, 0xF7)
ROW_LEFT, ROW_TOP, ROW_STEP, ROW_HEIGHT, ROW_WIDTH = 152 + 32, 96 + 72, 52, 48, 656
ROWS = 9


def row_box(index):
    top = ROW_TOP + index * ROW_STEP
    return ROW_LEFT, top, ROW_LEFT + ROW_WIDTH, top + ROW_HEIGHT


def ink(screen, box, colour=TEXT):
    """How many pixels of an area are (nearly) the colour."""
    band = screen.crop(box).convert("RGB")
    return sum(1 for pixel in band.getdata() if all(abs(a - b) < 40 for a, b in zip(pixel, colour)))


def focused(screen, index):
    left, top, _, _ = row_box(index)
    return screen.getpixel((left + 4, top + 4))[:3] == FOCUS_FILL


def test_a_page_of_styled_rows_in_every_language_follows_keys_and_tablet(machine):
    with machine("widgets_demo") as vm:
        match = vm.await_log(r"demo ready (\d+)x(\d+) fonts=(\d+)")
        assert (match[1], match[2], match[3]) == ("1024", "768", "3")
        vm.settle()
        screen = vm.screen()
        screen.save(vm.state / "rows.png")
        assert ink(screen, (152, 96, 872, 96 + 64), ACCENT) > 100, "the title is missing"
        for row in range(ROWS):
            assert ink(screen, row_box(row)) > 300, f"row {row} shows hardly any text"
        assert focused(screen, 0) and not focused(screen, 1)

        vm.key("down", "down")
        vm.await_log(r"focus row 2")
        screen = vm.screen()
        screen.save(vm.state / "focus.png")
        assert focused(screen, 2) and not focused(screen, 0)
        vm.key("up")
        vm.await_log(r"focus row 1")

        vm.move(700, 600)
        # The tablet's scale may put the pointer a pixel short.
        match = vm.await_log(r"cursor (69[89]|70[01]) (59[89]|60[01]) image=1")
        x, y = int(match[1]), int(match[2])
        shown = vm.screen()
        shown.save(vm.state / "cursor.png")
        # The arrow's light fill lies just below and right of its tip.
        assert all(channel > 200 for channel in shown.getpixel((x + 3, y + 8))[:3])
