#!/usr/bin/env bash
# Fails when an #include points up a layer. The layers, from the bottom:
#   platform/                        SDL, and nothing of the scene
#   scene/ + mesh/ (one library)     GL and GLU only; may include each other
#   builders/                        over scene/ and mesh/
#   import/                          over builders/, scene/, mesh/; the only user of Assimp
#   demo/                            over all of the above
#   tools/                           over all of the above
# platform/ and the mesh library are siblings: neither includes the other. Only platform/
# includes SDL headers; only import/ includes Assimp's. tests/ and bench/ may include anything.
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (a CTest test of every test build)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

allowed() {  # the folders a folder may include from
  case $1 in
    platform) echo "platform" ;;
    scene|mesh) echo "scene mesh" ;;
    builders) echo "builders scene mesh" ;;
    import) echo "import builders scene mesh" ;;
    demo) echo "demo import builders scene mesh platform" ;;
    tools) echo "tools demo import builders scene mesh platform" ;;
  esac
}

status=0
for folder in platform scene mesh builders import demo tools; do
  [ -d "$folder" ] || continue
  permitted=" $(allowed "$folder") "
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    if [[ $text =~ \#include[[:space:]]*\"([a-z]+)/ ]]; then
      target=${BASH_REMATCH[1]}
      if [[ $permitted != *" $target "* ]]; then
        echo "$file:$line: $folder/ may not include $target/ (a layer above or beside it): $text"
        status=1
      fi
    elif [[ $text =~ \#include[[:space:]]*\<SDL ]] && [ "$folder" != platform ]; then
      echo "$file:$line: only platform/ includes SDL: $text"
      status=1
    elif [[ $text =~ \#include[[:space:]]*\<assimp/ ]] && [ "$folder" != import ]; then
      echo "$file:$line: only import/ includes Assimp: $text"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$folder" --include='*.h' --include='*.cpp')
done
[ $status -eq 0 ] && echo "includes point down only"
exit $status
