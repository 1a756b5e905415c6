#!/usr/bin/env python3
"""The command line's csv and GeoJSON read back by Python's own csv and json modules,
to-carter's output fed to to-latlong across the whole grid, back within a foot, and the hint
given on a terminal.

Usage: read_back.py CARTER"""
import csv
import io
import json
import math
import subprocess
import sys

carter = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(arguments, data):
    return subprocess.run([carter] + arguments, input=data, capture_output=True)


# Fields a spreadsheet may hold: delimiters, quotes, line ends, spaces, non-ASCII text.
rows = [
    ["W1", "1200FNL 300FEL 10-C-23", 'a "quoted", note'],
    ["W2", "0450FSL1200FWL05 C34", "two\r\nlines\nand\rthree"],
    ["W3", "1200FNL 300FNL 10-C-23", "  spaces  "],
    ["W4", "10-c-23 1200fnl 300fel", "Caf\u00e9 \u2013 \U0001F6E2"],
    ["W5", "", ""],
]
source = io.StringIO()
csv.writer(source, lineterminator="\r\n").writerows([["id", "carter", "note"]] + rows)
data = source.getvalue().encode("utf-8")

ran = run(["to-latlong", "--from", "csv", "--to", "csv"], data)
check(ran.returncode == 1, "csv: exit status %d, not 1" % ran.returncode)
read = list(csv.reader(io.StringIO(ran.stdout.decode("utf-8"), newline="")))
check(read[0] == ["id", "carter", "note", "latitude", "longitude", "error"], "csv header %r" % read[0])
check(len(read) == len(rows) + 1, "csv: %d records for %d" % (len(read) - 1, len(rows)))
for row, out in zip(rows, read[1:]):
    check(out[:3] == row, "csv: columns changed: %r -> %r" % (row, out[:3]))
    converted = out[5] == ""
    check(converted == (row[0] in ("W1", "W2", "W4")), "csv: %s converted=%s" % (row[0], converted))
    if converted:
        check(36.5 <= float(out[3]) <= 39.2 and -89.6 <= float(out[4]) <= -81.9, "csv: %r" % out)
    else:
        check(out[3] == "" and out[4] == "", "csv: a failed record has a result: %r" % out)
check(read[1][3:5] == ["36.730037", "-87.584357"], "csv: W1 gives %r" % read[1][3:5])

ran = run(["to-latlong", "--from", "csv", "--to", "geojson", "--id", "id"], data)
document = json.loads(ran.stdout.decode("utf-8"))
check(document["type"] == "FeatureCollection", "geojson: no FeatureCollection")
check(document["crs"]["properties"]["name"] == "urn:ogc:def:crs:EPSG::4267", "geojson: crs")
features = document["features"]
check(len(features) == len(rows), "geojson: %d features for %d" % (len(features), len(rows)))
for row, feature in zip(rows, features):
    properties = feature["properties"]
    # An empty cell is null.
    check([properties["id"], properties["carter"], properties["note"]] == [cell or None for cell in row],
          "geojson: properties %r for %r" % (properties, row))
    if row[0] in ("W1", "W2", "W4"):
        check(properties["error"] is None, "geojson: %s has an error" % row[0])
        longitude, latitude = feature["geometry"]["coordinates"]
        check(-89.6 <= longitude <= -81.9 and 36.5 <= latitude <= 39.2, "geojson: %r" % feature)
        check([properties["latitude"], properties["longitude"]] == [latitude, longitude],
              "geojson: numbers %r" % feature)
    else:
        check(feature["geometry"] is None and isinstance(properties["error"], str),
              "geojson: failed %s: %r" % (row[0], feature))
check(features[0]["geometry"]["coordinates"] == [-87.584357, 36.730037], "geojson: W1")

# Bytes that are no UTF-8 still give valid UTF-8 JSON.
ran = run(["to-carter", "--from", "csv", "--to", "geojson"],
          b"lat,lon,name\n37.51,-85.03,\xff\xfe\xc0\xaf\xed\xa0\x80\n")
document = json.loads(ran.stdout.decode("utf-8", errors="strict"))
check(document["features"][0]["properties"]["carter"] == "2427FNL0967FWL22 M54", "geojson bytes")

# Across the grid: points on and inside every 1-minute section, to Carter and back.
points = []
for row in range(2190, 2350):          # minutes of latitude, 36 30 to 39 10 north
    for column in range(4916, 5375):   # minutes of longitude, 81 56 to 89 35 west
        for north, west in ((0.0, 0.0), (0.5, 0.5), (0.2317, 0.8841), (0.9999, 0.0001)):
            points.append((round((row + north) / 60, 6), -round((column + west) / 60, 6)))
lines = "".join("%.6f,%.6f\n" % point for point in points).encode()
to_carter = run(["to-carter", "--from", "csv", "--to", "csv"], b"lat,lon\n" + lines)
back = run(["to-latlong", "--from", "csv", "--to", "csv", "--keep-columns"], to_carter.stdout)
records = list(csv.reader(io.StringIO(back.stdout.decode(), newline="")))[1:]
check(len(records) == len(points), "grid: %d records for %d points" % (len(records), len(points)))
converted = 0
worst = 0.0
for point, record in zip(points, records):
    latitude, longitude, carter_text, error_to_carter = record[0], record[1], record[2], record[3]
    if error_to_carter:
        check(carter_text == "" and record[6] != "", "grid: %r" % record)
        continue
    converted += 1
    check(record[6] == "", "grid: %s does not read back: %s" % (carter_text, record[6]))
    if record[6]:
        continue
    # Feet along each axis, with the largest feet per minute of the grid's tables.
    north = abs(float(record[4]) - point[0]) * 60 * 6071.26
    east = abs(float(record[5]) - point[1]) * 60 * 4930.31
    distance = math.hypot(north, east)
    worst = max(worst, distance)
    check(distance <= 1.0, "grid: %r comes back %.3f feet away" % (point, distance))
check(converted > 150000, "grid: only %d points converted" % converted)

# Typed at a terminal: one line on standard error says what is read and how to end, once; read
# from a pipe, nothing is said.
import os
import pty

primary, secondary = pty.openpty()
typed = subprocess.Popen([carter, "to-latlong"], stdin=secondary, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
os.close(secondary)
os.write(primary, b"1200FNL 300FEL 10-C-23\n\x04")
out, err = typed.communicate(timeout=10)
os.close(primary)
check(out == b"36.730037 -87.584357\n", "terminal: %r" % out)
check(err.count(b"\n") == 1 and b"Ctrl-D ends" in err, "terminal hint: %r" % err)
check(run(["to-latlong"], b"1200FNL 300FEL 10-C-23\n").stderr == b"", "a pipe gets no hint")

for failure in failures[:20]:
    print("FAIL:", failure)
print("%d failures; grid: %d points, %d converted, worst %.3f feet" %
      (len(failures), len(points), converted, worst))
sys.exit(1 if failures else 0)
