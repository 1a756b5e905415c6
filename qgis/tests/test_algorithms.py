"""The two algorithms run through Processing on small layers made here; every result is checked
against the carter package's own on the same values."""

import carter
import processing
import pytest
from carter_processing.algorithms import CHUNK_ROWS, find_field, place_fields
from qgis.core import (
    QgsCoordinateReferenceSystem,
    QgsCoordinateTransform,
    QgsFeature,
    QgsGeometry,
    QgsPointXY,
    QgsProcessingException,
    QgsProcessingFeedback,
    QgsProject,
    QgsVectorLayer,
)

# A well list as exported from a spreadsheet: the Carter column's header in capitals, an old
# Latitude column, whose place the new latitude takes, stale values and all.
WELLS_CSV = (
    "well,CARTER,Latitude,remark\n"
    "W1,1200FNL 300FEL 10-C-23,36.73,feet first\n"
    "W2,10-C-23 1200FNL 300FEL,36.73,section first\n"
    "W3,1200FNL 300FNL 10-C-23,36.73,east or west footage missing\n"
    "W4,,,empty\n"
    "W5,1200FNL 300FEL 10-C-23 plugged 1961,,remark behind the text\n"
    "W6,0450FSL1200FWL05 C34,,normal form\n"
)


class Feedback(QgsProcessingFeedback):
    """Keeps what the algorithm logs."""

    def __init__(self):
        super().__init__()
        self.infos = []
        self.warnings = []

    def pushInfo(self, text):  # noqa: N802
        self.infos.append(text)

    def pushWarning(self, text):  # noqa: N802
        self.warnings.append(text)


def run(algorithm, parameters, feedback=None):
    parameters = {"OUTPUT": "TEMPORARY_OUTPUT", **parameters}
    return processing.run(f"carter:{algorithm}", parameters, feedback=feedback or Feedback())


@pytest.fixture
def wells(tmp_path):
    path = tmp_path / "wells.csv"
    path.write_text(WELLS_CSV)
    # As QGIS loads a CSV without geometry ("No geometry (attribute only table)").
    layer = QgsVectorLayer(f"file://{path}?delimiter=,&geomType=none", "wells", "delimitedtext")
    assert layer.isValid()
    return layer


def values(layer, field):
    return [feature[field] for feature in layer.getFeatures()]


@pytest.mark.parametrize(
    "layout, lenient",
    [("auto", False), ("auto", True), ("feet_first", False), ("section_first", True)],
)
def test_carter_texts_become_points_equal_to_the_package(wells, layout, lenient):
    layout_number = ["auto", "feet_first", "section_first"].index(layout)
    feedback = Feedback()
    result = run(
        "cartertopoints",
        {"INPUT": wells, "LAYOUT": layout_number, "LENIENT": lenient},
        feedback,
    )
    out = result["OUTPUT"]
    assert out.crs().authid() == "EPSG:4267"
    assert out.fields().names() == ["well", "CARTER", "latitude", "remark", "longitude", "error"]
    # The texts as QGIS read them, NULL as None.
    texts = [text if isinstance(text, str) else None for text in values(wells, "CARTER")]
    expected = carter.to_latlong_many(texts, layout=layout, lenient=lenient)
    features = list(out.getFeatures())
    assert [feature["well"] for feature in features] == ["W1", "W2", "W3", "W4", "W5", "W6"]
    for feature, latitude, longitude, error in zip(features, *expected):
        if error is None:
            point = feature.geometry().asPoint()
            assert (point.x(), point.y()) == (longitude, latitude)
            assert (feature["latitude"], feature["longitude"]) == (latitude, longitude)
            assert not feature["error"]
        else:
            assert feature.geometry().isNull()
            assert not feature["latitude"] and not feature["longitude"]
            assert feature["error"] == error
    failed = sum(error is not None for error in expected.errors)
    assert (result["CONVERTED"], result["FAILED"]) == (6 - failed, failed)
    assert failed >= 2  # the bad and the empty text at least
    assert any(f"{failed} of 6 rows not converted" in text for text in feedback.warnings)
    assert sum("hold" in text and '"Latitude"' in text for text in feedback.infos) == 1


def test_a_run_on_its_own_output_leaves_no_stale_value(wells):
    """W5's remark: refused, then read with LENIENT, then refused again; each run's fields hold
    its own results only."""
    strict = run("cartertopoints", {"INPUT": wells})["OUTPUT"]
    lenient_feedback = Feedback()
    lenient = run("cartertopoints", {"INPUT": strict, "LENIENT": True}, lenient_feedback)["OUTPUT"]
    again = run("cartertopoints", {"INPUT": lenient})["OUTPUT"]
    for out in (strict, lenient, again):
        assert out.fields().names() == [
            "well", "CARTER", "latitude", "remark", "longitude", "error"
        ]
    assert any('"latitude", "longitude", "error" hold the new values' in text
               for text in lenient_feedback.infos)
    w5 = {name: next(out.getFeatures("well = 'W5'"))
          for name, out in (("strict", strict), ("lenient", lenient), ("again", again))}
    expected = carter.to_latlong("1200FNL 300FEL 10-C-23")
    assert (w5["lenient"]["latitude"], w5["lenient"]["longitude"]) == expected
    assert not w5["lenient"]["error"] and w5["lenient"].hasGeometry()
    for feature in (w5["strict"], w5["again"]):
        assert not feature["latitude"] and not feature["longitude"] and feature["error"]
        assert not feature.hasGeometry()


