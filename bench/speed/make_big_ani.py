#!/usr/bin/python3
"""Writes an animated cursor of STEPS distinct 64 x 64 32-bit frames (about 17 KB each).

usage: make_big_ani.py OUT [STEPS]
"""
import struct
import sys

out, steps = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 10000
W = H = 64


def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


HEADER = struct.pack("<IiiHHIIiiII", 40, W, 2 * H, 1, 32, 0, 0, 0, 0, 0, 0)
GRADIENT = bytes(v for y in range(H) for x in range(W) for v in (x * 4, y * 4, x ^ y, 255))
MASK = bytes(W // 8 * H)


def frame(n):
    # The frame number in the first pixels: no two frames are alike.
    pixels = bytes((n & 255, n >> 8 & 255, n >> 16 & 255, 255)) * 4 + GRADIENT[16:]
    image = HEADER + pixels + MASK
    entry = struct.pack("<BBBBHHII", W, H, 0, 0, 1, 32, len(image), 22)
    return struct.pack("<HHH", 0, 2, 1) + entry + image


anih = struct.pack("<9I", 36, steps, steps, 0, 0, 0, 0, 6, 1)
with open(out, "wb") as f:
    body = bytearray(b"ACON") + chunk(b"anih", anih)
    fram = bytearray(b"fram")
    for n in range(steps):
        fram += chunk(b"icon", frame(n))
    body += chunk(b"LIST", bytes(fram))
    f.write(chunk(b"RIFF", bytes(body)))
