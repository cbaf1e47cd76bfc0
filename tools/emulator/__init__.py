"""The emulated machine that `make run`, the emulator tests and the benchmarks share."""

from .machine import BUILD, Machine, MachineError
from .nvram import read_variables

__all__ = ["BUILD", "Machine", "MachineError", "read_variables"]
