#!/usr/bin/env python3
"""Writes Quorvane.ico, the programs' icon: the camera of data/icons/.../quorvane.svg drawn at
16 and 32 pixels in four colours of a 4-bit palette (about 1 KB, since the player stub carries it
into every recording). Run it again after changing the drawing: python3 make-icon.py Quorvane.ico"""
import math
import struct
import sys

# The palette: transparent pixels are 0 (black) under a set mask bit.
BLACK, NAVY, RED, WHITE = 0, 1, 2, 3
PALETTE = [(0, 0, 0), (0, 0, 128), (192, 0, 0), (255, 255, 255)] + [(0, 0, 0)] * 12
LENS = [(11.5, 7.0), (15.0, 5.0), (15.0, 12.0), (11.5, 10.0)]


def inside_polygon(x, y, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def edge_distance(x, y, points):
    best = math.inf
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(x - x1 - t * dx, y - y1 - t * dy))
    return best


def colour_at(x, y):
    """The colour at a point of the 16-unit drawing, None where it is transparent."""
    d = math.hypot(x - 6.5, y - 8.5)
    if d <= 2.2:
        return RED
    if d <= 3.0:
        return WHITE
    colour = None
    if 1.0 <= x <= 12.0 and 4.0 <= y <= 13.0:  # the body, stroked half a unit either side
        colour = NAVY if 2.0 <= x <= 11.0 and 5.0 <= y <= 12.0 else BLACK
    if inside_polygon(x, y, LENS) or edge_distance(x, y, LENS) <= 0.5:
        colour = NAVY if inside_polygon(x, y, LENS) and edge_distance(x, y, LENS) > 0.5 else BLACK
    return colour


def image(size):
    """A BITMAPINFOHEADER, the palette, the 4-bit colours and the 1-bit mask, rows bottom-up."""
    scale = size / 16.0
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor, mask = bytearray(), bytearray()
    for row in range(size - 1, -1, -1):
        colours = [colour_at((col + 0.5) / scale, (row + 0.5) / scale) for col in range(size)]
        bits = bytearray(xor_stride)
        masks = bytearray(and_stride)
        for col, c in enumerate(colours):
            if c is None:
                masks[col // 8] |= 0x80 >> (col % 8)
                c = BLACK
            bits[col // 2] |= c << (4 if col % 2 == 0 else 0)
        xor += bits
        mask += masks
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def main():
    sizes = [32, 16]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
