#!/usr/bin/env python3
"""Lists the tests that ctest arguments select in a configured build tree, and what they run.

    python3 scripts/test-selection.py BUILD_DIR [ctest arguments...]

Prints one line per selected test: its name, a tab, and the GoogleTest program (build target)
it runs, or "-" for a test that runs no program of the tree (the style and script checks, the
fuzzers of the fuzz tree). scripts/test.sh builds only those programs for a selection.

ctest knows a GoogleTest program's tests only once the program is built: the build lists them
(gtest_discover_tests). A program never built, or whose test file changed since it was listed,
is matched through stand-ins instead: its tests as its test file declares them (TEST and TEST_F
lines), named and labelled as the build would name and label them, in a scratch tree that ctest
reads with the same arguments. A test file that declares its tests otherwise selects its program
whatever the arguments, so a selection never misses one.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# The discovery step the build runs after linking each GoogleTest program.
DISCOVERY = re.compile(r"-D TEST_TARGET=(\S+) -D TEST_EXECUTABLE=(\S+) .*?-D TEST_PREFIX=(\S*) "
                       r".*?-D CTEST_FILE=(\S+)")
# The compile step of a program's test file.
COMPILE = re.compile(r"^build tests/CMakeFiles/(\w+)\.dir/\S+: CXX_COMPILER__\S+ (\S+\.cpp)", re.M)
TEST_LINE = re.compile(r"^\s*TEST(?:_F)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)
OTHER_TESTS = re.compile(r"\b(?:TEST_P|TYPED_TEST|TYPED_TEST_P|GTEST_TEST)\s*\(")
NOT_BUILT = "_NOT_BUILT"


def programs(build):
    """target -> {executable, prefix, listing, source} of every GoogleTest program."""
    with open(os.path.join(build, "build.ninja")) as f:
        ninja = f.read()
    found = {}
    for target, executable, prefix, listing in DISCOVERY.findall(ninja):
        found[target] = {"executable": executable, "prefix": prefix, "listing": listing, "source": None}
    for target, source in COMPILE.findall(ninja):
        if target in found and not source.endswith("/support/sanitizerDefaults.cpp"):
            found[target]["source"] = source
    return found


# The link step of any program of the tree, GoogleTest or not.
LINK = re.compile(r"^build (\S+): CXX_EXECUTABLE_LINKER__(\w+?)_(?:Debug|Release|RelWithDebInfo|MinSizeRel)\b", re.M)


def executables(build):
    """absolute path -> target of every program the tree links."""
    with open(os.path.join(build, "build.ninja")) as f:
        ninja = f.read()
    return {os.path.join(build, path): target for path, target in LINK.findall(ninja)}


def listed(program):
    """Whether ctest's list of the program's tests is there and as new as its test file."""
    listing, source = program["listing"], program["source"]
    if not os.path.exists(listing):
        return False
    return source is None or os.path.getmtime(listing) >= os.path.getmtime(source)


def selected(directory, arguments):
    """The tests ctest selects in a tree, as its JSON lists them."""
    result = subprocess.run(["ctest", "--test-dir", directory, "-N", "--show-only=json-v1", *arguments],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("test-selection: ctest %s: %s" % (" ".join(arguments), result.stderr.strip()))
    return json.loads(result.stdout).get("tests", [])


def cmake_string(text):
    return "[==[" + text + "]==]"


def stand_in_selection(build, unlisted, arguments):
    """(test name, target) of the stand-ins of the unlisted programs that the arguments select."""
    chosen = []
    lines = []
    owners = {}
    for target, program in sorted(unlisted.items()):
        source = program["source"]
        text = open(source).read() if source and os.path.exists(source) else ""
        if not text or OTHER_TESTS.search(text):
            chosen.append((program["prefix"] + "*", target))
            continue
        names = [program["prefix"] + suite + "." + case for suite, case in TEST_LINE.findall(text)]
        for name in names:
            owners[name] = target
            lines.append("add_test(%s %s)" % (cmake_string(name), cmake_string(program["executable"])))
        lines.append("set(%s_TESTS %s)" % (target, " ".join(cmake_string(n) for n in names)))
        # The labels as the build sets them, from the file it wrote for the program.
        labels = os.path.join(os.path.dirname(program["listing"]), target + "_labels.cmake")
        if os.path.exists(labels):
            lines.append("include(%s)" % cmake_string(labels))
    if lines:
        with tempfile.TemporaryDirectory(prefix="zan-selection-") as scratch:
            with open(os.path.join(scratch, "CTestTestfile.cmake"), "w") as f:
                f.write("\n".join(lines) + "\n")
            for test in selected(scratch, arguments):
                chosen.append((test["name"], owners[test["name"]]))
    return chosen


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, arguments = os.path.abspath(sys.argv[1]), sys.argv[2:]
    known = programs(build)
    by_executable = {p["executable"]: t for t, p in known.items()}
    linked = executables(build)
    unlisted = {t: p for t, p in known.items() if not listed(p)}

    chosen = []
    for test in selected(build, arguments):
        name = test["name"]
        if name.endswith(NOT_BUILT) and name[: -len(NOT_BUILT)] in known:
            chosen.append((name, name[: -len(NOT_BUILT)]))
            continue
        # A test that runs a program of the tree under another command (valgrind) needs it too.
        target = next((by_executable[word] for word in test.get("command", []) if word in by_executable), "-")
        if target == "-":
            target = next((linked[word] for word in test.get("command", []) if word in linked), "-")
        chosen.append((name, target))
    chosen += stand_in_selection(build, unlisted, arguments)
    for name, target in chosen:
        print("%s\t%s" % (name, target))


if __name__ == "__main__":
    main()
