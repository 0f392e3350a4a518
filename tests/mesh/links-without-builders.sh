#!/usr/bin/env bash
# mesh/ and scene/ link without builders/. All three go into one library, so the linker never
# tells, and an include check cannot see a member declared below and defined above. Two rules,
# judged on the objects the build made:
# - no object of mesh/ or scene/ needs a symbol that only an object of builders/ defines;
# - builders/ defines nothing inside a class or namespace of mesh/ or scene/ (Mesh::X, volume::X),
#   which would leave the lower layer's own interface unresolved without the upper one.
#   tests/mesh/links-without-builders.sh SOURCE_ROOT BUILD_DIR   (a CTest test of every test build)
set -uo pipefail
root=$(cd "$1" && pwd) || exit 2
build=$2
database=$build/compile_commands.json
if [[ ! -f $database ]]; then
    echo "$0: $database is missing: configure a build first" >&2
    exit 2
fi

# "source <TAB> object" for the sources of the three folders, the object's path made absolute.
pairs=$(awk -v root="$root/" '
    function value(line) {
        sub(/^[^:]*: *"/, "", line); sub(/",? *$/, "", line)
        return line
    }
    /^ *"directory":/ { directory = value($0) }
    /^ *"command":/ { command = value($0) }
    /^ *"file":/ { file = value($0) }
    /^ *}/ {
        if (index(file, root) == 1 && match(command, / -o [^ ]+/)) {
            object = substr(command, RSTART + 4, RLENGTH - 4)
            if (substr(object, 1, 1) != "/") object = directory "/" object
            folder = substr(file, length(root) + 1); sub(/\/.*/, "", folder)
            if (folder == "mesh" || folder == "scene" || folder == "builders") print file "\t" object
        }
        directory = ""; command = ""; file = ""
    }
' "$database")

# Symbols an object defines for good, mangled: weak ones (inline functions, templates) are
# defined wherever they are used and belong to no one.
strong() { nm --defined-only --extern-only --format=posix "$1" | awk '$2 ~ /^[TDBR]$/ { print $1 }'; }
# The outermost class or namespace of each demangled name, or nothing for a free function.
owners() { c++filt | sed -e 's/(.*//' | awk -F'::' 'NF > 1 { print $1; next } { print "" }'; }

declare -A definedBy  # mangled symbol -> builders/ source
declare -A lowerOwner # class or namespace of mesh/ or scene/ -> 1
lower=()
upper=()
while IFS=$'\t' read -r source object; do
    [[ -n $source ]] || continue
    if [[ ! -f $object ]]; then
        echo "$0: $object is missing: build first" >&2
        exit 2
    fi
    mapfile -t symbols < <(strong "$object")
    case ${source#"$root"/} in
        builders/*)
            upper+=("$source"$'\t'"$object")
            for symbol in "${symbols[@]}"; do definedBy[$symbol]=${source#"$root"/}; done
            ;;
        *)
            lower+=("$source"$'\t'"$object")
            while read -r owner; do
                [[ -n $owner ]] && lowerOwner[$owner]=1
            done < <(printf '%s\n' "${symbols[@]}" | owners)
            ;;
    esac
done <<<"$pairs"
if [[ ${#upper[@]} -eq 0 || ${#lower[@]} -eq 0 ]]; then
    echo "$0: no objects of builders/ or of mesh/ and scene/ in $database" >&2
    exit 2
fi

status=0
for entry in "${lower[@]}"; do
    source=${entry%%$'\t'*} object=${entry#*$'\t'}
    while read -r symbol _; do
        if [[ -n ${definedBy[$symbol]:-} ]]; then
            echo "${source#"$root"/} needs $(c++filt "$symbol") from ${definedBy[$symbol]}"
            status=1
        fi
    done < <(nm --undefined-only --format=posix "$object")
done
for entry in "${upper[@]}"; do
    source=${entry%%$'\t'*} object=${entry#*$'\t'}
    mapfile -t symbols < <(strong "$object")
    mapfile -t owned < <(printf '%s\n' "${symbols[@]}" | owners)
    for k in "${!symbols[@]}"; do
        owner=${owned[$k]:-}
        if [[ -n $owner && -n ${lowerOwner[$owner]:-} ]]; then
            echo "${source#"$root"/} defines $(c++filt "${symbols[$k]}"), which belongs to" \
                "$owner of mesh/ or scene/"
            status=1
        fi
    done
done
[[ $status -eq 0 ]] && echo "mesh/ and scene/ need nothing of builders/"
exit $status
