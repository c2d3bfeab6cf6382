"""examples/dask_batch.py on a local cluster of two worker processes writes the files corvala-cli writes."""
import signal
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

    # The batch CLI over the same folder: the same files, byte for byte, with the same seeds.
    cli_outputs = tmp_path / "cli-out"
    cli_outputs.mkdir()
    (cli_outputs / "kept.genetic.bmp").write_bytes(b"an earlier result")
    batch = cli("batch", "genetic", inputs, "-o", cli_outputs, *OPTIONS, "--random-seed", "10")
    assert batch.returncode == 4, batch.stderr
    names = sorted(p.name for p in outputs.iterdir())
    assert names == sorted(p.name for p in cli_outputs.iterdir())
    assert names == sorted([f"{n.removesuffix('.bmp')}.genetic.bmp" for n in PHOTOS] + ["kept.genetic.bmp"])
    for name in names:
        assert (outputs / name).read_bytes() == (cli_outputs / name).read_bytes(), name

    # And each file as corvala-cli run makes it: the seeds follow the sorted inputs (astronaut 10,
    # broken 11, chelsea 12, coffee 13, kept 14, rocket 15).
    for name, seed in zip(PHOTOS, [10, 12, 13, 15]):
        expected = tmp_path / f"cli-{name}"
        assert cli("run", "genetic", inputs / name, expected, *OPTIONS, "--random-seed", seed).returncode == 0
        assert (outputs / f"{name.removesuffix('.bmp')}.genetic.bmp").read_bytes() == expected.read_bytes(), name


def test_a_recipe_on_a_local_cluster_is_batch_recipe(cli, photos_dir, tmp_path):
    """Every file through a recipe on two workers: the files batch --recipe writes, with its seeds (a
    step that gives its seed keeps it; the genetic step's is --random-seed plus the position)."""
    inputs = tmp_path / "in"
    inputs.mkdir()
    for name in PHOTOS:
        image = corvala.read(photos_dir / name)
        h, w = image.shape[0] // 2, image.shape[1] // 2
        corvala.write(inputs / name, image[h - 30:h + 30, w - 40:w + 40])
    recipe = tmp_path / "edges.corvala.json"
    corvala.Recipe([("prototyping", {"resolution": "low", "random-seed": 3}), ("median", {}),
                    ("genetic", {"population": 4, "generations": 2})]).save(recipe)

    done = run_example("--recipe", recipe, inputs, tmp_path / "out", "--random-seed", "10", "--workers", "2",
                       timeout=300)
    assert done.returncode == 0, done.stdout + done.stderr
    assert f"{len(PHOTOS)} files: {len(PHOTOS)} done, 0 skipped, 0 failed" in done.stdout
    batch = cli("batch", "--recipe", recipe, "-o", tmp_path / "cli-out", inputs, "--random-seed", "10")
    assert batch.returncode == 0, batch.stderr
    names = sorted(p.name for p in (tmp_path / "out").iterdir())
    assert names == sorted(f"{n.removesuffix('.bmp')}.edges.bmp" for n in PHOTOS)
    assert names == sorted(p.name for p in (tmp_path / "cli-out").iterdir())
    for name in names:
        assert (tmp_path / "out" / name).read_bytes() == (tmp_path / "cli-out" / name).read_bytes(), name


def test_a_refused_recipe_ends_before_a_cluster_starts(tmp_path):
    recipe = tmp_path / "bad.corvala.json"
    recipe.write_text('{"version": 1, "steps": [{"command": "median", "options": {"mask": "sobel"}}]}')
    done = run_example("--recipe", recipe, tmp_path, tmp_path / "out")
    assert done.returncode == 1
    assert "step 1 (median): median takes no --mask" in done.stderr and "Dask" not in done.stdout
    assert not (tmp_path / "out").exists()
    done = run_example("--recipe", recipe, "invert", tmp_path, tmp_path / "out")
    assert done.returncode == 1 and "not both" in done.stderr


def test_bad_options_end_before_a_cluster_starts(tmp_path):
    done = subprocess.run([sys.executable, SOURCE_DIR / "examples" / "dask_batch.py", "edge-detect", tmp_path,
                           tmp_path / "out", "--mask", "soble"], capture_output=True, text=True, timeout=60)
    assert done.returncode == 1
    assert "--mask takes one of" in done.stderr and "Dask" not in done.stdout


def run_example(*args, timeout=120):
    return subprocess.run([sys.executable, SOURCE_DIR / "examples" / "dask_batch.py", *map(str, args)],
                          capture_output=True, text=True, timeout=timeout)


def test_the_batch_rules_hold_before_the_work(sample, tmp_path):
    """Two inputs with one stem, a format no writer has, an output that would replace an input: decided
    by the batch's own plan, before a cluster starts or a folder is made."""
    inputs = tmp_path / "in"
    inputs.mkdir()
    corvala.write(inputs / "a.bmp", sample[:20, :30])
    corvala.write(inputs / "a.png", sample[20:40, :30])

    refused = run_example("invert", inputs, tmp_path / "gif-out", "--format", "gif")
    assert refused.returncode == 1
    assert "unknown format 'gif'" in refused.stderr and "Dask" not in refused.stdout
    assert not (tmp_path / "gif-out").exists()
    refused = run_example("genetic", inputs, tmp_path / "bad-out", "--population", "3")
    assert refused.returncode == 1 and "population" in refused.stderr
    assert not (tmp_path / "bad-out").exists()

    done = run_example("invert", inputs, tmp_path / "out", "--workers", "1")
    assert done.returncode == 4, done.stdout + done.stderr
    assert "2 files: 1 done, 0 skipped, 1 failed" in done.stdout
    assert "is another input's output (same file name)" in done.stdout
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == ["a.invert.bmp"]
    corvala.write(tmp_path / "expected.bmp", corvala.run("invert", sample[:20, :30]))
    assert (tmp_path / "out" / "a.invert.bmp").read_bytes() == (tmp_path / "expected.bmp").read_bytes()


def test_ctrl_c_prints_the_summary_and_exits_130(sample, tmp_path):
    inputs = tmp_path / "in"
    inputs.mkdir()
    for i in range(3):
        corvala.write(inputs / f"p{i}.bmp", sample[:60, :80])
    # Far more generations than the test waits for: the run cannot end before the interrupt.
    process = subprocess.Popen([sys.executable, SOURCE_DIR / "examples" / "dask_batch.py", "genetic", inputs,
                                tmp_path / "out", "--population", "200", "--generations", "100000",
                                "--workers", "1"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        for line in process.stdout:
            if " files of " in line:
                break
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=120)
    finally:
        process.kill()
    assert process.returncode == 130, out + err
    assert "3 files: 0 done, 0 skipped, 0 failed, 3 not finished (interrupted)" in out
    assert "Traceback" not in err


def test_workers_with_another_corvala_are_refused(monkeypatch):
    import runpy
    import types

    example = types.SimpleNamespace(**runpy.run_path(str(SOURCE_DIR / "examples" / "dask_batch.py")))

    class Client:
        def __init__(self, versions):
            self.versions = versions

        def run(self, function):
            return self.versions

    assert example.check_workers(Client({"tcp://a": corvala.__version__, "tcp://b": corvala.__version__})) == 2
    with pytest.raises(SystemExit, match="tcp://b: no corvala"):
        example.check_workers(Client({"tcp://a": corvala.__version__, "tcp://b": "no corvala (ImportError: x)"}))
