#!/usr/bin/env bash
# scripts/check-layers.sh on a small tree of its own: the tree as it is passes, and each include
# planted in it that points up a layer, or reaches SDL or Assimp from the wrong folder, fails the
# check with the file and line named, however the include is spelled.
#   tests/scripts/check-layers-test.sh [COMPILER]   (c++ by default)
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
compiler=${1:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A few folders of the layout (builders/ and tools/ are left out: a missing folder is skipped),
# each source with its compile command, and SDL and Assimp used where they belong.
make_tree() {
    local root=$1
    mkdir -p "$root"/{scene,mesh,platform,import,render,demo,examples,build}
    printf '#pragma once\n' >"$root/scene/Scene.h"
    printf '#pragma once\n#include "scene/Scene.h"\n' >"$root/mesh/Mesh.h"
    printf '#include "mesh/Mesh.h"\nint mesh;\n' >"$root/mesh/Mesh.cpp"
    printf '#pragma once\n' >"$root/platform/Window.h"
    printf '#include "platform/Window.h"\n#include <SDL.h>\n' >"$root/platform/Window.cpp"
    printf '#include "mesh/Mesh.h"\n#include <assimp/scene.h>\n' >"$root/import/Model.cpp"
    printf '#pragma once\n#include "mesh/Mesh.h"\n#include "platform/Window.h"\n' \
        >"$root/render/Renderer.h"
    printf '#pragma once\n#include "render/Renderer.h"\n' >"$root/demo/Composition.h"
    printf '#include "demo/Composition.h"\n#include "mesh/Mesh.h"\n' >"$root/demo/Composition.cpp"
    printf '#include "render/Renderer.h"\n#include "platform/Window.h"\n' \
        >"$root/examples/Example.cpp"
    local sources=(mesh/Mesh.cpp platform/Window.cpp import/Model.cpp demo/Composition.cpp
        examples/Example.cpp)
    {
        echo "["
        local n=0
        for source in "${sources[@]}"; do
            ((n++ > 0)) && echo ","
            cat <<EOF
{
  "directory": "$root/build",
  "command": "$compiler -DNAME=\\"$source\\" -I$root -isystem /usr/include/SDL2 -Werror -std=c++20 -o $source.o -c $root/$source",
  "file": "$root/$source"
}
EOF
        done
        echo "]"
    } >"$root/build/compile_commands.json"
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

make_tree "$work/clean"
if ! out=$(bash "$check" "$work/clean" "$work/clean/build" 2>&1); then
    fail "the clean tree is refused:"$'\n'"$out"
fi

# FILE | the line planted at its line 2 | what the check must say
cases='
mesh/Mesh.cpp|#include <demo/Composition.h>|mesh/Mesh.cpp:2: mesh/ may not include demo/Composition.h
mesh/Mesh.cpp|#include "../demo/Composition.h"|mesh/Mesh.cpp:2: mesh/ may not include demo/Composition.h
mesh/Mesh.cpp|# include "demo/Composition.h"|mesh/Mesh.cpp:2: mesh/ may not include demo/Composition.h
mesh/Mesh.cpp|#include "SDL2/SDL.h"|mesh/Mesh.cpp:2: only platform/ includes SDL headers, not mesh/
mesh/Mesh.h|#include "render/Renderer.h"|mesh/Mesh.h:2: mesh/ may not include render/Renderer.h
platform/Window.cpp|#include "mesh/Mesh.h"|platform/Window.cpp:2: platform/ may not include mesh/Mesh.h
examples/Example.cpp|#include "demo/Composition.h"|examples/Example.cpp:2: examples/ may not include demo/
demo/Composition.cpp|#include <assimp/mesh.h>|demo/Composition.cpp:2: only import/ includes Assimp headers
'
n=0
while IFS='|' read -r file planted expected; do
    [[ -n $file ]] || continue
    tree=$work/case$((n++))
    make_tree "$tree"
    sed -i "2i $planted" "$tree/$file"
    out=$(bash "$check" "$tree" "$tree/build" 2>&1)
    status=$?
    [[ $status -eq 1 ]] || fail "$planted in $file: exit code $status, not 1"$'\n'"$out"
    [[ $out == *"$expected"* ]] || fail "$planted in $file: no \"$expected\" in"$'\n'"$out"
done <<<"$cases"

# An upward include that every source opens only after the header it names: no source's
# include tree shows it, the header preprocessed on its own does.
tree=$work/hidden
make_tree "$tree"
printf '#pragma once\n#include "demo/Composition.h"\n' >"$tree/mesh/Late.h"
printf '#include "mesh/Late.h"\n' >>"$tree/demo/Composition.cpp"
out=$(bash "$check" "$tree" "$tree/build" 2>&1)
[[ $out == *"mesh/Late.h:2: mesh/ may not include demo/Composition.h"* ]] ||
    fail "the include behind an earlier one is not seen:"$'\n'"$out"

# A source this build does not compile, another platform's form: a system header it lacks
# leaves it to that platform's build; a missing header of the project's own is still an error.
tree=$work/platforms
make_tree "$tree"
printf '#include <no-such-system-header.h>\n' >"$tree/platform/WindowOther.cpp"
out=$(bash "$check" "$tree" "$tree/build" 2>&1) ||
    fail "another platform's source is refused:"$'\n'"$out"
[[ $out == *"platform/WindowOther.cpp: another platform's source"* ]] ||
    fail "another platform's source is not named:"$'\n'"$out"
printf '#include "demo/Missing.h"\n' >"$tree/platform/WindowOther.cpp"
out=$(bash "$check" "$tree" "$tree/build" 2>&1)
[[ $? -eq 1 && $out == *"platform/WindowOther.cpp: cannot be preprocessed"* ]] ||
    fail "a missing header of the project's own passes:"$'\n'"$out"

# No compile commands: the check cannot judge, and says so rather than pass.
out=$(bash "$check" "$work/clean" "$work/nowhere" 2>&1)
[[ $? -eq 2 && $out == *compile_commands.json* ]] || fail "no database: $out"

[[ $failures -eq 0 ]] && echo "the layer check passes its own tree and catches every planted include"
exit $((failures > 0))
