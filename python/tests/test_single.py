# Single values: Carter text to latitude/longitude and back, Location, layouts, and every error
# code with its message. Expected points come from the grid's formula with the table values.
import pickle

import pytest

import carter
from carter import ErrorCode


def grid_point(row_offset_minutes, south_minutes, feet_north, feet_per_minute_north,
               east_minutes, feet_west, feet_per_minute_west):
    """The point of a Carter location by the grid's formula: minutes of the 1-minute section's
    south and east lines, feet north of the south line and west of the east line."""
    south = south_minutes + row_offset_minutes
    latitude = south / 60 + ((feet_north / feet_per_minute_north) * 60) / 3600
    longitude = -(east_minutes / 60 + ((feet_west / feet_per_minute_west) * 60) / 3600)
    return latitude, longitude


# C-23 section 10: south line 2190 + 5*2 + 3 minutes (k = 43: F = 6067.91, G = 4886.35),
# east line 5370 - 5*23 + 0 minutes.
C23_10 = grid_point(3, 2200, 6067.91 - 1200, 6067.91, 5255, 300, 4886.35)
# A-10 section 13: south line 2190 + 2 (k = 32: F = 6067.72, G = 4897.97), east line 5320 + 2.
A10_13 = grid_point(2, 2190, 6067.72 - 1200, 6067.72, 5322, 4897.97 - 2000, 4897.97)
# E-10 section 21: its south-east corner, 2210 and 5320 minutes.
E10_21 = grid_point(0, 2210, 0, 6067.91, 5320, 0, 4879.00)


@pytest.mark.parametrize(
    "text, expected",
    [
        ("1200FNL 300FEL 10-C-23", C23_10),
        ("10-C-23 1200FNL 300FEL", C23_10),
        ("300 fel, 1200 fnl, 10 c 23", C23_10),
        ("1200FNL,300FEL,10,C,23", C23_10),
        ("1200fnl300FEL10c23", C23_10),
        ("1200FNL x x 300FEL 10-C-23", C23_10),
        ("10 - C - 23, 1200 FNL x 300 FEL", C23_10),
        ("1200 FNL 2000 FWL 13-A-10", A10_13),
        ("0FSL 0FEL 21-E-10", E10_21),
        ("0000 FSL x 4879 FWL 21- E-10", grid_point(0, 2210, 0, 6067.91, 5320, 0, 4879.00)),
        (b"1200FNL 300FEL 10-C-23", C23_10),
    ],
)
def test_to_latlong(text, expected):
    latitude, longitude = carter.to_latlong(text)
    assert latitude == pytest.approx(expected[0], abs=1e-12)
    assert longitude == pytest.approx(expected[1], abs=1e-12)
    assert isinstance(latitude, float) and isinstance(longitude, float)


def test_worked_examples_to_six_decimals():
    assert [round(v, 6) for v in carter.to_latlong("1200FNL 300FEL 10-C-23")] == [36.730037, -87.584357]
    assert [round(v, 6) for v in carter.to_latlong("1200FNL 2000FWL 13-A-10")] == [36.546704, -88.709861]


@pytest.mark.parametrize(
    "latitude, longitude, normal, expanded",
    [
        (37.51, -85.03, "2427FNL0967FWL22 M54", "2427 FNL x 0967 FWL 22- M-54"),
        (37.5, -85.0, "0000FSL0000FEL21 M54", "0000 FSL x 0000 FEL 21- M-54"),
        (37.123456, -85.654321, "2472FSL1260FEL15 H47", "2472 FSL x 1260 FEL 15- H-47"),
        (36.625, -88.625, "3034FNL2446FWL13 B11", "3034 FNL x 2446 FWL 13- B-11"),  # halves: N, W
        (36.75, -88.5, "0000FSL0000FEL21 D12", "0000 FSL x 0000 FEL 21- D-12"),  # on the lines
        (36.5, -89.5, "0000FSL0000FEL21 A00", "0000 FSL x 0000 FEL 21- A-00"),
        (36.546704, -88.709861, "1200FNL2000FWL13 A10", "1200 FNL x 2000 FWL 13- A-10"),
        (37.0, 85.0, "0000FSL0000FEL21 G54", "0000 FSL x 0000 FEL 21- G-54"),  # sign ignored
    ],
)
def test_to_carter(latitude, longitude, normal, expanded):
    assert carter.to_carter(latitude, longitude) == normal
    assert carter.to_carter(latitude, longitude, expanded=True) == expanded
    location = carter.to_location(latitude, longitude)
    assert (location.format(), location.format(expanded=True), str(location)) == (normal, expanded, normal)


