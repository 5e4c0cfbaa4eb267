#!/usr/bin/env bash
# Builds the desktop game's own SDL2, SDL2_image and SDL2_ttf as static libraries from the
# Debian source packages the system's come from (tools/web/fetch-sources.sh), with only the
# backends the game uses, and installs them into DIR/prefix; the CMake presets look there
# first. Debian's shared libSDL2 brings some sixty libraries into the process that the game
# never uses (PulseAudio, D-Bus, systemd, libsndfile and its codecs, TIFF, WebP, ...): see
# docs/performance.md. Each library is built once: a stamp naming its source version, the
# compiler and its options is left in DIR/prefix/stamps, and a later run whose stamp matches
# skips it.
#
#   tools/native-libs.sh DIR [JOBS]        (JOBS: the cores this process may use, at most 8)
#
# The release, asan and fuzz presets run it when they configure (GEMTAP_OWN_SDL).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
jobs=${2:-$(n=$(nproc); [ "$n" -gt 8 ] && n=8; echo "$n")}
prefix=$dir/prefix
# Two presets configured at once build the libraries once: the second waits for the first.
exec 9>"$dir/.lock"
flock 9
bash "$here/web/fetch-sources.sh" "$dir" libsdl2 libsdl2-image libsdl2-ttf
mkdir -p "$prefix/stamps" "$dir/libs"
cc=$(cc --version | head -1)

# build SOURCE-PACKAGE CMAKE-OPTIONS...
build() {
  local pkg=$1
  shift
  local stamp
  stamp="$(cd "$dir/download" && ls "${pkg}"_*.dsc) $cc $*"
  if [ -f "$prefix/stamps/$pkg" ] && [ "$(cat "$prefix/stamps/$pkg")" = "$stamp" ]; then
    return 0
  fi
  echo "native-libs: building $pkg (static, log: $dir/libs/$pkg.log)"
  local b=$dir/libs/$pkg
  rm -rf "$b"
  local log=$dir/libs/$pkg.log
  # -O2 as Debian builds them; position-independent, for the game's PIE executables.
  { cmake -S "$dir/src/$pkg" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
      -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" &&
    cmake --build "$b" -j "$jobs" && cmake --install "$b"; } >"$log" 2>&1 ||
    { tail -40 "$log"; echo "native-libs: building $pkg failed (log: $log)" >&2; exit 1; }
  echo "$stamp" >"$prefix/stamps/$pkg"
}

# Video: X11 (its libraries loaded when a window opens; XInput2 for touch), Wayland and
# libdecor loaded only where X11 is not there, offscreen and dummy, OpenGL and OpenGL ES
# through SDL's own loading. Sound: ALSA, loaded when the device opens, and the dummy and
# disk drivers. No D-Bus (the game asks nothing of it; src/platform/sdl/session_bus.cpp only
# keeps Debian's SDL from launching a bus), no IBus, no udev nor HIDAPI (no joysticks).
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
  -DSDL_RPATH=OFF -DSDL_CCACHE=OFF \
  -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_X11_XINPUT=ON \
  -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
  -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON -DSDL_OPENGL=ON -DSDL_OPENGLES=ON \
  -DSDL_VULKAN=OFF -DSDL_KMSDRM=OFF -DSDL_DIRECTFB=OFF -DSDL_RPI=OFF -DSDL_VIVANTE=OFF \
  -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON \
  -DSDL_PULSEAUDIO=OFF -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_ESD=OFF \
  -DSDL_ARTS=OFF -DSDL_NAS=OFF -DSDL_FUSIONSOUND=OFF -DSDL_OSS=OFF -DSDL_LIBSAMPLERATE=OFF \
  -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DHAVE_FCITX=OFF -DHAVE_LIBUDEV_H=OFF \
  -DSDL_HIDAPI=OFF -DSDL_HIDAPI_LIBUSB=OFF -DSDL_HIDAPI_JOYSTICK=OFF -DSDL_VIRTUAL_JOYSTICK=OFF
# The sprites are SVG (nanosvg); PNG is read (stb_image) by the tests and written (miniz) by
# screenshots and the icons: nothing else, and no libpng.
build libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
  -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
# The system's shared FreeType, without HarfBuzz, as the web build's: the game's texts are
# short labels in Latin letters, which FreeType lays out alone, kerning included; HarfBuzz
# brought GLib, PCRE2 and Graphite into the process (1.5 MB resident, four more libraries
# loaded at every start).
build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
