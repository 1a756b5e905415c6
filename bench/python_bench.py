#!/usr/bin/env python3
"""Speed of the Python package's column forms, beside pyproj on the same machine.

Times carter.to_latlong_many on a list of N Carter texts and carter.to_carter_many on N points
(NumPy arrays), and, as the reference for what a Python user finds fast, pyproj's
Transformer.transform on the same N points (NAD27 geographic, EPSG:4267, to UTM zone 16N on
NAD27, EPSG:26716). The points are random in the state with a fixed seed; each figure is the
best of several runs.

    python3 bench/python_bench.py [--records 1000000] [--runs 5]

Run it with the Python that has carter installed (see the README, "Using carter from Python").
"""

import argparse
import time

import numpy as np

import carter


def best_time(runs, call):
    """The shortest wall-clock time of runs calls, in seconds."""
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def state_points(count, seed=20261222):
    """count random points that lie in the state, and their Carter texts."""
    rng = np.random.default_rng(seed)
    latitudes, longitudes, texts = [], [], []
    found = 0
    while found < count:
        lat = rng.uniform(36.5, 39.15, count)
        lon = rng.uniform(-89.55, -81.95, count)
        batch, _ = carter.to_carter_many(lat, lon)
        keep = np.array([text is not None for text in batch])
        latitudes.append(lat[keep])
        longitudes.append(lon[keep])
        texts += [text for text in batch if text is not None]
        found += int(keep.sum())
    return (np.concatenate(latitudes)[:count], np.concatenate(longitudes)[:count], texts[:count])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--records", type=int, default=1_000_000, help="records per run")
    parser.add_argument("--runs", type=int, default=5, help="runs of each, the best is taken")
    arguments = parser.parse_args()
    count, runs = arguments.records, arguments.runs

    latitudes, longitudes, texts = state_points(count)

    # Every row converts: a benchmark of failures would measure the messages.
    _, _, errors = carter.to_latlong_many(texts)
    assert errors.count(None) == count
    to_latlong = best_time(runs, lambda: carter.to_latlong_many(texts))
    to_carter = best_time(runs, lambda: carter.to_carter_many(latitudes, longitudes))

    try:
        import pyproj
    except ImportError:
        pyproj = None
    if pyproj is not None:
        transformer = pyproj.Transformer.from_crs("EPSG:4267", "EPSG:26716", always_xy=True)
        transformer.transform(longitudes[:10], latitudes[:10])  # the first call sets PROJ up
        reference = best_time(runs, lambda: transformer.transform(longitudes, latitudes))

    def rate(seconds):
        return count / seconds / 1e6

    print(f"records: {count:,}, best of {runs} runs, carter {carter.__version__}")
    print(f"{'call':<58} {'seconds':>8} {'million records/s':>18}")
    print(f"{'carter.to_latlong_many (list of str)':<58} {to_latlong:>8.3f} {rate(to_latlong):>18.2f}")
    print(f"{'carter.to_carter_many (NumPy arrays)':<58} {to_carter:>8.3f} {rate(to_carter):>18.2f}")
    if pyproj is None:
        print("pyproj is not installed: no reference figure")
        return
    label = f"pyproj {pyproj.__version__} Transformer.transform (EPSG:4267 -> 26716)"
    print(f"{label:<58} {reference:>8.3f} {rate(reference):>18.2f}")
    print(f"ratio of records per second, to_latlong_many / pyproj: {reference / to_latlong:.2f}")
    print(f"ratio of records per second, to_carter_many / pyproj:  {reference / to_carter:.2f}")


if __name__ == "__main__":
    main()
