#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that are missing, for one of two uses:
#
#   run   building the program and running it, on the desktop or on the
#         virtual display ./run starts when there is none (./run)
#   test  all of that and what the test suite, the sanitizers, the fuzzer, the
#         benchmarks and the package checks need besides (./test)
#
# Idempotent: a second run installs nothing.
# Usage: scripts/deps.sh run|test
set -euo pipefail

run_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # Qt's own step that maps a shown window, which the window placement holds
    # back until the window manager has told the frame.
    qt6-base-private-dev
    # The mount table, through util-linux's library.
    libmount-dev
    # The window manager's account of a window's frame, read on X11.
    libxcb1-dev
    # The icon, rendered in every size when the build tree is configured.
    librsvg2-bin
    # The fonts the windows are drawn with, and Qt's own texts in Turkish.
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation qt6-translations-l10n
    # The virtual display ./run starts where there is none, and its screenshot.
    xvfb openbox xdotool x11-utils imagemagick
)

test_packages=(
    git clang-format shellcheck
    clang libclang-rt-14-dev
    libstb-dev
    libbenchmark-dev
    # The picking benchmark's peers, timed from their start to the picture shown.
    feh nsxiv
    dpkg-dev file desktop-file-utils appstream lintian man-db
    at-spi2-core python3-pyatspi dbus-x11 dbus-daemon dbus-bin
    libfuse3-dev fuse3
    locales
    # Real desktops for the window tests: X11 window managers and Wayland
    # compositors with XWayland, and Qt's own Wayland platform.
    kwin-x11 kwin-wayland xfwm4 mutter weston xwayland qt6-wayland
    # KWin's own window frame (Breeze), as Plasma draws it.
    kwin-style-breeze
    # The clean-root package test and Debian's package checks.
    debootstrap devscripts fonts-liberation2 gdb
    # Debian's packaging tools: debhelper builds the packages (tests/package),
    # piuparts and autopkgtest install and test them in a minimal root.
    debhelper piuparts autopkgtest
    # The screen reader and its voice.
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
)

case "${1:-}" in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        echo "Please run as root or install sudo." >&2
        exit 1
    }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
