# Sourced by the end-to-end scripts: a work folder, the program's teardown, and a private Xvfb.
# Sets DISPLAY; the caller starts its program in the background and stores its pid in $app.

work=$(mktemp -d)
xvfb=; app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -s "$work/app.err" ] && sed 's/^/  program: /' "$work/app.err" >&2; exit 1; }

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
# Waits up to 10 s for that window; nothing once the program has ended without it.
wait_for_window() {
  local title=$1 id=
  for _ in $(seq 100); do
    id=$(window_titled "$title")
    [ -n "$id" ] && { echo "$id"; return; }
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
