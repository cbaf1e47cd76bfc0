"""The disk images of a machine. They are plain files in its state folder; no real disk is ever opened."""

import shutil
import subprocess
import tempfile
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


def make_disks(state):
    """Makes whichever of the fixed disks the state folder lacks."""
    for name in (NVME_FILE, SATA_FILE):
        if not (state / name).exists():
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
