#!/usr/bin/env python3
"""Draws the demo level's textures as small RGBA PNG files under textures/demo/ of the output
folder: an opaque floor, a grate whose holes are fully transparent (masked materials), a half
transparent glass and four frames of water that defs/textureSetInfo.txt animates. Each water
frame is one flat colour, so that a test reading a pixel can tell the frames apart. The level's
architecture gets its own under textures/level/. Written with zlib, no image library needed.

With the set "fx" it draws the effects' pictures instead, with "sky" the sky's clouds, with
"special" the water's refraction image, with "loading" the start-up loading screens (see the
blocks at the end).

    textures.py OUTPUT_FOLDER [demo|fx|sky|special|loading]
"""

import math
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


# The demo level's architecture under textures/level/, 32 x 32 and tiling, each of its own hue so
# that a screenshot tells them apart: green-grey floor flags, red-brown bricks, teal tiles for the
# pool's basin and a pale trim.
LEVEL = 32


def level_floor(x, y):
    # Four flags, their joints dark; a slight shade per flag.
    if x % 16 == 0 or y % 16 == 0:
        return (70, 84, 70, 255)
    shade = 8 * ((x // 16 + 2 * (y // 16)) % 3)
    return (118 + shade, 138 + shade, 112 + shade, 255)


def level_wall(x, y):
    # Rows of bricks 8 high, every other row offset by half a brick, with light mortar.
    offset = 8 if (y // 8) % 2 else 0
    if y % 8 == 0 or (x + offset) % 16 == 0:
        return (150, 140, 128, 255)
    return (150, 70, 48, 255)


def level_water_edge(x, y):
    if x % 8 == 0 or y % 8 == 0:
        return (200, 210, 205, 255)
    return (40, 140, 140, 255)


def level_trim(x, y):
    return (210, 196, 160, 255) if y % 16 else (150, 136, 110, 255)


def demo_pictures(output):
    folder = os.path.join(output, "textures", "demo")
    os.makedirs(folder, exist_ok=True)
    pictures = {"floor.png": picture(floor), "grate.png": picture(grate), "glass.png": picture(glass)}
    for i, colour in enumerate(WATER):
        pictures["water_%d.png" % i] = picture(lambda x, y, c=colour: c)
    for name, rows in pictures.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(rows))
    level = os.path.join(output, "textures", "level")
    os.makedirs(level, exist_ok=True)
    for name, colour_at in (("floor.png", level_floor), ("wall.png", level_wall),
                            ("water_edge.png", level_water_edge), ("trim.png", level_trim)):
        with open(os.path.join(level, name), "wb") as out:
            out.write(png([[colour_at(x, y) for x in range(LEVEL)] for y in range(LEVEL)]))


# --- The effects' pictures -------------------------------------------------------------------
# Under textures/fx/: the smoke sheet (four 64 x 64 frames of one soft grey puff that grows and
# thins, side by side on 256 x 64), the spark (a small bright dot), the lens flares' glow and
# ring. Under textures/test/: the sprite-sheet tests' pictures, 256 x 128 and 100 x 60; the
# second is a TGA, whose buffer the engine rounds up to 128 x 64 (a PNG keeps its own size).


def soft_disc(x, y, cx, cy, radius):
    """1 at the centre, falling smoothly to 0 at the radius."""
    d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5 / radius
    return max(0.0, 1.0 - d) ** 2 * (3.0 - 2.0 * max(0.0, 1.0 - d)) if d < 1.0 else 0.0


def smoke(x, y):
    frame = x // 64
    radius = 18 + 4 * frame
    a = soft_disc(x % 64, y, 32, 32, radius) * (1.0 - 0.2 * frame)
    shade = 170 - 10 * frame
    return (shade, shade, shade, int(round(a * 255)))


def spark(x, y):
    a = soft_disc(x, y, 8, 8, 7)
    return (255, 240, 200, int(round(a * 255)))


def flare(x, y):
    a = soft_disc(x, y, 32, 32, 32)
    return (255, 250, 230, int(round(a * 255)))


def flare_ring(x, y):
    d = ((x + 0.5 - 32) ** 2 + (y + 0.5 - 32) ** 2) ** 0.5
    a = max(0.0, 1.0 - abs(d - 24) / 6)
    return (200, 220, 255, int(round(a * 255)))


def test_sheet(x, y):
    # A 16-pixel checker in two colours, so a wrong rectangle shows.
    return (255, 64, 64, 255) if (x // 16 + y // 16) % 2 == 0 else (64, 64, 255, 255)


def sized(width, height, colour_at):
    return [[colour_at(x, y) for x in range(width)] for y in range(height)]


def fx_pictures(output):
    from menuPictures import tga

    fx = os.path.join(output, "textures", "fx")
    test = os.path.join(output, "textures", "test")
    os.makedirs(fx, exist_ok=True)
    os.makedirs(test, exist_ok=True)
    pictures = {
        os.path.join(fx, "smoke.png"): png(sized(256, 64, smoke)),
        os.path.join(fx, "spark.png"): png(sized(16, 16, spark)),
        os.path.join(fx, "flare.png"): png(sized(64, 64, flare)),
        os.path.join(fx, "flare_ring.png"): png(sized(64, 64, flare_ring)),
        os.path.join(test, "sprites_256x128.png"): png(sized(256, 128, test_sheet)),
        os.path.join(test, "sprites_100x60.tga"): tga(sized(100, 60, test_sheet)),
    }
    for path, data in pictures.items():
        with open(path, "wb") as out:
            out.write(data)


# --- The sky's pictures ----------------------------------------------------------------------
# Under textures/sky/: clouds.png, 128 x 128, soft white clouds on a clear blue that tile in both
# directions (every wave has a whole number of periods across the picture), for the sky planes.

CLOUD_SIZE = 128
# (x periods, y periods, phase, weight) of the waves the cloud cover is summed from.
CLOUD_WAVES = [(1, 2, 0.3, 1.0), (3, 1, 1.7, 0.8), (2, 5, 4.1, 0.5), (7, 3, 2.2, 0.35), (5, 9, 0.9, 0.2),
               (11, 6, 5.3, 0.15)]


def clouds(x, y):
    total = sum(w for _, _, _, w in CLOUD_WAVES)
    v = sum(w * math.sin(2.0 * math.pi * (kx * x + ky * y) / CLOUD_SIZE + p) for kx, ky, p, w in CLOUD_WAVES)
    cover = min(1.0, max(0.0, (v / total + 0.15) * 2.2))
    sky = (70, 125, 205)
    cloud = (245, 245, 250)
    return tuple(int(round(s + (c - s) * cover)) for s, c in zip(sky, cloud)) + (255,)


def sky_pictures(output):
    folder = os.path.join(output, "textures", "sky")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "clouds.png"), "wb") as out:
        out.write(png(sized(CLOUD_SIZE, CLOUD_SIZE, clouds)))


# --- The water's refraction image ------------------------------------------------------------
# Under textures/special/: refractionmap.png, 64 x 64, a tiling field of ripples whose red and
# green hold the two slopes of a wavy surface around 128 (no slope). The refraction program turns
# two drifting samples of it into the offset it moves the picture under the water by.

REFRACTION_SIZE = 64
# (x periods, y periods, phase, weight) of the waves the surface is summed from.
RIPPLE_WAVES = [(2, 1, 0.4, 1.0), (1, 3, 2.1, 0.8), (4, 3, 4.4, 0.45), (5, 7, 1.3, 0.25)]


def ripple(x, y):
    slope = [0.0, 0.0]
    total = sum(w for _, _, _, w in RIPPLE_WAVES)
    for kx, ky, p, w in RIPPLE_WAVES:
        c = math.cos(2.0 * math.pi * (kx * x + ky * y) / REFRACTION_SIZE + p) * w / total
        slope[0] += c * kx / 5.0
        slope[1] += c * ky / 7.0
    r, g = (int(round(128 + 127 * max(-1.0, min(1.0, v)))) for v in slope)
    return (r, g, 128, 255)


def special_pictures(output):
    folder = os.path.join(output, "textures", "special")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "refractionmap.png"), "wb") as out:
        out.write(png(sized(REFRACTION_SIZE, REFRACTION_SIZE, ripple)))


