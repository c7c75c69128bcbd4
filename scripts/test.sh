#!/usr/bin/env bash
# Sets up the build and the test rig, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --tests
cd build
ctest --output-on-failure -j "$(nproc)"
