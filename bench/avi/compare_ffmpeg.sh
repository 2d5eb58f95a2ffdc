#!/usr/bin/env bash
# Decodes one 300-frame 64 x 64 uncompressed AVI clip through TKAVIReader and through the ffmpeg
# program, side by side, and prints the ratios (below 1.0: the reader is faster).
#
#   bench/avi/compare_ffmpeg.sh [BUILD_DIR]
#
# BUILD_DIR (default build-avi-bench beside the sources, Release) gets the avi_bench target
# built in it. The clip is made with ffmpeg (lavfi test pattern, rawvideo bgr24, 25 fps) in a
# temporary folder. Each side runs ROUNDS times (default 5); the best time of each counts.
#   reader:  avi_bench BM_AviSequential: Open, GetFrame of every frame in order, Close (in process)
#   ffmpeg:  ffmpeg -benchmark -i clip.avi -f null -   ("rtime": its own decoding loop) and the
#            whole run's wall time, process start included
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rounds=${ROUNDS:-5}
build=${1:-$root/build-avi-bench}

command -v ffmpeg >/dev/null || { echo "the ffmpeg program is needed" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DQUILLABY_TESTS=OFF -DQUILLABY_BENCH=ON >/dev/null
fi
cmake --build "$build" --target avi_bench >/dev/null
bench="$build/bench/avi_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip="$work/clip.avi"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=size=64x64:rate=25 \
       -frames:v 300 -c:v rawvideo -pix_fmt bgr24 "$clip"

# The reader: Google Benchmark's mean time per clip, best of the repetitions.
"$bench" --benchmark_repetitions="$rounds" --benchmark_format=json \
         --benchmark_out="$work/reader.json" --benchmark_out_format=json "$clip" >/dev/null
read -r reader_seq reader_back < <(python3 - "$work/reader.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def best(name):
    times = [r["real_time"] for r in runs
             if r["name"].startswith(name) and r.get("run_type") == "iteration"]
    return min(times) / 1000.0  # ms -> s
print(best("BM_AviSequential"), best("BM_AviBackwards"))
PY
)

# ffmpeg: its own loop time (-benchmark prints "rtime=") and the whole run's wall time.
ffmpeg_loop=""
ffmpeg_wall=""
for _ in $(seq "$rounds"); do
    start=$(date +%s.%N)
    out=$(ffmpeg -hide_banner -nostdin -benchmark -i "$clip" -f null - 2>&1 >/dev/null)
    end=$(date +%s.%N)
    loop=$(sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' <<<"$out" | tail -1)
    wall=$(python3 -c "print($end - $start)")
    ffmpeg_loop=$(python3 -c "print(min($loop, ${ffmpeg_loop:-$loop}))")
    ffmpeg_wall=$(python3 -c "print(min($wall, ${ffmpeg_wall:-$wall}))")
done

python3 - "$reader_seq" "$reader_back" "$ffmpeg_loop" "$ffmpeg_wall" <<'PY'
import sys
seq, back, loop, wall = map(float, sys.argv[1:])
print("300 frames, 64 x 64 rawvideo bgr24, best of each side")
print(f"  TKAVIReader, in order          {seq * 1000:8.2f} ms  ({seq / 300 * 1e6:6.1f} us/frame)")
print(f"  TKAVIReader, backwards (seeks) {back * 1000:8.2f} ms  ({back / 300 * 1e6:6.1f} us/frame)")
print(f"  ffmpeg decoding loop (rtime)   {loop * 1000:8.2f} ms")
print(f"  ffmpeg whole run (wall)        {wall * 1000:8.2f} ms")
print(f"ratio reader / ffmpeg loop: {seq / loop:.3f}")
print(f"ratio reader / ffmpeg run:  {seq / wall:.3f}")
PY
