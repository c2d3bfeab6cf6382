"""Corvala's image commands on numpy arrays.

The same commands, options and pictures as corvala-cli: read() and write() image files, run() a
command on a uint8 image array (or call its own function: median(image),
edge_detect(image, mask="sobel")), histogram() counts, commands() lists what run() takes.
Images are (h, w, 3) RGB, (h, w, 4) RGBA (laid over white, as the file readers do) or (h, w) and
(h, w, 1) grey (the picture a grey file gives), in any memory layout. corvala.dask.map_image runs
the commands that have a block-wise form on Dask arrays.

    >>> import corvala
    >>> image = corvala.read("samples/astronaut.bmp")
    >>> edges = corvala.edge_detect(image, mask="sobel")
"""
import inspect
import operator
import sys
import textwrap
from collections import namedtuple

import numpy  # noqa: F401  (the extension's arrays need it; without it this line says so plainly)
import numpy as np

try:
    from . import _corvala
    from ._corvala import Refused, __version__, commands, crop, histogram, plan_batch, read, write
except ImportError as error:
    raise ImportError(f"{error}; the corvala extension in {__path__[0]} is built for one Python version, "
                      f"not for {sys.executable} (Python {sys.version.split()[0]}): use the interpreter "
                      "CMake reported when it configured the build") from error

Refused.__module__ = __name__
Refused.__doc__ = "A command refused to run: bad settings, not enough memory, an image too small for it."

# The command table as the extension exports it: every command of run(), its options and texts.
_TABLE = {command["name"]: command for command in _corvala._command_table()}

_WIDTH = 100
_COMMON_DOC = """\
    threads: threads inside the command (default: every core, or CORVALA_THREADS); 1 is the serial
        path; every count gives the same picture.
    plain: run the plain versions of the algorithms, the rules as they read (the same picture,
        slower).

Returns the picture the workbench shows, (h, w, 3) uint8. Raises ValueError (with corvala-cli's
message) for a bad option value, TypeError for an option the command does not read or a value of
the wrong type, corvala.Refused when the command refuses (bad settings, not enough memory, an image
too small). The GIL is released while it runs; Ctrl+C on the main thread cancels it and raises
KeyboardInterrupt."""


def _values(option):
    kind = option["kind"]
    if kind == "choice":
        return ", ".join(map(repr, option["choices"]))
    if kind == "mask":
        return ", ".join(map(repr, option["choices"])) + ", or nine numbers row by row (a sequence or a 3 x 3 array)"
    return {"flag": "True or False", "point": "(x, y)"}.get(kind, option["range"])


def _option_doc(option):
    default = "the clock in seconds" if option["default"] is None else repr(option["default"])
    return textwrap.fill(f"{option['keyword']}: {option['help']}: {_values(option)}; default {default}.",
                         _WIDTH, initial_indent="    ", subsequent_indent="        ")


_LABELS_DOC = """\
    labels: return the regions instead of the picture: an (h, w) int32 array, the regions the picture
        is painted from; the one-pixel frame, which the picture draws black over every region, is 0.
        {regions}"""

_SCAN_ORDER = "Regions are numbered 1, 2, 3, ... in the order their first pixel comes in rows from the top left"
# What a region is, for each command whose labels=True returns regions.
_REGIONS = {
    "watershed": f"{_SCAN_ORDER}; two pixels share a number when they lie in one region in each of the three "
                 "channel passes (and so share all three channel means). Two regions may still get one colour.",
    "region-grow": "The grown region is 1 and every other pixel 0 (a grown pixel shows the running mean, which "
                   "can equal its own colour: only the labels tell).",
    "split-merge": f"{_SCAN_ORDER}; a region is a merged group of split blocks. Two regions may still get one "
                   "colour.",
}


def _command_doc(command):
    lines = [f"{command['title']} ({command['menu']}); the same as run({command['name']!r}, image, ...).", "",
             textwrap.fill(command["about"], _WIDTH), "", textwrap.fill(_corvala._result_help, _WIDTH), ""]
    if command["options"]:
        lines += ["Options (corvala-cli's of the same names, with dashes):"]
        lines += [_option_doc(option) for option in command["options"]]
    if command["labels"]:
        lines += [textwrap.fill(" ".join(_LABELS_DOC.format(regions=_REGIONS[command["name"]]).split()), _WIDTH,
                                initial_indent="    ", subsequent_indent="        ")]
    lines += [_COMMON_DOC]
    return "\n".join(lines)


def _parameters(command):
    keyword = inspect.Parameter.KEYWORD_ONLY
    return ([inspect.Parameter(o["keyword"], keyword, default=o["default"]) for o in command["options"]] +
            [inspect.Parameter("threads", keyword, default=None), inspect.Parameter("plain", keyword, default=False)] +
            ([inspect.Parameter("labels", keyword, default=False)] if command["labels"] else []))


