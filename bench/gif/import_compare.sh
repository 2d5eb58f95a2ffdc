#!/usr/bin/env bash
# GIF import against Pillow, side by side: a 200-frame GIF (the 100 corpus frames of
# corpus_frames.py twice, through ffmpeg's palettegen + paletteuse) turned into an .ani by
# quillaby-cli, and read frame by frame into RGBA by Pillow. Best of RUNS wall time, with the
# CPU time of that run; `quillaby-cli --help` shows how much of it is the program's start-up.
#
# usage: bench/gif/import_compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build_dir="${1:-$here/../../build}"
runs="${2:-7}"
cli="$build_dir/src/cli/quillaby-cli"
corpus="${CORPUS:-/work/shared/corpus/ani}"
[ -x "$cli" ] || { echo "quillaby-cli not found at $cli (build it first)" >&2; exit 1; }
"$here/../../scripts/install-bench-deps.sh"
python=/usr/bin/python3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$python" "$here/corpus_frames.py" "$corpus" "$work"
for n in $(seq 0 99); do cp "$work/doc$n.png" "$work/doc$((n + 100)).png"; done
ffmpeg -v error -y -framerate 20 -start_number 0 -i "$work/doc%d.png" \
    -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse" \
    -loop 0 "$work/in.gif"
cat >"$work/read.py" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1])
for n in range(im.n_frames):
    im.seek(n)
    im.convert("RGBA").tobytes()
PY

# "wall cpu" in milliseconds: the best wall time of `runs` runs and that run's CPU time.
best_of() {
    local best="" best_cpu="" wall cpu
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$work/time" -f "%e %U %S" "$@" >/dev/null 2>&1
        wall=$(awk '{ printf "%.0f", $1 * 1000 }' "$work/time")
        cpu=$(awk '{ printf "%.0f", ($2 + $3) * 1000 }' "$work/time")
        if [ -z "$best" ] || [ "$wall" -lt "$best" ]; then best=$wall best_cpu=$cpu; fi
    done
    echo "$best $best_cpu"
}

read -r q_ms q_cpu < <(best_of "$cli" convert "$work/in.gif" "$work/out.ani")
read -r p_ms p_cpu < <(best_of "$python" "$work/read.py" "$work/in.gif")
read -r h_ms h_cpu < <(best_of "$cli" --help)
echo "GIF -> .ani, 200 frames of 64 x 64, best of $runs runs (ms: wall, cpu)"
printf "  quillaby-cli convert   %6s %6s\n" "$q_ms" "$q_cpu"
printf "  Pillow reading frames  %6s %6s\n" "$p_ms" "$p_cpu"
printf "  quillaby-cli --help    %6s %6s  (start-up alone)\n" "$h_ms" "$h_cpu"
awk -v q="$q_ms" -v p="$p_ms" -v qc="$q_cpu" -v pc="$p_cpu" 'BEGIN {
    printf "  ratio quillaby / Pillow: %.2f wall, %.2f cpu (goal <= 1.0)\n", q / p, qc / pc
}'
