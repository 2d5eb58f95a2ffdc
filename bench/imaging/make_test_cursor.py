#!/usr/bin/env python3
"""Writes a test animated cursor of 32-bit frames and the same frames as PNG files.

usage: make_test_cursor.py OUT.ani PNG_FOLDER [STEPS] [SIZE]

Every step is a distinct picture: a soft-edged disc of colour gradients (thousands of
colours, alpha from 0 to 255) on a transparent background. Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib


def frame_pixels(step, size):
    """Rows of (r, g, b, a) from the top."""
    rows = []
    centre = (size - 1) / 2.0
    radius = size * 0.45
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - centre, y - centre)
            a = max(0, min(255, int((radius - d) * 64)))
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            r = (x * 2 + step * 3) & 255
            g = (y * 2 + step * 5) & 255
            b = (x + y + step * 7) & 255
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def icon_chunk(rows, size):
    """A one-image cursor file holding a 32-bit picture with its AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colors = bytearray()
    mask = bytearray()
    mask_row = ((size + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (r, g, b, a) in enumerate(row):
            colors += bytes((b, g, r, a))
            if a == 0:
                bits[x >> 3] |= 0x80 >> (x & 7)
        mask += bits
    dib = header + colors + mask
    entry = struct.pack("<BBBBHHII", size & 255, size & 255, 0, 0, 0, 0, len(dib), 22)
    return struct.pack("<HHH", 0, 2, 1) + entry + dib


def chunk(fourcc, data):
    pad = b"\0" if len(data) & 1 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def write_png(path, rows, size):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def png_chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(png_chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(png_chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, folder = sys.argv[1], sys.argv[2]
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    size = int(sys.argv[4]) if len(sys.argv) > 4 else 128
    os.makedirs(folder, exist_ok=True)
    icons = []
    for step in range(steps):
        rows = frame_pixels(step, size)
        icons.append(chunk(b"icon", icon_chunk(rows, size)))
        write_png(os.path.join(folder, "frame_%03d.png" % step), rows, size)
    anih = struct.pack("<9I", 36, steps, steps, 0, 0, 0, 1, 6, 1)
    body = b"ACON" + chunk(b"anih", anih) + chunk(b"LIST", b"fram" + b"".join(icons))
    with open(out, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
