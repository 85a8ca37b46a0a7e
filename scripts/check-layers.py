#!/usr/bin/env python3
"""Fails on an include that reaches up the chain of layers or outside a game room's list.

Every folder of source/ belongs to one layer; a file may include its own layer and the layers
below. Two layers of the same rank are siblings and may not include each other (system/sdl and
social; audio and rhi). The math types sit below the framework, which reads and writes them;
the movie player draws through the renderer, so movie sits above it. The game layer is a graph
of rooms (GAME_ROOMS): a room may include itself and the rooms it lists, nothing it reaches only
through them; the graph has no circle, and source/CMakeLists.txt links each game_<room> to
exactly the rooms listed. tests/<folder> follows the rules of source/<folder> and may also
include tests/support. A quoted path from the file's own folder ("../actors/actor.h") is judged as
the file it names. Outside the wiring functions' files (check-wiring.py), no file of source/
includes another room's or layer's implementation header (one named ...Local.h). Prints
"file:line: #include "x" reaches <layer> from <layer>" for each offence and exits 1.

With --build, the includes are also taken from the preprocessor (scripts/compilerFacts.py): every
unit of source/ and tests/ in the build's compile database is preprocessed again and each include
it followed is judged by the same rules, so a header named by a macro, or reached by a path the
text does not show, is seen as surely as a plain #include; such an include is reported as
"file: includes x (seen by the preprocessor), reaching <layer> from <layer>".

    python3 scripts/check-layers.py [--root DIR] [--build BUILD_DIR]
"""
import argparse
import functools
import importlib.util
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compilerFacts  # noqa: E402

# The game's rooms, lowest first, and the rooms each may include besides itself: the least that
# builds. base holds the game objects and the service interfaces; world the loaded level and the
# world object with its body record; collision the moves through it; sound the sound shaders;
# anim the animation player over its owner interface; fx the effects and trails; actors the actor
# class; ai the enemies; player the player and its body (its tests play sound shaders); view the
# camera and the scene's game side; play the state machine; ui the menus and the HUD.
GAME_ROOMS = {
    "base": [],
    "world": ["base"],
    "collision": ["base", "world"],
    "sound": ["base", "world", "collision"],
    "anim": ["base", "world"],
    "fx": ["base", "world", "collision"],
    "actors": ["base", "world", "collision", "anim", "fx"],
    "ai": ["base", "world", "collision", "anim", "fx", "actors"],
    "player": ["base", "world", "collision", "sound", "anim", "actors", "ai"],
    "view": ["base", "world", "collision", "anim", "actors", "ai", "player"],
    "play": ["base", "world", "collision", "sound", "anim", "fx", "actors", "ai", "player", "view"],
    "ui": ["base", "world", "actors", "ai", "player", "view", "play"],
}
# The chain of layers, lowest first: (layer, rank). The game's rooms share one rank, between the
# movie player and the script layer; among themselves the room graph decides.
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
for _room in GAME_ROOMS:
    LAYERS["game/" + _room] = 8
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


def room_of(layer):
    return layer[len("game/"):] if layer.startswith("game/") else None


def allowed(own, target, rooms=GAME_ROOMS):
    if own == target:
        return True
    if room_of(own) is not None and room_of(target) is not None:
        return room_of(target) in rooms.get(room_of(own), [])
    return LAYERS[target] < LAYERS[own]


def graph_failures(rooms):
    """A listed room that is no room, and the circles of the graph."""
    failures = []
    for room, uses in rooms.items():
        for used in uses:
            if used not in rooms:
                failures.append("game/%s lists %s, which is no room" % (room, used))
    state = {}

    def visit(room, path):
        state[room] = "open"
        for used in rooms.get(room, []):
            if state.get(used) == "open":
                circle = path[path.index(used):] + [used]
                failures.append("the rooms form a circle: %s" % " -> ".join(circle))
            elif used in rooms and used not in state:
                visit(used, path + [used])
        state[room] = "done"

    for room in rooms:
        if room not in state:
            visit(room, [room])
    return failures


SUBSYSTEM = re.compile(r"zan_add_subsystem\(NAME game_(\w+)\s+FOLDERS game/\w+((?:\s+DEPENDS(?:\s+[\w]+)+)?)")


def cmake_failures(root, rooms):
    """Each game_<room> of source/CMakeLists.txt links exactly the rooms its list names."""
    path = os.path.join(root, "source", "CMakeLists.txt")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        text = f.read()
    failures = []
    seen = set()
    for m in SUBSYSTEM.finditer(text):
        room = m.group(1)
        seen.add(room)
        linked = sorted(d[len("game_"):] for d in m.group(2).split()[1:] if d.startswith("game_"))
        if room not in rooms:
            failures.append("source/CMakeLists.txt: game_%s is no room of the table" % room)
        elif linked != sorted(rooms[room]):
            failures.append("source/CMakeLists.txt: game_%s depends on %s, its list names %s" %
                            (room, ", ".join(linked) or "no room", ", ".join(sorted(rooms[room])) or "none"))
    for room in rooms:
        if room not in seen:
            failures.append("source/CMakeLists.txt: room %s has no game_%s" % (room, room))
    return failures


