#!/usr/bin/env python3
"""Builds hostile input files and runs each through quillaby-cli under /usr/bin/time.

Every input is made here from nothing (Python's zlib, and ffmpeg or ImageMagick where
a JPEG or an AVI clip is needed), so the figures can be reproduced on any checkout:

    bench/hostile/run.sh [path/to/quillaby-cli] [--keep DIR]

A row passes when the input is refused (or handled) in under a second with a peak
resident size under 256 MB; an accepted large picture passes when its import costs at
most 16 bytes a pixel at its peak. The second table covers where files are read and
written (a watched folder beside the input stays untouched), files that are no files or too
large, X cursors whose headers ask for more than they hold, a disassembly export stopped by
a signal, and how the disassembly scales from 10,000 to 100,000 steps (time within 15
times for 10 times the steps).
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

LIMIT_SECONDS = 1.0
LIMIT_MB = 256.0


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def chunk(tag, body):
    pad = b"\0" if len(body) % 2 else b""
    return tag + u32(len(body)) + body + pad


def tiny_cursor(side=32):
    """A 24-bit cursor file of side x side, black with a white diagonal, opaque."""
    rows = []
    for y in range(side):
        row = bytearray()
        for x in range(side):
            row += b"\xff\xff\xff" if x == y else b"\0\0\0"
        rows.append(bytes(row))
    xor = b"".join(reversed(rows))
    and_mask = b"\0" * (4 * side)
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 24, 0, 0, 0, 0, 0, 0)
    image = header + xor + and_mask
    directory = u16(0) + u16(2) + u16(1)
    entry = bytes([side, side, 0, 0]) + u16(0) + u16(0) + u32(len(image)) + u32(22)
    return directory + entry + image


def ani(steps):
    """An animated cursor of one frame whose header claims `steps` steps."""
    anih = struct.pack("<9I", 36, 1, steps, 0, 0, 0, 0, 10, 1)
    frames = b"LIST" + u32(4 + 8 + len(tiny_cursor()) + len(tiny_cursor()) % 2) + b"fram"
    frames += chunk(b"icon", tiny_cursor())
    body = b"ACON" + chunk(b"anih", anih) + frames
    return b"RIFF" + u32(len(body)) + body


def gif(width, height, frames=1):
    """A GIF of `frames` one-pixel images on a logical screen of the size given."""
    out = bytearray(b"GIF89a" + u16(width) + u16(height) + bytes([0x80, 0, 0]))
    out += b"\0\0\0\xff\xff\xff"
    for i in range(frames):
        out += b"," + u16(i % 64) + u16(0) + u16(1) + u16(1) + b"\0"
        out += bytes([2, 2, 0x4C, 0x01, 0])
    out += b";"
    return bytes(out)


def bmp_header(width, height, bits=24):
    """54 bytes: file and info headers claiming a picture, no pixels."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 0, 0, 0, 0)
    return b"BM" + u32(54) + u32(0) + u32(54) + info


def png_chunk(tag, body):
    return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))


def png(width, height, path, color=(40, 90, 200)):
    """A real, complete RGB PNG of one colour, compressed row by row (little memory)."""
    compressor = zlib.compressobj(6)
    row = b"\0" + bytes(color) * width
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        data = bytearray()
        for _ in range(height):
            data += compressor.compress(row)
            if len(data) > 1 << 20:
                f.write(png_chunk(b"IDAT", bytes(data)))
                data = bytearray()
        data += compressor.flush()
        f.write(png_chunk(b"IDAT", bytes(data)))
        f.write(png_chunk(b"IEND", b""))


def psd_header(width, height, padding):
    """A PSD header claiming an RGB picture, then `padding` zero bytes."""
    head = b"8BPS" + struct.pack(">H", 1) + b"\0" * 6 + struct.pack(">HIIHH", 3, height, width, 8, 3)
    return head + b"\0" * padding


