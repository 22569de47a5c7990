#!/usr/bin/env python3
"""Draws the menu's heart and share pictures: white silhouettes on transparency, 64x64, tinted by
the buttons that show them. Run from the repository root; writes assets/UI/Icons/Heart and Share.
Uses the rasteriser and PNG writer of weapon_icons.py."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import weapon_icons as icons  # noqa: E402

SIZE = 64


def heart():
    # The classic heart curve, scaled into the picture (y down).
    points = []
    for i in range(96):
        t = i / 96 * 2 * math.pi
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((32 + x * 1.75, 30 - y * 1.75))
    return [points]


def circle(cx, cy, r, n=32):
    return [(cx + r * math.cos(i / n * 2 * math.pi), cy + r * math.sin(i / n * 2 * math.pi)) for i in range(n)]


def bar(x0, y0, x1, y1, half):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * half, dx / length * half
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def share():
    a, b, c = (46, 14), (16, 32), (46, 50)
    return [circle(*a, 9), circle(*b, 9), circle(*c, 9), bar(*b, *a, 3), bar(*b, *c, 3)]


if __name__ == "__main__":
    icons.W = icons.H = SIZE
    out = os.path.join("assets", "UI", "Icons")
    for name, polys in (("Heart", heart()), ("Share", share())):
        icons.write_png(os.path.join(out, name + ".png"), icons.draw(polys))
        with open(os.path.join(out, name + ".json"), "w") as f:
            f.write('{ "type": "Sprite", "m_Texture": "UI/Icons/%s.png" }\n' % name)
