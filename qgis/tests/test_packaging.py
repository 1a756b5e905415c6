"""The plugin as a user installs it: the zip's contents, the message when its compiled part does
not fit the running Python, and both algorithms run by qgis_process into GeoPackages."""

import configparser
import os
import re
import shutil
import subprocess
import sys

import carter
import pytest
from carter_processing.compiled import compiled_part_problem

WELLS_CSV = (
    "well,Carter,latitude,remark\n"
    "W1,1200FNL 300FEL 10-C-23,36.73,feet first\n"
    "W2,10-C-23 1200FNL 300FEL,,section first\n"
    "W3,1200FNL 300FNL 10-C-23,,east or west footage missing\n"
    "W4,,,empty\n"
)


def test_metadata_names_the_package_version_and_the_provider(plugin_folder):
    metadata = configparser.ConfigParser()
    metadata.read(plugin_folder / "metadata.txt")
    general = metadata["general"]
    assert general["version"] == carter.__version__ != "0+unknown"
    assert general["qgisMinimumVersion"] == "3.22"
    assert general["hasProcessingProvider"] == "yes"
    for key in ("name", "description", "about", "author", "email", "homepage", "tracker",
                "repository"):
        assert general[key].strip(), key


LIBRARY_CASES = [
    # files in lib/carter, the running Python's suffixes, whether a problem is told
    (["_carter.cpython-311-x86_64-linux-gnu.so"], [".cpython-311-x86_64-linux-gnu.so"], None),
    (["_carter.abi3.so"], [".cpython-311-x86_64-linux-gnu.so", ".abi3.so", ".so"], None),
    (["_carter.cpython-311-x86_64-linux-gnu.so"], [".cpython-312-x86_64-linux-gnu.so", ".so"],
     "made for Python 3.11 on x86_64-linux-gnu"),
    (["_carter.cpython-312-aarch64-linux-gnu.so"], [".cpython-312-x86_64-linux-gnu.so", ".so"],
     "made for Python 3.12 on aarch64-linux-gnu"),
    ([], [".cpython-311-x86_64-linux-gnu.so", ".so"], "compiled engine is missing"),
]


@pytest.mark.parametrize("files, suffixes, problem", LIBRARY_CASES)
def test_a_compiled_part_for_another_python_is_told_plainly(tmp_path, files, suffixes, problem):
    (tmp_path / "carter").mkdir()
    for name in files:
        (tmp_path / "carter" / name).write_bytes(b"")
    message = compiled_part_problem(tmp_path, suffixes, "3.12.1", "python3.12")
    if problem is None:
        assert message is None
    else:
        assert problem in message
        # What it needs, what runs, and how to fix it.
        assert suffixes[0].lstrip(".") in message and "Python 3.12.1" in message
        assert "CARTER_PYTHON=python3.12 qgis/build-zip.sh" in message


def qgis_process(*arguments, check=True):
    """qgis_process.bin (Debian's wrapper passes an option the 3.22 program refuses), in the
    throwaway profile that run-tests.sh set up."""
    done = subprocess.run(
        ["qgis_process.bin", *arguments], capture_output=True, text=True, timeout=120
    )
    if check:
        assert done.returncode == 0, done.stdout + done.stderr
    return done


@pytest.fixture(scope="module")
def enabled():
    qgis_process("plugins", "enable", "carter_processing")


def ogr_features(path):
    """The features of a GeoPackage's one layer as ogrinfo lists them: field values as text and
    the geometry's WKT."""
    listing = subprocess.run(
        ["ogrinfo", "-ro", "-al", "-q", str(path)], capture_output=True, text=True, check=True
    ).stdout
    features = []
    for block in listing.split("OGRFeature(")[1:]:
        feature = dict(re.findall(r"^  (\S+) \(\w+\) = (.*)$", block, re.M))
        feature["geometry"] = re.search(r"^  ((?:POINT|MULTIPOINT).*)$", block, re.M).group(1)
        features.append(feature)
    return features


def ogr_fields(path):
    summary = subprocess.run(
        ["ogrinfo", "-ro", "-al", "-so", str(path)], capture_output=True, text=True, check=True
    ).stdout
    return re.findall(r"^(\S+): \w+ \(", summary, re.M), summary


