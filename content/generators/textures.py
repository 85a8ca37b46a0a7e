#!/usr/bin/env python3
"""Draws the demo level's textures as small RGBA PNG files under textures/demo/ of the output
folder: an opaque floor, a grate whose holes are fully transparent (masked materials), a half
transparent glass and four frames of water that defs/textureSetInfo.txt animates. Each water
frame is one flat colour, so that a test reading a pixel can tell the frames apart. Written with
zlib, no image library needed.

    textures.py OUTPUT_FOLDER
"""

import os
import struct
import sys
import zlib

SIZE = 16
# The water frames, in the order the texture set plays them.
WATER = [(0, 64, 192, 255), (0, 112, 200, 255), (0, 160, 208, 255), (0, 208, 216, 255)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(rows):
    raw = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def picture(colour_at):
    return [[colour_at(x, y) for x in range(SIZE)] for y in range(SIZE)]


def floor(x, y):
    shade = 150 if (x // 4 + y // 4) % 2 == 0 else 110
    return (shade, shade, shade, 255)


def grate(x, y):
    # Bars two pixels wide every four; the holes between them are clear.
    if x % 4 < 2 or y % 4 < 2:
        return (60, 60, 64, 255)
    return (0, 0, 0, 0)


def glass(x, y):
    return (180, 220, 255, 128)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: textures.py OUTPUT_FOLDER")
    folder = os.path.join(sys.argv[1], "textures", "demo")
    os.makedirs(folder, exist_ok=True)
    pictures = {"floor.png": picture(floor), "grate.png": picture(grate), "glass.png": picture(glass)}
    for i, colour in enumerate(WATER):
        pictures["water_%d.png" % i] = picture(lambda x, y, c=colour: c)
    for name, rows in pictures.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(rows))


if __name__ == "__main__":
    main()
