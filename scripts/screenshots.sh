#!/usr/bin/env bash
# Pictures of the window's pages at their first size, taken offscreen: scripts/screenshots.sh [OUT_DIR]
# (default build/screenshots), in four folders: plain, dark (a dark palette), scale2 and
# dark-scale2. Uses a cursor of the shared corpus when it is beside the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target screenshots
cursor=../shared/corpus/ani/aero32-aero_working.ani
[ -f "$cursor" ] || cursor=
build/bench/screenshots "$out/plain" $cursor
build/bench/screenshots --dark "$out/dark" $cursor
QT_SCALE_FACTOR=2 build/bench/screenshots "$out/scale2" $cursor
QT_SCALE_FACTOR=2 build/bench/screenshots --dark "$out/dark-scale2" $cursor
