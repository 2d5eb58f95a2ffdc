#!/usr/bin/env bash
# The optimised GIF export against ffmpeg and gifsicle, side by side on the same 100 frames.
#
# 100 real 64 x 64 RGBA frames are taken from the corpus cursors (corpus_frames.py) and made
# into a 32-bit .ani through a disassembly. Then, best of RUNS: quillaby-cli's plain and
# optimised GIF export of the .ani, and ffmpeg's palettegen + paletteuse of the PNG files; the
# ffmpeg output is also passed through `gifsicle -O3`. Printed: wall and CPU times, sizes, the
# PSNR of each GIF on the source's opaque pixels (decoded as a browser composites them), the
# pixels whose transparency differs from the plain export's, and the ratios.
#
# usage: bench/gif/optimize_compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
default_runs=5
# shellcheck source=common.sh
source "$here/common.sh"

"$cli" convert "$work/doc.qbd" "$work/doc.ani" >/dev/null

read -r plain_ms plain_cpu < <(best_of "$cli" convert "$work/doc.ani" "$work/plain.gif")
read -r opt_ms opt_cpu < <(best_of "$cli" convert --optimize "$work/doc.ani" "$work/optimized.gif")
read -r ff_ms ff_cpu < <(best_of ffmpeg -v error -y -framerate 20 -start_number 0 \
    -i "$work/doc%d.png" \
    -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse" \
    -loop 0 "$work/ffmpeg.gif")
read -r gs_ms gs_cpu < <(best_of gifsicle -O3 "$work/ffmpeg.gif" -o "$work/gifsicle.gif")

declare -A psnr mismatch
while read -r name value clear; do
    psnr[$name]=$value
    mismatch[$name]=$clear
done < <("$python" "$here/gif_quality.py" "$work" "$work/plain.gif" "$work/optimized.gif" \
    "$work/ffmpeg.gif" "$work/gifsicle.gif")

size() { stat -c %s "$work/$1"; }
echo "GIF export, 100 real steps of 64 x 64 x 32 bits, best of $runs runs"
printf "  %-26s %8s %8s %9s %9s %s\n" "" "wall ms" "cpu ms" "bytes" "PSNR dB" "clear differs"
row() { printf "  %-26s %8s %8s %9d %9s %s\n" "$1" "$2" "$3" "$(size "$4")" "${psnr[$4]}" \
    "${mismatch[$4]}"; }
row "quillaby-cli" "$plain_ms" "$plain_cpu" plain.gif
row "quillaby-cli --optimize" "$opt_ms" "$opt_cpu" optimized.gif
row "ffmpeg palettegen/use" "$ff_ms" "$ff_cpu" ffmpeg.gif
row "ffmpeg + gifsicle -O3" "+$gs_ms" "+$gs_cpu" gifsicle.gif
awk -v o="$(size optimized.gif)" -v f="$(size ffmpeg.gif)" -v g="$(size gifsicle.gif)" \
    -v p="$(size plain.gif)" -v ot="$opt_ms" -v ft="$ff_ms" -v oc="$opt_cpu" -v fc="$ff_cpu" \
    -v op="${psnr[optimized.gif]}" -v fp="${psnr[ffmpeg.gif]}" 'BEGIN {
    printf "  size   optimised / ffmpeg:          %.3f (goal <= 0.7)\n", o / f
    printf "  size   optimised / ffmpeg+gifsicle: %.3f (goal <= 1.0)\n", o / g
    printf "  size   optimised / plain export:    %.3f\n", o / p
    printf "  PSNR   optimised - ffmpeg:          %+.2f dB (goal >= 0)\n", op - fp
    printf "  time   optimised / ffmpeg:          %.2f wall, %.2f cpu (goal < 1)\n", ot / ft, oc / fc
}'
