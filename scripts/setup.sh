#!/usr/bin/env bash
# Installs what building and running Tilora need on Debian 12 and builds it into build/.
#
#   scripts/setup.sh           the build tools and what Tilora uses at run time
#   scripts/setup.sh --tests   the same, plus the test rig (display servers, desktops,
#                              test libraries, validators); the build then has tests and benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=0
case "${1:-}" in
  --tests) with_tests=1 ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

# Building, and what the launcher loads at run time (Qt's X11 and Wayland
# plugins, SVG and image formats, the fonts, the MeCab dictionary).
run_packages=(
  cmake g++ ninja-build pkg-config gettext
  nlohmann-json3-dev libicu-dev libmecab-dev
  qt6-base-dev libxcb1-dev libxcb-keysyms1-dev libxcb-shm0-dev libxcb-render0-dev
  qt6-wayland-dev libwayland-dev wayland-protocols
  libqt6svg6 qt6-image-formats-plugins qt6-wayland
  mecab-ipadic-utf8 fonts-noto-cjk fonts-material-design-icons-iconfont
  dbus
)

# The test rig: test libraries, X and Wayland servers, window managers and
# panels, the accessibility stack and a screen reader, the input method the Japanese-input test types
# through, the package validators, the probes' libraries.
test_packages=(
  libplist-dev libgtest-dev libgmock-dev libbenchmark-dev
  libxcb-damage0-dev libxcb-xtest0-dev libxcb-xfixes0-dev
  xvfb xauth xdotool x11-utils x11-apps netpbm python3
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  xfwm4 xfconf tint2 gsettings-desktop-schemas gnome-settings-daemon-common libglib2.0-bin
  cinnamon-desktop-data marco-common
  weston sway swaybg wtype grim xwayland
  lintian desktop-file-utils appstream man-db librsvg2-bin
  ibus ibus-mozc mozc-server mozc-utils-gui orca speech-dispatcher
  gnome-shell kwin-wayland gjs
)

source scripts/packages.sh
if ((with_tests)); then
  ensure_packages "${run_packages[@]}" "${test_packages[@]}"
  options=(-DTILORA_BUILD_TESTS=ON -DTILORA_BUILD_BENCH=ON)
else
  ensure_packages "${run_packages[@]}"
  # A build folder the test command configured keeps its tests (their rig is installed);
  # a new one builds the launcher alone.
  if grep -qs '^TILORA_BUILD_TESTS:BOOL=ON' build/CMakeCache.txt; then
    options=()
  else
    options=(-DTILORA_BUILD_TESTS=OFF -DTILORA_BUILD_BENCH=OFF)
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build build -j "$(nproc)"
