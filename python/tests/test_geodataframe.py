# carter.to_geodataframe: every row kept with its point in the datum asked for, the shift equal
# to cs2cs's on the same machine, bad rows without a geometry, and clear errors.
import shutil
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import carter

geopandas = pytest.importorskip("geopandas")

WELLS = pd.DataFrame(
    {
        "api": ["16-001-00001", "16-001-00002", "16-001-00003", "16-001-00004"],
        "carter": ["1200FNL 300FEL 10-C-23", "0450FSL1200FWL05 C34", "1200FNL 300FNL 10-C-23", None],
        "latitude": ["stale", "stale", "stale", "stale"],
    },
    index=[10, 11, 12, 13],
)


def cs2cs(target, latitudes, longitudes):
    given = "".join(f"{lat!r} {lon!r}\n" for lat, lon in zip(latitudes, longitudes))
    done = subprocess.run(["cs2cs", "-f", "%.17g", "EPSG:4267", target], input=given,
                          capture_output=True, text=True, check=True)
    return [tuple(float(v) for v in line.split()[:2]) for line in done.stdout.splitlines()]


@pytest.mark.parametrize("datum, epsg", [("NAD27", 4267), ("nad83", 4269), ("WGS84", 4326), ("EPSG:4269", 4269), (4326, 4326)])
def test_points_in_the_datum_asked_for(datum, epsg):
    frame = carter.to_geodataframe(WELLS, column="carter", datum=datum)
    assert isinstance(frame, geopandas.GeoDataFrame)
    assert frame.crs.to_epsg() == epsg
    assert list(frame.index) == list(WELLS.index)
    # The frame's columns kept, a stale latitude replaced in place, the new ones after them.
    assert list(frame.columns) == ["api", "carter", "latitude", "geometry", "longitude", "error"]
    assert list(frame["api"]) == list(WELLS["api"])
    latitudes, longitudes, errors = carter.to_latlong_many(WELLS["carter"])
    assert list(frame["error"]) == errors
    good = [error is None for error in errors]
    assert list(frame.geometry.isna()) == [not g for g in good]
    assert frame["latitude"][~np.array(good)].isna().all()
    if epsg == 4267:
        expected = list(zip(latitudes[good], longitudes[good]))
    elif shutil.which("cs2cs"):
        expected = cs2cs(f"EPSG:{epsg}", latitudes[good], longitudes[good])
    else:
        pytest.skip("cs2cs (proj-bin) is not installed")
    shifted = frame[good]
    for (lat, lon), y, x, point in zip(expected, shifted["latitude"], shifted["longitude"], shifted.geometry):
        assert (y, x) == pytest.approx((lat, lon), abs=1e-12)
        assert (point.y, point.x) == (y, x)
    if epsg != 4267:
        # Some metres from NAD27, never degrees.
        assert 1e-6 < abs(shifted["latitude"].iloc[0] - latitudes[0]) < 1e-3


@pytest.mark.parametrize(
    "arguments, error, holds",
    [
        (dict(datum="EPSG:32616"), ValueError, "no geographic 2D CRS"),  # UTM, projected
        (dict(datum="EPSG:4979"), ValueError, "no geographic 2D CRS"),  # with heights
        (dict(datum="no such datum"), ValueError, "datum 'no such datum'"),
        (dict(column="location"), KeyError, "no column 'location'"),
    ],
)
def test_refusals(arguments, error, holds):
    with pytest.raises(error, match=holds):
        carter.to_geodataframe(WELLS, **arguments)


def test_import_error_says_what_to_install():
    code = (
        "import sys; sys.modules['geopandas'] = None\n"
        "import carter, pandas\n"
        "try:\n"
        "    carter.to_geodataframe(pandas.DataFrame({'carter': []}))\n"
        "except ImportError as error:\n"
        "    print(error)\n"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert "needs GeoPandas and pyproj" in done.stdout
    assert "python3-geopandas" in done.stdout
