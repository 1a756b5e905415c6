"""Kentucky's Carter coordinates to latitude and longitude and back.

The carter C++ engine for Python: every value is the engine's own, computed by the same code.
Latitudes and longitudes are decimal degrees on NAD27 (EPSG:4267, the datum of the Carter grid),
north positive, west negative.

>>> import carter
>>> carter.to_latlong("1200FNL 300FEL 10-C-23")
(36.730037..., -87.584356...)
>>> carter.to_carter(37.51, -85.03)
'2427FNL0967FWL22 M54'

Single values raise :class:`CarterError`; the column forms :func:`to_latlong_many` and
:func:`to_carter_many` take whole columns (lists, pandas Series, NumPy arrays) and give each bad
row NaN or None and its message instead.
"""

from __future__ import annotations

import enum
import math
import re
from dataclasses import dataclass
from importlib.metadata import PackageNotFoundError
from importlib.metadata import version as _version
from typing import Any, Dict, Iterable, List, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np

from . import _carter

__all__ = [
    "CarterColumns",
    "CarterError",
    "ErrorCode",
    "LatLongColumns",
    "Location",
    "ROW_LETTERS",
    "detect_layout",
    "parse",
    "parse_angle",
    "to_carter",
    "to_carter_many",
    "to_geodataframe",
    "to_latlong",
    "to_latlong_many",
    "to_location",
]

try:
    __version__: str = _version("carter")
except PackageNotFoundError:  # imported from a source tree
    __version__ = "0+unknown"


class _EngineErrorCode(enum.IntEnum):
    """The members come from the C++ engine's catalogue (``carter::ErrorCode``)."""

    @property
    def engine_name(self) -> str:
        """The code's name in the C++ engine (``carter::ErrorCode``), such as ``"NotInState"``."""
        return _carter.error_code_name(int(self))


def _member_name(engine_name: str) -> str:
    """``"NotInState"`` as a Python constant: ``"NOT_IN_STATE"``."""
    return re.sub(r"(?<=[a-z])(?=[A-Z])", "_", engine_name).upper()


#: Why a conversion failed: the engine's stable error codes, which programs may store.
ErrorCode = _EngineErrorCode(
    "ErrorCode",
    [(_member_name(name), code) for name, code in _carter.error_codes()],
    module=__name__,
    qualname="ErrorCode",
)
ErrorCode.__doc__ = """Why a conversion failed: the engine's stable error codes, which programs may store.

Each member is named after the engine's code, ``NotInState`` as ``NOT_IN_STATE``.

>>> carter.ErrorCode.NOT_IN_STATE
<ErrorCode.NOT_IN_STATE: 17>
>>> carter.ErrorCode(17).engine_name
'NotInState'
"""


class CarterError(ValueError):
    """A conversion that failed: ``code`` for programs, ``message`` (and ``str()``) for people.

    >>> try:
    ...     carter.to_latlong("1200FNL 300FNL 10-C-23")
    ... except carter.CarterError as error:
    ...     print(error.code.name, "-", error)
    EAST_WEST_MISSING - Error: east or west footages missing
    """

    code: ErrorCode
    message: str

    def __init__(self, code: Union[ErrorCode, int], message: str) -> None:
        super().__init__(int(code), message)
        self.code = ErrorCode(code)
        self.message = message

    def __str__(self) -> str:
        return self.message

    def __repr__(self) -> str:
        return f"CarterError(ErrorCode.{self.code.name}, {self.message!r})"


#: The row letters of the 5-minute sections, south to north; index = ``Location.letter_index``.
ROW_LETTERS: Tuple[str, ...] = tuple(_carter.row_letter(index) for index in range(33))
_LETTER_INDEX = {letter: index for index, letter in enumerate(ROW_LETTERS)}

_LAYOUTS = {
    "auto": _carter.Layout.Auto,
    "feet_first": _carter.Layout.FeetFirst,
    "section_first": _carter.Layout.SectionFirst,
}
_LAYOUT_NAMES = {layout: name for name, layout in _LAYOUTS.items()}
# Also "feet-first", "FEET_FIRST" and the engine's "FeetFirst".
_LAYOUTS.update({"feetfirst": _carter.Layout.FeetFirst, "sectionfirst": _carter.Layout.SectionFirst})


