"""The package as Python users install it: pip into a fresh virtual environment, imported from
outside the source tree, and removed again by pip uninstall; and cmake --install under a prefix.
The extension is the one this build made (CORVALA_BUILD_DIR), so nothing is compiled twice."""
import os
import re
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

import pytest

import corvala

SOURCE_DIR = Path(os.environ.get("CORVALA_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = os.environ.get("CORVALA_BUILD_DIR")
# What pip reads of the source tree; copied, so that its staging stays out of the tree.
PACKAGING = ["pyproject.toml", "setup.py", "setup.cfg", "CMakeLists.txt", "README.md", "LICENSE"]

CHECK = """
import sys, corvala, numpy
from importlib import metadata
picture = corvala.median(corvala.read(sys.argv[1]))
print(corvala.__file__)
print(corvala.__version__, metadata.version("corvala"), picture.shape)
"""


def run(*args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=600, **kwargs)


def clean_environment():
    """The tests' environment without the build's PYTHONPATH, so only an installed corvala imports."""
    return {key: value for key, value in os.environ.items() if key not in ("PYTHONPATH", "VIRTUAL_ENV")}


@pytest.fixture
def venv(tmp_path):
    try:
        import venv  # noqa: F401
    except ImportError:
        pytest.skip("no venv module (Debian: python3-venv)")
    if run(sys.executable, "-m", "pip", "--version").returncode != 0:
        pytest.skip("no pip for this Python (Debian: python3-pip)")
    if not BUILD_DIR:
        pytest.skip("CORVALA_BUILD_DIR does not name the build folder")
    folder = tmp_path / "venv"
    made = run(sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", folder)
    assert made.returncode == 0, made.stderr
    return folder / "bin" / "python"


def project_version():
    return re.search(r"project\(\s*Corvala\s+VERSION\s+([0-9.]+)", (SOURCE_DIR / "CMakeLists.txt").read_text())[1]


def test_pip_install_import_and_uninstall(venv, tmp_path):
    source = tmp_path / "source"
    shutil.copytree(SOURCE_DIR / "python" / "corvala", source / "python" / "corvala",
                    ignore=shutil.ignore_patterns("__pycache__"))
    for name in PACKAGING:
        shutil.copy2(SOURCE_DIR / name, source / name)
    environment = {**clean_environment(), "CORVALA_BUILD_DIR": BUILD_DIR}
    installed = run(venv, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-deps", source,
                    env=environment, cwd=tmp_path)
    assert installed.returncode == 0, installed.stdout + installed.stderr

    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    imported = run(venv, "-c", CHECK, SOURCE_DIR / "samples" / "astronaut.bmp", env=clean_environment(), cwd=elsewhere)
    assert imported.returncode == 0, imported.stderr
    location, versions = imported.stdout.splitlines()
    site = Path(run(venv, "-c", "import sysconfig; print(sysconfig.get_path('platlib'))").stdout.strip())
    assert Path(location) == site / "corvala" / "__init__.py"
    assert versions == f"{project_version()} {project_version()} (512, 512, 3)"
    assert corvala.__version__ == project_version()

    removed = run(venv, "-m", "pip", "uninstall", "-y", "corvala", env=clean_environment(), cwd=elsewhere)
    assert removed.returncode == 0, removed.stderr
    assert not (site / "corvala").exists()
    assert not list(site.glob("corvala-*"))
    gone = run(venv, "-c", "import corvala", env=clean_environment(), cwd=elsewhere)
    assert gone.returncode != 0 and "No module named 'corvala'" in gone.stderr


def test_cmake_install_puts_the_package_under_the_prefix(tmp_path):
    if not BUILD_DIR:
        pytest.skip("CORVALA_BUILD_DIR does not name the build folder")
    prefix = tmp_path / "prefix"
    done = run("cmake", "--install", BUILD_DIR, "--prefix", prefix)
    assert done.returncode == 0, done.stdout + done.stderr
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    extensions = list(prefix.glob(f"lib/python3*/*-packages/corvala/_corvala{suffix}"))
    assert len(extensions) == 1, sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*"))[:50]
    package = extensions[0].parent
    assert {"__init__.py", "dask.py", "py.typed"} <= {p.name for p in package.iterdir()}
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    imported = run(sys.executable, "-c", "import corvala; print(corvala.__file__)", cwd=elsewhere,
                   env={**clean_environment(), "PYTHONPATH": str(package.parent)})
    assert imported.returncode == 0, imported.stderr
    assert Path(imported.stdout.strip()) == package / "__init__.py"
