#!/usr/bin/env bash
# shadows-example on a real X server: a 640 x 480 window titled "Shadows example" that shows the
# sky and the red model, and exit code 0 after Escape (mode escape) or after the window is asked
# to close as by its close box (mode close).
#   window.sh escape|close PROGRAM WM_CLOSE_TOOL      (run from the build directory)
set -euo pipefail
mode=$1 program=$2 wmclose=$3

# shellcheck source=tests/demo/e2e/xserver.sh
source "$(dirname "$0")/../demo/e2e/xserver.sh"
end_by "${E2E_SECONDS:-50}"  # below the CTest timeout

SDL_VIDEODRIVER=x11 "$program" 2>"$work/app.err" &
app=$!
wait_for_window window "Shadows example"
[ -n "$window" ] || fail "no window titled \"Shadows example\""
geometry=$(xwininfo -id "$window" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 640x480 ] || fail "client area is $geometry, not 640x480"

# A frame has been drawn once the top row shows the clear colour and the middle some red.
drawn() {
  import -window "$window" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -format \
    '%[fx:abs(255*p{320,0}.r-26) <= 2 && abs(255*p{320,0}.g-77) <= 2 && abs(255*p{320,0}.b-128) <= 2]' \
    info: | grep -qx 1 || return 1
  convert "$work/shot.png" -crop 640x160+0+160 +repage -fx 'r > g + b + 0.15 ? 1 : 0' \
    -format '%[fx:mean > 0.01]' info: | grep -qx 1
}
for _ in $(seq 50); do drawn && break; sleep 0.2; done
drawn || fail "the window shows no frame of the sky and the model"
kill -0 "$app" 2>/dev/null || fail "program ended while drawing"

case "$mode" in
  escape) send_keys "$window" Escape ;;
  close) "$wmclose" "$window" ;;
  *) fail "unknown mode $mode" ;;
esac
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "program still running 10 s after $mode"
set +e; wait "$app"; code=$?; set -e
app=
[ "$code" -eq 0 ] || fail "exit code $code after $mode"
echo "PASS: window 640x480 drawn, exit code 0 after $mode"
