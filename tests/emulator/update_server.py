"""The update server's side of the emulator tests: a resolver that knows the update's host names, and the server's
plain port. It runs beside the machine in the machine's own network and ends when the machine does.

    update_server.py LOG   writes one line per lookup ("dns NAME") and per connection ("tcp PORT") to LOG
"""

import os
import socket
import struct
import sys
import threading
import time

DOMAIN = ".foyer.example"
ADDRESS = "10.0.2.2"  # the guest's name for the host beside it
TYPE_A, CLASS_IN = 1, 1
ANSWERED, NO_SUCH_NAME = 0x8180, 0x8183
NAME_POINTER = 0xC00C
TIME_TO_LIVE = 60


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


def main(log_path):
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

    for work in (resolve, accept):
        threading.Thread(target=work, daemon=True).start()
    log.write("ready\n")
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)


if __name__ == "__main__":
    main(sys.argv[1])
