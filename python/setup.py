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
    """The carter checkout holding this package, whose engine sources are compiled in."""
    root = HERE.parent
    if (root / "src" / "carter").is_dir() and (root / "include" / "carter" / "carter.hpp").is_file():
        return root
    sys.exit(
        "carter: cannot find the engine's sources (src/carter and include/carter/carter.hpp) in "
        f"{root}. Build the folder python/ of a carter checkout where it stands: pip 21.3 and "
        "later build in place; older ones copy the folder away from the sources first."
    )


ROOT = repository_root()


def project_version() -> str:
    """The version of the whole project, as CMakeLists.txt gives it."""
    match = re.search(r"project\(carter\s+VERSION\s+([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    return match.group(1) if match else "0.0.0"


# setuptools wants paths relative to this folder.
def relative(path: Path) -> str:
    return Path(os.path.relpath(path, HERE)).as_posix()


def engine_sources() -> list:
    """The engine library's sources as src/carter/CMakeLists.txt lists them."""
    engine = ROOT / "src" / "carter"
    listing = (engine / "CMakeLists.txt").read_text()
    match = re.search(r"add_library\(carter_engine\s+STATIC\s+([^)]*)\)", listing)
    sources = match.group(1).split() if match else []
    if not sources or not all((engine / source).is_file() for source in sources):
        sys.exit(f"carter: cannot read the engine's sources from {engine / 'CMakeLists.txt'}")
    return [relative(engine / source) for source in sources]

# The engine's arithmetic settings: IEEE doubles, no a*b+c fused into one rounding, no fast-math
# (last on the line, so they win over anything in CFLAGS).
ENGINE_FLAGS = ["-ffp-contract=off", "-fno-fast-math"]

# At most 6 compiler processes at once unless CARTER_BUILD_JOBS says otherwise. Every build
# compiles every source again: a changed engine header then never leaves a stale object.
ParallelCompile("CARTER_BUILD_JOBS", default=min(6, os.cpu_count() or 1)).install()


class BuildExtension(build_ext):
    """build_ext whose object files all stay in the build folder: a source "../src/x.cpp"
    would otherwise have its object written beside the build folder, or further out."""

    def build_extensions(self) -> None:
        object_filenames = self.compiler.object_filenames

        def inside(sources, strip_dir=0, output_dir=""):
            names = [os.path.normpath(source).replace("..", "up") for source in sources]
            return object_filenames(names, strip_dir, output_dir)

        self.compiler.object_filenames = inside
        super().build_extensions()


extension = Pybind11Extension(
    "carter._carter",
    ["src/binding.cpp", *engine_sources()],
    include_dirs=[relative(ROOT / "include"), relative(ROOT / "src")],
    cxx_std=20,
    extra_compile_args=ENGINE_FLAGS,
)

setup(version=project_version(), ext_modules=[extension], cmdclass={"build_ext": BuildExtension})
