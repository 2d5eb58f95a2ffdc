"""Writes 100 real RGBA frames from animated X cursors of the installed themes and a .qbd
disassembly of them, as corpus_frames.py does for the corpus.

Each set names its cursors and the nominal size whose images come nearest 64 x 64; an image
smaller than 64 x 64 is centred on a clear 64 x 64 frame. Frames of several cursors follow one
another, each cursor's in its own order, until the set holds STEPS frames.

Sets A and B are the ones the encoder may be tuned on. Set C is kept aside: it was chosen before
any tuning and only its figures are reported, never used to choose a setting.

usage: xcursor_frames.py SET OUT_FOLDER [STEPS] [ICON_FOLDER]
"""
import os
import struct
import sys

from PIL import Image

SETS = {
    "A": [("Adwaita", "wait", 64), ("Bibata-Modern-Classic", "progress", 64)],
    "B": [("breeze_cursors", "wait", 48), ("Breeze_Snow", "progress", 48),
          ("oxy-black", "wait", 48), ("oxy-white", "progress", 48), ("oxy-cherry", "wait", 48)],
    # Kept aside.
    "C": [("DMZ-White", "watch", 48), ("DMZ-Black", "left_ptr_watch", 48), ("redglass", "watch", 48),
          ("Chameleon-Pearl-Large", "wait", 32), ("Chameleon-Anthracite-Large", "progress", 32),
          ("Chameleon-Mint-Large", "progress", 32)],
}
SIDE = 64
IMAGE_CHUNK = 0xFFFD0002


def xcursor_images(path, nominal):
    data = open(path, "rb").read()
    if data[:4] != b"Xcur":
        sys.exit(f"{path}: not an X cursor file")
    count = struct.unpack("<I", data[12:16])[0]
    images = []
    for n in range(count):
        kind, subtype, position = struct.unpack("<III", data[16 + 12 * n:28 + 12 * n])
        if kind != IMAGE_CHUNK or subtype != nominal:
            continue
        header = struct.unpack("<9I", data[position:position + 36])
        width, height = header[4], header[5]
        start = position + header[0]
        pixels = struct.unpack(f"<{width * height}I", data[start:start + 4 * width * height])
        rgba = bytearray()
        for argb in pixels:  # premultiplied
            a = argb >> 24
            channels = [(argb >> shift) & 0xFF for shift in (16, 8, 0)]
            if a:
                channels = [min(255, (c * 255 + a // 2) // a) for c in channels]
            rgba += bytes(channels + [a])
        images.append(Image.frombytes("RGBA", (width, height), bytes(rgba)))
    return images


def on_frame(image):
    frame = Image.new("RGBA", (SIDE, SIDE), (0, 0, 0, 0))
    left, top = (SIDE - image.width) // 2, (SIDE - image.height) // 2
    if left < 0 or top < 0:
        image = image.crop((-min(left, 0), -min(top, 0), -min(left, 0) + SIDE,
                            -min(top, 0) + SIDE))
        left, top = max(left, 0), max(top, 0)
    frame.paste(image, (left, top))
    return frame


def main():
    name, folder = sys.argv[1], sys.argv[2]
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    icons = sys.argv[4] if len(sys.argv) > 4 else "/usr/share/icons"
    frames = []
    for theme, cursor, nominal in SETS[name]:
        path = os.path.join(icons, theme, "cursors", cursor)
        if not os.path.exists(path):
            sys.exit(f"{path} is missing (scripts/install-bench-deps.sh installs the themes)")
        frames += [on_frame(im) for im in xcursor_images(path, nominal)]
    if len(frames) < steps:
        sys.exit(f"set {name}: only {len(frames)} frames found")
    lines = ["", "[MainInfo]", "Generator=Quillaby", "Title=Benchmark", "Author=Bench",
             f"Width={SIDE}", f"Height={SIDE}", "PixelFormat=7", f"FrameCount={steps}",
             "TransparentColor=clFuchsia"]
    for n in range(steps):
        frames[n].save(f"{folder}/doc{n}.png")
        lines += ["", f"[Frame{n}]", f"PNGFile=doc{n}.png", "Length=3"]
    open(f"{folder}/doc.qbd", "w", newline="").write("\r\n".join(lines) + "\r\n")


main()
