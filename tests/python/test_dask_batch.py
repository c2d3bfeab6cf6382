"""examples/dask_batch.py on a local cluster of two worker processes writes the files corvala-cli writes."""
import subprocess
import sys

import pytest

import corvala
from conftest import SOURCE_DIR

pytest.importorskip("distributed")

PHOTOS = ["astronaut.bmp", "chelsea.bmp", "coffee.bmp", "rocket.bmp"]
OPTIONS = ["--mask", "sobel", "--formula", "or", "--population", "6", "--generations", "2"]


def test_a_folder_on_a_local_cluster(cli, photos_dir, tmp_path):
    inputs, outputs = tmp_path / "in", tmp_path / "out"
    inputs.mkdir()
    outputs.mkdir()
    for name in PHOTOS:
        image = corvala.read(photos_dir / name)
        h, w = image.shape[0] // 2, image.shape[1] // 2
        corvala.write(inputs / name, image[h - 30:h + 30, w - 40:w + 40])
    (inputs / "broken.bmp").write_bytes(b"BM not really")
    (inputs / "notes.txt").write_text("not an image\n")
    corvala.write(inputs / "kept.bmp", corvala.read(inputs / "rocket.bmp"))
    (outputs / "kept.genetic.bmp").write_bytes(b"an earlier result")

    done = subprocess.run([sys.executable, SOURCE_DIR / "examples" / "dask_batch.py", "genetic", inputs, outputs,
                           *OPTIONS, "--random-seed", "10", "--workers", "2"],
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 4, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("Dask dashboard: http")
    assert "6 files: 4 done, 1 skipped, 1 failed" in lines
    assert f"  failed {inputs / 'broken.bmp'}: OSError: Error reading DIB section." in lines

    # Seeds follow the sorted inputs: astronaut 10, broken 11, chelsea 12, coffee 13, kept 14, rocket 15.
    for name, seed in zip(PHOTOS, [10, 12, 13, 15]):
        expected = tmp_path / f"cli-{name}"
        assert cli("run", "genetic", inputs / name, expected, *OPTIONS, "--random-seed", seed).returncode == 0
        stem = name.removesuffix(".bmp")
        assert (outputs / f"{stem}.genetic.bmp").read_bytes() == expected.read_bytes(), name
    assert (outputs / "kept.genetic.bmp").read_bytes() == b"an earlier result"
    assert sorted(p.name for p in outputs.iterdir()) == sorted(
        [f"{n.removesuffix('.bmp')}.genetic.bmp" for n in PHOTOS] + ["kept.genetic.bmp"])


def test_bad_options_end_before_a_cluster_starts(tmp_path):
    done = subprocess.run([sys.executable, SOURCE_DIR / "examples" / "dask_batch.py", "edge-detect", tmp_path,
                           tmp_path / "out", "--mask", "soble"], capture_output=True, text=True, timeout=60)
    assert done.returncode == 1
    assert "--mask takes one of" in done.stderr and "Dask" not in done.stdout