def _form(expanded: bool) -> Any:
    return _carter.TextForm.Expanded if expanded else _carter.TextForm.Normal


def _layout(layout: str) -> Any:
    try:
        return _LAYOUTS[layout.lower().replace("-", "_")]
    except (KeyError, AttributeError):
        raise ValueError(
            f"layout must be 'auto', 'feet_first' or 'section_first', not {layout!r}"
        ) from None


def _text_argument(text: Any) -> Union[str, bytes]:
    if not isinstance(text, (str, bytes)):
        raise TypeError(f"a Carter text must be a str, not {type(text).__name__}")
    return text


@dataclass(frozen=True)
class Location:
    """One Carter coordinate as numbers: both footages with their lines, and the sections.

    >>> location = carter.parse("1200FNL 300FEL 10-C-23")
    >>> location
    Location(ns_footage=1200, ns_line='N', ew_footage=300, ew_line='E', section=10, letter='C', number=23)
    >>> str(location), location.format(expanded=True)
    ('1200FNL0300FEL10 C23', '1200 FNL x 0300 FEL 10- C-23')
    >>> location.to_latlong()
    (36.730037..., -87.584356...)
    """

    ns_footage: int  #: whole feet from the north or south line of the 1-minute section
    ns_line: str  #: "N" or "S"
    ew_footage: int  #: whole feet from the east or west line of the 1-minute section
    ew_line: str  #: "E" or "W"
    section: int  #: the 1-minute section in the 5-minute section, 1..25
    letter: str  #: the row of the 5-minute section, "A".."Z", "AA".."GG"
    number: int  #: the 5-minute section number, 0..91, west to east

    @property
    def letter_index(self) -> int:
        """The row's index, 0 for "A" to 32 for "GG"; -1 for a letter that names no row.

        >>> carter.parse("1200FNL 300FEL 10-C-23").letter_index
        2
        """
        return _LETTER_INDEX.get(self.letter, -1)

    def _fields(self) -> Tuple[Any, ...]:
        return (
            self.ns_footage,
            self.ns_line,
            self.ew_footage,
            self.ew_line,
            self.section,
            self.letter_index,
            self.number,
        )

    def format(self, expanded: bool = False) -> str:
        """The location as Carter text, normal (20 characters) or expanded (28 characters).

        Raises CarterError (INVALID_LOCATION) when a field is outside its range.

        >>> carter.parse("10-AA-60 45FSL 1210FEL").format()
        '0045FSL1210FEL10AA60'
        >>> carter.parse("10-AA-60 45FSL 1210FEL").format(expanded=True)
        '0045 FSL x 1210 FEL 10-AA-60'
        """
        return _carter.format_carter(*self._fields(), _form(expanded))

    def __str__(self) -> str:
        return self.format()

    def to_latlong(self) -> Tuple[float, float]:
        """The point of the location (NAD27), after the grid's tests: in the state, footages
        within the 1-minute section. Raises CarterError.

        >>> carter.Location(1200, "N", 2000, "W", 13, "A", 10).to_latlong()
        (36.54670..., -88.70986...)
        """
        return _carter.location_to_latlong(*self._fields())

    @classmethod
    def _from_engine(cls, fields: Tuple[int, str, int, str, int, int, int]) -> "Location":
        ns_footage, ns_line, ew_footage, ew_line, section, letter_index, number = fields
        letter = ROW_LETTERS[letter_index]
        return cls(ns_footage, ns_line, ew_footage, ew_line, section, letter, number)


def detect_layout(text: str) -> str:
    """The layout of a Carter text: ``"feet_first"`` or ``"section_first"``.

    Raises CarterError (LAYOUT_UNKNOWN) when the text shows neither.

    >>> carter.detect_layout("10-C-23 1200FNL 300FEL")
    'section_first'
    """
    return _LAYOUT_NAMES[_carter.detect_layout(_text_argument(text))]


