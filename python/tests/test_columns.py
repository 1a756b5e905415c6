# The column forms on lists, tuples, pandas Series and NumPy arrays, bad rows mixed in: each row
# gets exactly what the single-value call gives, or NaN/None and the message it would raise.
import concurrent.futures
import math
import os
import signal
import threading
import time

import numpy as np
import pandas as pd
import pytest

import carter

GOOD = "1200FNL 300FEL 10-C-23"
TEXTS = [
    GOOD,
    "1200FNL 300FNL 10-C-23",  # two north/south pairs
    "10-C-23 1200FNL 300FEL",  # section first, told by itself
    "1200FNL 300FEL 10-GG-23",  # not in the state
    "",  # nothing
    "0450 FSL x 1200 FWL 05- C-34",
    "1200FNL 300FEL 10-C-23 REMARK",  # refused unless lenient
]


class OnlyLenAndGetItem:
    """A sequence by the old protocol: __len__ and __getitem__, no __iter__."""

    def __init__(self, rows):
        self._rows = list(rows)

    def __len__(self):
        return len(self._rows)

    def __getitem__(self, index):
        return self._rows[index]


def single(text, **options):
    """What the single-value call gives for a row: ((latitude, longitude), None) or (NaN, message);
    an empty text is a missing value, as in the command line."""
    if not text.strip(" \t"):
        return (math.nan, math.nan), "Carter text is missing"
    try:
        return carter.to_latlong(text, **options), None
    except carter.CarterError as error:
        return (math.nan, math.nan), error.message


def assert_rows_match_single_calls(texts, result, **options):
    latitudes, longitudes, errors = result
    assert isinstance(latitudes, np.ndarray) and latitudes.dtype == np.float64
    assert isinstance(longitudes, np.ndarray) and longitudes.dtype == np.float64
    assert len(latitudes) == len(longitudes) == len(errors) == len(texts)
    for row, text in enumerate(texts):
        (latitude, longitude), message = single(text, **options)
        assert errors[row] == message, row
        if message is None:
            assert (latitudes[row].hex(), longitudes[row].hex()) == (latitude.hex(), longitude.hex())
        else:
            assert math.isnan(latitudes[row]) and math.isnan(longitudes[row])


@pytest.mark.parametrize(
    "make",
    [
        list,
        tuple,
        lambda texts: pd.Series(texts),
        lambda texts: pd.Series(texts, index=range(100, 100 + len(texts))),  # index not 0..n
        lambda texts: pd.Series(texts, dtype="string"),
        lambda texts: np.array(texts, dtype=object),
        lambda texts: np.array(texts),  # fixed-width str
        lambda texts: np.array(texts, dtype="S"),  # fixed-width bytes
        lambda texts: np.array(texts, dtype=">U40"),  # another byte order
        lambda texts: np.array([text for text in texts for _ in "ab"])[::2],  # not contiguous
        lambda texts: iter(texts),
        lambda texts: pd.Index(texts),
        lambda texts: OnlyLenAndGetItem(texts),
        lambda texts: np.ma.array(texts, mask=False),
    ],
    ids=["list", "tuple", "series", "series-index", "series-string", "array-object", "array-U",
         "array-S", "array-U-big-endian", "array-strided", "iterator", "index", "len-getitem",
         "masked-none"],
)
def test_to_latlong_many_takes_any_sequence_of_str(make):
    result = carter.to_latlong_many(make(TEXTS))
    assert_rows_match_single_calls(TEXTS, result)
    assert result.errors[0] is None and result.errors[1] == "Error: east or west footages missing"


def test_options_apply_to_every_row():
    assert_rows_match_single_calls(TEXTS, carter.to_latlong_many(TEXTS, lenient=True), lenient=True)
    assert_rows_match_single_calls(TEXTS, carter.to_latlong_many(TEXTS, layout="feet_first"),
                                   layout="feet_first")
    assert_rows_match_single_calls(TEXTS, carter.to_latlong_many(TEXTS, layout="section_first"),
                                   layout="section_first")


