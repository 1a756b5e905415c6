# The examples in the docstrings and in the README's Python section run as printed.
import doctest
import os
import re
import subprocess
import sys

import pytest

import carter


def test_docstring_examples():
    result = doctest.testmod(carter, extraglobs={"carter": carter},
                             optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 15
    assert result.failed == 0


def readme_python_blocks(repository):
    """The ```python blocks of the README's section "Using carter from Python"."""
    readme = (repository / "README.md").read_text()
    section = readme.split("## Using carter from Python", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", section, flags=re.S)


def test_readme_examples_run_as_printed(repository, tmp_path):
    blocks = readme_python_blocks(repository)
    assert len(blocks) >= 3
    (tmp_path / "wells.csv").write_text(
        "well,carter\nW1,1200FNL 300FEL 10-C-23\nW2,0450FSL1200FWL05 C34\nW3,1200FNL 300FNL 10-C-23\nW4,\n")
    for block in blocks:
        if "geopandas" in block:
            pytest.importorskip("geopandas")
        done = subprocess.run([sys.executable, "-c", block], cwd=tmp_path, capture_output=True, text=True)
        assert done.returncode == 0, block + done.stderr
