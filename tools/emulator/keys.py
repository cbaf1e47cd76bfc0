"""The keys that type each character on a US keyboard, by their QEMU names."""

import string

_PUNCTUATION = {"minus": "-_", "equal": "=+", "bracket_left": "[{", "bracket_right": "]}", "backslash": "\\|",
                "semicolon": ";:", "apostrophe": "'\"", "grave_accent": "`~", "comma": ",<", "dot": ".>", "slash": "/?"}
_CAPS = {**{letter: letter + letter.upper() for letter in string.ascii_lowercase},
         **{digit: digit + symbol for digit, symbol in zip(string.digits, ")!@#$%^&*(")}, **_PUNCTUATION}

KEY_FOR = {" ": "spc", **{plain: name for name, (plain, _) in _CAPS.items()},
           **{shifted: f"shift-{name}" for name, (_, shifted) in _CAPS.items()}}
ALIASES = {"del": "delete", "enter": "ret", "space": "spc"}
