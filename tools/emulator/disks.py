"""The disk images of a machine. They are plain files in its state folder; no real disk is ever opened."""

import shutil
import struct
import subprocess
import tempfile
import uuid
import zlib
from pathlib import Path

MIB = 1 << 20
DISK_SIZE = 64 * MIB
USB_FREE_SPACE = 64 * MIB
NVME_FILE, SATA_FILE = "nvme.img", "sata.img"


def mtools(command, image, *arguments):
    subprocess.run([command, "-i", str(image), *map(str, arguments)], check=True, stdout=subprocess.DEVNULL)


def make_empty(image, size):
    with open(image, "wb") as file:
        file.truncate(size)


SECTOR = 512
PARTITION_START = 2048  # sectors, 1 MiB
ENTRY_COUNT, ENTRY_SIZE = 128, 128
ENTRY_SECTORS = ENTRY_COUNT * ENTRY_SIZE // SECTOR
SYSTEM_PARTITION = uuid.UUID("C12A7328-F81F-11D2-BA4B-00A0C93EC93B")
LOADER_PATH = "::/EFI/BOOT/BOOTX64.EFI"
# Fixed, so that a disk made again is the same disk.
DISK_IDS = {NVME_FILE: ("6E7F1A20-5B3C-4D19-8A6E-0F1B2C3D4E01", "6E7F1A20-5B3C-4D19-8A6E-0F1B2C3D4E02"),
            SATA_FILE: ("6E7F1A20-5B3C-4D19-8A6E-0F1B2C3D4E03", "6E7F1A20-5B3C-4D19-8A6E-0F1B2C3D4E04"),
            "nvme2.img": ("6E7F1A20-5B3C-4D19-8A6E-0F1B2C3D4E05", "6E7F1A20-5B3C-4D19-8A6E-0F1B2C3D4E06")}


def gpt_header(disk_id, current, backup, entries_at, last_usable, entries_crc):
    fields = struct.Struct("<8sIIIIQQQQ16sQIII")
    values = [b"EFI PART", 0x10000, 92, 0, 0, current, backup, 34, last_usable, disk_id.bytes_le, entries_at,
              ENTRY_COUNT, ENTRY_SIZE, entries_crc]
    values[3] = zlib.crc32(fields.pack(*values))
    return fields.pack(*values).ljust(SECTOR, b"\0")


def write_gpt(image, size, disk_id, partition_id, name):
    """One EFI system partition over the whole disk."""
    sectors = size // SECTOR
    last_usable = sectors - 34
    partition_end = last_usable - (last_usable + 1 - PARTITION_START) % PARTITION_START
    entry = struct.pack("<16s16sQQQ72s", SYSTEM_PARTITION.bytes_le, partition_id.bytes_le, PARTITION_START,
                        partition_end, 0, name.encode("utf-16-le"))
    entries = entry.ljust(ENTRY_COUNT * ENTRY_SIZE, b"\0")
    mbr = bytearray(SECTOR)
    mbr[446:462] = struct.pack("<BBBBBBBBII", 0, 0, 2, 0, 0xEE, 0xFF, 0xFF, 0xFF, 1, min(sectors - 1, 0xFFFFFFFF))
    mbr[510:512] = b"\x55\xaa"
    crc = zlib.crc32(entries)
    with open(image, "r+b") as file:
        file.write(mbr)
        file.write(gpt_header(disk_id, 1, sectors - 1, 2, last_usable, crc))
        file.write(entries)
        file.seek((sectors - 1 - ENTRY_SECTORS) * SECTOR)
        file.write(entries)
        file.write(gpt_header(disk_id, sectors - 1, 1, sectors - 1 - ENTRY_SECTORS, last_usable, crc))
    return (partition_end - PARTITION_START + 1) * SECTOR


def make_bootable(image, name, loader):
    """A GPT disk whose one FAT partition holds the loader as the removable-media file."""
    disk_id, partition_id = (uuid.UUID(text) for text in DISK_IDS[name])
    make_empty(image, DISK_SIZE)
    partition_bytes = write_gpt(image, DISK_SIZE, disk_id, partition_id, "EFI system")
    volume = f"{image}@@{PARTITION_START * SECTOR}"
    mtools("mformat", volume, "-T", partition_bytes // SECTOR, "-v", name.split(".")[0].upper(), "::")
    mtools("mmd", volume, "::/EFI", "::/EFI/BOOT")
    mtools("mcopy", volume, loader, LOADER_PATH)
    mtools("mcopy", volume, loader, "::/PROBE.EFI")


def make_disks(state, loader=None):
    """Makes whichever of the fixed disks the state folder lacks; with a loader they are bootable."""
    for name in (NVME_FILE, SATA_FILE):
        if (state / name).exists():
            continue
        if loader and Path(loader).exists():
            make_bootable(state / name, name, loader)
        else:
            make_empty(state / name, DISK_SIZE)


class UsbDrive:
    """A FAT image of a folder."""

    def __init__(self, folder, image):
        self.folder, self.image = Path(folder), image
        self.folder.mkdir(parents=True, exist_ok=True)
        self._given = self._files(self.folder)
        used = sum((self.folder / name).stat().st_size for name in self._given)
        make_empty(image, (used // MIB + 1) * MIB + USB_FREE_SPACE)
        mtools("mformat", image, "-v", "FOYER USB", "::")
        if entries := sorted(self.folder.iterdir()):
            mtools("mcopy", image, "-s", "-m", *entries, "::")

    @staticmethod
    def _files(folder):
        return {path.relative_to(folder) for path in folder.rglob("*") if path.is_file()}

    def copy_back(self):
        """Writes what the machine added or changed, and removes what it deleted."""
        with tempfile.TemporaryDirectory() as scratch:
            copy = Path(scratch)
            mtools("mcopy", self.image, "-s", "-m", "::/", copy)
            kept = self._files(copy)
            for name in kept:
                target = self.folder / name
                if not target.exists() or target.read_bytes() != (copy / name).read_bytes():
                    target.parent.mkdir(parents=True, exist_ok=True)
                    shutil.copyfile(copy / name, target)
            for name in self._given - kept:
                (self.folder / name).unlink(missing_ok=True)