def test_parse_gives_the_fields():
    assert carter.parse("1200 NORTH 300 WEST 10-AA-5") == carter.Location(1200, "N", 300, "W", 10, "AA", 5)
    location = carter.parse("1200 SOUTH 300 EAST 10-X-5")  # EAST holds S and E: E wins
    assert (location.ns_line, location.ew_line, location.letter, location.letter_index) == ("S", "E", "X", 23)
    assert carter.parse("10-C-23 1200FNWL 300FSL") == carter.Location(300, "S", 1200, "W", 10, "C", 23)


def test_location_formats_back_to_both_forms_and_reads_back():
    location = carter.parse("0045 FSL x 1210 FEL 03-AA-60")
    assert location.format() == "0045FSL1210FEL03AA60"
    assert location.format(expanded=True) == "0045 FSL x 1210 FEL 03-AA-60"
    assert carter.parse(location.format()) == location
    assert carter.parse(location.format(expanded=True)) == location


def test_location_to_latlong_is_to_latlong_of_its_text():
    location = carter.parse("1200FNL 300FEL 10-C-23")
    assert location.to_latlong() == carter.to_latlong("1200FNL 300FEL 10-C-23")
    assert carter.Location(1200, "N", 2000, "W", 13, "A", 10).to_latlong() == pytest.approx(A10_13, abs=1e-12)


def test_parse_leaves_the_grid_tests_to_to_latlong():
    location = carter.parse("1200FNL 300FEL 10-GG-91")  # read, though GG-91 is not in the state
    assert (location.letter, location.number) == ("GG", 91)
    with pytest.raises(carter.CarterError) as raised:
        location.to_latlong()
    assert raised.value.code is ErrorCode.NOT_IN_STATE


@pytest.mark.parametrize(
    "text, layout, expected",
    [
        ("10 E 23 1200 FNL 300 FEL", "auto", (1200, "N", 300, "E", 10, "E", 23)),  # told by the digit after 23
        ("10 E 23 1200 FNL 300 FEL", "section_first", (1200, "N", 300, "E", 10, "E", 23)),
        ("10FNL 50FEL 10-C-23", "auto", (10, "N", 50, "E", 10, "C", 23)),  # told by the letter after 50
        ("10FNL 50FEL 10-C-23", "feet_first", (10, "N", 50, "E", 10, "C", 23)),
        ("5FNL 300FEL 10-C-23", "auto", (5, "N", 300, "E", 10, "C", 23)),
    ],
)
def test_layouts(text, layout, expected):
    assert carter.parse(text, layout=layout) == carter.Location(*expected)


@pytest.mark.parametrize("layout", ["feet_first", "feet-first", "FEET_FIRST", "FeetFirst"])
def test_layout_names(layout):
    assert carter.parse("10FNL 50FEL 10-C-23", layout=layout) == carter.parse("10FNL 50FEL 10-C-23")
    with pytest.raises(carter.CarterError):
        carter.parse("10-C-23 10FNL 50FEL", layout=layout)


def test_a_fixed_layout_reads_every_text_that_way():
    with pytest.raises(carter.CarterError) as raised:
        carter.to_latlong("1200FNL 300FEL 10-C-23", layout="section_first")
    assert raised.value.code is ErrorCode.SECTION_OUT_OF_RANGE
    with pytest.raises(carter.CarterError) as raised:
        carter.to_latlong("10-C-23 1200FNL 300FEL", layout="feet_first")
    assert raised.value.code is ErrorCode.BAD_CHARACTER


def test_detect_layout():
    assert carter.detect_layout("1200FNL 300FEL 10-C-23") == "feet_first"
    assert carter.detect_layout("10-C-23 1200FNL 300FEL") == "section_first"
    with pytest.raises(carter.CarterError) as raised:
        carter.detect_layout("ABC")
    assert raised.value.code is ErrorCode.LAYOUT_UNKNOWN


def test_lenient_ignores_text_after_the_last_element():
    assert carter.to_latlong("1200FNL 300FEL 10-C-23 REMARK", lenient=True) == carter.to_latlong(
        "1200FNL 300FEL 10-C-23")
    assert carter.parse("10-C-23 1200 FNL 300 FELIX", lenient=True).ew_line == "E"


