# The package gives the C++ engine's results bit for bit: a grid of points over the whole state
# and beyond its edges, their Carter texts, and random texts good and bad, compared with what
# tests/engine_dump.cpp (the engine's own sources) writes; and the round trip over the grid.
import math
import random

import numpy as np
import pytest

import carter

# Feet per minute are above 4670 everywhere, so half a foot is less than this many degrees.
HALF_A_FOOT = 0.5 / 4670 / 60


def grid_points():
    """Points 0.005 degrees of latitude by 0.01 of longitude apart over the state and a little
    beyond, and the crossings of whole minutes, where a point changes its section."""
    latitudes = 36.45 + 0.005 * np.arange(551)
    longitudes = -89.62 + 0.01 * np.arange(773)
    grid = np.array([(lat, lon) for lat in latitudes for lon in longitudes])
    minutes = np.array([(m / 60, -n / 60) for m in range(2186, 2352, 3) for n in range(4914, 5378, 2)])
    return np.concatenate([grid, minutes])


@pytest.fixture(scope="module")
def points():
    grid = grid_points()
    return grid[:, 0].copy(), grid[:, 1].copy()


@pytest.fixture(scope="module")
def engine_texts(points, engine_dump):
    latitudes, longitudes = points
    return engine_dump("points", [f"{lat.hex()} {lon.hex()}" for lat, lon in zip(latitudes, longitudes)])


def split(line):
    """An engine_dump line as (result, code, message)."""
    if line.startswith("!"):
        code, _, message = line[1:].partition(" ")
        return None, int(code), message
    return line, None, None


def test_to_carter_equals_the_engine_on_the_grid(points, engine_texts):
    latitudes, longitudes = points
    normal, normal_errors = carter.to_carter_many(latitudes, longitudes)
    expanded, expanded_errors = carter.to_carter_many(latitudes, longitudes, expanded=True)
    found = 0
    for row, line in enumerate(engine_texts):
        result, code, message = split(line)
        if result is None:
            assert (normal[row], normal_errors[row], expanded[row], expanded_errors[row]) == (
                None, message, None, message), row
        else:
            found += 1
            assert f"{normal[row]}|{expanded[row]}" == result, row
            assert normal_errors[row] is None and expanded_errors[row] is None
    assert found > 100_000  # most of the grid lies in the state
    # The single-value calls, on every 97th point.
    for row in range(0, len(engine_texts), 97):
        result, code, message = split(engine_texts[row])
        if result is None:
            with pytest.raises(carter.CarterError) as raised:
                carter.to_carter(latitudes[row], longitudes[row])
            assert (int(raised.value.code), raised.value.message) == (code, message)
        else:
            assert carter.to_carter(latitudes[row], longitudes[row], expanded=True) == result.split("|")[1]


def compare_texts(requests, engine_dump):
    """requests: (text, layout, lenient); each compared with the engine, column and single call."""
    layouts = {"auto": 0, "feet_first": 1, "section_first": 2}
    lines = engine_dump("texts", [f"{layouts[layout]} {int(lenient)} {text}" for text, layout, lenient in requests])
    for options in {(layout, lenient) for _, layout, lenient in requests}:
        rows = [row for row, request in enumerate(requests) if request[1:] == options]
        latitudes, longitudes, errors = carter.to_latlong_many(
            [requests[row][0] for row in rows], layout=options[0], lenient=options[1])
        for at, row in enumerate(rows):
            result, code, message = split(lines[row])
            if result is None:
                assert errors[at] == message, requests[row]
                assert math.isnan(latitudes[at]) and math.isnan(longitudes[at])
            else:
                assert errors[at] is None, requests[row]
                assert (latitudes[at], longitudes[at]) == tuple(map(float.fromhex, result.split())), requests[row]
                assert f"{latitudes[at].hex()} {longitudes[at].hex()}" == " ".join(
                    float.fromhex(h).hex() for h in result.split())
    for row in range(0, len(requests), 53):
        text, layout, lenient = requests[row]
        result, code, message = split(lines[row])
        if result is None:
            with pytest.raises(carter.CarterError) as raised:
                carter.to_latlong(text, layout=layout, lenient=lenient)
            assert (int(raised.value.code), raised.value.message) == (code, message)
        else:
            assert carter.to_latlong(text, layout=layout, lenient=lenient) == tuple(
                map(float.fromhex, result.split()))
    return lines


