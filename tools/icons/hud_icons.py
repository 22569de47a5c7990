#!/usr/bin/env python3
"""Draws the combat HUD's pictures: white shapes on transparency, tinted by the HUD elements that
show them. Run from the repository root; writes assets/UI/Icons (Crosshair, DamageIndicator,
Health) with their sprite documents."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from weapon_icons import write_png  # noqa: E402  (the same PNG writer)

SS = 4  # supersampling per axis


def crosshair(x, y):
    # Four bars around a gap, and a dot in the middle (48 x 48).
    cx = cy = 24.0
    dx, dy = abs(x - cx), abs(y - cy)
    bar = (dx <= 2 and 7 <= dy <= 20) or (dy <= 2 and 7 <= dx <= 20)
    return 1.0 if bar or math.hypot(dx, dy) <= 2.2 else 0.0


# The indicator is a piece of a ring whose centre lies 134 units above the picture's middle, so
# placed at the HUD ring's radius (134) it is concentric with the screen centre (128 x 32).
RING_CENTRE = (64.0, 16.0 - 134.0)
RING_OUTER, RING_INNER, HALF_ANGLE = 146.0, 132.0, 26.0


def indicator(x, y):
    r = math.hypot(x - RING_CENTRE[0], y - RING_CENTRE[1])
    angle = math.degrees(math.atan2(x - RING_CENTRE[0], y - RING_CENTRE[1]))
    if not (RING_INNER <= r <= RING_OUTER) or abs(angle) > HALF_ANGLE:
        return 0.0
    return 1.0 - (abs(angle) / HALF_ANGLE) ** 3   # strongest at the middle, fading to the ends


def health(x, y):
    # A plus sign (32 x 32).
    dx, dy = abs(x - 16.0), abs(y - 16.0)
    return 1.0 if (dx <= 4.5 and dy <= 13) or (dy <= 4.5 and dx <= 13) else 0.0


def draw(shape, w, h):
    rows = []
    for py in range(h):
        row = bytearray()
        for px in range(w):
            total = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    total += shape(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
            row += bytes((255, 255, 255, round(255 * total / (SS * SS))))
        rows.append(bytes(row))
    return rows


PICTURES = {"Crosshair": (crosshair, 48, 48), "DamageIndicator": (indicator, 128, 32), "Health": (health, 32, 32)}

if __name__ == "__main__":
    import weapon_icons

    out = os.path.join("assets", "UI", "Icons")
    for name, (shape, w, h) in PICTURES.items():
        weapon_icons.W, weapon_icons.H = w, h   # the writer reads the picture size from there
        write_png(os.path.join(out, name + ".png"), draw(shape, w, h))
        with open(os.path.join(out, name + ".json"), "w") as f:
            f.write('{ "type": "Sprite", "m_Texture": "UI/Icons/%s.png" }\n' % name)
