# The examples in the docstrings and in the README's Python section run as printed and print
# what the README shows.
import doctest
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


def readme_section(repository):
    readme = (repository / "README.md").read_text()
    return readme.split("\n## Using carter from Python\n", 1)[1].split("\n## ", 1)[0]


def test_readme_examples_print_what_the_readme_shows(repository, tmp_path):
    section = readme_section(repository)
    # The shell line that writes the example's wells.csv.
    (make_wells,) = re.findall(r"```sh\n(printf .*? > wells\.csv)\n```", section)
    subprocess.run(["bash", "-c", make_wells], cwd=tmp_path, check=True)
    # Each python block, and the text block that shows what it prints.
    examples = re.findall(r"```python\n(.*?)```\n(?:\nprints\n)?\n```text\n(.*?)```", section, flags=re.S)
    assert len(examples) == 4
    for code, printed in examples:
        if "geopandas" in code:
            try:
                import geopandas  # noqa: F401
            except ImportError:
                continue  # optional; Debian: python3-geopandas
        done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True)
        assert done.returncode == 0, code + done.stderr
        assert done.stdout == printed, code
