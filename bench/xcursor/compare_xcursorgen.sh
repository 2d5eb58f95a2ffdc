#!/usr/bin/env bash
# X cursor export against xcursorgen, side by side on the same 60 frames at four sizes.
#
# A 60-step, 64 x 64, 32-bit cursor (a turning gradient with a soft-edged disc, so every frame
# differs and has partial alpha) is timed: quillaby-cli building an X cursor file at sizes 24,
# 32, 48 and 64 from the .ani, and xcursorgen building the same sizes from the 240 PNG files
# we export for it (that export is not timed). Both read from disk and write a file. Prints the
# best of RUNS alternating runs of each by wall and by CPU time, and the ratios (below 1: we
# are faster).
#
# usage: bench/xcursor/compare_xcursorgen.sh [BUILD_DIR] [RUNS]
set -euo pipefail

build_dir="${1:-$(dirname "$0")/../../build}"
runs="${2:-7}"
cli="$build_dir/src/cli/quillaby-cli"
[ -x "$cli" ] || { echo "quillaby-cli not found at $cli (build it first)" >&2; exit 1; }
command -v xcursorgen >/dev/null || { echo "xcursorgen is not installed (x11-apps)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import math, struct, sys
folder = sys.argv[1]
steps, size = 60, 64

def frame(n):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up, as cursor bitmaps are stored
        row = bytearray()
        for x in range(size):
            d = math.hypot(x - 31.5, y - 31.5)
            a = max(0, min(255, int((30 - d) * 64)))
            t = (math.atan2(y - 31.5, x - 31.5) + n * 2 * math.pi / steps) % (2 * math.pi)
            r = int(127 + 127 * math.sin(t)); g = int(127 + 127 * math.cos(t)); b = (x * 4) & 255
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    mask = bytes(size * size // 8)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    return struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 8, 8, len(image), 22) + image

def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

anih = struct.pack("<9I", 36, steps, steps, 0, 0, 0, 0, 4, 1)
fram = b"fram" + b"".join(chunk(b"icon", frame(n)) for n in range(steps))
body = b"ACON" + chunk(b"anih", anih) + chunk(b"LIST", fram)
open(folder + "/bench.ani", "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY

sizes=24,32,48,64
"$cli" convert --quiet "$work/bench.ani" "$work/ours" --format xcursor --sizes "$sizes"

# The PNG files for xcursorgen: our own file's images, one PNG per step and size.
python3 - "$work" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]
data = open(folder + "/ours", "rb").read()
u32 = lambda at: struct.unpack_from("<I", data, at)[0]
count = u32(12)
def png(width, height, rgba):
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    c = lambda tag, body: struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    return b"\x89PNG\r\n\x1a\n" + c(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) + c(b"IDAT", zlib.compress(raw)) + c(b"IEND", b"")
lines = []
for i in range(count):
    kind, nominal, at = struct.unpack_from("<III", data, 16 + 12 * i)
    if kind != 0xFFFD0002:
        continue
    width, height, xhot, yhot, delay = struct.unpack_from("<5I", data, at + 16)
    rgba = bytearray()
    for p in struct.unpack_from("<%dI" % (width * height), data, at + 36):
        a = p >> 24
        un = lambda c: min(255, (c * 255 + a // 2) // a) if a else 0
        rgba += bytes((un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), a))
    name = "%s/f%03d.png" % (folder, i)
    open(name, "wb").write(png(width, height, bytes(rgba)))
    lines.append("%d %d %d %s %d" % (nominal, xhot, yhot, name, delay))
open(folder + "/config", "w").write("\n".join(lines) + "\n")
PY

# Best of RUNS alternating runs, by wall and by CPU time (user + system, the steadier figure on
# a shared machine), through the speed scripts' timer.
python3 - "$(dirname "$0")/../speed" "$runs" "$sizes" "$work" "$cli" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import measure
runs, sizes, work, cli = int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
best = measure.compare({
    "xcursorgen from PNG files": ["xcursorgen", work + "/config", work + "/theirs"],
    "quillaby-cli convert --format xcursor": [cli, "convert", "--quiet", work + "/bench.ani",
                                              work + "/ours", "--format", "xcursor", "--sizes",
                                              sizes],
    "quillaby-cli --version (process start)": [cli, "--version"],
}, runs)
print(f"60 steps of 64 x 64 at sizes {sizes}, best of {runs} runs "
      f"({os.path.getsize(work + '/ours')} bytes ours, {os.path.getsize(work + '/theirs')} theirs):")
measure.report(best, "xcursorgen from PNG files")
PY
