#!/usr/bin/env bash
# Sets up a Debian 12 machine for the demonstration and builds it.
#   scripts/setup.sh demo   install what is missing, build (build-demo/), start the demonstration
#   scripts/setup.sh test   install what is missing, build (build/), run every test
#   scripts/setup.sh windows   install what is missing, cross-build the dependencies (once) and
#                              every program for Windows (build-windows/), run the tests under
#                              Wine, write build-windows/shadow-volumes-windows.zip
#   scripts/setup.sh demo|test|windows --build-only   the same without starting or testing
# Packages are installed with apt-get, as root or through sudo. Each command keeps its own build
# folder with its options settled on every run, so the two can follow each other in any order
# and a rerun rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-demo}
build_only=false
case "${2:-}" in --build-only) build_only=true ;; "") ;; *) mode=bad ;; esac
case "$mode" in demo|test|windows) ;; *) echo "usage: $0 demo|test|windows [--build-only]" >&2; exit 2 ;; esac

# xfonts-base: SDL draws its X11 message boxes with core fonts; without them no box appears.
# libassimp-dev: the model import (import/) that meshtool and the demonstration are built with.
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config xfonts-base
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libsdl2-dev libimgui-dev
  libfontconfig-dev libfreetype-dev fonts-dejavu-core libpng-dev libassimp-dev
)
if [ "$mode" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick x11-utils valgrind locales)
fi
# windows: the cross compiler, Wine to run the result, what fetches and unpacks Debian's sources
# of the libraries, the header-only parts Assimp takes from the system, GoogleTest's sources, and
# the desktop-test tools (with libx11-dev for the host's wm-close).
if [ "$mode" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 libwine dpkg-dev
    libutfcpp-dev libstb-dev libgtest-dev libgmock-dev xvfb xdotool imagemagick x11-utils
    libx11-dev zip)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
if [ "$mode" = demo ]; then
  cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_WERROR=OFF \
    -DSV_BUILD_TESTS=OFF -DSV_BUILD_BENCH=OFF
  cmake --build build-demo -j "$jobs"
  $build_only && exit 0
  cd build-demo && exec ./bin/shadow-volumes
fi

if [ "$mode" = windows ]; then
  out=build-windows
  bash scripts/windows/deps.sh "$out"
  mkdir -p "$out/host"
  [ "$out/host/wm-close" -nt tests/demo/e2e/WmClose.cpp ] ||
    g++ -O2 -o "$out/host/wm-close" tests/demo/e2e/WmClose.cpp -lX11
  cmake -S . -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSV_WERROR=ON -DSV_BUILD_TESTS=ON -DSV_BUILD_BENCH=ON \
    -DSV_HOST_WM_CLOSE="$PWD/$out/host/wm-close"
  cmake --build "$out/build" -j "$jobs"
  bash scripts/windows/package.sh "$out/build" "$PWD/$out/shadow-volumes-windows.zip"
  $build_only && exit 0
  exec bash scripts/windows/run-tests.sh "$out/build"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_WERROR=ON \
  -DSV_BUILD_TESTS=ON -DSV_BUILD_BENCH=ON
cmake --build build -j "$jobs"
$build_only && exit 0
exec scripts/run-tests.sh build