def parse(text: str, layout: str = "auto", lenient: bool = False) -> Location:
    """Carter text to a :class:`Location`, without the grid's tests (see ``Location.to_latlong``).

    ``layout`` is ``"auto"`` (told from the text), ``"feet_first"`` or ``"section_first"``.
    With ``lenient``, text after the last element is ignored, as the carter program does.
    Raises CarterError.

    >>> carter.parse("300 fel, 1200 fnl, 10 c 23")
    Location(ns_footage=1200, ns_line='N', ew_footage=300, ew_line='E', section=10, letter='C', number=23)
    """
    fields = _carter.parse_carter(_text_argument(text), _layout(layout), bool(lenient))
    return Location._from_engine(fields)


def to_latlong(text: str, layout: str = "auto", lenient: bool = False) -> Tuple[float, float]:
    """Carter text to ``(latitude, longitude)`` in decimal degrees, NAD27, west negative.

    The text is read feet first ("1200FNL 300FEL 10-C-23") or section first
    ("10-C-23 1200FNL 300FEL"); ``layout`` and ``lenient`` as for :func:`parse`.
    Raises CarterError.

    >>> carter.to_latlong("10-C-23 1200FNL 300FEL")
    (36.730037..., -87.584356...)
    >>> carter.to_latlong("1200FNL 300FEL 10-C-23 remark", lenient=True)
    (36.730037..., -87.584356...)
    """
    return _carter.to_latlong(_text_argument(text), _layout(layout), bool(lenient))


def parse_angle(text: str, longitude: bool = False, decimal_comma: bool = False) -> float:
    """A latitude (or, with ``longitude``, a longitude) text in decimal degrees.

    Read as the command line reads it: a decimal number, or degrees, minutes and seconds with
    spaces, commas, the letters d/m/s, the signs ° ' " ′ ″ or colons between them, and a
    hemisphere letter before or after (N for a latitude, W for a longitude, which makes it
    negative). A comma between digits is refused, as it may be a decimal comma or 37°51',
    unless ``decimal_comma`` says it is one. Raises CarterError (ANGLE_UNREADABLE,
    MINUTES_OUT_OF_RANGE, SECONDS_OUT_OF_RANGE; LONGITUDE_OUTSIDE for an east longitude).

    >>> carter.parse_angle("37°30′36″N")
    37.51
    >>> carter.parse_angle("85 1 48 W", longitude=True)
    -85.03
    >>> carter.parse_angle("37,51", decimal_comma=True)
    37.51
    """
    return _carter.parse_angle(_angle_argument(text), bool(longitude), bool(decimal_comma))


def _angle_argument(text: Any) -> Union[str, bytes]:
    if not isinstance(text, (str, bytes)):
        raise TypeError(f"an angle text must be a str, not {type(text).__name__}")
    return text


def to_location(latitude: float, longitude: float) -> Location:
    """The :class:`Location` holding a point (NAD27; the longitude's sign is ignored), its
    footages measured from the nearer lines of its 1-minute section. Raises CarterError.

    >>> carter.to_location(37.51, -85.03)
    Location(ns_footage=2427, ns_line='N', ew_footage=967, ew_line='W', section=22, letter='M', number=54)
    """
    return Location._from_engine(_carter.to_carter_location(latitude, longitude))


def to_carter(latitude: float, longitude: float, expanded: bool = False) -> str:
    """A point (NAD27, decimal degrees; the longitude's sign is ignored) to Carter text, normal
    (20 characters) or expanded (28 characters). Raises CarterError. Texts such as
    ``"37°30′36″N"`` are read by :func:`parse_angle` first.

    >>> carter.to_carter(37.51, -85.03)
    '2427FNL0967FWL22 M54'
    >>> carter.to_carter(37.51, -85.03, expanded=True)
    '2427 FNL x 0967 FWL 22- M-54'
    """
    return _carter.to_carter(latitude, longitude, _form(expanded))


class LatLongColumns(NamedTuple):
    """What :func:`to_latlong_many` gives: NaN in both arrays and a message for each bad row.

    >>> columns = carter.to_latlong_many(["10-C-23 1200FNL 300FEL", "10-C-92 1200FNL 300FEL"])
    >>> columns.longitudes.round(6), columns.errors
    (array([-87.584357,        nan]), [None, 'Error: 5-minute section number, 92, out of range'])
    """

    latitudes: np.ndarray  #: float64, one a row, NaN for a bad row
    longitudes: np.ndarray  #: float64, one a row, NaN for a bad row
    errors: List[Optional[str]]  #: the row's message, None for a good row


