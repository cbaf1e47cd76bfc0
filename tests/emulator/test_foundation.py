import io
import lzma
import random
import re
import shutil
import zlib

from PIL import Image

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LANGUAGE_NAMES = {"en-US": "English", "fr-FR": "Français", "zh-cht": "繁體中文", "zh-chs": "简体中文", "ja-JP": "日本語",
                  "de-DE": "Deutsch", "es-ES": "Español", "ru-RU": "Русский", "ko-KR": "한국어"}


def test_strings_are_registered_and_libraries_survive_interrupts(machine, tmp_path):
    data = bytes(random.Random(1).choices(b"abcdefgh", k=3 * 200 * 200))
    png = io.BytesIO()
    Image.frombytes("RGB", (200, 200), data).save(png, "PNG")
    usb = tmp_path / "usb"
    usb.mkdir()
    (usb / "data.z").write_bytes(zlib.compress(data))
    (usb / "data.lzma").write_bytes(lzma.compress(data, lzma.FORMAT_ALONE))
    (usb / "good.png").write_bytes(png.getvalue())
    (usb / "damaged.png").write_bytes(png.getvalue()[:5000] + bytes(64) + png.getvalue()[5064:])
    shutil.copyfile(FONT, usb / "font.ttf")

    with machine("library_check", usb=usb) as vm:
        ticks = int(vm.await_log(r"libraries done ticks=(\d+)")[1])
        vm.await_stage("post")
        log = vm.log()

    names = {code: bytes.fromhex(name).decode("utf-16-be") for code, name in re.findall(r"language (\S+) (\w+)", log)}
    assert names == LANGUAGE_NAMES
    results = {name: int(crc, 16) for name, crc in re.findall(r"library (\S+) crc=(\w+) different=0\n", log)}
    assert results.pop("font.ttf") != 0
    whole = zlib.crc32(data)
    assert results == {"data.z": whole, "data.lzma": whole, "good.png": whole, "damaged.png": 0}
    assert ticks > 0
