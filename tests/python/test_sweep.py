"""corvala.sweep, contact_sheet and crop: each run's picture is run()'s with the run's options, the
sheet is corvala-cli sweep's, and crop cuts what corvala-cli crop cuts."""
import numpy as np
import pytest

import corvala

MASKS = ["sobel", "prewitt", "kirsch", "quick", "laplacian", "laplacian-approx"]

SWEEPS = [
    ("edge-detect", {"mask": MASKS, "formula": ["and", "or", "sum"]}),
    ("edge-detect", {"output_type": ["mono", "colour"], "inverse": [False, True], "mask": "kirsch"}),
    ("edge-detect", {"mask": ["sobel", [0.1, -1, 0, -1, 4, -1, 0, -1.5, 0.25]], "formula": "and"}),
    ("prototyping", {"resolution": ["low", "medium", "high"], "random_seed": 7}),
    ("genetic", {"random_seed": range(1, 5), "generations": 3}),
    ("region-grow", {"seed": [(40, 30), (2, 2), (90, 70)]}),
]


@pytest.mark.parametrize("command, lists", SWEEPS)
def test_each_picture_is_the_run_alone(crop, command, lists):
    runs = corvala.sweep(command, crop, **lists)
    sizes = [len(v) if isinstance(v, (list, range)) else 1 for v in lists.values()]
    assert len(runs) == int(np.prod(sizes))
    for options, picture in runs:
        assert np.array_equal(picture, corvala.run(command, crop, **options)), options


def test_the_first_keyword_varies_slowest(crop):
    runs = corvala.sweep("edge-detect", crop, mask=["sobel", "quick"], formula=["and", "or", "sum"])
    assert [(r.options["mask"], r.options["formula"]) for r in runs] == [
        ("sobel", "and"), ("sobel", "or"), ("sobel", "sum"), ("quick", "and"), ("quick", "or"), ("quick", "sum")]
    assert runs[2].label == "Sobel, Summation"
    assert runs[0].options == {"mask": "sobel", "formula": "and", "output_type": "mono", "inverse": False}


def test_an_unswept_seed_is_one_for_every_run(crop):
    runs = corvala.sweep("prototyping", crop, resolution=["low", "high"])
    assert runs[0].options["random_seed"] == runs[1].options["random_seed"]
    assert isinstance(runs[0].options["random_seed"], int)


def test_refusals_before_any_work(crop):
    with pytest.raises(ValueError, match="at most 64 runs; this one has 72"):
        corvala.sweep("genetic", crop, random_seed=range(9), population=[2, 4, 6, 8, 10, 12, 14, 16])
    with pytest.raises(ValueError, match=r"run 2 \(mask=sobel, formula=and\)|--formula takes"):
        corvala.sweep("edge-detect", crop, mask=["sobel"], formula=["sum", "xor"])
    with pytest.raises(TypeError, match="median takes no keyword 'mask'"):
        corvala.sweep("median", crop, mask=["sobel"])
    with pytest.raises(TypeError):
        corvala.sweep("genetic", crop, population=[4, "6"])
    with pytest.raises(ValueError, match="has no values"):
        corvala.sweep("edge-detect", crop, mask=[])
    with pytest.raises(ValueError, match="unknown command"):
        corvala.sweep("nonsense", crop)
    assert corvala.max_sweep_runs == 64


def test_tiles_and_sheet_are_the_clis(cli, crop, tmp_path):
    source = tmp_path / "in.bmp"
    corvala.write(source, crop)
    done = cli("sweep", "edge-detect", source, "--mask", ",".join(MASKS), "--formula", "and,or,sum",
               "--tile-width", "80", "-o", tmp_path / "sheet.png", "--tiles-dir", tmp_path / "tiles")
    assert done.returncode == 0, done.stderr
    image = corvala.read(source)
    runs = corvala.sweep("edge-detect", image, mask=MASKS, formula=["and", "or", "sum"])
    tiles = sorted((tmp_path / "tiles").iterdir())
    assert len(tiles) == len(runs) == len(done.stdout.splitlines())
    for tile, (options, picture) in zip(tiles, runs):
        assert tile.name.endswith(f"mask-{options['mask']}_formula-{options['formula']}.png")
        assert np.array_equal(corvala.read(tile), picture), tile.name
    assert np.array_equal(corvala.read(tmp_path / "sheet.png"), corvala.contact_sheet(runs, tile_width=80))


