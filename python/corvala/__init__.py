"""Corvala's image commands on numpy arrays.

The same commands, options and pictures as corvala-cli: read() and write() image files, run() a
command on an (h, w, 3) uint8 RGB array, histogram() counts, commands() lists what run() takes.

    >>> import corvala
    >>> image = corvala.read("samples/astronaut.bmp")
    >>> edges = corvala.run("edge-detect", image, mask="sobel")
"""
from ._corvala import Refused, commands, histogram, read, run, write

Refused.__module__ = __name__
Refused.__doc__ = "A command refused to run: bad settings, not enough memory, an image too small for it."

__all__ = ["Refused", "commands", "histogram", "read", "run", "write"]
__version__ = "1.0"
