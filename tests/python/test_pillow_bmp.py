"""Every BMP that Pillow writes opens and shows what Pillow itself decodes: 1-bit, grey, palette,
24-bit and 32-bit, at odd widths and 1 x 1, made at test time from a photo crop."""
import numpy
import pytest

import corvala

Image = pytest.importorskip("PIL.Image")

MODES = ["1", "L", "P", "RGB", "RGBA"]
SIZES = [(33, 17), (1, 1), (64, 31)]


@pytest.fixture(scope="module")
def photo(sample):
    # Sharp detail and every channel: a crop of the sample photograph, with an alpha ramp.
    rgb = Image.fromarray(numpy.ascontiguousarray(sample[100:164, 180:244]))
    alpha = Image.linear_gradient("L").resize(rgb.size)
    rgba = rgb.copy()
    rgba.putalpha(alpha)
    return rgba


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("size", SIZES, ids=lambda s: f"{s[0]}x{s[1]}")
def test_pillow_bmp_reads_as_pillow_decodes_it(photo, mode, size, tmp_path):
    picture = photo.crop((0, 0) + size)
    picture = picture if mode == "RGBA" else picture.convert("RGB").convert(mode)
    path = tmp_path / f"{mode}.bmp"
    picture.save(path, format="BMP")
    with Image.open(path) as written:
        expected = numpy.asarray(written.convert("RGB"))
    assert numpy.array_equal(corvala.read(path), expected)
