"""Turns a rendered PNG picture into the logo files of the volume: an uncompressed 24-bit BMP or a baseline JPEG
with three components and 4:2:0 chroma. Usage: logo_files.py <png> <output> [height]; the output's suffix picks the
format, and a height scales the picture to it."""

import sys

from PIL import Image


def main(source, output, height=None):
    picture = Image.open(source).convert("RGB")
    if height is not None:
        height = int(height)
        picture = picture.resize((max(1, picture.width * height // picture.height), height), Image.LANCZOS)
    if output.endswith(".bmp"):
        picture.save(output, "BMP")
    else:
        picture.save(output, "JPEG", quality=92, subsampling=2, progressive=False, optimize=False)


if __name__ == "__main__":
    main(*sys.argv[1:])
