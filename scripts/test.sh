#!/usr/bin/env bash
# Sets up what the tests need, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh -DTESSARET_TESTS=ON -DTESSARET_BENCH=ON
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900
