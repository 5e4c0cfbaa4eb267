#!/usr/bin/env bash
# Cross-builds the libraries the SDL-free tests link (googletest, Box2D) for aarch64 and
# installs them, with nlohmann-json's headers from the system, into DIR/prefix.
#
#   tools/arm-deps.sh DIR [JOBS]
#
# Sources: googletest from /usr/src/googletest (Debian's googletest package), Box2D from
# Debian's source package of the installed libbox2d-dev (tools/deb-source.sh). Nothing is
# rebuilt while DIR/prefix/complete names the same versions and recipe.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 DIR [JOBS]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
prefix="$dir/prefix"
toolchain="$here/../cmake/aarch64-linux-gnu.cmake"

version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }
# A new version of either, or a change to this script or the toolchain, builds them anew.
recipe=$(cat "$0" "$toolchain" | sha1sum | cut -c1-12)
want="googletest $(version_of googletest); box2d $(version_of libbox2d-dev); recipe $recipe"
if [ -f "$prefix/complete" ] && [ "$(cat "$prefix/complete")" = "$want" ]; then
  exit 0
fi
echo "arm-deps: building $want for aarch64 in $dir"
rm -rf "$prefix" "$dir/build"

# One library: configure with the cross toolchain, build, install into the prefix.
build_one() {
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$dir/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    "$@" >"$dir/build-$name.log" 2>&1 &&
    cmake --build "$dir/build/$name" -j "$jobs" >>"$dir/build-$name.log" 2>&1 &&
    cmake --install "$dir/build/$name" >>"$dir/build-$name.log" 2>&1 || {
    echo "arm-deps: building $name failed; see $dir/build-$name.log" >&2
    tail -n 20 "$dir/build-$name.log" >&2
    exit 1
  }
}

[ -f /usr/src/googletest/CMakeLists.txt ] || {
  echo "arm-deps: /usr/src/googletest is missing (install the googletest package)" >&2
  exit 1
}
build_one googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

box2d_src=$(bash "$here/deb-source.sh" "$dir/src" box2d | tail -n 1)
build_one box2d "$box2d_src" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF -DBUILD_SHARED_LIBS=OFF

# nlohmann-json is header-only: its headers and package files from the system, seen
# through the prefix so that the cross build never searches the host's /usr/include.
mkdir -p "$prefix/include" "$prefix/share/cmake"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

echo "$want" >"$prefix/complete"
