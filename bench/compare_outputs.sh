#!/usr/bin/env bash
# Compares carter's output, byte for byte, with a reference build's on the whole-run
# benchmark's record files: the screen and the output file of every file run, in both
# directions (the latitude/longitude direction in both Carter forms), and of copies of the files
# with damaged records, which take the error paths (bad texts, bad fields, records cut short).
#
# Usage: bench/compare_outputs.sh REFERENCE [PROGRAM]
#   REFERENCE  the carter binary to compare with (for example the current main's release build,
#              kept outside the repository)
#   PROGRAM    the carter binary compared (default build/bench/carter, the release build)
# Environment: CARTER_BENCH_DATA, CARTER_BENCH_SEED as for whole_run.sh.
# Exit status 0 when every output is the same, 1 otherwise.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
data=${CARTER_BENCH_DATA:-$build/whole_run}
seed=${CARTER_BENCH_SEED:-20261222}
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: bench/compare_outputs.sh REFERENCE [PROGRAM]" >&2
  exit 2
fi
reference=$1
program=${2:-$build/carter}
# shellcheck source=records.sh
source "$root/bench/records.sh"
MakeRecordFiles
work=$data/compare
mkdir -p "$work"

# Damaged copies of the 100,000-record files: from the second record on (the first fixes the
# Carter text layout), every 97th record has one character replaced, every 1009th is cut short.
Damage() {
  awk 'BEGIN { split(" |X|-|9|\t|.|$|e|+|N|,|0", with, "|") }
       NR > 1 && NR % 1009 == 0 { print substr($0, 1, NR % 29); next }
       NR > 1 && NR % 97 == 0 {
         at = NR % length($0) + 1
         print substr($0, 1, at - 1) with[NR % 12 + 1] substr($0, at + 1); next }
       { print }' "$1" >"$2"
}
for kind in carter latlong; do
  [[ -f $work/$kind-damaged.txt ]] || Damage "$data/$kind-100000.txt" "$work/$kind-damaged.txt"
done

# Runs one binary on a file and keeps its screen, output file and exit status. The output file
# has the same name in every run, since the screen shows it. Spaces after the answers are the
# keys of the pauses after bad records.
RunOne() {
  local binary=$1 kind=$2 input=$3 form=$4 name=$5
  rm -f "$work/run.out"
  { Answers "$kind" "$input" "$work/run.out" "$form"; head -c 20000 /dev/zero | tr '\0' ' '; } \
    >"$work/run.answers"
  local status=0
  "$binary" <"$work/run.answers" >"$work/$name.screen" || status=$?
  echo "$status" >"$work/$name.status"
  mv "$work/run.out" "$work/$name.out"
}

different=0
# Sets the reference's files against the program's, each of the kinds named, and says which
# differ, or "same" with a checksum of the output.
Report() {
  local label=$1 what same=1
  shift
  for what in "$@"; do
    if ! cmp -s "$work/reference.$what" "$work/program.$what"; then
      echo "DIFFERENT $label: $what" >&2
      same=0
      different=1
    fi
  done
  ((same)) && printf 'same      %-30s %s\n' "$label" "$(sha256sum <"$work/program.out" | cut -c1-16)"
  return 0
}

Compare() {
  local kind=$1 input=$2 form=$3 label=$4
  RunOne "$reference" "$kind" "$input" "$form" reference
  RunOne "$program" "$kind" "$input" "$form" program
  Report "$label" out screen status
}

for size in "${sizes[@]}"; do
  Compare carter "$data/carter-$size.txt" normal "carter $size"
  Compare latlong "$data/latlong-$size.txt" normal "latlong $size"
  Compare latlong "$data/latlong-$size.txt" expanded "latlong $size expanded"
done
Compare carter "$work/carter-damaged.txt" normal "carter damaged"
Compare latlong "$work/latlong-damaged.txt" normal "latlong damaged"
Compare latlong "$work/latlong-damaged.txt" expanded "latlong damaged expanded"
# The command-line filter, when both builds have it: standard output, standard error and the
# exit status, on the filter's inputs made from the same files.
CompareFilter() {
  local input=$1 label=$2
  shift 2
  local name binary status
  for name in reference program; do
    binary=$reference
    [[ $name == program ]] && binary=$program
    status=0
    "$binary" "$@" <"$input" >"$work/$name.out" 2>"$work/$name.err" || status=$?
    echo "$status" >"$work/$name.status"
  done
  Report "$label" out err status
}

if "$reference" to-latlong --help >/dev/null 2>&1 && "$program" to-latlong --help >/dev/null 2>&1
then
  MakeFilterFiles
  # The damaged records as the filter's inputs.
  cut -c10- "$work/carter-damaged.txt" >"$work/carter-damaged.lines"
  { echo id,carter; awk '{ print substr($0, 1, 8) "," substr($0, 10) }' "$work/carter-damaged.txt"; } \
    >"$work/carter-damaged.csv"
  awk '{ print substr($0, 10) }' "$work/latlong-damaged.txt" >"$work/latlong-damaged.lines"
  { echo id,latitude,longitude
    awk '{ print substr($0, 1, 8) "," substr($0, 10, 10) "," substr($0, 21) }' "$work/latlong-damaged.txt"
  } >"$work/latlong-damaged.csv"
  for kind in carter latlong; do
    for format in lines csv; do
      # shellcheck disable=SC2046
      for size in "${sizes[@]}"; do
        CompareFilter "$data/$kind-$size.$format" "filter $kind $format $size" \
          $(FilterArguments "$kind" "$format")
      done
      # shellcheck disable=SC2046
      CompareFilter "$work/$kind-damaged.$format" "filter $kind $format damaged" \
        $(FilterArguments "$kind" "$format")
    done
  done
  CompareFilter "$data/latlong-100000.lines" "filter latlong expanded" to-carter --expanded
  CompareFilter "$data/carter-100000.lines" "filter carter geojson" to-latlong --to geojson
  CompareFilter "$work/carter-damaged.lines" "filter carter strict" to-latlong --layout feet-first
fi
rm -f "$work"/reference.* "$work"/program.* "$work"/run.*
exit "$different"
