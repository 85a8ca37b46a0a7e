#!/usr/bin/env python3
"""Draws the HUD's pictures under the output folder: the plaques, the health, armour, life-force
and lives icons, the frames and fills of the boss and air bars, the game-over plate, the
ammunition counter's icons (ammo_*) and the weapon wheel's (w_*, one per demo weapon) as
uncompressed 32-bit TGA files under gfx/hud/, and the crosshair gfx/crosshair.png. Sizes are
powers of two, so each picture fills its whole buffer. No image library needed.

    hudPictures.py OUTPUT_FOLDER
"""

import math
import os
import sys

# The drawing helpers come from the generators beside this one; the source tree gets no caches.
sys.dont_write_bytecode = True
from cursor import png  # noqa: E402
from menuPictures import tga  # noqa: E402

CLEAR = (0, 0, 0, 0)
FRAME = (124, 180, 180, 255)
DARK = (30, 44, 52, 235)
RED = (210, 40, 40, 255)
GOLD = (240, 200, 70, 255)
BLUE = (90, 160, 255, 255)
AIR = (150, 220, 255, 255)
SKIN = (230, 180, 140, 255)


def canvas(width, height, colour=CLEAR):
    return [[colour] * width for _ in range(height)]


def plaque():
    # A dark plate with a light frame two pixels wide: the numbers sit on it.
    rows = canvas(128, 64, DARK)
    for y in range(64):
        for x in range(128):
            if x < 2 or y < 2 or x >= 126 or y >= 62:
                rows[y][x] = FRAME
    return rows


def cross():
    # A red cross on a clear ground.
    rows = canvas(64, 64)
    for y in range(8, 56):
        for x in range(8, 56):
            if 24 <= x < 40 or 24 <= y < 40:
                rows[y][x] = RED
    return rows


def shield():
    # A blue shield, flat on top and pointed at the bottom.
    rows = canvas(64, 64)
    for y in range(6, 58):
        half = 24 if y < 34 else max(0, 24 - (y - 34))
        for x in range(32 - half, 32 + half):
            rows[y][x] = BLUE if abs(x - 32) < half - 3 or y < 9 else FRAME
    return rows


def orb():
    # A golden orb with a lighter core: a life force.
    rows = canvas(64, 64)
    for y in range(64):
        for x in range(64):
            d = math.hypot(x - 31.5, y - 31.5)
            if d < 26:
                glow = int(max(0.0, 1.0 - d / 26) * 80)
                rows[y][x] = (min(255, GOLD[0] + glow), min(255, GOLD[1] + glow), GOLD[2] + glow, 255)
    return rows


def head():
    # A round face with two eyes: the lives counter.
    rows = canvas(64, 64)
    for y in range(64):
        for x in range(64):
            if math.hypot(x - 31.5, y - 31.5) < 24:
                rows[y][x] = SKIN
    for eye in (22, 40):
        for y in range(24, 30):
            for x in range(eye - 2, eye + 2):
                rows[y][x] = DARK
    return rows


def bar_frame(accent):
    # The frame of a bar: a dark band with the accent colour at its edges around the fill's place
    # (the HUD draws the fill 86 units right of the frame's left edge and 30 below its top).
    rows = canvas(256, 64)
    for y in range(24, 48):
        for x in range(80, 216):
            edge = y < 26 or y >= 46 or x < 82 or x >= 214
            rows[y][x] = accent if edge else DARK
    return rows


def bar_fill(colour):
    return canvas(128, 16, colour)


def game_over():
    # A red plate with a light frame; pictureWords.cpp letters its words onto it.
    rows = canvas(256, 64, (120, 20, 20, 230))
    for y in range(64):
        for x in range(256):
            if x < 3 or y < 3 or x >= 253 or y >= 61:
                rows[y][x] = FRAME
    return rows


def ammo(colour, shape):
    # The ammunition counter's 16 x 16 icon: bullets are upright rounds, shells squat cases,
    # slugs one heavy round, harpoons a shaft with its head.
    rows = canvas(16, 16)
    for y in range(16):
        for x in range(16):
            if shape == "bullets" and x % 5 in (1, 2, 3) and 3 <= y <= 14 and not (y < 5 and x % 5 != 2):
                rows[y][x] = colour
            elif shape == "shells" and x % 8 in range(1, 7) and 6 <= y <= 14:
                rows[y][x] = colour if y > 8 else RED
            elif shape == "slugs" and 5 <= x <= 10 and 2 <= y <= 14 and not (y < 5 and x in (5, 10)):
                rows[y][x] = colour
            elif shape == "harpoons" and (x == y or x == y + 1 or (y <= 4 and x <= 4)):
                rows[y][x] = colour
    return rows


def wheel_icon(colour, notches):
    # A weapon's place on the wheel: a 32 x 32 disc in its colour with one notch per number.
    rows = canvas(32, 32)
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - 15.5, y - 15.5)
            if d <= 14.0:
                rows[y][x] = FRAME if d > 12.0 else colour
    for i in range(notches):
        for y in range(6, 12):
            rows[y][9 + 5 * i] = DARK
    return rows


def crosshair():
    # Four white ticks around an open centre, 16 x 16 pixels, drawn at its own size.
    rows = canvas(16, 16)
    for i in range(2, 6):
        rows[7][i] = rows[8][i] = rows[7][15 - i] = rows[8][15 - i] = (255, 255, 255, 255)
        rows[i][7] = rows[i][8] = rows[15 - i][7] = rows[15 - i][8] = (255, 255, 255, 255)
    return rows

# File name under gfx/hud/, then its drawing.
PICTURES = {
    "h_plaque.tga": plaque,
    "h_health.tga": cross,
    "h_armor.tga": shield,
    "h_lifeforce.tga": orb,
    "h_vantor.tga": head,
    "h_bar_boss.tga": lambda: bar_frame(RED),
    "h_bar2.tga": lambda: bar_fill(RED),
    "h_bar_air.tga": lambda: bar_frame(AIR),
    "h_bar1.tga": lambda: bar_fill(AIR),
    "h_gameover.tga": game_over,
    "ammo_bullets.tga": lambda: ammo(GOLD, "bullets"),
    "ammo_shells.tga": lambda: ammo(GOLD, "shells"),
    "ammo_slugs.tga": lambda: ammo(SKIN, "slugs"),
    "ammo_harpoons.tga": lambda: ammo(AIR, "harpoons"),
    "w_pistol.tga": lambda: wheel_icon(BLUE, 1),
    "w_scattergun.tga": lambda: wheel_icon(RED, 2),
    "w_knife.tga": lambda: wheel_icon(SKIN, 3),
    "w_harpoon.tga": lambda: wheel_icon(AIR, 4),
}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: hudPictures.py OUTPUT_FOLDER\n")
        return 2
    folder = os.path.join(sys.argv[1], "gfx", "hud")
    os.makedirs(folder, exist_ok=True)
    for name, draw in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(tga(draw()))
    rows = crosshair()
    with open(os.path.join(sys.argv[1], "gfx", "crosshair.png"), "wb") as out:
        out.write(png(16, 16, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
