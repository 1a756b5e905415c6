"""The two algorithms run through Processing on small layers made here; every result is checked
against the carter package's own on the same values."""

import carter
import processing
import pytest
from carter_processing.algorithms import CHUNK_ROWS, find_field, unique_name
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
# latitude column whose name the new one must not take.
WELLS_CSV = (
    "well,CARTER,latitude,remark\n"
    "W1,1200FNL 300FEL 10-C-23,36.73,feet first\n"
    "W2,10-C-23 1200FNL 300FEL,36.73,section first\n"
    "W3,1200FNL 300FNL 10-C-23,,east or west footage missing\n"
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
    assert out.fields().names() == [
        "well", "CARTER", "latitude", "remark", "latitude_2", "longitude", "error"
    ]
    # The texts as QGIS read them, NULL as None.
    texts = [text if isinstance(text, str) else None for text in values(wells, "CARTER")]
    expected = carter.to_latlong_many(texts, layout=layout, lenient=lenient)
    features = list(out.getFeatures())
    assert [feature["well"] for feature in features] == ["W1", "W2", "W3", "W4", "W5", "W6"]
    for feature, latitude, longitude, error in zip(features, *expected):
        if error is None:
            point = feature.geometry().asPoint()
            assert (point.x(), point.y()) == (longitude, latitude)
            assert (feature["latitude_2"], feature["longitude"]) == (latitude, longitude)
            assert not feature["error"]
        else:
            assert feature.geometry().isNull()
            assert not feature["latitude_2"] and not feature["longitude"]
            assert feature["error"] == error
    failed = sum(error is not None for error in expected.errors)
    assert (result["CONVERTED"], result["FAILED"]) == (6 - failed, failed)
    assert failed >= 2  # the bad and the empty text at least
    assert any(f"{failed} of 6 rows not converted" in text for text in feedback.warnings)


def test_the_rows_that_fail_keep_their_message(wells):
    out = run("cartertopoints", {"INPUT": wells})["OUTPUT"]
    errors = dict(zip(values(out, "well"), values(out, "error")))
    assert errors["W3"] == "Error: east or west footages missing"
    assert errors["W4"]  # the empty cell: a message, whichever
    assert errors["W5"]  # the remark, refused without LENIENT
    assert not errors["W1"] and not errors["W6"]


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


@pytest.mark.parametrize(
    "taken, name, unique",
    [
        (["a", "b"], "error", "error"),
        (["error"], "error", "error_2"),
        (["Error", "error_2"], "error", "error_3"),  # GeoPackage names ignore case
    ],
)
def test_added_fields_take_free_names(taken, name, unique):
    assert unique_name(list(taken), name) == unique


NAD27 = QgsCoordinateReferenceSystem("EPSG:4267")

# Points in Kentucky (NAD27 longitude, latitude) and what must fail: outside the state, east
# of Greenwich.
POINTS = [(-85.03, 37.51), (-87.584357, 36.730037), (-83.2, 37.8), (-85.0, 40.0), (85.03, 37.51)]


def point_layer(crs_id, points, with_null=True, text="old text"):
    """The points, given on NAD27, moved into ``crs_id``; a feature without geometry behind."""
    layer = QgsVectorLayer(
        f"Point?crs={crs_id}&field=name:string&field=carter:string", "points", "memory"
    )
    to_layer = QgsCoordinateTransform(
        NAD27, QgsCoordinateReferenceSystem(crs_id), QgsProject.instance().transformContext()
    )
    features = []
    for number, (x, y) in enumerate(points):
        feature = QgsFeature(layer.fields())
        feature.setAttributes([f"P{number}", text])
        feature.setGeometry(QgsGeometry.fromPointXY(to_layer.transform(QgsPointXY(x, y))))
        features.append(feature)
    if with_null:
        feature = QgsFeature(layer.fields())
        feature.setAttributes(["none", None])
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
    assert out.fields().names() == ["name", "carter", "carter_2", "error"]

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
        assert feature["carter_2"] == text and not feature["error"]
        assert len(text) == (28 if expanded else 20)
    assert not features[3]["carter_2"] and features[3]["error"] == errors[3]
    assert "outside of Kentucky" in errors[3]
    east, none = features[4], features[5]
    assert not east["carter_2"] and "east is outside of Kentucky" in east["error"]
    assert not none["carter_2"] and none["error"] == "The feature has no point"
    assert [feature["carter"] for feature in features] == ["old text"] * 5 + [None]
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
