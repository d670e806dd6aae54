#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draw the program's icon, mossvale, for the hicolor icon theme.

Writes assets/icons/hicolor/scalable/apps/mossvale.svg and, from the same
shapes, a PNG for each fixed size the theme has
(assets/icons/hicolor/NxN/apps/mossvale.png).  The shapes are laid out on
a 256 x 256 grid: a moss-green tile, a closed cream diary with a pale spine,
three ruled lines, a golden clasp and a green leaf across the lower page.

Needs Pillow (python3-pil).
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "icons", "hicolor")
GRID = 256
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
# PNGs are drawn this many times larger, then scaled down, for soft edges.
OVERSAMPLE = 4


def leaf(x, y, length, angle, width=0.34, steps=24):
    """The outline of a leaf from (x, y), `length` long, pointing at `angle` degrees."""
    a, points = math.radians(angle), []
    for side in (1, -1):
        for i in range(steps + 1):
            t = i / steps if side == 1 else 1 - i / steps
            u, v = length * t, side * length * width * math.sin(math.pi * t) ** 0.8
            points.append((round(x + u * math.cos(a) - v * math.sin(a), 2),
                           round(y + u * math.sin(a) + v * math.cos(a), 2)))
    return points


def shapes():
    """The icon, back to front: ("rect", box, radius, colour),
    ("polygon", points, colour) and ("line", points, width, colour)."""
    return [
        # The tile: lighter above, darker below.
        ("rect", (12, 12, 244, 244), 52, "#3a7152"),
        ("rect", (12, 120, 244, 244), 52, "#2b5a42"),
        ("rect", (12, 120, 244, 190), 0, "#2b5a42"),
        # The diary: the spine, then the cover's face.
        ("rect", (58, 38, 198, 218), 16, "#c9dab4"),
        ("rect", (86, 38, 198, 218), 16, "#f8f3e1"),
        ("rect", (86, 38, 104, 218), 0, "#f8f3e1"),
        ("line", ((86, 40), (86, 216)), 4, "#9bb489"),
        # Ruled lines.
        ("rect", (110, 74, 176, 82), 4, "#b5c8a3"),
        ("rect", (110, 98, 176, 106), 4, "#b5c8a3"),
        ("rect", (110, 122, 160, 130), 4, "#b5c8a3"),
        # The clasp.
        ("rect", (186, 108, 214, 146), 8, "#d8a83a"),
        ("rect", (194, 118, 206, 136), 4, "#a77b1f"),
        # The leaf and its vein.
        ("polygon", leaf(104, 200, 84, -38), "#4e8a52"),
        ("line", ((104, 200), (104 + 84 * math.cos(math.radians(-38)) * 0.9,
                               200 + 84 * math.sin(math.radians(-38)) * 0.9)), 4, "#2f6338"),
    ]


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<svg xmlns="http://www.w3.org/2000/svg" width="{GRID}" height="{GRID}" '
           f'viewBox="0 0 {GRID} {GRID}">']
    for shape in shapes():
        kind = shape[0]
        if kind == "rect":
            (x0, y0, x1, y1), r, colour = shape[1:]
            out.append(f'  <rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}" '
                       f'rx="{r}" fill="{colour}"/>')
        elif kind == "polygon":
            points, colour = shape[1:]
            text = " ".join(f"{x:g},{y:g}" for x, y in points)
            out.append(f'  <polygon points="{text}" fill="{colour}"/>')
        else:
            points, width, colour = shape[1:]
            (x0, y0), (x1, y1) = points
            out.append(f'  <line x1="{x0:g}" y1="{y0:g}" x2="{x1:.2f}" y2="{y1:.2f}" '
                       f'stroke="{colour}" stroke-width="{width}" stroke-linecap="round"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def png(size):
    big = size * OVERSAMPLE
    k = big / GRID
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for shape in shapes():
        kind = shape[0]
        if kind == "rect":
            (x0, y0, x1, y1), r, colour = shape[1:]
            box = [x0 * k, y0 * k, x1 * k - 1, y1 * k - 1]
            if r:
                d.rounded_rectangle(box, r * k, fill=colour)
            else:
                d.rectangle(box, fill=colour)
        elif kind == "polygon":
            points, colour = shape[1:]
            d.polygon([(x * k, y * k) for x, y in points], fill=colour)
        else:
            points, width, colour = shape[1:]
            scaled = [(x * k, y * k) for x, y in points]
            w = max(1, round(width * k))
            d.line(scaled, fill=colour, width=w)
            for x, y in scaled:  # round caps, as in the SVG
                d.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=colour)
    return img.resize((size, size), Image.LANCZOS)


def main():
    scalable = os.path.join(ROOT, "scalable", "apps")
    os.makedirs(scalable, exist_ok=True)
    with open(os.path.join(scalable, "mossvale.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in SIZES:
        folder = os.path.join(ROOT, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        png(size).save(os.path.join(folder, "mossvale.png"), optimize=True)


if __name__ == "__main__":
    main()
