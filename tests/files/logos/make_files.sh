#!/bin/sh
# Remakes the logo files of the tests with the ordinary writers of the world, and what their own readers decode them
# to. Needs cjpeg, djpeg and jpegtran (libjpeg-turbo-progs), convert (imagemagick) and Python's PIL.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY'
from PIL import Image
# Gradients with hard edges, 37 x 21 so that neither side is a multiple of 8 or 16.
w, h = 37, 21
picture = Image.new("RGB", (w, h))
for y in range(h):
    for x in range(w):
        edge = 255 if (x // 6 + y // 5) % 2 else 0
        picture.putpixel((x, y), (x * 255 // (w - 1), y * 255 // (h - 1), edge))
picture.save("source.ppm")
# A few colours for the palette files.
few = Image.new("RGB", (13, 7))
colours = [(200, 30, 40), (20, 160, 60), (30, 40, 220), (250, 250, 250), (0, 0, 0), (120, 90, 10)]
for y in range(7):
    for x in range(13):
        few.putpixel((x, y), colours[(x + 2 * y) % len(colours)])
few.save("few.ppm")
many = Image.new("RGB", (13, 7))
for y in range(7):
    for x in range(13):
        many.putpixel((x, y), ((x * 19 + y * 37) % 256, (x * 53) % 256, (y * 71 + x * 5) % 256))
many.save("many.ppm")
PY
cjpeg -baseline -sample 2x2 source.ppm > baseline420.jpg
cjpeg -baseline -sample 1x1 source.ppm > baseline444.jpg
cjpeg -baseline -sample 2x2 -restart 1 source.ppm > restart1.jpg
cjpeg -baseline -sample 2x2 -restart 1B source.ppm > restart1b.jpg
cjpeg -baseline -sample 1x1 -restart 1B source.ppm > restart1b444.jpg
jpegtran -restart 2B baseline420.jpg > jpegtran.jpg
cjpeg -progressive source.ppm > progressive.jpg
cjpeg -grayscale source.ppm > grey.jpg
/usr/bin/python3 - <<'PY'
# A camera's file: an Exif segment and no JFIF one.
data = open("baseline420.jpg", "rb").read()
assert data[2:4] == b"\xff\xe0"
jfif_end = 4 + int.from_bytes(data[4:6], "big")
tiff = b"MM\x00\x2a\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00"
exif = b"Exif\x00\x00" + tiff
segment = b"\xff\xe1" + (len(exif) + 2).to_bytes(2, "big") + exif
open("exif.jpg", "wb").write(data[:2] + segment + data[jfif_end:])
PY
for f in baseline420 baseline444 restart1 restart1b restart1b444 jpegtran exif; do
  djpeg -dct int -nosmooth -ppm $f.jpg > $f.ppm
done
# ImageMagick's palette files: 4 bits for a few colours, 8 for more; run-length coded unless told otherwise.
convert few.ppm -type palette -compress none BMP3:palette4.bmp
convert few.ppm -type palette -compress none palette4v5.bmp
convert many.ppm -type palette -compress none BMP3:palette8.bmp
convert many.ppm -type palette -compress none palette8v5.bmp
convert many.ppm -type palette palette8rle.bmp
convert source.ppm -type truecolor BMP3:truecolor24.bmp
convert source.ppm -type truecolor truecolor24v5.bmp
convert source.ppm -alpha on -define bmp3:alpha=true BMP3:truecolor32.bmp
convert source.ppm -alpha on truecolor32v5.bmp
/usr/bin/python3 - <<'PY'
# The V4 header is the V5 one without its last 16 bytes.
import struct
for bits in ("4", "8"):
    data = bytearray(open("palette%sv5.bmp" % bits, "rb").read())
    assert struct.unpack_from("<I", data, 14)[0] == 124
    v4 = data[:14 + 108] + data[14 + 124:]
    struct.pack_into("<I", v4, 2, len(v4))
    struct.pack_into("<I", v4, 10, struct.unpack_from("<I", data, 10)[0] - 16)
    struct.pack_into("<I", v4, 14, 108)
    open("palette%sv4.bmp" % bits, "wb").write(v4)
PY
rm -f source.ppm few.ppm many.ppm
/usr/bin/python3 - <<'PY'
from PIL import Image
import glob
for name in sorted(glob.glob("*.bmp")):
    Image.open(name).convert("RGB").save(name[:-4] + ".ppm")
PY
