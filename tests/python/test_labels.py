"""labels=True on the segmentations: the (h, w) int32 regions their pictures are painted from,
numbered in scan order with the frame 0, the same from the plain forms and at every thread count."""
import numpy as np
import pytest

import corvala

SEGMENTATIONS = ["watershed", "region-grow", "split-merge"]


def noise(h, w, levels, seed):
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:h, 0:w]
    ramps = np.stack([x * 7 // 3, y * 5, (x + y) * 3], axis=-1)
    return ((ramps + rng.integers(0, levels, (h, w, 3))) & 0xFF).astype(np.uint8)


SMALL = [noise(h, w, levels, seed) for seed, (h, w, levels) in
         enumerate([(3, 3, 40), (13, 17, 4), (13, 17, 256), (9, 31, 40), (71, 97, 40)])]


def frame(shape):
    mask = np.zeros(shape, dtype=bool)
    mask[0, :] = mask[-1, :] = mask[:, 0] = mask[:, -1] = True
    return mask


def options_for(command, image):
    """Region growing from the middle of the picture."""
    return {"seed": (image.shape[1] // 2, image.shape[0] // 2)} if command == "region-grow" else {}


def check_agreement(command, image, labels, picture):
    """The frame 0; the inner pixels 1, 2, ... as they first appear in rows (region growing 0 and 1);
    one colour per label in the picture, so wherever two pixels' colours differ their labels do."""
    assert labels.dtype == np.int32 and labels.shape == image.shape[:2]
    assert not labels[frame(labels.shape)].any()
    inner = labels[1:-1, 1:-1]
    if command == "region-grow":
        assert set(np.unique(inner)) <= {0, 1}
        return
    assert inner.min() == 1
    _, first = np.unique(inner.ravel(), return_index=True)
    assert np.array_equal(inner.ravel()[np.sort(first)], np.arange(1, len(first) + 1))
    colours = picture[1:-1, 1:-1].reshape(-1, 3).astype(np.int64) @ np.array([1, 256, 65536])
    pairs = np.unique(np.stack([inner.ravel(), colours]), axis=1)
    assert len(pairs[0]) == len(first), "a label with more than one colour"


@pytest.mark.parametrize("command", SEGMENTATIONS)
@pytest.mark.parametrize("index", range(len(SMALL)))
def test_labels_agree_with_the_picture_fast_and_plain(command, index):
    image = SMALL[index]
    options = options_for(command, image)
    labels = corvala.run(command, image, labels=True, **options)
    check_agreement(command, image, labels, corvala.run(command, image, **options))
    assert np.array_equal(corvala.run(command, image, labels=True, plain=True, **options), labels)
    function = getattr(corvala, command.replace("-", "_"))
    assert np.array_equal(function(image, labels=True, **options), labels)


@pytest.mark.parametrize("command", SEGMENTATIONS)
def test_labels_agree_with_the_picture_on_a_photo(command, photos_dir):
    image = corvala.read(photos_dir / "chelsea.bmp")
    options = options_for(command, image)
    labels = corvala.run(command, image, labels=True, **options)
    check_agreement(command, image, labels, corvala.run(command, image, **options))
    assert np.array_equal(corvala.run(command, image, labels=True, plain=True, **options), labels)
    if command == "region-grow":
        assert labels.sum() > 1
    else:
        assert labels.max() > 10


@pytest.mark.parametrize("command", ["watershed", "split-merge"])
def test_labels_are_the_same_at_every_thread_count(command, photos_dir):
    image = corvala.read(photos_dir / "coffee.bmp")
    serial = corvala.run(command, image, labels=True, threads=1)
    for threads in (2, 3, 8, 15):
        assert np.array_equal(corvala.run(command, image, labels=True, threads=threads), serial), threads


def test_split_merge_regions_of_one_colour_keep_their_own_labels():
    """Four flat quarters, black and white crosswise: two black regions, apart, two labels."""
    image = np.zeros((16, 16, 3), dtype=np.uint8)
    image[:8, 8:] = image[8:, :8] = 255
    picture = corvala.split_merge(image)
    labels = corvala.split_merge(image, labels=True)
    assert (picture[3, 3] == picture[12, 12]).all()
    quarters = 1 + (np.arange(16)[None, :] >= 8) + 2 * (np.arange(16)[:, None] >= 8)
    assert np.array_equal(labels[1:-1, 1:-1], quarters[1:-1, 1:-1])


def test_region_grow_labels_the_joined_pixels_even_where_they_show_their_own_colour():
    """A flat block shows its own colour once grown: only the walk tells its pixels from the others.
    A block over the frame's edge is 1 inside and 0 on the frame."""
    image = np.zeros((17, 30, 3), dtype=np.uint8)
    image[2:13, 2:15] = 150
    image[0:14, 18:30] = 150
    for seed, (rows, columns) in [((8, 7), (slice(2, 13), slice(2, 15))), ((25, 8), (slice(0, 14), slice(18, 30)))]:
        expected = np.zeros((17, 30), dtype=np.int32)
        expected[rows, columns] = 1
        expected[frame(expected.shape)] = 0
        assert np.array_equal(corvala.region_grow(image, seed=seed, labels=True), expected)
        assert np.array_equal(corvala.region_grow(image, seed=seed)[1:-1, 1:-1], image[1:-1, 1:-1])


def test_labels_only_for_the_segmentations():
    image = SMALL[1]
    with pytest.raises(TypeError, match=r"^median takes no keyword 'labels' \(its keywords: threads, plain\)$"):
        corvala.run("median", image, labels=True)
    with pytest.raises(TypeError, match="takes no keyword 'labels'"):
        corvala.median(image, labels=False)
    with pytest.raises(TypeError, match="^labels takes a bool, not int$"):
        corvala.watershed(image, labels=1)
    with pytest.raises(TypeError, match=r"\(its keywords: seed, threads, plain, labels\)"):
        corvala.region_grow(image, label=True)
    assert corvala.watershed(image, labels=False).shape == image.shape


def test_sweeps_take_no_labels():
    with pytest.raises(TypeError, match=r"^watershed takes no keyword 'labels' \(its keywords: threads, plain\)$"):
        corvala.sweep("watershed", SMALL[1], labels=[True])
