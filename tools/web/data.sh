#!/usr/bin/env bash
# Gathers the files the page preloads into DIR, made small for a phone's download:
#   assets/  the scenes and sprites as they are, the sound clips as OGG (the scenes name
#            the .ogg clips in place of the .wav ones)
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

# Scenes and sprites: copies, with the clips' new names.
rm -rf "$out/sprites"
cp -r "$root/assets/sprites" "$out/sprites"
rm -f "$out/scenes/"*
for f in "$root/assets/scenes/"*.json; do
  sed 's/\.wav"/.ogg"/g' "$f" >"$out/scenes/$(basename "$f")"
done

# Sound: Vorbis at quality 3 (about 80 kb/s for these mono clips), which SDL_mixer's own
# stb_vorbis decodes; a fixed stream serial keeps the files the same from build to build.
(cd "$root/assets" && find sounds -name '*.wav') | while read -r wav; do
  ogg=$out/${wav%.wav}.ogg
  if [ ! -f "$ogg" ] || [ "$root/assets/$wav" -nt "$ogg" ]; then
    mkdir -p "$(dirname "$ogg")"
    oggenc -Q -q 3 --serial 1 -o "$ogg.tmp" "$root/assets/$wav"
    mv "$ogg.tmp" "$ogg"
  fi
done
# Clips whose WAV is gone go too.
if [ -d "$out/sounds" ]; then
  (cd "$out" && find sounds -name '*.ogg') | while read -r ogg; do
    [ -f "$root/assets/${ogg%.ogg}.wav" ] || rm -f "$out/$ogg"
  done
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
