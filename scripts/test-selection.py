#!/usr/bin/env python3
"""Lists the tests that ctest arguments select in a configured build tree, and what they run.

    python3 scripts/test-selection.py BUILD_DIR [ctest arguments...]

Prints one line per selected test: its name, a tab, and the GoogleTest program (build target)
it runs, or "-" for a test that runs no program of the tree (the style and script checks, the
fuzzers of the fuzz tree). scripts/test.sh builds only those programs for a selection.

ctest knows a GoogleTest program's tests only once the program is built: the build lists them
(gtest_discover_tests). A program never built, or whose test file changed since it was listed,
is matched through stand-ins instead: its tests as its test file declares them (TEST and TEST_F
lines; a TEST_P case once for each suite instantiating it, named without the parameter's own
name, which only the built program knows), named and labelled as the build would name and label
them, in a scratch tree that ctest reads with the same arguments. A test file that declares its
tests otherwise, or none that this script can read, selects its program whatever the arguments,
so a selection never misses one.

The test file is the source named after the program, not whichever the program compiles last.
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
PARAMETERISED = re.compile(r"^\s*TEST_P\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)
INSTANTIATED = re.compile(r"\bINSTANTIATE_TEST_SUITE_P\(\s*(\w*)\s*,\s*(\w+)\s*,")
OTHER_TESTS = re.compile(r"\b(?:TYPED_TEST|TYPED_TEST_P|GTEST_TEST)\s*\(")
NOT_BUILT = "_NOT_BUILT"


def test_file(prefix, sources):
    """The program's test file among the sources it compiles: the one named after the program
    (TEST_PREFIX "folder/stem." for tests/folder/stem.cpp), else the one that declares tests.
    Compile order says nothing: the shared support sources and the layers' own follow it."""
    stem = prefix.rstrip(".").rsplit("/", 1)[-1]
    own = [s for s in sources if "/support/" not in s]
    named = [s for s in own if os.path.splitext(os.path.basename(s))[0] == stem]
    for candidates in (named, own):
        for source in candidates:
            if os.path.exists(source) and declares_tests(open(source).read()):
                return source
    return named[0] if named else None


def declares_tests(text):
    return bool(TEST_LINE.search(text) or PARAMETERISED.search(text) or OTHER_TESTS.search(text))


def declared_names(prefix, text):
    """The names the build will give the file's tests, or None where it cannot tell them all."""
    if OTHER_TESTS.search(text):
        return None
    names = [prefix + suite + "." + case for suite, case in TEST_LINE.findall(text)]
    instances = {}
    for instance, suite in INSTANTIATED.findall(text):
        instances.setdefault(suite, []).append(instance)
    for suite, case in PARAMETERISED.findall(text):
        if suite not in instances:
            return None
        for instance in instances[suite]:
            names.append(prefix + (instance + "/" if instance else "") + suite + "." + case + "/")
    return names or None


def programs(build):
    """target -> {executable, prefix, listing, source} of every GoogleTest program."""
    with open(os.path.join(build, "build.ninja")) as f:
        ninja = f.read()
    found = {}
    for target, executable, prefix, listing in DISCOVERY.findall(ninja):
        found[target] = {"executable": executable, "prefix": prefix, "listing": listing, "source": None}
    sources = {}
    for target, source in COMPILE.findall(ninja):
        sources.setdefault(target, []).append(source)
    for target, program in found.items():
        program["source"] = test_file(program["prefix"], sources.get(target, []))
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
        names = declared_names(program["prefix"], text)
        if names is None:
            chosen.append((program["prefix"] + "*", target))
            continue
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
