#!/usr/bin/env python3
"""Draws the menus' title plates as uncompressed 32-bit TGA files (type 2, bottom row first)
under gfx/hud/ of the output folder: a framed plate with one word in block capitals. The words
are pictures, not texts, so they stay in English in every language. No image library needed.

    menuPictures.py OUTPUT_FOLDER
"""

import os
import struct
import sys

WIDTH = 128
HEIGHT = 32
SCALE = 3
# 5 x 7 block capitals, a row of five bits per line, top line first.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
}
# File name under gfx/hud/, then the word on its plate.
PLATES = {"h_pause.tga": "PAUSE", "h_options.tga": "OPTIONS"}

BORDER = (124, 180, 180, 255)
LETTER = (255, 230, 150, 255)


def fill(x, y):
    # Darker towards the bottom, mostly opaque so the frame below shows a little.
    shade = 60 - y
    return (shade, shade // 2 + 10, shade // 3 + 10, 220)


def plate(word):
    rows = [[fill(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    for x in range(WIDTH):
        rows[0][x] = rows[HEIGHT - 1][x] = BORDER
    for y in range(HEIGHT):
        rows[y][0] = rows[y][WIDTH - 1] = BORDER
    advance = 6 * SCALE
    left = (WIDTH - (len(word) * advance - SCALE)) // 2
    top = (HEIGHT - 7 * SCALE) // 2
    for i, letter in enumerate(word):
        for gy, line in enumerate(GLYPHS[letter]):
            for gx, bit in enumerate(line):
                if bit != "1":
                    continue
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        rows[top + gy * SCALE + dy][left + i * advance + gx * SCALE + dx] = LETTER
    return rows


def tga(rows):
    # Origin bit clear: the rows are stored bottom first. 8 alpha bits.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, len(rows[0]), len(rows), 32, 8)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    return header + bytes(pixels)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: menuPictures.py OUTPUT_FOLDER")
    folder = os.path.join(sys.argv[1], "gfx", "hud")
    os.makedirs(folder, exist_ok=True)
    for name, word in PLATES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(tga(plate(word)))


if __name__ == "__main__":
    main()
