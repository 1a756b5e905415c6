# Builds carter._carter, the binding, from the engine's own sources in ../src/carter, compiled
# with the same floating-point settings as the CMake build so that every result is the engine's.
import os
import re
import sys
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent


def repository_root() -> Path:
    """The carter repository holding this package: its parent, or CARTER_SOURCE_DIR."""
    candidates = [os.environ.get("CARTER_SOURCE_DIR"), HERE.parent]
    for candidate in candidates:
        if candidate and (Path(candidate) / "src" / "carter").is_dir() and (
            Path(candidate) / "include" / "carter" / "carter.hpp"
        ).is_file():
            return Path(candidate).resolve()
    sys.exit(
        "carter: cannot find the engine's sources (src/carter and include/carter/carter.hpp) "
        f"next to {HERE}. Build from the python/ folder of a carter checkout, in place "
        "(pip 21.3 and later do), or set CARTER_SOURCE_DIR to the checkout."
    )


ROOT = repository_root()


def project_version() -> str:
    """The version of the whole project, as CMakeLists.txt gives it."""
    match = re.search(r"project\(carter\s+VERSION\s+([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    return match.group(1) if match else "0.0.0"


# Absolute paths: setuptools places the object file of a "../" source outside its build folder.
engine_sources = sorted(str(p) for p in (ROOT / "src" / "carter").glob("*.cpp"))

# The engine's arithmetic settings: IEEE doubles, no a*b+c fused into one rounding, no fast-math
# (last on the line, so they win over anything in CFLAGS).
ENGINE_FLAGS = ["-ffp-contract=off", "-fno-fast-math"]

# At most 6 compiler processes at once unless CARTER_BUILD_JOBS says otherwise.
ParallelCompile("CARTER_BUILD_JOBS", default=min(6, os.cpu_count() or 1)).install()

extension = Pybind11Extension(
    "carter._carter",
    ["src/binding.cpp", *engine_sources],
    include_dirs=[str(ROOT / "include"), str(ROOT / "src")],
    cxx_std=20,
    extra_compile_args=ENGINE_FLAGS,
)

setup(version=project_version(), ext_modules=[extension], cmdclass={"build_ext": build_ext})
