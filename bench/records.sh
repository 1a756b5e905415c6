# Shared by the whole-run scripts: the reproducible record files and the piped answers of a
# file run. Sourced; expects root, build, data and seed to be set.

sizes=(10000 100000 1000000)
maxRecords=1000000

# The record files: "IIIIIIII CARTERTEXT" and "IIIIIIII LATITUDE  LONGITUDE", one a line, each
# of the sizes (the first records of the largest).
MakeRecordFiles() {
  local makeRecords=$build/bench/carter_make_records kind full stamp size
  mkdir -p "$data"
  for kind in carter latlong; do
    full=$data/$kind-$maxRecords.txt
    stamp=$data/$kind-$maxRecords.seed
    if [[ ! -f $full || ! -f $stamp || $(cat "$stamp") != "$seed" ]]; then
      "$makeRecords" "$kind" "$maxRecords" "$seed" "$full"
      for size in "${sizes[@]}"; do
        [[ $size == "$maxRecords" ]] || head -n "$size" "$full" >"$data/$kind-$size.txt"
      done
      echo "$seed" >"$stamp"
    fi
  done
}

# The piped answers of a file run. Carter direction: record length 29, identifier 8 at 0, Carter
# text 20 at 9. Latitude/longitude direction: record length 31, identifier 8 at 0, latitude 10
# at 9, longitude 11 at 20, the normal form unless the fourth argument is "expanded". No pause on
# errors; the output file must not exist yet.
Answers() {
  local kind=$1 input=$2 output=$3 form=${4:-normal}
  if [[ $kind == carter ]]; then
    printf ' nn%s\nn29\n8\n0\n20\n9\ny%s\n' "$input" "$output"
  else
    local expanded=n
    [[ $form == expanded ]] && expanded=y
    printf ' yn%s%s\nn31\n8\n0\n10\n9\n11\n20\ny%s\n' "$expanded" "$input" "$output"
  fi
}

# The inputs of the command-line filter, made from the record files (the same points), for each
# size: kind-size.lines (Carter texts, or "LATITUDE LONGITUDE", one a line) and kind-size.csv
# (a header, then identifier and Carter text, or identifier, latitude and longitude).
MakeFilterFiles() {
  local size base
  for size in "${sizes[@]}"; do
    base=$data/carter-$size
    if [[ ! $base.lines -nt $base.txt || ! $base.csv -nt $base.txt ]]; then
      cut -c10- "$base.txt" >"$base.lines"
      { echo id,carter; awk '{ print substr($0, 1, 8) "," substr($0, 10) }' "$base.txt"; } >"$base.csv"
    fi
    base=$data/latlong-$size
    if [[ ! $base.lines -nt $base.txt || ! $base.csv -nt $base.txt ]]; then
      awk '{ print $2, $3 }' "$base.txt" >"$base.lines"
      { echo id,latitude,longitude; awk '{ print $1 "," $2 "," $3 }' "$base.txt"; } >"$base.csv"
    fi
  done
}

# The filter's arguments for a kind and an input format.
FilterArguments() {
  local kind=$1 format=$2
  local command=to-latlong
  [[ $kind == latlong ]] && command=to-carter
  if [[ $format == csv ]]; then
    echo "$command --from csv --to csv --id id"
  else
    echo "$command"
  fi
}
