#!/usr/bin/env bash
# Counts the steps that wait for a later part of the engine: every ZAN_STUB( in source/ outside
# the macro's own header (framework/stub.h). Informational; it always succeeds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
count=$( (grep -roF --include='*.c' --include='*.cpp' --include='*.h' 'ZAN_STUB(' source || true) |
  grep -vc '^source/framework/stub\.h:' || true)
echo "steps still waiting for later services: $((count))"
exit 0