def test_to_latlong_equals_the_engine_on_the_texts_of_the_grid(points, engine_texts, engine_dump):
    texts = [line.split("|") for line in engine_texts if not line.startswith("!")]
    requests = [(normal, "auto", False) for normal, _ in texts]
    requests += [(expanded, "feet_first", False) for _, expanded in texts[::7]]
    lines = compare_texts(requests, engine_dump)
    assert not any(line.startswith("!") for line in lines)


def random_text(rng):
    """A Carter text, most of its pieces good and some changed: footages, lines, section, row,
    number, separators, case and layout drawn at random."""
    def pick(good, bad, bad_share=0.08):
        return rng.choice(bad) if rng.random() < bad_share else rng.choice(good)

    def footage():
        return str(pick([rng.randint(0, 3100), rng.randint(0, 6100)], [rng.randint(6000, 40000), 99999]))

    ns = footage() + pick(["FNL", "FSL", "fnl", "NORTH", "S", "N", " fsl"], ["FT", "FEL", "", "."])
    ew = footage() + pick(["FEL", "FWL", "few", "EAST", "W", "E", " FWL"], ["X", "FNL", "", "?"])
    pairs = [ns, ew] if rng.random() < 0.8 else [ew, ns]
    section = str(pick([rng.randint(1, 25)], [0, 26, 99999, ""]))
    letter = pick(list(carter.ROW_LETTERS) + ["c", "aa", "m"], ["HH", "", "1", "ABC"])
    number = str(pick([rng.randint(0, 91), rng.randint(20, 80)], [92, 99999, ""]))

    def between_sections():
        return pick(["", " ", "-", " - ", "- ,", "--"], ["\t-", "x"], 0.03)

    sections = section + between_sections() + letter + between_sections() + number
    feet = pairs[0] + pick(["", " ", " x ", ",", "x, ", "\t", " X "], [" - ", ", x"], 0.03) + pairs[1]
    text = feet + rng.choice([" ", "", ",", "\t"]) + sections if rng.random() < 0.7 else sections + " " + feet
    if rng.random() < 0.1:
        text = rng.choice(["", " ", "\t", ", "]) + text + rng.choice([" REMARK", "   ", "x", "-7", ","])
    if rng.random() < 0.03:
        cut = rng.randint(0, len(text))
        text = text[:cut] + rng.choice(["", ".", "?", "é"]) + text[cut + 1:]
    return text


def test_to_latlong_equals_the_engine_on_random_texts(engine_dump):
    rng = random.Random(20261222)
    requests = [
        (random_text(rng), rng.choice(["auto", "auto", "feet_first", "section_first"]), rng.random() < 0.3)
        for _ in range(60_000)
    ]
    lines = compare_texts(requests, engine_dump)
    good = sum(not line.startswith("!") for line in lines)
    assert 5_000 < good < len(lines) - 5_000  # both kinds, many of each


def test_round_trip_over_the_grid(points):
    latitudes, longitudes = points
    texts, errors = carter.to_carter_many(latitudes, longitudes)
    rows = [row for row, text in enumerate(texts) if text is not None]
    back_latitudes, back_longitudes, back_errors = carter.to_latlong_many([texts[row] for row in rows])
    assert back_errors == [None] * len(rows)
    # Each text is the point's location to the nearest foot.
    assert np.all(np.abs(back_latitudes - latitudes[rows]) <= HALF_A_FOOT)
    assert np.all(np.abs(back_longitudes - longitudes[rows]) <= HALF_A_FOOT)
    # Each text reads back to the location it was written from.
    for row in rows[::211]:
        assert carter.parse(texts[row]) == carter.to_location(latitudes[row], longitudes[row])
