#!/usr/bin/env bash
# The README's two commands in one copy of the tree, in either order: each builds in its own
# folder and neither spoils the other's, the test build holds its tests and they pass, a rerun
# rebuilds nothing, and the demo command starts the demonstration (under Xvfb: Return takes the
# settings dialog's defaults, Escape ends the program, with exit code 0). The commands run in
# their build-only mode, so the test command never runs itself.
#   tests/scripts/setup-orders.sh      (copies the working tree, tracked and new files)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

# shellcheck source=tests/demo/e2e/xserver.sh
source "$root/tests/demo/e2e/xserver.sh"

copy_tree() {
  mkdir -p "$1"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
     tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$1"
}

build() {  # build TREE MODE LOG
  bash "$1/scripts/setup.sh" "$2" --build-only >"$3" 2>&1 || { tail -n 30 "$3" >&2; fail "$2 build failed in $(basename "$1")"; }
}

for order in "demo test" "test demo"; do
  tree=$work/${order// /-then-}
  copy_tree "$tree"
  for mode in $order; do build "$tree" "$mode" "$work/$mode.log"; done

  tests=$(ctest --test-dir "$tree/build" -N | awk '/^Total Tests:/ {print $3}')
  [ "${tests:-0}" -gt 100 ] || fail "$order: the test build holds ${tests:-no} tests"
  [ -x "$tree/build-demo/bin/shadow-volumes" ] || fail "$order: no demonstration in build-demo"
  ctest --test-dir "$tree/build" -j "$(nproc)" >"$work/ctest.log" 2>&1 ||
    { tail -n 30 "$work/ctest.log" >&2; fail "$order: the test build's tests fail"; }
  passed=$(awk '/tests passed/ {print}' "$work/ctest.log")

  for mode in demo test; do
    build "$tree" "$mode" "$work/rerun.log"
    grep -q "no work to do" "$work/rerun.log" || { cat "$work/rerun.log" >&2; fail "$order: rerunning $mode rebuilt something"; }
  done
  echo "$order: $tests tests ($passed), both builds kept, reruns rebuild nothing"
done

# The demo command itself, in the last tree: it builds nothing more and starts the program.
(cd "$tree" && SDL_VIDEODRIVER=x11 exec bash scripts/setup.sh demo) >"$work/app.out" 2>"$work/app.err" &
app=$!
wait_for_window dialog "Display Settings"
[ -n "$dialog" ] || fail "the demo command showed no settings dialog"
sleep 0.3
send_keys "$dialog" Return
wait_for_window window "OpenGL Window"
[ -n "$window" ] || fail "the demo command opened no window"
sleep 1
send_keys "$window" Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the demonstration still runs 10 s after Escape"
set +e; wait "$app"; code=$?; set -e
app=
[ "$code" -eq 0 ] || fail "the demo command ended with exit code $code"
grep -q "no work to do" "$work/app.out" || fail "the demo command rebuilt something before starting"
echo "PASS: the two set-up commands in either order; the demo command starts the demonstration"
