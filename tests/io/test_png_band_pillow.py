"""The banded PNG encoder's files, decoded by Pillow, are the pictures written, for a table of sizes."""
import os
import subprocess

import pytest
from PIL import Image

WRITER = os.environ["CORVALA_PNG_WRITER"]
MODES = {1: "L", 3: "RGB", 4: "RGBA"}

CASES = [
    ("1", "1", 1), ("1", "1", 3), ("1", "1", 4),
    ("64", "10", 3),            # one band
    ("300", "2b", 3),           # bands of unequal height
    ("1001", "3b", 1),
    ("257", "2b", 4),
    ("16384", "2b", 3),         # 16384 wide
    ("16384", "4", 1),
]


@pytest.mark.parametrize("width,height,channels", CASES)
@pytest.mark.parametrize("threads", [1, 7])
def test_pillow_reads_the_picture_back(tmp_path, width, height, channels, threads):
    prefix = str(tmp_path / "picture")
    subprocess.run([WRITER, prefix, width, height, str(channels), str(threads)], check=True)
    with open(prefix + ".raw", "rb") as raw:
        expected = raw.read()
    with Image.open(prefix + ".png") as image:
        image.load()  # decodes every IDAT chunk and checks the CRCs
        assert image.format == "PNG"
        assert image.mode == MODES[channels]
        assert image.width == int(width)
        assert image.tobytes() == expected
        assert len(expected) == image.width * image.height * channels
    with Image.open(prefix + ".png") as image:
        image.verify()  # every chunk to IEND, with its CRC
