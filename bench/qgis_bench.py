"""Times the QGIS plugin's two algorithms on 100,000 rows in a standalone PyQGIS run.

    qgis/build-zip.sh && /usr/bin/python3 bench/qgis_bench.py [rows]

The plugin comes from build/qgis/carter.zip, unpacked with a throwaway QGIS profile, home and
temporary folder under build/qgis/ (removed at the end). Carter texts: a CSV loaded as a table,
as a user loads one, to a GeoPackage. Points: a GeoPackage of NAD27 points in the state to a
GeoPackage. Each is timed from processing.run's call to its return, best of 3.
"""

import os
import random
import shutil
import sys
import tempfile
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000

(ROOT / "build" / "qgis").mkdir(parents=True, exist_ok=True)
WORK = Path(tempfile.mkdtemp(prefix="bench.", dir=ROOT / "build" / "qgis"))
for name in ("home", "runtime", "tmp", "profile", "plugins", "data"):
    (WORK / name).mkdir()
(WORK / "runtime").chmod(0o700)
os.environ.update(
    HOME=str(WORK / "home"),
    XDG_RUNTIME_DIR=str(WORK / "runtime"),
    TMPDIR=str(WORK / "tmp"),
    QGIS_CUSTOM_CONFIG_PATH=str(WORK / "profile"),
    QT_QPA_PLATFORM="offscreen",
)
tempfile.tempdir = str(WORK / "tmp")
with zipfile.ZipFile(ROOT / "build" / "qgis" / "carter.zip") as archive:
    archive.extractall(WORK / "plugins")
sys.path[:0] = [str(WORK / "plugins"), "/usr/share/qgis/python/plugins"]

from qgis.core import (  # noqa: E402
    QgsApplication,
    QgsProcessingFeedback,
    QgsVectorLayer,
)

application = QgsApplication([], False)
application.initQgis()
from processing.core.Processing import Processing  # noqa: E402

Processing.initialize()
import processing  # noqa: E402

import carter_processing  # noqa: E402

plugin = carter_processing.classFactory(None)
plugin.initProcessing()
import carter  # noqa: E402  (the plugin's own copy)


def timed(algorithm, parameters):
    best = float("inf")
    for attempt in range(3):
        output = WORK / "data" / f"{algorithm}-{attempt}.gpkg"
        start = time.perf_counter()
        result = processing.run(
            f"carter:{algorithm}",
            {**parameters, "OUTPUT": str(output)},
            feedback=QgsProcessingFeedback(),
        )
        best = min(best, time.perf_counter() - start)
        assert result["CONVERTED"] + result["FAILED"] == ROWS
    return best, output


try:
    rng = random.Random(20261225)
    latitudes = [rng.uniform(36.7, 38.9) for _ in range(ROWS)]
    longitudes = [rng.uniform(-88.9, -82.7) for _ in range(ROWS)]
    texts, _ = carter.to_carter_many(latitudes, longitudes)
    csv = WORK / "data" / "wells.csv"
    with open(csv, "w") as file:
        file.write("well,carter\n")
        for number, text in enumerate(texts):
            file.write(f"W{number},{text or ''}\n")
    table = QgsVectorLayer(f"file://{csv}?delimiter=,&geomType=none", "wells", "delimitedtext")
    assert table.isValid() and table.featureCount() == ROWS

    seconds, points = timed("cartertopoints", {"INPUT": table})
    print(f"cartertopoints: {ROWS:,} rows, CSV table to GeoPackage: {seconds:.2f} s")
    layer = QgsVectorLayer(str(points), "points", "ogr")
    seconds, _ = timed("pointstocarter", {"INPUT": layer})
    print(f"pointstocarter: {ROWS:,} points, GeoPackage to GeoPackage: {seconds:.2f} s")
finally:
    shutil.rmtree(WORK)
