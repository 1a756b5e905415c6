#!/usr/bin/env bash
# Builds the reference for bench/whole_run.sh's 15 % budget: the program as it was before the
# engine's public API became the command line's one way in, with the later work on spreadsheet
# exports, faults and datums merged into it. The three commits are on main's history; the merge
# of the last one is settled by the patch beside this script (the command line's exit path and
# GeoJSON's unique names, as main settled them).
#
# Usage: bench/reference_before_public_api.sh DIRECTORY
# Leaves a git worktree in DIRECTORY and prints the path of its release build of carter; give
# that as CARTER_BENCH_REFERENCE. On the bench files its outputs are byte for byte main's.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: bench/reference_before_public_api.sh DIRECTORY}
git -C "$root" worktree add --detach "$dir" 7204a37 >/dev/null
cd "$dir"
git -c user.name=bench -c user.email=bench@localhost merge -q --no-edit 59906e9 >/dev/null
git -c user.name=bench -c user.email=bench@localhost merge -q --no-edit -X theirs dc2e64c >/dev/null
git apply "$root/bench/reference_before_public_api.patch"
cmake --preset bench >/dev/null
cmake --build --preset bench --target carter >/dev/null
echo "$dir/build/bench/carter"
