# Sourced by the end-to-end scripts: a work folder under $TMPDIR (default /tmp), the program's
# teardown, and a private Xvfb. Sets DISPLAY; the caller starts its program in the background
# and stores its pid in $app. Whichever way the script ends (passed, failed, interrupted by a
# signal, or past the deadline a caller sets with end_by), the program and Xvfb are ended and
# everything made is removed: the work folder holds all the files, those of ImageMagick and of
# the GL driver's shader cache included, and Xvfb removes its own socket and lock as it ends.

work=$(mktemp -d -t sv-e2e.XXXXXX)
export MAGICK_TEMPORARY_PATH=$work MESA_SHADER_CACHE_DIR=$work/shader-cache
xvfb=; app=; watchdog=
cleanup() {
  [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null || true
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -s "$work/app.err" ] && sed 's/^/  program: /' "$work/app.err" >&2; exit 1; }

# Fails the script once it has run for that many seconds. CTest ends a test that overruns its
# timeout with SIGKILL, which leaves nothing a chance to clean up; this deadline, set below the
# timeout, comes first.
end_by() {
  local seconds=$1 script=$$
  (
    trap 'kill "$sleeper" 2>/dev/null; wait "$sleeper"; exit 0' TERM
    sleep "$seconds" &
    sleeper=$!
    wait "$sleeper" && kill -USR1 "$script"
  ) >/dev/null 2>&1 &
  watchdog=$!
  trap "fail 'still running after $seconds s'" USR1
}

# Xvfb picks a free display itself and reports it, so parallel runs do not collide. With many
# servers starting at once, one can report a display and then stop because another took it
# first; only a display that answers while our server still runs counts.
start_xvfb() {
  : >"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  xdpyinfo >/dev/null 2>&1 && kill -0 "$xvfb" 2>/dev/null
}
for attempt in 1 2 3 4 5; do
  start_xvfb && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
  [ "$attempt" -lt 5 ] || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
done

# The id of the top-level window with exactly this title, or nothing. Message boxes come from
# their own connection and are not always listed by xdotool, so the tree is read instead.
window_titled() {
  xwininfo -root -children 2>/dev/null | awk -v t="\"$1\"" 'index($0, t) { print $1; exit }'
}
# wait_for_window VARIABLE TITLE: waits up to 10 s for that window and stores its id in the
# variable; empty once the program has ended without it. It runs in this shell, not in a
# command substitution, so that a signal or the deadline ends the script at once.
wait_for_window() {
  local found= _
  printf -v "$1" '%s' ""
  for _ in $(seq 100); do
    found=$(window_titled "$2")
    [ -n "$found" ] && { printf -v "$1" '%s' "$found"; return 0; }
    kill -0 "$app" 2>/dev/null || return 0
    sleep 0.1
  done
}

# Keys typed into a window. A window is listed as soon as it exists, but focus can only go to
# one that is mapped (otherwise X refuses with BadMatch), so this waits until it shows. Keys for
# a window that never shows are not sent; the caller's next check then says what is missing.
send_keys() {
  local window=$1; shift
  for _ in $(seq 50); do
    xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' && break
    sleep 0.1
  done
  xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key --delay 80 "$@"
}
