"""Keywords come from the command table: each command takes those it reads, with real signatures."""
import inspect

import numpy as np
import pytest

import corvala

TINY = np.zeros((6, 7, 3), np.uint8)

# (command, a keyword another command reads): refused in one line naming the allowed keywords.
FOREIGN = [
    ("median", {"seed": (3, 3)}, "threads, plain"),
    ("median", {"population": 6}, "threads, plain"),
    ("invert", {"random_seed": 7}, "threads, plain"),
    ("edge-detect", {"resolution": "low"}, "mask, formula, output_type, inverse, threads, plain"),
    ("prototyping", {"mask": "sobel"}, "resolution, random_seed, threads, plain"),
    ("genetic", {"seed": (1, 1)}, "mask, formula, population, generations, crossover, mutation, threshold, "
                                  "random_seed, threads, plain"),
    ("region-grow", {"inverse": True}, "seed, threads, plain"),
    ("watershed", {"output_type": "colour"}, "threads, plain"),
    ("genetic", {"random-seed": 7}, "mask, formula"),  # only Python's spelling
]


@pytest.mark.parametrize("command, options, allowed", FOREIGN, ids=[f"{c}-{next(iter(o))}" for c, o, _ in FOREIGN])
@pytest.mark.parametrize("form", ["run", "function"])
def test_a_keyword_the_command_does_not_read_is_refused(command, options, allowed, form):
    call = (lambda: corvala.run(command, TINY, **options)) if form == "run" else \
        (lambda: getattr(corvala, command.replace("-", "_"))(TINY, **options))
    with pytest.raises(TypeError) as raised:
        call()
    message = str(raised.value)
    keyword = next(iter(options))
    assert message.startswith(f"{command} takes no keyword '{keyword}' (its keywords: ")
    assert allowed in message and "\n" not in message and "array" not in message


def test_signatures():
    run = inspect.signature(corvala.run)
    assert list(run.parameters) == ["command", "image", "threads", "plain", "options"]
    assert run.parameters["options"].kind is inspect.Parameter.VAR_KEYWORD
    assert str(inspect.signature(corvala.median)) == "(image, *, threads=None, plain=False)"
    edge = inspect.signature(corvala.edge_detect)
    assert str(edge) == ("(image, *, mask='laplacian-approx', formula='sum', output_type='mono', inverse=False, "
                         "threads=None, plain=False)")
    genetic = inspect.signature(corvala.genetic).parameters
    assert (genetic["population"].default, genetic["generations"].default, genetic["random_seed"].default) == (4, 8, None)
    assert inspect.signature(corvala.region_grow).parameters["seed"].default == (1, 1)
    assert corvala.median.__name__ == "median" and corvala.median.__module__ == "corvala"


def test_functions_are_run(crop):
    assert np.array_equal(corvala.edge_detect(crop, mask="sobel", formula="or"),
                          corvala.run("edge-detect", crop, mask="sobel", formula="or"))
    assert np.array_equal(corvala.genetic(crop, population=6, generations=2, random_seed=3),
                          corvala.run("genetic", crop, population=6, generations=2, random_seed=3))
    # The defaults the signatures show are the ones a call without them gets.
    for command in corvala.commands():
        defaults = {k: v for k, v in corvala.command_options(command).items() if v is not None}
        seed = {"random_seed": 5} if "random_seed" in corvala.command_options(command) else {}
        assert np.array_equal(corvala.run(command, crop, **defaults, **seed), corvala.run(command, crop, **seed)), command


@pytest.mark.parametrize("command, options", [("median", {}), ("edge-detect", {"mask": "sobel"}), ("watershed", {}),
                                              ("split-merge", {}), ("genetic", {"random_seed": 7}),
                                              ("region-grow", {"seed": (20, 20)})])
def test_plain_gives_the_same_picture(crop, command, options):
    fast = corvala.run(command, crop, **options)
    assert np.array_equal(corvala.run(command, crop, plain=True, **options), fast)
    assert np.array_equal(getattr(corvala, command.replace("-", "_"))(crop, plain=True, **options), fast)


def test_options_none_is_the_default_and_unknown_commands_are_refused():
    assert np.array_equal(corvala.run("edge-detect", TINY, mask=None), corvala.run("edge-detect", TINY))
    with pytest.raises(ValueError, match="unknown command 'nope'"):
        corvala.command_options("nope")


def test_docstrings_say_how_commands_differ(cli):
    """help(corvala.run) and each function show the texts of corvala-cli help COMMAND."""
    for phrase in ["neighbour of median brightness", "subtracts from each channel's maximum",
                   "Exchanges top and bottom", "one-pixel frame", "50 rows taller", "srand/rand"]:
        assert phrase in " ".join(corvala.run.__doc__.split()), phrase
    for command in corvala.commands():
        function = getattr(corvala, command.replace("-", "_"))
        shown = " ".join(cli("help", command).stdout.split()).replace("How it differs: ", "")
        about = " ".join(function.__doc__.split("\n\n")[2].split())
        assert about and about in shown, command
        for keyword in corvala.command_options(command):
            assert f"{keyword}:" in function.__doc__, (command, keyword)