def test_keep_columns_keeps_the_input_fields_and_numbers_the_new_ones(wells):
    feedback = Feedback()
    out = run("cartertopoints", {"INPUT": wells, "KEEP_COLUMNS": True}, feedback)["OUTPUT"]
    assert out.fields().names() == [
        "well", "CARTER", "Latitude", "remark", "latitude_2", "longitude", "error"
    ]
    [w3] = out.getFeatures("well = 'W3'")
    assert w3["Latitude"] == 36.73 and not w3["latitude_2"]
    assert not any("hold" in text for text in feedback.infos)


def test_the_rows_that_fail_keep_their_message(wells):
    out = run("cartertopoints", {"INPUT": wells})["OUTPUT"]
    errors = dict(zip(values(out, "well"), values(out, "error")))
    assert errors["W3"] == "Error: east or west footages missing"
    assert errors["W4"] == "Carter text is missing"  # the empty cell, NULL in QGIS
    assert errors["W5"]  # the remark, refused without LENIENT
    assert not errors["W1"] and not errors["W6"]


def test_missing_texts_are_told_as_in_the_command_line():
    cells = [None, "", " \t", "1200FNL 300FEL 10-C-23", 12]
    layer = QgsVectorLayer("None?field=carter:string", "cells", "memory")
    for cell in cells:
        feature = QgsFeature(layer.fields())
        feature.setAttributes([cell])
        layer.dataProvider().addFeature(feature)
    out = run("cartertopoints", {"INPUT": layer})["OUTPUT"]
    assert values(out, "error") == ["Carter text is missing"] * 3 + [
        None,
        carter.to_latlong_many(["12"]).errors[0],  # a number read as its text
    ]


def test_a_field_chosen_by_name(tmp_path):
    path = tmp_path / "wells.csv"
    path.write_text("id,location\n1,10-C-23 1200FNL 300FEL\n")
    layer = QgsVectorLayer(f"file://{path}?delimiter=,&geomType=none", "wells", "delimitedtext")
    out = run("cartertopoints", {"INPUT": layer, "FIELD": "location"})["OUTPUT"]
    [feature] = out.getFeatures()
    expected = carter.to_latlong("10-C-23 1200FNL 300FEL")
    assert (feature["latitude"], feature["longitude"]) == expected
    with pytest.raises(QgsProcessingException, match="no field named carter"):
        run("cartertopoints", {"INPUT": layer})


@pytest.mark.parametrize(
    "names, wanted, found",
    [
        (["API", "Carter", "x"], "", 1),
        (["API", " CARTER\t", "x"], "", 1),
        (["carter2", "carter"], "", 1),
        (["loc", "Loc"], "Loc", 1),  # the exact name first
        (["LOC", "x"], "loc", 0),
        (["API", "x"], "", None),
        (["API", "x"], "carter", None),
    ],
)
def test_the_carter_field_is_found_as_the_command_line_finds_its_column(names, wanted, found):
    if found is None:
        with pytest.raises(QgsProcessingException):
            find_field(names, wanted)
    else:
        assert find_field(names, wanted) == found


ADDED = ["latitude", "longitude", "error"]


@pytest.mark.parametrize(
    "names, keep, out_names, replaces, replaced",
    [
        (["a", "b"], False, ADDED, [None] * 3, []),
        (["a", "Error", "LATITUDE"], False, ADDED, [2, None, 1], ["LATITUDE", "Error"]),
        ([" error\t", "carter"], False, ADDED, [None, None, 0], [" error\t"]),
        # The first of two fields of one name is replaced; the second stays as it is.
        (["error", "Error"], False, ADDED, [None, None, 0], ["error"]),
        # Kept: names taken in any case (as a GeoPackage compares them) get a number.
        (["Error", "error_2"], True, ["latitude", "longitude", "error_3"], [None] * 3, []),
        (["latitude", "x"], True, ["latitude_2", "longitude", "error"], [None] * 3, []),
        (["latitudé"], False, ADDED, [None] * 3, []),  # only ASCII letters fold
    ],
)
def test_added_fields_replace_or_follow_as_in_the_command_line(
    names, keep, out_names, replaces, replaced
):
    assert place_fields(names, ADDED, keep) == (out_names, replaces, replaced)


NAD27 = QgsCoordinateReferenceSystem("EPSG:4267")

