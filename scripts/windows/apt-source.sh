#!/usr/bin/env bash
# apt-source.sh DIR PACKAGE...: fetches and unpacks Debian 12 source packages into DIR with an apt
# configuration of our own (DIR/apt), so that the machine's package sources stay as they are.
set -euo pipefail
dir=$1; shift
apt=$dir/apt
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/preferences.d"
cat > "$apt/sources.list.d/debian-src.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::Etc::PreferencesParts=$apt/preferences.d"
  -o "Dir::State::Lists=$apt/lists"
  -o "Dir::Cache=$apt/cache"
  -o "APT::Sandbox::User=root"
)
[ -n "$(ls "$apt/lists" | grep -i sources || true)" ] || apt-get "${options[@]}" update
cd "$dir"
apt-get "${options[@]}" source --only-source "$@"
