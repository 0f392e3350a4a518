#!/usr/bin/env bash
# Fails when an #include points up a layer or reaches an outside library that only one folder may
# use. It judges the files the compiler actually opened, not the text of the #include lines: each
# source and header of a layered folder is preprocessed with its flags from the build's
# compile_commands.json (a file the build does not compile takes those of its folder's first
# one), and the compiler's include tree (-H) says which file opened which, whatever the spelling
# (<demo/X.h>, "../demo/X.h", "# include", "SDL2/SDL.h"). Headers are preprocessed on their own
# too, so that an include hidden behind an earlier one in every source that uses it still shows.
# tests/ and bench/ may include anything; a folder of the table that does not exist is skipped.
# Usage: scripts/check-layers.sh [SOURCE_ROOT [BUILD_DIR]]   (a CTest test of every test build)
set -uo pipefail
# The root as the build spelled it (no symbolic links resolved), so that the paths agree.
root=$(cd "${1:-$(dirname "$0")/..}" && pwd) || exit 2
build=${2:-$root/build}
database=$build/compile_commands.json

# Each folder and the folders it may include from besides itself, from the bottom up. platform/
# and svcore (scene/, mesh/, builders/) are siblings: neither includes the other.
layers='
platform
scene      mesh
mesh       scene
builders   scene mesh
import     builders scene mesh
render     builders scene mesh platform
demo       render import builders scene mesh platform
examples   render import builders scene mesh platform
tools      demo render import builders scene mesh platform
'
# Outside libraries only one folder includes: a pattern of the opened header's path, the folder,
# and the library's name for the message.
outside_rules='
*/SDL2/*   platform   SDL
*/assimp/* import     Assimp
'

if [[ ! -f $database ]]; then
    echo "$0: $database is missing: configure a build first (CMAKE_EXPORT_COMPILE_COMMANDS)" >&2
    exit 2
fi
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

# file <TAB> command, one line each, the JSON strings unescaped; the first entry of a file wins.
awk '
    function value(line) {
        sub(/^[^:]*: *"/, "", line); sub(/",? *$/, "", line)
        gsub(/\\"/, "\"", line); gsub(/\\\\/, "\\", line)
        return line
    }
    /^ *"command":/ { command = value($0) }
    /^ *"file":/ { file = value($0) }
    /^ *}/ { if (file != "" && command != "" && !(file in seen)) { seen[file]; print file "\t" command }
             file = ""; command = "" }
' "$database" >"$work/commands"

# The files of the layered folders, each with the entry to preprocess it by: the file, the file
# of the entry and its command, each ended by a NUL.
: >"$work/jobs"
while read -r folder _; do
    [[ -n $folder && -d $root/$folder ]] || continue
    fallback=$(awk -F'\t' -v dir="$root/$folder/" 'index($1, dir) == 1 { print; exit }' \
        "$work/commands")
    [[ -n $fallback ]] || fallback=$(head -n 1 "$work/commands")
    while IFS= read -r -d '' file; do
        entry=$(awk -F'\t' -v f="$file" '$1 == f { print; exit }' "$work/commands")
        own=yes
        [[ -n $entry ]] || own=no
        entry=${entry:-$fallback}
        printf '%s\0%s\0%s\0%s\0' "$file" "${entry%%$'\t'*}" "${entry#*$'\t'}" "$own" \
            >>"$work/jobs"
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \
        -o -name '*.cc' \) -print0 | sort -z)
done <<<"$layers"
if [[ ! -s $work/jobs ]]; then
    echo "$0: $root holds no folder of the layer table" >&2
    exit 2
fi

# Prints "includer <TAB> opened" for every file the compiler opened, both paths made plain, or
# "error <TAB> file <TAB> message" when the file cannot be preprocessed. A source this build does
# not compile that needs a system header it lacks is another platform's form (a Windows source
# on Linux): "other <TAB> file", judged by that platform's build.
# shellcheck disable=SC2317  # run by xargs
preprocess() {  # FILE COMMAND'S-FILE COMMAND OWN(yes|no)
    local file=$1 source=$2 command=$3 own=$4 compiler flags=() skip=false
    local -a words
    # The command's words as the shell would split them, without running anything in it.
    mapfile -t words < <(printf '%s' "$command" | xargs printf '%s\n')
    compiler=${words[0]}
    for word in "${words[@]:1}"; do
        if $skip; then skip=false; continue; fi
        case $word in
            -o | -MF | -MT | -MQ) skip=true ;;
            -c | -M | -MM | -MD | -MMD | -MP | -W* | "$source") ;;
            *) flags+=("$word") ;;
        esac
    done
    local log
    if ! log=$("$compiler" "${flags[@]}" -E -H -x c++ "$file" -o /dev/null 2>&1); then
        local missing
        # The header named by gcc ("fatal error: X: No such file ...") or clang ("... 'X' file
        # not found").
        missing=$(grep -m 1 -oE "fatal error: [^:]+: No such file" <<<"$log")
        missing=${missing#fatal error: }
        missing=${missing%: No such file}
        if [[ -z $missing ]]; then
            missing=$(grep -m 1 -oE "fatal error: '[^']+' file not found" <<<"$log")
            missing=${missing#fatal error: \'}
            missing=${missing%\' file not found}
        fi
        # Not one of the project's own (those are named from a folder of the root).
        if [[ $own == no && $file == *.cpp && -n $missing &&
              ($missing != */* || ! -d $root/${missing%%/*}) ]]; then
            printf 'other\t%s\n' "$file"
            return
        fi
        printf 'error\t%s\t%s\n' "$file" "$(grep -m 3 'error' <<<"$log" | tr '\n' ' ')"
        return
    fi
    awk -v main="$file" -v root="$root/" '
        function plain(path,    n, i, parts, out, k) {
            n = split(path, parts, "/"); k = 0
            for (i = 1; i <= n; i++) {
                if (parts[i] == "" || parts[i] == ".") continue
                if (parts[i] == ".." && k > 0) { k--; continue }
                out[++k] = parts[i]
            }
            path = ""
            for (i = 1; i <= k; i++) path = path "/" out[i]
            return path
        }
        BEGIN { opened[0] = plain(main) }
        /^\.+ / {
            depth = index($0, " ") - 1
            opened[depth] = plain(substr($0, depth + 2))
            if (index(opened[depth - 1], root) == 1) print opened[depth - 1] "\t" opened[depth]
        }
    ' <<<"$log"
}
export -f preprocess
export root

xargs -0 -n 4 -P 4 bash -c 'preprocess "$@"' _ <"$work/jobs" | sort -u >"$work/edges"
# Not one include between the project's own files: the paths do not match, and nothing was judged.
if ! grep -q $'\t'"$root/" "$work/edges"; then
    echo "$0: no file of $root was seen including another; is $build a build of it?" >&2
    exit 2
fi

folder_of() {  # the first folder of a path below the root, or nothing for a path outside it
    [[ $1 == "$root"/* ]] || return
    local relative=${1#"$root"/}
    [[ $relative == */* ]] && echo "${relative%%/*}"
}

