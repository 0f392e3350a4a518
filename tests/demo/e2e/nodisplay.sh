#!/usr/bin/env bash
# Started where there is no display, the demonstration says so in one line on stderr (what is
# missing, and how to run it headless under Xvfb) and ends within a few seconds with a non-zero
# exit code, instead of waiting on a settings dialog that nobody can see. Neither DISPLAY nor
# WAYLAND_DISPLAY set; DISPLAY naming a server that is not there. Nothing is written.
#   nodisplay.sh PROGRAM      (run from the build directory)
set -euo pipefail
program=$1

fail() { echo "FAIL: $*" >&2; exit 1; }

# expect WHAT TEXT VARIABLE=VALUE...: the one line names TEXT; the environment is the caller's
# without any display or video driver, plus the given variables.
expect() {
  local what=$1 text=$2; shift 2
  local err code=0
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
          timeout 5 "$program" 2>&1 >/dev/null) || code=$?
  [ "$code" -ne 124 ] || fail "$what: still running after 5 s"
  [ "$code" -ne 0 ] || fail "$what: exit code 0"
  [ -n "$err" ] || fail "$what: nothing on stderr"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: more than one line on stderr:
$err"
  case "$err" in
    *"$text"*Xvfb*) ;;
    *) fail "$what: the line does not name \"$text\" and Xvfb: $err" ;;
  esac
  echo "$what: exit code $code, $err"
}

expect "no display variable" "DISPLAY and WAYLAND_DISPLAY are not set"
# No X server has that many displays, so nobody answers there.
expect "a display nobody answers on" "DISPLAY=:99999" DISPLAY=:99999
echo "PASS: without a display the program says so in one line and ends with a non-zero code"