class CarterColumns(NamedTuple):
    """What :func:`to_carter_many` gives: None and a message for each bad row.

    >>> carter.to_carter_many([37.5, 37.5], [-85.0, -90.0], expanded=True)
    CarterColumns(texts=['0000 FSL x 0000 FEL 21- M-54', None], errors=[None, 'Longitude  90.000000 is outside of Kentucky'])
    """

    texts: List[Optional[str]]  #: the Carter text, None for a bad row
    errors: List[Optional[str]]  #: the row's message, None for a good row


def _text_rows(texts: Any) -> Any:
    """The rows as the engine's column loop takes them: a list or tuple of objects, or a
    contiguous 1-D NumPy array of fixed-width texts."""
    if isinstance(texts, (str, bytes)):
        raise TypeError("texts must be a sequence of Carter texts, not one text")
    if isinstance(texts, (list, tuple)):
        return texts
    if hasattr(texts, "to_numpy") and not isinstance(texts, np.ndarray):  # pandas
        texts = texts.to_numpy()
    if np.ma.isMaskedArray(texts):
        # A masked cell is a missing cell.
        if texts.ndim != 1:
            raise ValueError(f"texts must be one-dimensional, not of shape {texts.shape}")
        mask = np.ma.getmaskarray(texts).tolist()
        return [None if masked else value for value, masked in zip(texts.data.tolist(), mask)]
    if isinstance(texts, np.ndarray):
        if texts.ndim != 1:
            raise ValueError(f"texts must be one-dimensional, not of shape {texts.shape}")
        if texts.dtype.kind in "US":
            return np.ascontiguousarray(texts, dtype=texts.dtype.newbyteorder("="))
        # Objects as they are; rows of any other kind (numbers) become bad rows, not texts.
        return texts.tolist()
    # Any iterable, a sequence with only __len__ and __getitem__ too.
    if not isinstance(texts, Iterable) and not (
        hasattr(texts, "__len__") and hasattr(texts, "__getitem__")
    ):
        raise TypeError(f"texts must be a sequence of Carter texts, not {type(texts).__name__}")
    return texts


def to_latlong_many(
    texts: Union[Sequence[str], "np.ndarray", Any], layout: str = "auto", lenient: bool = False
) -> LatLongColumns:
    """Carter texts to latitudes and longitudes, a whole column at once.

    ``texts`` is any sequence of str: a list, a pandas Series, a NumPy array of objects or of
    strings. Gives ``(latitudes, longitudes, errors)``: two float64 arrays and a list with, for
    each row, the message of a row that failed or None. Never raises for a bad row, which gets
    NaN and its message; missing values (None, NaN, an empty text) are bad rows, "Carter text
    is missing". ``layout`` and ``lenient`` as
    for :func:`parse`, each text's layout told by itself with ``"auto"``.

    >>> latitudes, longitudes, errors = carter.to_latlong_many(
    ...     ["1200FNL 300FEL 10-C-23", "1200FNL 300FNL 10-C-23", None])
    >>> latitudes.round(6)
    array([36.730037,       nan,       nan])
    >>> errors
    [None, 'Error: east or west footages missing', 'Carter text is missing']
    """
    latitudes, longitudes, errors = _carter.to_latlong_many(
        _text_rows(texts), _layout(layout), bool(lenient)
    )
    return LatLongColumns(latitudes, longitudes, errors)


def _shown(value: Any) -> str:
    """A value as a message quotes it: its repr, a long one cut with "..." at its end."""
    text = repr(value)
    return text if len(text) <= 40 else text[:37] + "..."


