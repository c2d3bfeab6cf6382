from os import PathLike
from typing import Any, Iterable, Literal, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, PathLike[str], PathLike[bytes]]
_Image = npt.NDArray[np.uint8]

__version__: str

class Refused(RuntimeError):
    """A command refused to run: bad settings, not enough memory, an image too small for it."""

def read(
    path: _Path, mode: Literal["rgb", "grey", "native"] = "rgb", *, max_pixels: Optional[int] = None,
    auto_orient: bool = True,
) -> _Image:
    """The file's picture (BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM) as the workbench paints it:
    mode "rgb" (h, w, 3) uint8 RGB, "grey" (h, w), "native" (h, w) for a grey file, else (h, w, 3).
    max_pixels refuses larger pictures before decoding. OSError subclasses by errno. Turned upright by
    its EXIF orientation unless auto_orient is False."""

def write(path: _Path, image: _Image, *, quality: int | None = None) -> None:
    """Writes an (h, w, 3) RGB, (h, w, 4) RGBA (over white) or (h, w) grey uint8 image as .bmp, .png,
    .tif, .jpg or .webp (by the extension), atomically."""

def run(
    command: str,
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
    **options: Any,
) -> _Image:
    """Runs an image command (a name from commands()) and returns the picture the workbench shows.

    Each command takes only the options it reads, as keywords (output_type for corvala-cli's
    --output-type); the command's own function below shows them. threads: threads inside the
    command (every count gives the same picture). plain: the plain versions of the algorithms.
    """

_Options = dict[str, Union[int, bool, str, Sequence[float]]]

class Recipe:
    """What made a picture: steps of (command, options), options by corvala-cli's names ("random-seed")."""

    steps: list[tuple[str, _Options]]
    input: str

    def __init__(self, steps: Sequence[tuple[str, _Options]] = ..., input: str = "") -> None: ...
    @classmethod
    def load(cls, path: _Path) -> "Recipe":
        """Reads a .corvala.json file (OSError, or ValueError for a refused form)."""
    @classmethod
    def from_json(cls, text: Union[str, bytes]) -> "Recipe":
        """The recipe in a JSON text (ValueError for a refused form)."""
    def to_json(self) -> str:
        """The .corvala.json file form."""
    def save(self, path: _Path) -> None:
        """Writes the .corvala.json file atomically."""
    def run(self, image: _Image, *, threads: int | None = None, plain: bool = False) -> _Image:
        """Runs the steps on the image as corvala-cli recipe does."""
    def command_line(self, input: _Path, output: _Path) -> str:
        """The shell command line that writes this recipe's picture of input to output."""
    def python(self, input: _Path, output: _Path) -> str:
        """The Python snippet that writes this recipe's picture of input to output."""

