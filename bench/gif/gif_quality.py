"""Compares animated GIFs with the RGBA frames they were made from, as a browser shows them.

Each GIF is decoded frame by frame with Pillow (every frame composited onto the ones before it,
disposal applied) and compared with doc<N>.png: the PSNR of the colours over the pixels the
source shows opaque (alpha of 150 and more; a pixel the GIF leaves clear counts as black), and
the number of pixels whose transparency differs from the first GIF's.

usage: gif_quality.py FRAME_FOLDER REFERENCE.gif OTHER.gif...
prints one line per GIF: name psnr clear_mismatches_against_reference
"""
import math
import sys

from PIL import Image


def frames(path):
    im = Image.open(path)
    out = []
    for n in range(im.n_frames):
        im.seek(n)
        out.append(im.convert("RGBA").tobytes())
    return out


def main():
    folder, paths = sys.argv[1], sys.argv[2:]
    decoded = [frames(p) for p in paths]
    sources = [Image.open(f"{folder}/doc{n}.png").convert("RGBA").tobytes()
               for n in range(len(decoded[0]))]
    reference = decoded[0]
    for path, gif in zip(paths, decoded):
        error, count, mismatches = 0, 0, 0
        for n, source in enumerate(sources):
            shown = gif[n] if n < len(gif) else bytes(len(source))
            ref = reference[n]
            for i in range(0, len(source), 4):
                if (shown[i + 3] == 0) != (ref[i + 3] == 0):
                    mismatches += 1
                if source[i + 3] < 150:
                    continue
                visible = shown[i + 3] != 0
                for c in range(3):
                    d = source[i + c] - (shown[i + c] if visible else 0)
                    error += d * d
                count += 3
        psnr = 10 * math.log10(255 * 255 * count / error) if error else float("inf")
        print(f"{path.rsplit('/', 1)[-1]} {psnr:.2f} {mismatches}")


main()
