#!/usr/bin/env bash
# The end-to-end scripts leave nothing in $TMPDIR and no process behind, however they end: a
# program that never shows its dialog (a failure), one that hangs past the deadline, and a
# script stopped by a signal. Each case runs window.sh with its own empty $TMPDIR, in its own
# session, so that what it started can be looked for afterwards.
#   cleanup.sh      (run from the build directory)
set -euo pipefail
script="$(dirname "$0")/window.sh"

top=$(mktemp -d -t sv-e2e-cleanup.XXXXXX)
trap 'rm -rf "$top"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A program that starts and then does nothing.
printf '#!/bin/sh\nexec sleep 1000\n' >"$top/hang"
chmod +x "$top/hang"

# run CASE PROGRAM [E2E_SECONDS [SIGNAL_AFTER]]: window.sh on PROGRAM; with SIGNAL_AFTER, TERM
# is sent to it that many seconds after it started. Sets $code and $err.
run() {
  local name=$1 program=$2 seconds=${3:-50} signal_after=${4:-}
  tmp=$top/$name
  mkdir "$tmp"
  TMPDIR=$tmp E2E_SECONDS=$seconds setsid bash "$script" escape "$program" /bin/true \
    2>"$top/$name.err" &
  local pid=$!
  if [ -n "$signal_after" ]; then
    sleep "$signal_after"
    kill -TERM "$pid"
  fi
  code=0
  wait "$pid" || code=$?
  err=$(cat "$top/$name.err")
  [ "$code" -ne 0 ] || fail "$name: window.sh passed"
  [ -z "$(ls -A "$tmp")" ] || fail "$name: left in \$TMPDIR: $(ls -A "$tmp")"
  # The session's processes (Xvfb, the program, a watchdog) end with it; give them a moment.
  for _ in $(seq 20); do
    ps -o pid= -s "$pid" >/dev/null || return 0
    sleep 0.1
  done
  fail "$name: still running after the script ended: $(ps -o pid=,args= -s "$pid")"
}

run failure /bin/false
case "$err" in *"no window titled"*) ;; *) fail "failure: unexpected output: $err" ;; esac
echo "failure: exit code $code, nothing left"

run deadline "$top/hang" 2
case "$err" in *"still running after 2 s"*) ;; *) fail "deadline: unexpected output: $err" ;; esac
echo "deadline: exit code $code, nothing left"

run signal "$top/hang" 50 2
[ "$code" -eq 143 ] || fail "signal: exit code $code, not 143"
echo "signal: exit code $code, nothing left"
echo "PASS: the end-to-end scripts clean up after a failure, a deadline and a signal"