def test_contact_sheet_of_any_pictures(crop):
    pictures = [(dict(step=i), np.full((30, 40, 3), 50 * i, np.uint8)) for i in range(5)]
    sheet = corvala.contact_sheet(pictures, tile_width=40)
    assert sheet.dtype == np.uint8 and sheet.ndim == 3 and sheet.shape[2] == 3
    # Three columns of 40 wide, 8 pixels apart and from the edges; the first tile at (8, 8).
    assert sheet.shape[1] == 8 + 3 * 48
    assert (sheet[8:38, 8:48] == 0).all() and (sheet[8:38, 56:96] == 50).all()
    assert (sheet[0, 0] == 224).all()
    with pytest.raises(ValueError, match="same size"):
        corvala.contact_sheet([({}, crop), ({}, crop[:10])])
    with pytest.raises(ValueError, match="at least one"):
        corvala.contact_sheet([])
    with pytest.raises(ValueError, match="tile width"):
        corvala.contact_sheet([({}, crop)], tile_width=5)


CROPS = [
    ((10, 5, 20, 30), (slice(5, 35), slice(10, 30))),          # inside
    ((0, 0, 96, 72), (slice(0, 72), slice(0, 96))),            # the whole picture
    ((76, 52, 20, 20), (slice(52, 72), slice(76, 96))),        # touching the right and bottom edges
    ((80, 60, 100, 100), (slice(60, 72), slice(80, 96))),      # clipped right and below
    ((-10, -4, 20, 10), (slice(0, 6), slice(0, 10))),          # clipped left and above
]


@pytest.mark.parametrize("rect, part", CROPS)
def test_crop_is_the_clipped_part(crop, rect, part):
    assert np.array_equal(corvala.crop(crop, *rect), crop[part])


@pytest.mark.parametrize("rect, message", [
    ((1, 1, 0, 5), "is empty"), ((1, 1, 5, -2), "is empty"), ((96, 0, 4, 4), "lies outside the 96 x 72 image"),
    ((-5, 0, 5, 5), "lies outside")])
def test_crop_refuses_an_empty_rectangle(crop, rect, message):
    with pytest.raises(ValueError, match=message):
        corvala.crop(crop, *rect)


@pytest.mark.parametrize("command, options", [("edge-detect", {"mask": "sobel"}), ("median", {}),
                                              ("genetic", {"random_seed": 4, "generations": 3}),
                                              ("prototyping", {"random_seed": 7})])
def test_crop_then_a_command_is_the_clis_crop_then_run(cli, crop, tmp_path, command, options):
    source = tmp_path / "in.png"
    corvala.write(source, crop)
    assert cli("crop", "--", "50,20,60,40", source, tmp_path / "cut.png").returncode == 0
    flags = [f"--{k.replace('_', '-')}={v}" for k, v in options.items()]
    done = cli("run", command, tmp_path / "cut.png", tmp_path / "out.png", *flags)
    assert done.returncode == 0, done.stderr
    ours = corvala.run(command, corvala.crop(corvala.read(source), 50, 20, 60, 40), **options)
    assert np.array_equal(corvala.read(tmp_path / "out.png"), ours)


# As test_interrupt's: the helper thread can take the GIL only while the sweep has let it go.
INTERRUPT_SCRIPT = """
import os, signal, sys, threading, time
import corvala

image = corvala.read(sys.argv[1])
calling = False

def interrupt():
    while not calling:
        time.sleep(0)
    os.kill(os.getpid(), signal.SIGINT)

sys.setswitchinterval(1000)
helper = threading.Thread(target=interrupt)
helper.start()
try:
    calling = True
    corvala.sweep("genetic", image, random_seed=range(1, 33), generations=200)
    print("returned")
except KeyboardInterrupt:
    print("interrupted")
helper.join()
"""


def test_ctrl_c_stops_a_sweep(sample_path):
    import subprocess
    import sys

    done = subprocess.run([sys.executable, "-c", INTERRUPT_SCRIPT, str(sample_path)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["interrupted"]