# Points in Kentucky (NAD27 longitude, latitude) and what must fail: outside the state, east
# of Greenwich.
POINTS = [(-85.03, 37.51), (-87.584357, 36.730037), (-83.2, 37.8), (-85.0, 40.0), (85.03, 37.51)]


def point_layer(crs_id, points, with_null=True, text="old text"):
    """The points, given on NAD27, moved into ``crs_id``; a feature without geometry behind."""
    layer = QgsVectorLayer(
        f"Point?crs={crs_id}&field=name:string&field=carter:string&field=error:string",
        "points",
        "memory",
    )
    to_layer = QgsCoordinateTransform(
        NAD27, QgsCoordinateReferenceSystem(crs_id), QgsProject.instance().transformContext()
    )
    features = []
    for number, (x, y) in enumerate(points):
        feature = QgsFeature(layer.fields())
        feature.setAttributes([f"P{number}", text, "old error"])
        feature.setGeometry(QgsGeometry.fromPointXY(to_layer.transform(QgsPointXY(x, y))))
        features.append(feature)
    if with_null:
        feature = QgsFeature(layer.fields())
        feature.setAttributes(["none", None, None])
        features.append(feature)
    layer.dataProvider().addFeatures(features)
    return layer


# The layer's CRS and the words of the warning on its transformation to NAD27 (without the
# NADCON grid and the grids of the states, as on Debian).
TRANSFORMATIONS = [
    ("EPSG:4267", None),
    ("EPSG:26716", None),  # NAD27 / UTM zone 16N: a projection, no datum shift
    ("EPSG:4269", ["Ballpark", "tens of feet", "us_noaa_conus.tif", "projsync"]),
    ("EPSG:26916", ["Ballpark", "tens of feet", "us_noaa_conus.tif", "projsync"]),
    ("EPSG:4326", ["coarse transformation", "us_noaa_kyhpgn.tif", "projsync"]),
]


@pytest.mark.parametrize("crs_id, warned", TRANSFORMATIONS)
@pytest.mark.parametrize("expanded", [False, True])
def test_points_become_carter_texts_equal_to_the_package(crs_id, warned, expanded):
    layer = point_layer(crs_id, POINTS)
    feedback = Feedback()
    result = run("pointstocarter", {"INPUT": layer, "EXPANDED": expanded}, feedback)
    out = result["OUTPUT"]
    assert out.crs().authid() == crs_id
    assert out.fields().names() == ["name", "carter", "error"]
    # An earlier run's texts and messages: each replaced on every row.
    assert any('fields "carter", "error" hold the new values' in text for text in feedback.infos)

    to_nad27 = QgsCoordinateTransform(
        layer.crs(), NAD27, QgsProject.instance().transformContext()
    )
    moved = [to_nad27.transform(feature.geometry().asPoint()) for feature in layer.getFeatures()
             if feature.hasGeometry()]
    if crs_id == "EPSG:4267":
        assert [(point.x(), point.y()) for point in moved] == POINTS
    texts, errors = carter.to_carter_many(
        [point.y() for point in moved], [point.x() for point in moved], expanded=expanded
    )
    features = list(out.getFeatures())
    for feature, text, error in zip(features[:3], texts, errors):
        assert error is None
        assert feature["carter"] == text and not feature["error"]
        assert len(text) == (28 if expanded else 20)
    assert not features[3]["carter"] and features[3]["error"] == errors[3]
    assert "outside of Kentucky" in errors[3]
    east, none = features[4], features[5]
    assert not east["carter"] and "east is outside of Kentucky" in east["error"]
    assert not none["carter"] and none["error"] == "The feature has no point"
    assert [feature["name"] for feature in features] == ["P0", "P1", "P2", "P3", "P4", "none"]
    assert (result["CONVERTED"], result["FAILED"]) == (3, 3)

    log = " ".join(feedback.infos)
    warning = " ".join(feedback.warnings)
    if crs_id == "EPSG:4267":
        assert "no transformation" in log
    else:
        details = to_nad27.instantiatedCoordinateOperationDetails()
        assert details.name in log and "accuracy" in log
    if warned is None:
        assert "transformation" not in warning
    else:
        accuracy = to_nad27.instantiatedCoordinateOperationDetails().accuracy
        if 0 <= accuracy <= 2:
            pytest.skip("the grids are installed here: QGIS transforms to NAD27 exactly")
        for words in warned:
            assert words in warning


@pytest.mark.parametrize("algorithm", ["cartertopoints", "pointstocarter"])
def test_the_cancel_button_stops_between_chunks(algorithm):
    rows = 3 * CHUNK_ROWS
    layer = point_layer(
        "EPSG:4267", [(-85.03, 37.51)] * rows, with_null=False, text="1200FNL 300FEL 10-C-23"
    )
    feedback = Feedback()
    feedback.progressChanged.connect(lambda progress: feedback.cancel())
    out = run(algorithm, {"INPUT": layer}, feedback)["OUTPUT"]
    assert 0 < out.featureCount() < rows
