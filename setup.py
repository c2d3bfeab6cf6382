"""The build behind pyproject.toml: CMake compiles the extension (the corvala_python target of a
build without the window, tests or benchmarks) for the interpreter running this, and setuptools
packs it with python/corvala into the wheel.

CORVALA_BUILD_DIR=DIR reuses a CMake build folder already configured for this interpreter (a
developer's build, the packaging test); CORVALA_BUILD_JOBS sets the build's parallel jobs (4)."""
import os
import re
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    match = re.search(r"project\(\s*Corvala\s+VERSION\s+([0-9][0-9.]*)", (ROOT / "CMakeLists.txt").read_text())
    if not match:
        raise RuntimeError("CMakeLists.txt names no project version")
    return match.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        given = os.environ.get("CORVALA_BUILD_DIR")
        build_dir = Path(given).resolve() if given else Path(self.build_temp).resolve() / "cmake"
        if given and not (build_dir / "CMakeCache.txt").is_file():
            raise RuntimeError(f"CORVALA_BUILD_DIR={given} is no configured CMake build folder")
        if not given:
            # Configured every time, for this interpreter: the folder may hold a build for another one.
            configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                         "-DCORVALA_GUI=OFF", "-DCORVALA_TESTS=OFF", "-DCORVALA_BENCH=OFF",
                         f"-DPython_EXECUTABLE={sys.executable}"]
            if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").is_file():
                configure += ["-G", "Ninja"]
            subprocess.run(configure, check=True)
        jobs = os.environ.get("CORVALA_BUILD_JOBS", "4")
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "corvala_python", "-j", jobs], check=True)
        name = "_corvala" + sysconfig.get_config_var("EXT_SUFFIX")
        built = build_dir / "python" / "corvala" / name
        if not built.is_file():
            raise RuntimeError(f"{built} was not built: the CMake build in {build_dir} is for another Python "
                               f"than {sys.executable} (see its 'Python module corvala for' line)")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built, target)


(ROOT / "build" / "pip").mkdir(parents=True, exist_ok=True)
setup(version=project_version(), ext_modules=[Extension("corvala._corvala", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
