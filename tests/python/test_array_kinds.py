"""Grey, grey with a channel axis, RGB and RGBA arrays, and read's modes: each kind is the picture
the file reader gives for a file of that kind."""
import numpy as np
import pytest
from PIL import Image

import corvala

RNG = np.random.default_rng(8)
GREY = RNG.integers(0, 256, (21, 34), dtype=np.uint8)
RGB = RNG.integers(0, 256, (21, 34, 3), dtype=np.uint8)
# Every alpha from 0 to 255 beside colours from 0 to 255, so each rounding case is met.
ALPHA = np.arange(21 * 34, dtype=np.uint32).reshape(21, 34) % 256
RGBA = np.dstack([RGB, ALPHA.astype(np.uint8)])


def grey_as_rgb(grey):
    return np.repeat(grey[..., None], 3, axis=2)


def over_white(rgba):
    """The readers' compositing: (value * alpha + 255 * (255 - alpha) + 127) / 255, truncated."""
    values, alpha = rgba[..., :3].astype(np.uint32), rgba[..., 3:].astype(np.uint32)
    return ((values * alpha + 255 * (255 - alpha) + 127) // 255).astype(np.uint8)


# (kind, array, the RGB picture it stands for)
KINDS = [
    ("grey (h, w)", GREY, grey_as_rgb(GREY)),
    ("grey (h, w, 1)", GREY[..., None], grey_as_rgb(GREY)),
    ("grey, transposed view", np.ascontiguousarray(GREY.T).T, grey_as_rgb(GREY)),
    ("rgb", RGB, RGB),
    ("rgba", RGBA, over_white(RGBA)),
    ("rgba opaque", np.dstack([RGB, np.full(RGB.shape[:2], 255, np.uint8)]), RGB),
    ("rgba clear", np.dstack([RGB, np.zeros(RGB.shape[:2], np.uint8)]), np.full(RGB.shape, 255, np.uint8)),
    ("rgba, fortran order", np.asfortranarray(RGBA), over_white(RGBA)),
]


@pytest.mark.parametrize("kind, array, picture", KINDS, ids=[k for k, _, _ in KINDS])
@pytest.mark.parametrize("command", ["invert", "median", "edge-detect"])
def test_each_kind_runs_as_the_picture_it_stands_for(kind, array, picture, command):
    assert np.array_equal(corvala.run(command, array), corvala.run(command, picture))


@pytest.mark.parametrize("kind, array, picture", KINDS, ids=[k for k, _, _ in KINDS])
def test_each_kind_is_written_and_counted_as_its_picture(kind, array, picture, tmp_path):
    corvala.write(tmp_path / "kind.bmp", array)
    assert np.array_equal(corvala.read(tmp_path / "kind.bmp"), picture)
    assert np.array_equal(corvala.histogram("rgb", array), corvala.histogram("rgb", picture))


def test_grey_array_is_what_a_grey_file_reads_as(tmp_path):
    Image.fromarray(GREY, "L").save(tmp_path / "grey.png")
    from_file = corvala.read(tmp_path / "grey.png")
    assert np.array_equal(from_file, grey_as_rgb(GREY))
    assert np.array_equal(corvala.run("median", GREY), corvala.run("median", from_file))


def test_rgba_array_is_laid_over_white_as_a_png_with_alpha_is(tmp_path):
    Image.fromarray(RGBA, "RGBA").save(tmp_path / "alpha.png")
    from_file = corvala.read(tmp_path / "alpha.png")
    assert np.array_equal(from_file, over_white(RGBA))
    assert np.array_equal(corvala.run("edge-detect", RGBA), corvala.run("edge-detect", from_file))


def test_read_modes(tmp_path):
    Image.fromarray(GREY, "L").save(tmp_path / "grey.png")
    Image.fromarray(RGB, "RGB").save(tmp_path / "colour.png")
    weighed = (0.299 * RGB[..., 0] + 0.589 * RGB[..., 1] + 0.114 * RGB[..., 2]).astype(np.uint8)
    cases = [
        ("grey.png", "rgb", grey_as_rgb(GREY)),
        ("grey.png", "grey", GREY),
        ("grey.png", "native", GREY),
        ("colour.png", "rgb", RGB),
        ("colour.png", "grey", weighed),
        ("colour.png", "native", RGB),
    ]
    for name, mode, expected in cases:
        picture = corvala.read(tmp_path / name, mode)
        assert picture.dtype == np.uint8 and picture.flags.c_contiguous, (name, mode)
        assert picture.shape == expected.shape and np.array_equal(picture, expected), (name, mode)
    assert np.array_equal(corvala.read(tmp_path / "colour.png", mode="grey"), weighed)


def test_grey_mode_weighs_as_colour_to_grey_does(sample, sample_path):
    """colour-to-grey's inner pixels are the grey that read gives in mode "grey"."""
    from_command = corvala.run("colour-to-grey", sample)[1:-1, 1:-1, 0]
    assert np.array_equal(corvala.read(sample_path, "grey")[1:-1, 1:-1], from_command)


def test_bad_modes_and_limits():
    with pytest.raises(ValueError, match="mode must be 'rgb', 'grey' or 'native', not 'gray'"):
        corvala.read("nowhere.png", "gray")
    for limit, error in [(0, ValueError), (-3, ValueError), (True, TypeError), (1.5, TypeError), ("9", TypeError)]:
        with pytest.raises(error, match="max_pixels"):
            corvala.read("nowhere.png", max_pixels=limit)


@pytest.mark.parametrize("extension", ["bmp", "png", "jpg"])
def test_max_pixels_refuses_before_decoding(extension, tmp_path):
    path = tmp_path / f"picture.{extension}"
    corvala.write(path, RGB)
    pixels = RGB.shape[0] * RGB.shape[1]
    assert corvala.read(path, max_pixels=pixels).shape == RGB.shape
    assert corvala.read(path, max_pixels=2**70).shape == RGB.shape
    with pytest.raises(OSError, match="too large") as raised:
        corvala.read(path, max_pixels=pixels - 1)
    assert type(raised.value) is OSError and raised.value.errno is None
    # The limit was the call's only.
    assert corvala.read(path).shape == RGB.shape


@pytest.mark.parametrize("channels", [None, 1, 4])
def test_kinds_in_many_bands_give_the_same_picture_at_every_thread_count(channels):
    # Tall and wide enough for several bands of rows.
    shape = (640, 1200) if channels is None else (640, 1200, channels)
    array = RNG.integers(0, 256, shape, dtype=np.uint8)
    picture = grey_as_rgb(array.reshape(640, 1200)) if channels != 4 else over_white(array)
    for threads in (1, 4, None):
        assert np.array_equal(corvala.run("flip-vertical", array, threads=threads),
                              corvala.run("flip-vertical", picture, threads=1)), threads