def _command_function(command):
    name = command["name"]
    signature = inspect.Signature([inspect.Parameter("image", inspect.Parameter.POSITIONAL_OR_KEYWORD),
                                   *_parameters(command)])

    def function(image, **options):
        threads = options.pop("threads", None)
        plain = options.pop("plain", False)
        return _corvala._run(name, image, options, threads, plain)

    function.__name__ = function.__qualname__ = command["function"]
    function.__module__ = __name__
    function.__signature__ = signature
    function.__doc__ = f"{command['function']}{signature}\n\n{_command_doc(command)}"
    return function


def _differences():
    return "\n".join(textwrap.fill(f"{name}: {command['about']}", _WIDTH, initial_indent="  ",
                                   subsequent_indent="      ")
                     for name, command in _TABLE.items())


def run(command, image, *, threads=None, plain=False, **options):
    return _corvala._run(command, image, options, threads, plain)


run.__doc__ = f"""run(command, image, *, threads=None, plain=False, **options) -> numpy.ndarray

Run an image command (a name from commands()) on a uint8 image ((h, w, 3) RGB, (h, w, 4) RGBA laid
over white, (h, w) or (h, w, 1) grey), as corvala-cli run
does with the same options (keywords with underscores: output_type for --output-type). Each command
takes only the options it reads; its own function (median, edge_detect, ...) shows them in its
signature, and command_options(command) lists them with their defaults.

{_COMMON_DOC}

watershed, region-grow and split-merge also take labels=True, which returns their regions, an (h, w)
int32 array, instead of the picture (their own functions say how the regions are numbered).

What each command computes, and where it differs from the usual operation of its name:
{_differences()}

{textwrap.fill(_corvala._result_help, _WIDTH)}
"""


def command_options(command):
    """command_options(command) -> dict[str, object]

    The keywords the command reads (besides threads and plain), each with its default; None for
    the random seed, whose default is the clock."""
    if command not in _TABLE:
        raise ValueError(f"unknown command {command!r} (corvala.commands() lists them)")
    return {option["keyword"]: option["default"] for option in _TABLE[command]["options"]}


class SweepRun(namedtuple("SweepRun", ["options", "picture"])):
    """One run of a sweep(): options, the keywords run() takes to make the same picture (every option
    the command reads, the random seed as the number used), and picture, as run() returns it.
    label says what tells the run from the sweep's other runs ("Sobel, Summation")."""

    label = ""


def sweep(command, image, **lists):
    """sweep(command, image, **lists) -> list[SweepRun]

    Run the command with every combination of the values listed for its options (keywords as for
    run(): mask=["sobel", "kirsch"], formula=["and", "sum"], random_seed=range(1, 9),
    seed=[(10, 20), (30, 40)]; a value that is no list, such as mask="sobel", is the one value of
    that option, and a mask of nine numbers is one value in the list: mask=["sobel", nine]), the first keyword varying slowest, as corvala-cli sweep does. At most
    max_sweep_runs runs; every run's options are checked before any runs. The runs go several at
    once across the cores, within the memory budget, and each picture is the one run() gives with
    the run's options. A command whose random seed is not listed uses one seed from the clock for
    every run.

    Returns a SweepRun (options, picture) for each run, in order; contact_sheet() lays them out.
    Raises ValueError (with corvala-cli's message) for a bad value or more than max_sweep_runs
    runs, TypeError for an option the command does not read, corvala.Refused when a run refuses,
    KeyboardInterrupt on Ctrl+C."""
    runs = []
    for options, picture, label in _corvala._sweep(command, image, lists):
        run = SweepRun(options, picture)
        run.label = label
        runs.append(run)
    return runs


def _label_of(result):
    label = getattr(result, "label", "")
    if label:
        return label
    return ", ".join(f"{key} {value}" for key, value in dict(result[0]).items())


def contact_sheet(results, tile_width=_corvala.default_tile_width):
    """contact_sheet(results, tile_width=256) -> numpy.ndarray

    The pictures of results (sweep()'s, or any (options, picture) pairs of pictures of one size) as
    corvala-cli sweep writes its sheet: a grid as near to square as the count allows, each picture
    scaled to tile_width pixels wide (16 to 4096) by averaging the pixels each tile pixel covers,
    with its label under it (a sweep run's label, else its options). Returns an (h, w, 3) uint8
    image. Raises ValueError for no results, pictures of different sizes or a bad tile width."""
    results = list(results)
    return _corvala._contact_sheet([result[1] for result in results], [_label_of(r) for r in results], tile_width)


max_sweep_runs = _corvala.max_sweep_runs

for _command in _TABLE.values():
    globals()[_command["function"]] = _command_function(_command)
del _command

