#!/bin/bash
# Frame rates of the demonstration (demo-fps, shadows on, the start view, 700 x 500) with the
# composed directional light and with point lights in its place, in interleaved rounds under
# one Xvfb of our own, with medians and each one's frame time against the directional light's.
# Modes: the directional light; one point light where K puts it (6 units out along the light,
# no range); 2, 4 and 8 point lights of range 4 round the casters, 3.5 units up on a circle of
# 2.5 about the fighter.
#
#   bench/compare-lights.sh BUILD_DIR [ROUNDS]
set -euo pipefail
# shellcheck source=frame-rate-common.sh
source "$(dirname "$0")/frame-rate-common.sh"

usage="usage: $0 BUILD_DIR [ROUNDS]"
if [[ ${1:-} == --help || ${1:-} == -h ]]; then
    echo "$usage"
    exit 0
fi
if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "$usage" >&2
    exit 2
fi
[[ -d $1 ]] || {
    echo "$0: $1: no such folder" >&2
    exit 1
}
rounds=${2:-3}
check_build_and_rounds "$1" "$rounds"

start_own_xvfb

# n point lights of range 4 on the circle, as --light options.
ring() {
    awk -v n="$1" 'BEGIN {
        for (k = 0; k < n; k++) {
            a = 2 * 3.14159265358979 * k / n
            printf "--light point:%.4f,3.5,%.4f,4 ", 2.5 * cos(a), 2.5 * sin(a)
        }
    }'
}
modes=(directional point1 ring2 ring4 ring8)
declare -A args=(
    [directional]="" [point1]="--light point:3.3253,4.1566,2.7711"
    [ring2]="$(ring 2)" [ring4]="$(ring 4)" [ring8]="$(ring 8)")

fps_of() { sed -n 's/.*fps=\([0-9.]*\).*/\1/p'; }

declare -A runs
for round in $(seq "$rounds"); do
    for mode in "${modes[@]}"; do
        # shellcheck disable=SC2086
        runs[$mode]+="$(cd "$build" && ./bin/demo-fps --shadows on ${args[$mode]} 2>/dev/null |
            fps_of) "
    done
    echo "round $round done" >&2
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

printf '%-12s %-40s %-10s %s\n' mode "runs (fps)" "median" "frame time / directional"
declare -A med
for mode in "${modes[@]}"; do
    med[$mode]=$(echo "${runs[$mode]}" | median)
done
for mode in "${modes[@]}"; do
    awk -v m="$mode" -v r="${runs[$mode]}" -v f="${med[$mode]}" -v d="${med[directional]}" \
        'BEGIN { printf "%-12s %-40s %-10s %.3f\n", m, r, f, d / f }'
done
