#!/bin/sh
# Builds the game (release) and starts it. Extra arguments go to the game.
set -eu
cd "$(dirname "$0")/.."
./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
    echo "No display found. To run the game headless (no window), use:"
    echo "  build/release/bin/fivefold -batchmode -nographics --frames 600"
    exit 1
fi
exec build/release/bin/fivefold "$@"
