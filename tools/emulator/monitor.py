"""QEMU's machine protocol."""

import json


class MonitorError(Exception):
    pass


class Monitor:
    def __init__(self, connection):
        self._stream = connection.makefile("rw")
        self.events = []
        self._receive()
        self.execute("qmp_capabilities")

    def _receive(self):
        line = self._stream.readline()
        if not line:
            raise ConnectionError("QEMU has ended")
        return json.loads(line)

    def execute(self, command, **arguments):
        print(json.dumps({"execute": command, "arguments": arguments}), file=self._stream, flush=True)
        while "event" in (message := self._receive()):
            self.events.append(message["event"])
        if "error" in message:
            raise MonitorError(message["error"]["desc"])
        return message["return"]
