#!/usr/bin/env python3
"""Draws the touch controls' pictures: white shapes on transparency, 96x96, tinted and faded by
the HUD that shows them (stick base and knob, the round button face, and one glyph per button).
Also the marker the HUD hangs over teammates' heads. Run from the repository root; writes
assets/UI/Icons/Touch and assets/UI/Icons/Teammate."""
import math

from icon_png import inside, write_sprite

S, SS = 96, 4  # size and supersampling per axis
C = S / 2


def disc(r):
    return lambda x, y: (x - C) ** 2 + (y - C) ** 2 <= r * r


def ring(r0, r1):
    return lambda x, y: r0 * r0 <= (x - C) ** 2 + (y - C) ** 2 <= r1 * r1


def poly(points):
    return lambda x, y: inside(points, x, y)


def rect(x0, y0, x1, y1):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def arc(r0, r1, start, end):
    """A ring between angles start..end (degrees, 0 = right, clockwise on screen)."""
    def inside(x, y):
        d = (x - C) ** 2 + (y - C) ** 2
        if not (r0 * r0 <= d <= r1 * r1):
            return False
        a = math.degrees(math.atan2(y - C, x - C)) % 360
        return start <= a <= end if start <= end else (a >= start or a <= end)
    return inside


def chevron(cx, cy, w, h, t, up=True):
    s = -1 if up else 1
    return poly([(cx - w, cy - s * h), (cx, cy + s * (-2 * h) + s * h), (cx + w, cy - s * h),
                 (cx + w, cy - s * h + s * t), (cx, cy - s * h + s * t - s * h), (cx - w, cy - s * h + s * t)])


def union(*shapes):
    return lambda x, y: any(f(x, y) for f in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


ICONS = {
    "StickBase": ring(40, 46),
    "StickKnob": disc(46),
    "Button": union(disc(42), ring(44, 47)),
    "Fire": union(ring(20, 26), rect(45, 8, 51, 30), rect(45, 66, 51, 88), rect(8, 45, 30, 51), rect(66, 45, 88, 51),
                  disc(5)),
    "Reload": union(arc(22, 30, 300, 230), poly([(54, 8), (76, 22), (52, 34)])),
    "Jump": union(poly([(48, 12), (78, 44), (60, 44), (60, 80), (36, 80), (36, 44), (18, 44)])),
    "Crouch": union(poly([(48, 84), (78, 52), (60, 52), (60, 16), (36, 16), (36, 52), (18, 52)])),
    "Run": union(poly([(16, 20), (36, 20), (60, 48), (36, 76), (16, 76), (40, 48)]),
                 poly([(44, 20), (64, 20), (88, 48), (64, 76), (44, 76), (68, 48)])),
    "View": union(minus(poly([(8, 48), (28, 28), (48, 22), (68, 28), (88, 48), (68, 68), (48, 74), (28, 68)]),
                        disc(18)), disc(10)),
    "Pause": union(rect(26, 18, 40, 78), rect(56, 18, 70, 78)),
    "Look": union(poly([(48, 6), (60, 20), (36, 20)]), poly([(48, 90), (60, 76), (36, 76)]),
                  poly([(6, 48), (20, 36), (20, 60)]), poly([(90, 48), (76, 36), (76, 60)]), ring(10, 15)),
}


def draw(shape):
    rows = []
    for py in range(S):
        row = bytearray()
        for px in range(S):
            covered = sum(1 for sy in range(SS) for sx in range(SS)
                          if shape(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS))
            row += bytes((255, 255, 255, round(255 * covered / (SS * SS))))
        rows.append(bytes(row))
    return rows


# A downward wedge with a notch: reads as "this one" from far away at a few pixels.
TEAMMATE = minus(poly([(10, 14), (86, 14), (48, 84)]), poly([(34, 14), (62, 14), (48, 40)]))

if __name__ == "__main__":
    for name, shape in ICONS.items():
        write_sprite("UI/Icons/Touch", name, draw(shape), S, S)
    write_sprite("UI/Icons", "Teammate", draw(TEAMMATE), S, S)
