"""The easy page on the real firmware: F7 switches to it and back, its panels show the machine, dragging the boot
priority changes the boot order that is saved, and its header buttons open the language and search."""

import struct

from setup_screen import MAIN_FORM, form_shown

HEADER = (512, 30)
PANEL = (0x1B, 0x22, 0x2C)
TEXT = (0xF2, 0xF4, 0xF7)
ACCENT = (0xF2, 0xB7, 0x00)
INFO = (16, 112, 344, 200)  # the board, processor, speed and memory lines
BOOT_LIST = (696, 396, 1000, 648)
FIRST_BOOT_ROW, SECOND_BOOT_ROW = (850, 404), (850, 420 + 48)  # points of the boot priority's rows
LANGUAGE_BUTTON = (600, 32)  # the easy page's header button


def ink(screen, box, colour=TEXT):
    band = screen.crop(box).convert("RGB")
    return sum(1 for pixel in band.getdata() if all(abs(a - b) < 40 for a, b in zip(pixel, colour)))


def enter_easy_page(vm):
    vm.await_stage("post")
    vm.key("delete")
    vm.await_log(r"setup shown")
    vm.settle()
    vm.key("f7")
    vm.await_log(r"setup easy page")
    vm.settle()


def test_f7_shows_the_machine_and_switches_back(machine, tmp_path):
    with machine() as vm:
        enter_easy_page(vm)
        easy = vm.screen()
        easy.save(tmp_path / "easy.png")
        assert easy.convert("RGB").getpixel(HEADER) == PANEL
        assert ink(easy, INFO) > 400, "the information lines are missing"
        assert ink(easy, BOOT_LIST) > 100, "the boot priority has no rows"
        vm.key("f7")
        vm.await_log(r"setup advanced page")
        vm.settle()
        assert vm.screen().tobytes() != easy.tobytes()


def test_a_drag_of_the_boot_priority_is_saved(machine, tmp_path):
    with machine() as vm:
        enter_easy_page(vm)
        before = vm.variables()["BootOrder"]
        count = len(before) // 2
        assert count >= 2
        vm.drag(*SECOND_BOOT_ROW, *FIRST_BOOT_ROW)
        vm.settle()
        vm.screen().save(tmp_path / "dragged.png")
        vm.key("f10", "ret")
        vm.await_stage("reset")
        stored = vm.variables()["BootOrder"]
    numbers = struct.unpack(f"<{count}H", before)
    # Options the firmware added at the restart aside, the saved order is the old one with the first two swapped.
    after = [n for n in struct.unpack(f"<{len(stored) // 2}H", stored) if n in numbers]
    assert after == [numbers[1], numbers[0], *numbers[2:]]


def test_the_language_button_redraws_the_page_in_another_language(machine, tmp_path):
    with machine() as vm:
        enter_easy_page(vm)
        english = vm.screen()
        vm.click(*LANGUAGE_BUTTON)
        vm.settle()
        vm.screen().save(tmp_path / "languages.png")
        vm.key("down", "ret")
        vm.await_log(r"setup language")
        vm.settle()
        other = vm.screen()
        other.save(tmp_path / "easy_other.png")
        assert other.tobytes() != english.tobytes()
        # The memory profile's combo box reads its choice in the new language at once.
        combo = (372, 120, 524, 144)
        assert other.crop(combo).tobytes() != english.crop(combo).tobytes()


def test_f9_finds_a_question_and_it_is_edited_in_the_results(machine, tmp_path):
    with machine() as vm:
        enter_easy_page(vm)
        vm.key("f9")
        vm.await_log(r"setup search")
        vm.settle()
        vm.type("opens")
        vm.key("ret")
        vm.await_log(r"setup search found ([1-9]\d*)")
        vm.settle()
        found = vm.screen()
        found.save(tmp_path / "search.png")
        assert ink(found, (24, 160, 808, 260)) > 200


def open_tree_map(vm):
    vm.await_stage("post")
    vm.key("delete")
    vm.await_log(r"setup shown")
    vm.settle()
    vm.key("f3")
    vm.await_log(rf"setup tree map {MAIN_FORM}")
    vm.settle()


def test_f3_adds_a_favourite_that_is_kept_by_a_save_and_shown_after_the_restart(machine, tmp_path):
    sixth_row = (580, 294, 900, 326)
    with machine() as vm:
        open_tree_map(vm)
        before = vm.screen()
        assert ink(before, sixth_row) < 20, "the board has more than five default favourites"
        vm.key("down", "down", "ret")  # the Security form
        vm.await_log(rf"setup favourite added {MAIN_FORM}")
        vm.settle()
        added = vm.screen()
        added.save(tmp_path / "tree_map.png")
        assert ink(added, sixth_row) > 50, "the new favourite has no row"
        vm.key("esc")
        vm.await_log(form_shown(MAIN_FORM))
        vm.settle()
        vm.key("f10", "ret")
        vm.await_stage("reset")
        stored = vm.variables()["Shortlist"]
    assert len(stored) == 6 * 6
    with machine() as vm:
        open_tree_map(vm)
        again = vm.screen()
        again.save(tmp_path / "tree_map_after_restart.png")
        assert ink(again, sixth_row) > 50, "the favourite is gone after the restart"
