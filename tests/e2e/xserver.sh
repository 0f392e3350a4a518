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

# Xvfb picks a free display itself and reports it, so parallel runs never collide.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
export DISPLAY=":$(head -n1 "$work/display")"
