#!/usr/bin/env bash
# Runs every test of a configured and built tree: the CTest suite (unit, GL and end-to-end
# tests). Usage: scripts/run-tests.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
