#!/usr/bin/env bash
# Sets up, builds, and runs the installer on a built-in demo installation.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DTESSARET_TESTS=OFF -DTESSARET_BENCH=OFF
echo "demo: not yet"
