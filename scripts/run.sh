#!/usr/bin/env bash
# Sets everything up, then runs Tilora (arguments are passed on, e.g. --background).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
exec ./build/bin/tilora "$@"