# Where in the includer the header was named: the first #include line with its file name.
locate() {
    local line
    line=$(grep -nE '^[[:space:]]*#[[:space:]]*include' "$1" | grep -F -m 1 "${2##*/}")
    if [[ -n $line ]]; then
        echo "${1#"$root"/}:${line%%:*}: $3: ${line#*:}"
    else
        echo "${1#"$root"/}: $3"
    fi
}

declare -A allowed
while read -r folder others; do
    [[ -n $folder ]] && allowed[$folder]=" $folder $others "
done <<<"$layers"

status=0
declare -A reported
while IFS=$'\t' read -r includer opened message; do
    if [[ $includer == other ]]; then
        echo "${opened#"$root"/}: another platform's source, left to its build"
        continue
    fi
    if [[ $includer == error ]]; then
        echo "${opened#"$root"/}: cannot be preprocessed: $message"
        status=1
        continue
    fi
    from=$(folder_of "$includer")
    [[ -n $from ]] || continue
    [[ -n ${allowed[$from]:-} ]] || continue
    permitted=${allowed[$from]}
    verdict=
    if [[ $opened == "$root"/* ]]; then
        to=$(folder_of "$opened")
        if [[ $permitted != *" ${to:-.} "* ]]; then
            verdict="$from/ may not include ${opened#"$root"/} (a layer above or beside it)"
        fi
    else
        while read -r pattern owner library; do
            # shellcheck disable=SC2053  # the pattern is meant to match as a pattern
            if [[ -n $pattern && $opened == $pattern && $from != "$owner" ]]; then
                verdict="only $owner/ includes $library headers, not $from/ ($opened)"
            fi
        done <<<"$outside_rules"
    fi
    if [[ -n $verdict && -z ${reported["$includer $verdict"]:-} ]]; then
        reported["$includer $verdict"]=1
        locate "$includer" "$opened" "$verdict"
        status=1
    fi
done <"$work/edges"
[ $status -eq 0 ] && echo "includes point down only"
exit $status