@functools.lru_cache(maxsize=None)
def wiring_files(root):
    """The files of the wiring functions (check-wiring.py's table): only they may include another
    room's or layer's implementation header (a name ending in Local.h)."""
    spec = importlib.util.spec_from_file_location("check_wiring", os.path.join(root, "scripts", "check-wiring.py"))
    if spec is None or not os.path.exists(spec.origin):
        spec = importlib.util.spec_from_file_location(
            "check_wiring", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-wiring.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return set(module.WIRING)


def resolved_include(root, path):
    """The path of an included file as "source/..." or "tests/...", or None outside both trees."""
    rel = os.path.relpath(os.path.normpath(path), root).replace(os.sep, "/")
    return rel if rel.startswith(("source/", "tests/")) else None


def edge_failure(root, includer, included, rooms):
    """The rule an include the preprocessor followed breaks, or None; both paths relative to the
    root. The support files of the tests, and files outside both trees, are no one's layer."""
    if included is None or includer is None:
        return None
    if not includer.startswith(("source/", "tests/")) or not included.startswith(("source/", "tests/")):
        return None
    if includer.startswith("tests/support/") or included.startswith("tests/support/"):
        return None
    tree, rel = includer.split("/", 1)
    target_path = included.split("/", 1)[1]
    own, target = layer_of(rel), layer_of(target_path)
    if UNKNOWN in (own, target):
        return None
    if (tree == "source" and target != own and target_path.endswith("Local.h") and
            includer not in wiring_files(root)):
        return "%s: includes %s (seen by the preprocessor), the implementation of %s, outside the wiring" % (
            includer, included, target)
    if allowed(own, target, rooms):
        return None
    return "%s: includes %s (seen by the preprocessor), reaching %s from %s" % (includer, included, target, own)


def compiler_failures(root, build, rooms, reported):
    """What the preprocessor's includes break, each include once, leaving out those the text
    already reported (includer, included)."""
    failures = []
    seen = set(reported)
    all_units = compilerFacts.units(build, root, ("source", "tests"))
    for result in compilerFacts.each(compilerFacts.includes, root, all_units):
        if isinstance(result, str):
            failures.append(result)
            continue
        for includer, included in sorted(result - seen, key=lambda e: (e[0] or "", e[1] or "")):
            seen.add((includer, included))
            failure = edge_failure(root, includer, included, rooms)
            if failure is not None:
                failures.append(failure)
    return failures


def check(root, rooms=GAME_ROOMS, build=None):
    failures = graph_failures(rooms) + cmake_failures(root, rooms)
    reported = set()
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
                        if quoted and os.path.exists(os.path.join(folder, target_path)):
                            # A path from the file's own folder ("hud.h", "../actors/actor.h"): judged
                            # as the file it names, so a relative path cannot step past the rooms.
                            resolved = resolved_include(root, os.path.join(folder, target_path))
                            if resolved is None or resolved.startswith("tests/support/"):
                                continue
                            target_path = resolved.split("/", 1)[1]
                        if "/" not in target_path or target_path.split("/")[0] not in OUR_FOLDERS:
                            # Not one of ours: a system or library header (<SDL.h>, <math.h>, <GL/gl.h>).
                            continue
                        target = layer_of(target_path)
                        if target == UNKNOWN:
                            failures.append("%s/%s:%d: #include %s is in a folder outside the chain of layers" %
                                            (tree, rel, number, target_path))
                            continue
                        if (tree == "source" and target != own and target_path.endswith("Local.h") and
                                "source/" + rel not in wiring_files(root)):
                            failures.append('%s/%s:%d: #include "%s" is the implementation of %s, outside the wiring' %
                                            (tree, rel, number, m.group(1) or target_path, target))
                            reported.add(("%s/%s" % (tree, rel), "source/" + target_path))
                            continue
                        if allowed(own, target, rooms):
                            continue
                        reported.add(("%s/%s" % (tree, rel), "source/" + target_path))
                        shown = '"%s"' % m.group(1) if quoted else "<%s>" % target_path
                        failures.append("%s/%s:%d: #include %s reaches %s from %s" %
                                        (tree, rel, number, shown, target, own))
    if build is not None:
        # The text's findings name their lines; the preprocessor adds what the text did not show.
        for failure in compiler_failures(root, build, rooms, reported):
            failures.append(failure)
    for failure in failures:
        print("check-layers: " + failure, file=sys.stderr)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build", help="a configured build tree whose compile database the preprocessor reads")
    args = parser.parse_args()
    build = os.path.abspath(args.build) if args.build else None
    sys.exit(check(os.path.abspath(args.root), build=build))


if __name__ == "__main__":
    main()
