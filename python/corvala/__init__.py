"""Corvala's image commands on numpy arrays.

The same commands, options and pictures as corvala-cli: read() and write() image files, run() a
command on an (h, w, 3) uint8 RGB array, histogram() counts, commands() lists what run() takes.

    >>> import corvala
    >>> image = corvala.read("samples/astronaut.bmp")
    >>> edges = corvala.run("edge-detect", image, mask="sobel")
"""
import sys

import numpy  # noqa: F401  (the extension's arrays need it; without it this line says so plainly)

try:
    from ._corvala import Refused, __version__, commands, histogram, plan_batch, read, run, write
except ImportError as error:
    raise ImportError(f"{error}; the corvala extension in {__path__[0]} is built for one Python version, "
                      f"not for {sys.executable} (Python {sys.version.split()[0]}): use the interpreter "
                      "CMake reported when it configured the build") from error

Refused.__module__ = __name__
Refused.__doc__ = "A command refused to run: bad settings, not enough memory, an image too small for it."

__all__ = ["Refused", "commands", "histogram", "plan_batch", "read", "run", "write"]
