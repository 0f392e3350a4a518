#!/usr/bin/env bash
# Valgrind memcheck on a headless capture of 200 frames with shadows on and the light turning
# (keys V and S), in a built tree. Passes with 0 errors: no invalid access, no use of
# uninitialised values and no definite leak outside Mesa (tests/sanitizer/valgrind.supp).
#   scripts/memcheck.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
frames=${2:-200}
supp=$PWD/tests/sanitizer/valgrind.supp
log=$build/memcheck.log
cd "$build"
status=0
SDL_VIDEODRIVER=offscreen valgrind --tool=memcheck --error-exitcode=3 --leak-check=full \
  --errors-for-leak-kinds=definite --show-leak-kinds=definite --keep-debuginfo=yes \
  --num-callers=40 --suppressions="$supp" --log-file="$log" \
  ./bin/shadow-capture --keys V,S --frames "$frames" --out "$build/memcheck.png" >/dev/null || status=$?
grep -E 'ERROR SUMMARY|definitely lost|in use at exit' "$log" || true
exit $status