def _coordinate_column(
    values: Any, name: str, decimal_comma: bool
) -> Tuple[np.ndarray, Dict[int, str]]:
    """The values as a 1-D float64 array, and a message for each bad row: missing values
    (None, NaN, pandas.NA, empty texts), texts that :func:`parse_angle` refuses, and objects
    that are no number. Texts are read by the angle rule, numbers as they are."""
    if isinstance(values, (str, bytes)):
        raise TypeError(f"{name} must be a sequence of numbers, not one text")
    longitude = name == "longitudes"
    label = name[:-1].capitalize()
    messages: Dict[int, str] = {}
    column: Optional[np.ndarray] = None
    kind = getattr(getattr(values, "dtype", None), "kind", "O")
    if kind == "c":
        raise TypeError(f"{name} must be real numbers, not complex ones")
    numeric = kind in "biuf"
    # A masked cell is a missing cell.
    masks = np.ma.getmaskarray(values).tolist() if np.ma.isMaskedArray(values) else None
    if masks is not None and numeric:
        column = np.ma.asarray(values).astype(np.float64).filled(np.nan)
    elif hasattr(values, "to_numpy") and not isinstance(values, np.ndarray):  # pandas
        if numeric or str(values.dtype) in ("Int8", "Int16", "Int32", "Int64", "UInt8", "UInt16",
                                             "UInt32", "UInt64", "Float32", "Float64"):
            column = values.to_numpy(dtype=np.float64, na_value=np.nan)
    elif numeric:
        column = np.asarray(values, dtype=np.float64)
    if column is None:
        rows = list(values) if not isinstance(values, np.ndarray) or values.ndim == 1 else None
        if masks is None and (rows is None or not any(isinstance(v, (str, bytes)) for v in rows)):
            try:
                column = np.asarray(values if rows is None else rows, dtype=np.float64)
            except Exception:  # noqa: BLE001 - a bad row must never raise, whatever it holds
                column = None
        if column is None:
            rows = list(values)
            column = np.empty(len(rows), dtype=np.float64)
            for row, value in enumerate(rows):
                column[row] = math.nan
                if isinstance(value, (str, bytes)):
                    if not value.strip():
                        messages[row] = f"{label} is missing"
                        continue
                    try:
                        column[row] = _carter.parse_angle(value, longitude, decimal_comma)
                    except CarterError as error:
                        messages[row] = error.message
                elif (masks is not None and masks[row]) or _carter.is_missing(value):
                    messages[row] = f"{label} is missing"
                else:
                    try:
                        column[row] = float(value)
                    except OverflowError:
                        messages[row] = f"{label} is too large for a number: {_shown(value)}"
                    except Exception:  # noqa: BLE001
                        messages[row] = f"{label} is not a number: {_shown(value)}"
    if column.ndim == 0:
        raise TypeError(f"{name} must be a sequence of numbers, not one number")
    if column.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional, not of shape {column.shape}")
    # NaN is how pandas and NumPy write a missing value.
    for row in np.flatnonzero(np.isnan(column)).tolist():
        messages.setdefault(row, f"{label} is missing")
    return column, messages


def to_carter_many(
    latitudes: Union[Sequence[float], Sequence[str], "np.ndarray", Any],
    longitudes: Union[Sequence[float], Sequence[str], "np.ndarray", Any],
    expanded: bool = False,
    decimal_comma: bool = False,
) -> CarterColumns:
    """Latitudes and longitudes to Carter texts, a whole column at once.

    ``latitudes`` and ``longitudes`` are sequences of the same length (lists, pandas Series,
    NumPy arrays) of numbers or of texts, which are read as :func:`parse_angle` reads them
    (``decimal_comma`` as there). Gives ``(texts, errors)``: two lists with, for each row, the
    Carter text or None, and the message of a row that failed or None. Never raises for a bad
    row; a missing value (None, NaN, an empty text) is one, "Latitude is missing".

    >>> texts, errors = carter.to_carter_many([37.51, 40.0], [-85.03, -85.0])
    >>> texts
    ['2427FNL0967FWL22 M54', None]
    >>> errors
    [None, 'Latitude  40.000000 is outside of Kentucky']
    >>> carter.to_carter_many(["37 30 36", "37,51", None], ["85°1′48″W", "-85,03", "-85"])
    CarterColumns(texts=['2427FNL0967FWL22 M54', None, None], errors=[None, 'Bad input for latitude, "37,51": a decimal comma, or 37°51\\'? write 37.51 or 37 51', 'Latitude is missing'])
    """
    latitude_column, latitude_messages = _coordinate_column(latitudes, "latitudes", decimal_comma)
    longitude_column, longitude_messages = _coordinate_column(
        longitudes, "longitudes", decimal_comma
    )
    if latitude_column.ndim != 1 or longitude_column.ndim != 1:
        raise ValueError("latitudes and longitudes must be one-dimensional")
    if len(latitude_column) != len(longitude_column):
        raise ValueError(
            "latitudes and longitudes must have the same length, "
            f"not {len(latitude_column)} and {len(longitude_column)}"
        )
    texts, errors = _carter.to_carter_many(latitude_column, longitude_column, _form(expanded))
    for row, message in {**longitude_messages, **latitude_messages}.items():
        texts[row] = None
        errors[row] = message
    return CarterColumns(texts, errors)


