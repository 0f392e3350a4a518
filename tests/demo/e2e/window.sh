#!/usr/bin/env bash
# The demonstration on a real X server: a window titled "OpenGL Window" with a 700 x 500 client
# area that keeps drawing, and exit code 0 after Escape (mode escape) or after the window is
# asked to close as by its close box (mode close). Mode pause first shows and hides the
# extensions window twice with mouse look on, hiding it once from each window, and checks that
# the pointer is free during the pause and that afterwards the GL window has the focus, draws
# again outside the extensions window's rectangle (the frame-rate text changes, T changes the
# picture) and that mouse look holds the pointer again.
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
  # Mouse look is on, as a user starts. Each round shows the extensions window with a right
  # click on the GL window, checks that frames stop and the pointer is free, hides it with a
  # right click on one window or the other, and checks that the GL window has the focus and
  # draws again, and that mouse look holds the pointer again.
  gl_id=$((window))
  shot() { import -window "$window" "$work/$1.png" 2>/dev/null; }
  # Pixels that differ between two shots, outside the extensions window's rectangle.
  differing_outside() {
    local a
    for a in "$1" "$2"; do
      convert "$work/$a.png" -fill black -draw "rectangle $mask" "$work/$a-outside.png"
    done
    compare -metric AE "$work/$1-outside.png" "$work/$2-outside.png" null: 2>&1 || true
  }
  # The bar at the foot of the window, where the frame-rate text is.
  bar_changes() {
    import -window "$window" -crop 700x35+0+465 +repage "$work/bar-a.png" 2>/dev/null
    for _ in $(seq 10); do
      sleep 0.3
      import -window "$window" -crop 700x35+0+465 +repage "$work/bar-b.png" 2>/dev/null
      differing=$(compare -metric AE "$work/bar-a.png" "$work/bar-b.png" null: 2>&1 || true)
      [ "${differing%% *}" != 0 ] && return 0
    done
    return 1
  }
  pointer() { xdotool getmouselocation --shell | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y}'; }
  map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}'; }
  wait_map_state() {
    for _ in $(seq 50); do [ "$(map_state "$1")" = "$2" ] && return 0; sleep 0.1; done
    return 1
  }
  wait_focus() {
    for _ in $(seq 30); do [ "$(xdotool getwindowfocus)" = "$1" ] && return 0; sleep 0.1; done
    return 1
  }

  [ "$(xdotool getwindowfocus)" = "$gl_id" ] || fail "the GL window does not have the focus at start"
  for hide_on in extensions gl; do
    xdotool mousemove --window "$window" 550 400 click 3
    wait_for_window extensions "OpenGL Extensions"
    [ -n "$extensions" ] || fail "a right click showed no \"OpenGL Extensions\" window"
    wait_map_state "$extensions" IsViewable || fail "the extensions window does not show"
    wait_focus "$((extensions))" || fail "the shown extensions window does not have the focus"
    read -r mask < <(xwininfo -id "$extensions" | awk '/Absolute upper-left X/ {x=$4}
      /Absolute upper-left Y/ {y=$4} /^ *Width:/ {w=$2} /^ *Height:/ {h=$2}
      END {print x "," y " " x+w-1 "," y+h-1}')
    sleep 0.3

    # The pointer goes where it is moved, outside both windows, and stays there.
    xdotool mousemove 900 700
    sleep 0.5
    [ "$(pointer)" = "900 700" ] || fail "while paused the pointer is held: moved to 900 700, it is at $(pointer)"
    shot paused-a
    sleep 0.8
    shot paused-b
    differing=$(differing_outside paused-a paused-b)
    [ "${differing%% *}" = 0 ] || fail "the GL window drew while the extensions window was shown ($differing pixels changed)"

    if [ "$hide_on" = extensions ]; then
      xdotool mousemove --window "$extensions" 100 100 click 3
    else
      xdotool mousemove --window "$window" 550 400 click 3
    fi
    wait_map_state "$extensions" IsUnMapped || fail "a right click on the $hide_on window did not hide the extensions window"
    wait_focus "$gl_id" || fail "after the pause the focus is on $(xdotool getwindowfocus 2>/dev/null || echo no window), not on the GL window $gl_id"
    bar_changes || fail "after the pause (hidden from the $hide_on window) the frame-rate text never changed"
    # T, typed to the focused window as a user would, changes the picture outside the rectangle.
    shot before
    xdotool key t
    changed=
    for _ in $(seq 30); do
      sleep 0.2
      shot after
      differing=$(differing_outside before after)
      [ "${differing%% *}" -gt 1000 ] 2>/dev/null && { changed=yes; break; }
    done
    [ -n "$changed" ] || fail "after the pause T changed ${differing:-no} pixels outside the extensions window: frames did not resume"
    # Mouse look holds the pointer in the GL window again.
    xdotool mousemove 900 700
    sleep 0.3
    read -r px py < <(pointer)
    [ "$px" -lt 700 ] && [ "$py" -lt 500 ] || fail "after the pause mouse look did not take the pointer: moved to 900 700, it is at $px $py"
    kill -0 "$app" 2>/dev/null || fail "program ended after the pause"
  done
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
echo "PASS: window 700x500 drawn${changed:+, two pauses with a free pointer, each resumed with the focus and mouse look}, exit code 0 after $mode"
