#!/usr/bin/env bash
# Captures a fixed set of frames (colour PNG and stencil PGM) with shadow-capture: views inside
# and outside the volumes and from below the ground, every counting method and pass, the literal
# steps, the debug views, the option keys, an open model and a large window. A change that must
# not alter any picture is checked by capturing before and after it and comparing the folders:
#   tests/scripts/capture-views.sh BUILD_DIR OUT_DIR
#   cmp -s or: diff -r OLD_DIR NEW_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
canopy=$root/tests/fixtures/models/canopy.obj

views=(
  "start:0,2,10,0,0"
  "tilted:0,2,10,-20,35"
  "inside:-3.32,-2.46,-2.77,0,60"
  "under:0,1,0,-50,15"
  "below:0,-6.5,5,0,-58"
  "belowfar:-12,-10,-8,124.6,-38.5"
)
cases=()
for v in "${views[@]}"; do
  name=${v%%:*} camera=${v#*:}
  for method in auto pass fail; do
    for passes in auto 1 2; do
      cases+=("$name-$method-$passes|--camera $camera --keys V --method $method --passes $passes")
    done
  done
  cases+=("$name-reference|--camera $camera --keys V --reference")
  for view in 2 3 4; do cases+=("$name-view$view|--camera $camera --keys V,$view"); done
  cases+=("$name-off|--camera $camera")
done
for key in T L F W D I; do cases+=("tilted-key$key|--camera 0,2,10,-20,35 --keys V,$key"); done
cases+=("top|--keys V,C --frames 4")
cases+=("turning|--keys V,S --frames 12 --ms 40")
cases+=("turning-reference|--keys V,S --frames 12 --ms 40 --reference")
cases+=("canopy|--camera 1,3,4,-31,33 --keys V --model $canopy")
cases+=("canopy-inside|--camera -2.2,-1.05,-1.85,-50,44 --keys V --model $canopy")
cases+=("canopy-view2|--camera 1,3,4,-31,33 --keys V,2 --model $canopy")
cases+=("canopy-reference|--camera 1,3,4,-31,33 --keys V --reference --model $canopy")
cases+=("large-start|--size 1280x1024 --keys V")
cases+=("large-inside|--size 1280x1024 --camera -3.32,-2.46,-2.77,0,60 --keys V")

cd "$build"
run() {
  local name=${1%%|*} args=${1#*|}
  # shellcheck disable=SC2086
  SDL_VIDEODRIVER=offscreen ./bin/shadow-capture --size 350x250 $args \
    --out "$out/$name.png" --stencil "$out/$name.pgm" >/dev/null 2>&1 ||
    echo "capture failed: $name" >&2
}
export -f run
export out
printf '%s\n' "${cases[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run "$@"' _ {}
echo "${#cases[@]} cases captured in $out"
