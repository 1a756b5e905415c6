#!/usr/bin/env bash
# Every CARTER_* option and cache setting of the build is listed in the README: the option()
# lines of every CMake file, and the CARTER_* entries of a configured build's cache.
#
#   options.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2

names=$(
  {
    find "$source_dir" -path "$source_dir/build" -prune -o \
      \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print0 |
      xargs -0 sed -n 's/^ *option(\(CARTER_[A-Z0-9_]*\).*/\1/p'
    cmake -N -LA "$build_dir" | sed -n 's/^\(CARTER_[A-Z0-9_]*\):.*/\1/p'
  } | sort -u
)
[ -n "$names" ] || { echo "FAIL: no CARTER_* option found" >&2; exit 1; }

missing=0
for name in $names; do
  if ! grep -q "\`$name\`" "$source_dir/README.md"; then
    echo "FAIL: README.md does not list \`$name\`" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1
echo "README.md lists every option:" $names
