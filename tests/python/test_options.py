"""Keyword options, images and files that corvala refuses, and the exception each raises."""
import ast
import inspect
import os
import sys
from pathlib import Path

import numpy as np
import pytest

import corvala

TINY = np.zeros((4, 5, 3), np.uint8)

# (command, options, exception, start of its message); ValueError texts are corvala-cli's own.
BAD_OPTIONS = [
    ("edge-detect", {"mask": "soble"}, ValueError, "--mask takes one of laplacian, laplacian-approx, sobel"),
    ("edge-detect", {"mask": [1] * 8}, ValueError, "--mask takes one of"),
    ("edge-detect", {"mask": np.ones((3, 4))}, ValueError, "--mask takes one of"),
    ("edge-detect", {"mask": [float("inf")] + [0] * 8}, ValueError, "--mask takes one of"),
    ("edge-detect", {"mask": [1e39] + [0] * 8}, ValueError, "--mask takes one of"),
    ("edge-detect", {"mask": "1,2,3"}, ValueError, "--mask takes one of"),
    ("edge-detect", {"mask": ["a"] * 9}, TypeError, "mask takes a name or nine numbers"),
    ("edge-detect", {"formula": "xor"}, ValueError, "--formula takes and, or or sum"),
    ("edge-detect", {"formula": 2}, TypeError, "formula takes a str, not int"),
    ("edge-detect", {"output_type": "grey"}, ValueError, "--output-type takes mono or colour"),
    ("prototyping", {"resolution": "ultra"}, ValueError, "--resolution takes low, medium or high"),
    ("region-grow", {"seed": (1,)}, ValueError, "--seed takes two integers X,Y"),
    ("region-grow", {"seed": (1, 2, 3)}, ValueError, "--seed takes two integers X,Y"),
    ("region-grow", {"seed": (2**40, 1)}, ValueError, "--seed takes two integers X,Y"),
    ("region-grow", {"seed": (1.5, 2)}, TypeError, "seed takes an integer, not float"),
    ("region-grow", {"seed": 3}, TypeError, "seed takes (x, y), not int"),
    ("genetic", {"population": 2**40}, ValueError,
     "--population: Generation Size must be an even number from 2 to 1000 (it is 1099511627776)."),
    ("genetic", {"population": True}, TypeError, "population takes an integer, not bool"),
    ("genetic", {"population": np.bool_(True)}, TypeError, "population takes an integer, not bool"),
    ("edge-detect", {"inverse": 1}, TypeError, "inverse takes a bool, not int"),
    ("invert", {"plain": 1}, TypeError, "plain takes a bool, not int"),
    ("invert", {"threads": True}, TypeError, "threads takes an integer, not bool"),
    ("genetic", {"generations": "8"}, TypeError, "generations takes an integer, not str"),
    ("genetic", {"random_seed": -1}, ValueError, "--random-seed: The random seed must be from 0 to 4294967295"),
    ("genetic", {"random_seed": 2**32}, ValueError, "--random-seed: The random seed must be from 0 to 4294967295"),
    ("invert", {"threads": 0}, ValueError, "--threads must be a number of threads from 1 to 4096"),
    ("invert", {"threads": 4097}, ValueError, "--threads must be a number of threads from 1 to 4096"),
    ("invert", {"threads": 2**40}, ValueError, "--threads must be a number of threads from 1 to 4096"),
    ("invert", {"threads": 1.0}, TypeError, "threads takes an integer, not float"),
    ("no-such-command", {}, ValueError, "unknown command 'no-such-command'"),
    ("invert", {"colour": True}, TypeError, "invert takes no keyword 'colour' (its keywords: threads, plain)"),
    ("genetic", {"population": 3}, ValueError, "--population: Generation Size must be an even number"),
    ("genetic", {"mutation": 101}, ValueError, "--mutation: "),
    ("region-grow", {"seed": (9, 1)}, corvala.Refused, "The seed pixel 9,1 is out of the 5 x 4 image."),
]


@pytest.mark.parametrize("command, options, error, message", BAD_OPTIONS,
                         ids=[f"{c}-{'-'.join(o) or 'none'}-{i}" for i, (c, o, _, _) in enumerate(BAD_OPTIONS)])
