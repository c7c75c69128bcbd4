#!/usr/bin/env bash
# Sets up what building and running need (no test tools), then runs Tilora (arguments are passed on, e.g. --background).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
exec ./build/bin/tilora "$@"
