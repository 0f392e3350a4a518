#!/usr/bin/env bash
# compare-frame.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR: the shadowed frame with the overlay bar
# hidden (--keys V,I) from shadow-capture.exe under Wine against the Linux build's, for the
# fighter and for a model read through the reader process: the stencil buffers equal, and no
# colour channel of any pixel off by more than one step (a rounding). Needs DISPLAY.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
compare_frames() {  # compare_frames NAME ARGS...
  local name=$1; shift
  local args=(--keys V,I --frames 3 --size 700x500 "$@")
  (cd "$linux" && SDL_VIDEODRIVER=offscreen ./bin/shadow-capture --out "$out/linux-$name.png" \
    --stencil "$out/linux-$name.pgm" "${args[@]}")
  (cd "$build" && "$here/wine-run.sh" bin/shadow-capture.exe --out "$out/windows-$name.png" \
    --stencil "$out/windows-$name.pgm" "${args[@]}")
  if ! cmp -s "$out/linux-$name.pgm" "$out/windows-$name.pgm"; then
    echo "FAIL: frame $name: the stencil buffers differ" >&2
    failed=1
  fi
  # A fuzz of 0.5 % lets a difference of one step in 255 pass, and no more.
  local count
  count=$(compare -metric AE -fuzz 0.5% "$out/linux-$name.png" "$out/windows-$name.png" null: 2>&1 ||
    true)
  if [ "$count" != 0 ]; then
    echo "FAIL: frame $name: $count pixels differ by more than a rounding" >&2
    failed=1
  fi
}
compare_frames fighter
compare_frames model --model "$root/tests/fixtures/models/canopy.obj"
[ "$failed" = 0 ] &&
  echo "frames: shadow-capture.exe gives the Linux build's frames (stencil equal, colours within 1)"
exit "$failed"