def test_qgis_process_runs_both_algorithms_into_geopackages(tmp_path, enabled):
    wells = tmp_path / "wells.csv"
    wells.write_text(WELLS_CSV)
    points = tmp_path / "wells.gpkg"
    done = qgis_process("run", "carter:cartertopoints", f"--INPUT={wells}", f"--OUTPUT={points}")
    assert "2 of 4 rows not converted" in done.stdout + done.stderr
    fields, summary = ogr_fields(points)
    assert fields == ["well", "Carter", "latitude", "remark", "longitude", "error"]
    assert 'ID["EPSG",4267]]\nData axis' in summary
    rows = ogr_features(points)
    latitudes, longitudes, errors = carter.to_latlong_many(
        ["1200FNL 300FEL 10-C-23", "10-C-23 1200FNL 300FEL", "1200FNL 300FNL 10-C-23", ""]
    )
    for row, latitude, longitude, error in zip(rows[:2], latitudes, longitudes, errors):
        assert float(row["latitude"]) == pytest.approx(latitude, abs=1e-12)
        assert float(row["longitude"]) == pytest.approx(longitude, abs=1e-12)
        assert row["error"] == "(null)" and row["geometry"].startswith("POINT (")
    # QGIS writes a row without a location into a GeoPackage as an empty point.
    assert rows[2]["geometry"] == "POINT EMPTY" and rows[2]["latitude"] == "(null)"
    assert rows[2]["error"] == errors[2] == "Error: east or west footages missing"
    assert rows[3]["geometry"] == "POINT EMPTY" and rows[3]["error"] != "(null)"

    # Back to Carter texts from the points just written: their Carter and error fields take
    # the new values.
    texts = tmp_path / "texts.gpkg"
    done = qgis_process(
        "run", "carter:pointstocarter", f"--INPUT={points}", "--EXPANDED=true", f"--OUTPUT={texts}"
    )
    assert "no transformation" in done.stdout
    assert 'fields "Carter", "error" hold the new values' in done.stdout
    fields, _ = ogr_fields(texts)
    assert fields == ["well", "carter", "latitude", "remark", "longitude", "error"]
    rows = ogr_features(texts)
    expected = carter.to_carter_many(latitudes[:2], longitudes[:2], expanded=True).texts
    assert [row["carter"] for row in rows] == expected + ["(null)", "(null)"]
    assert expected[0] == "1200 FNL x 0300 FEL 10- C-23"
    assert [row["error"] for row in rows] == ["(null)"] * 2 + ["The feature has no point"] * 2


def test_qgis_process_says_why_a_plugin_for_another_python_does_not_load(
    tmp_path, plugin_folder
):
    plugins = tmp_path / "plugins"
    shutil.copytree(plugin_folder, plugins / "carter_processing")
    package = plugins / "carter_processing" / "lib" / "carter"
    [compiled] = package.glob("_carter.cpython-*.so")
    compiled.rename(package / "_carter.cpython-39-x86_64-linux-gnu.so")
    environment = {**os.environ, "QGIS_PLUGINPATH": str(plugins),
                   "QGIS_CUSTOM_CONFIG_PATH": str(tmp_path / "profile")}
    subprocess.run(["qgis_process.bin", "plugins", "enable", "carter_processing"],
                   capture_output=True, env=environment, timeout=120, check=True)
    done = subprocess.run(["qgis_process.bin", "list"], capture_output=True, text=True,
                          env=environment, timeout=120)
    running = "%d.%d" % sys.version_info[:2]
    assert "made for Python 3.9 on x86_64-linux-gnu" in done.stderr
    assert f"this QGIS runs Python {running}" in done.stderr
    assert "cartertopoints" not in done.stdout


class MessageBar:
    def __init__(self):
        self.messages = []

    def pushMessage(self, title, text, level, duration):  # noqa: N802
        self.messages.append((title, text, level, duration))


class Interface:
    def __init__(self):
        self.bar = MessageBar()

    def messageBar(self):  # noqa: N802
        return self.bar


def test_the_desktop_shows_the_problem_in_the_message_bar_until_closed(tmp_path, monkeypatch):
    import carter_processing
    from qgis.core import Qgis

    interface = Interface()
    monkeypatch.setattr(carter_processing, "LIBRARY", tmp_path)  # a library without the engine
    plugin = carter_processing.classFactory(interface)
    plugin.initGui()
    [(title, text, level, duration)] = interface.bar.messages
    assert "compiled engine is missing" in text and "qgis/build-zip.sh" in text
    assert (level, duration) == (Qgis.Critical, 0)
    plugin.unload()
