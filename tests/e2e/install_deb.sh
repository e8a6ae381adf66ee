#!/usr/bin/env bash
# The Debian package: CPack builds it from the build folder as `make package`
# does; its control data name the game, its version, section and the libraries it
# needs; extracted with dpkg-deb -x its tree holds every installed file, which
# validate, and the game starts headless from it; lintian finds no error.
#
# Usage: install_deb.sh path/to/plinkora (in its build folder)
set -euo pipefail

source "$(dirname "$0")/install_checks.bash" "$@"

need_tool dpkg-deb dpkg
need_tool dpkg-shlibdeps dpkg-dev
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/pkg/plinkora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single plinkora_*.deb: ${debs[*]}"
deb=${debs[0]}
version=$("$game" --version | awk '{print $2}')
[ "$(basename "$deb")" = "plinkora_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named $(basename "$deb")"

# The control data.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = plinkora ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version $(field Version) is not the game's $version"
[ "$(field Section)" = games ] || fail "the package is in section $(field Section)"
depends=$(field Depends)
for lib in libc6 libsdl2-2.0-0 libopenal1 libbox2d2 libsqlite3-0 fonts-dejavu-core; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "the package does not depend on $lib: $depends"
done
[ -n "$(field Description | sed -n 2p)" ] || fail "the package has no long description"

# Its own tree, as apt would lay it out: the program where Debian keeps games.
dpkg-deb -x "$deb" "$work/x"
[ ! -e "$work/x/usr/bin" ] || fail "the package still has /usr/bin: $(ls "$work/x/usr/bin")"
check_tree "$work/x/usr" "$work/x/usr/games/plinkora"
if file "$work/x/usr/games/plinkora" 2>/dev/null | grep -q 'not stripped'; then fail "the packaged program is not stripped"; fi
echo "package: $(basename "$deb"), $(dpkg-deb -c "$deb" | grep -vc '/$') files, all checked; the game started from it"

if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
  echo "lintian: $(grep -c '^E:' "$work/lintian.log") errors, $(grep -c '^W:' "$work/lintian.log") warnings"
  grep -E '^(E|W):' "$work/lintian.log" || true
else
  echo "SKIP lintian: it is not installed (scripts/install-deps.sh installs it), so the package was not checked for policy errors"
fi
echo "PASS"