def test_bad_options_raise(command, options, error, message):
    with pytest.raises(error) as raised:
        corvala.run(command, TINY, **options)
    assert str(raised.value).startswith(message)


def test_refused_is_a_runtime_error():
    assert issubclass(corvala.Refused, RuntimeError) and corvala.Refused.__module__ == "corvala"


def test_good_option_forms_are_the_same_picture(crop):
    nine = [1, 2, 0, -1, 0.5, 0, -2, -1, 0]
    expected = corvala.run("edge-detect", crop, mask=",".join(map(str, nine)))
    for form in [nine, tuple(nine), np.array(nine).reshape(3, 3), np.array(nine, np.float32)]:
        assert np.array_equal(corvala.run("edge-detect", crop, mask=form), expected)
    assert np.array_equal(corvala.run("region-grow", crop, seed="40,30"),
                          corvala.run("region-grow", crop, seed=np.array([40, 30])))
    assert np.array_equal(corvala.run("genetic", crop, population=np.int64(6), random_seed=np.uint32(3)),
                          corvala.run("genetic", crop, population=6, random_seed=3))


KINDS = "(h, w, 3) RGB, (h, w, 4) RGBA, or (h, w) or (h, w, 1) grey"
BAD_IMAGES = [
    (np.zeros((4, 5, 3), np.float32), TypeError, "image must have dtype uint8, not float32"),
    (np.zeros((4, 5, 3), np.uint16), TypeError, "image must have dtype uint8, not uint16"),
    (np.zeros((4, 5, 2), np.uint8), ValueError, "image must have shape " + KINDS + ", not (4, 5, 2)"),
    (np.zeros((4, 5, 5), np.uint8), ValueError, "image must have shape " + KINDS + ", not (4, 5, 5)"),
    (np.zeros((2, 4, 5, 3), np.uint8), ValueError, "image must have shape " + KINDS + ", not (2, 4, 5, 3)"),
    (np.zeros(5, np.uint8), ValueError, "image must have shape " + KINDS + ", not (5,)"),
    (np.zeros((0, 5, 3), np.uint8), ValueError, "image is empty: shape (0, 5, 3)"),
    (np.zeros((4, 0), np.uint8), ValueError, "image is empty: shape (4, 0)"),
    ([[[0, 0, 0]]], TypeError, "image must be a numpy.ndarray of uint8, " + KINDS + ", not list"),
]


@pytest.mark.parametrize("image, error, message", BAD_IMAGES, ids=[m[-16:] for _, _, m in BAD_IMAGES])
@pytest.mark.parametrize("call", ["run", "histogram", "write"])
def test_bad_images_are_refused(call, image, error, message, tmp_path):
    target = tmp_path / "out.bmp"
    with pytest.raises(error) as raised:
        {"run": lambda: corvala.run("invert", image),
         "histogram": lambda: corvala.histogram("rgb", image),
         "write": lambda: corvala.write(target, image)}[call]()
    assert str(raised.value).startswith(message)
    assert not target.exists()


def test_any_memory_layout_gives_the_same_picture(crop):
    contiguous = np.ascontiguousarray(crop)
    views = [
        np.asfortranarray(crop),
        crop[::-1][::-1],
        np.ascontiguousarray(crop[::-1])[::-1],
        np.ascontiguousarray(crop[:, ::-1])[:, ::-1],
        np.ascontiguousarray(crop[..., ::-1])[..., ::-1],
        np.ascontiguousarray(np.transpose(crop, (1, 0, 2))).transpose(1, 0, 2),
    ]
    expected = corvala.run("edge-detect", contiguous, mask="sobel")
    for view in views:
        assert np.array_equal(view, contiguous)
        assert np.array_equal(corvala.run("edge-detect", view, mask="sobel"), expected)
    readonly = contiguous.copy()
    readonly.flags.writeable = False
    assert np.array_equal(corvala.run("edge-detect", readonly, mask="sobel"), expected)
    assert np.array_equal(corvala.histogram("red", np.asfortranarray(crop)), corvala.histogram("red", contiguous))