@pytest.mark.parametrize(
    "row, message",
    [
        (None, "Carter text is missing"),
        (math.nan, "Carter text is missing"),
        (pd.NA, "Carter text is missing"),
        (12, "Carter text must be a str, not int"),
        (37.5, "Carter text must be a str, not float"),
        ("\ud800", "Carter text holds characters that are not valid text"),  # a lone surrogate
    ],
)
def test_rows_that_are_no_text_are_bad_rows(row, message):
    latitudes, longitudes, errors = carter.to_latlong_many([GOOD, row, GOOD])
    assert errors == [None, message, None]
    assert math.isnan(latitudes[1]) and math.isnan(longitudes[1])
    assert latitudes[0] == latitudes[2] == carter.to_latlong(GOOD)[0]


def test_non_ascii_text_is_a_bad_row_with_a_readable_message():
    latitudes, _, errors = carter.to_latlong_many(["1200FNL 300FEL 10-Ç-23", "1200FNL 300FEL 10-C-23"])
    assert errors[0] is not None and errors[1] is None
    assert errors[0] == single("1200FNL 300FEL 10-Ç-23")[1]
    assert math.isnan(latitudes[0])


def test_a_series_read_from_csv_with_missing_cells(tmp_path):
    path = tmp_path / "wells.csv"
    path.write_text('well,carter\nW1,1200FNL 300FEL 10-C-23\nW2,\nW3,"1200FNL 300FNL 10-C-23"\n')
    wells = pd.read_csv(path)
    latitudes, longitudes, errors = carter.to_latlong_many(wells["carter"])
    assert errors == [None, "Carter text is missing", "Error: east or west footages missing"]
    assert (latitudes[0], longitudes[0]) == carter.to_latlong(GOOD)


def test_empty_columns():
    latitudes, longitudes, errors = carter.to_latlong_many([])
    assert (len(latitudes), len(longitudes), errors) == (0, 0, [])
    assert carter.to_carter_many([], []) == ([], [])
    assert carter.to_carter_many(np.array([]), pd.Series([], dtype=float)) == ([], [])


@pytest.mark.parametrize(
    "call, exception",
    [
        (lambda: carter.to_latlong_many(GOOD), TypeError),  # one text, not a column
        (lambda: carter.to_latlong_many(12), TypeError),
        (lambda: carter.to_latlong_many(np.array([[GOOD]])), ValueError),
        (lambda: carter.to_latlong_many([GOOD], layout="sideways"), ValueError),
        (lambda: carter.to_carter_many([37.5, 37.6], [-85.0]), ValueError),
        (lambda: carter.to_carter_many(37.5, -85.0), TypeError),
        (lambda: carter.to_carter_many([[37.5]], [[-85.0]]), ValueError),
        (lambda: carter.to_carter_many("37.5", "-85.0"), TypeError),
        (lambda: carter.to_carter_many(np.array([37.5 + 1j]), np.array([-85.0])), TypeError),
        (lambda: carter.to_carter_many([37.5], pd.Series([-85.0 + 0j])), TypeError),
    ],
)
def test_wrong_columns_are_python_errors(call, exception):
    with pytest.raises(exception):
        call()


POINTS = [
    (37.51, -85.03),
    (40.0, -85.0),  # north of the state
    (37.0, -90.0),  # west of the state
    (39.16666667, -84.5),  # GG-60, not in the state
    (37.5, 85.0),  # the longitude's sign is ignored
    (36.5, -89.5),
    (36.625, -88.625),
]


def single_carter(latitude, longitude, expanded=False):
    try:
        return carter.to_carter(latitude, longitude, expanded=expanded), None
    except carter.CarterError as error:
        return None, error.message


@pytest.mark.parametrize(
    "make",
    [list, tuple, np.array, pd.Series, lambda values: pd.Series(values, index=range(7, 0, -1))],
    ids=["list", "tuple", "array", "series", "series-index"],
)
@pytest.mark.parametrize("expanded", [False, True])
def test_to_carter_many_gives_what_single_calls_give(make, expanded):
    latitudes = [latitude for latitude, _ in POINTS]
    longitudes = [longitude for _, longitude in POINTS]
    texts, errors = carter.to_carter_many(make(latitudes), make(longitudes), expanded=expanded)
    assert (texts, errors) == tuple(
        map(list, zip(*(single_carter(lat, lon, expanded) for lat, lon in zip(latitudes, longitudes)))))
    assert texts[0] == ("2427 FNL x 0967 FWL 22- M-54" if expanded else "2427FNL0967FWL22 M54")
    assert errors[0] is None and texts[1] is None and errors[1]


