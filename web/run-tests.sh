#!/usr/bin/env bash
# The web page and the JavaScript module: the web preset built (npm ci installs the pinned
# libraries, from npm's cache when they are there), the native program and engine they are
# compared with, the Node test of the WebAssembly engine against the native one, and the page's
# tests in Debian's Chromium. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
cmake --preset release >/dev/null
cmake --build --preset release -j8
cmake --preset web >/dev/null
cmake --build --preset web -j8

# The native engine's exact values, from the release build's engine library.
mkdir -p build/web-native
c++ -std=c++17 -O2 -Iinclude web/tests/engine_values.cpp build/release/src/carter/libcarter_engine.a \
  -o build/web-native/engine_values

cd web
CARTER_ENGINE_VALUES=../build/web-native/engine_values CARTER_SITE=../build/web/site \
  node --test tests/engine.test.mjs tests/list.test.mjs
CARTER_SITE=../build/web/site CARTER_PROGRAM=../build/release/carter npx --no-install playwright test
# The package packs from the built folder.
(cd ../build/web/site && npm pack --dry-run >/dev/null)
echo "web: all tests passed"
