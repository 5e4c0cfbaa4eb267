#!/usr/bin/env bash
# Gathers the files the page preloads into DIR, made small for a phone's download:
#   assets/  the scenes and sprites as they are, the sound clips as IMA ADPCM WAV files
#            (a quarter of the size, under the same names)
#   fonts/   DejaVu Sans and Sans Bold cut to printable ASCII and the scenes' characters
# A file is made again only when its source changed; DIR/stamp changes only when a file
# does, so the program is linked again only then.
#
#   tools/web/data.sh DIR
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
out=$dir/assets
mkdir -p "$out/scenes" "$dir/fonts"

# Scenes and sprites: copies.
rm -rf "$out/sprites"
cp -r "$root/assets/sprites" "$out/sprites"
rm -f "$out/scenes/"*
cp "$root/assets/scenes/"*.json "$out/scenes/"

# Sound: 4-bit IMA ADPCM (sox), which SDL's own WAV loader decodes, so the page needs no
# decoder library. No dither (-D): sox's is random, and the same clip must give the same
# bytes from build to build.
(cd "$root/assets" && find sounds -name '*.wav') | while read -r wav; do
  small=$out/$wav
  if [ ! -f "$small" ] || [ "$root/assets/$wav" -nt "$small" ]; then
    mkdir -p "$(dirname "$small")"
    sox -D "$root/assets/$wav" -e ima-adpcm "$small.tmp.wav"
    mv "$small.tmp.wav" "$small"
  fi
done
# Clips whose source is gone go too, and the OGG clips of earlier builds.
if [ -d "$out/sounds" ]; then
  (cd "$out" && find sounds -name '*.wav') | while read -r wav; do
    [ -f "$root/assets/$wav" ] || rm -f "$out/$wav"
  done
  find "$out/sounds" -name '*.ogg' -delete
fi

# Fonts: only the characters the game can show. Debian's fontTools module runs on Debian's
# own python3 (another python3 on PATH may lack it).
cat "$root/assets/scenes/"*.json >"$dir/characters.new"
fontdir=/usr/share/fonts/truetype/dejavu
for f in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  if [ ! -f "$dir/fonts/$f" ] || [ "$fontdir/$f" -nt "$dir/fonts/$f" ] ||
    ! cmp -s "$dir/characters.new" "$dir/characters.txt"; then
    /usr/bin/python3 -m fontTools.subset "$fontdir/$f" --unicodes=U+0020-007E \
      --text-file="$dir/characters.new" --output-file="$dir/fonts/$f.tmp" 2>/dev/null
    mv "$dir/fonts/$f.tmp" "$dir/fonts/$f"
  fi
done
mv "$dir/characters.new" "$dir/characters.txt"

sum=$(cd "$dir" && find assets fonts -type f | LC_ALL=C sort |
  xargs md5sum | md5sum)
if [ ! -f "$dir/stamp" ] || [ "$(cat "$dir/stamp")" != "$sum" ]; then
  echo "$sum" >"$dir/stamp"
fi
