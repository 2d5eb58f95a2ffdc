#!/usr/bin/python3
"""Writes an animated cursor of STEPS steps that all show one SIZE x SIZE 32-bit frame (a
sequence chunk points every step at it), so the file is one frame's bytes plus 4 bytes a step.

usage: make_long_ani.py OUT [STEPS] [SIZE]
"""
import struct
import sys

out = sys.argv[1]
steps = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
size = int(sys.argv[3]) if len(sys.argv) > 3 else 256


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
pixels = bytes(v for y in range(size) for x in range(size) for v in (x & 255, y & 255, (x ^ y) & 255, 255))
mask = bytes((size + 31) // 32 * 4 * size)
image = header + pixels + mask
# A width or height of 256 is stored as 0 in the directory entry.
entry = struct.pack("<BBBBHHII", size & 255, size & 255, 0, 0, 1, 1, len(image), 22)
icon = struct.pack("<HHH", 0, 2, 1) + entry + image

anih = struct.pack("<9I", 36, 1, steps, 0, 0, 0, 0, 6, 1 | 2)
seq = struct.pack("<%dI" % steps, *([0] * steps))
body = b"ACON" + chunk(b"anih", anih) + chunk(b"seq ", seq) + chunk(b"LIST", b"fram" + chunk(b"icon", icon))
with open(out, "wb") as f:
    f.write(chunk(b"RIFF", body))