# --- The loading screens ------------------------------------------------------------------------
# Under gfx/: loadback.png and loadback2.png, 640 x 480 (the screen the game stretches them over),
# which the game picks between by the second it starts in. The hall at dusk: a sky darkening
# upwards, where the game letters "LOADING" in pale yellow, over the level's brick wall with its
# trim (the first) or over the pool's tiles and water (the second).
LOADING_WIDTH = 640
LOADING_HEIGHT = 480
HORIZON = 300


def dusk(y):
    t = y / HORIZON
    return (int(20 + 120 * t * t), int(24 + 60 * t * t), int(60 + 30 * t), 255)


def loading_wall(x, y):
    if y < HORIZON:
        return dusk(y)
    if y < HORIZON + 16:
        return level_trim(x // 4, (y - HORIZON) // 4 + 1)
    # The level's bricks, four pixels a texel, darkened into the evening.
    r, g, b, a = level_wall((x // 4) % LEVEL, ((y - HORIZON - 16) // 4) % LEVEL)
    return (r * 2 // 3, g * 2 // 3, b * 2 // 3, a)


def loading_pool(x, y):
    if y < HORIZON:
        return dusk(y)
    if y < HORIZON + 40:
        r, g, b, a = level_water_edge((x // 4) % LEVEL, ((y - HORIZON) // 4) % LEVEL)
        return (r * 2 // 3, g * 2 // 3, b * 2 // 3, a)
    # The water between its deepest and its lightest frame, in ripples that flatten far off.
    depth = y - HORIZON - 40
    t = 0.5 + 0.5 * math.sin(x / (12.0 + depth / 4.0) + 2.0 * math.sin(depth / 7.0))
    deep, light = WATER[0], WATER[-1]
    return tuple(int((deep[k] + (light[k] - deep[k]) * t) * 0.7) for k in range(3)) + (255,)


def loading_pictures(output):
    folder = os.path.join(output, "gfx")
    os.makedirs(folder, exist_ok=True)
    for name, colour_at in (("loadback.png", loading_wall), ("loadback2.png", loading_pool)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(sized(LOADING_WIDTH, LOADING_HEIGHT, colour_at)))


SETS = {
    "demo": demo_pictures,
    "fx": fx_pictures,
    "sky": sky_pictures,
    "special": special_pictures,
    "loading": loading_pictures,
}


def main():
    if len(sys.argv) not in (2, 3) or (len(sys.argv) == 3 and sys.argv[2] not in SETS):
        sys.exit("usage: textures.py OUTPUT_FOLDER [%s]" % "|".join(SETS))
    SETS[sys.argv[2] if len(sys.argv) == 3 else "demo"](sys.argv[1])


if __name__ == "__main__":
    main()
