"""Subsets the user-interface fonts: build_fonts.py OUT_FOLDER STRINGS_FOLDER

Writes primary.ttf (Latin, Greek, Cyrillic), ideographs.ttf (Han, kana and CJK punctuation), hangul.ttf (Hangul and
the arrows and shapes, the arrows drawn as DejaVu Sans draws them), and default.ttf, the small Latin font stored in the
driver image. Every character of every
translation must have a glyph in one of the first three, or the build fails and names what is missing.
"""

import argparse
import sys
from pathlib import Path

import polib
from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FONTS = Path("/usr/share/fonts/truetype")
ROBOTO = FONTS / "roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"
DROID = FONTS / "droid/DroidSansFallbackFull.ttf"
NANUM = FONTS / "nanum/NanumGothic.ttf"
DEJAVU = FONTS / "dejavu/DejaVuSans.ttf"


def spans(*ranges):
    return {code for first, last in ranges for code in range(first, last + 1)}


# All of Latin and Cyrillic, since other drivers' texts are not known in advance.
LATIN = spans((0x20, 0x7E), (0xA0, 0x24F), (0x1E00, 0x1EFF), (0x2000, 0x206F), (0x20A0, 0x20CF), (0x2100, 0x214F))
GREEK_CYRILLIC = spans((0x370, 0x3FF), (0x400, 0x52F), (0x2DE0, 0x2DFF), (0xA640, 0xA69F), (0x1C80, 0x1C8F))
KANA_AND_PUNCTUATION = spans((0x3000, 0x30FF), (0x31F0, 0x31FF), (0xFF00, 0xFFEF))
HANGUL = spans((0x1100, 0x11FF), (0x3130, 0x318F), (0xAC00, 0xD7A3))
ARROWS = spans((0x2190, 0x21FF))
SYMBOLS = ARROWS | spans((0x2200, 0x22FF), (0x2500, 0x25FF), (0x2600, 0x26FF))
DEFAULT = spans((0x20, 0x7E), (0xA0, 0xFF))


def common_han():
    """The ideographs of the everyday character sets of simplified and traditional Chinese and of Japanese."""
    han = set()
    sets = [("gb2312", range(0xB0, 0xF8), range(0xA1, 0xFF)),
            ("shift_jis", [*range(0x88, 0xA0), *range(0xE0, 0xEB)], range(0x40, 0xFD)),
            ("big5", range(0xA4, 0xC7), [*range(0x40, 0x7F), *range(0xA1, 0xFF)])]
    for codec, leads, trails in sets:
        for lead in leads:
            for trail in trails:
                try:
                    text = bytes([lead, trail]).decode(codec)
                except UnicodeDecodeError:
                    continue
                if len(text) == 1 and 0x3400 <= ord(text) <= 0x9FFF:
                    han.add(ord(text))
    return han


def translated_characters(folder):
    characters = set()
    for path in sorted(Path(folder).glob("**/*.po")):
        for entry in polib.pofile(str(path)):
            characters.update(ord(c) for c in entry.msgstr + entry.msgid if c >= " ")
    return characters


def redraw_glyphs(font, source, characters):
    """Replaces the glyphs of these characters with the source font's, scaled to the font's em, keeping their width
    in proportion: Nanum's arrows are thin and stand off the line that Latin text sits on."""
    donor = TTFont(str(source))
    donor_map, own_map = donor.getBestCmap(), font.getBestCmap()
    donor_glyphs = donor.getGlyphSet()
    scale = font["head"].unitsPerEm / donor["head"].unitsPerEm
    for code in sorted(characters):
        if code not in donor_map or code not in own_map:
            continue
        name, donor_name = own_map[code], donor_map[code]
        outline = DecomposingRecordingPen(donor_glyphs)
        donor_glyphs[donor_name].draw(outline)
        pen = TTGlyphPen(None)
        outline.replay(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
        font["glyf"][name] = pen.glyph()
        advance, _ = donor["hmtx"][donor_name]
        font["glyf"][name].recalcBounds(font["glyf"])
        font["hmtx"][name] = (round(advance * scale), font["glyf"][name].xMin)


def write_subset(source, characters, out, redrawn=None):
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.drop_tables += ["TSI0", "TSI1", "TSI2", "TSI3", "TSI5"]
    font = TTFont(str(source))
    covered = characters & set(font.getBestCmap())
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(covered))
    subsetter.subset(font)
    if redrawn is not None:
        redraw_glyphs(font, *redrawn)
    font.save(str(out))
    return covered


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out", type=Path)
    parser.add_argument("strings", type=Path)
    arguments = parser.parse_args()
    arguments.out.mkdir(parents=True, exist_ok=True)
    used = translated_characters(arguments.strings)
    covered = write_subset(ROBOTO, LATIN | GREEK_CYRILLIC | used, arguments.out / "primary.ttf")
    covered |= write_subset(DROID, (KANA_AND_PUNCTUATION | common_han() | used) - covered,
                            arguments.out / "ideographs.ttf")
    # Text set in this font has no fallback, so it keeps its own basic Latin too.
    covered |= write_subset(NANUM, HANGUL | SYMBOLS | DEFAULT | (used - covered), arguments.out / "hangul.ttf",
                            redrawn=(DEJAVU, ARROWS))
    write_subset(ROBOTO, DEFAULT, arguments.out / "default.ttf")
    missing = sorted(used - covered)
    if missing:
        sys.exit("no font has these characters: " + " ".join(f"U+{code:04X}" for code in missing))


main()
