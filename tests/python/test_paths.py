"""Paths from Python with a NUL byte: the name would end early and another file be read or replaced,
so they are refused as open() refuses them, before anything is touched."""
import numpy as np
import pytest

import corvala


@pytest.mark.parametrize("kind", [str, bytes])
def test_embedded_nul_is_refused_and_nothing_is_replaced(sample, tmp_path, kind):
    important = tmp_path / "important"
    important.write_bytes(b"keep me")
    corvala.write(tmp_path / "pic.bmp", sample)

    def path(name):
        text = str(tmp_path / name)
        return text if kind is str else text.encode()

    with pytest.raises(ValueError, match="embedded null byte"):
        corvala.write(path("important\0.png"), np.zeros((2, 2, 3), np.uint8))
    assert important.read_bytes() == b"keep me"
    with pytest.raises(ValueError, match="embedded null byte"):
        corvala.read(path("pic.bmp\0.png"))
    with pytest.raises(ValueError, match="embedded null byte"):
        open(path("important\0.png"), "rb")  # the behaviour this follows
