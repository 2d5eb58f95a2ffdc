#!/usr/bin/python3
"""X cursor writing against xcursorgen on cursors nobody tuned for: animated and still cursors
of the X cursor themes installed in /usr/share/icons, each made an .ani first (not timed), then
written back as an X cursor at the nominal sizes its source holds. xcursorgen builds the same
sizes from PNG files of our output's images (not timed either). Prints each cursor's best CPU
and wall times of RUNS rounds, the totals and their ratios (below 1: we are faster).

usage: bench/xcursor/compare_themes.py [RUNS]   (QUILLABY_BUILD chooses the build folder)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "speed"))
import measure  # noqa: E402

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
cli = measure.cli()
if not shutil.which("xcursorgen"):
    sys.exit("xcursorgen is not installed (x11-apps)")

CURSORS = [
    "Adwaita/cursors/watch", "Adwaita/cursors/left_ptr",
    "Bibata-Modern-Ice/cursors/wait", "Bibata-Original-Amber/cursors/left_ptr",
    "Breeze_Snow/cursors/wait", "Breeze_Snow/cursors/hand2",
    "DMZ-White/cursors/watch", "DMZ-Black/cursors/left_ptr",
    "oxy-white/cursors/wait", "oxy-black/cursors/pointer",
    "Chameleon-Pearl-Regular/cursors/watch", "whiteglass/cursors/left_ptr",
]


def u32s(data, at, count):
    return struct.unpack_from("<%dI" % count, data, at)


def nominal_sizes(path):
    data = open(path, "rb").read()
    sizes = []
    for i in range(u32s(data, 12, 1)[0]):
        kind, nominal, _ = u32s(data, 16 + 12 * i, 3)
        if kind == 0xFFFD0002 and nominal not in sizes:
            sizes.append(nominal)
    return sizes


def png(width, height, rgba):
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def pngs_for_xcursorgen(xcursor, folder):
    """One PNG per image of our file, unpremultiplied, and xcursorgen's config for them."""
    data = open(xcursor, "rb").read()
    lines = []
    for i in range(u32s(data, 12, 1)[0]):
        kind, nominal, at = u32s(data, 16 + 12 * i, 3)
        if kind != 0xFFFD0002:
            continue
        width, height, xhot, yhot, delay = u32s(data, at + 16, 5)
        rgba = bytearray()
        for p in u32s(data, at + 36, width * height):
            a = p >> 24
            def un(c):
                return min(255, (c * 255 + a // 2) // a) if a else 0
            rgba += bytes((un((p >> 16) & 255), un((p >> 8) & 255), un(p & 255), a))
        name = os.path.join(folder, "f%04d.png" % i)
        open(name, "wb").write(png(width, height, bytes(rgba)))
        lines.append("%d %d %d %s %d" % (nominal, xhot, yhot, name, delay))
    config = os.path.join(folder, "config")
    open(config, "w").write("\n".join(lines) + "\n")
    return config


totals = {"ours": [0.0, 0.0], "xcursorgen": [0.0, 0.0]}
with tempfile.TemporaryDirectory(prefix="quillaby-themes-") as work:
    print(f"X cursor writing on installed themes, best of {runs} (cpu / wall ms):")
    for n, cursor in enumerate(CURSORS):
        source = "/usr/share/icons/" + cursor
        if not os.path.exists(source):
            print(f"  {cursor}: not installed, skipped")
            continue
        folder = os.path.join(work, str(n))
        os.mkdir(folder)
        ani = os.path.join(folder, "in.ani")
        subprocess.run([cli, "convert", "--quiet", source, ani], check=True)
        sizes = ",".join(str(s) for s in nominal_sizes(source))
        ours = os.path.join(folder, "ours")
        argv = [cli, "convert", "--quiet", ani, ours, "--format", "xcursor", "--sizes", sizes]
        subprocess.run(argv, check=True)
        config = pngs_for_xcursorgen(ours, folder)
        best = measure.compare({"ours": argv,
                                "xcursorgen": ["xcursorgen", config, os.path.join(folder, "theirs")]},
                               runs)
        for name in totals:
            totals[name][0] += best[name][1]
            totals[name][1] += best[name][0]

        print(f"  {cursor:<40} sizes {sizes:<22} ours {best['ours'][1] * 1000:6.1f} / "
              f"{best['ours'][0] * 1000:6.1f}  xcursorgen {best['xcursorgen'][1] * 1000:6.1f} / "
              f"{best['xcursorgen'][0] * 1000:6.1f}  cpu ratio "
              f"{best['ours'][1] / max(best['xcursorgen'][1], 1e-9):.2f}")
    (oc, ow), (xc, xw) = totals["ours"], totals["xcursorgen"]
    print(f"  total: ours {oc * 1000:.1f} / {ow * 1000:.1f}, xcursorgen {xc * 1000:.1f} / "
          f"{xw * 1000:.1f}; ratio cpu {oc / xc:.2f}, wall {ow / xw:.2f}")
