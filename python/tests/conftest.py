# Shared fixtures: the repository, and the C++ engine's own results through tests/engine_dump.cpp,
# compiled from the engine's sources with the build's floating-point settings.
import os
import re
import shlex
import shutil
import subprocess
from pathlib import Path

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def repository() -> Path:
    return REPOSITORY


@pytest.fixture(scope="session")
def engine_dump(tmp_path_factory):
    """run(mode, lines) -> the engine's output lines, one per input line."""
    program = os.environ.get("CARTER_ENGINE_DUMP")
    if not program:
        compiler = shlex.split(os.environ.get("CXX", "")) or [shutil.which("c++") or "g++"]
        program = str(tmp_path_factory.mktemp("engine") / "engine_dump")
        listing = (REPOSITORY / "src" / "carter" / "CMakeLists.txt").read_text()
        names = re.search(r"add_library\(carter_engine\s+STATIC\s+([^)]*)\)", listing).group(1)
        sources = [str(REPOSITORY / "src" / "carter" / name) for name in names.split()]
        command = [
            *compiler, "-std=c++20", "-O2", "-ffp-contract=off", "-fno-fast-math",
            f"-I{REPOSITORY / 'include'}", f"-I{REPOSITORY / 'src'}",
            str(Path(__file__).with_name("engine_dump.cpp")), *sources, "-o", program,
        ]
        subprocess.run(command, check=True)

    def run(mode, lines):
        given = "".join(line + "\n" for line in lines)
        done = subprocess.run([program, mode], input=given.encode(), capture_output=True, check=True)
        output = done.stdout.decode("utf-8", "replace").split("\n")[:-1]
        assert len(output) == len(lines)
        return output

    return run
