#!/usr/bin/env bash
# Builds the libraries of the web build for WebAssembly from Debian's source packages and
# installs them into DIR/prefix. Each library is built once: a stamp naming its source
# version and build options is left in DIR/prefix/stamps, and a later run whose stamp
# matches skips it.
#
#   tools/web/build-libs.sh DIR [JOBS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
jobs=${2:-4}
prefix=$dir/prefix
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
bash "$here/fetch-sources.sh" "$dir"
mkdir -p "$prefix/stamps" "$dir/libs"

# build SOURCE-PACKAGE CMAKE-SOURCE-FOLDER CMAKE-OPTIONS...
build() {
  local pkg=$1 src=$2
  shift 2
  local stamp
  stamp="$(cd "$dir/download" && ls "${pkg}"_*.dsc) $src $*"
  if [ -f "$prefix/stamps/$pkg" ] && [ "$(cat "$prefix/stamps/$pkg")" = "$stamp" ]; then
    return 0
  fi
  echo "web: building $pkg for WebAssembly"
  local b=$dir/libs/$pkg
  rm -rf "$b"
  local log=$dir/libs/$pkg.log
  { emcmake cmake -S "$src" -B "$b" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$b" -j "$jobs" && cmake --install "$b"; } >"$log" 2>&1 ||
    { tail -40 "$log"; echo "web: building $pkg failed (log: $log)" >&2; exit 1; }
  echo "$stamp" >"$prefix/stamps/$pkg"
}

build libsdl2 "$here/sdl2" -DSDL2_SOURCE="$dir/src/libsdl2"
build freetype "$dir/src/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# The sprites are SVG (nanosvg, inside SDL_image); no other format is needed.
build libsdl2-image "$dir/src/libsdl2-image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
build libsdl2-ttf "$dir/src/libsdl2-ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
build box2d "$dir/src/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# nlohmann-json is header-only: the system's headers and CMake package, under the prefix so
# that the package's include folder is the prefix's and never the system's /usr/include.
if [ ! -f "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
fi
