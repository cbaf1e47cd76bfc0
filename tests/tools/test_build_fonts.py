import subprocess
import sys
from pathlib import Path

from fontTools.ttLib import TTFont

ROOT = Path(__file__).resolve().parents[2]


def test_the_arrows_of_the_key_lines_stand_on_the_baseline_as_tall_as_capitals(tmp_path):
    subprocess.run([sys.executable, ROOT / "tools/build_fonts.py", tmp_path, ROOT / "assets/strings"], check=True)
    font = TTFont(tmp_path / "hangul.ttf")
    glyphs, characters = font["glyf"], font.getBestCmap()
    em = font["head"].unitsPerEm
    capital = TTFont(tmp_path / "primary.ttf")
    cap_height = capital["OS/2"].sCapHeight / capital["head"].unitsPerEm * em
    for arrow in "\u2191\u2193":
        glyph = glyphs[characters[ord(arrow)]]
        assert abs(glyph.yMin) <= em * 0.02, (hex(ord(arrow)), glyph.yMin)
        assert abs(glyph.yMax - cap_height) <= em * 0.06, (hex(ord(arrow)), glyph.yMax, cap_height)
    for arrow in "\u2190\u2192":
        glyph = glyphs[characters[ord(arrow)]]
        assert 0 < glyph.yMin and glyph.yMax < cap_height, (hex(ord(arrow)), glyph.yMin, glyph.yMax)
