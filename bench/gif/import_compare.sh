#!/usr/bin/env bash
# GIF import against Pillow, side by side: a 200-frame GIF (the 100 corpus frames of
# corpus_frames.py twice, through ffmpeg's palettegen + paletteuse) turned into an .ani by
# quillaby-cli, and read frame by frame into RGBA by Pillow. Best of RUNS wall time, with the
# CPU time of that run; `quillaby-cli --help` shows how much of it is the program's start-up.
#
# usage: bench/gif/import_compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
default_runs=7
# shellcheck source=common.sh
source "$here/common.sh"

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
