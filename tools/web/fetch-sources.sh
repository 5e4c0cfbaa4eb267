#!/usr/bin/env bash
# Fetches the Debian source packages of the libraries the web build compiles for WebAssembly
# (SDL2 and its image and font libraries, FreeType, Box2D) and unpacks their upstream
# tarballs into DIR/src/NAME. A private apt configuration under DIR/apt lists the same
# archives as the system, as deb-src, so the system's own package lists are never touched.
# Naming PACKAGEs fetches only those (the desktop's own SDL, tools/native-libs.sh).
#
#   tools/web/fetch-sources.sh DIR [PACKAGE...]
set -eu
mkdir -p "$1"
dir=$(cd "$1" && pwd)
shift
apt=$dir/apt
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$dir/src" "$dir/download"
# The system's archives, as source archives.
: >"$apt/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$apt/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$apt/sources.list"
done
opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Get::List-Cleanup=0" -o "APT::Sandbox::User=root")
# Source package names, and the folder each unpacks to.
packages=(libsdl2 libsdl2-image libsdl2-ttf freetype box2d)
[ $# -gt 0 ] && packages=("$@")
need=()
for p in "${packages[@]}"; do [ -d "$dir/src/$p" ] || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0
if ! ls "$apt/lists/"*Sources* >/dev/null 2>&1; then
  apt-get "${opts[@]}" update -qq
fi
cd "$dir/download"
apt-get "${opts[@]}" source --download-only -qq "${need[@]}"
for p in "${need[@]}"; do
  # The upstream tarball: NAME_VERSION.orig.tar.* (Debian's own patches are not needed here).
  tarball=$(ls "${p}"_*.orig.tar.* | grep -v '\.asc$' | head -1)
  rm -rf "$dir/src/$p.tmp"
  mkdir -p "$dir/src/$p.tmp"
  tar -xf "$tarball" -C "$dir/src/$p.tmp" --strip-components=1
  mv "$dir/src/$p.tmp" "$dir/src/$p"
done
