#!/bin/bash
# Frame rates of the demonstration (demo-fps) and of the peer engine drawing the same ground.sos
# and fighter.sos, shadows off and on, in interleaved rounds under one Xvfb of our own, with
# medians and ratios. The peer is built elsewhere; this script only runs it.
#
#   bench/compare-peer.sh BUILD_DIR PEER_DIR [ROUNDS]
#
# BUILD_DIR holds bin/demo-fps and data/; PEER_DIR holds the peer's ./peer. 600 timed frames
# after 60 warm-up frames each, like the peer's own protocol.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 BUILD_DIR PEER_DIR [ROUNDS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
peer=$(cd "$2" && pwd)
rounds=${3:-3}
[[ -x "$build/bin/demo-fps" && -f "$build/data/fighter.sos" ]] || {
    echo "$0: $build has no bin/demo-fps or data/" >&2
    exit 1
}
[[ -x "$peer/peer" ]] || {
    echo "$0: $peer/peer is not built" >&2
    exit 1
}

# A display number nobody uses, and only our Xvfb's pid is ever stopped.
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

fps_of() { sed -n 's/.*fps=\([0-9.]*\).*/\1/p'; }

declare -A runs
for round in $(seq "$rounds"); do
    for mode in off on; do
        runs[ours-$mode]+="$(cd "$build" && ./bin/demo-fps --shadows $mode 2>/dev/null | fps_of) "
        runs[peer-$mode]+="$(cd "$peer" && ./peer "$build/data/ground.sos" "$build/data/fighter.sos" \
            --shadows $mode 2>/dev/null | fps_of) "
    done
    echo "round $round done" >&2
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

printf '%-6s %-11s %-28s %s\n' who shadows "runs (fps)" "median fps"
for who in ours peer; do
    for mode in off on; do
        m=$(echo "${runs[$who-$mode]}" | median)
        declare "med_${who}_${mode}=$m"
        printf '%-6s %-11s %-28s %s\n' "$who" "$mode" "${runs[$who-$mode]}" "$m"
    done
done
awk -v oo="$med_ours_off" -v on="$med_ours_on" -v po="$med_peer_off" -v pn="$med_peer_on" 'BEGIN {
    printf "shadowed/unshadowed frame time: ours %.3f, peer %.3f\n", oo / on, po / pn
    printf "shadowed frame rate, ours / peer: %.3f\n", on / pn
}'
