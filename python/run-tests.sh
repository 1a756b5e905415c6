#!/usr/bin/env bash
# The Python package's tests as CI runs them: a fresh virtual environment over Debian's Python
# and its packages, the wheel built from this checkout and installed, then pytest.
#   python/run-tests.sh [pytest arguments]
# CARTER_PYTHON (default /usr/bin/python3) chooses the interpreter.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
python="${CARTER_PYTHON:-/usr/bin/python3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The in-place build's leftovers of an earlier build would be read again: start clean.
rm -rf "$here/build" "$here/carter.egg-info"
"$python" -m venv --system-site-packages "$work/venv"
venv="$work/venv/bin/python"
"$venv" -m pip wheel --quiet --no-build-isolation --no-deps --wheel-dir "$work/dist" "$here"
"$venv" -m pip install --quiet --no-index "$work"/dist/carter-*.whl
# From outside the source folder, so that the installed package is the one imported.
cd "$work"
"$venv" -m pytest -p no:cacheprovider -q "$here/tests" "$@"
