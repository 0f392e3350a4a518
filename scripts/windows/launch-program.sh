#!/usr/bin/env bash
# The Windows demonstration as the desktop test scripts start a program: under Wine, on the
# scripts' X server. SDL_VIDEODRIVER names a Linux driver there; SDL for Windows has its own.
unset SDL_VIDEODRIVER
exec "$(dirname "$0")/wine-run.sh" "${SV_WINDOWS_PROGRAM:?path of shadow-volumes.exe}" "$@"
