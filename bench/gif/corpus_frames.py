"""Writes 100 real 64 x 64 RGBA frames from the corpus cursors and a .qbd disassembly of them.

Each animated cursor's 64 x 64 images are taken from its icon chunks (the reader keeps only the
smallest size of a multi-size frame, so they are read here); the frames of several cursors follow
one another, as in a document pasted together from them.

usage: corpus_frames.py CORPUS_ANI_FOLDER OUT_FOLDER [STEPS]
"""
import io
import struct
import sys

from PIL import Image

SOURCES = ["uxkjaer-AppStarting", "hypnotic-wait", "woodpig-busy", "aero32-aero_working",
           "kheel-busy", "yaru-wait"]


def icon_chunks(data):
    found = []

    def walk(offset, end):
        while offset + 8 <= end:
            kind = data[offset:offset + 4]
            size = struct.unpack("<I", data[offset + 4:offset + 8])[0]
            if kind in (b"RIFF", b"LIST"):
                walk(offset + 12, offset + 8 + size)
            elif kind == b"icon":
                found.append(data[offset + 8:offset + 8 + size])
            offset += 8 + size + (size & 1)

    walk(0, len(data))
    return found


def image64(icon):
    count = struct.unpack("<H", icon[4:6])[0]
    for n in range(count):
        entry = icon[6 + 16 * n:22 + 16 * n]
        if entry[0] != 64 or entry[1] != 64:
            continue
        size, offset = struct.unpack("<II", entry[8:16])
        picture = icon[offset:offset + size]
        if picture[:4] == b"\x89PNG":
            return Image.open(io.BytesIO(picture)).convert("RGBA")
        as_icon = bytearray(icon)
        as_icon[2:4] = b"\x01\x00"  # the icon reader picks a size; the cursor reader does not
        im = Image.open(io.BytesIO(bytes(as_icon)))
        im.size = (64, 64)
        im = im.convert("RGBA")
        # Images without any alpha are masked ones whose mask this path loses: skip them.
        return im if im.getextrema()[3][0] < 255 else None
    return None


def main():
    corpus, folder = sys.argv[1], sys.argv[2]
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    frames = []
    for name in SOURCES:
        data = open(f"{corpus}/{name}.ani", "rb").read()
        for icon in icon_chunks(data):
            im = image64(icon)
            if im is not None:
                frames.append(im)
    if len(frames) < steps:
        sys.exit(f"only {len(frames)} frames of 64 x 64 found")
    lines = ["", "[MainInfo]", "Generator=Quillaby", "Title=Benchmark", "Author=Bench",
             "Width=64", "Height=64", "PixelFormat=7", f"FrameCount={steps}",
             "TransparentColor=clFuchsia"]
    for n in range(steps):
        frames[n].save(f"{folder}/doc{n}.png")
        lines += ["", f"[Frame{n}]", f"PNGFile=doc{n}.png", "Length=3"]
    open(f"{folder}/doc.qbd", "w", newline="").write("\r\n".join(lines) + "\r\n")


main()
