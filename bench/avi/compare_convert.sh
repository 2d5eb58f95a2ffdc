#!/usr/bin/env bash
# Converting an AVI clip into an animated cursor, against ffmpeg only decoding the same clip.
#
# A 300-frame 64 x 64 rawvideo clip is made with ffmpeg, then timed: `quillaby-cli convert
# clip.avi clip.ani` (decode, cut, build 300 frames, pack, write) and `ffmpeg -i clip.avi -f null -`
# (decode only). Prints both best-of times and their ratio.
#
# usage: bench/avi/compare_convert.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build_dir="${1:-$(dirname "$0")/../../build}"
runs="${2:-5}"
cli="$build_dir/src/cli/quillaby-cli"
[ -x "$cli" ] || { echo "quillaby-cli not found at $cli (build it first)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i testsrc=size=64x64:rate=15 -frames:v 300 \
       -c:v rawvideo -pix_fmt bgr24 "$work/clip.avi"

now_ns() { date +%s%N; }
best_of() {
    local best="" start end t
    for _ in $(seq "$runs"); do
        start=$(now_ns)
        "$@" >/dev/null 2>&1
        end=$(now_ns)
        t=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}

quillaby=$(best_of "$cli" convert "$work/clip.avi" "$work/clip.ani")
ffmpeg_us=$(best_of ffmpeg -v error -i "$work/clip.avi" -f null -)
steps=$("$cli" info "$work/clip.ani" | awk -F': ' '/"steps"/ { gsub(",", "", $2); print $2 }')
echo "quillaby-cli convert clip.avi clip.ani: $(awk -v t="$quillaby" 'BEGIN { printf "%.1f", t / 1000 }') ms ($steps steps)"
echo "ffmpeg -i clip.avi -f null -:          $(awk -v t="$ffmpeg_us" 'BEGIN { printf "%.1f", t / 1000 }') ms"
echo "ratio (quillaby / ffmpeg): $(awk -v a="$quillaby" -v b="$ffmpeg_us" 'BEGIN { printf "%.2f", a / b }')"