def jpeg_claiming(width, height, work):
    """A real 8 x 8 JPEG whose frame header is rewritten to claim another size."""
    small = os.path.join(work, "small.jpg")
    if shutil.which("ffmpeg"):
        cmd = ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=8x8",
               "-frames:v", "1", small]
    elif shutil.which("convert"):
        cmd = ["convert", "-size", "8x8", "xc:red", small]
    else:
        return None
    if subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
        return None
    data = bytearray(open(small, "rb").read())
    for marker in (b"\xff\xc0", b"\xff\xc1", b"\xff\xc2"):
        at = data.find(marker)
        if at >= 0:
            data[at + 5:at + 9] = struct.pack(">HH", height, width)
            return bytes(data)
    return None


def avi_claiming(frames, work):
    """A real 2-frame AVI clip whose headers claim `frames` frames."""
    if not shutil.which("ffmpeg"):
        return None
    clip = os.path.join(work, "small.avi")
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=blue:s=16x16:r=10",
           "-frames:v", "2", "-c:v", "rawvideo", "-pix_fmt", "bgr24", clip]
    if subprocess.run(cmd).returncode:
        return None
    data = bytearray(open(clip, "rb").read())
    at = data.find(b"avih")
    if at >= 0:
        data[at + 8 + 16:at + 8 + 20] = u32(frames)   # dwTotalFrames
    at = data.find(b"strh")
    if at >= 0:
        data[at + 8 + 32:at + 8 + 36] = u32(frames)   # dwLength
    return bytes(data)


def cursor_frame(side, shift):
    """A 24-bit cursor file whose white diagonal is moved by `shift`, so frames differ."""
    rows = []
    for y in range(side):
        rows.append(b"".join(b"\xff\xff\xff" if (x + shift) % side == y else b"\0\0\0"
                             for x in range(side)))
    xor = b"".join(reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 24, 0, 0, 0, 0, 0, 0)
    image = header + xor + b"\0" * (4 * side)
    entry = bytes([side, side, 0, 0]) + u16(0) + u16(0) + u32(len(image)) + u32(22)
    return u16(0) + u16(2) + u16(1) + entry + image


def sequenced_ani(steps, frames=4):
    """A real animated cursor of `frames` frames played over `steps` steps of varied lengths."""
    icons = [cursor_frame(32, i) for i in range(frames)]
    anih = struct.pack("<9I", 36, frames, steps, 0, 0, 0, 0, 10, 3)
    fram = b"fram" + b"".join(chunk(b"icon", icon) for icon in icons)
    seq = b"".join(u32(i % frames) for i in range(steps))
    rate = b"".join(u32(5 + i % 3) for i in range(steps))
    body = b"ACON" + chunk(b"anih", anih) + b"LIST" + u32(len(fram)) + fram
    body += chunk(b"seq ", seq) + chunk(b"rate", rate)
    return b"RIFF" + u32(len(body)) + body


def xcursor(images, entries=None):
    """An X cursor file; `images` are (nominal, width, height, pixel bytes or None for a
    sparse hole). `entries` repeats the table: a list of indexes into the images."""
    entries = entries if entries is not None else list(range(len(images)))
    head = b"Xcur" + u32(16) + u32(0x10000) + u32(len(entries))
    table_end = 16 + 12 * len(entries)
    chunks, positions, at = [], [], table_end
    for nominal, width, height, _ in images:
        positions.append(at)
        at += 36 + width * height * 4
    table = b"".join(u32(0xFFFD0002) + u32(images[i][0]) + u32(positions[i]) for i in entries)
    return head + table, positions


def write_xcursor(path, images, entries=None):
    """Writes it, leaving holes where no pixel bytes are given (a sparse file, as truncate
    makes one), so a huge image costs no disk."""
    head, positions = xcursor(images, entries)
    with open(path, "wb") as f:
        f.write(head)
        end = len(head)
        for (nominal, width, height, pixels), at in zip(images, positions):
            f.seek(at)
            f.write(u32(36) + u32(0xFFFD0002) + u32(nominal) + u32(1) + u32(width) +
                    u32(height) + u32(0) + u32(0) + u32(50))
            if pixels is not None:
                f.write(pixels)
            end = at + 36 + width * height * 4
        f.truncate(end)


