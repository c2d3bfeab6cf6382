"""corvala.run, read, write and histogram give exactly what corvala-cli gives for the same file."""
import numpy as np
import pytest

import corvala

NINE = [0.1, -1, 0, -1, 4, -1, 0, -1.5, 0.25]

# Every command, with the options that change its picture.
CASES = [
    ("edge-detect", {}),
    ("edge-detect", {"mask": "sobel"}),
    ("edge-detect", {"mask": "kirsch", "formula": "or", "output_type": "colour"}),
    ("edge-detect", {"mask": NINE, "formula": "and", "inverse": True}),
    ("edge-detect", {"mask": "quick", "output_type": "colour", "inverse": True}),
    ("edge-detect", {"mask": "laplacian", "formula": "sum"}),
    ("prototyping", {"random_seed": 3}),
    ("prototyping", {"resolution": "low", "random_seed": 11}),
    ("prototyping", {"resolution": "high", "random_seed": 5}),
    ("genetic", {"random_seed": 7}),
    ("genetic", {"mask": "prewitt", "formula": "and", "population": 6, "generations": 3, "crossover": 60,
                 "mutation": 5, "threshold": 128, "random_seed": 2}),
    ("colour-to-grey", {}),
    ("roberts", {}),
    ("convolution", {}),
    ("median", {}),
    ("average", {}),
    ("low-pass", {}),
    ("high-pass", {}),
    ("invert", {}),
    ("erosion", {}),
    ("dilation", {}),
    ("zoom", {}),
    ("edge-linking", {}),
    ("flip-horizontal", {}),
    ("flip-vertical", {}),
    ("watershed", {}),
    ("region-grow", {}),
    ("region-grow", {"seed": (40, 30)}),
    ("split-merge", {}),
]


def cli_options(options):
    """The same options as corvala-cli arguments."""
    args = []
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        if value is True:
            args.append(flag)
        elif isinstance(value, (list, tuple)):
            args += [flag, ",".join(map(str, value))]
        else:
            args += [flag, str(value)]
    return args


def assert_same_file(cli, command, options, source_path, picture, tmp_path):
    expected_path = tmp_path / "cli.bmp"
    done = cli("run", command, source_path, expected_path, *cli_options(options))
    assert done.returncode == 0, done.stderr
    expected = corvala.read(expected_path)
    assert picture.shape == expected.shape
    differing = np.count_nonzero((picture != expected).any(axis=2))
    assert differing == 0, f"{differing} pixels differ from corvala-cli's"
    mine = tmp_path / "python.bmp"
    corvala.write(mine, picture)
    assert mine.read_bytes() == expected_path.read_bytes()


def test_every_command_is_in_the_table():
    assert {command for command, _ in CASES} == set(corvala.commands())


@pytest.mark.parametrize("command, options", CASES, ids=[f"{c}-{i}" for i, (c, _) in enumerate(CASES)])
def test_run_writes_what_the_cli_writes(cli, crop, command, options, tmp_path):
    source = tmp_path / "crop.bmp"
    corvala.write(source, crop)
    picture = corvala.run(command, crop, **options)
    rows = crop.shape[0] + (50 if command == "prototyping" else 0)
    assert picture.shape == (rows, crop.shape[1], 3) and picture.dtype == np.uint8
    assert picture.flags.c_contiguous
    assert_same_file(cli, command, options, source, picture, tmp_path)


@pytest.mark.parametrize("name", ["camera-grey8.bmp", "coins-grey8.bmp"])
@pytest.mark.parametrize("command", ["invert", "edge-detect"])
def test_palette_photos_read_as_the_cli_paints_them(cli, photos_dir, name, command, tmp_path):
    image = corvala.read(photos_dir / name)
    assert image.ndim == 3 and (image[..., 0] == image[..., 1]).all() and (image[..., 1] == image[..., 2]).all()
    assert_same_file(cli, command, {}, photos_dir / name, corvala.run(command, image), tmp_path)


def test_write_is_the_cli_convert_and_read_gives_it_back(cli, sample_path, sample, tmp_path):
    converted = tmp_path / "converted.bmp"
    assert cli("convert", sample_path, converted).returncode == 0
    written = tmp_path / "written.bmp"
    corvala.write(written, sample)
    assert written.read_bytes() == converted.read_bytes()
    assert np.array_equal(corvala.read(written), sample)


@pytest.mark.parametrize("extension", ["bmp", "png", "tif", "webp", "jpg"])
def test_every_format_is_written_and_read_as_the_cli_does(cli, crop, extension, tmp_path):
    source = tmp_path / "crop.bmp"
    corvala.write(source, crop)
    converted = tmp_path / f"cli.{extension}"
    assert cli("convert", source, converted).returncode == 0
    written = tmp_path / f"python.{extension.upper()}"
    corvala.write(written, crop)
    assert written.read_bytes() == converted.read_bytes()
    picture = corvala.read(written)
    if extension != "jpg":
        assert np.array_equal(picture, crop)
    done = cli("run", "edge-detect", converted, tmp_path / "cli-edges.bmp", "--mask", "sobel")
    assert done.returncode == 0, done.stderr
    assert corvala.read(tmp_path / "cli-edges.bmp").tobytes() == corvala.run("edge-detect", picture, mask="sobel").tobytes()


def test_every_bmp_of_the_suite_reads_as_the_cli_converts_it(cli, photos_dir, tmp_path):
    suite = sorted((photos_dir.parent / "bmpsuite").glob("*/*.bmp"))
    if not suite:
        pytest.skip("no BMP suite beside the project")
    for path in suite:
        converted = tmp_path / "converted.bmp"
        converted.unlink(missing_ok=True)
        done = cli("convert", path, converted)
        try:
            picture = corvala.read(path)
        except (OSError, corvala.Refused) as error:
            assert done.returncode == (2 if isinstance(error, OSError) else 3), path
            assert done.stderr.startswith("corvala-cli: " + str(error).splitlines()[0]), path
            continue
        assert done.returncode == 0, path
        written = tmp_path / "written.bmp"
        corvala.write(written, picture)
        assert written.read_bytes() == converted.read_bytes(), path


@pytest.mark.parametrize("kind", ["red", "green", "blue", "rgb"])
def test_histogram_counts_what_the_cli_prints(cli, crop, kind, tmp_path):
    source = tmp_path / "crop.bmp"
    corvala.write(source, crop)
    done = cli("histogram", kind, source)
    assert done.returncode == 0, done.stderr
    expected = [int(line.split()[1]) for line in done.stdout.splitlines()]
    counts = corvala.histogram(kind, crop)
    assert counts.shape == (256,) and counts.tolist() == expected


@pytest.mark.parametrize("command", ["edge-detect", "median", "genetic", "watershed", "split-merge", "prototyping"])
def test_thread_counts_give_the_same_picture(sample, command):
    seed = {"random_seed": 4} if "random_seed" in corvala.command_options(command) else {}
    serial = corvala.run(command, sample, threads=1, **seed)
    for threads in (2, 5, None):
        assert np.array_equal(corvala.run(command, sample, threads=threads, **seed), serial), threads
