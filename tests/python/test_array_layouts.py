"""Arrays in every memory layout are read in place, and results land in new arrays of their own:
the picture is the contiguous run's, whatever the strides, and at every width around the sixteen
pixels the conversions take a step."""
import numpy as np
import pytest

import corvala

RNG = np.random.default_rng(5)


def noise(h, w):
    return RNG.integers(0, 256, (h, w, 3), dtype=np.uint8)


def misaligned(image):
    """The same pixels starting one byte into a buffer: no stride or address is a multiple of 2."""
    buffer = np.empty(image.nbytes + 1, np.uint8)
    view = buffer[1:].reshape(image.shape)
    view[...] = image
    return view


def padded_pixels(image):
    """Each pixel followed by a fourth byte that is no channel."""
    wide = np.full(image.shape[:2] + (4,), 0xEE, np.uint8)
    wide[..., :3] = image
    return wide[..., :3]


def odd_row_stride(image):
    """Rows 3 * w + 5 bytes apart."""
    h, w, _ = image.shape
    rows = np.full((h, 3 * w + 5), 0x5A, np.uint8)
    rows[:, :3 * w] = image.reshape(h, 3 * w)
    return rows[:, :3 * w].reshape(h, w, 3)


def stepped(image):
    """Every second row and third column of a larger picture that holds the image there."""
    h, w, _ = image.shape
    large = noise(2 * h, 3 * w)
    large[::2, ::3] = image
    return large[::2, ::3]


# Views of the same picture, none of them C-contiguous.
LAYOUTS = {
    "fortran": np.asfortranarray,
    "transposed": lambda image: np.ascontiguousarray(image.transpose(1, 0, 2)).transpose(1, 0, 2),
    "rows-reversed": lambda image: np.ascontiguousarray(image[::-1])[::-1],
    "columns-reversed": lambda image: np.ascontiguousarray(image[:, ::-1])[:, ::-1],
    "channels-reversed": lambda image: np.ascontiguousarray(image[..., ::-1])[..., ::-1],
    "stepped": stepped,
    "padded-pixels": padded_pixels,
    "odd-row-stride": odd_row_stride,
    "misaligned": misaligned,
    "channel-planes": lambda image: np.moveaxis(np.ascontiguousarray(np.moveaxis(image, 2, 0)), 0, 2),
}

# Around one step of sixteen pixels and the two the loops keep back at a row's end.
WIDTHS = [1, 2, 3, 15, 16, 17, 18, 19, 20, 33, 34, 35, 36, 50, 67]


def invert_reference(image):
    """invert as the command computes it: each channel's maximum over the image but its last row and
    column, minus the value, in a one-pixel black frame."""
    h, w, _ = image.shape
    values = image.astype(np.int32)
    maxima = values[:h - 1, :w - 1].reshape(-1, 3).max(axis=0) if h > 1 and w > 1 else np.zeros(3, np.int32)
    result = np.abs(maxima - values).astype(np.uint8)
    result[0], result[-1], result[:, 0], result[:, -1] = 0, 0, 0, 0
    return result


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("command", ["invert", "median", "edge-detect", "flip-vertical"])
def test_any_layout_gives_the_contiguous_picture(layout, command):
    image = noise(23, 37)
    view = LAYOUTS[layout](image)
    assert np.array_equal(view, image) and not view.flags.c_contiguous or layout == "misaligned"
    assert np.array_equal(corvala.run(command, view), corvala.run(command, image))


@pytest.mark.parametrize("width", WIDTHS)
def test_every_width_converts_exactly_both_ways(width):
    image = noise(5, width)
    assert np.array_equal(corvala.run("invert", image), invert_reference(image))
    assert np.array_equal(corvala.run("invert", stepped(image)), invert_reference(image))


@pytest.mark.parametrize("width", WIDTHS)
def test_written_files_hold_the_view_as_it_reads(width, tmp_path):
    image = noise(4, width)
    for name, layout in LAYOUTS.items():
        corvala.write(tmp_path / "view.bmp", layout(image))
        assert np.array_equal(corvala.read(tmp_path / "view.bmp"), image), name


@pytest.mark.parametrize("threads", [1, 3, None])
def test_result_is_a_new_array_of_its_own(threads):
    # Tall and wide enough for several bands of rows in each conversion.
    image = noise(700, 1501)
    view = stepped(image)
    before = view.copy()
    result = corvala.run("invert", view, threads=threads)
    assert np.array_equal(view, before)
    assert result.flags.c_contiguous and result.flags.owndata and result.flags.writeable
    assert not np.shares_memory(result, view)
    assert np.array_equal(result, invert_reference(image))
    result[...] = 7
    assert np.array_equal(corvala.run("invert", view, threads=threads), invert_reference(image))
    for layout in ("fortran", "padded-pixels", "misaligned"):
        assert np.array_equal(corvala.run("invert", LAYOUTS[layout](image), threads=threads),
                              invert_reference(image)), layout


def test_rows_below_the_image_come_back_too():
    image = noise(40, 19)
    views = [image, LAYOUTS["fortran"](image), stepped(image)]
    results = [corvala.run("prototyping", view, random_seed=3) for view in views]
    assert results[0].shape == (90, 19, 3)
    for result in results[1:]:
        assert np.array_equal(result, results[0])