def snapshot(folder):
    """Every file below the folder with its size, time and bytes: what "untouched" means."""
    seen = {}
    for root, dirs, files in os.walk(folder):
        for name in files + dirs:
            p = os.path.join(root, name)
            st = os.lstat(p)
            data = open(p, "rb").read() if os.path.isfile(p) and not os.path.islink(p) else b""
            seen[os.path.relpath(p, folder)] = (st.st_size, st.st_mtime_ns, data)
    return seen


def temporaries(folder):
    return [n for n in os.listdir(folder) if n.startswith(".qb")]


def paths_and_sizes(cli, work, write):
    """The rows about where files are read and written, what a reader takes, and how the
    disassembly scales. Each row: (name, command, verdict, detail, seconds, MB)."""
    rows = []

    def row(name, args, expect, check=None, cwd=None):
        try:
            code, first, seconds, mb = run(cli, args, cwd or work, timeout=120)
        except subprocess.TimeoutExpired:
            rows.append((name, " ".join(args), False, "still running after 120 s", 120.0, 0.0))
            return 120.0, 0.0
        ok = (code != 0 and bool(first)) if expect == "refuse" else code == 0
        if expect == "refuse":
            ok = ok and seconds < LIMIT_SECONDS and mb < LIMIT_MB
        detail = first
        if check:
            extra_ok, extra = check()
            ok = ok and extra_ok
            detail = extra + ("; " + first if first else "")
        rows.append((name, " ".join(args), ok, detail, seconds, mb))
        return seconds, mb

    # A disassembly whose steps name files outside its folder; a watched folder beside it.
    qbd = os.path.join(work, "qbd")
    outside = os.path.join(work, "outside")
    os.makedirs(qbd, exist_ok=True)
    os.makedirs(outside, exist_ok=True)
    png(32, 32, os.path.join(qbd, "s0.png"))
    png(32, 32, os.path.join(outside, "secret.png"))
    os.symlink(os.path.join(outside, "secret.png"), os.path.join(qbd, "link.png"))
    watched = snapshot(outside)
    for label, name in (("relative", "../outside/secret.png"),
                        ("absolute", os.path.join(outside, "secret.png")),
                        ("link", "link.png")):
        text = ("[MainInfo]\r\nGenerator=Quillaby\r\nFrameCount=2\r\n[Frame0]\r\nPNGFile=s0.png\r\n"
                f"[Frame1]\r\nPNGFile={name}\r\n")
        write(f"qbd/{label}.qbd", text.encode())
        row(f"{label}.qbd", ["convert", f"qbd/{label}.qbd", "out.ani"], "refuse",
            lambda: (snapshot(outside) == watched and not os.path.exists(os.path.join(work, "out.ani")),
                     "outside untouched, no output"))

    # A title with a line break that once rewrote the disassembly's own lines.
    write("sixteen.ani", sequenced_ani(16, 16))
    title = "a\nPNGFile=../outside/secret.png"
    row("title", ["edit", "sixteen.ani", "titled.ani", "--title", title], "handle")
    os.makedirs(os.path.join(work, "t"), exist_ok=True)
    row("titled.ani", ["convert", "titled.ani", "t/t.qbd"], "handle")

    def same_title():
        out = subprocess.run([cli, "info", "t/t.qbd"], cwd=work, capture_output=True)
        try:
            import json
            info = json.loads(out.stdout)
            good = info.get("title") == title and info.get("steps") == 16
            return good, f"read back: {info.get('steps')} steps, title kept: {info.get('title') == title}"
        except ValueError:
            return False, "info gave no JSON"
    row("t.qbd", ["info", "t/t.qbd"], "handle", same_title)

    # Files that are no files, or far larger than anything we read.
    for name in ("sparse.ani", "sparse.gif"):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(b"RIFF" if name.endswith(".ani") else b"GIF89a")
        os.truncate(path, 1 << 30)
        row(name, ["info", name], "refuse")
    os.mkfifo(os.path.join(work, "fifo.ani"))
    row("fifo.ani", ["info", "fifo.ani"], "refuse")
    os.symlink("/dev/zero", os.path.join(work, "zero.ani"))
    row("zero.ani", ["info", "zero.ani"], "refuse")

    # X cursors: a real 32767 x 32767 image (sparse), one just under the size ceiling, and a
    # table of 65,536 entries all naming one 1 x 1 image.
    write_xcursor(os.path.join(work, "giant.cursor"), [(32767, 32767, 32767, None)])
    row("giant.cursor", ["convert", "giant.cursor", "out.ani"], "refuse")
    write_xcursor(os.path.join(work, "large.cursor"), [(32, 32, 32, b"\xff" * 4096),
                                                       (8000, 8000, 8000, None)])
    row("large.cursor", ["convert", "large.cursor", "out.ani"], "refuse")
    row("large.cursor", ["convert", "--size", "32", "large.cursor", "out.ani"], "handle")
    write_xcursor(os.path.join(work, "shared.cursor"), [(24, 1, 1, b"\x33\x22\x11\xff")],
                  [0] * 65536)
    row("shared.cursor", ["convert", "shared.cursor", "shared.ani"], "handle")
    os.makedirs(os.path.join(work, "s"), exist_ok=True)
    row("shared.cursor", ["convert", "shared.cursor", "s/shared.qbd"], "handle")

    # A disassembly export stopped by a signal, then run again.
    write("many.ani", sequenced_ani(20000, 16))
    for signal_name, number in (("TERM", 15), ("INT", 2), ("KILL", 9)):
        folder = os.path.join(work, "k" + signal_name)
        os.makedirs(folder, exist_ok=True)
        proc = subprocess.Popen([cli, "convert", "many.ani", f"k{signal_name}/m.qbd"], cwd=work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        proc.send_signal(number)
        proc.wait()
        left = len(temporaries(folder))
        rows.append((f"SIG{signal_name}", f"convert many.ani k{signal_name}/m.qbd",
                     number == 9 or left == 0, f"{left} temporaries left", 0.0, 0.0))
        row(f"again", ["convert", "many.ani", f"k{signal_name}/m.qbd"], "handle",
            lambda: (not temporaries(folder), f"{len(temporaries(folder))} temporaries after"))

    # The disassembly scales: info and convert both ways at 10,000 and 100,000 steps.
    figures = {}
    for steps in (10000, 100000):
        folder = f"d{steps}"
        os.makedirs(os.path.join(work, folder), exist_ok=True)
        write(f"{folder}.ani", sequenced_ani(steps))
        figures[steps] = [
            row(f"{steps} steps", ["convert", f"{folder}.ani", f"{folder}/d.qbd"], "handle"),
            row(f"{steps} steps", ["info", f"{folder}/d.qbd"], "handle"),
            row(f"{steps} steps", ["convert", f"{folder}/d.qbd", f"{folder}.back.ani"], "handle"),
        ]
    for i, what in enumerate(("to .qbd", "info .qbd", ".qbd to .ani")):
        small, large = figures[10000][i][0], figures[100000][i][0]
        ratio = large / small if small > 0 else float("inf")
        rows.append(("10x steps", what, ratio < 15, f"time x{ratio:.1f} for 10x the steps",
                     large, figures[100000][i][1]))
    return rows


def run(cli, args, work, timeout=600):
    """Runs the command under /usr/bin/time; returns (exit code, stderr's first line, s, MB)."""
    stats = os.path.join(work, "time.txt")
    started = time.monotonic()
    proc = subprocess.run(["/usr/bin/time", "-o", stats, "-f", "%e %M", cli] + args,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=work,
                          timeout=timeout)
    wall = time.monotonic() - started
    seconds, kilobytes = wall, 0
    with open(stats) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                try:
                    seconds, kilobytes = float(parts[0]), int(parts[1])
                except ValueError:
                    pass
    lines = [l for l in proc.stderr.decode("utf-8", "replace").splitlines()
             if l.strip() and not l.startswith("Command ")]
    first = lines[0] if lines else ""
    return proc.returncode, first, seconds, kilobytes / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli", nargs="?", default="build/src/cli/quillaby-cli")
    parser.add_argument("--keep", help="build the inputs in this folder and keep them")
    parser.add_argument("--paths-only", action="store_true",
                        help="only the second table (paths, file sizes, the disassembly)")
    options = parser.parse_args()
    cli = os.path.abspath(options.cli)
    if not os.access(cli, os.X_OK):
        sys.exit(f"{options.cli}: not an executable; build quillaby-cli first")

    work = options.keep or tempfile.mkdtemp(prefix="quillaby-hostile-")
    os.makedirs(work, exist_ok=True)

    def write(name, data):
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        return name

    write("valid.ani", ani(1))
    inputs = []  # (file, commands, expectation, pixels of an accepted picture)
    inputs.append((write("steps.ani", ani(0x7FFFFFFF)), ["info"], "refuse", 0))
    inputs.append((write("screen.gif", gif(65535, 65535)), ["convert", "export-frame", "import"],
                   "refuse", 0))
    inputs.append((write("frames.gif", gif(8192, 8192, 200)), ["convert"], "refuse", 0))
    inputs.append((write("header.bmp", bmp_header(8192, 8192)), ["convert", "import"],
                   "refuse", 0))
    inputs.append((write("huge.bmp", bmp_header(20000, 20000)), ["import"], "refuse", 0))
    inputs.append((write("huge.psd", psd_header(9000, 9000, 6 << 20)), ["import"], "refuse", 0))
    jpeg = jpeg_claiming(20000, 20000, work)
    if jpeg:
        inputs.append((write("huge.jpg", jpeg), ["import"], "refuse", 0))
    avi = avi_claiming(0x7FFFFFFF, work)
    if avi:
        inputs.append((write("length.avi", avi), ["convert"], "refuse", 0))
    if options.paths_only:
        inputs = []
    else:
        print("building a 20000 x 20000 PNG and a 4096 x 4096 one ...", file=sys.stderr)
        png(20000, 20000, os.path.join(work, "huge.png"))
        inputs.append(("huge.png", ["import"], "refuse", 0))
        png(4096, 4096, os.path.join(work, "large.png"))
        inputs.append(("large.png", ["import"], "handle", 4096 * 4096))

    def command(kind, name):
        if kind == "info":
            return ["info", name]
        if kind == "convert":
            return ["convert", name, "out.ani"]
        if kind == "export-frame":
            return ["export-frame", name, "0", "out.png"]
        return ["edit", "valid.ani", "out.ani", "--import", name]

    header = f"{'input':<12} {'command':<46} {'exit':>4}  {'seconds':>7} {'peak MB':>8}  {'':<6} stderr (first line)"
    print(header)
    print("-" * len(header))
    failures = 0
    for name, kinds, expectation, pixels in inputs:
        for kind in kinds:
            args = command(kind, name)
            code, first, seconds, mb = run(cli, args, work)
            if expectation == "refuse":
                ok = code != 0 and seconds < LIMIT_SECONDS and mb < LIMIT_MB and first and \
                    "bad_alloc" not in first
                verdict = "PASS" if ok else "FAIL"
            else:
                per_pixel = mb * 1024 * 1024 / pixels
                ok = code == 0 and per_pixel <= 16
                verdict = "PASS" if ok else "FAIL"
                first = first or f"(imported; {per_pixel:.1f} bytes a pixel at the peak)"
            failures += not ok
            shown = " ".join(args)
            print(f"{name:<12} {shown:<46} {code:>4}  {seconds:>7.2f} {mb:>8.1f}  {verdict:<6} {first[:110]}")
    print()
    header = f"{'case':<14} {'command':<46} {'seconds':>7} {'peak MB':>8}  {'':<6} detail"
    print(header)
    print("-" * len(header))
    for name, shown, ok, detail, seconds, mb in paths_and_sizes(cli, work, write):
        failures += not ok
        print(f"{name:<14} {shown[:46]:<46} {seconds:>7.2f} {mb:>8.1f}  {'PASS' if ok else 'FAIL':<6} {detail[:110]}")
    if not options.keep:
        shutil.rmtree(work, ignore_errors=True)
    print(f"\n{failures} of the rows above fail" if failures else "\nevery row passes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
