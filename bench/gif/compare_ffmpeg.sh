#!/usr/bin/env bash
# Animated GIF export against ffmpeg, side by side on the same 100 frames.
#
# A 100-step, 64 x 64, 32-bit cursor is made from 100 RGBA PNG files (through a disassembly),
# then timed: quillaby-cli turning the .ani into a GIF, and ffmpeg turning the PNG files into a
# GIF with palettegen + paletteuse. Both read their input from disk and write a file.
#
# usage: bench/gif/compare_ffmpeg.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build_dir="${1:-$(dirname "$0")/../../build}"
runs="${2:-5}"
cli="$build_dir/src/cli/quillaby-cli"
[ -x "$cli" ] || { echo "quillaby-cli not found at $cli (build it first)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }
python=/usr/bin/python3
"$python" -c 'import PIL' 2>/dev/null || python=python3
"$python" -c 'import PIL' || { echo "Python with Pillow is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 100 frames: a moving colour gradient, a soft-edged disc (partial alpha) and a clear border.
"$python" - "$work" <<'PY'
import math, sys
from PIL import Image
folder = sys.argv[1]
steps, size = 100, 64
for n in range(steps):
    im = Image.new("RGBA", (size, size))
    px = im.load()
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - 32 - 10 * math.cos(n / 8), y - 32 - 10 * math.sin(n / 8))
            alpha = max(0, min(255, int((26 - d) * 40)))
            if x < 2 or y < 2:
                alpha = 0
            px[x, y] = ((x * 4 + n * 3) % 256, (y * 4 + n * 5) % 256, (x * y + n * 7) % 256, alpha)
    im.save(f"{folder}/doc{n}.png")
lines = ["", "[MainInfo]", "Generator=Quillaby", "Title=Benchmark", "Author=Bench",
         "Width=64", "Height=64", "PixelFormat=7", f"FrameCount={steps}", "TransparentColor=clFuchsia"]
for n in range(steps):
    lines += ["", f"[Frame{n}]", f"PNGFile=doc{n}.png", "Length=3"]
open(f"{folder}/doc.qbd", "w", newline="").write("\r\n".join(lines) + "\r\n")
PY
"$cli" convert "$work/doc.qbd" "$work/doc.ani"

now_ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1000000 }'; }

# The best of `runs` wall-clock times of a command, in milliseconds.
best_of() {
    local best="" start end t
    for _ in $(seq "$runs"); do
        start=$(now_ms)
        "$@" >/dev/null 2>&1
        end=$(now_ms)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}

quillaby_ms=$(best_of "$cli" convert "$work/doc.ani" "$work/quillaby.gif")
ffmpeg_ms=$(best_of ffmpeg -v error -y -framerate 20 -start_number 0 -i "$work/doc%d.png" \
    -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse" \
    -loop 0 "$work/ffmpeg.gif")

quillaby_size=$(stat -c %s "$work/quillaby.gif")
ffmpeg_size=$(stat -c %s "$work/ffmpeg.gif")
echo "GIF export, 100 steps of 64 x 64 x 32 bits, best of $runs runs"
printf "  quillaby-cli  %8.1f ms  %8d bytes\n" "$quillaby_ms" "$quillaby_size"
printf "  ffmpeg        %8.1f ms  %8d bytes\n" "$ffmpeg_ms" "$ffmpeg_size"
awk -v q="$quillaby_ms" -v f="$ffmpeg_ms" \
    'BEGIN { printf "  ratio ffmpeg / quillaby: %.2f (%s)\n", f / q, q < f ? "Quillaby faster" : "ffmpeg faster" }'
