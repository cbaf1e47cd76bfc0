"""Reads the variable store of the emulator's flash."""

import struct
import uuid
from pathlib import Path

NVRAM_FILE = "nvram.fd"
VOLUME_HEADER_LENGTH_OFFSET = 48
STORE_HEADER = struct.Struct("<16xI8x")
VARIABLE_HEADER = struct.Struct("<HBxI28xII16s")
VARIABLE_MARK = 0x55AA
STATE_ADDED, STATE_BEING_REPLACED = 0x3F, 0x3E


def read_variables(state):
    """The non-volatile variables of the machine in that state folder: a list of {name, guid, attributes, hex}."""
    flash = (Path(state) / NVRAM_FILE).read_bytes()
    store, = struct.unpack_from("<H", flash, VOLUME_HEADER_LENGTH_OFFSET)
    end = store + STORE_HEADER.unpack_from(flash, store)[0]
    offset, variables = store + STORE_HEADER.size, {}
    while offset + VARIABLE_HEADER.size <= end:
        mark, status, attributes, name_size, size, guid = VARIABLE_HEADER.unpack_from(flash, offset)
        if mark != VARIABLE_MARK:
            break
        name_at = offset + VARIABLE_HEADER.size
        data_at = name_at + name_size
        if status in (STATE_ADDED, STATE_BEING_REPLACED):
            name = flash[name_at:data_at].decode("utf-16-le").rstrip("\0")
            variables[name, guid] = {"name": name, "guid": str(uuid.UUID(bytes_le=guid)).upper(),
                                     "attributes": attributes, "hex": flash[data_at:data_at + size].hex()}
        offset = data_at + size + -(data_at + size) % 4
    return list(variables.values())
