#!/usr/bin/env bash
# Opening and saving a cursor of three sizes a frame against three cursors of one size each,
# holding the same images: prints the time per image of each and the ratio (three sizes / one
# size), which should stay at about 1 or below.
# usage: bench/sizes/run.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
json="$(mktemp)"
trap 'rm -f "$json"' EXIT
nice -n 10 "$build/bench/sizes_bench" --benchmark_format=json --benchmark_min_time=0.3 >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def per_frame(name):
    return runs[name]["real_time"]  # microseconds a document (48 frames)
for kind, suffix in (("bitmaps", ""), ("64 as PNG", "Png")):
    singles = sum(per_frame(f"BM_OneSize{suffix}/{s}") for s in (32, 48, 64))
    several = per_frame(f"BM_ThreeSizes{suffix}")
    images = 48 * 3
    print(f"{kind}: one size each {singles / images:.2f} us/image, "
          f"three sizes a frame {several / images:.2f} us/image, ratio {several / singles:.2f}")
PY
