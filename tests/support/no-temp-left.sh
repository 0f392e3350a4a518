#!/usr/bin/env bash
# no-temp-left.sh PROGRAM ARGS...: runs a test program with an empty temporary folder of its own
# and fails when the program leaves anything in it, whatever the program's own verdict.
set -uo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
TMPDIR=$dir "$@" >/dev/null 2>&1
left=$(ls -A "$dir")
[ -z "$left" ] || { echo "left in TMPDIR by $1: $left" >&2; exit 1; }
echo "nothing left in TMPDIR by $1"
