# Well lists as spreadsheets export them (tests/fixtures/exports of the checkout), read by pandas as
# a user would and converted by the column forms: the same results as the command line gives.
from pathlib import Path

import pandas as pd
import pytest

import carter

FIXTURES = Path(__file__).resolve().parents[2] / "tests" / "fixtures" / "exports"
C23 = (36.730037, -87.584357)  # 1200FNL 300FEL 10-C-23
C34 = (36.734569, -86.745906)  # 0450FSL1200FWL05 C34
M54 = "2427FNL0967FWL22 M54"  # 37.51 -85.03


def rounded(columns):
    return [(round(lat, 6), round(lon, 6)) if error is None else error
            for lat, lon, error in zip(*columns)]


@pytest.mark.parametrize(
    "name, read, column, expected",
    [
        ("wells-windows-1252.csv", {"encoding": "cp1252"}, "Carter",
         [C23, C34, "Error: east or west footages missing"]),
        # A no-break space inside a text; an empty cell; Excel's empty rows at the end.
        ("wells-excel-utf8.csv", {"encoding": "utf-8-sig"}, "Carter",
         [C23, C34, "Carter text is missing", "Carter text is missing", "Carter text is missing"]),
    ],
)
def test_carter_columns_of_exports(name, read, column, expected):
    frame = pd.read_csv(FIXTURES / name, **read)
    assert rounded(carter.to_latlong_many(frame[column])) == expected


def test_texts_of_mixed_layouts():
    texts = (FIXTURES / "wells-mixed-layouts.txt").read_text().splitlines()
    assert rounded(carter.to_latlong_many(texts)) == [C23, C23, C34, C34]


@pytest.mark.parametrize(
    "name, read, options, expected",
    [
        ("points-dms.tsv", {"sep": "\t"}, {}, [M54] * 5),
        # Read as text, the decimal commas are the option's to read.
        ("points-european.csv", {"sep": ";", "dtype": str}, {"decimal_comma": True},
         [M54, "0000FSL0000FEL21 M54"]),
        ("points-european.csv", {"sep": ";", "dtype": str}, {},
         ['Bad input for latitude, "37,51": a decimal comma, or 37\u00b051\'? write 37.51 or 37 51',
          'Bad input for latitude, "37,5": a decimal comma, or 37\u00b05\'? write 37.5 or 37 5']),
        # pandas reading the decimal commas itself gives numbers.
        ("points-european.csv", {"sep": ";", "decimal": ","}, {}, [M54, "0000FSL0000FEL21 M54"]),
    ],
)
def test_latitude_and_longitude_columns_of_exports(name, read, options, expected):
    frame = pd.read_csv(FIXTURES / name, **read)
    latitude = "latitude" if "latitude" in frame else "lat"
    longitude = "longitude" if "longitude" in frame else "lon"
    texts, errors = carter.to_carter_many(frame[latitude], frame[longitude], **options)
    assert [text if error is None else error for text, error in zip(texts, errors)] == expected
