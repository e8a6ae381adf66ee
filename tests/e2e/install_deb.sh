#!/usr/bin/env bash
# The Debian packages as `make package` builds them (packaging/build-deb.sh:
# dpkg-buildpackage with debhelper, in a copy of the tree), twice, in two folders
# of different names and depths:
# - the two builds give byte-identical .deb files and source packages;
# - the control data name the game, its version, section and the libraries it needs;
# - the licence is MIT in the Debian copyright and the AppStream data;
# - the sounds are Ogg Vorbis in /usr/share/games/plinkora, the package under 3 MB
#   installed;
# - the program was built with dpkg's flags (no -O3 of CMake's) and every hardening
#   option, and is stripped as dh_strip strips;
# - extracted with dpkg-deb -x its tree holds every installed file, which validate,
#   and the game starts headless from it and finds its sounds;
# - lintian finds no error and no warning in the source or the binary packages.
#
# Usage: install_deb.sh path/to/plinkora (in its build folder)
set -euo pipefail

source "$(dirname "$0")/install_checks.bash" "$@"
src=$(cd "$(dirname "$0")/../.." && pwd)

need_tool dpkg-buildpackage dpkg-dev
need_tool dh debhelper
need_tool hardening-check devscripts
need_tool lintian lintian
need_tool file file

# The two builds side by side: each is most of the test's time.
jobs=$(nproc)
bash "$src/packaging/build-deb.sh" "$work/one" "$jobs" > "$work/one.log" 2>&1 & first=$!
bash "$src/packaging/build-deb.sh" "$work/two/another/place" "$jobs" > "$work/two.log" 2>&1 & second=$!
for build in "$first one" "$second two"; do
  set -- $build
  wait "$1" || { tail -n 60 "$work/$2.log" >&2; fail "dpkg-buildpackage failed in the $2 folder"; }
done
one=$work/one two=$work/two/another/place
version=$("$game" --version | awk '{print $2}')
arch=$(dpkg --print-architecture)
deb=$one/plinkora_${version}_${arch}.deb
[ -f "$deb" ] || fail "no plinkora_${version}_${arch}.deb: $(ls "$one")"
for f in "plinkora_${version}.dsc" "plinkora_${version}.tar.xz" "plinkora_${version}_${arch}.changes"; do
  [ -f "$one/$f" ] || fail "no $f in the source package: $(ls "$one")"
done

# Reproducible: the same bytes from both folders.
made=0
for f in "$one"/*.deb "$one"/*.dsc "$one"/*.tar.xz; do
  cmp -s "$f" "$two/$(basename "$f")" || fail "$(basename "$f") differs between the two builds"
  made=$((made + 1))
done
echo "reproducible: $made files byte-identical from two folders ($(cd "$one" && ls *.deb *.dsc *.tar.xz | tr '\n' ' '))"

# The control data.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = plinkora ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version $(field Version) is not the game's $version"
[ "$(field Section)" = games ] || fail "the package is in section $(field Section)"
depends=$(field Depends)
for lib in libc6 libsdl2-2.0-0 libopenal1 libbox2d2 libsqlite3-0 libvorbisfile3 fonts-dejavu-core; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "the package does not depend on $lib: $depends"
done
[ -n "$(field Description | sed -n 2p)" ] || fail "the package has no long description"
! dpkg-deb -f "$deb" Maintainer Homepage | grep -q '\.example' || fail "the package points at a made-up host"

# Its own tree, as apt would lay it out: the program and its data where Debian keeps games.
x=$work/x
dpkg-deb -x "$deb" "$x"
[ ! -e "$x/usr/bin" ] || fail "the package still has /usr/bin: $(ls "$x/usr/bin")"
[ ! -e "$x/usr/share/plinkora" ] || fail "the data is in /usr/share/plinkora, not /usr/share/games/plinkora"
program=$x/usr/games/plinkora
check_tree "$x/usr" "$program" "$x/usr/share/games/plinkora"

# The licence.
copyright=$x/usr/share/doc/plinkora/copyright
metainfo=$x/usr/share/metainfo/org.plinkora.plinkora.metainfo.xml
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
awk '/^Files: \*$/ { files = 1; next } files && /^License:/ { print $2; exit }' "$copyright" | grep -qx Expat ||
  fail "the copyright file does not license the files under Expat (MIT)"
grep -qi 'all rights reserved\|proprietary' "$copyright" && fail "the copyright file still reserves the rights"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the AppStream data's project licence is not MIT"
grep -qE '<metadata_license>(FSFAP|CC0-1.0)</metadata_license>' "$metainfo" || fail "the AppStream data's metadata licence is not FSFAP or CC0-1.0"
grep -q '^MIT License$' "$src/LICENSE" || fail "the source has no MIT LICENSE file"
! grep -q 'https\?://[^<]*\.example' "$metainfo" || fail "the AppStream data points at a made-up host"

# The sounds: Ogg Vorbis, and the package small.
sounds=$x/usr/share/games/plinkora/Sound
for f in $(find "$sounds" -type f); do
  file -b "$f" | grep -q '^Ogg data, Vorbis audio' || fail "$(basename "$f") is not Ogg Vorbis: $(file -b "$f")"
done
music_kb=$(du -sk --apparent-size "$sounds/Music" | cut -f1)
installed_kb=$(field Installed-Size)
[ "$installed_kb" -lt 2930 ] || fail "the package takes $installed_kb KiB installed, 3 MB or more"
echo "size: $installed_kb KiB installed, of which $music_kb KiB music and $(du -sk --apparent-size "$sounds/Effects" | cut -f1) KiB effects; the .deb $(($(stat -c %s "$deb") / 1024)) KiB"

# The flags: dpkg's, with every hardening option, and nothing of CMake's build types.
grep -q -- '-fstack-protector-strong' "$work/one.log" || fail "the compiler was not given dpkg's hardening flags"
grep -E '(^|\s)/usr/bin/c\+\+ .* -c .*/app/main\.cpp' "$work/one.log" | grep -q -- ' -O2 ' ||
  fail "the game was not compiled with dpkg's -O2"
