#!/usr/bin/env bash
# Sets everything up, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# Only the tests need these: the input method that the Japanese-input test types through.
source scripts/packages.sh
ensure_packages ibus ibus-mozc mozc-server mozc-utils-gui
cd build
ctest --output-on-failure -j "$(nproc)"
