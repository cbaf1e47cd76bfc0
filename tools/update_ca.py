"""The CA that the board trusts for its update servers, and server certificates signed by it.

update_ca.py ca KEY DER HEADER [--given DER]
    Makes the CA (its key KEY and its self-signed certificate DER) unless both exist, and writes the certificate as
    a C++ header for the board. With --given, the header holds that certificate instead and nothing is made.

make_server(ca_key, ca_der, host, cert_path, key_path, extra_names) is for the tests' HTTPS server.
"""

import argparse
import datetime
import os
import sys
from pathlib import Path

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import NameOID

sys.path.insert(0, str(Path(__file__).resolve().parent))
from byte_header import write_byte_header  # noqa: E402

KEY_BITS = 2048
PUBLIC_EXPONENT = 65537
VALID_DAYS = 3650


def _key():
    return rsa.generate_private_key(public_exponent=PUBLIC_EXPONENT, key_size=KEY_BITS)


def _write_key(path, key):
    path.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                       serialization.NoEncryption()))
    os.chmod(path, 0o600)


def _name(common_name):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])


def _window():
    now = datetime.datetime.now(datetime.timezone.utc)
    return now - datetime.timedelta(days=1), now + datetime.timedelta(days=VALID_DAYS)


def make_ca(key_path, der_path, common_name="Foyer update CA"):
    key = _key()
    start, end = _window()
    cert = (x509.CertificateBuilder().subject_name(_name(common_name)).issuer_name(_name(common_name))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(start).not_valid_after(end)
            .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                         content_commitment=False, key_encipherment=False, data_encipherment=False,
                                         key_agreement=False, encipher_only=False, decipher_only=False),
                           critical=True)
            .sign(key, hashes.SHA256()))
    _write_key(Path(key_path), key)
    Path(der_path).write_bytes(cert.public_bytes(serialization.Encoding.DER))


def make_server(ca_key_path, ca_der_path, host, cert_path, key_path, extra_names=()):
    """A certificate for `host` (and any extra names) signed by the CA, and its key, both PEM."""
    ca_key = serialization.load_pem_private_key(Path(ca_key_path).read_bytes(), None)
    ca = x509.load_der_x509_certificate(Path(ca_der_path).read_bytes())
    key = _key()
    start, end = _window()
    cert = (x509.CertificateBuilder().subject_name(_name(host)).issuer_name(ca.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(start).not_valid_after(end)
            .add_extension(x509.SubjectAlternativeName([x509.DNSName(name) for name in (host, *extra_names)]), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .sign(ca_key, hashes.SHA256()))
    Path(cert_path).write_bytes(cert.public_bytes(serialization.Encoding.PEM))
    _write_key(Path(key_path), key)


def write_header(der_path, header_path):
    write_byte_header(header_path, "The CA that the board trusts for its update servers, a build setting; do not edit.",
                      "kUpdateServerCa", Path(der_path).read_bytes())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    ca = commands.add_parser("ca")
    ca.add_argument("key")
    ca.add_argument("der")
    ca.add_argument("header")
    ca.add_argument("--given", default="")
    arguments = parser.parse_args()
    if arguments.given:
        write_header(arguments.given, arguments.header)
        return
    if not (Path(arguments.key).exists() and Path(arguments.der).exists()):
        make_ca(arguments.key, arguments.der)
    write_header(arguments.der, arguments.header)


if __name__ == "__main__":
    main()
