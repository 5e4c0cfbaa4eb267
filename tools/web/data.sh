#!/usr/bin/env bash
# Gathers the files the page preloads into DIR: assets/ (scenes, sprites, sounds) and fonts/
# (DejaVu Sans cut to the characters the game shows). DIR/stamp changes only when a file
# does, so the program is linked again only then.
#
#   tools/web/data.sh DIR
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
rm -rf "$dir/assets.new"
mkdir -p "$dir/assets.new" "$dir/fonts"
cp -r "$root/assets/scenes" "$root/assets/sprites" "$root/assets/sounds" "$dir/assets.new/"
rm -rf "$dir/assets"
mv "$dir/assets.new" "$dir/assets"
fontdir=/usr/share/fonts/truetype/dejavu
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  cp "$fontdir/$f" "$dir/fonts/$f"
done
sum=$(cd "$dir" && find assets fonts -type f | LC_ALL=C sort | xargs md5sum | md5sum)
if [ ! -f "$dir/stamp" ] || [ "$(cat "$dir/stamp")" != "$sum" ]; then
  echo "$sum" >"$dir/stamp"
fi
