#!/usr/bin/env bash
# Installs what Tilora needs on Debian 12 and builds it into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ ninja-build pkg-config
  libplist-dev nlohmann-json3-dev libicu-dev
  qt6-base-dev qt6-image-formats-plugins libxcb1-dev libxcb-keysyms1-dev
  libqt6svg6
  libxcb-damage0-dev libxcb-shm0-dev libxcb-render0-dev libxcb-xtest0-dev libxcb-xfixes0-dev
  libmecab-dev mecab-ipadic-utf8
  fonts-noto-cjk fonts-material-design-icons-iconfont
  xvfb xauth xdotool x11-utils x11-apps netpbm python3 dbus dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 xfwm4 xfconf tint2
  qt6-wayland weston sway swaybg wtype grim xwayland libwayland-dev wayland-protocols
  libgtest-dev libgmock-dev libbenchmark-dev
  gettext lintian desktop-file-utils appstream man-db librsvg2-bin
)

source scripts/packages.sh
ensure_packages "${packages[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
