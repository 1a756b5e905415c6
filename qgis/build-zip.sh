#!/usr/bin/env bash
# Builds the QGIS plugin zip, build/qgis/carter.zip: the plugin's code with the carter Python
# package, its compiled module made for the Python that QGIS runs.
#   qgis/build-zip.sh
# CARTER_PYTHON (default /usr/bin/python3, the Python of Debian's QGIS) chooses that Python.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
python="${CARTER_PYTHON:-/usr/bin/python3}"
out="$root/build/qgis"
work="$out/work"

rm -rf "$work"
mkdir -p "$work/source" "$work/wheel" "$work/stage"

# The package built from a copy of the checkout, so that no build leftovers land in python/.
cp -r "$root/CMakeLists.txt" "$root/include" "$root/src" "$work/source/"
mkdir "$work/source/python"
(cd "$root/python" && cp -r README.md pyproject.toml setup.py carter src "$work/source/python/")
find "$work/source" -name __pycache__ -prune -exec rm -rf {} +
"$python" -m pip wheel --quiet --no-build-isolation --no-deps --wheel-dir "$work/wheel" \
  "$work/source/python"
wheel=("$work"/wheel/carter-*.whl)

plugin="$work/stage/carter_processing"
cp -r "$here/carter_processing" "$plugin"
find "$plugin" -name __pycache__ -prune -exec rm -rf {} +
# The package and its metadata (for its version) in the plugin's own library folder.
mkdir "$plugin/lib"
"$python" -m zipfile -e "${wheel[0]}" "$plugin/lib"
version="$(cd "$plugin/lib" && "$python" -c 'import importlib.metadata as m; print(m.version("carter"))')"
sed -i "s/^version=.*/version=$version/" "$plugin/metadata.txt"

rm -f "$out/carter.zip"
(cd "$work/stage" && "$python" -m zipfile -c "$out/carter.zip" carter_processing)
echo "$out/carter.zip: carter $version for $("$python" -c 'import sys; print("Python %d.%d" % sys.version_info[:2])')"
