#!/bin/bash
# Frame rates of the demonstration (demo-fps) and of the peer engine drawing the same ground.sos
# and fighter.sos, in interleaved rounds under one Xvfb of our own, with medians and ratios.
# Modes: shadows off; shadows on; on with the light turning; on in a 1280 x 1024 window; on with
# the eye under the fighter (inside its volume). The peer is built elsewhere; this script only
# runs it.
#
#   bench/compare-peer.sh BUILD_DIR PEER_DIR [ROUNDS]
#
# BUILD_DIR holds bin/demo-fps and data/; PEER_DIR holds the peer's ./peer. 600 timed frames
# after 60 warm-up frames each, like the peer's own protocol.
set -euo pipefail
# shellcheck source=frame-rate-common.sh
source "$(dirname "$0")/frame-rate-common.sh"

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
peer=$(cd "$2" && pwd)
rounds=${3:-3}
check_build_and_rounds "$1" "$rounds"
[[ -x "$peer/peer" ]] || {
    echo "$0: $peer/peer is not built" >&2
    exit 1
}

start_own_xvfb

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
