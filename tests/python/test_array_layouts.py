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

# Around one step of sixteen pixels and the two the loops keep back at a row's end; around the
# thirty-two pixels a step of the loops on the array's own bytes takes.
WIDTHS = [1, 2, 3, 15, 16, 17, 18, 19, 20, 31, 32, 33, 34, 35, 36, 50, 63, 64, 65, 67, 97]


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


def window(image):
    """A view of part of a larger picture, with other pixels all round it."""
    h, w, _ = image.shape
    large = noise(h + 4, w + 6)
    large[2:2 + h, 3:3 + w] = image
    return large[2:2 + h, 3:3 + w]


# Where a command reads the caller's array in place and writes its picture straight into the array
# it returns (invert): every layout, and views that own nothing or cannot be written.
IN_PLACE_LAYOUTS = dict(LAYOUTS, **{
    "contiguous": lambda image: image,
    "both-axes-reversed": lambda image: np.ascontiguousarray(image[::-1, ::-1])[::-1, ::-1],
    "window": window,
    "read-only-bytes": lambda image: np.frombuffer(image.tobytes(), np.uint8).reshape(image.shape),
})
SIZES = [(1, 1), (1, 5), (5, 1), (2, 2), (3, 3), (23, 37), (40, 67)]


@pytest.mark.parametrize("size", SIZES, ids=[f"{h}x{w}" for h, w in SIZES])
@pytest.mark.parametrize("layout", IN_PLACE_LAYOUTS)
def test_in_place_run_gives_the_picture_of_the_way_through_rasters(layout, size):
    image = noise(*size)
    view = IN_PLACE_LAYOUTS[layout](image)
    assert np.array_equal(view, image)
    result = corvala.run("invert", view)
    assert result.shape == image.shape
    assert result.flags.c_contiguous and result.flags.owndata and result.flags.writeable
    assert not np.shares_memory(result, view)
    # plain=True goes the way of every command: the array into a raster, the frame, back.
    assert np.array_equal(result, corvala.run("invert", view, plain=True))
    assert np.array_equal(result, invert_reference(image))


GREY_LAYOUTS = {
    "(h, w)": lambda grey: grey,
    "(h, w, 1)": lambda grey: grey[..., None],
    "transposed": lambda grey: np.ascontiguousarray(grey.T).T,
    "rows-reversed": lambda grey: np.ascontiguousarray(grey[::-1])[::-1],
    "stepped": lambda grey: np.repeat(np.repeat(grey, 2, axis=0), 3, axis=1)[::2, ::3],
}


@pytest.mark.parametrize("size", SIZES, ids=[f"{h}x{w}" for h, w in SIZES])
@pytest.mark.parametrize("layout", GREY_LAYOUTS)
def test_in_place_run_reads_a_grey_array_as_its_grey_picture(layout, size):
    grey = RNG.integers(0, 256, size, dtype=np.uint8)
    view = GREY_LAYOUTS[layout](grey)
    picture = np.repeat(grey[..., None], 3, axis=2)
    result = corvala.run("invert", view)
    assert np.array_equal(result, corvala.run("invert", view, plain=True))
    assert np.array_equal(result, invert_reference(picture))


@pytest.mark.parametrize("width", [2048, 2049, 2050, 2051])
def test_pictures_too_large_for_the_caches_convert_exactly(width):
    # Over 16 MB as a raster, where the conversion stores past the cache; at each row start
    # alignment in turn, and a view of each row one byte further on.
    image = noise(2049, width)
    results = [corvala.run("median", view) for view in (image, misaligned(image), LAYOUTS["fortran"](image))]
    for result in results[1:]:
        assert np.array_equal(result, results[0])
    assert np.array_equal(corvala.run("invert", misaligned(image), plain=True), invert_reference(image))
