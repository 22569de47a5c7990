#!/bin/sh
# Builds everything (debug) and runs the whole test suite. With CI=true warnings are errors.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
WERROR=OFF
if [ "${CI:-}" = "true" ]; then WERROR=ON; fi
cmake --preset debug -DFIVEFOLD_WERROR=$WERROR >/dev/null
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$(nproc)"
