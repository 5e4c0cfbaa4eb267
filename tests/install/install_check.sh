#!/usr/bin/env bash
# Installs the built game into a scratch prefix and checks it as a desktop would see it:
# the program, assets, desktop entry, hicolor icons and AppStream metainfo in their places;
# the installed game started by name from elsewhere finds its own assets and runs headless;
# desktop-file-validate and appstreamcli validate accept the files.
#
# Usage: install_check.sh BUILD_DIR SCRATCH_FOLDER
set -euo pipefail
BUILD=${1:?usage: install_check.sh BUILD_DIR SCRATCH_FOLDER}
WORK=${2:?usage: install_check.sh BUILD_DIR SCRATCH_FOLDER}
ID=org.gemtap.Gemtap
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$WORK" && mkdir -p "$WORK"
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "cmake --install failed"

for f in bin/gemtap share/gemtap/assets/scenes/MainMenu.json share/gemtap/assets/scenes/Game.json \
  share/applications/$ID.desktop share/metainfo/$ID.metainfo.xml \
  share/icons/hicolor/scalable/apps/$ID.svg; do
  [ -s "$PREFIX/$f" ] || fail "the install has no $f"
done
for size in 32 48 64 128 256 512; do
  png="$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png"
  [ -s "$png" ] || fail "no ${size}x${size} icon"
  # The PNG's own size, from its header.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# The installed game, started by name from an unrelated folder with nothing pointing at
# the assets, plays a scene that only the installed copy of the assets has: it can only
# have found them from its own prefix.
cp "$PREFIX/share/gemtap/assets/scenes/MainMenu.json" \
  "$PREFIX/share/gemtap/assets/scenes/InstalledOnly.json"
mkdir -p "$WORK/elsewhere"
(cd "$WORK/elsewhere" &&
  env -u GEMTAP_ASSETS PATH="$PREFIX/bin:$PATH" SDL_AUDIODRIVER=dummy \
    gemtap --headless --scene InstalledOnly --prefs "$WORK/prefs.json" \
    --screenshot "$WORK/installed.png" >"$WORK/run.log" 2>&1) ||
  fail "the installed game did not run: $(tail -3 "$WORK/run.log")"
[ -s "$WORK/installed.png" ] || fail "the installed game drew no screenshot"

if command -v desktop-file-validate >/dev/null && command -v appstreamcli >/dev/null; then
  desktop-file-validate "$PREFIX/share/applications/$ID.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml" ||
    fail "appstreamcli validate"
else
  echo "SKIP: the validators are not installed (desktop-file-utils, appstream)"
  exit 77  # ctest's SKIP_RETURN_CODE: not a pass
fi
echo "PASS: installed into a prefix, ran from it, desktop files valid"
