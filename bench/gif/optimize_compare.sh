#!/usr/bin/env bash
# The optimised GIF export against ffmpeg and gifsicle, side by side on the same frames, for
# several sets of 100 real 64 x 64 RGBA frames:
#   corpus  frames of the corpus cursors (corpus_frames.py)
#   A, B    frames of animated X cursors of installed themes (xcursor_frames.py): Adwaita and
#           Bibata; Breeze and Oxygen
#   C       kept aside: DMZ, redglass and Chameleon cursors. It was chosen before the encoder
#           was tuned and is never tuned on; its figures show how the encoder does on cursors
#           nobody looked at.
# Each set is made into a 32-bit .ani through a disassembly. Then, best of RUNS: quillaby-cli's
# plain and optimised GIF export of the .ani, and ffmpeg's palettegen + paletteuse of the PNG
# files; the ffmpeg output is also passed through `gifsicle -O3`. Printed per set: wall and CPU
# times, sizes, the PSNR of each GIF on the source's opaque pixels (decoded as a browser
# composites them), the pixels whose transparency differs from the plain export's, and the
# ratios; then one summary line per set.
#
# usage: bench/gif/optimize_compare.sh [BUILD_DIR] [RUNS]   (SETS="A B" runs only those sets)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
default_runs=3
# shellcheck source=common.sh
source "$here/common.sh"
sets="${SETS:-corpus A B C}"

summary=()
size() { stat -c %s "$1"; }

compare_set() {
    local name="$1" dir="$work/set-$1"
    mkdir -p "$dir"
    if [ "$name" = corpus ]; then
        cp "$work"/doc*.png "$work/doc.qbd" "$dir/"
    else
        "$python" "$here/xcursor_frames.py" "$name" "$dir"
    fi
    "$cli" convert "$dir/doc.qbd" "$dir/doc.ani" >/dev/null

    local plain_ms plain_cpu opt_ms opt_cpu ff_ms ff_cpu gs_ms gs_cpu
    read -r plain_ms plain_cpu < <(best_of "$cli" convert "$dir/doc.ani" "$dir/plain.gif")
    read -r opt_ms opt_cpu < <(best_of "$cli" convert --optimize "$dir/doc.ani" \
        "$dir/optimized.gif")
    read -r ff_ms ff_cpu < <(best_of ffmpeg -v error -y -framerate 20 -start_number 0 \
        -i "$dir/doc%d.png" \
        -filter_complex "[0:v]split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse" \
        -loop 0 "$dir/ffmpeg.gif")
    read -r gs_ms gs_cpu < <(best_of gifsicle -O3 "$dir/ffmpeg.gif" -o "$dir/gifsicle.gif")

    local -A psnr mismatch
    local file value clear
    while read -r file value clear; do
        psnr[$file]=$value
        mismatch[$file]=$clear
    done < <("$python" "$here/gif_quality.py" "$dir" "$dir/plain.gif" "$dir/optimized.gif" \
        "$dir/ffmpeg.gif" "$dir/gifsicle.gif")

    local label="set $name"
    [ "$name" = C ] && label="set C (kept aside)"
    echo "GIF export, $label: 100 real steps of 64 x 64 x 32 bits, best of $runs runs"
    printf "  %-26s %8s %8s %9s %9s %s\n" "" "wall ms" "cpu ms" "bytes" "PSNR dB" "clear differs"
    row() { printf "  %-26s %8s %8s %9d %9s %s\n" "$1" "$2" "$3" "$(size "$dir/$4")" \
        "${psnr[$4]}" "${mismatch[$4]}"; }
    row "quillaby-cli" "$plain_ms" "$plain_cpu" plain.gif
    row "quillaby-cli --optimize" "$opt_ms" "$opt_cpu" optimized.gif
    row "ffmpeg palettegen/use" "$ff_ms" "$ff_cpu" ffmpeg.gif
    row "ffmpeg + gifsicle -O3" "+$gs_ms" "+$gs_cpu" gifsicle.gif
    summary+=("$(awk -v n="$label" -v o="$(size "$dir/optimized.gif")" \
        -v f="$(size "$dir/ffmpeg.gif")" -v g="$(size "$dir/gifsicle.gif")" \
        -v ot="$opt_ms" -v ft="$ff_ms" -v op="${psnr[optimized.gif]}" \
        -v fp="${psnr[ffmpeg.gif]}" -v c="${mismatch[optimized.gif]}" 'BEGIN {
        printf "  %-20s %12.3f %15.3f %+13.2f %10.2f %13s", n, o / f, o / g, op - fp, ot / ft, c
    }')")
}

for name in $sets; do
    compare_set "$name"
done
echo "Summary (goals: size <= 0.7 x ffmpeg and <= 1.0 x ffmpeg + gifsicle -O3, PSNR >= ffmpeg's,"
echo "no pixel whose transparency differs from the plain export's)"
printf "  %-20s %12s %15s %13s %10s %13s\n" "" "opt/ffmpeg" "opt/ff+gifsicle" "PSNR opt-ff" \
    "time/ff" "clear differs"
printf "%s\n" "${summary[@]}"
