#!/bin/sh
# Builds everything (debug) and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$(nproc)"
