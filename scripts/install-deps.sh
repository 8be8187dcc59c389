#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tessarine need,
# and only those that are missing. Safe to run again: with everything present it
# does nothing and asks for no privileges.
set -euo pipefail

packages=(
    cmake ninja-build g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-dejavu-extra
    qt6-svg-dev libpng-dev libjpeg-dev
    poppler-utils pngcheck desktop-file-utils appstream shared-mime-info
    zlib1g-dev
    dpkg-dev qt6-translations-l10n qt6-gtk-platformtheme xvfb xauth
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
    qemu-user
)
for option in "$@"; do
    case "$option" in
    --with-display)
        # Running the program needs a display; the X server plug-in comes with qt6-qpa-plugins.
        packages+=(libxkbcommon-x11-0)
        ;;
    --with-format)
        # The format check compares every file with what clang-format would write.
        packages+=(clang-format)
        ;;
    --with-fuzz)
        # The fuzz targets need clang and its libFuzzer and sanitizer runtimes.
        packages+=(clang libclang-rt-14-dev)
        ;;
    *)
        echo "install-deps.sh: unknown option $option" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
