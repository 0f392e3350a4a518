#!/usr/bin/env bash
# The demonstration on a real X server: a window titled "OpenGL Window" with a 700 x 500 client
# area that keeps drawing, and exit code 0 after Escape (mode escape) or after the window is
# asked to close as by its close box (mode close). Mode pause first shows and hides the
# extensions window with two right clicks and checks that frames resume in the GL window: T
# (texturing off) must then change the picture.
#   window.sh escape|close|pause PROGRAM WM_CLOSE_TOOL      (run from the build directory)
#   E2E_SECONDS: the script fails, cleaning up, after this long (default 50)
set -euo pipefail
mode=$1 program=$2 wmclose=$3

# shellcheck source=tests/demo/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"
end_by "${E2E_SECONDS:-50}"  # below the CTest timeout

SDL_VIDEODRIVER=x11 "$program" 2>"$work/app.err" &
app=$!
# The settings dialog comes first; Return takes its defaults, a windowed 700 x 500 start.
wait_for_window dialog "Display Settings"
[ -n "$dialog" ] || fail "no window titled \"Display Settings\""
sleep 0.3
send_keys "$dialog" Return
wait_for_window window "OpenGL Window"
[ -n "$window" ] || fail "no window titled \"OpenGL Window\""

geometry=$(xwininfo -id "$window" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 700x500 ] || fail "client area is $geometry, not 700x500"

# Drawing goes on: once the splash has gone, the sky above the scene shows the clear colour
# (0.1, 0.3, 0.5), and still does in a second picture taken later.
sky_colour() {
  import -window "$window" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -format '%[fx:int(255*p{350,40}.r+0.5)] %[fx:int(255*p{350,40}.g+0.5)] %[fx:int(255*p{350,40}.b+0.5)]\n' info:
}
is_clear_colour() {
  local r g b
  read -r r g b < <(sky_colour)
  last_colour="($r, $g, $b)"
  for pair in "$r 26" "$g 77" "$b 128"; do
    set -- $pair
    [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -le 2 ] || return 1
  done
}
for _ in $(seq 50); do is_clear_colour && break; sleep 0.2; done
is_clear_colour || fail "sky is $last_colour, not the clear colour"
kill -0 "$app" 2>/dev/null || fail "program ended while drawing"
sleep 0.3
is_clear_colour || fail "second picture: sky is $last_colour, not the clear colour"
kill -0 "$app" 2>/dev/null || fail "program ended while drawing"

if [ "$mode" = pause ]; then
  # Away from the extensions window (100, 100, 200 x 200), which the first click shows.
  xdotool mousemove --window "$window" 550 400 click 3
  wait_for_window extensions "OpenGL Extensions"
  for _ in $(seq 50); do
    xwininfo -id "$extensions" 2>/dev/null | grep -q 'Map State: IsViewable' && break
    sleep 0.1
  done
  sleep 0.3
  xdotool mousemove --window "$window" 550 400 click 3
  sleep 0.5
  import -window "$window" "$work/before.png" 2>/dev/null
  send_keys "$window" t
  changed=
  for _ in $(seq 30); do
    sleep 0.2
    import -window "$window" "$work/after.png" 2>/dev/null
    differing=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
    [ "${differing%% *}" -gt 1000 ] 2>/dev/null && { changed=yes; break; }
  done
  [ -n "$changed" ] || fail "after the extensions window was shown and hidden, T changed ${differing:-no} pixels: frames did not resume"
  kill -0 "$app" 2>/dev/null || fail "program ended after the pause"
fi

case "$mode" in
  escape|pause) send_keys "$window" Escape ;;
  close) "$wmclose" "$window" ;;
  *) fail "unknown mode $mode" ;;
esac

for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "program still running 10 s after $mode"
set +e; wait "$app"; code=$?; set -e
app=
[ "$code" -eq 0 ] || fail "exit code $code after $mode"
echo "PASS: window 700x500 drawn${changed:+, frames resumed after the pause}, exit code 0 after $mode"
