#!/usr/bin/env bash
# Fails when a C or C++ file of the repository differs from the layout .clang-format gives.
# Run from anywhere; clang-format -i on the files it names fixes them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
status=0
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "check-format: $file differs from .clang-format" >&2
    status=1
  fi
done < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
exit $status
