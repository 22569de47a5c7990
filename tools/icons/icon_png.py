"""What the icon scripts share: the polygon test, coverage rows into an RGBA PNG, and the sprite
document beside it."""
import os
import struct
import zlib


def inside(poly, x, y):
    """Whether (x, y) lies inside the polygon (even-odd rule)."""
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def write_png(path, rows, width, height):
    """`rows` are bytes of RGBA pixels, top row first."""
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_sprite(folder, name, rows, width, height):
    """assets/<folder>/<name>.png and the sprite asset that names it."""
    out = os.path.join("assets", folder)
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, name + ".png"), rows, width, height)
    with open(os.path.join(out, name + ".json"), "w") as f:
        f.write('{ "type": "Sprite", "m_Texture": "%s/%s.png" }\n' % (folder, name))
