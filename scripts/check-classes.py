#!/usr/bin/env python3
"""Fails on a class that has grown into a folder, and on a class that spans two rooms.

A class has grown into a folder with more than 40 data members and more than 30 methods. Reads
every header and source file under source/ as text: the declarations at the top level of each class or
struct body are counted, a declaration with a parameter list as a method (constructors and
operators included) and any other as a data member (static constants included; nested types,
enums, using and friend declarations are neither). Prints "file: class has M members and N
methods" for each offender.

A class spans two rooms when a source file of one room defines a member of a class whose body a
header of another room holds. Every folder of source/ is a room (a game room, a layer, a back end
such as audio/openAL or rhi/opengl); any class counts, a nested class's members as its outermost
class's. Prints "file:line: X::Y is defined in <room>, its class in <room> (header)". Exits 1 on
any offence.

    python3 scripts/check-classes.py [--root DIR]
"""
import argparse
import os
import re
import sys

MAX_MEMBERS = 40
MAX_METHODS = 30

CLASS = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(class|struct)\s+(\w+)\b[^;]*$")
ACCESS = re.compile(r"^(public|private|protected)\s*:\s*")
NOT_COUNTED = ("using ", "friend ", "typedef ", "enum ", "enum\n", "static_assert", "ZAN_")
NESTED_TYPE = re.compile(r"^(class|struct|union)\s+\w+$")
INITIALISED = re.compile(r"=[^=]*\($")


def strip_comments_keeping_lines(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def has_parameter_list(declaration):
    """Whether the declaration's first parenthesis opens a parameter list, not an initialiser."""
    return "(" in declaration and not INITIALISED.search(declaration.split("(")[0] + "(")


def count_body(body):
    """Members and methods declared at the top level of one class body (the text inside its braces)."""
    members = methods = 0
    depth = 0
    current = ""
    in_function = False
    for ch in body:
        if ch == "{":
            if depth == 0 and has_parameter_list(current):
                methods += 1
                in_function = True
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0 and in_function:
                current = ""
                in_function = False
        elif depth == 0:
            if ch == ";":
                declaration = ACCESS.sub("", current.strip()).strip()
                current = ""
                if not declaration or declaration.startswith(NOT_COUNTED) or NESTED_TYPE.match(declaration):
                    continue
                if has_parameter_list(declaration) and not declaration.startswith("static constexpr"):
                    methods += 1
                else:
                    members += 1
            else:
                current += ch
                if current.strip() in ("public:", "private:", "protected:"):
                    current = ""
    return members, methods


def classes_of(text):
    """(name, members, methods) for each class or struct defined in a header's text."""
    lines = strip_comments(text).split("\n")
    found = []
    i = 0
    while i < len(lines):
        m = CLASS.match(lines[i])
        if not m:
            i += 1
            continue
        rest = "\n".join(lines[i:])
        open_at = rest.find("{")
        if open_at < 0 or ";" in rest[:open_at]:
            i += 1
            continue
        depth = 0
        for end in range(open_at, len(rest)):
            if rest[end] == "{":
                depth += 1
            elif rest[end] == "}":
                depth -= 1
                if depth == 0:
                    break
        members, methods = count_body(rest[open_at + 1:end])
        found.append((m.group(2), members, methods))
        i += rest[:end].count("\n") + 1
    return found


def room_of(rel):
    """The room of a path under source/: its folder (game/world, audio/openAL, math, ...)."""
    folder = os.path.dirname(rel)
    return folder or "entry"


# The members whose class is in one room and whose definitions are in another on purpose, and why.
SPANNING = {
    # The math types' text forms are their members and return the framework's string; the math
    # types sit below the framework, which reads and writes them, so the definitions live there.
    ("zanVec2", "framework"): "the math types' text forms",
    ("zanVec3", "framework"): "the math types' text forms",
    ("zanVec4", "framework"): "the math types' text forms",
    ("zanQuat", "framework"): "the math types' text forms",
}

# An out-of-line definition at a line's start: "bool zanWorldObject::CanSee(", "zanFoo::~zanFoo(",
# "zanCvar *zanFoo::cvarX{", "const int zanFoo::LIMIT =", "void Outer::Inner::Run(".
DEFINITION = re.compile(r"^(?!\s)(?:[\w:<>,*&]+\s+)*?[*&]?((?:\w+::)+)(~?\w+|operator\W+)\s*[({=\[]")


def sources(root):
    """(path relative to root, text without comments) of every header and source file of source/."""
    base = os.path.join(root, "source")
    for folder, _, files in os.walk(base):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                full = os.path.join(folder, name)
                with open(full, errors="replace") as f:
                    yield os.path.relpath(full, root).replace(os.sep, "/"), f.read()


def check(root):
    failures = []
    files = list(sources(root))
    homes = {}  # a class's name -> (room, file) of its body
    for rel, text in files:
        for cls, members, methods in classes_of(text):
            if members > MAX_MEMBERS and methods > MAX_METHODS:
                failures.append("%s: %s has %d members and %d methods" % (rel, cls, members, methods))
            if rel.endswith(".h"):
                homes.setdefault(cls, (room_of(rel[len("source/"):]), rel))
    for rel, text in files:
        if not rel.endswith(".cpp"):
            continue
        room = room_of(rel[len("source/"):])
        for number, line in enumerate(strip_comments_keeping_lines(text).split("\n"), 1):
            m = DEFINITION.match(line)
            if not m:
                continue
            scopes = m.group(1).rstrip(":").split("::")
            # The outermost class of the qualifier: a nested class's body lies inside it.
            cls = next((scope for scope in scopes if scope in homes), None)
            if cls is None:
                continue
            home, header = homes[cls]
            if home != room and (cls, room) not in SPANNING:
                failures.append("%s:%d: %s::%s is defined in %s, its class in %s (%s)" %
                                (rel, number, "::".join(scopes), m.group(2), room, home, header))
    for failure in failures:
        print("check-classes: " + failure, file=sys.stderr)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    sys.exit(check(os.path.abspath(args.root)))


if __name__ == "__main__":
    main()
