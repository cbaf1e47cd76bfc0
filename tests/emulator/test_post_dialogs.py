"""Another driver opens every dialog of the POST protocol on the real console and answers it with keys."""

from PIL import ImageChops

BOX = (300, 200, 500, 400)  # where the centred boxes stand on the 800 x 600 POST screen


def done(vm, step):
    match = vm.await_log(rf"dialogs: {step} done status=(\S+) answer=(\d+)")
    return match[1], int(match[2])


def opened(vm, step, shots=None, before=None):
    """Waits for the dialog, and when `before` is given for it to stand on the screen."""
    vm.await_log(rf"dialogs: {step} open")
    if before is not None:
        vm.wait_for(lambda: not same(vm.screen(), before), f"the {step} dialog")
    vm.settle()
    shot = vm.screen()
    if shots is not None:
        shot.save(shots / f"{step}.png")
    return shot


def same(a, b, box=BOX):
    return ImageChops.difference(a.crop(box), b.crop(box)).getbbox() is None


def test_each_dialog_draws_answers_its_keys_and_puts_the_screen_back(machine, tmp_path):
    with machine("post_dialogs") as vm:
        assert done(vm, "message") == ("EFI_SUCCESS", 0)
        before = vm.screen()

        opened(vm, "messagebox", tmp_path, before)
        vm.key("ret")
        assert done(vm, "messagebox") == ("EFI_SUCCESS", 0)
        assert same(vm.screen(), before)

        opened(vm, "yesno", tmp_path, before)
        vm.key("right", "ret")
        assert done(vm, "yesno") == ("EFI_SUCCESS", 1)
        assert same(vm.screen(), before)

        opened(vm, "custom", tmp_path, before)
        vm.key("right", "right", "ret")
        assert done(vm, "custom") == ("EFI_SUCCESS", 2)

        opened(vm, "keylist", tmp_path, before)
        vm.key("a", "f2")
        assert done(vm, "keylist") == ("EFI_SUCCESS", 12)
        assert same(vm.screen(), before)

        assert done(vm, "fivebuttons")[0] == "EFI_UNSUPPORTED"
        assert done(vm, "noevent")[0] == "EFI_INVALID_PARAMETER"
        assert done(vm, "nofields")[0] == "EFI_INVALID_PARAMETER"
        assert same(vm.screen(), before)

        opened(vm, "infobox", tmp_path, before)
        assert done(vm, "infobox") == ("EFI_SUCCESS", 0)
        assert same(vm.screen(), before)

        vm.await_log(r"dialogs: progress at 37")
        vm.settle()
        vm.screen().save(tmp_path / "progress37.png")
        vm.await_log(r"dialogs: progress at 150")
        vm.settle()
        vm.screen().save(tmp_path / "progress150.png")
        assert done(vm, "progress")[0] == "EFI_SUCCESS"
        assert same(vm.screen(), before)

        opened(vm, "textbox", tmp_path, before)
        vm.type("a7")
        vm.key("ret")
        vm.type("xyz")
        vm.key("ret")
        vm.type("34")
        vm.screen().save(tmp_path / "textbox-filled.png")
        vm.key("ret")
        assert vm.await_log(r"dialogs: textbox fields (\S*)")[1] == "7|xyz|24"
        assert done(vm, "textbox")[0] == "EFI_SUCCESS"
        assert same(vm.screen(), before)

        members = vm.await_log(r"dialogs: members (.*)")[1]
        assert members.startswith("cursor=0,5 attribute=30 bar=EFI_SUCCESS,EFI_SUCCESS"), members
        assert "logo=EFI_UNSUPPORTED switch=EFI_UNSUPPORTED" in members
        line = vm.screen().crop((400, 76, 568, 95))  # column 50 of row 4, in 8 x 19 cells
        line.save(tmp_path / "members.png")
        blue = sum(1 for r, g, b in line.getdata() if b > 100 and r < 60 and g < 60)
        yellow = sum(1 for r, g, b in line.getdata() if r > 150 and g > 150 and b < 100)
        assert blue > 1000 and yellow > 100, "the line at the cursor is not yellow on blue"

        done(vm, "handshake")
        handshake = vm.screen()
        opened(vm, "menu", tmp_path, handshake)
        vm.key("down", "ret")
        assert done(vm, "menu") == ("EFI_SUCCESS", 3)
        assert same(vm.screen(), handshake)
        opened(vm, "menuabort", None, handshake)
        vm.key("esc")
        vm.key("f4")
        assert done(vm, "menuabort")[0] == "EFI_ABORTED"
        assert same(vm.screen(), handshake)
