"""corvala.dask.map_image on chunked arrays gives the whole image's picture for every command it
takes, and refuses the others by name."""
import numpy as np
import pytest

import corvala

da = pytest.importorskip("dask.array")
import corvala.dask  # noqa: E402  (after the skip: it needs dask)


def shapes_on_white(h, w):
    """Black shapes on white, the pictures erosion and dilation are for."""
    y, x = np.mgrid[0:h, 0:w]
    black = ((x // 7 + y // 5) % 3 == 0) | ((x - 40) ** 2 + (y - 30) ** 2 < 200)
    return np.where(black[..., None], 0, 255).astype(np.uint8).repeat(3, axis=2)


# Uneven chunks: a one-pixel block at each border and inside, blocks of two, a large one.
CHUNKINGS = [
    lambda h, w: ((1, 2, 17, h - 21, 1), (1, 30, 2, w - 35, 2), 3),
    lambda h, w: ((h - 1, 1), (w // 3, 1, w - w // 3 - 1), 3),
    lambda h, w: ((h,), (w,), 3),
]

ACCEPTED = [
    ("colour-to-grey", {}),
    ("roberts", {}),
    ("convolution", {}),
    ("median", {}),
    ("average", {}),
    ("low-pass", {}),
    ("high-pass", {}),
    ("erosion", {}),
    ("dilation", {}),
    ("edge-detect", {}),
    ("edge-detect", {"mask": "kirsch", "formula": "or", "output_type": "colour", "inverse": True}),
    ("edge-detect", {"mask": [0.1, -1, 0, -1, 4, -1, 0, -1.5, 0.25], "formula": "and"}),
]


@pytest.fixture(scope="module")
def pictures(sample):
    return {"photo": sample[40:140, 150:263], "shapes": shapes_on_white(61, 83)}


def test_every_command_is_accepted_or_refused():
    accepted = {command for command, _ in ACCEPTED}
    assert accepted == set(corvala.dask.BLOCKWISE)
    for command in corvala.commands():
        assert (corvala.dask.refusal(command) is None) == (command in accepted), command


@pytest.mark.parametrize("chunking", range(len(CHUNKINGS)))
@pytest.mark.parametrize("command, options", ACCEPTED, ids=[f"{c}-{i}" for i, (c, _) in enumerate(ACCEPTED)])
def test_blocks_give_the_whole_image_picture(pictures, command, options, chunking):
    for name, picture in pictures.items():
        chunked = da.from_array(picture, chunks=CHUNKINGS[chunking](*picture.shape[:2]))
        result = corvala.dask.map_image(command, chunked, **options)
        assert result.chunks[:2] == chunked.chunks[:2]
        computed = result.compute(scheduler="threads")
        expected = corvala.run(command, picture, **options)
        assert computed.shape == expected.shape
        differing = np.count_nonzero((computed != expected).any(axis=2))
        assert differing == 0, f"{name}: {differing} pixels differ"


def test_channels_in_several_chunks(pictures):
    picture = pictures["photo"]
    chunked = da.from_array(picture, chunks=(30, 40, 1))
    assert np.array_equal(corvala.dask.map_image("median", chunked).compute(), corvala.run("median", picture))


def test_plain_map_blocks_would_frame_every_block(pictures):
    """Why map_image exists: map_blocks puts the frame around every block."""
    picture = pictures["photo"]
    chunked = da.from_array(picture, chunks=(50, 60, 3))
    blocks = chunked.map_blocks(lambda block: corvala.run("median", block), dtype=np.uint8).compute()
    assert not np.array_equal(blocks, corvala.run("median", picture))


REFUSED = ["invert", "flip-horizontal", "flip-vertical", "zoom", "genetic", "prototyping", "watershed",
           "region-grow", "split-merge", "edge-linking"]


@pytest.mark.parametrize("command", REFUSED)
def test_commands_without_a_blockwise_form_are_refused_by_name(pictures, command):
    chunked = da.from_array(pictures["photo"], chunks=(50, 60, 3))
    with pytest.raises(ValueError) as raised:
        corvala.dask.map_image(command, chunked)
    message = str(raised.value)
    assert message.startswith(f"{command} has no block-wise form: it ")
    assert "median" in message and "\n" not in message


def test_bad_calls_are_refused_before_anything_runs(pictures):
    chunked = da.from_array(pictures["photo"], chunks=(50, 60, 3))
    with pytest.raises(ValueError, match="unknown command 'blur'"):
        corvala.dask.map_image("blur", chunked)
    with pytest.raises(ValueError, match="--mask takes one of"):
        corvala.dask.map_image("edge-detect", chunked, mask="soble")
    with pytest.raises(TypeError, match="median takes no keyword 'mask'"):
        corvala.dask.map_image("median", chunked, mask="sobel")
    with pytest.raises(TypeError, match="dask.array.Array"):
        corvala.dask.map_image("median", pictures["photo"])
    with pytest.raises(ValueError, match=r"\(h, w, 3\) uint8"):
        corvala.dask.map_image("median", chunked[..., 0])
