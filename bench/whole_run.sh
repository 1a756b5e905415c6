#!/usr/bin/env bash
# Whole-run benchmark: carter converting a file of records, side by side with the floor, the cost
# of copying the same bytes, and with two general geodesy tools doing comparable work.
#
# For each direction (Carter text to latitude/longitude, and back) it generates a reproducible
# file of 1,000,000 records of random locations in the state (fixed seed) and its first 10,000
# and 100,000 records, and runs the release build of carter on each: the dialogue's file run
# (piped answers, file input, an output file, the screen sent to /dev/null). The floor is cat
# reading the input file to /dev/null plus cat writing a copy of carter's output file into a new
# file. Carter and the floor are run alternately, several times, and the fastest time of each is
# kept. When they are installed, PROJ's cs2cs (NAD27 geographic to UTM zone 16N) and
# GeographicLib's GeoConvert (to MGRS) convert the same points, and carter's records per second
# are set against theirs.
#
# Prints records per second, the ratio of carter's time to the floor's, carter's own work per
# record (its time beyond the floor's: the kernel's copying of the same bytes is in both), its
# peak resident memory and a checksum of each output file. Given a reference build (another
# carter, such as the previous main's release build), it runs that too, alternately with carter on
# the same files, and prints its time and how much carter's time grows over it.
#
# Exits non-zero when a bound is missed: at any size carter's peak memory reaches 16 MiB, or, with
# a reference build, at 1,000,000 records (smaller files mostly time the start of the processes)
# carter takes more than 15 % longer than the reference. A figure over the budget is measured
# again (CARTER_BENCH_RETRIES more rounds, 2 by default) before it counts, so that a busy moment
# of a shared machine does not fail the run.
#
# Usage: bench/whole_run.sh [--no-build]
# Environment: CARTER_BENCH_RUNS (default 5) runs of each; CARTER_BENCH_PEER_RUNS (default 3)
# runs of each peer; CARTER_BENCH_DATA (default build/bench/whole_run) holds the record and
# output files; CARTER_BENCH_SEED (default 20261222); CARTER_BENCH_PROGRAM (default
# build/bench/carter, the release build) the program measured; CARTER_BENCH_REFERENCE (default
# none) the reference build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
runs=${CARTER_BENCH_RUNS:-5}
peerRuns=${CARTER_BENCH_PEER_RUNS:-3}
retries=${CARTER_BENCH_RETRIES:-2}
data=${CARTER_BENCH_DATA:-$build/whole_run}
seed=${CARTER_BENCH_SEED:-20261222}
# Bounds: carter's time at most this many percent above the reference build's, for files of
# budgetRecords records; peak memory below this, in KiB, for every file.
budgetPercent=15
budgetRecords=1000000
memoryTargetKiB=16384

if [[ ${1:-} != --no-build ]]; then
  (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
fi
carter=${CARTER_BENCH_PROGRAM:-$build/carter}
reference=${CARTER_BENCH_REFERENCE:-}
timeTool=/usr/bin/time
if [[ ! -x $timeTool ]]; then
  echo "whole_run.sh: $timeTool is missing (Debian package: time)" >&2
  exit 1
fi
# shellcheck source=records.sh
source "$root/bench/records.sh"
MakeRecordFiles

# Microseconds since the epoch, without starting a process.
Now() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# The best times of the current case, in microseconds, and carter's peak memory in KiB.
best=""
bestReference=""
bestFloor=""
peak=0

# One round: the reference build when there is one, carter, then the floor on carter's output
# file. $1 is the input file, $2 the output file, $3 and $4 the standard input and output, the
# rest the arguments.
Round() {
  local input=$1 output=$2 in=$3 out=$4 start end elapsed kib
  shift 4
  if [[ -n $reference ]]; then
    rm -f "$output"
    start=$(Now)
    "$reference" "$@" <"$in" >"$out"
    end=$(Now)
    elapsed=$((end - start))
    [[ -z $bestReference || $elapsed -lt $bestReference ]] && bestReference=$elapsed
  fi
  rm -f "$output" "$output.floor"
  start=$(Now)
  "$timeTool" -f %M -o "$data/peak" "$carter" "$@" <"$in" >"$out"
  end=$(Now)
  elapsed=$((end - start))
  [[ -z $best || $elapsed -lt $best ]] && best=$elapsed
  kib=$(tail -n 1 "$data/peak")
  ((kib > peak)) && peak=$kib

  start=$(Now)
  cat "$input" >/dev/null
  cat "$output" >"$output.floor"
  end=$(Now)
  elapsed=$((end - start))
  [[ -z $bestFloor || $elapsed -lt $bestFloor ]] && bestFloor=$elapsed
  rm -f "$output.floor"
}

OverBudget() {
  [[ -n $reference ]] &&
    awk -v c="$best" -v r="$bestReference" -v b="$budgetPercent" 'BEGIN { exit !(c > r * (1 + b / 100)) }'
}

# Records per second of the latitude/longitude direction's dialogue run, by size: what the
# peers are set against.
declare -A latLongRate
# Lines of an output file in front of its records (a csv header).
headerLines=0

failed=0
# Measures one case and prints its line. $1 label, $2 records, then the arguments of Round.
Measure() {
  local label=$1 size=$2 input=$3 output=$4 run
  shift 2
  best=""
  bestReference=""
  bestFloor=""
  peak=0
  for ((run = 0; run < runs; ++run)); do Round "$@"; done
  if ((size == budgetRecords)); then
    for ((run = 0; run < retries * runs && $(OverBudget && echo 1 || echo 0); ++run)); do
      Round "$@"
    done
  fi
  local lines sum
  lines=$(wc -l <"$output")
  if ((lines != size + headerLines)); then
    echo "whole_run.sh: $output has $lines lines, not $((size + headerLines))" >&2
    failed=1
  fi
  sum=$(sha256sum "$output" | cut -c1-16)
  awk -v k="$label" -v n="$size" -v c="$best" -v r="${bestReference:-0}" -v f="$bestFloor" \
    -v m="$peak" -v s="$sum" \
    'BEGIN { ref = r > 0 ? sprintf("%10.1f %+6.1f%%", r / 1000, (c / r - 1) * 100) : sprintf("%10s %7s", "-", "-")
             printf "%-20s %9d %10.1f %s %10.1f %12.0f %7.2f %7.1f %9d  %s\n",
             k, n, c / 1000, ref, f / 1000, n / (c / 1e6), c / f, (c - f) * 1000 / n, m, s }'
  if ((size == budgetRecords)) && OverBudget; then
    echo "  bound missed: carter took more than $budgetPercent % longer than the reference"
    failed=1
  fi
  if ((peak >= memoryTargetKiB)); then
    echo "  bound missed: peak memory $peak KiB is not below $memoryTargetKiB KiB"
    failed=1
  fi
  lastRate=$(awk -v n="$size" -v c="$best" 'BEGIN { printf "%.0f", n / (c / 1e6) }')
}

