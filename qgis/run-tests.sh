#!/usr/bin/env bash
# The QGIS plugin's tests as CI runs them: the plugin zip built, unpacked into a throwaway QGIS
# profile, then pytest in a headless QGIS (Debian's qgis, qgis-providers and python3-qgis).
#   qgis/run-tests.sh [pytest arguments]
# CARTER_PYTHON (default /usr/bin/python3) is the Python of that QGIS.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
python="${CARTER_PYTHON:-/usr/bin/python3}"

"$here/build-zip.sh"

# Everything QGIS writes (profile, caches, runtime files, temporary files) stays in here.
mkdir -p "$root/build/qgis"
work="$(mktemp -d "$root/build/qgis/tests.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/tmp" "$work/profile" "$work/plugins"
chmod 700 "$work/runtime"
"$python" -m zipfile -e "$root/build/qgis/carter.zip" "$work/plugins"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
export QGIS_CUSTOM_CONFIG_PATH="$work/profile" QGIS_PLUGINPATH="$work/plugins"
export QT_QPA_PLATFORM=offscreen PYTHONDONTWRITEBYTECODE=1
cd "$work"
"$python" -m pytest -p no:cacheprovider -q "$here/tests" "$@"
