#!/usr/bin/env python3
"""Draws the menus' title plates as uncompressed 32-bit TGA files (type 2, bottom row first)
under gfx/hud/ of the output folder: a framed plate with one word in block capitals. The words
are pictures, not texts, so they stay in English in every language. Also the level keys screen's
icons there: the level set's piece and the demo's key. No image library needed.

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


ICON_SIZE = 32
PIECE = (150, 110, 255, 255)
KEY = (250, 200, 60, 255)
OUTLINE = (40, 30, 20, 255)


def piece_icon():
    # A diamond shard on a clear ground.
    rows = [[(0, 0, 0, 0)] * ICON_SIZE for _ in range(ICON_SIZE)]
    middle = ICON_SIZE // 2
    for y in range(2, ICON_SIZE - 2):
        half = (middle - 2 - abs(y - middle)) * 2 // 3
        for x in range(middle - half, middle + half + 1):
            edge = x in (middle - half, middle + half)
            rows[y][x] = OUTLINE if edge else PIECE
    return rows


def key_icon():
    # A ring at the top, a shaft down the middle and two teeth to the right.
    rows = [[(0, 0, 0, 0)] * ICON_SIZE for _ in range(ICON_SIZE)]
    cx, cy = ICON_SIZE // 2, 9
    for y in range(ICON_SIZE):
        for x in range(ICON_SIZE):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if 3.5 <= d <= 7.5:
                rows[y][x] = KEY
            elif 7.5 < d <= 8.5:
                rows[y][x] = OUTLINE
    for y in range(17, 30):
        for x in range(cx - 2, cx + 2):
            rows[y][x] = KEY
    for y in (22, 23, 26, 27):
        for x in range(cx + 2, cx + 7):
            rows[y][x] = KEY
    return rows


# File name under gfx/hud/, then its drawing.
ICONS = {"h_rifticon.tga": piece_icon, "h_key_quarry.tga": key_icon}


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
    for name, draw in ICONS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(tga(draw()))


if __name__ == "__main__":
    main()
