#!/usr/bin/env bash
# run-tests.sh BUILD_DIR: runs the Windows build's tests under Wine on an Xvfb of their own, with
# one Wine server kept up for the whole run, then compares frames and tool output with the Linux
# build's programs: those of build/ when it has them, else a build of just those programs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
xvfb=
cleanup() {
  WINEPREFIX=$(dirname "$build")/wine-prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.err" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export WINEPREFIX=$(dirname "$build")/wine-prefix
# One Wine server for all the short test programs, and Wine's own background programs (its
# services, and the desktop process that the first window starts) started now: started by a
# test, they would hold its output open and ctest would wait for them.
wineserver -k 2>/dev/null || true
"$here/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 </dev/null  # makes the prefix the first time
wineserver -k 2>/dev/null || true
wineserver -p
(cd "$build" && "$here/wine-run.sh" bin/platform_tests.exe --gtest_filter='SystemFontGL.*') \
  >/dev/null 2>&1 </dev/null || true
# The first GL window shown after the server starts, on an X server without a window manager,
# dies of an X error (BadWindow on unmapping) under Wine; every later one runs. A throwaway run
# of the desktop script takes that first window.
(cd "$build" && SV_WINDOWS_PROGRAM=$build/bin/shadow-volumes.exe timeout -k 5 25 \
  bash "$root/tests/demo/e2e/window.sh" escape "$here/launch-program.sh" \
  "$(dirname "$build")/host/wm-close") >/dev/null 2>&1 </dev/null || true

# Left out under Wine, each for a reason of the system rather than of the program:
#   PlatformTest.CursorPosition...  the case of a driver that cannot warp the cursor (SDL's
#                                  offscreen driver); the Windows driver warps it
#   PlatformTest.MinimiseAndRestore... counts only the window events the test pushes; the
#                                  Windows driver adds its own for a window really shown
#   SystemFont.NoFontFails...      empties fontconfig's configuration, which Windows has not
#   AseReadTextFile.GivesTheReasonWhenThereIsNoText  Windows opens no folder, so the ASE reader
#                                  says "Permission denied" there, not "not a regular file"
#   ExtensionStringTest.ReadsTheDriversList  holds that the swap-control extension is never in
#                                  the GL list, as under GLX; Windows drivers (and Wine) list it
#   SettingsDialogTest.OkOpensTheWindowWithTheChosenSize  needs a display of one mode; Wine
#                                  offers the usual modes, so 800 x 600 fullscreen is not refused
# and one left out until it is mended:
#   e2e_window_pause               under Wine, once the extensions window is shown, neither
#                                  clicks nor keys reach the program's windows again
skip='^(PlatformTest\.CursorPositionFollowsMotionWhereItCannotBeWarped'
skip+='|PlatformTest\.MinimiseAndRestoreGiveSizeAndActivation|SystemFont\.NoFontFailsWithAMessage'
skip+='|AseReadTextFile\.GivesTheReasonWhenThereIsNoText|ExtensionStringTest\.ReadsTheDriversList'
skip+='|SettingsDialogTest\.OkOpensTheWindowWithTheChosenSize|e2e_window_pause)$'

linux=$root/build
if [ ! -x "$linux/bin/shadow-capture" ] || [ ! -x "$linux/bin/meshtool" ]; then
  linux=$(dirname "$build")/linux-reference
  cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_WERROR=OFF \
    -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$linux" -j "$(nproc)" --target shadow-capture meshtool sv-model-reader assets \
    >/dev/null
fi

status=0
ctest --test-dir "$build" --output-on-failure -j "${SV_WINE_JOBS:-8}" -E "$skip" || status=1
bash "$here/compare-frame.sh" "$build" "$linux" || status=1
bash "$here/compare-tools.sh" "$build" "$linux" || status=1
exit $status
