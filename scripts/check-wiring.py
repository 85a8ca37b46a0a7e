#!/usr/bin/env python3
"""Fails on a service pointer assigned outside the wiring.

A service pointer is a pointer a header of source/ declares extern under a name c<Upper>...
(zan::cFiles, zanGame::cHud, zanRender::cSceneSky, zanRHI::cState, ...). Which object fills it is
decided in the wiring functions below, one per layer, which the program's start-up runs in order
(source/startup.cpp); anywhere else, and in a static initialiser above all, an assignment to one
hides a piece of the graph. An assignment counts wherever it stands in a line, and a pointer's
definition holds nullptr, or for the few in DEFAULTS the object that answers before the wiring.
Prints "file:line: <pointer> is assigned in <context>, outside the
wiring" for each offence and exits 1.

The text shows the definitions; with --build, the compiler shows the rest: every unit of source/
in the build's compile database is lowered again (scripts/compilerFacts.py), so an assignment
through a namespace alias, split over lines or made by a macro, and a reference or pointer taken
to a service pointer outside the wiring (through which it can be assigned) are seen as surely as
the plain form.

    python3 scripts/check-wiring.py [--root DIR] [--build BUILD_DIR]
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compilerFacts  # noqa: E402

# The wiring table: the functions allowed to fill service pointers, by file. The program runs the
# store's first (main.cpp, before it asks the store whether to restart), then the start-up's,
# which calls the core's, the platform's, the renderer's and the game's in this order; the sound
# back end's (with the music player) and the GPU's wait until the start-up sequence has made
# their device and GL context (the renderer reads a null GPU pointer as "no GL context yet"), and
# the GPU's are cleared again when it stops. The console variables' manager is the one pointer a
# service fills itself: the first console variable constructed installs it, before main.
WIRING = {
    "source/social/gog/socialWiring.cpp": ["zanSocial::Wire"],
    "source/core/coreWiring.cpp": ["zanCore::Wire"],
    "source/system/sdl/systemSDL.cpp": ["zanSystemSDL::InstallServices"],
    "source/renderer/renderWiring.cpp": ["zanRender::Wire"],
    "source/game/play/gameWiring.cpp": ["zanGame::WireRooms"],
    "source/game/ui/uiWiring.cpp": ["zanGameUI::WireGame"],
    "source/startup.cpp": ["zanStartup::Wire"],
    "source/audio/openAL/audioDeviceOAL.cpp": ["zanAudioOAL::Wire"],
    "source/rhi/rhi.cpp": ["zanRHI::Wire", "zanRHI::Unwire"],
    "source/core/cvar.cpp": ["zanCvar::Setup"],
}
# The pointers whose definition holds an object of its own: what answers before the platform's
# wiring replaces it, for the code that runs before main or without a platform (a static
# initialiser's warning, a tool's clock). Every other definition holds nullptr.
DEFAULTS = {
    "zan::cLog": "the log, which the platform's log sink replaces",
    "zan::cThread": "the thread service without threads, until the platform's",
    "zan::cTimer": "the clock without a platform, until the platform's",
    "zan::cInput": "the input without devices, until the platform's",
}

DECLARATION = re.compile(r"^\s*extern\s+(?:const\s+)?[\w:<>]+\s*\*\s*(c[A-Z]\w*)\s*;")
NAMESPACE = re.compile(r"^\s*namespace\s+(\w+)\s*\{")
# Anywhere in a line ("if (x) zanGame::cHud = nullptr;", "a = b = cHud = 0"), but not a member
# of something else (object.cHud, object->cHud), and with a brace initialiser as well.
ASSIGNMENT = re.compile(r"(?<![\w.>:])((?:\w+::)*)(c[A-Z]\w*)\s*(?:=(?!=)|\{)")
# A definition holding nothing: "zanHud *zanGame::cHud = nullptr;" (or "{}" / "{nullptr}").
EMPTY_DEFINITION = re.compile(r"\*\s*$")
EMPTY_VALUE = re.compile(r"\s*(?:=\s*nullptr|\{\s*(?:nullptr)?\s*\})\s*;")
FUNCTION_HEAD = re.compile(r"^[\w:<>*&\s]*?\b([\w:~]+)\s*\([^;]*$")
SKIPPED_LINE = re.compile(r"^(\s|$|//|#|\}|\{|namespace\b|template\b)")


def source_files(root):
    for folder, _dirs, files in os.walk(os.path.join(root, "source")):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def service_pointers(root):
    """The declared pointers: name -> the namespaces that declare one under that name."""
    pointers = {}
    for path in source_files(root):
        if not path.endswith(".h"):
            continue
        namespace = ""
        with open(path, encoding="utf-8") as text:
            for line in text:
                opened = NAMESPACE.match(line)
                if opened:
                    namespace = opened.group(1)
                declared = DECLARATION.match(line)
                if declared:
                    pointers.setdefault(declared.group(1), set()).add(namespace)
    return pointers


def assignments(path, pointers):
    """(line number, pointer, context) for every assignment to a service pointer in the file;
    the context is the top-level line the assignment sits under (a function's head)."""
    context = "the file's top level"
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if not SKIPPED_LINE.match(line):
                context = line.strip()
            code = line.split("//")[0]
            for found in ASSIGNMENT.finditer(code):
                if found.group(2) not in pointers:
                    continue
                qualifier = found.group(1).rstrip(":").split("::")[-1]
                if qualifier and qualifier not in pointers[found.group(2)]:
                    continue
                if EMPTY_DEFINITION.search(code[:found.start()]):
                    if EMPTY_VALUE.match(code, found.end(2)) or found.group(1) + found.group(2) in DEFAULTS:
                        continue
                yield number, found.group(1) + found.group(2), context


def wiring_function(context):
    head = FUNCTION_HEAD.match(context)
    return head.group(1) if head else None


# In a lowered statement: the pointer assigned (a statement's left side) or its address taken.
LOWERED_LOCATION = re.compile(r"\[[^\]]*:\d+:\d+\] ")
LOWERED_ASSIGNMENT = re.compile(r"^(c[A-Z]\w*) = ")
# A read through it copies it to a temporary first ("cWorld.0_1"), whose field may be taken.
LOWERED_ADDRESS = re.compile(r"(?<![\w.>])&(c[A-Z]\w*)(?![\w.])")


def compiler_offences(root, build, pointers):
    """(file, line, text) of what the compiler's lowered bodies show outside the wiring functions:
    an assignment to a service pointer, or its address taken; a unit the compiler refuses too."""
    found = []
    for result in compilerFacts.each(compilerFacts.statements, root, compilerFacts.units(build, root, ("source",))):
        if isinstance(result, str):
            found.append(("", 0, result))
            continue
        for rel, line, function, statement in result:
            statement = LOWERED_LOCATION.sub("", statement)
            assigned = LOWERED_ASSIGNMENT.match(statement)
            taken = [name for name in LOWERED_ADDRESS.findall(statement) if name in pointers]
            if (assigned is None or assigned.group(1) not in pointers) and not taken:
                continue
            if function in WIRING.get(rel, []):
                continue
            if assigned is not None and assigned.group(1) in pointers:
                found.append((rel, line, f"{assigned.group(1)} is assigned in {function}, outside the wiring"))
            for name in taken:
                found.append((rel, line, f"the address of {name} is taken in {function}, outside the wiring "
                              "(a reference or pointer to it can assign it)"))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--build", help="a configured build tree whose compile database the compiler reads")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    pointers = service_pointers(root)
    offences = []
    lines_seen = set()
    for path in source_files(root):
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        allowed = WIRING.get(relative, [])
        for number, pointer, context in assignments(path, pointers):
            if wiring_function(context) not in allowed:
                offences.append(f"{relative}:{number}: {pointer} is assigned in \"{context}\", outside the wiring")
                lines_seen.add((relative, number))
    if args.build:
        for relative, number, text in compiler_offences(root, os.path.abspath(args.build), pointers):
            if (relative, number) not in lines_seen:
                offences.append(f"{relative}:{number}: {text}" if relative else text)
                lines_seen.add((relative, number))
    for offence in offences:
        print(offence)
    if offences:
        print(f"check-wiring: {len(offences)} service pointer assignment(s) outside the wiring functions "
              "(scripts/check-wiring.py's WIRING)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