def test_to_carter_many_takes_integer_and_float32_columns():
    texts, _ = carter.to_carter_many(np.array([37], dtype=np.int64), np.array([-85], dtype=np.int32))
    assert texts == [carter.to_carter(37.0, -85.0)]
    texts, _ = carter.to_carter_many(np.array([37.5], dtype=np.float32), np.array([-85.25], dtype=np.float32))
    assert texts == [carter.to_carter(37.5, -85.25)]


class Unreadable:
    """A value whose conversion to a number fails in its own way."""

    def __float__(self):
        raise RuntimeError("no number here")

    def __repr__(self):
        return "<unreadable>"


@pytest.mark.parametrize(
    "latitude, longitude, message",
    [
        ("north", -85.0, 'Bad input for latitude, "north"'),
        (37.5, "west", 'Bad input for longitude, "west"'),
        ("north", None, 'Bad input for latitude, "north"'),
        (object(), -85.0, "Latitude is not a number: <object"),
        (37.5, 10**400, "Longitude is too large for a number: " + "1" + "0" * 36 + "..."),
        (Unreadable(), -85.0, "Latitude is not a number: <unreadable>"),
        (37.5 + 1j, -85.0, "Latitude is not a number: (37.5+1j)"),
    ],
)
def test_rows_that_are_no_number_are_bad_rows(latitude, longitude, message):
    texts, errors = carter.to_carter_many([37.51, latitude], [-85.03, longitude])
    assert texts == ["2427FNL0967FWL22 M54", None]
    assert errors[0] is None and errors[1].startswith(message)


@pytest.mark.parametrize(
    "latitudes, longitudes",
    [
        ([37.51, 37.5], [-85.03, None]),
        ([37.51, 37.5], [-85.03, pd.NA]),
        ([37.51, 37.5], ["-85.03", pd.NA]),
        (pd.Series([37.51, 37.5], dtype="Float64"), pd.Series([-85.03, pd.NA], dtype="Float64")),
        (pd.Series([37.51, 37.5]), pd.Series([-85.03, None], dtype=object)),
        ([37.51, 37.5], np.ma.array([-85.03, -85.0], mask=[False, True])),  # masked: missing
        ([37.51, 37.5], np.ma.array([-85.03, "x"], dtype=object, mask=[False, True])),
        (["37.51", "37.5"], ["-85.03", ""]),
        (pd.Series(["37.51", "37.5"], dtype="string"), pd.Series(["-85.03", pd.NA], dtype="string")),
    ],
)
def test_missing_values_get_the_command_lines_message(latitudes, longitudes):
    texts, errors = carter.to_carter_many(latitudes, longitudes)
    assert texts == ["2427FNL0967FWL22 M54", None]
    assert errors == [None, "Longitude is missing"]


@pytest.mark.parametrize("latitude, longitude", [(math.nan, -85.0), (37.5, math.nan), (None, -85.0),
                                                 (math.inf, -85.0), (37.5, -math.inf)])
def test_missing_and_infinite_coordinates_are_bad_rows(latitude, longitude):
    texts, errors = carter.to_carter_many([latitude, 37.51], [longitude, -85.03])
    assert texts[0] is None and errors[0]
    assert texts[1] == "2427FNL0967FWL22 M54" and errors[1] is None
    if latitude is not None:
        with pytest.raises(carter.CarterError):
            carter.to_carter(latitude, longitude)


def test_series_of_a_data_frame_round_trip():
    frame = pd.DataFrame({"carter": TEXTS})
    frame["latitude"], frame["longitude"], frame["error"] = carter.to_latlong_many(frame["carter"])
    good = frame[frame["error"].isna()]
    texts, errors = carter.to_carter_many(good["latitude"], good["longitude"])
    assert errors == [None] * len(good)
    assert [carter.parse(text).to_latlong() for text in texts] == list(zip(good["latitude"], good["longitude"]))