printf 'carter whole run, %s cores, best of %s runs\n' "$(nproc)" "$runs"
printf '%-20s %9s %10s %10s %7s %10s %12s %7s %7s %9s  %s\n' case records carter_ms reference_ms \
  growth floor_ms records/s ratio own_ns peak_KiB output_sha256
for kind in carter latlong; do
  for size in "${sizes[@]}"; do
    input=$data/$kind-$size.txt
    output=$data/$kind-$size.out
    answers=$data/$kind-$size.answers
    Answers "$kind" "$input" "$output" >"$answers"
    # The dialogue's file run: the answers on standard input, the screen to /dev/null.
    Measure "dialogue $kind" "$size" "$input" "$output" "$answers" /dev/null
    [[ $kind == latlong ]] && latLongRate[$size]=$lastRate
  done
done

# The command-line filter, when the build has it: Carter texts or latitudes and longitudes one a
# line, or csv with a header, from standard input to standard output.
if "$carter" to-latlong --help >/dev/null 2>&1; then
  MakeFilterFiles
  for kind in carter latlong; do
    for format in lines csv; do
      headerLines=0
      [[ $format == csv ]] && headerLines=1
      for size in "${sizes[@]}"; do
        input=$data/$kind-$size.$format
        output=$data/$kind-$size.filter-$format.out
        # shellcheck disable=SC2046
        Measure "filter $kind $format" "$size" "$input" "$output" "$input" "$output" \
          $(FilterArguments "$kind" "$format")
      done
    done
  done
  headerLines=0
else
  echo "filter: not in this build (carter to-latlong, carter to-carter)"
fi

# The peers, on the same points as the latitude/longitude files: "LATITUDE LONGITUDE" a line.
peers=()
command -v cs2cs >/dev/null && peers+=(cs2cs)
command -v GeoConvert >/dev/null && peers+=(GeoConvert)
if ((${#peers[@]} == 0 || peerRuns == 0)); then
  ((peerRuns == 0)) || echo "peers: none installed (Debian packages proj-bin, geographiclib-tools)"
  exit "$failed"
fi
Peer() {
  case $1 in
    cs2cs) cs2cs EPSG:4267 EPSG:26716 ;;  # NAD27 latitude/longitude to NAD27 / UTM zone 16N
    GeoConvert) GeoConvert -m ;;          # WGS84 latitude/longitude to MGRS
  esac
}
printf '\npeers, latitude/longitude to grid references, best of %s runs\n' "$peerRuns"
printf '%-20s %9s %10s %12s %s\n' peer records peer_ms records/s "carter latlong faster by"
for size in "${sizes[@]}"; do
  MakeFilterFiles
  points=$data/latlong-$size.lines
  for peer in "${peers[@]}"; do
    peerBest=""
    for ((run = 0; run < peerRuns; ++run)); do
      start=$(Now)
      Peer "$peer" <"$points" >"$data/peer.out"
      end=$(Now)
      elapsed=$((end - start))
      [[ -z $peerBest || $elapsed -lt $peerBest ]] && peerBest=$elapsed
    done
    lines=$(wc -l <"$data/peer.out")
    ((lines == size)) || echo "whole_run.sh: $peer wrote $lines lines, not $size" >&2
    awk -v k="$peer" -v n="$size" -v p="$peerBest" -v r="${latLongRate[$size]}" \
      'BEGIN { printf "%-20s %9d %10.1f %12.0f %7.1f x\n", k, n, p / 1000, n / (p / 1e6),
               r / (n / (p / 1e6)) }'
  done
done
rm -f "$data/peer.out"
exit "$failed"
