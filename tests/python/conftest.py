"""Fixtures of the corvala module's tests. CTest sets the environment; run by hand, set PYTHONPATH to
the build's python folder (and CORVALA_CLI when corvala-cli is not in build/src/cli)."""
import os
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("CORVALA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TESTDATA = Path(os.environ.get("CORVALA_TESTDATA", SOURCE_DIR.parent / "shared" / "testdata"))
SAMPLE = SOURCE_DIR / "samples" / "astronaut.bmp"


@pytest.fixture(scope="session")
def cli():
    """Runs corvala-cli with the given arguments; returns the completed process."""
    path = os.environ.get("CORVALA_CLI", SOURCE_DIR / "build" / "src" / "cli" / "corvala-cli")
    if not Path(path).is_file():
        pytest.skip("CORVALA_CLI does not name a built corvala-cli")

    def run(*args):
        return subprocess.run([path, *map(str, args)], capture_output=True, text=True, timeout=120)

    return run


@pytest.fixture(scope="session")
def sample_path():
    return SAMPLE


@pytest.fixture(scope="session")
def sample(sample_path):
    """The bundled sample photograph, as corvala reads it."""
    import corvala

    return corvala.read(sample_path)


@pytest.fixture(scope="session")
def crop(sample):
    """A 96 x 72 crop of the sample around the face: edges, flat areas and colour in a small picture."""
    return sample[60:132, 180:276]


@pytest.fixture(scope="session")
def photos_dir():
    folder = TESTDATA / "photos"
    if not folder.is_dir():
        pytest.skip("no test photographs beside the project")
    return folder
