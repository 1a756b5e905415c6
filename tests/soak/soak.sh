#!/usr/bin/env bash
# Soak run: a record file of many records, good ones and bad ones mixed in a fixed, reproducible
# order, converted in both directions with an output file. Checks that every good record's line
# is in the output file, every bad record is reported on the screen, and that the peak memory of
# a long run is no higher than that of a short one.
#
#   tests/soak/soak.sh CARTER_BINARY [RECORDS] [WORK_DIRECTORY]
#
# RECORDS defaults to 1000000; the short run for the memory comparison has 10000.
set -euo pipefail

carter=$(realpath "$1")
records=${2:-1000000}
work=${3:-$(mktemp -d "${TMPDIR:-/tmp}/carter-soak-XXXXXX")}
shortRecords=10000
mkdir -p "$work"
cd "$work"

# An address-sanitized build holds freed memory back (its quarantine, 256 MB by default) and its
# resident size grows until that is full; keep it at 1 MB so that the peak memory shows what the
# program itself keeps. Leaks are still looked for at the end of every run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=1:detect_leaks=1"

# Writes a record file and the kind of each record (id kind): good, a request whose conversion
# fails (failed), or a record that is skipped with a report (skipped). One record in 20 fails
# and one in 25 is skipped. The random numbers are a Park-Miller generator with a fixed seed,
# the same in every awk.
generate() {  # direction count records kinds
  awk -v direction="$1" -v count="$2" -v records="$3" -v kinds="$4" '
    function next_random() { seed = (seed * 16807) % 2147483647; return seed / 2147483647 }
    BEGIN {
      seed = 20261222
      # 5-minute sections inside the state: row index and number.
      split("C:2:23 M:12:54 H:7:47 G:6:54 B:1:11 D:3:12 K:10:60 P:15:40 T:19:50 AA:26:60", list, " ")
      for (i in list) { split(list[i], part, ":"); letter[i] = part[1]; row[i] = part[2]; number[i] = part[3] }
      n = length(list)
      for (id = 1; id <= count; ++id) {
        r = next_random()
        kind = (id > 1 && r < 0.05) ? "failed" : (id > 1 && r < 0.09) ? "skipped" : "good"
        s = 1 + int(next_random() * n)
        if (direction == "carter") {
          text = sprintf("%04dF%sL %04dF%sL %02d-%s-%02d", 1200 + int(next_random() * 1800),
                         next_random() < 0.5 ? "N" : "S", 300 + int(next_random() * 2100),
                         next_random() < 0.5 ? "E" : "W", 1 + int(next_random() * 25),
                         kind == "failed" ? "HH" : letter[s], number[s])
          if (kind == "skipped") printf "%8d\r\n", id > records
          else printf "%8d%-28s\r\n", id, text > records
        } else {
          latitude = (2190 + 5 * row[s] + 4.99 * next_random()) / 60
          longitude = -(5370 - 5 * number[s] + 4.99 * next_random()) / 60
          if (kind == "failed") latitude = 40 + next_random()
          field = kind == "skipped" ? "north" : sprintf("%12.7f", latitude)
          printf "%8d %12s %13.7f\r\n", id, field, longitude > records
        }
        print id, kind > kinds
      }
    }'
}

# Runs carter on a record file with an output file; every skipped record pauses for a key.
run() {  # direction records output screen
  local setup
  if [ "$1" = carter ]; then
    setup=" nn$2\nn64\n8\n0\n28\n8\ny$3\n"
  else
    setup=" ynn$2\nn64\n8\n0\n12\n9\n13\n22\ny$3\n"
  fi
  local pauses
  pauses=$(awk '$2 == "skipped"' "${2%.txt}.kinds" | wc -l)
  { printf "$setup"; head -c "$((pauses + 16))" /dev/zero | tr '\0' ' '; } > "$2.keys"
  /usr/bin/time -f "%M" -o "$4.rss" "$carter" < "$2.keys" > "$4"
}

# Checks one run: exit, good lines in the output file, bad records reported.
check() {  # direction kinds output screen
  tail -n 1 "$4" | grep -qx "Bye" || { echo "FAIL: $1 run did not end with Bye"; return 1; }
  awk -v direction="$1" -v output="$3" -v screen="$4" '
    FNR == NR { kind[$1] = $2; ++kinds[$2]; next }
    END {
      # The output file: one full result line per request in request order, ending in CR LF.
      while ((getline line < output) > 0) {
        if (line !~ /\r$/) { print "FAIL: output line without CR LF: " line; exit 1 }
        split(line, field, " ")
        id = field[1]
        if (!(id in kind) || kind[id] == "skipped" || (id in seen)) {
          print "FAIL: output line of no request, of a skipped record or twice: " line; exit 1
        }
        seen[id] = 1
        isZero = line ~ /"   0\.000000   0\.000000\r$/
        isEmptyText = line ~ /^ *[0-9]+ ""/
        if (kind[id] == "good" && (isZero || isEmptyText)) { print "FAIL: good record failed: " line; exit 1 }
        if (kind[id] == "failed" && !(direction == "carter" ? isZero : isEmptyText)) {
          print "FAIL: failed record converted: " line; exit 1
        }
        ++lines
      }
      for (id in kind) if (kind[id] != "skipped" && !(id in seen)) { print "FAIL: no output line for " id; exit 1 }
      # The screen: every failed and every skipped record named in its report.
      while ((getline line < screen) > 0) {
        if (match(line, /(at id|identifier =) +[0-9]+$/)) {
          id = line; sub(/.* /, "", id)
          if (line ~ /^Found "/) reportedSkip[id] = 1; else reportedFail[id] = 1
        }
      }
      for (id in kind) {
        if (kind[id] == "failed" && !(id in reportedFail)) { print "FAIL: failed record " id " not reported"; exit 1 }
        if (kind[id] == "skipped" && !(id in reportedSkip)) { print "FAIL: skipped record " id " not reported"; exit 1 }
      }
      printf "  %s: %d records: %d good, %d failed, %d skipped; %d output lines; all reported\n",
             direction, kinds["good"] + kinds["failed"] + kinds["skipped"], kinds["good"],
             kinds["failed"], kinds["skipped"], lines
    }' "$2" /dev/null
}

status=0
for direction in carter latlong; do
  declare -A rss=()
  for count in "$shortRecords" "$records"; do
    name="$direction-$count"
    generate "$direction" "$count" "$name.txt" "$name.kinds"
    start=$(date +%s)
    if ! run "$direction" "$name.txt" "$name.out" "$name.screen"; then
      echo "FAIL: $direction run with $count records exited $?"
      status=1
      continue
    fi
    check "$direction" "$name.kinds" "$name.out" "$name.screen" || status=1
    rss[$count]=$(tail -n 1 "$name.screen.rss")
    echo "  $direction: $count records in $(($(date +%s) - start)) s, peak memory ${rss[$count]} kB"
  done
  short=${rss[$shortRecords]:-0}
  long=${rss[$records]:-0}
  # Flat: the long run may not hold more than a quarter more, and 8 MB, than the short one.
  if [ "$long" -gt $((short * 5 / 4 + 8192)) ]; then
    echo "FAIL: $direction peak memory grows: $short kB at $shortRecords records, $long kB at $records"
    status=1
  else
    echo "  $direction: memory flat: $short kB at $shortRecords records, $long kB at $records"
  fi
  unset rss
done
[ "$status" -eq 0 ] && rm -rf "$work" || echo "soak files kept in $work"
exit "$status"