def _option_value(text):
    """A recipe option's text as Python holds it: a whole number as int, true/false as bool, else str."""
    if text in ("true", "false"):
        return text == "true"
    digits = text[1:] if text.startswith("-") else text
    if digits.isascii() and digits.isdigit() and len(text) <= 18 and (digits == "0" or not digits.startswith("0")):
        return int(text)
    return text


def _option_text(name, value):
    """An option value as the recipe's text, as corvala-cli would take it."""
    if isinstance(value, (bool, np.bool_)):
        return "true" if value else "false"
    if isinstance(value, str):
        return value
    try:
        return str(operator.index(value))
    except TypeError:
        pass
    if isinstance(value, (list, tuple, np.ndarray)):
        # Nine mask numbers or a seed pixel, as corvala-cli writes them: a,b,c
        items = np.asarray(value).ravel().tolist()
        if all(isinstance(item, (int, float)) and not isinstance(item, bool) for item in items):
            return ",".join(repr(item) for item in items)
    raise TypeError(f"option {name!r} takes a str, an int, a bool or a sequence of numbers, "
                    f"not {type(value).__name__}")


class Recipe:
    """What made a picture: the steps since the input was opened, each a command and its options.

    steps is a list of (command, options), options a dict of corvala-cli's option names (with dashes,
    as the .corvala.json file has them: "output-type", "random-seed") to values (int, bool, str).
    input is the input's file name as it was opened; it is informational: run() takes the image.

        >>> recipe = corvala.Recipe.load("chain.corvala.json")
        >>> picture = recipe.run(corvala.read("photo.jpg"))
    """

    def __init__(self, steps=(), input=""):
        self.steps = [(command, dict(options)) for command, options in steps]
        self.input = input

    @classmethod
    def _of(cls, parsed):
        file_input, steps = parsed
        return cls([(command, {name: _option_value(text) for name, text in options}) for command, options in steps],
                   file_input)

    @classmethod
    def load(cls, path):
        """Reads a .corvala.json file. OSError when it cannot be read, ValueError (with corvala-cli's
        message) when its form is refused."""
        return cls._of(_corvala._recipe_load(path))

    @classmethod
    def from_json(cls, text):
        """The recipe in a JSON text (str or UTF-8 bytes); ValueError when its form is refused."""
        if isinstance(text, (bytes, bytearray)):
            text = bytes(text).decode("utf-8")
        return cls._of(_corvala._recipe_from_json(text))

    def _steps(self):
        if isinstance(self.steps, (str, bytes)):
            raise TypeError("steps is a list of (command, options)")
        return [(command, [(name, _option_text(name, value)) for name, value in options.items()])
                for command, options in self.steps]

    def to_json(self):
        """The .corvala.json file form."""
        return _corvala._recipe_to_json(self.input, self._steps())

    def save(self, path):
        """Writes the .corvala.json file atomically (a failure leaves an old file as it was)."""
        _corvala._recipe_save(path, self.input, self._steps())

    def run(self, image, *, threads=None, plain=False):
        """Runs the steps on an (h, w, 3) uint8 RGB image as corvala-cli recipe does; see run_recipe."""
        return _corvala._run_recipe(self._steps(), image, threads, plain)

    def command_line(self, input, output):
        """The shell command line that writes this recipe's picture of the file input to output."""
        return _corvala._recipe_command_line(self._steps(), input, output)

    def python(self, input, output):
        """The Python snippet that writes this recipe's picture of the file input to output."""
        return _corvala._recipe_python(self._steps(), input, output)

    def __eq__(self, other):
        return isinstance(other, Recipe) and (self.steps, self.input) == (other.steps, other.input)

    def __repr__(self):
        return f"Recipe({self.steps!r}, input={self.input!r})"


def run_recipe(recipe, image, *, threads=None, plain=False):
    """run_recipe(recipe, image, *, threads=None, plain=False) -> numpy.ndarray

    Runs a recipe (a corvala.Recipe, or the path of a .corvala.json file) on an (h, w, 3) uint8 RGB
    image: every step checked first, then each on the image-sized part of the one before, as
    corvala-cli recipe and the window's Use Result as Image chain them. Returns the last step's
    picture, the same bytes corvala-cli recipe writes. Raises ValueError with corvala-cli's message
    for a refused recipe (an unknown command or option, a value out of range), OSError for a file
    that cannot be read, corvala.Refused when a step refuses the image. The GIL is released while it
    runs; Ctrl+C on the main thread cancels it and raises KeyboardInterrupt."""
    if not isinstance(recipe, Recipe):
        recipe = Recipe.load(recipe)
    return recipe.run(image, threads=threads, plain=plain)


__all__ = ["Recipe", "Refused", "SweepRun", "command_options", "commands", "contact_sheet", "crop", "histogram",
           "plan_batch", "read", "run", "run_recipe", "sweep", "write",
           *(command["function"] for command in _TABLE.values())]
