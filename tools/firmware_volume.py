"""Builds a PI firmware volume: firmware_volume.py OUT KIND:GUID:FILE...

KIND is driver, application, raw (one raw section) or freeform (one section whose subtype is the file's own GUID).
"""

import struct
import sys
import uuid
from pathlib import Path

FILE_SYSTEM_2 = uuid.UUID("8C8CE578-8A3D-4F1C-9935-896185C32DD3")
HEADER = struct.Struct("<16x16sQ4sIHHHxBII8x")
FILE_HEADER_SIZE = 24
BLOCK_SIZE = 0x1000
FILE_ALIGNMENT = 8
ERASED = b"\xff"
# Readable, memory mapped, erased to ones, aligned to 8 bytes.
VOLUME_ATTRIBUTES = 0x00000006 | 0x00000400 | 0x00000800 | 0x00030000
NO_DATA_CHECKSUM = 0xAA
STATE_VALID = 0xF8

FILE_FREEFORM, FILE_DRIVER, FILE_APPLICATION = 0x02, 0x07, 0x09
SECTION_PE32, SECTION_DEPENDENCY, SECTION_SUBTYPE_GUID, SECTION_RAW = 0x10, 0x13, 0x18, 0x19
DEPENDS_ON_NOTHING = b"\x06\x08"


def pad(data, alignment, filler):
    return data + filler * (-len(data) % alignment)


def section(kind, contents):
    size = len(contents) + 4
    if size >= 1 << 24:
        raise ValueError("a section holds less than 16 MiB")
    return struct.pack("<I", size | kind << 24) + contents


def file(guid, kind, *sections):
    # The firmware refuses a file whose last section is padded.
    body = b"".join(pad(part, 4, b"\0") for part in sections[:-1]) + sections[-1]
    tail = bytes([kind, 0]) + (FILE_HEADER_SIZE + len(body)).to_bytes(3, "little")
    checksum = -sum(guid.bytes_le + tail) & 0xFF
    return guid.bytes_le + bytes([checksum, NO_DATA_CHECKSUM]) + tail + bytes([STATE_VALID]) + body


def file_of_kind(kind, guid, contents):
    if kind == "driver":
        return file(guid, FILE_DRIVER, section(SECTION_PE32, contents), section(SECTION_DEPENDENCY, DEPENDS_ON_NOTHING))
    if kind == "application":
        return file(guid, FILE_APPLICATION, section(SECTION_PE32, contents))
    if kind == "raw":
        return file(guid, FILE_FREEFORM, section(SECTION_RAW, contents))
    if kind == "freeform":
        return file(guid, FILE_FREEFORM, section(SECTION_SUBTYPE_GUID, guid.bytes_le + contents))
    raise ValueError(f"no such kind of file: {kind}")


def volume(files):
    body = b"".join(pad(entry, FILE_ALIGNMENT, ERASED) for entry in files) + ERASED * FILE_HEADER_SIZE
    blocks = -(-(HEADER.size + len(body)) // BLOCK_SIZE)

    def header(checksum):
        return HEADER.pack(FILE_SYSTEM_2.bytes_le, blocks * BLOCK_SIZE, b"_FVH", VOLUME_ATTRIBUTES, HEADER.size,
                           checksum, 0, 2, blocks, BLOCK_SIZE)

    checksum = -sum(word for word, in struct.iter_unpack("<H", header(0))) & 0xFFFF
    return pad(header(checksum) + body, BLOCK_SIZE, ERASED)


def files_of(image):
    """The files of a volume that this module made."""
    offset = HEADER.size
    while (header := image[offset:offset + FILE_HEADER_SIZE]).strip(ERASED):
        size = int.from_bytes(header[20:23], "little")
        yield image[offset:offset + size]
        offset += size + -size % FILE_ALIGNMENT


def main(out, *entries):
    fields = (entry.split(":", 2) for entry in entries)
    files = [file_of_kind(kind, uuid.UUID(guid), Path(path).read_bytes()) for kind, guid, path in fields]
    Path(out).write_bytes(volume(files))


if __name__ == "__main__":
    main(*sys.argv[1:])
