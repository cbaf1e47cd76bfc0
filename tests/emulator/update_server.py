"""The update server's side of the emulator tests: a resolver that knows the update's host names, the server's plain
port, and its HTTPS port serving the files of a folder. It runs beside the machine in the machine's own network and
ends when the machine does.

    update_server.py LOG [FILES CA_KEY CA_CERT]

LOG gets one line per lookup ("dns NAME"), per plain connection ("tcp 80") and per HTTPS request ("get PATH STATUS"),
and "tls refused" for a handshake that failed. With FILES, port 443 serves that folder with a certificate for the
update host names signed by the build's CA (CA_KEY, CA_CERT); while FILES/.certificate says "other", with one signed
by a CA of its own that the board does not know, and while it says "misnamed", with one of the build's CA for another
name. When FILES/.drop is there, the next HTTPS connection is closed at once, before its handshake ("tls dropped"),
and the file goes.
"""

import http.server
import os
import socket
import ssl
import struct
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import update_ca  # noqa: E402

DOMAIN = ".foyer.example"
HOSTS = ("download.foyer.example", "upload.foyer.example")
ADDRESS = "10.0.2.2"  # the guest's name for the host beside it
TYPE_A, CLASS_IN = 1, 1
ANSWERED, NO_SUCH_NAME = 0x8180, 0x8183
NAME_POINTER = 0xC00C
TIME_TO_LIVE = 60
HANDSHAKE_SECONDS = 60
# What the firmware's TLS offers: RSA keys, TLS 1.2.
CIPHERS = "ECDHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES128-GCM-SHA256:AES128-GCM-SHA256:AES256-GCM-SHA384:AES128-SHA256"


def reply(query):
    """The name asked for and the answer: its address when it is one of ours, else "no such name"."""
    ident = struct.unpack_from(">H", query)[0]
    at, labels = 12, []
    while query[at]:
        labels.append(query[at + 1:at + 1 + query[at]].decode("ascii"))
        at += 1 + query[at]
    kind, klass = struct.unpack_from(">HH", query, at + 1)
    name, question = ".".join(labels), query[12:at + 5]
    if name.endswith(DOMAIN) and (kind, klass) == (TYPE_A, CLASS_IN):
        answer = struct.pack(">HHHIH", NAME_POINTER, TYPE_A, CLASS_IN, TIME_TO_LIVE, 4) + socket.inet_aton(ADDRESS)
        return name, struct.pack(">HHHHHH", ident, ANSWERED, 1, 1, 0, 0) + question + answer
    return name, struct.pack(">HHHHHH", ident, NO_SUCH_NAME, 1, 0, 0, 0) + question


def tls_context(ca_key, ca_cert, folder, label, names=HOSTS):
    cert, key = folder / f"{label}.pem", folder / f"{label}.key"
    update_ca.make_server(ca_key, ca_cert, names[0], cert, key, extra_names=names[1:])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.set_ciphers(CIPHERS)
    context.load_cert_chain(cert, key)
    return context


def https_server(files, ca_key, ca_cert, log):
    scratch = Path(tempfile.mkdtemp(prefix="update-server-"))
    trusted = tls_context(ca_key, ca_cert, scratch, "trusted")
    update_ca.make_ca(scratch / "other-ca.key", scratch / "other-ca.der", "Some other CA")
    contexts = {
        "other": tls_context(scratch / "other-ca.key", scratch / "other-ca.der", scratch, "other"),
        "misnamed": tls_context(ca_key, ca_cert, scratch, "misnamed", names=("elsewhere.example",)),
    }

    class Files(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            path = (files / self.path.lstrip("/")).resolve()
            found = path.is_file() and files.resolve() in path.parents
            log.write(f"get {self.path} {200 if found else 404}\n")
            body = path.read_bytes() if found else b"not here\n"
            self.send_response(200 if found else 404)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *arguments):
            pass

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def get_request(self):
            connection, peer = self.socket.accept()
            try:
                (files / ".drop").unlink()
            except FileNotFoundError:
                pass
            else:
                log.write("tls dropped\n")
                connection.close()
                raise OSError("dropped")
            try:
                context = contexts.get((files / ".certificate").read_text().strip(), trusted)
            except FileNotFoundError:
                context = trusted
            connection.settimeout(HANDSHAKE_SECONDS)
            try:
                return context.wrap_socket(connection, server_side=True), peer
            except (ssl.SSLError, OSError) as error:
                log.write(f"tls refused {type(error).__name__}\n")
                connection.close()
                raise

    return Server(("127.0.0.1", 443), Files)


def main(log_path, files=None, ca_key=None, ca_cert=None):
    log = open(log_path, "a", buffering=1)
    resolver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    resolver.bind(("127.0.0.1", 53))
    plain = socket.create_server(("127.0.0.1", 80))

    def resolve():
        while True:
            query, peer = resolver.recvfrom(512)
            try:
                name, answer = reply(query)
            except (IndexError, struct.error, UnicodeDecodeError):
                continue
            log.write(f"dns {name}\n")
            resolver.sendto(answer, peer)

    def accept():
        while True:
            connection, _ = plain.accept()
            log.write("tcp 80\n")
            connection.close()

    work = [resolve, accept]
    if files:
        work.append(https_server(Path(files), ca_key, ca_cert, log).serve_forever)
    for task in work:
        threading.Thread(target=task, daemon=True).start()
    log.write("ready\n")
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)


if __name__ == "__main__":
    main(*sys.argv[1:])
