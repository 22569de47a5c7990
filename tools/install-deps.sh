#!/bin/sh
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: when every package is present it does nothing and exits 0.
set -eu

PACKAGES="
build-essential cmake pkg-config git ca-certificates ccache
libsdl2-dev libgl-dev libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0
libbullet-dev librecast-dev libopenal-dev libsqlite3-dev
nlohmann-json3-dev libtweeny-dev libstb-dev libfmt-dev libglm-dev libimgui-dev
libgtest-dev libgmock-dev libbenchmark-dev
fonts-dejavu-core xvfb xauth chromium
"

missing=""
for pkg in $PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    if [ "$status" != "installed" ]; then
        missing="$missing $pkg"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "install-deps: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

# Another package manager (unattended upgrades, a second terminal) may hold dpkg's lock: apt waits
# for it up to ten minutes instead of failing at once; say so, so that the wait is not a hang.
LOCK_WAIT="-o DPkg::Lock::Timeout=600"
say_if_locked() {
    for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock; do
        if command -v fuser >/dev/null 2>&1 && $SUDO fuser "$lock" >/dev/null 2>&1; then
            echo "install-deps: another package manager holds $lock; waiting for it (up to 10 minutes)"
            return
        fi
    done
}

say_if_locked
# shellcheck disable=SC2086
$SUDO apt-get $LOCK_WAIT update -q || echo "install-deps: apt-get update failed; trying the cached lists" >&2
say_if_locked
# shellcheck disable=SC2086
$SUDO apt-get $LOCK_WAIT install -y -q --no-install-recommends $missing
