"""Whether the compiled engine in the plugin's library folder can load in the running Python."""

import importlib.machinery
import re
import sys
from pathlib import Path
from typing import Optional, Sequence

# The name of an extension module's file for CPython: _carter.cpython-311-x86_64-linux-gnu.so.
_TAG = re.compile(r"^_carter\.cpython-(\d)(\d+)-(.+)\.so$")

_HOW_TO_FIX = (
    "Install the carter.zip made for this QGIS: in a carter checkout, run "
    "CARTER_PYTHON={python} qgis/build-zip.sh (the Python that QGIS runs) and install "
    "build/qgis/carter.zip with Plugins > Manage and Install Plugins > Install from ZIP."
)


def _described(name: str) -> str:
    match = _TAG.match(name)
    if match is None:
        return name
    major, minor, platform = match.groups()
    return f"Python {major}.{minor} on {platform} ({name})"


def compiled_part_problem(
    library: Path,
    suffixes: Sequence[str] = tuple(importlib.machinery.EXTENSION_SUFFIXES),
    running: str = sys.version.split()[0],
    python: str = "python%d.%d" % sys.version_info[:2],
) -> Optional[str]:
    """None when the package's compiled module loads here, else the message for the user:
    the Python it was made for, the one running, and how to fix it."""
    package = library / "carter"
    found = sorted(path.name for path in package.glob("_carter*") if path.suffix == ".so")
    wanted = ["_carter" + suffix for suffix in suffixes]
    if any(name in wanted for name in found):
        return None
    needed = next((name for name in wanted if _TAG.match(name)), wanted[0] if wanted else "")
    fix = _HOW_TO_FIX.format(python=python)
    if not found:
        return (
            f"carter: the plugin's compiled engine is missing (no carter/_carter*.so in "
            f"{library}). This QGIS runs Python {running} and needs {needed}. {fix}"
        )
    return (
        f"carter: the plugin's compiled engine was made for {_described(found[0])}, but this "
        f"QGIS runs Python {running} and needs {needed}. {fix}"
    )