def run_recipe(
    recipe: Union[Recipe, _Path],
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Runs a recipe (or a .corvala.json file's) on the image: every step checked first, each on the
    image-sized part of the one before; ValueError with corvala-cli's message for a refused recipe."""

def command_options(command: str) -> dict[str, Any]:
    """The keywords the command reads (besides threads and plain) with their defaults."""

# One function per command, from the command table (a test checks that they match it).

def edge_detect(
    image: _Image,
    *,
    mask: str | Sequence[float] | npt.ArrayLike = "laplacian-approx",
    formula: str = "sum",
    output_type: str = "mono",
    inverse: bool = False,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Edge Detect (Edit > Edge Detect); see run() for what it computes."""

def prototyping(
    image: _Image,
    *,
    resolution: str = "medium",
    random_seed: int | None = None,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Prototyping (Edit > Prototyping); see run() for what it computes."""

def colour_to_grey(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """ColortoGrey (Pre-Processing > ColortoGrey); see run() for what it computes."""

def roberts(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Robert operator (Pre-Processing > Robert operator); see run() for what it computes."""

def convolution(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Convolution (Pre-Processing > Convolution); see run() for what it computes."""

def median(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Median Filter (Pre-Processing > Median Filter); see run() for what it computes."""

def average(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Ne Averaging (Pre-Processing > Ne Averaging); see run() for what it computes."""

def low_pass(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Low Pass Filter (Pre-Processing > Low Pass Filter); see run() for what it computes."""

def high_pass(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """High Pass Filter (Pre-Processing > High Pass Filter); see run() for what it computes."""

def invert(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Invert Colors (Pre-Processing > Invert Colors); see run() for what it computes."""

def erosion(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Erosion (Pre-Processing > Erosion); see run() for what it computes."""

def dilation(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Dilation (Pre-Processing > Dilation); see run() for what it computes."""

def zoom(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Zoom image (Pre-Processing > Zoom image); see run() for what it computes."""

def edge_linking(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Edge Linking (Pre-Processing > Edge Linking); see run() for what it computes."""

def flip_horizontal(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Horizontally (Pre-Processing > Fliping > Horizontally); see run() for what it computes."""

def flip_vertical(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Vertically (Pre-Processing > Fliping > Vertically); see run() for what it computes."""

def genetic(
    image: _Image,
    *,
    mask: str | Sequence[float] | npt.ArrayLike = "laplacian-approx",
    formula: str = "sum",
    population: int = 4,
    generations: int = 8,
    crossover: int = 80,
    mutation: int = 1,
    threshold: int = 255,
    random_seed: int | None = None,
    threads: int | None = None,
    plain: bool = False,
) -> _Image:
    """Gene (Genetic Optimisation > Gene); see run() for what it computes."""

def watershed(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
    labels: bool = False,
) -> _Image | npt.NDArray[np.int32]:
    """Watershed (Segmentation > Watershed); see run() for what it computes. labels=True returns the
    (h, w) int32 regions instead: 1, 2, ... in scan order of their first pixel, the frame 0."""

def region_grow(
    image: _Image,
    *,
    seed: tuple[int, int] | Sequence[int] | str = (1, 1),
    threads: int | None = None,
    plain: bool = False,
    labels: bool = False,
) -> _Image | npt.NDArray[np.int32]:
    """Regiongrow (Segmentation > Regiongrow); see run() for what it computes. labels=True returns an
    (h, w) int32 array instead: 1 for the grown region, 0 elsewhere and on the frame."""

def split_merge(
    image: _Image,
    *,
    threads: int | None = None,
    plain: bool = False,
    labels: bool = False,
) -> _Image | npt.NDArray[np.int32]:
    """SplitandMerge (Segmentation > SplitandMerge); see run() for what it computes. labels=True returns
    the (h, w) int32 regions instead: 1, 2, ... in scan order of their first pixel, the frame 0."""

def histogram(kind: str, image: _Image) -> npt.NDArray[np.int64]:
    """The 256 counts of the "red", "green", "blue" or "rgb" histogram."""

def commands() -> dict[str, str]:
    """The image commands for run(), in menu order, with their menu paths."""

def plan_batch(
    inputs: Sequence[_Path],
    output_dir: _Path,
    command: str | None = None,
    *,
    format: str = "bmp",
    recursive: bool = False,
    overwrite: bool = False,
    recipe: _Path | None = None,
) -> list[tuple[str, str, str, str]]:
    """What corvala-cli batch (or batch --recipe) would do: (input, output, step, reason) in sorted
    input order, step "run", "skip" or "fail"."""

# Settings sweeps and their contact sheets, and crop.

max_sweep_runs: int

class SweepRun(tuple[dict[str, Any], _Image]):
    """One run of a sweep, a pair (options, picture): the keywords run() takes to make the same
    picture, and the picture; label names what tells it from the sweep's other runs."""

    options: dict[str, Any]
    picture: _Image
    label: str

def sweep(command: str, image: _Image, **lists: Any) -> list[SweepRun]:
    """Runs the command with every combination of the values listed for its options (at most
    max_sweep_runs runs, the first keyword varying slowest); each picture is run()'s."""

def contact_sheet(results: Iterable[tuple[dict[str, Any], _Image]], tile_width: int = 256) -> _Image:
    """The pictures as a labelled grid, each scaled to tile_width pixels wide, as corvala-cli sweep
    writes its sheet."""

def crop(image: _Image, x: int, y: int, w: int, h: int) -> _Image:
    """The rectangle from (x, y), w x h, clipped to the image, as corvala-cli crop X,Y,W,H."""
