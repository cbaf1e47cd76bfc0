"""The board's update capsules and the key that signs them.

update_capsule.py key PEM HEADER
    Makes the signing key PEM unless it exists, and writes its public half as a C++ header.
update_capsule.py build PEM DRIVER OUT [--model M] [--version MAJOR MINOR] [--date MM/DD/YYYY] [--filler BYTES]
    A capsule whose firmware image holds the flash driver DRIVER (a PE32 file) in an LZMA section of a nested volume.

A capsule is the firmware capsule header, the package record, the firmware image and a signature over all of that.
"""

import argparse
import lzma
import os
import struct
import sys
import uuid
from pathlib import Path

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature

sys.path.insert(0, str(Path(__file__).resolve().parent))
import firmware_volume as fv  # noqa: E402
from byte_header import write_byte_header  # noqa: E402

FIRMWARE_CAPSULE = uuid.UUID("4A3CA68B-7723-48FB-803D-578CC1FEC44D")
FLASH_DRIVER_FILE = uuid.UUID("97AF1D95-203C-42DE-8D6B-D13EB7E5A55A")
NESTED_VOLUME_FILE = uuid.UUID("2B5E7C90-4A1D-4F63-B8E2-96D0C3A17F58")
REGION_FILL_FILE = uuid.UUID("E41C8A57-03B9-4D26-A7F1-5C92B0D6E83A")
CAPSULE_HEADER_SIZE = 32
PACKAGE_MAGIC = b"UPDGPK01"
SIGNATURE_MAGIC = b"$SIG"
PACKAGE_RECORD = struct.Struct("<8sII24s4s4s12s")
FILE_VOLUME_IMAGE = 0x0B
SECTION_COMPRESSION, SECTION_VOLUME_IMAGE = 0x01, 0x17
LZMA_COMPRESSION = 2
RESET_ON_INSTALL = 0x00040000


def make_key(pem_path, header_path):
    pem = Path(pem_path)
    if not pem.exists():
        key = ec.generate_private_key(ec.SECP256R1())
        pem.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                          serialization.NoEncryption()))
        os.chmod(pem, 0o600)
    key = serialization.load_pem_private_key(pem.read_bytes(), None)
    point = key.public_key().public_bytes(serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint)
    write_byte_header(header_path, "Made with the build's signing key; do not edit.", "kUpdatePublicKey", point)


def lzma_alone(data):
    """LZMA with the 13-byte header that names the uncompressed size."""
    packed = lzma.compress(data, format=lzma.FORMAT_ALONE)
    return packed[:5] + struct.pack("<Q", len(data)) + packed[13:]


def flash_driver_volume(driver):
    inner = fv.section(fv.SECTION_PE32, driver) + b"\0" * (-(len(driver) + 4) % 4) + \
        fv.section(fv.SECTION_DEPENDENCY, fv.DEPENDS_ON_NOTHING)
    compressed = fv.section(SECTION_COMPRESSION, struct.pack("<IB", len(inner), LZMA_COMPRESSION) + lzma_alone(inner))
    nested = fv.volume([fv.file(FLASH_DRIVER_FILE, fv.FILE_DRIVER, compressed)])
    return fv.file(NESTED_VOLUME_FILE, FILE_VOLUME_IMAGE, fv.section(SECTION_VOLUME_IMAGE, nested))


def sign(key, data):
    r, s = decode_dss_signature(key.sign(data, ec.ECDSA(hashes.SHA256())))
    return r.to_bytes(32, "big") + s.to_bytes(32, "big")


def build(pem_path, driver_path, out, model, version, date, filler):
    key = serialization.load_pem_private_key(Path(pem_path).read_bytes(), None)
    files = [flash_driver_volume(Path(driver_path).read_bytes())]
    if filler:
        files.append(fv.file_of_kind("raw", REGION_FILL_FILE, bytes(range(256)) * (filler // 256)))
    image = fv.volume(files)
    # The image starts on a 16-byte boundary after the header and the record.
    image_offset = CAPSULE_HEADER_SIZE + PACKAGE_RECORD.size + 4
    total = image_offset + len(image) + 8 + 64
    header = FIRMWARE_CAPSULE.bytes_le + struct.pack("<IIIH", image_offset, RESET_ON_INSTALL, total, image_offset)
    header = header.ljust(CAPSULE_HEADER_SIZE, b"\0")
    record = PACKAGE_RECORD.pack(PACKAGE_MAGIC, image_offset, len(image), model.encode(), version[0].encode(),
                                 version[1].encode(), date.encode())
    signed = (header + record).ljust(image_offset, b"\0") + image
    Path(out).write_bytes(signed + SIGNATURE_MAGIC + struct.pack("<I", 64) + sign(key, signed))


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    key = commands.add_parser("key")
    key.add_argument("pem")
    key.add_argument("header")
    capsule = commands.add_parser("build")
    capsule.add_argument("pem")
    capsule.add_argument("driver")
    capsule.add_argument("out")
    capsule.add_argument("--model", default="Lumen-K90-STX")
    capsule.add_argument("--version", nargs=2, default=["31", "01"])
    capsule.add_argument("--date", default="03/01/2025")
    capsule.add_argument("--filler", type=int, default=16384)
    arguments = parser.parse_args()
    if arguments.command == "key":
        make_key(arguments.pem, arguments.header)
    else:
        build(arguments.pem, arguments.driver, arguments.out, arguments.model, arguments.version, arguments.date,
              arguments.filler)


if __name__ == "__main__":
    main()
