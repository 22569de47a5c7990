#!/bin/sh
# Stands in for the game in the simulator's tests: answers --help like the game (listing --map
# and --autopilot),
# and for --seed S writes the recorded result match-(S mod 3 + 1).json to the --result file,
# with the map named by --map when one is given. The seed in $FAKE_CRASH_SEED dies of SIGSEGV,
# the one in $FAKE_FAIL_SEED exits with status 4 and a last line on stderr, the one in
# $FAKE_HANG_SEED never ends by itself, the one in $FAKE_SLOW_SEED ends after a second.
here=$(dirname "$0")
seed="" result="" map=""
while [ $# -gt 0 ]; do
    case "$1" in
        --help) printf '  --seed S   seed\n  --map M    play map M\n  --autopilot  the player plays itself\n'; exit 0 ;;
        --seed) seed="$2"; shift ;;
        --result) result="$2"; shift ;;
        --map) map="$2"; shift ;;
    esac
    shift
done
if [ "$seed" = "${FAKE_CRASH_SEED:-none}" ]; then
    kill -SEGV $$
fi
if [ "$seed" = "${FAKE_FAIL_SEED:-none}" ]; then
    echo "fivefold: the map did not load (see above)" >&2
    exit 4
fi
if [ "$seed" = "${FAKE_HANG_SEED:-none}" ]; then
    exec sleep 600
fi
if [ "$seed" = "${FAKE_SLOW_SEED:-none}" ]; then
    sleep 1
fi
n=$((seed % 3 + 1))
if [ -n "$map" ]; then
    sed "s/\"map\": \"[A-Za-z]*\"/\"map\": \"$map\"/" "$here/results/match-$n.json" > "$result"
else
    cp "$here/results/match-$n.json" "$result"
fi
