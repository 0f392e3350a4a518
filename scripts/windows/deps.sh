#!/usr/bin/env bash
# deps.sh BUILD_DIR: fetches the Debian 12 sources of the libraries the programs link (SDL2,
# Dear ImGui, FreeType, libpng, Assimp, and zlib's minizip) and cross-builds them once, static,
# into BUILD_DIR/sysroot. Each library leaves a stamp; a rerun rebuilds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
src=$out/src
sysroot=$out/sysroot
stamps=$sysroot/stamps
jobs=$(nproc)
mkdir -p "$src" "$stamps" "$sysroot/include" "$sysroot/lib/pkgconfig"
export SV_WINDOWS_SYSROOT=$sysroot
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# The unpacked source folder of Debian source package $1 (fetched once).
source_of() {
  local dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$1-*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$src" && bash "$root/scripts/windows/apt-source.sh" "$src" "$1" >"$src/$1.log" 2>&1) ||
      { cat "$src/$1.log" >&2; exit 1; }
    dir=$(find "$src" -maxdepth 1 -type d -name "$1-*" | head -n1)
  fi
  echo "$dir"
}

# cmake_build NAME SOURCE_DIR OPTIONS...: configures, builds and installs into the sysroot.
cmake_build() {
  local name=$1 dir=$2; shift 2
  [ -f "$stamps/$name" ] && return 0
  echo "Windows dependency: $name"
  local started=$SECONDS
  rm -rf "$out/deps-build/$name"
  cmake -S "$dir" -B "$out/deps-build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$sysroot" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$out/deps-build/$name.log" 2>&1 &&
    cmake --build "$out/deps-build/$name" -j "$jobs" >>"$out/deps-build/$name.log" 2>&1 &&
    cmake --install "$out/deps-build/$name" >>"$out/deps-build/$name.log" 2>&1 ||
    { tail -n 40 "$out/deps-build/$name.log" >&2; echo "building $name failed" >&2; exit 1; }
  echo "  $name: $((SECONDS - started)) s"
  touch "$stamps/$name"
}
mkdir -p "$out/deps-build"

# zlib: Debian's mingw package, copied in as a static library alone.
if [ ! -f "$stamps/zlib" ]; then
  cp /usr/x86_64-w64-mingw32/include/zlib.h /usr/x86_64-w64-mingw32/include/zconf.h "$sysroot/include/"
  cp /usr/x86_64-w64-mingw32/lib/libz.a "$sysroot/lib/"
  printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: 1.2.13\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
    "$sysroot" >"$sysroot/lib/pkgconfig/zlib.pc"
  touch "$stamps/zlib"
fi
zlib=(-DZLIB_LIBRARY="$sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$sysroot/include")

# Header-only parts that Debian's Assimp takes from the system.
if [ ! -f "$stamps/headers" ]; then
  mkdir -p "$sysroot/include/utf8cpp" "$sysroot/include/stb"
  cp -r /usr/include/utf8cpp/. "$sysroot/include/utf8cpp/"
  cp /usr/include/stb/stb_image.h "$sysroot/include/stb/"
  touch "$stamps/headers"
fi

# minizip, from zlib's own sources.
if [ ! -f "$stamps/minizip" ]; then
  dir=$(source_of zlib)/contrib/minizip
  mkdir -p "$out/deps-build/minizip"
  for f in ioapi unzip zip iowin32; do
    x86_64-w64-mingw32-gcc-posix -O2 -c "$dir/$f.c" -I"$sysroot/include" -o "$out/deps-build/minizip/$f.o"
  done
  x86_64-w64-mingw32-ar rcs "$sysroot/lib/libminizip.a" "$out/deps-build/minizip"/*.o
  mkdir -p "$sysroot/include/minizip"
  cp "$dir"/{ioapi,unzip,zip,iowin32,crypt}.h "$sysroot/include/minizip/"
  printf 'prefix=%s\nName: minizip\nDescription: minizip\nVersion: 1.2.13\nRequires: zlib\nLibs: -L${prefix}/lib -lminizip\nCflags: -I${prefix}/include/minizip\n' \
    "$sysroot" >"$sysroot/lib/pkgconfig/minizip.pc"
  touch "$stamps/minizip"
fi

cmake_build sdl2 "$(source_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_TESTS=OFF
cmake_build libpng "$(source_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF "${zlib[@]}"
cmake_build freetype "$(source_of freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON "${zlib[@]}"
cmake_build imgui "$root/scripts/windows/imgui" -DIMGUI_SOURCE_DIR="$(source_of imgui)"
# Debian's patches ask for a system draco even with draco off: an empty package stands in.
mkdir -p "$out/deps-build/no-draco"
echo 'set(DRACO_LIBRARIES "")' >"$out/deps-build/no-draco/dracoConfig.cmake"
# Only the importers the project reads (the model formats of --model and meshtool), no export.
importers=(OBJ PLY STL OFF GLTF COLLADA 3DS ASE)
cmake_build assimp "$(source_of assimp)" -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF \
  -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_DOCS=OFF -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_NO_EXPORT=ON \
  -DASSIMP_BUILD_DRACO=OFF -Ddraco_DIR="$out/deps-build/no-draco" -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INSTALL_PDB=OFF \
  -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF $(printf -- "-DASSIMP_BUILD_%s_IMPORTER=ON " "${importers[@]}") \
  "${zlib[@]}" -DCMAKE_CXX_FLAGS="-I$sysroot/include/utf8cpp -I$sysroot/include"
# Static libraries need their own dependencies on every link line; pkg-config's IMPORTED_TARGET
# reads only Libs, so they go there.
sed -i 's/^Libs: .*-lassimp.*$/Libs: -L${libdir} -lassimp -lminizip -lz/' "$sysroot/lib/pkgconfig/assimp.pc"
sed -i 's/^Libs: .*-lfreetype.*$/Libs: -L${libdir} -lfreetype -lz/' "$sysroot/lib/pkgconfig/freetype2.pc"
sed -i 's/^Libs: .*-lpng16.*$/Libs: -L${libdir} -lpng16 -lz/' "$sysroot/lib/pkgconfig/libpng16.pc" "$sysroot/lib/pkgconfig/libpng.pc"

# GoogleTest for the test programs: the sources that Debian's libgtest-dev ships.
cmake_build googletest /usr/src/googletest -Dgtest_disable_pthreads=OFF
