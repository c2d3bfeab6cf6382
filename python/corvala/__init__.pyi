from os import PathLike
from typing import Sequence, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, PathLike[str], PathLike[bytes]]
_Image = npt.NDArray[np.uint8]

__version__: str

class Refused(RuntimeError):
    """A command refused to run: bad settings, not enough memory, an image too small for it."""

def read(path: _Path, *, auto_orient: bool = True) -> _Image:
    """The file's picture (BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM) as an (h, w, 3) uint8 RGB
    array, as the workbench paints it, turned upright by its EXIF orientation unless auto_orient is
    False."""

def write(path: _Path, image: _Image) -> None:
    """Writes an (h, w, 3) uint8 RGB image as .bmp, .png, .tif, .jpg or .webp (by the extension),
    atomically."""

def run(
    command: str,
    image: _Image,
    *,
    mask: Union[str, Sequence[float], npt.ArrayLike, None] = None,
    formula: str | None = None,
    output_type: str | None = None,
    inverse: bool = False,
    resolution: str | None = None,
    seed: Union[tuple[int, int], Sequence[int], str, None] = None,
    population: int | None = None,
    generations: int | None = None,
    crossover: int | None = None,
    mutation: int | None = None,
    threshold: int | None = None,
    random_seed: int | None = None,
    threads: int | None = None,
) -> _Image:
    """Runs an image command and returns the picture the workbench shows.

    command: a name from commands(). mask: "laplacian", "laplacian-approx" (default), "sobel",
    "prewitt", "kirsch", "quick" or nine numbers row by row. formula: "and", "or", "sum" (default).
    output_type: "mono" (default) or "colour". inverse: white edges on black. resolution: "low",
    "medium" (default), "high". seed: region growing's seed pixel (x, y), default (1, 1).
    population, generations, crossover, mutation, threshold: genetic, default 4, 8, 80, 1, 255.
    random_seed: genetic and prototyping (default: the clock). threads: threads inside the command
    (default all cores; every count gives the same picture).
    """

def histogram(kind: str, image: _Image) -> npt.NDArray[np.int64]:
    """The 256 counts of the "red", "green", "blue" or "rgb" histogram."""

def commands() -> dict[str, str]:
    """The image commands for run(), in menu order, with their menu paths."""
