"""Checks that every weak upcall a layer declares is defined in the linked image. A layer calls a later one through
a weak declaration, and an upcall that nothing links in is quietly null: its feature then does nothing at all.
Usage: check_upcalls.py <image.elf> <source folder> <layer>...; prints each missing upcall and fails if any is."""

import re
import subprocess
import sys
from pathlib import Path

# Upcalls the image is meant to go without, and why.
MAY_BE_ABSENT: set[str] = set()

NAMESPACE_OPEN = re.compile(r"^\s*namespace\s+([\w:]+)\s*\{")
NAMESPACE_CLOSE = re.compile(r"^\s*\}\s*//\s*namespace\b")
WEAK = re.compile(r"\[\[gnu::weak\]\]")
# The declared name: the last identifier before the parameter list, or before the ';' of a variable.
FUNCTION_NAME = re.compile(r"([A-Za-z_]\w*)\s*\(")
VARIABLE_NAME = re.compile(r"([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*;")


def declared_upcalls(file):
    """Yields (qualified name, is function) for each weak declaration in a source file."""
    namespaces = []
    lines = file.read_text().splitlines()
    for number, line in enumerate(lines):
        if opened := NAMESPACE_OPEN.match(line):
            namespaces.append(opened.group(1))
            continue
        if NAMESPACE_CLOSE.match(line):
            if namespaces:
                namespaces.pop()
            continue
        if not WEAK.search(line):
            continue
        # A declaration may run over several lines; it ends at its ';'.
        declaration = WEAK.split(line, 1)[1]
        following = number + 1
        while ";" not in declaration and following < len(lines):
            declaration += " " + lines[following]
            following += 1
        parameters = declaration.find("(")
        if parameters >= 0 and "extern" not in declaration[:parameters]:
            name = FUNCTION_NAME.search(declaration).group(1)
            function = True
        else:
            name = VARIABLE_NAME.search(declaration).group(1)
            function = False
        yield "::".join(namespaces + [name]), function


def defined_symbols(image):
    """The demangled names of every symbol the image defines."""
    listing = subprocess.run(["nm", "-C", "--defined-only", image], check=True, capture_output=True, text=True)
    names = set()
    for line in listing.stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3:
            names.add(parts[2])
    return names


def is_defined(name, function, symbols):
    if not function:
        return name in symbols
    # A function's symbol is its qualified name and its parameters, with an ABI tag where it returns a tagged type.
    pattern = re.compile(re.escape(name) + r"(\[abi:\w+\])*\(")
    return any(pattern.match(symbol) for symbol in symbols)


def main(image, source, *layers):
    declared = {}
    for layer in layers:
        for suffix in ("*.h", "*.cpp"):
            for file in sorted(Path(source, layer).rglob(suffix)):
                for name, function in declared_upcalls(file):
                    declared.setdefault(name, (function, file.relative_to(source)))
    symbols = defined_symbols(image)
    missing = [(name, where) for name, (function, where) in sorted(declared.items())
               if name not in MAY_BE_ABSENT and not is_defined(name, function, symbols)]
    stale = sorted(MAY_BE_ABSENT - declared.keys())
    for name, where in missing:
        print(f"{where}: the upcall {name} is declared but nothing in {Path(image).name} defines it")
    for name in stale:
        print(f"check_upcalls.py: {name} may be absent, but no layer declares it any more")
    return 1 if missing or stale else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
