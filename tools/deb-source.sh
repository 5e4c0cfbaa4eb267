#!/usr/bin/env bash
# Fetches and unpacks Debian source packages through a private apt configuration, so that
# libraries can be built for another processor from the same sources as the system's own.
#
#   tools/deb-source.sh DEST PACKAGE...
#
# The private configuration (under DEST/apt) lists the system's Debian archives with
# Types: deb-src; the system's own lists and caches are left alone. Each PACKAGE is a source
# package name; when a binary package built from it is installed, that very version is fetched.
# A package already unpacked under DEST is not fetched again. Prints each unpacked folder.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 DEST PACKAGE..." >&2; exit 2; }
dest=$(mkdir -p "$1" && cd "$1" && pwd)
shift
apt_dir="$dest/apt"

apt_private() {
  apt-get -q -o Dir::Etc::SourceList="$apt_dir/sources.list" \
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
    -o APT::Sandbox::User=root "$@"
}

# The version of a source package that an installed binary package came from, if any.
installed_version() {
  dpkg-query -W -f='${db:Status-Abbrev} ${source:Package} ${source:Version}\n' 2>/dev/null |
    awk -v src="$1" '$1 == "ii" && $2 == src { print $3; exit }'
}

fetched=false
for pkg in "$@"; do
  found=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n 1)
  if [ -n "$found" ]; then
    echo "$found"
    continue
  fi
  if ! $fetched; then
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list"
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
    fi
    apt_private update -qq >&2
    fetched=true
  fi
  version=$(installed_version "$pkg")
  (cd "$dest" && apt_private source -qq --only-source "$pkg${version:+=$version}" >&2) || {
    echo "deb-source: could not fetch the Debian source package '$pkg'" >&2
    exit 1
  }
  find "$dest" -mindepth 1 -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -n 1
done
