#!/bin/bash
# Frame rates of the demonstration (demo-fps) and of the peer engine drawing the same ground.sos
# and fighter.sos, in interleaved rounds under one Xvfb of our own, with medians and ratios.
# Modes: shadows off; shadows on; on with the light turning; on in a 1280 x 1024 window; on with
# the eye under the fighter (inside its volume). The
# peer is built elsewhere; this script only runs it.
#
#   bench/compare-peer.sh BUILD_DIR PEER_DIR [ROUNDS]
#
# BUILD_DIR holds bin/demo-fps and data/; PEER_DIR holds the peer's ./peer. 600 timed frames
# after 60 warm-up frames each, like the peer's own protocol.
set -euo pipefail

usage="usage: $0 BUILD_DIR PEER_DIR [ROUNDS]"
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
    echo "$usage"
    exit 0
fi
if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "$usage" >&2
    exit 2
fi
for folder in "$1" "$2"; do
    [[ -d $folder ]] || {
        echo "$0: $folder: no such folder" >&2
        exit 1
    }
done
build=$(cd "$1" && pwd)
peer=$(cd "$2" && pwd)
rounds=${3:-3}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || {
    echo "$0: ROUNDS \"$rounds\" is not a whole number of 1 or more" >&2
    exit 2
}
[[ -x "$build/bin/demo-fps" && -f "$build/data/fighter.sos" ]] || {
    echo "$0: $build has no bin/demo-fps or data/" >&2
    exit 1
}
[[ -x "$peer/peer" ]] || {
    echo "$0: $peer/peer is not built" >&2
    exit 1
}

# A display number nobody uses, and only our Xvfb's pid is ever stopped. The screen holds the
# big window whole.
display=90
while [[ -e /tmp/.X${display}-lock || -e /tmp/.X11-unix/X${display} ]]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X${display} ]] && break
    sleep 0.1
done
export DISPLAY=":$display" SDL_VIDEODRIVER=x11

# The view under the fighter: the eye just below its belly, inside its volume, looking the way
# the light goes and a little down, so that the fighter's belly, the box and the fighter's
# shadow are in view. (Looking further down leaves the fighter out of view, and the peer then
# draws no shadow of it at all.)
under=0,1,0,-50,15
modes=(off on turn big under)
declare -A ours_args=(
    [off]="--shadows off" [on]="--shadows on" [turn]="--shadows on --turn"
    [big]="--shadows on --size 1280x1024" [under]="--shadows on --camera $under")
declare -A peer_args=(
    [off]="--shadows off" [on]="--shadows on" [turn]="--shadows on --turn"
    [big]="--shadows on --size 1280x1024" [under]="--shadows on --camera $under")

fps_of() { sed -n 's/.*fps=\([0-9.]*\).*/\1/p'; }

declare -A runs
for round in $(seq "$rounds"); do
    for mode in "${modes[@]}"; do
        # shellcheck disable=SC2086
        runs[ours-$mode]+="$(cd "$build" && ./bin/demo-fps ${ours_args[$mode]} 2>/dev/null | fps_of) "
        # shellcheck disable=SC2086
        runs[peer-$mode]+="$(cd "$peer" && ./peer "$build/data/ground.sos" "$build/data/fighter.sos" \
            ${peer_args[$mode]} 2>/dev/null | fps_of) "
    done
    echo "round $round done" >&2
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

printf '%-6s %-6s %-44s %s\n' who mode "runs (fps)" "median fps"
declare -A med
for who in ours peer; do
    for mode in "${modes[@]}"; do
        med[$who-$mode]=$(echo "${runs[$who-$mode]}" | median)
        printf '%-6s %-6s %-44s %s\n' "$who" "$mode" "${runs[$who-$mode]}" "${med[$who-$mode]}"
    done
done
for mode in "${modes[@]}"; do
    awk -v o="${med[ours-$mode]}" -v p="${med[peer-$mode]}" -v m="$mode" \
        'BEGIN { printf "frame rate ours / peer, %-5s: %.3f\n", m, o / p }'
done
awk -v oo="${med[ours-off]}" -v on="${med[ours-on]}" -v po="${med[peer-off]}" -v pn="${med[peer-on]}" \
    'BEGIN { printf "shadowed/unshadowed frame time: ours %.3f, peer %.3f\n", oo / on, po / pn }'
