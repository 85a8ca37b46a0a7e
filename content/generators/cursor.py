#!/usr/bin/env python3
"""Draws the mouse cursor, gfx/cursor.png: a 32 x 32 RGBA arrow pointing up and left, white
with a black outline, soft at its outer edge, on a clear background. The tip is pixel (0, 0),
where the session puts the mouse position. Written with zlib, no image library needed.

    cursor.py OUTPUT.png
"""

import math
import struct
import sys
import zlib

SIZE = 32
# The arrow's outline, tip first, clockwise, in pixels.
ARROW = [(0.5, 0.5), (0.5, 22.5), (5.5, 17.8), (9.2, 26.8), (14.2, 24.8), (10.6, 16.4), (17.2, 16.4)]
OUTLINE = 1.3  # width of the black border inside the shape


def inside(x, y):
    """Even-odd test of the point against the arrow."""
    result = False
    for i, (ax, ay) in enumerate(ARROW):
        bx, by = ARROW[(i + 1) % len(ARROW)]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            result = not result
    return result


def edge_distance(x, y):
    """Distance from the point to the arrow's nearest edge."""
    best = math.inf
    for i, (ax, ay) in enumerate(ARROW):
        bx, by = ARROW[(i + 1) % len(ARROW)]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
    return best


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    d = edge_distance(x, y)
    if inside(x, y):
        if d >= OUTLINE:
            return (255, 255, 255, 255)
        return (0, 0, 0, 255)
    # Outside: the border fades out over one pixel.
    alpha = max(0.0, min(1.0, 1.0 - d))
    return (0, 0, 0, int(round(alpha * 255)))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: cursor.py OUTPUT.png\n")
        return 2
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(sys.argv[1], "wb") as out:
        out.write(png(SIZE, SIZE, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
