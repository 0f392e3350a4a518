#!/usr/bin/env bash
# compare-tools.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR: meshtool.exe under Wine says and writes what
# the Linux meshtool does: info on the generated fighter, an ASE export and an OBJ model (read by
# sv-model-reader.exe in its own process), and the mesh files that convert writes, byte for byte.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
windows=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
cp "$windows/data/fighter.sos" "$root/tests/fixtures/ase/ThreeCubesGreen.ASE" \
  "$root/tests/fixtures/models/canopy.obj" "$out/"
cd "$out"
run() {  # run NAME ARGS...: both programs in this folder, their output with Windows line ends cut
  local name=$1; shift
  set +e
  "$linux/bin/meshtool" "$@" >"linux-$name.txt" 2>&1
  echo "exit $?" >>"linux-$name.txt"
  "$here/wine-run.sh" "$windows/bin/meshtool.exe" "$@" 2>&1 | tr -d '\r' >"windows-$name.txt"
  echo "exit ${PIPESTATUS[0]}" >>"windows-$name.txt"
  set -e
  if ! cmp -s "linux-$name.txt" "windows-$name.txt"; then
    echo "FAIL: meshtool $* differs between the builds:" >&2
    diff "linux-$name.txt" "windows-$name.txt" >&2 || true
    failed=1
  fi
}
run info-sos info fighter.sos
run info-ase info ThreeCubesGreen.ASE
run info-obj info canopy.obj
run missing info missing.obj
"$linux/bin/meshtool" convert canopy.obj linux.sos >/dev/null
"$here/wine-run.sh" "$windows/bin/meshtool.exe" convert canopy.obj windows.sos >/dev/null
if ! cmp -s linux.sos windows.sos; then
  echo "FAIL: the mesh files meshtool convert writes differ between the builds" >&2
  failed=1
fi
[ "$failed" = 0 ] && echo "tools: meshtool.exe says and writes what the Linux meshtool does"
exit "$failed"
