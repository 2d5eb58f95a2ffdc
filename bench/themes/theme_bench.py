#!/usr/bin/env python3
"""Whole X cursor themes through `theme export-windows` and `theme build`, side by side with
xcursorgen.

For each theme: `quillaby-cli theme export-windows THEME` (no peer here: reported per role and
per image written, counted in the rebuilt theme), then `quillaby-cli theme build` of that
export, against xcursorgen writing the same cursors from PNG files of the very images our build
wrote (those PNGs are made untimed), one xcursorgen run per cursor as theme build scripts do. The peer makes no links: the other
names of a role, which our build links, are left out of its time. Prints the median of RUNS
runs and the ratio ours / xcursorgen (below 1: we are faster).

usage: bench/themes/theme_bench.py [--cli build/src/cli/quillaby-cli] [--runs 3]
                                   [THEME_DIR ...]   (default Adwaita and breeze_cursors)
Run it at `nice -n 10` on a shared machine.
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

IMAGE_TYPE = 0xFFFD0002


def xcursor_images(path):
    with open(path, "rb") as f:
        data = f.read()
    _magic, header, _version, count = struct.unpack_from("<4sIII", data, 0)
    for i in range(count):
        kind, _subtype, at = struct.unpack_from("<III", data, header + 12 * i)
        if kind == IMAGE_TYPE:
            chunk, _t, nominal, _v, width, height, xhot, yhot, delay = struct.unpack_from(
                "<9I", data, at)
            yield nominal, width, height, xhot, yhot, delay, data[at + chunk:at + chunk +
                                                                  4 * width * height]


def png(width, height, premultiplied):
    """Straight RGBA PNG of premultiplied little-endian ARGB, as xcursorgen wants it."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        row = premultiplied[4 * width * y:4 * width * (y + 1)]
        for x in range(0, len(row), 4):
            b, g, r, a = row[x], row[x + 1], row[x + 2], row[x + 3]
            if a == 0:
                raw += b"\0\0\0\0"
            elif a == 255:
                raw += bytes((r, g, b, a))
            else:
                raw += bytes(min(255, (c * 255 + a // 2) // a) for c in (r, g, b)) + bytes((a,))

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(
            ">I", zlib.crc32(tag + body))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 1)) + chunk(b"IEND", b""))


def timed(command, runs):
    times = []
    for _ in range(runs):
        started = time.monotonic()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.monotonic() - started)
    return statistics.median(times)


def peer_script(theme, work):
    """A shell script that writes the cursor files of `theme` again with xcursorgen."""
    cursors = os.path.join(theme, "cursors")
    pngs = os.path.join(work, "png")
    os.makedirs(pngs)
    lines = ["set -e", 'out="$1"', 'mkdir -p "$out/cursors"', 'cd "$out/cursors"']
    for name in sorted(os.listdir(cursors)):
        path = os.path.join(cursors, name)
        if os.path.islink(path):
            continue
        config = []
        for i, (nominal, width, height, xhot, yhot, delay, pixels) in enumerate(
                xcursor_images(path)):
            file = os.path.join(pngs, "%s-%04d.png" % (name, i))
            with open(file, "wb") as f:
                f.write(png(width, height, pixels))
            config.append("%d %d %d %s %d" % (nominal, xhot, yhot, file, delay))
        with open(os.path.join(work, name + ".config"), "w") as f:
            f.write("\n".join(config) + "\n")
        lines.append("xcursorgen %s %s" % (os.path.join(work, name + ".config"), name))
    script = os.path.join(work, "peer.sh")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    return script


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default="build/src/cli/quillaby-cli")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("themes", nargs="*",
                        default=["/usr/share/icons/Adwaita", "/usr/share/icons/breeze_cursors"])
    options = parser.parse_args()
    if not shutil.which("xcursorgen"):
        sys.exit("xcursorgen is not installed (x11-apps)")
    cli = os.path.abspath(options.cli)
    start = timed([cli, "--version"], options.runs)
    print("median of %d runs; quillaby-cli's process start: %.3f s" % (options.runs, start))
    for theme in options.themes:
        name = os.path.basename(theme.rstrip("/"))
        work = tempfile.mkdtemp(prefix="quillaby-theme-bench.")
        try:
            windows, ours = os.path.join(work, "windows"), os.path.join(work, "ours")
            export = timed([cli, "theme", "export-windows", theme, windows, "-q"], options.runs)
            roles = len([f for f in os.listdir(windows) if f != "install.inf"])
            build = timed([cli, "theme", "build", windows, ours, "-q"], options.runs)
            script = peer_script(ours, os.path.join(work, "peer"))
            peer = timed(["sh", script, os.path.join(work, "theirs")], options.runs)
            built = sum(1 for f in os.listdir(os.path.join(ours, "cursors"))
                        if not os.path.islink(os.path.join(ours, "cursors", f)))
            built_images = sum(sum(1 for _ in xcursor_images(os.path.join(ours, "cursors", f)))
                               for f in os.listdir(os.path.join(ours, "cursors"))
                               if not os.path.islink(os.path.join(ours, "cursors", f)))
            print("%s:" % name)
            print("  theme export-windows: %.3f s for %d roles, %d images: %.1f ms a role, "
                  "%.2f ms an image" % (export, roles, built_images, 1000 * export / max(roles, 1),
                                        1000 * export / max(built_images, 1)))
            print("  theme build:          %.3f s for %d cursors, %d images" % (
                build, built, built_images))
            print("  xcursorgen:           %.3f s, the same cursors from PNG files" % peer)
            print("  ratio build / xcursorgen: %.2f (%.2f without our process start)" % (
                build / peer, (build - start) / peer))
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
