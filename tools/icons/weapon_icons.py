#!/usr/bin/env python3
"""Draws the weapon pictures of the selection list: white silhouettes on transparency, 192x96,
tinted by the screen that shows them. Run from the repository root; writes assets/UI/Icons/Weapons."""
from icon_png import inside, write_sprite


W, H, SS = 192, 96, 4  # size and supersampling per axis

# Each weapon is a list of polygons in picture pixels (x right, y down).
def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]

WEAPONS = {
    "Rifle": [
        [(8, 42), (50, 38), (50, 54), (14, 64), (8, 64)],       # stock
        rect(50, 36, 140, 52),                                   # receiver
        rect(140, 40, 184, 46),                                  # barrel
        rect(176, 34, 180, 40),                                  # front sight
        [(84, 52), (100, 52), (106, 78), (92, 80)],              # magazine
        [(60, 52), (72, 52), (70, 72), (58, 72)],                # grip
        rect(94, 30, 122, 36),                                   # rail sight
    ],
    "Shotgun": [
        [(6, 44), (58, 38), (58, 54), (12, 66), (6, 66)],        # stock
        rect(58, 38, 96, 54),                                    # receiver
        rect(96, 38, 186, 45),                                   # barrel
        rect(96, 47, 168, 52),                                   # magazine tube
        rect(112, 45, 146, 57),                                  # pump
        [(64, 54), (76, 54), (72, 72), (60, 72)],                # grip
    ],
    "Pistol": [
        rect(48, 28, 150, 48),                                   # slide
        rect(144, 24, 148, 28),                                  # front sight
        [(54, 48), (86, 48), (90, 86), (60, 88)],                # grip
        [(86, 48), (104, 48), (104, 60), (88, 62), (88, 56), (98, 56), (98, 52), (86, 52)],  # trigger guard
    ],
    "Marksman": [
        [(4, 40), (44, 38), (44, 54), (10, 66), (4, 66)],        # stock
        rect(44, 38, 126, 52),                                   # receiver
        rect(126, 42, 190, 46),                                  # long barrel
        rect(66, 22, 120, 32),                                   # scope
        [(60, 20), (68, 22), (68, 32), (60, 34)],                # scope's eye end
        rect(80, 32, 86, 38), rect(104, 32, 110, 38),            # scope mounts
        [(88, 52), (100, 52), (102, 66), (90, 66)],              # magazine
        [(54, 52), (66, 52), (64, 70), (52, 70)],                # grip
    ],
}


def draw(polys):
    rows = []
    for py in range(H):
        row = bytearray()
        for px in range(W):
            covered = 0
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    if any(inside(p, x, y) for p in polys):
                        covered += 1
            row += bytes((255, 255, 255, round(255 * covered / (SS * SS))))
        rows.append(bytes(row))
    return rows


if __name__ == "__main__":
    for name, polys in WEAPONS.items():
        write_sprite("UI/Icons/Weapons", name, draw(polys), W, H)
