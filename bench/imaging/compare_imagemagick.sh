#!/usr/bin/env bash
# Times quillaby-cli's colour-depth and size changes against ImageMagick doing the same work on
# the same frames, and prints the ratios (below 1.0: quillaby-cli is faster).
#
#   bench/imaging/compare_imagemagick.sh [QUILLABY_CLI]
#
# Without an argument it builds quillaby-cli in build-bench (Release) beside the sources. It
# installs ImageMagick with apt-get when /usr/bin/convert is missing (root or sudo needed), and
# writes a 200-step cursor of 128 x 128 32-bit frames plus the same frames as PNG files into a
# temporary folder. Each side runs ROUNDS times (default 3); the best time of each counts.
#   quillaby-cli depth IN OUT --bits 8                  vs  convert *.png +dither -colors 256
#   quillaby-cli resize IN OUT --size 48x48 --method fit vs convert *.png -resize 48x48!
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rounds=${ROUNDS:-3}

cli=${1:-}
if [ -z "$cli" ]; then
    cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DQUILLABY_TESTS=OFF -DQUILLABY_BENCH=OFF >/dev/null
    cmake --build "$root/build-bench" --target quillaby-cli >/dev/null
    cli="$root/build-bench/src/cli/quillaby-cli"
fi

# The real ImageMagick, called by its full path.
convert=/usr/bin/convert
if [ ! -x "$convert" ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
        imagemagick
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_test_cursor.py" "$work/test.ani" "$work/frames" 200 128
mkdir -p "$work/out"

# Best wall time in seconds of ROUNDS runs of the command.
best_time() {
    local best=""
    for _ in $(seq "$rounds"); do
        local start end t
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        t=$(python3 -c "print($end - $start)")
        best=$(python3 -c "print(min($t, ${best:-$t}))")
    done
    echo "$best"
}

report() {
    local name=$1 ours=$2 theirs=$3
    printf '%-40s quillaby %7.3f s   ImageMagick %7.3f s   ratio %.3f\n' \
        "$name" "$ours" "$theirs" "$(python3 -c "print($ours / $theirs)")"
}

depth_q=$(best_time "$cli" depth "$work/test.ani" "$work/out/depth.ani" --bits 8)
depth_m=$(best_time "$convert" "$work"/frames/*.png +dither -colors 256 "$work/out/q_%03d.png")
resize_q=$(best_time "$cli" resize "$work/test.ani" "$work/out/resize.ani" --size 48x48 \
    --method fit)
resize_m=$(best_time "$convert" "$work"/frames/*.png -resize '48x48!' "$work/out/r_%03d.png")

echo "200 steps of 128 x 128 32-bit frames, best of $rounds runs"
report "depth --bits 8 / +dither -colors 256" "$depth_q" "$depth_m"
report "resize 48x48 fit / -resize 48x48!" "$resize_q" "$resize_m"
