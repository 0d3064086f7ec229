#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that building, running and testing need, when
# any is missing. Idempotent: a second run installs nothing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # The window manager's account of a window's frame, read on X11.
    libxcb1-dev
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation
    xvfb openbox xdotool x11-utils imagemagick
    clang libclang-rt-14-dev
    libstb-dev
    libbenchmark-dev
    # The picking benchmark's peers, timed from their start to the picture shown.
    feh nsxiv
    dpkg-dev file librsvg2-bin desktop-file-utils appstream lintian man-db
    qt6-base-private-dev
    at-spi2-core python3-pyatspi dbus-x11 dbus-daemon dbus-bin
    libfuse3-dev fuse3
    # The mount table, through util-linux's library.
    libmount-dev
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
    # The screen reader and its voice, and Qt's own translations.
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng qt6-translations-l10n
)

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
    command -v sudo >/dev/null || { echo "Please run as root or install sudo." >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