def test_read_refusals_are_os_errors(tmp_path):
    (tmp_path / "notes.bmp").write_text("not a picture\n")
    (tmp_path / "empty.bmp").write_bytes(b"")
    cases = {
        tmp_path / "missing.bmp": "Cannot open the file",
        tmp_path / "notes.bmp": "Error reading DIB section.",
        tmp_path / "empty.bmp": "Error reading DIB section.",
        tmp_path: "",
    }
    for path, message in cases.items():
        with pytest.raises(OSError) as raised:
            corvala.read(path)
        assert (raised.value.strerror or str(raised.value)).startswith(message), path


def test_write_refusals(sample, tmp_path):
    with pytest.raises(ValueError, match=r"\.gif"):
        corvala.write(tmp_path / "out.gif", sample)
    assert not (tmp_path / "out.gif").exists()
    with pytest.raises(OSError):
        corvala.write(tmp_path / "no-such-folder" / "out.bmp", sample)
    kept = tmp_path / "kept.bmp"
    corvala.write(kept, sample)
    before = kept.read_bytes()
    with pytest.raises(TypeError):
        corvala.write(kept, sample.astype(np.float64))
    assert kept.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.bmp"]


def test_paths_of_every_kind(sample_path, tmp_path):
    image = corvala.read(str(sample_path))
    assert np.array_equal(corvala.read(os.fsencode(sample_path)), image)
    corvala.write(os.fsencode(tmp_path / "b.bmp"), image)
    corvala.write(str(tmp_path / "UPPER.BMP"), image)
    assert np.array_equal(corvala.read(tmp_path / "UPPER.BMP"), image)
    # Other formats by their extension; PNG and TIFF are lossless.
    for name in ("c.png", "d.tif"):
        corvala.write(tmp_path / name, image)
        assert np.array_equal(corvala.read(tmp_path / name), image)


def test_a_file_named_dash_is_a_file_not_standard_input(sample, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    corvala.write("-.bmp", sample)
    (tmp_path / "-.bmp").rename(tmp_path / "-")
    assert np.array_equal(corvala.read("-"), sample)


def test_histogram_kinds():
    with pytest.raises(ValueError, match="the histogram kind is red, green, blue or rgb"):
        corvala.histogram("alpha", TINY)
    counts = corvala.histogram("rgb", TINY)
    assert counts.dtype == np.int64 and counts[0] == TINY.shape[0] * TINY.shape[1] and counts.sum() == counts[0]


def test_stubs_match_the_module():
    stubs = ast.parse((Path(corvala.__file__).parent / "__init__.pyi").read_text())
    functions = {node.name: node for node in stubs.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name: node for node in stubs.body if isinstance(node, ast.ClassDef)}
    assert set(functions) | set(classes) == set(corvala.__all__)
    for name in functions:
        assert getattr(corvala, name).__doc__.startswith(name + "("), name
    for name, node in classes.items():
        methods = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
        assert all(callable(getattr(getattr(corvala, name), method)) for method in methods), name


def test_stubs_match_the_command_table():
    """Each command's stub lists the table's keywords, in order, with the table's defaults, as the
    function's own signature does."""
    stubs = ast.parse((Path(corvala.__file__).parent / "__init__.pyi").read_text())
    functions = {node.name: node for node in stubs.body if isinstance(node, ast.FunctionDef)}
    for command in corvala.commands():
        function = command.replace("-", "_")
        assert function in functions, function
        stub = functions[function].args
        assert [arg.arg for arg in stub.args] == ["image"], function
        keywords = {arg.arg: ast.literal_eval(default) for arg, default in zip(stub.kwonlyargs, stub.kw_defaults)}
        expected = {**corvala.command_options(command), "threads": None, "plain": False}
        if command in ("watershed", "region-grow", "split-merge"):
            expected["labels"] = False
        assert list(keywords.items()) == list(expected.items()), function
        signature = inspect.signature(getattr(corvala, function))
        assert {name: p.default for name, p in signature.parameters.items() if name != "image"} == expected
        assert all(p.kind is inspect.Parameter.KEYWORD_ONLY for n, p in signature.parameters.items() if n != "image")
