"""What a person sees of POST: the logo and its table for the operating system, the setup password prompt."""

import re
import time

import pytest

from setup_screen import BOOT_FORM, DRIVE_SECURITY_FORM, MAIN_FORM, SECURITY_FORM, SECURITY_ROW, form_shown
from test_boot import STARTED, first_boot, scenario

ACCENT = (0xF2, 0xB7, 0x00)  # the open door of the logo
BGRT = r"post: bgrt (.*)\n"
LANGUAGE_BUTTON = (502, 40)  # the setup header's language button
DRIVE_ROW = (100, 291)  # the Security form's row of the one drive, named by its port and model
HINT_GREY = (0x98, 0x98, 0x98)


def post(*steps):
    return ["-fw_cfg", "name=opt/foyer/post,string=" + "\n".join(steps)]


def arrange(machine, *steps):
    """Stores the settings, then lets the next start of the machine use them."""
    with machine("post_scenario", qemu_arguments=post(*steps)) as vm:
        for step in steps:
            vm.await_log(rf"post: {re.escape(step)}: EFI_SUCCESS")
        if any(step.startswith("drive ") for step in steps):
            vm.await_log(r"post: drive password EFI_SUCCESS", 120)


def shows_accent(picture, box):
    region = picture.convert("RGB").crop(box)
    return any(abs(r - ACCENT[0]) + abs(g - ACCENT[1]) + abs(b - ACCENT[2]) < 40 for r, g, b in region.getdata())


