#!/usr/bin/python3
"""Draws the Welcome page picture and the about box banner into resources/pictures/.

The PNGs are committed; the build never runs this. Run it again after changing a drawing:
    /usr/bin/python3 scripts/draw_pictures.py
Needs Pillow and the DejaVu fonts.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "pictures")
SCALE = 4  # drawn large, then reduced: smooth edges without an anti-aliasing renderer
DARK = (63, 88, 114)
LIGHT = (154, 170, 187)
INK = (28, 40, 54)
GOLD = (242, 190, 84)
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BOOK = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# The program's pointer: tip at (0, 0), 12 x 20 units.
ARROW = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def gradient(size, start, end, vertical):
    w, h = size
    image = Image.new("RGBA", size)
    draw = ImageDraw.Draw(image)
    steps = h if vertical else w
    for i in range(steps):
        colour = mix(start, end, i / max(1, steps - 1)) + (255,)
        if vertical:
            draw.line([(0, i), (w, i)], fill=colour)
        else:
            draw.line([(i, 0), (i, h)], fill=colour)
    return image


def arrow(draw, x, y, unit, alpha, shadow=True):
    points = [(x + px * unit, y + py * unit) for px, py in ARROW]
    if shadow:
        off = unit * 0.8
        draw.polygon([(px + off, py + off) for px, py in points], fill=(0, 0, 0, alpha // 3))
    draw.polygon(points, fill=(255, 255, 255, alpha), outline=INK + (alpha,), width=max(1, round(unit * 0.9)))


def quill(layer, cx, cy, length, angle_deg, width):
    """A feather: a curved vane around a shaft, nib at (cx, cy), pointing down-left."""
    draw = ImageDraw.Draw(layer)
    a = math.radians(angle_deg)
    ux, uy = math.cos(a), -math.sin(a)  # along the shaft, from nib to tip
    nx, ny = -uy, ux  # across
    left, right = [], []
    for i in range(41):
        t = i / 40
        half = width * math.sin(math.pi * min(1.0, t * 1.15)) * (0.35 + 0.65 * t) if t > 0.18 else 0
        bend = 0.06 * length * math.sin(math.pi * t)
        px, py = cx + ux * length * t + nx * bend, cy + uy * length * t + ny * bend
        left.append((px + nx * half, py + ny * half))
        right.append((px - nx * half * 0.75, py - ny * half * 0.75))
    draw.polygon(left + right[::-1], fill=(250, 248, 240, 240), outline=INK + (255,))
    for i in range(6, 40, 4):  # barbs
        t = i / 40
        bend = 0.06 * length * math.sin(math.pi * t)
        px, py = cx + ux * length * t + nx * bend, cy + uy * length * t + ny * bend
        tx, ty = left[min(40, i + 3)]
        draw.line([(px, py), (tx, ty)], fill=LIGHT + (255,), width=max(1, SCALE // 2))
    draw.line([(cx, cy), (cx + ux * length, cy + uy * length)], fill=INK + (255,), width=SCALE)
    # the nib
    draw.polygon([(cx - ux * SCALE * 4, cy - uy * SCALE * 4), (cx + nx * SCALE * 2, cy + ny * SCALE * 2),
                  (cx - nx * SCALE * 2, cy - ny * SCALE * 2)], fill=INK + (255,))


def busy_ring(draw, cx, cy, radius, dots, lit):
    for i in range(dots):
        a = 2 * math.pi * i / dots - math.pi / 2
        alpha = 255 if i == lit else 70 + (120 * ((i - lit) % dots)) // dots
        r = radius * 0.22
        x, y = cx + radius * math.cos(a), cy + radius * math.sin(a)
        draw.ellipse([x - r, y - r, x + r, y + r], fill=GOLD + (alpha,))


def frame_strip(draw, x, y, count, size, gap):
    for i in range(count):
        left = x + i * (size + gap)
        draw.rectangle([left, y, left + size, y + size], fill=(255, 255, 255, 60),
                       outline=(255, 255, 255, 150), width=SCALE)


def finish(image, size, name):
    small = image.resize(size, Image.LANCZOS)
    small.save(os.path.join(OUT, name), optimize=True)


def welcome():
    w, h = 100 * SCALE, 300 * SCALE
    image = gradient((w, h), DARK, LIGHT, vertical=True)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    # Soft light circles in the background.
    for cx, cy, r, a in [(80, 40, 60, 28), (20, 150, 45, 22), (90, 250, 70, 26)]:
        draw.ellipse([(cx - r) * SCALE, (cy - r) * SCALE, (cx + r) * SCALE, (cy + r) * SCALE],
                     fill=(255, 255, 255, a))
    # An animation in onion skin: the pointer falls in five frames, the last one solid.
    for i in range(5):
        arrow(draw, (18 + i * 9) * SCALE, (22 + i * 26) * SCALE, 1.9 * SCALE, 60 + i * 48)
    busy_ring(draw, 50 * SCALE, 196 * SCALE, 15 * SCALE, 8, 2)
    frame_strip(draw, 14 * SCALE, 224 * SCALE, 4, 14 * SCALE, 4 * SCALE)
    quill(layer, 30 * SCALE, 295 * SCALE, 52 * SCALE, 58, 10 * SCALE)
    image = Image.alpha_composite(image, layer)
    finish(image, (100, 300), "welcome.png")


def about():
    w, h = 370 * SCALE, 75 * SCALE
    image = gradient((w, h), DARK, LIGHT, vertical=False)
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    for cx, cy, r, a in [(40, 10, 50, 30), (330, 70, 60, 30)]:
        draw.ellipse([(cx - r) * SCALE, (cy - r) * SCALE, (cx + r) * SCALE, (cy + r) * SCALE],
                     fill=(255, 255, 255, a))
    frame_strip(draw, 300 * SCALE, 9 * SCALE, 3, 15 * SCALE, 5 * SCALE)
    busy_ring(draw, 344 * SCALE, 50 * SCALE, 12 * SCALE, 8, 5)
    for i in range(4):
        arrow(draw, (14 + i * 9) * SCALE, (10 + i * 6) * SCALE, 2.2 * SCALE, 70 + i * 60)
    quill(layer, 70 * SCALE, 70 * SCALE, 70 * SCALE, 35, 10 * SCALE)
    shadow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(shadow)
    title = ImageFont.truetype(BOLD, 30 * SCALE)
    sub = ImageFont.truetype(BOOK, 11 * SCALE)
    sd.text((118 * SCALE + 4, 12 * SCALE + 4), "Quillaby 2", font=title, fill=(0, 0, 0, 110))
    shadow = shadow.filter(ImageFilter.GaussianBlur(SCALE * 1.5))
    image = Image.alpha_composite(image, shadow)
    image = Image.alpha_composite(image, layer)
    draw = ImageDraw.Draw(image)
    draw.text((118 * SCALE, 12 * SCALE), "Quillaby 2", font=title, fill=(255, 255, 255, 255))
    draw.text((120 * SCALE, 52 * SCALE), "ANIMATED CURSOR SOFTWARE", font=sub, fill=(255, 244, 214, 255))
    finish(image, (370, 75), "about.png")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    welcome()
    about()
