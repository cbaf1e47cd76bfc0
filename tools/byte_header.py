"""Writes build-time bytes as a C++ header of one constant array, leaving the file alone when it would not change, so
that nothing that includes it is built again for nothing."""

from pathlib import Path


def write_byte_header(header_path, comment, name, data):
    rows = ",\n".join("    " + ", ".join(f"0x{byte:02X}" for byte in data[i:i + 12]) for i in range(0, len(data), 12))
    text = (f"// {comment}\n#pragma once\n\n#include <cstdint>\n\n"
            f"inline constexpr uint8_t {name}[{len(data)}] = {{\n{rows}}};\n")
    header = Path(header_path)
    if not header.exists() or header.read_text() != text:
        header.write_text(text)
