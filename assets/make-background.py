#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Paint the main window's background picture, assets/background.jpg, and its
twice-as-large copy for high-density screens, assets/background@2x.jpg.

The picture is 600 x 430 pixels (1200 x 860 in the 2x copy, every coordinate
below doubled) and is drawn unscaled at the window's top left.  From top to
bottom it holds:

* a deep moss-green gradient that fades to a pale sage at the bottom, with
  a few soft leaves and dots (kept dark around the close label at the top
  right, x 536-585, y 16-33);
* a dark ribbon under the action labels (x 323-600, y 55-88) and, stepping
  down to the left, under the clock label (x 0-325, y 88-106); its left end
  carries the small word "时钟" that introduces the clock's text;
* a soft shadow round the diary text box (x 8-321, y 120-409);
* a cream panel at the right (x 432-588, y 115-323) with the heading
  "日记本", the line "请选择要查看的日期:", a white field under the date
  label (x 467-562, y 207-224), a dark button under the go label
  (x 480-545, y 248-265), and a light corner for the red password label
  (x 528-577, y 304-321).

Needs Pillow (python3-pil) and the WenQuanYi Micro Hei font.
"""
import math
import os
import random
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

W, H = 600, 430
# The picture's scale: 1 for background.jpg, 2 for background@2x.jpg.
S = 1
HERE = os.path.dirname(os.path.abspath(__file__))


def cjk_font_file():
    try:
        path = subprocess.run(["fc-match", "-f", "%{file}", "WenQuanYi Micro Hei"],
                              capture_output=True, text=True).stdout.strip()
    except OSError:
        path = ""
    if "wqy-microhei" not in path:
        path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
    if not os.path.exists(path):
        sys.exit("make-background: the WenQuanYi Micro Hei font is missing "
                 "(install the Debian package fonts-wqy-microhei)")
    return path


def box(x0, y0, x1, y1):
    """The pixels x0..x1, y0..y1 of the 600 x 430 picture, at scale S."""
    return [x0 * S, y0 * S, (x1 + 1) * S - 1, (y1 + 1) * S - 1]


def at(*points):
    """Points of the 600 x 430 picture, at scale S."""
    return [(x * S, y * S) for x, y in points]


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def gradient():
    top, bottom = (20, 50, 36), (206, 224, 192)
    img = Image.new("RGB", (1, H * S))
    for y in range(H * S):
        img.putpixel((0, y), lerp(top, bottom, (y / (H * S - 1)) ** 0.75))
    return img.resize((W * S, H * S))


def leaves(rng):
    """Soft leaves and dots, drawn three times larger and scaled down."""
    s = 3 * S
    layer = Image.new("RGBA", (W * s, H * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    # (x, y, length, angle in degrees, colour with alpha)
    for x, y, length, angle, col in [
            (20, 40, 95, -30, (120, 170, 120, 60)), (70, 15, 70, 20, (150, 190, 130, 45)),
            (250, 20, 80, 160, (120, 170, 120, 40)), (330, 430, 120, -60, (70, 120, 80, 70)),
            (595, 425, 130, -140, (70, 120, 80, 75)), (470, 420, 80, -100, (90, 140, 90, 55)),
            (600, 330, 75, 170, (80, 130, 90, 60))]:
        a, pts = math.radians(angle), []
        for side in (1, -1):
            for i in range(21):
                t = i / 20 if side == 1 else 1 - i / 20
                u, v = length * t, side * length * 0.28 * math.sin(math.pi * t) ** 0.8
                pts.append(((x + u * math.cos(a) - v * math.sin(a)) * s,
                            (y + u * math.sin(a) + v * math.cos(a)) * s))
        d.polygon(pts, fill=col)
        tip = ((x + length * math.cos(a)) * s, (y + length * math.sin(a)) * s)
        d.line([(x * s, y * s), tip], fill=col[:3] + (min(255, col[3] + 40),), width=s)
    for _ in range(36):
        x, y = rng.choice([(rng.uniform(330, 600), rng.uniform(330, 430)),
                           (rng.uniform(10, 300), rng.uniform(5, 80))])
        r = rng.uniform(1.5, 4)
        d.ellipse([(x - r) * s, (y - r) * s, (x + r) * s, (y + r) * s],
                  fill=(230, 240, 215, rng.randint(40, 90)))
    return layer.resize((W * S, H * S), Image.LANCZOS).filter(ImageFilter.GaussianBlur(0.6 * S))


def paint(scale):
    """The picture at `scale` times its size."""
    global S
    S = scale
    rng = random.Random(1729)
    font_file = cjk_font_file()
    img = gradient().convert("RGBA")
    img.alpha_composite(leaves(rng))

    over = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    # Ribbon under the action labels and, one step lower, under the clock.
    ribbon = (12, 30, 24, 200)
    d.rectangle(box(323, 55, W, 87), fill=ribbon)
    d.rectangle(box(0, 88, 325, 106), fill=ribbon)
    d.line(at((323, 55), (W, 55)), fill=(190, 215, 150, 120), width=S)
    d.line(at((0, 106), (325, 106)), fill=(190, 215, 150, 120), width=S)
    d.line(at((38, 91), (38, 103)), fill=(190, 215, 150, 110), width=S)
    img.alpha_composite(over)

    # Shadow round the text box and round the panel.
    shadow = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    sd = ImageDraw.Draw(shadow)
    sd.rectangle(box(9, 122, 323, 412), fill=(10, 30, 20, 110))
    sd.rounded_rectangle(box(434, 118, 591, 326), 9 * S, fill=(10, 30, 20, 90))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(4 * S)))

    d = ImageDraw.Draw(img)
    d.rectangle(box(7, 119, 321, 409), outline=(60, 92, 74), fill=(252, 252, 248), width=S)
    # The panel.
    d.rounded_rectangle(box(432, 115, 588, 323), 8 * S, fill=(250, 247, 234),
                        outline=(78, 112, 88), width=S)
    d.rounded_rectangle(box(435, 118, 585, 320), 6 * S, outline=(200, 212, 186), width=S)
    heading = ImageFont.truetype(font_file, 18 * S)
    small = ImageFont.truetype(font_file, 12 * S)
    d.text(at((510, 140))[0], "日记本", font=heading, fill=(38, 70, 54), anchor="mm",
           stroke_width=S, stroke_fill=(38, 70, 54))
    d.line(at((452, 157), (568, 157)), fill=(150, 178, 140), width=S)
    d.ellipse(box(507, 155, 513, 161), fill=(120, 160, 110))
    d.text(at((510, 182))[0], "请选择要查看的日期:", font=small, fill=(60, 80, 66), anchor="mm")
    d.rectangle(box(465, 205, 564, 226), fill=(255, 255, 255), outline=(120, 146, 124), width=S)
    d.rounded_rectangle(box(478, 246, 547, 267), 5 * S, fill=(44, 86, 64), outline=(24, 52, 38),
                        width=S)
    d.line(at((481, 248), (544, 248)), fill=(90, 134, 104), width=S)
    d.line(at((452, 292), (568, 292)), fill=(214, 222, 200), width=S)
    # The word that introduces the clock.
    d.text(at((20, 97))[0], "时钟", font=small, fill=(214, 234, 190), anchor="mm")
    return img.convert("RGB")


def main():
    for scale, name in ((1, "background.jpg"), (2, "background@2x.jpg")):
        paint(scale).save(os.path.join(HERE, name), "JPEG", quality=85, progressive=True, optimize=True)


if __name__ == "__main__":
    main()
