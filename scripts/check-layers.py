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

# The chain, lowest first: (layer, rank).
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
    "script": 8,
    "game": 9,
    "tools": 10,
    "entry": 11,  # main.cpp and the start-up beside it, the end-to-end tests
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer of a path relative to source/ (or tests/); None for one outside the chain."""
    parts = path.split("/")
    if len(parts) == 1:
        return "entry"
    top = parts[0]
    if top == "system":
        return "system/sdl" if len(parts) > 2 and parts[1] == "sdl" else "system"
    if top in ("e2e", "fuzz"):
        return "entry"
    if top in LAYERS:
        return top
    return None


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
                if own is None:
                    continue
                with open(full, errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        target_path = m.group(1)
                        if tree == "tests" and target_path.startswith("support/"):
                            continue
                        # A header beside the file (tests' local helpers).
                        if "/" not in target_path and os.path.exists(os.path.join(folder, target_path)):
                            continue
                        target = layer_of(target_path)
                        if target is None or allowed(own, target):
                            continue
                        failures.append('%s/%s:%d: #include "%s" reaches %s from %s' %
                                        (tree, rel, number, target_path, target, own))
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
