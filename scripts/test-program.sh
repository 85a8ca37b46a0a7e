#!/usr/bin/env bash
# Runs one test program (ctest's launcher for every GoogleTest program, and for their listing)
# with a temporary folder of its own, removed when the program ends however it ends: death
# tests, failed tests and games the tests start leave their scratch files in it, and parallel
# programs never see each other's. The rest of the arguments are the command to run.
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zan-test-run.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
# TEST_TMPDIR is where GoogleTest's TempDir() points; TMPDIR serves everything else.
export TMPDIR="$scratch" TEST_TMPDIR="$scratch/"
"$@"
