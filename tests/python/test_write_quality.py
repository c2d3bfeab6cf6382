"""write(..., quality=): the JPEG quality, lossy WebP; refused where nothing is lossy."""
import numpy as np
import pytest

import corvala


def picture():
    y, x = np.mgrid[0:60, 0:80]
    return np.dstack([(x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256]).astype(np.uint8)


def test_quality_sets_jpeg_and_makes_webp_lossy(tmp_path):
    image = picture()
    corvala.write(tmp_path / "default.jpg", image)
    corvala.write(tmp_path / "q95.jpg", image, quality=95)
    corvala.write(tmp_path / "q20.jpg", image, quality=20)
    assert (tmp_path / "default.jpg").read_bytes() == (tmp_path / "q95.jpg").read_bytes()
    assert (tmp_path / "q20.jpg").stat().st_size < (tmp_path / "default.jpg").stat().st_size
    corvala.write(tmp_path / "lossless.webp", image)
    corvala.write(tmp_path / "lossy.webp", image, quality=20)
    assert np.array_equal(corvala.read(tmp_path / "lossless.webp"), image)
    assert not np.array_equal(corvala.read(tmp_path / "lossy.webp"), image)


@pytest.mark.parametrize("name, quality", [("a.png", 50), ("a.bmp", 50), ("a.jpg", 0), ("a.webp", 101)])
def test_quality_refused(tmp_path, name, quality):
    with pytest.raises(ValueError, match="quality"):
        corvala.write(tmp_path / name, picture(), quality=quality)
    assert not (tmp_path / name).exists()
