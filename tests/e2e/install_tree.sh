#!/usr/bin/env bash
# `cmake --install` into a staging folder, as `make install DESTDIR=...` does: the
# tree holds the program, its sounds, the desktop entry, icons, AppStream data,
# manual and Debian docs; they validate; the game starts headless from the tree
# and finds its sounds there, or names the folder it misses, or takes --assets.
#
# Usage: install_tree.sh path/to/plinkora (in its build folder)
set -euo pipefail

source "$(dirname "$0")/install_checks.bash" "$@"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr > "$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
check_tree "$work/root/usr" "$work/root/usr/bin/plinkora"
echo "tree: $(find "$work/root" -type f | wc -l) files, all checked; the game started from it"

# Without its sound folder the game still runs, and says which folder is missing.
mv "$work/root/usr/share/plinkora" "$work/sounds"
start_headless "$work/root/usr/bin/plinkora" silent
grep -qF "the assets folder $work/root/usr/share/plinkora is missing" "$work/silent.err" ||
  { cat "$work/silent.err" >&2; fail "no message named the missing folder $work/root/usr/share/plinkora"; }
head -n 1 "$work/silent.err" | grep -q 'assets folder' && [ "$(grep -c 'assets folder' "$work/silent.err")" -eq 1 ] ||
  { cat "$work/silent.err" >&2; fail "the missing folder was not named once, first"; }

# --assets names the folder; it is used, and nothing is missing.
start_headless "$work/root/usr/bin/plinkora" given --assets "$work/sounds"
[ ! -s "$work/given.err" ] || { cat "$work/given.err" >&2; fail "the game complained with --assets given"; }

# The installed path wins over a build tree's folder beside the program.
mv "$work/sounds" "$work/root/usr/share/plinkora"
mkdir "$work/root/usr/bin/assets"
start_headless "$work/root/usr/bin/plinkora" both
[ ! -s "$work/both.err" ] || { cat "$work/both.err" >&2; fail "the game complained with both folders there"; }
echo "PASS"
