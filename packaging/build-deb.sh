#!/usr/bin/env bash
# The Debian source and binary packages, built by dpkg-buildpackage (debhelper, dpkg's
# flags, all hardening) in a copy of the source tree, OUTDIR/plinkora-VERSION, so the
# tree itself stays as it was. The packages land in OUTDIR. Every file's date is the
# last commit's (SOURCE_DATE_EPOCH), so two builds of one tree give the same bytes,
# wherever they are made.
#
# Usage: build-deb.sh OUTDIR [JOBS]
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: build-deb.sh OUTDIR [JOBS]}
jobs=${2:-$(nproc)}
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/plinkora-$version
rm -rf "$tree"
rm -f "$out"/plinkora_"$version"* "$out"/plinkora-dbgsym_"$version"*
mkdir -p "$tree"

# The files git knows of (new ones not yet committed too), or, outside a checkout,
# everything but build folders and packaging leftovers.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp -P --parents -t "$tree")
  : "${SOURCE_DATE_EPOCH:=$(git -C "$src" log -1 --format=%ct)}"
else
  tar -C "$src" --exclude='./build*' --exclude='./obj-*' --exclude='./debian/.debhelper' \
    --exclude='./debian/plinkora' --exclude='./debian/tmp' --exclude='*.deb' -cf - . | tar -C "$tree" -xf -
fi
# Outside a checkout, the changelog's date (dpkg-buildpackage's own choice).
: "${SOURCE_DATE_EPOCH:=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Timestamp)}"
export SOURCE_DATE_EPOCH
find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

cd "$tree"
DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc
