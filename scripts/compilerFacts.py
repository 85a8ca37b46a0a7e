"""What the compiler knows of a tree, for the checks that would otherwise read its text.

A check that reads text has doors: a macro that names the header, an alias of a namespace, an
assignment split over two lines, a reference bound to a pointer. These helpers ask the compiler
instead, running each translation unit of a build's compile database again:

- includes(): preprocessing only (-E -H), the edges "this file includes that file" as the
  preprocessor followed them, macros expanded and relative paths resolved;
- statements(): the functions' bodies as the compiler lowered them (GIMPLE with locations), one
  (file, line, function, statement) per statement, names resolved and aliases gone.

    import compilerFacts
    for unit in compilerFacts.units(build, root, ("source",)):
        for parent, child in compilerFacts.includes(root, unit):
            ...

Every unit runs in a pool of one worker per processor; a unit the compiler refuses is reported by
the caller (its error text), never skipped in silence.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import tempfile

# Options of the build that only shape its output or its instrumentation: left out, as both the
# preprocessor pass and the lowered bodies read the same without them.
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD", "-g", "-Werror"}
DROPPED_PREFIXES = ("-fsanitize", "-fno-sanitize", "-fprofile", "-fcoverage", "-g", "-O")


class unit_t:
    """One translation unit: its path relative to the root, its folder and compiler arguments."""

    def __init__(self, rel, directory, arguments):
        self.rel = rel
        self.directory = directory
        self.arguments = arguments


def _arguments(entry):
    words = entry.get("arguments") or shlex.split(entry["command"])
    if words and os.path.basename(words[0]) == "ccache":
        words = words[1:]
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in DROPPED_WITH_VALUE:
            skip = True
        elif word not in DROPPED and not word.startswith(DROPPED_PREFIXES):
            kept.append(word)
    return kept


def units(build, root, trees):
    """The translation units of the build's compile database under the given top folders."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        database = json.load(f)
    seen = set()
    found = []
    for entry in database:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        if rel.split("/")[0] not in trees or rel in seen:
            continue
        seen.add(rel)
        found.append(unit_t(rel, entry["directory"], _arguments(entry)))
    return found


def relative(root, directory, path):
    """A path the compiler printed, relative to the root, or None outside it."""
    full = os.path.realpath(os.path.join(directory, path))
    rel = os.path.relpath(full, root).replace(os.sep, "/")
    return None if rel.startswith("../") else rel


INCLUDE_TRACE = re.compile(r"^(\.+) (.+)$")


def includes(root, unit):
    """(includer, included) for every include the preprocessor followed in the unit, both
    relative to the root (None for a file outside it); or a string with the compiler's error."""
    done = subprocess.run(unit.arguments + ["-E", "-H", "-o", os.devnull], cwd=unit.directory,
                          capture_output=True, text=True, errors="replace")
    if done.returncode != 0:
        return "%s: the preprocessor fails on it:\n%s" % (unit.rel, done.stderr.strip())
    edges = set()
    stack = [unit.rel]
    for line in done.stderr.splitlines():
        traced = INCLUDE_TRACE.match(line)
        if not traced:
            continue
        depth = len(traced.group(1))
        included = relative(root, unit.directory, traced.group(2))
        del stack[depth:]
        if len(stack) == depth:
            edges.add((stack[-1], included))
            stack.append(included)
    return edges


FUNCTION_HEAD = re.compile(r"^(?:[\w:<>,*&\s]+?\s)?([~\w:<>,]+?(?:operator\S*)?) \(")
LOCATED = re.compile(r"^\s*\[([^\]:]+):(\d+):\d+\] (.*)$")


def statements(root, unit):
    """(file, line, function, statement) of every located statement the compiler lowered for the
    unit, the file relative to the root; or a string with the compiler's error."""
    with tempfile.TemporaryDirectory(prefix="zan-facts-") as scratch:
        dump = os.path.join(scratch, "unit")
        done = subprocess.run(unit.arguments + ["-O0", "-S", "-o", os.devnull, "-fdump-tree-gimple-lineno=" + dump],
                              cwd=unit.directory, capture_output=True, text=True, errors="replace")
        if done.returncode != 0:
            return "%s: the compiler fails on it:\n%s" % (unit.rel, done.stderr.strip())
        # A unit without a function body writes no dump.
        text = ""
        if os.path.exists(dump):
            with open(dump, errors="replace") as f:
                text = f.read()
    found = []
    function = None
    for line in text.splitlines():
        if line and not line[0].isspace() and line[0] not in "[{}":
            head = FUNCTION_HEAD.match(line)
            function = head.group(1) if head else line
            continue
        located = LOCATED.match(line)
        if located and function is not None:
            rel = relative(root, unit.directory, located.group(1))
            if rel is not None:
                found.append((rel, int(located.group(2)), function, located.group(3)))
    return found


def each(function, root, all_units):
    """function(root, unit) for every unit, in a pool; the results in the units' order."""
    workers = max(1, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        return list(pool.map(lambda unit: function(root, unit), all_units))
