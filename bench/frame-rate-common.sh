# Shared by bench/compare-peer.sh and bench/compare-lights.sh; sourced, not run.

# ROUNDS must be a whole number of 1 or more (exit 2), and BUILD_DIR (made absolute into
# `build`) must hold bin/demo-fps and data/ (exit 1).
check_build_and_rounds() {  # BUILD_DIR ROUNDS
    [[ $2 =~ ^[1-9][0-9]*$ ]] || {
        echo "$0: ROUNDS \"$2\" is not a whole number of 1 or more" >&2
        exit 2
    }
    build=$(cd "$1" && pwd)
    [[ -x "$build/bin/demo-fps" && -f "$build/data/fighter.sos" ]] || {
        echo "$0: $build has no bin/demo-fps or data/" >&2
        exit 1
    }
}

# An Xvfb of our own on a display number nobody uses, its screen large enough for a 1280 x 1024
# window; only its pid is ever stopped, when the script exits. DISPLAY points at it.
start_own_xvfb() {
    local display=90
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
}
