#!/usr/bin/env python3
"""Fails on an include that reaches up the chain of layers.

Every folder of source/ belongs to one layer; a file may include its own layer and the layers
below. Two layers of the same rank are siblings and may not include each other (system/sdl and
social; audio and rhi). The math types sit below the framework, which reads and writes them;
the movie player draws through the renderer, so movie sits above it. tests/<folder> follows the
rank of source/<folder> and may also include tests/support. Prints "file:line: #include "x" reaches <layer> from
<layer>" for each offence and exits 1.

    python3 scripts/check-layers.py [--root DIR]
"""
import argparse
import os
import re
import sys

# The chain, lowest first: (layer, rank). The game is a chain of its own rooms, ranked between
# the movie player and the script layer.
GAME_ROOMS = ["base", "world", "collision", "sound", "anim", "fx", "actors", "ai", "player", "view", "play", "ui"]
LAYERS = {
    "math": 0,
    "framework": 1,  # strings, containers, files: they read and write the math types
    "core": 2,
    "system": 3,  # the interfaces at the top of system/
    "system/sdl": 4,
    "social": 4,
    "audio": 5,
    "rhi": 5,
    "renderer": 6,
    "movie": 7,
}
for _index, _room in enumerate(GAME_ROOMS):
    LAYERS["game/" + _room] = 8 + _index / 100.0
LAYERS.update({
    "script": 9,  # the script host and API bind the game's types
    "tools": 10,
    "entry": 11,  # main.cpp and the start-up beside it, the end-to-end tests
})

INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)')
UNKNOWN = "unknown"
# The top folders of source/ and tests/: an include path starting with one of them is ours.
OUR_FOLDERS = {"math", "framework", "core", "system", "social", "audio", "rhi", "renderer", "movie", "game",
               "script", "tools", "e2e", "fuzz"}


def layer_of(path):
    """The layer of a path relative to source/ (or tests/); UNKNOWN for a folder outside the chain."""
    parts = path.split("/")
    if len(parts) == 1:
        return "entry"
    top = parts[0]
    if top == "system":
        return "system/sdl" if len(parts) > 2 and parts[1] == "sdl" else "system"
    if top == "game":
        room = "game/" + parts[1]
        return room if len(parts) > 2 and room in LAYERS else UNKNOWN
    if top in ("e2e", "fuzz"):
        return "entry"
    if top in LAYERS:
        return top
    return UNKNOWN


def allowed(own, target):
    if own == target:
        return True
    return LAYERS[target] < LAYERS[own]


def check(root):
    failures = []
    for tree in ("source", "tests"):
        base = os.path.join(root, tree)
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, base).replace(os.sep, "/")
                if tree == "tests" and rel.startswith("support/"):
                    continue
                own = layer_of(rel)
                if own == UNKNOWN:
                    failures.append("%s/%s: is in a folder outside the chain of layers" % (tree, rel))
                    continue
                with open(full, errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        quoted = m.group(1) is not None
                        target_path = m.group(1) if quoted else m.group(2)
                        if tree == "tests" and target_path.startswith("support/"):
                            continue
                        if quoted and "/" not in target_path and os.path.exists(os.path.join(folder, target_path)):
                            # A header beside the file (tests' local helpers).
                            continue
                        if "/" not in target_path or target_path.split("/")[0] not in OUR_FOLDERS:
                            # Not one of ours: a system or library header (<SDL.h>, <math.h>, <GL/gl.h>).
                            continue
                        target = layer_of(target_path)
                        if target == UNKNOWN:
                            failures.append("%s/%s:%d: #include %s is in a folder outside the chain of layers" %
                                            (tree, rel, number, target_path))
                            continue
                        if allowed(own, target):
                            continue
                        shown = '"%s"' % target_path if quoted else "<%s>" % target_path
                        failures.append("%s/%s:%d: #include %s reaches %s from %s" %
                                        (tree, rel, number, shown, target, own))
    for failure in failures:
        print("check-layers: " + failure, file=sys.stderr)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    sys.exit(check(os.path.abspath(args.root)))


if __name__ == "__main__":
    main()
