#!/usr/bin/env python3
"""Fails on a link dependency that reaches up (or sideways) the chain of layers.

The include check keeps the sources one way; this keeps the objects so: every symbol that a
subsystem's object files leave undefined must be defined in the subsystem itself, in a
subsystem it depends on (directly or through others), or outside the engine (the C and C++
libraries, SDL, GL...). A symbol defined by any other subsystem means that a program linking
the lower layer must also link the upper one. Prints "subsystem: symbol (used by object) is
defined in <subsystem>" for each offence and exits 1.

    python3 scripts/check-links.py --nm NM MANIFEST

MANIFEST has one line per subsystem, as the build writes it:
    <name> <tab> <its dependencies, ;-separated> <tab> <its object files, ;-separated>
"""
import argparse
import os
import subprocess
import sys


def read_manifest(path):
    layers = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, depends, objects = (line.split("\t") + ["", ""])[:3]
            layers.append((name, [d for d in depends.split(";") if d], [o for o in objects.split(";") if o]))
    return layers


def symbols(nm, obj):
    """(defined, undefined) external symbols of one object file."""
    out = subprocess.run([nm, "-P", "-g", obj], check=True, capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind in ("U", "w", "v"):
            # Weak references (w, v) need nobody's definition.
            if kind == "U":
                undefined.add(name)
        else:
            defined.add(name)
    return defined, undefined


def closure(name, depends):
    seen, todo = set(), [name]
    while todo:
        current = todo.pop()
        if current in seen:
            continue
        seen.add(current)
        todo.extend(depends.get(current, []))
    return seen


def check(nm, manifest):
    layers = read_manifest(manifest)
    depends = {name: deps for name, deps, _ in layers}
    definer = {}  # symbol -> subsystems defining it
    uses = []  # (subsystem, object, undefined symbols)
    for name, _, objects in layers:
        for obj in objects:
            defined, undefined = symbols(nm, obj)
            for symbol in defined:
                definer.setdefault(symbol, set()).add(name)
            uses.append((name, obj, undefined))
    failures = []
    for name, obj, undefined in uses:
        reach = closure(name, depends)
        for symbol in sorted(undefined):
            owners = definer.get(symbol)
            if not owners or owners & reach:
                continue
            failures.append("%s: %s (used by %s) is defined in %s" %
                            (name, symbol, os.path.basename(obj), ", ".join(sorted(owners))))
    for failure in failures:
        print("check-links: " + failure, file=sys.stderr)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", default="nm")
    parser.add_argument("manifest")
    args = parser.parse_args()
    sys.exit(check(args.nm, args.manifest))


if __name__ == "__main__":
    main()
