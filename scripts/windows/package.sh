#!/usr/bin/env bash
# package.sh BUILD_DIR ZIP: the programs (static, no DLLs), the generated data/, the fallback font,
# the dependencies' licences and a short README, in one zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
zip=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/shadow-volumes
mkdir -p "$dir/data" "$dir/fonts" "$dir/licences"
for p in shadow-volumes shadow-capture meshtool sv-model-reader demo-fps; do
  cp "$build/bin/$p.exe" "$dir/"
  x86_64-w64-mingw32-strip "$dir/$p.exe"
done
cp "$build"/data/* "$dir/data/"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$dir/fonts/"
src=$(dirname "$build")/src
cp "$src"/libsdl2-*/LICENSE.txt "$dir/licences/SDL2.txt"
cp "$src"/imgui-*/LICENSE.txt "$dir/licences/DearImGui.txt"
cp "$src"/freetype-*/docs/FTL.TXT "$dir/licences/FreeType.txt"
cp "$src"/libpng1.6-*/LICENSE "$dir/licences/libpng.txt"
cp "$src"/assimp-*/LICENSE "$dir/licences/Assimp.txt"
cp "$src"/zlib-*/README "$dir/licences/zlib.txt"
cp /usr/share/doc/fonts-dejavu-core/copyright "$dir/licences/DejaVuFonts.txt"
cat >"$dir/README.txt" <<'TEXT'
Stencil shadow volumes, for 64-bit Windows

Unzip anywhere and start shadow-volumes.exe from this folder: it reads data\ below the
working folder. The settings dialog comes first; OK starts the demonstration.

  shadow-volumes.exe [--model FILE]   the demonstration (F1 lists the keys)
  shadow-capture.exe --out FRAME.png  one frame without a window (see --help)
  meshtool.exe info FILE              inspect and convert meshes (see --help)
  demo-fps.exe                        the frame-rate program

sv-model-reader.exe reads other 3D formats for --model and meshtool; keep it beside them.
fonts\DejaVuSans.ttf stands in when Windows lists none of the usual sans-serif faces.
The programs are linked statically; licences\ holds the licences of the libraries in them.
TEXT
rm -f "$zip"
(cd "$stage" && zip -qr "$zip" shadow-volumes)
echo "wrote $zip"