if grep -E '/usr/bin/c\+\+ .* -c ' "$work/one.log" | grep -q -- '-O3'; then fail "a build type of CMake's added -O3"; fi
# Control-flow protection is marked on a program only when every object linked into it
# has it, and the C library's start files of Debian 12 do not: there the check can be
# met by no program, so it asks that the game's own code was compiled for it instead.
grep -E '/usr/bin/c\+\+ .* -c ' "$work/one.log" | grep -v -- '-fcf-protection' | grep -q . &&
  [ "$arch" = amd64 ] && fail "some of the game was compiled without -fcf-protection"
echo 'int main() { return 0; }' > "$work/cet.cpp"
skip_cf=()
if c++ -fcf-protection "$work/cet.cpp" -o "$work/cet" 2>/dev/null && ! readelf -n "$work/cet" | grep -q 'x86 feature: IBT, SHSTK'; then
  skip_cf=(--nocfprotection)
  echo "note: this toolchain's start files carry no control-flow protection, so no program is marked with it; the game's code is compiled with -fcf-protection"
fi
hardening-check "${skip_cf[@]}" "$program" > "$work/hardening.log" 2>&1 || { cat "$work/hardening.log" >&2; fail "hardening-check finds a protection missing"; }
grep -q 'Immediate binding: yes' "$work/hardening.log" || fail "the program is not linked with -z now"
echo "hardening: $(tail -n +2 "$work/hardening.log" | sed 's/^ *//; s/:.*yes.*/: yes/' | paste -sd ';' | sed 's/;/; /g')"
file "$program" | grep -q ', stripped' || fail "the packaged program is not stripped"
readelf -S "$program" | grep -qE '\.(comment|symtab)\b' && fail "the packaged program keeps its .comment or .symtab section"
[ -f "$one/plinkora-dbgsym_${version}_${arch}.deb" ] || fail "no debug symbols package was made"

echo "package: $(basename "$deb"), $(dpkg-deb -c "$deb" | grep -vc '/$') files, all checked; the game started from it"

# Lintian on the source package, the .deb and the debug symbols, through the .changes.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$one/plinkora_${version}_${arch}.changes" > "$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
echo "lintian: $(grep -c '^E:' "$work/lintian.log") errors, $(grep -c '^W:' "$work/lintian.log") warnings, $(grep -c '^I:' "$work/lintian.log") notes on the source and binary packages"
grep -E '^(E|W|I):' "$work/lintian.log" || true
echo "PASS"