def test_quiet_boot_shows_the_logo_and_publishes_it_for_the_operating_system(machine, tmp_path):
    arrange(machine, "quiet 2")
    with machine("post_scenario") as vm:
        vm.await_log(r"progress 03058001")
        vm.settle()
        shot = vm.screen()
        shot.save(tmp_path / "logo.png")
        vm.await_log(STARTED, 120)
        tables = re.findall(BGRT, vm.log())
    width, height = shot.size
    assert (width, height) == (1024, 768)  # the mode that every display shows
    assert shows_accent(shot, (width // 4, height // 4, width * 3 // 4, height * 3 // 4))
    assert shows_accent(shot, (width - 232, height - 144, width - 24, height - 104)), "the board's badge"
    assert not shows_accent(shot, (0, 0, width, height // 5))
    # Ours alone: the fitted logo and the badge, 40% of the width with the logo's middle at 38.2% of the height.
    # The setup hint drawn below it since means the picture is no longer shown untouched.
    assert tables == ["status=0 x=307 y=225 bmp=BM693x439 sum=0"], tables


@pytest.mark.parametrize("language", ["en-US", "de-DE"])
def test_the_setup_hint_under_the_logo_stands_clear_of_the_badge(machine, tmp_path, language):
    arrange(machine, "quiet 1", "language " + language)
    with machine("post_scenario") as vm:
        vm.await_log(r"progress 03058001")
        vm.settle()
        shot = vm.screen().convert("RGB")
        shot.save(tmp_path / f"logo-{language}.png")
    width, height = shot.size
    lower = height * 2 // 3
    # The hint's rows: the only ink on the left half under the logo. In those rows nothing but the hint, which stands
    # in the middle, so the ink there is as far from the left edge as from the right.
    ink = shot.convert("L").point(lambda v: 255 if v > 0x20 else 0)
    _, top, _, bottom = ink.crop((0, lower, width // 2, height)).getbbox()
    top, bottom = top + lower, bottom + lower
    left, _, right, _ = ink.crop((0, top - 4, width, bottom + 4)).getbbox()
    assert abs(left - (width - right)) <= 8, (left, right, width)
    # The badge above that line, whole on the screen.
    accent = shot.point(lambda v: 255 if v > 0xE0 else 0).split()[0]
    assert accent.crop((width // 2, lower, width, top)).getbbox() is not None, "the board's badge"
    badge = ink.crop((width // 2, lower, width, top - 4)).getbbox()
    assert badge[2] + width // 2 < width, badge


def test_without_the_logo_post_names_the_firmware_and_its_keys_before_the_handshake(machine, tmp_path):
    with machine() as vm:
        vm.await_log(r"progress 03058001")
        vm.wait_for(lambda: "Press F8 to choose the boot device" in vm.console(), "the key hints")
        handshake_started = "progress 03051001" in vm.log()
        vm.settle()
        shot = vm.screen()
        shot.save(tmp_path / "text_post.png")
        text = vm.console()
    assert not handshake_started, "the hints came only with the handshake"
    assert re.search(r"Version \d+\.\d\d\.\d{4}\. \(C\) 20\d\d", text), text
    assert "ZELO Lumen K90-STX ACPI BIOS Revision 3001" in text
    assert "Please press DEL or F2 to enter UEFI BIOS setting" in text
    grey = shot.convert("L")
    width, height = grey.size
    # Drawn on the screen as well: ink in the top rows and in the two rows at the bottom.
    assert grey.crop((0, 0, width // 2, 40)).getbbox() is not None
    assert grey.crop((0, height - 45, width // 2, height)).getbbox() is not None


def test_the_post_hints_are_in_the_language_chosen_in_setup(machine):
    with machine() as vm:
        vm.await_stage("post")
        vm.press_until_logged("delete", r"setup shown")
        vm.settle()
        vm.click(*LANGUAGE_BUTTON)  # English, then Français
        vm.key("home", "down", "ret")
        vm.await_log(r"setup language fr-FR")
        vm.key("f10", "ret")
        vm.await_stage("reset")
    with machine() as vm:
        vm.wait_for(lambda: "F2 " in vm.console() and "F8 " in vm.console(), "the hints")
        text = vm.console()
    assert "Appuyez sur SUPPR ou F2 pour ouvrir la configuration du BIOS UEFI" in text, text
    # The console's font has no accented letters, so the hint that needs them comes with its letters written plain
    # rather than with holes in its words.
    assert "Appuyez sur F8 pour choisir le peripherique de demarrage" in text, text


def test_the_hint_over_the_logo_comes_in_english_where_the_consoles_font_lacks_the_language(machine, tmp_path):
    arrange(machine, "quiet 1")
    with machine("post_scenario") as vm:
        vm.await_stage("post")
        vm.press_until_logged("delete", r"setup shown")
        vm.settle()
        vm.click(*LANGUAGE_BUTTON)
        vm.key("home", "down", "down", "down", "ret")  # 简体中文
        vm.await_log(r"setup language zh-chs")
        vm.key("f10", "ret")
        vm.await_stage("reset")
        vm.await_stage("post")
        vm.settle()
        shot = vm.screen()
        shot.save(tmp_path / "logo.png")
    # The hint's grey, in the band 60 pixels above the bottom and left of the board's badge.
    width, height = shot.size
    band = shot.convert("RGB").crop((width // 4, height - 80, width // 2, height - 56))
    assert any(pixel == HINT_GREY for pixel in band.getdata()), "no hint over the logo"


def test_a_setup_password_is_asked_after_the_reset_and_nothing_gets_past_three_wrong_ones(machine, tmp_path):
    arrange(machine, "password first Secret7")
    with machine("post_scenario") as vm:
        vm.await_log(r"progress 03051006")
        vm.settle()
        vm.screen().save(tmp_path / "prompt.png")
        # Neither the hot keys nor Esc leave the box.
        vm.key("f2", "f8", "esc")
        for attempt in range(3):
            vm.type("secret7")
            vm.key("ret")
            if attempt < 2:
                vm.key("ret")
        vm.await_log(r"error 83051001|error 03051001")
        vm.settle()
        vm.screen().save(tmp_path / "refused.png")
        vm.key("ret", "f2")
        time.sleep(8)
        assert not re.search(STARTED, vm.log())
        assert "progress 03050007" not in vm.log()  # no setup either


def test_the_password_asked_on_the_way_into_setup_stands_in_the_middle_of_the_screen(machine, tmp_path):
    arrange(machine, "password second Secret7")
    with machine("post_scenario") as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"progress 03051006")
        vm.settle()
        prompt = vm.screen()
        prompt.save(tmp_path / "prompt.png")
        vm.type("Secret7")
        vm.key("ret")
        vm.await_stage("setup")
        assert vm.screen().size == (1024, 768)  # the setup's own mode is back
    # The box's blue, with as much black on its left as on its right, and above as below.
    blue = prompt.convert("RGB").point(lambda v: 255 if v > 120 else 0).split()[2]
    left, top, right, bottom = blue.getbbox()
    width, height = prompt.size
    assert abs(left - (width - right)) <= 16, (left, right, width)
    assert abs(top - (height - bottom)) <= 40, (top, bottom, height)


@pytest.mark.parametrize("language", ["en-US", "de-DE", "ja-JP"])
def test_the_setup_password_box_reads_whole_where_the_console_lacks_the_letters(machine, tmp_path, language):
    arrange(machine, "password second Secret7", "language " + language)
    with machine("post_scenario") as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"progress 03051006")
        vm.settle()
        prompt = vm.screen()
        prompt.save(tmp_path / f"prompt-{language}.png")
        vm.type("wrong")
        vm.key("ret")
        vm.settle()
        vm.screen().save(tmp_path / f"refused-{language}.png")
        text = vm.console()
    if language == "ja-JP":
        # The console's font has no Japanese letters: the box speaks English rather than show blanks.
        assert "Enter Password" in text and "Invalid Password" in text, text
    # The frame stands whole: its top row is the box's blue from edge to edge, the title's letters on it.
    blue = prompt.convert("RGB").point(lambda v: 255 if v > 120 else 0).split()[2]
    left, top, right, bottom = blue.getbbox()
    row = [blue.getpixel((x, top + 2)) for x in range(left, right)]
    assert row.count(255) >= (right - left) * 9 // 10, (left, right, row.count(255))


def test_the_right_password_lets_the_machine_boot(machine):
    arrange(machine, "password first Secret7")
    with machine("post_scenario") as vm:
        vm.await_log(r"progress 03051006")
        vm.settle()
        vm.type("Secret7")
        vm.key("ret")
        vm.await_log(STARTED, 120)


def test_tab_leaves_the_logo_for_the_summary_and_an_error_waits_for_f1(machine, tmp_path):
    arrange(machine, "quiet 1")
    errors = ["-fw_cfg", "name=opt/foyer/post-errors,string=1 0 0 0 CMOS checksum is bad: defaults were loaded"]
    with machine("post_scenario", qemu_arguments=errors) as vm:
        vm.await_log(r"progress 03058001")
        vm.tap("tab")
        vm.wait_for(lambda: "Press F1 to Continue" in vm.console(), "the error prompt")
        vm.settle()
        vm.screen().save(tmp_path / "summary.png")
        text = vm.console()
        time.sleep(3)
        assert not re.search(STARTED, vm.log())
        vm.press_until_logged("f1", STARTED, 120)
    assert "CPU: " in text and "Speed: 3600MHz" in text
    assert re.search(r"Total Memory: 512MB \(\w+-\d+\)", text), text
    # The tablet is no boot mouse, and the keyboard is the emulator's own.
    assert "USB Devices total: 0 Drive, 0 Keyboard, 0 Mouse, 0 Hub" in text
    assert re.search(r"Detected Devices\.\.\..*QEMU NVMe Ctrl.*QEMU HARDDISK.*CMOS checksum is bad", text, re.S), text


def test_a_locked_drive_opens_only_to_its_password_and_is_frozen_before_the_boot(machine, tmp_path):
    arrange(machine, "drive Open4me")
    with machine("post_scenario") as vm:
        vm.wait_for(lambda: "Enter User password:" in vm.console(), "the drive's prompt")
        vm.settle()
        vm.screen().save(tmp_path / "drive.png")
        assert "P0:QEMU HARDDISK" in vm.console()
        vm.type("open4me")
        vm.key("ret")
        vm.wait_for(lambda: "Invalid Password" in vm.console(), "the refusal")
        vm.key("ret")
        vm.type("Open4me")
        vm.key("ret")
        status = int(vm.await_log(r"post: drive status=0x(\w+)", 120)[1], 16)
    assert status & 0x4 == 0, "unlocked"
    assert status & 0x8, "frozen"


@pytest.mark.parametrize("language", ["ja-JP", "zh-chs"])
def test_a_locked_drives_prompt_reads_whole_where_the_console_lacks_the_letters(machine, tmp_path, language):
    arrange(machine, "drive Open4me", "language " + language)
    with machine("post_scenario") as vm:
        vm.wait_for(lambda: "Enter User password:" in vm.console(), "the drive's prompt in English")
        vm.settle()
        vm.screen().save(tmp_path / f"drive-{language}.png")
        vm.type("nope")
        vm.key("ret")
        vm.wait_for(lambda: "Invalid Password" in vm.console(), "the refusal in English")
        vm.key("ret")
        vm.type("Open4me")
        vm.key("ret")
        status = int(vm.await_log(r"post: drive status=0x(\w+)", 120)[1], 16)
    assert status & 0x4 == 0, "unlocked"


def test_the_quiet_boot_chosen_in_setup_is_what_the_next_post_shows(machine, tmp_path):
    with machine() as vm:
        vm.await_stage("post")
        text_post = vm.screen()
        vm.key("delete")
        vm.await_log(r"setup shown")
        vm.settle()
        while not re.search(form_shown(BOOT_FORM), vm.log()):
            vm.key("right")
            vm.settle()
        # Quiet Boot, the row below the timeout: its list goes from Disabled to Enabled.
        vm.key("down", "ret")
        vm.settle()
        vm.key("down", "ret")
        vm.settle()
        vm.screen().save(tmp_path / "boot_tab.png")
        vm.key("f10", "ret")
        vm.await_stage("reset")
        vm.await_log(r"progress 03058001")
        vm.settle()
        shot = vm.screen()
        shot.save(tmp_path / "logo.png")
    width, height = shot.size
    assert not shows_accent(text_post, (0, 0) + text_post.size)
    assert shows_accent(shot, (width // 4, height // 4, width * 3 // 4, height * 3 // 4))


def test_a_drive_password_set_in_setup_locks_the_drive_until_it_is_given_at_post(machine, tmp_path):
    with machine() as vm:
        vm.await_stage("post")
        vm.key("delete")
        vm.await_log(r"setup shown")
        vm.settle()
        vm.click(*SECURITY_ROW)
        vm.await_log(form_shown(SECURITY_FORM, MAIN_FORM))
        vm.settle()
        vm.click(*DRIVE_ROW)
        vm.await_log(form_shown(DRIVE_SECURITY_FORM, MAIN_FORM))
        vm.settle()
        vm.key("ret")  # its user password, where the form opens: a new one, typed twice
        vm.settle()
        vm.type("Open4me")
        vm.key("tab")
        vm.type("Open4me")
        vm.key("ret")
        vm.settle()
        vm.screen().save(tmp_path / "set.png")
        vm.execute("system_reset")
        vm.wait_for(lambda: "Enter User password:" in vm.console(), "the drive's prompt")
        assert "P0:QEMU HARDDISK" in vm.console()
        vm.type("Open4me")
        vm.key("ret")
        vm.await_stage("boot")


def test_a_boot_option_that_changes_the_mode_and_returns_leaves_the_next_one_the_screen_of_the_logo(machine):
    first_boot(machine)
    arrange(machine, "quiet 1")
    screen = r"probe: started boot=(\w+) options=.*? screen=(\d+x\d+)"
    with machine("boot_scenario", qemu_arguments=scenario("timeout 0", "options 0000 mode")) as vm:
        first = vm.await_log(screen, 120).groups()
        changed = vm.await_log(r"probe: mode (\d+x\d+) EFI_SUCCESS")[1]
        second = vm.await_log(screen, 120).groups()
    assert first[0] == "0000" and changed != first[1]
    assert second == ("0001", first[1])


def logo_extent(picture):
    """The left, top, right and bottom of what is not black, above the badge and the setup hint at the bottom."""
    band = picture.convert("L")
    width, height = band.size
    return band.crop((0, 0, width, height - 160)).point(lambda v: 255 if v > 40 else 0).getbbox()


def test_the_full_screen_logo_takes_the_whole_width_where_the_normal_one_sits_in_the_middle(machine, tmp_path):
    shots = {}
    for name, steps in (("normal", ["quiet 1"]), ("full", ["setup 3 1"])):
        arrange(machine, *steps)
        with machine("post_scenario") as vm:
            vm.await_log(r"progress 03058001")
            vm.settle()
            shots[name] = vm.screen()
            shots[name].save(tmp_path / f"{name}.png")
    width, height = shots["full"].size
    normal, full = logo_extent(shots["normal"]), logo_extent(shots["full"])
    # The same picture, grown until it meets the sides of the screen, in the middle of it.
    assert full[2] - full[0] > 1.5 * (normal[2] - normal[0]), (normal, full)
    assert abs((full[1] + full[3]) / 2 - height / 2) < 20, full