#: The datums known by name, and the EPSG codes of their geographic CRSs.
_DATUMS = {"NAD27": "EPSG:4267", "NAD83": "EPSG:4269", "WGS84": "EPSG:4326"}


def to_geodataframe(
    frame: Any,
    column: str = "carter",
    datum: Any = "NAD27",
    layout: str = "auto",
    lenient: bool = False,
) -> Any:
    """A pandas DataFrame with a column of Carter texts to a GeoPandas GeoDataFrame of points.

    Every row is kept, in order: its point in ``datum`` (``"NAD27"``, the datum of the Carter
    grid, ``"NAD83"``, ``"WGS84"``, or any geographic CRS that pyproj takes, such as
    ``"EPSG:4269"``), columns ``latitude`` and ``longitude`` in that datum (added, or replaced
    where the frame has them), and ``error``: None, or the message of a row that failed, whose
    geometry is then missing (None). The shift between datums is PROJ's, through GeoPandas'
    ``to_crs``, as ``cs2cs`` makes it on the same machine. ``layout`` and ``lenient`` as for
    :func:`parse`. Needs GeoPandas and pyproj (Debian: python3-geopandas, python3-pyproj);
    raises ImportError saying so where they are missing, ValueError for a datum that is no
    geographic CRS.

    >>> import pandas as pd
    >>> wells = pd.DataFrame({"api": ["16-001-00001"], "carter": ["1200FNL 300FEL 10-C-23"]})
    >>> carter.to_geodataframe(wells, datum="NAD83").crs.to_epsg()  # doctest: +SKIP
    4269
    """
    try:
        import geopandas
        import pyproj
    except ImportError as missing:
        raise ImportError(
            "carter.to_geodataframe needs GeoPandas and pyproj, which are not installed "
            f"({missing}); install them with 'pip install geopandas' or, on Debian, "
            "'apt-get install python3-geopandas python3-pyproj'"
        ) from missing
    if column not in frame.columns:
        raise KeyError(f"no column {column!r} in the frame; its columns: {list(frame.columns)}")
    name = datum.upper() if isinstance(datum, str) else datum
    try:
        crs = pyproj.CRS.from_user_input(_DATUMS.get(name, datum))
    except pyproj.exceptions.CRSError as error:
        raise ValueError(f"datum {datum!r}: {error}") from None
    if not crs.is_geographic or len(crs.axis_info) != 2:
        raise ValueError(
            f"datum {datum!r} is no geographic 2D CRS of latitudes and longitudes "
            "(NAD27, NAD83, WGS84 or one such as EPSG:4269)"
        )
    latitudes, longitudes, errors = to_latlong_many(frame[column], layout=layout, lenient=lenient)
    good = np.array([error is None for error in errors], dtype=bool)
    points = geopandas.GeoSeries(
        geopandas.points_from_xy(longitudes, latitudes), index=frame.index, crs="EPSG:4267"
    )
    points[~good] = None
    if crs.to_epsg() != 4267:
        points = points.to_crs(crs)
    result = geopandas.GeoDataFrame(frame.copy(), geometry=points, crs=points.crs)
    result["latitude"] = np.where(good, points.y, np.nan)
    result["longitude"] = np.where(good, points.x, np.nan)
    result["error"] = errors
    return result
