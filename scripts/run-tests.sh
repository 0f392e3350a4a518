#!/usr/bin/env bash
# Runs every test of a configured and built tree:
#   1. the CTest suite: unit, GL (offscreen) and end-to-end (Xvfb) tests;
#   2. the same suite again in a clang ASan + UBSan tree (scripts/sanitize.sh);
#   3. each libFuzzer target for a bounded time on its seed corpus (scripts/fuzz.sh);
#   4. valgrind memcheck on a 200-frame headless capture (scripts/memcheck.sh), run beside 2 and 3;
#   5. the two set-up commands built in one copy of the tree in either order
#      (tests/scripts/setup-orders.sh), and the demo command started under Xvfb.
# Usage: scripts/run-tests.sh BUILD_DIR [FUZZ_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fuzz_seconds=${2:-30}

memcheck_log=$(mktemp)
bash scripts/memcheck.sh "$build" >"$memcheck_log" 2>&1 &
memcheck=$!

echo "== test suite"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
echo "== test suite under ASan + UBSan"
bash scripts/sanitize.sh
echo "== fuzzing, ${fuzz_seconds}s per target"
bash scripts/fuzz.sh "$fuzz_seconds"

echo "== valgrind memcheck, 200 frames with shadows and the light turning"
status=0
wait "$memcheck" || status=$?
cat "$memcheck_log"
rm -f "$memcheck_log"
[ "$status" -eq 0 ] || { echo "memcheck failed"; exit "$status"; }
echo "memcheck: no errors"

echo "== the set-up commands in either order"
bash tests/scripts/setup-orders.sh
