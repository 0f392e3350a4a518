#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time on a
# copy of its committed seed corpus (tests/fuzz/corpus/TARGET). A crash, leak or timeout stops
# the run with the fuzzer's report and a non-zero exit code; the input that did it is kept in
# build-fuzz/findings/ to become a regression fixture.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSV_FUZZ=ON -DSV_SANITIZE=ON -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCH=OFF >/dev/null
targets=$(cd tests/fuzz/corpus && ls)
[ -n "$targets" ] || { echo "no fuzz corpora"; exit 0; }
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $targets
mkdir -p "$build/findings"
status=0
for t in $targets; do
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$t/." "$work/"
  log="$build/fuzz-$t.log"
  if "$build/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t-" "$work" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $t: ${seconds}s, $runs executions, no fault"
  else
    echo "fuzz $t FOUND A FAULT:"; grep -E 'ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
