#!/bin/sh
# Remakes the PNG files of the picture decoder's tests with the ordinary writers of the world, and an 8-bit RGBA
# reference of each as Python's PIL reads it (16-bit samples scaled to 8 bits as they are, without a gamma change).
# Needs convert (imagemagick) and Python's PIL.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
from PIL import Image
w, h = 23, 13
rgb = Image.new("RGB", (w, h))
rgba = Image.new("RGBA", (w, h))
grey16 = Image.new("I;16", (w, h))
for y in range(h):
    for x in range(w):
        r, g, b = x * 255 // (w - 1), y * 255 // (h - 1), (x * y * 7) % 256
        rgb.putpixel((x, y), (r, g, b))
        rgba.putpixel((x, y), (r, g, b, (x * 11 + 40) % 256))
        grey16.putpixel((x, y), (x * 2851 + y * 1123) % 65536)
rgb.save("pil_rgb8.png")
rgba.save("pil_rgba8.png")
rgb.convert("L").save("pil_grey8.png")
rgb.convert("P", palette=Image.ADAPTIVE, colors=40).save("pil_palette.png")
grey16.save("pil_grey16.png")
rgb.save("source.ppm")
rgba.save("source_rgba.png")
PY
convert source.ppm -depth 16 PNG48:magick_rgb16.png
convert source_rgba.png -depth 16 PNG64:magick_rgba16.png
convert source.ppm -colorspace gray -depth 16 PNG:magick_grey16.png
convert source.ppm -interlace PNG PNG24:magick_adam7.png
convert source.ppm -type palette PNG8:magick_palette.png
rm -f source.ppm source_rgba.png
/usr/bin/python3 - <<'PY'
from PIL import Image
import glob
for name in sorted(glob.glob("*.png")):
    if name.endswith(".rgba"):
        continue
    image = Image.open(name)
    image.load()
    if image.mode in ("I;16", "I;16B", "I"):
        eight = Image.new("L", image.size)
        for y in range(image.size[1]):
            for x in range(image.size[0]):
                eight.putpixel((x, y), (image.getpixel((x, y)) * 255 + 32767) // 65535)
        image = eight
    open(name[:-4] + ".rgba", "wb").write(image.convert("RGBA").tobytes())
PY