# Every error code, each reached by the call a user makes; the message is the carter program's
# own line without its " at id ..." ending.
TEXT_ERRORS = [
    # text, layout, code, message (None: the code alone is checked)
    ("ABC", "auto", ErrorCode.LAYOUT_UNKNOWN, "Error: can't tell format of Carter coordinates"),
    ("12345678901FNL 300FEL 10-C-23", "auto", ErrorCode.LAYOUT_UNKNOWN,
     "Error: can't tell format of Carter coordinates"),  # no number to tell by
    ("1200FNL   ", "auto", ErrorCode.NOT_COMPLETE, "Carter coordinate not complete"),
    ("1200.5FNL 300FEL 10-C-23", "auto", ErrorCode.BAD_CHARACTER,
     'Bad or unexpected character in Carter coordinate, "."'),
    ("1200FNL ,x 300FEL 10-C-23", "auto", ErrorCode.BAD_CHARACTER,
     'Bad or unexpected character in Carter coordinate, "x"'),  # shown as written
    ("40000FNL 300FEL 10-C-23", "feet_first", ErrorCode.FOOTAGE_TOO_BIG, 'Error in footage value "40000"'),
    ("1200FT 300FEL 10-C-23", "auto", ErrorCode.NO_DIRECTION, 'Error: can\'t find N, S, E, or W in "FT"'),
    ("1200FEL 300FWL 10-C-23", "auto", ErrorCode.NORTH_SOUTH_MISSING, "Error: north or south footages missing"),
    ("1200FNL 300FNL 10-C-23", "auto", ErrorCode.EAST_WEST_MISSING, "Error: east or west footages missing"),
    ("1200FNL 300FEL", "auto", ErrorCode.SECTION_NOT_FOUND,
     "Carter coordinate not complete; Error: Can't find 1-minute section number"),
    ("1200FNL 300FEL X-C-23", "auto", ErrorCode.SECTION_NOT_FOUND,
     "Bad or unexpected character in Carter coordinate, \"X\"; Error: Can't find 1-minute section number"),
    ("1200FNL 300FEL 99999-C-23", "auto", ErrorCode.SECTION_TOO_BIG,
     'Can\'t convert "99999" to integer 1-minute section number'),
    ("1200FNL 300FEL 26-C-23", "auto", ErrorCode.SECTION_OUT_OF_RANGE,
     "Error: 1-minute section number out of range"),
    ("1200FNL 300FEL 0-C-23", "auto", ErrorCode.SECTION_OUT_OF_RANGE,
     "Error: 1-minute section number out of range"),
    ("1200FNL 300FEL 10-", "auto", ErrorCode.LETTER_NOT_FOUND,
     "Carter coordinate not complete; Can't find 5-minute section letter"),
    ("1200FNL 300FEL 10-HH-23", "auto", ErrorCode.LETTER_INVALID,
     'Invalid Carter coordinate 5-minute letter "HH"; Can\'t convert "HH" to 5-minute section letter'),
    ("1200FNL 300FEL 10-C", "auto", ErrorCode.NUMBER_NOT_FOUND,
     "Carter coordinate not complete; Can't find 5-minute section number"),
    ("1200FNL 300FEL 10-c-99999", "auto", ErrorCode.NUMBER_TOO_BIG,
     'Can\'t convert "99999" to integer 5-minute section number'),
    ("1200FNL 300FEL 10-C-92", "auto", ErrorCode.NUMBER_OUT_OF_RANGE,
     "Error: 5-minute section number, 92, out of range"),
    ("1200FNL 300FEL 10-C-23 REMARK", "auto", ErrorCode.TRAILING_TEXT,
     'Unexpected text after Carter coordinate, "REMARK"'),
    ("1200FNL 300FEL 10-GG-23", "auto", ErrorCode.NOT_IN_STATE, '5-minute section, "GG-23", is not in Kentucky'),
    ("1200FNL 300FEL 10-A-19", "auto", ErrorCode.NOT_IN_STATE, '5-minute section, "A-19", is not in Kentucky'),
    ("6068FNL 300FEL 10-C-23", "auto", ErrorCode.NORTH_SOUTH_FOOTAGE_OUT_OF_RANGE,
     "Footage from north/south line is out of range"),  # F = 6067.91 here
    ("0FSL 4880FEL 21-E-10", "auto", ErrorCode.EAST_WEST_FOOTAGE_OUT_OF_RANGE,
     "Footage from east/west line is out of range"),  # G = 4879.00 here
]


