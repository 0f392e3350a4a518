#!/usr/bin/env bash
# The settings dialog on a real X server, driven with the keyboard as a user would.
#   ok          Return takes the defaults: "OpenGL Window" 700 x 500 whose frames keep changing
#   escape      Escape ends the program with code 0 and no GL window
#   close       the dialog's close box does the same
#   fullscreen  Fullscreen with 800 x 600, which the one-mode X server refuses: the question
#               appears, Return answers Yes, and an 800 x 600 window opens
# Usage: dialog.sh MODE PROGRAM WM_CLOSE_TOOL [SCREENSHOT.png]   (run from the build directory)
#   E2E_SECONDS: the script fails, cleaning up, after this long (default 80)
set -euo pipefail
mode=$1 program=$2 wmclose=$3 screenshot=${4:-}

# shellcheck source=tests/demo/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"
end_by "${E2E_SECONDS:-80}"  # below the CTest timeout

client_size() { xwininfo -id "$1" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}'; }
expect_exit_zero() {
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "program still running 10 s after $1"
  set +e; wait "$app"; local code=$?; set -e
  app=
  [ "$code" -eq 0 ] || fail "exit code $code after $1"
}

SDL_VIDEODRIVER=x11 "$program" 2>"$work/app.err" &
app=$!
wait_for_window dialog "Display Settings"
[ -n "$dialog" ] || fail "no window titled \"Display Settings\""
size=$(client_size "$dialog")
sleep 0.3  # the first frames
if [ -n "$screenshot" ]; then
  import -window "$dialog" "$screenshot" || fail "no screenshot of the dialog"
fi

# True when a window with that title appeared at any moment of the wait.
never_shows() {
  for _ in $(seq 30); do
    [ -n "$(window_titled "$1")" ] && return 1
    kill -0 "$app" 2>/dev/null || return 0
    sleep 0.1
  done
}

case "$mode" in
  ok)
    send_keys "$dialog" Return
    wait_for_window window "OpenGL Window"
    [ -n "$window" ] || fail "Return opened no \"OpenGL Window\""
    [ "$(client_size "$window")" = 700x500 ] || fail "client area is $(client_size "$window"), not 700x500"
    # Frames run: the overlay's frame rate changes the picture from one shot to the next.
    sleep 1.5
    import -window "$window" "$work/a.png" 2>/dev/null
    changed=
    for shot in 1 2 3 4 5; do
      sleep 0.7
      import -window "$window" "$work/b.png" 2>/dev/null
      if [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)" != 0 ]; then
        changed=yes; break
      fi
    done
    [ -n "$changed" ] || fail "the GL window's picture never changed: no frames run"
    send_keys "$window" Escape
    expect_exit_zero "Escape in the GL window"
    echo "PASS: dialog $size; Return gave a 700x500 window with running frames; exit code 0"
    ;;
  escape|close)
    if [ "$mode" = escape ]; then send_keys "$dialog" Escape; else "$wmclose" "$dialog"; fi
    never_shows "OpenGL Window" || fail "a GL window appeared after $mode"
    expect_exit_zero "$mode in the dialog"
    echo "PASS: $mode in the dialog ended with code 0 and no GL window"
    ;;
  fullscreen)
    # Tab order OK, Cancel, Resolution, Color depth, Fullscreen.
    send_keys "$dialog" Tab Tab Down Tab Tab space Return
    wait_for_window box "GLWindow"
    [ -n "$box" ] || fail "the refused mode asked no question"
    # The box may take a moment to listen on a loaded machine: answer again while it stays up.
    window=
    for _ in 1 2 3; do
      sleep 0.5
      send_keys "$box" Return
      wait_for_window window "OpenGL Window"
      [ -n "$window" ] || [ -z "$(window_titled "GLWindow")" ] && break
    done
    [ -n "$window" ] || fail "Yes opened no \"OpenGL Window\""
    [ "$(client_size "$window")" = 800x600 ] || fail "client area is $(client_size "$window"), not 800x600"
    send_keys "$window" Escape
    expect_exit_zero "Escape in the GL window"
    echo "PASS: refused 800x600 fullscreen asked, Yes gave an 800x600 window; exit code 0"
    ;;
  *) fail "unknown mode $mode" ;;
esac