def test_column_forms_in_several_threads_at_once():
    # The loops run without the GIL: threads at once give each what it gives alone.
    texts = TEXTS * 3000
    latitudes, longitudes = [37.51, 40.0, 36.625] * 3000, [-85.03, -85.0, -88.625] * 3000
    alone = carter.to_latlong_many(texts), carter.to_carter_many(latitudes, longitudes)
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = list(pool.map(
            lambda _: (carter.to_latlong_many(texts), carter.to_carter_many(latitudes, longitudes)), range(8)))
    for columns, carter_columns in together:
        assert np.array_equal(columns.latitudes, alone[0].latitudes, equal_nan=True)
        assert np.array_equal(columns.longitudes, alone[0].longitudes, equal_nan=True)
        assert columns.errors == alone[0].errors
        assert carter_columns == alone[1]


def test_masked_texts_are_missing():
    texts = np.ma.array([GOOD, GOOD, GOOD], mask=[False, True, False])
    latitudes, _, errors = carter.to_latlong_many(texts)
    assert errors == [None, "Carter text is missing", None]
    assert math.isnan(latitudes[1]) and latitudes[0] == latitudes[2]


def test_a_character_outside_the_basic_plane_is_quoted_whole():
    text = "1200FNL 300FEL 10-C-23 \U0001F600\u00e9"
    _, _, errors = carter.to_latlong_many(np.array([text]))
    assert errors == [single(text)[1]]
    assert "\U0001F600\u00e9" in errors[0]


@pytest.mark.parametrize("which", ["to_carter_many", "to_latlong_many"])
def test_ctrl_c_interrupts_a_long_column_call(which):
    """SIGINT during a long call raises KeyboardInterrupt long before the call would end."""
    # The columns are made before the clock starts: making them holds the interpreter, and a
    # signal waits for that.
    def columns(rows):
        if which == "to_carter_many":
            return np.full(rows, 37.51), np.full(rows, -85.03)
        return (np.full(rows, GOOD, dtype="S22"),)

    convert = getattr(carter, which)
    small = columns(200_000)
    started = time.perf_counter()
    convert(*small)
    per_row = (time.perf_counter() - started) / 200_000
    rows = min(8_000_000, max(1_000_000, int(1.0 / per_row)))
    whole = rows * per_row
    large = columns(rows)
    timer = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))
    started = time.perf_counter()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        convert(*large)
        time.sleep(1)  # a call that ignored the signal meets it here, too late
    elapsed = time.perf_counter() - started
    timer.join()
    assert elapsed < whole / 2, (elapsed, whole)


# Texts as exports hold them, read by the same angle rule as the command line's.
@pytest.mark.parametrize(
    "latitude, longitude, options, text, message",
    [
        ("37 30 36", "-85 1 48", {}, "2427FNL0967FWL22 M54", None),
        ("37\u00b030'36\"N", "85\u00b01'48\"W", {}, "2427FNL0967FWL22 M54", None),
        ("N37:30:36", "85.03W", {}, "2427FNL0967FWL22 M54", None),
        ("37\u00a030\u00a036", "-85.03", {}, "2427FNL0967FWL22 M54", None),
        ("37,51", "-85,03", {"decimal_comma": True}, "2427FNL0967FWL22 M54", None),
        ("37,51", "-85.03", {}, None,
         'Bad input for latitude, "37,51": a decimal comma, or 37\u00b051\'? write 37.51 or 37 51'),
        ("37.51", "85.03E", {}, None,
         'Longitude "85.03E" is east: outside of Kentucky, whose longitudes are west'),
        ("  ", "-85.03", {}, None, "Latitude is missing"),
    ],
)
def test_to_carter_many_reads_texts(latitude, longitude, options, text, message):
    for make in (list, pd.Series, lambda rows: np.array(rows, dtype=object)):
        texts, errors = carter.to_carter_many(make([latitude, 37.51]), make([longitude, -85.03]), **options)
        assert texts == [text, "2427FNL0967FWL22 M54"]
        assert errors == [message, None]


def test_parse_angle_raises_with_the_code():
    assert carter.parse_angle("37:30:36") == pytest.approx(37.51, abs=1e-12)
    assert carter.parse_angle("85 1 48 W", longitude=True) == pytest.approx(-85.03, abs=1e-12)
    with pytest.raises(carter.CarterError) as raised:
        carter.parse_angle("37 75")
    assert raised.value.code is carter.ErrorCode.MINUTES_OUT_OF_RANGE
    assert raised.value.message == 'Bad input for latitude, "37 75": Bad number of minutes'
    with pytest.raises(TypeError):
        carter.parse_angle(37.5)
