#!/bin/sh
# Builds the game (release, only the game and what it needs) and starts it. Extra arguments go to
# the game. Without a display the game itself says how to run it headless.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target fivefold
exec build/release/bin/fivefold "$@"
