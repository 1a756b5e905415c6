#!/usr/bin/env python3
"""Well lists as spreadsheets export them (tests/fixtures/exports) through the built program: every
output read back by Python's csv and json modules, by pandas and, where it is installed, by
GDAL's ogrinfo. The expected results come from the conversion rules' worked examples.

Usage: exports.py CARTER FIXTURES"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile

import pandas

carter, fixtures = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
work = tempfile.mkdtemp(prefix="carter-exports-")
failures = []

C23 = ("36.730037", "-87.584357")  # 1200FNL 300FEL 10-C-23
C34 = ("36.734569", "-86.745906")  # 0450FSL1200FWL05 C34
M54 = "2427FNL0967FWL22 M54"  # 37.51 -85.03
MISSING_EW = "Error: east or west footages missing"


def check(condition, what):
    if not condition:
        failures.append(what)


def run(arguments):
    return subprocess.run([carter] + arguments, capture_output=True, cwd=work)


def fixture(name):
    return os.path.join(fixtures, name)


def read_csv(path, delimiter=","):
    """The rows as csv reads them, after the UTF-8 check, and the frame pandas reads."""
    data = open(path, "rb").read()
    text = data.decode("utf-8")  # raises on anything that is no UTF-8
    rows = list(csv.reader(io.StringIO(text.removeprefix("\ufeff"), newline=""), delimiter=delimiter))
    frame = pandas.read_csv(path, sep=delimiter, encoding="utf-8-sig", dtype=str,
                            keep_default_na=False)
    check(list(frame.columns) == rows[0], "%s: pandas reads the header %r" % (path, list(frame.columns)))
    check(len(frame) == len(rows) - 1, "%s: pandas reads %d rows of %d" % (path, len(frame), len(rows) - 1))
    return data, rows, frame


def read_geojson(path, features):
    document = json.loads(open(path, "rb").read().decode("utf-8"))
    check(len(document["features"]) == features, "%s: %d features" % (path, len(document["features"])))
    if shutil.which("ogrinfo"):
        ran = subprocess.run(["ogrinfo", "-ro", "-so", "-al", path], capture_output=True, text=True)
        check(ran.returncode == 0 and ("Feature Count: %d" % features) in ran.stdout,
              "%s: ogrinfo says %s%s" % (path, ran.stdout[-300:], ran.stderr[-300:]))
    return document


# (what, arguments, exit status, a check of the run)
def windows_1252(ran):
    _, rows, frame = read_csv(os.path.join(work, "1252.csv"))
    check(list(frame["Operator"]) == ["Müller Öl", "Peña Energy", "José & Söhne"], "1252: %r" % list(frame["Operator"]))
    check([tuple(row[3:5]) for row in rows[1:]] == [C23, C34, ("", "")], "1252: %r" % rows)
    check(rows[3][5] == MISSING_EW, "1252: %r" % rows[3])
    document = read_geojson(os.path.join(work, "1252.geojson"), 3)
    check(document["features"][0]["properties"]["Operator"] == "Müller Öl", "1252 geojson")


def windows_1252_unsaid(ran):
    check(b"wells-windows-1252.csv:2: the input is not UTF-8" in ran.stderr, "1252 warning: %r" % ran.stderr)
    check(ran.stderr.count(b"warning") == 1, "1252: one warning: %r" % ran.stderr)


def excel_utf8(ran):
    data, rows, frame = read_csv(os.path.join(work, "excel.csv"))
    check(data.startswith(b"\xef\xbb\xbfAPI,") and data.count(b"\r\n") == len(rows), "excel: mark, CR LF")
    check(rows[0] == ["API", "Operator", "Carter Location", "Carter", "latitude", "longitude", "error"], "excel %r" % rows[0])
    check([tuple(row[4:6]) for row in rows[1:3]] == [C23, C34], "excel: %r" % rows)
    check(rows[3][6] == "Carter text is missing", "excel: %r" % rows[3])
    check(rows[4:] == [[""] * 7] * 2, "excel: empty rows %r" % rows[4:])
    check(list(frame["error"]) == ["", "", "Carter text is missing", "", ""], "excel pandas %r" % list(frame["error"]))


def excel_again(ran):
    # carter run on its own output: the added columns replaced, said once.
    _, rows, frame = read_csv(os.path.join(work, "again.csv"))
    check(rows[0] == ["API", "Operator", "Carter Location", "Carter", "latitude", "longitude", "error"], "again %r" % rows[0])
    check(ran.stderr.count(b"hold the new values") == 1, "again: %r" % ran.stderr)
    check(list(frame["latitude"])[:2] == [C23[0], C34[0]], "again: %r" % list(frame["latitude"]))


def excel_again_geopackage(ran):
    # The same rule in a GeoPackage: one field of each name, the new values in place.
    if not shutil.which("ogrinfo"):
        return
    info = subprocess.run(["ogrinfo", "-ro", "-al", os.path.join(work, "again.gpkg")],
                          capture_output=True, text=True).stdout
    fields = [line.split(":")[0] for line in info.splitlines()
              if line.endswith(("String (0.0)", "Real (0.0)"))]
    check(fields == ["API", "Operator", "Carter Location", "Carter", "latitude", "longitude", "error"],
          "again gpkg fields %r" % fields)
    check("latitude (Real) = 36.730037" in info, "again gpkg: %s" % info[-400:])


def european(ran):
    _, rows, frame = read_csv(os.path.join(work, "european.csv"), ";")
    check(list(frame["carter"]) == [M54, "0000FSL0000FEL21 M54"], "european: %r" % rows)
    check(list(frame["lat"]) == ["37,51", "37,5"], "european: the input's fields as they were")


def european_unsaid(ran):
    check(b'"37,51": a decimal comma, or 37\xc2\xb051\'? write 37.51 or 37 51' in ran.stderr, "comma: %r" % ran.stderr)


def mixed(ran):
    check(ran.stdout.decode().split("\n") == [" ".join(C23)] * 2 + [" ".join(C34)] * 2 + [""], "mixed: %r" % ran.stdout)


def dms(ran):
    document = read_geojson(os.path.join(work, "dms.geojson"), 5)
    check([feature["properties"]["carter"] for feature in document["features"]] == [M54] * 5, "dms: %r" % document)


cases = [
    ("windows-1252", ["to-latlong", "--encoding", "cp1252", "-i", fixture("wells-windows-1252.csv"), "-o", "1252.csv"], 1, None),
    ("windows-1252 geojson", ["to-latlong", "--encoding", "cp1252", "-i", fixture("wells-windows-1252.csv"), "-o", "1252.geojson"], 1, windows_1252),
    ("windows-1252 unsaid", ["to-latlong", "-i", fixture("wells-windows-1252.csv"), "-o", "unsaid.csv"], 1, windows_1252_unsaid),
    ("excel utf-8", ["to-latlong", "-i", fixture("wells-excel-utf8.csv"), "-o", "excel.csv"], 1, excel_utf8),
    ("excel again", ["to-latlong", "-i", "excel.csv", "-o", "again.csv"], 1, excel_again),
    ("excel again gpkg", ["to-latlong", "-i", "excel.csv", "-o", "again.gpkg"], 1, excel_again_geopackage),
    ("european", ["to-carter", "--delimiter", ";", "--decimal-comma", "-i", fixture("points-european.csv"), "-o", "european.csv"], 0, european),
    ("european unsaid", ["to-carter", "--delimiter", ";", "-i", fixture("points-european.csv")], 1, european_unsaid),
    ("mixed layouts", ["to-latlong", "-i", fixture("wells-mixed-layouts.txt")], 0, mixed),
    ("degrees as typed", ["to-carter", "-i", fixture("points-dms.tsv"), "-o", "dms.geojson"], 0, dms),
]
for what, arguments, status, verify in cases:
    ran = run(arguments)
    check(ran.returncode == status, "%s: exit status %d, not %d: %r" % (what, ran.returncode, status, ran.stderr))
    try:
        if verify:
            verify(ran)
    except Exception as error:  # a file that cannot be read back fails the case, not the script
        failures.append("%s: %r" % (what, error))

shutil.rmtree(work)
for failure in failures:
    print("FAIL:", failure)
print("%d passed, %d failed" % (len(cases) - len({f.split(":")[0] for f in failures}), len(failures)))
sys.exit(1 if failures else 0)
