"""Times the QGIS plugin's two algorithms on 100,000 rows in a standalone PyQGIS run.

    qgis/build-zip.sh && /usr/bin/python3 bench/qgis_bench.py [rows]

The plugin comes from build/qgis/carter.zip, unpacked with a throwaway QGIS profile, home and
temporary folder under build/qgis/ (qgis/headless.py; removed at the end). Carter texts: a CSV
loaded as a table, as a user loads one, to a GeoPackage. Points: a GeoPackage of NAD27 points
in the state to a GeoPackage. Each is timed from processing.run's call to its return, best of
3.
"""

import random
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "qgis"))
import headless  # noqa: E402

ROWS = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
session = headless.start()

import carter  # noqa: E402  (the plugin's own copy)
import processing  # noqa: E402
from qgis.core import QgsProcessingFeedback, QgsVectorLayer  # noqa: E402

WORK = session.work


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
    headless.stop(session)
