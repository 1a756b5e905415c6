#!/usr/bin/env bash
# Whole-run benchmark: carter converting a file of records, side by side with the floor, the cost
# of copying the bytes.
#
# For each direction (Carter text to latitude/longitude, and back) it generates a reproducible
# file of 1,000,000 records of random locations in the state (fixed seed) and its first 10,000
# and 100,000 records; runs the release build of carter through the setup dialogue with piped
# answers, file input and an output file, the screen sent to /dev/null; and in the same run times
# the floor: cat reading the input file, plus writing a file of the size of carter's output file.
# Each is run several times, alternately, and the fastest time of each is kept.
#
# Prints records per second, the ratio of carter's time to the floor's, carter's peak resident
# memory, and a checksum of each output file (to compare the output before and after a change).
#
# Usage: bench/whole_run.sh [--no-build]
# Environment: CARTER_BENCH_RUNS (default 5) runs of each; CARTER_BENCH_DATA (default
# build/bench/whole_run) holds the record and output files; CARTER_BENCH_SEED (default 20261222);
# CARTER_BENCH_PROGRAM (default build/bench/carter, the release build) the program measured.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
runs=${CARTER_BENCH_RUNS:-5}
data=${CARTER_BENCH_DATA:-$build/whole_run}
seed=${CARTER_BENCH_SEED:-20261222}
sizes=(10000 100000 1000000)
maxRecords=1000000
# Targets: carter's time at most this many times the floor's; peak memory below this, in KiB.
ratioTarget=3
memoryTargetKiB=16384

if [[ ${1:-} != --no-build ]]; then
  (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
fi
carter=${CARTER_BENCH_PROGRAM:-$build/carter}
makeRecords=$build/bench/carter_make_records
timeTool=/usr/bin/time
if [[ ! -x $timeTool ]]; then
  echo "whole_run.sh: $timeTool is missing (Debian package: time)" >&2
  exit 1
fi
mkdir -p "$data"

# Microseconds since the epoch, without starting a process.
Now() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# The record files: "IIIIIIII CARTERTEXT" and "IIIIIIII LATITUDE  LONGITUDE", one a line.
for kind in carter latlong; do
  full=$data/$kind-$maxRecords.txt
  stamp=$data/$kind-$maxRecords.seed
  if [[ ! -f $full || ! -f $stamp || $(cat "$stamp") != "$seed" ]]; then
    "$makeRecords" "$kind" "$maxRecords" "$seed" "$full"
    echo "$seed" >"$stamp"
    for size in "${sizes[@]}"; do
      [[ $size == "$maxRecords" ]] || head -n "$size" "$full" >"$data/$kind-$size.txt"
    done
  fi
done

# The piped answers of a file run. Carter direction: record length 29, identifier 8 at 0, Carter
# text 20 at 9. Latitude/longitude direction (normal form): record length 31, identifier 8 at 0,
# latitude 10 at 9, longitude 11 at 20. No pause on errors; the output file is new every run.
Answers() {
  local kind=$1 input=$2 output=$3
  if [[ $kind == carter ]]; then
    printf ' nn%s\nn29\n8\n0\n20\n9\ny%s\n' "$input" "$output"
  else
    printf ' ynn%s\nn31\n8\n0\n10\n9\n11\n20\ny%s\n' "$input" "$output"
  fi
}

printf 'carter whole run, %s cores, best of %s runs\n' "$(nproc)" "$runs"
printf '%-9s %9s %10s %10s %12s %7s %9s  %s\n' direction records carter_ms floor_ms records/s \
  ratio peak_KiB output_sha256
failed=0
for kind in carter latlong; do
  for size in "${sizes[@]}"; do
    input=$data/$kind-$size.txt
    output=$data/$kind-$size.out
    floorOutput=$data/$kind-$size.floor
    answers=$data/$kind-$size.answers
    Answers "$kind" "$input" "$output" >"$answers"
    best=""
    bestFloor=""
    peak=0
    for ((run = 0; run < runs; ++run)); do
      rm -f "$output" "$floorOutput"
      start=$(Now)
      "$timeTool" -f %M -o "$data/peak" "$carter" <"$answers" >/dev/null
      end=$(Now)
      elapsed=$((end - start))
      [[ -z $best || $elapsed -lt $best ]] && best=$elapsed
      kib=$(tail -n 1 "$data/peak")
      ((kib > peak)) && peak=$kib
      outputSize=$(stat -c %s "$output")

      start=$(Now)
      cat "$input" >/dev/null
      head -c "$outputSize" /dev/zero >"$floorOutput"
      end=$(Now)
      elapsed=$((end - start))
      [[ -z $bestFloor || $elapsed -lt $bestFloor ]] && bestFloor=$elapsed
    done
    rm -f "$floorOutput"
    lines=$(wc -l <"$output")
    if ((lines != size)); then
      echo "whole_run.sh: $output has $lines result lines, not $size" >&2
      failed=1
    fi
    sum=$(sha256sum "$output" | cut -c1-16)
    awk -v k="$kind" -v n="$size" -v c="$best" -v f="$bestFloor" -v m="$peak" -v s="$sum" \
      'BEGIN { printf "%-9s %9d %10.1f %10.1f %12.0f %7.2f %9d  %s\n",
               k, n, c / 1000, f / 1000, n / (c / 1e6), c / f, m, s }'
    if awk -v c="$best" -v f="$bestFloor" -v r="$ratioTarget" 'BEGIN { exit !(c > r * f) }'; then
      echo "  target missed: carter took more than $ratioTarget times the floor"
      failed=1
    fi
    if ((peak >= memoryTargetKiB)); then
      echo "  target missed: peak memory $peak KiB is not below $memoryTargetKiB KiB"
      failed=1
    fi
  done
done
exit "$failed"
