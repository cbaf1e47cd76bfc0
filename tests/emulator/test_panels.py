from setup_screen import ACTIVATED, reported

ACCENT = (0xF2, 0xB7, 0x00)
TEXT = (0xF2, 0xF4, 0xF7)
# The first split button, by the id that the demo page logs it by.
FIRST_SPLIT = 20
# Where the demo page puts things: the panel's inside starts at (16, 16).
BOOT_LEFT, BOOT_MIDDLE, BOOT_STEP, BOOT_WIDTH = 16 + 208, 16 + 64 + 8 + 20, 176, 168
TREE_LEFT, TREE_TOP = 16 + 208, 16 + 152
SPLIT_LEFT, SPLIT_TOP, SPLIT_WIDTH = 16 + 208, 16 + 448, 300
GRAPH = (16 + 720, 16 + 152, 16 + 720 + 264, 16 + 152 + 80)


def ink(screen, box, colour):
    band = screen.crop(box).convert("RGB")
    return sum(1 for pixel in band.getdata() if all(abs(a - b) < 40 for a, b in zip(pixel, colour)))


PANEL = (0x1B, 0x22, 0x2C)


def drawn(screen, box):
    """How many pixels of an area are not the bare panel."""
    band = screen.crop(box).convert("RGB")
    return sum(1 for pixel in band.getdata() if any(abs(a - b) > 24 for a, b in zip(pixel, PANEL)))


def boot_centre(index):
    return BOOT_LEFT + index * BOOT_STEP + BOOT_WIDTH // 2, BOOT_MIDDLE


def test_the_panels_widgets_drag_open_and_report(machine):
    with machine("panels_demo") as vm:
        vm.await_log(r"panels ready")
        vm.settle()
        screen = vm.screen()
        screen.save(vm.state / "panels.png")
        assert drawn(screen, GRAPH) > 6000, "the temperature history is not drawn"

        # Dragging the last boot option to the front reports the option numbers in their new order.
        vm.drag(*boot_centre(3), *boot_centre(0))
        vm.await_log(r"order 2 3 1 0\b")
        vm.screen().save(vm.state / "dragged.png")

        # The cross of a split button reports 0; the tree's first section closes by its mark.
        vm.move(SPLIT_LEFT + SPLIT_WIDTH - 8, SPLIT_TOP + 20)
        vm.screen().save(vm.state / "split_hover.png")
        vm.click(SPLIT_LEFT + SPLIT_WIDTH - 8, SPLIT_TOP + 20)
        vm.await_log(reported(FIRST_SPLIT, ACTIVATED, 0))
        opened = vm.screen()
        vm.click(TREE_LEFT + 8, TREE_TOP + 11)
        vm.settle()
        closed = vm.screen()
        closed.save(vm.state / "tree_closed.png")
        rows = (TREE_LEFT + 24, TREE_TOP + 24, TREE_LEFT + 280, TREE_TOP + 70)
        assert ink(opened, rows, TEXT) > 2 * ink(closed, rows, TEXT), "the section's children did not close"