@pytest.mark.parametrize("text, layout, code, message", TEXT_ERRORS)
def test_text_errors(text, layout, code, message):
    with pytest.raises(carter.CarterError) as raised:
        carter.to_latlong(text, layout=layout)
    error = raised.value
    assert error.code is code
    assert isinstance(error, ValueError)
    assert str(error) == error.message and error.message
    if message is not None:
        assert error.message == message
    assert " at id" not in error.message


@pytest.mark.parametrize(
    "latitude, longitude, code, message",
    [
        (37.0, -90.0, ErrorCode.LONGITUDE_OUTSIDE, "Longitude  90.000000 is outside of Kentucky"),
        (37.0, -81.925, ErrorCode.LONGITUDE_OUTSIDE, None),  # the last minute of number 91
        (39.2, -90.0, ErrorCode.LONGITUDE_OUTSIDE, None),  # the longitude is tested first
        (39.2, -84.5, ErrorCode.LATITUDE_OUTSIDE, "Latitude  39.200000 is outside of Kentucky"),
        (39.16666667, -84.5, ErrorCode.NOT_IN_STATE, '5-minute section, "GG-60", is not in Kentucky'),
    ],
)
def test_point_errors(latitude, longitude, code, message):
    for call in (carter.to_carter, carter.to_location):
        with pytest.raises(carter.CarterError) as raised:
            call(latitude, longitude)
        assert raised.value.code is code
        if message is not None:
            assert raised.value.message == message


@pytest.mark.parametrize(
    "fields",
    [
        (1200, "N", 300, "E", 26, "C", 23),  # section 26
        (1200, "N", 300, "E", 0, "C", 23),
        (1200, "N", 300, "E", 10, "HH", 23),  # no such row
        (1200, "N", 300, "E", 10, "C", 92),
        (1200, "Q", 300, "E", 10, "C", 23),  # no such line
        (1200, "N", 300, "EW", 10, "C", 23),
        (-1, "N", 300, "E", 10, "C", 23),
        (1200, "N", 300, "E", 10, "C", 10**30),  # beyond every integer type: still refused
        (1200, "N", 300, "E", -(10**30), "C", 23),
        (99999, "N", 300, "E", 10, "C", 23),  # beyond the footage's field: not cut to fit it
        (1200, "N", 32768, "E", 10, "C", 23),
    ],
)
def test_invalid_locations(fields):
    with pytest.raises(carter.CarterError) as raised:
        carter.Location(*fields).format()
    assert raised.value.code is ErrorCode.INVALID_LOCATION


def test_every_code_is_reached_and_named_as_the_engine_names_it():
    reached = {code for _, _, code, _ in TEXT_ERRORS}
    reached |= {ErrorCode.LONGITUDE_OUTSIDE, ErrorCode.LATITUDE_OUTSIDE, ErrorCode.INVALID_LOCATION}
    # The codes of reading an angle text: test_columns.py, parse_angle and to_carter_many.
    angles = {ErrorCode.ANGLE_UNREADABLE, ErrorCode.MINUTES_OUT_OF_RANGE, ErrorCode.SECONDS_OUT_OF_RANGE}
    assert reached | angles == set(ErrorCode)
    assert isinstance(ErrorCode.NOT_IN_STATE, int) and ErrorCode.NOT_IN_STATE == 17
    for code in ErrorCode:
        # NOT_IN_STATE is the engine's NotInState.
        assert code.engine_name.lower() == code.name.replace("_", "").lower()


def test_carter_error_survives_pickling():
    with pytest.raises(carter.CarterError) as raised:
        carter.to_latlong("1200FNL 300FNL 10-C-23")
    copy = pickle.loads(pickle.dumps(raised.value))
    assert (copy.code, copy.message, str(copy)) == (raised.value.code, raised.value.message, str(raised.value))


@pytest.mark.parametrize(
    "call, exception",
    [
        (lambda: carter.to_latlong(12), TypeError),
        (lambda: carter.to_latlong(None), TypeError),
        (lambda: carter.parse("1200FNL 300FEL 10-C-23", layout="sideways"), ValueError),
        (lambda: carter.to_carter("37.5", -85.0), TypeError),
        (lambda: carter.Location(1200.0, "N", 300, "E", 10, "C", 23).format(), TypeError),
    ],
)
def test_wrong_arguments_are_python_errors(call, exception):
    with pytest.raises(exception):
        call()


def test_row_letters():
    assert carter.ROW_LETTERS[:3] == ("A", "B", "C")
    assert carter.ROW_LETTERS[26:] == ("AA", "BB", "CC", "DD", "EE", "FF", "GG")
    assert len(carter.ROW_LETTERS) == 33
