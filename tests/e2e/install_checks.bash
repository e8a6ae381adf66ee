# Checks shared by the install tests (sourced with the test's arguments, not a test
# of its own): an install tree holds every file a Linux desktop needs, they
# validate, and the game starts headless from the tree with its own sounds.

game=${1:?usage: $(basename "$0") path/to/plinkora (in its build folder)}
build=$(cd "$(dirname "$game")" && pwd)
built_assets=$build/assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The width and height of a PNG, and its colour type (6: RGBA).
png_header() {
  local b=($(od -An -tu1 -j 16 -N 10 -v "$1"))
  echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))x$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] )) ${b[9]}"
}

need_tool() {
  command -v "$1" >/dev/null 2>&1 || fail "$1 is missing (scripts/install-deps.sh installs $2)"
}

# check_tree ROOT PROGRAM [ASSETS]: ROOT is the tree's /usr, PROGRAM the game in it,
# ASSETS its sounds (ROOT/share/plinkora unless given).
check_tree() {
  local usr=$1 program=$2 share=$1/share
  local assets=${3:-$share/plinkora}
  local version
  [ -x "$program" ] || fail "no program at $program"
  version=$("$program" --version | awk '{print $2}')
  [ -n "$version" ] || fail "the installed program gives no version"

  # The generated sounds, every one of them.
  [ -d "$assets" ] || fail "no sound folder at $assets"
  (cd "$built_assets" && find . -type f ! -name '.*' | sort) > "$work/assets.built"
  (cd "$assets" && find . -type f | sort) > "$work/assets.installed"
  diff -u "$work/assets.built" "$work/assets.installed" >&2 || fail "the installed sounds differ from the built ones"
  [ "$(wc -l < "$work/assets.installed")" -gt 0 ] || fail "no sounds were installed"

  # The icons: one per size, of that size, with a transparent background.
  for size in 48 64 128 256 512; do
    local icon=$share/icons/hicolor/${size}x${size}/apps/plinkora.png
    [ -f "$icon" ] || fail "no $size px icon at $icon"
    [ "$(png_header "$icon")" = "${size}x${size} 6" ] || fail "$icon is $(png_header "$icon"), not ${size}x${size} RGBA"
  done

  # The desktop entry and the store data validate, and point at each other, the
  # icon and the program.
  local desktop=$share/applications/plinkora.desktop
  local metainfo=$share/metainfo/org.plinkora.plinkora.metainfo.xml
  [ -f "$desktop" ] || fail "no desktop entry at $desktop"
  [ -f "$metainfo" ] || fail "no AppStream data at $metainfo"
  need_tool desktop-file-validate desktop-file-utils
  need_tool appstreamcli appstream
  desktop-file-validate "$desktop" > "$work/desktop.log" 2>&1 && [ ! -s "$work/desktop.log" ] ||
    { cat "$work/desktop.log" >&2; fail "the desktop entry does not validate"; }
  appstreamcli validate --no-net --pedantic "$metainfo" > "$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "the AppStream data does not validate"; }
  grep -qx 'Icon=plinkora' "$desktop" || fail "the desktop entry names another icon"
  grep -qx "Exec=$(basename "$program")" "$desktop" || fail "the desktop entry starts another program"
  grep -q '^Categories=Game;LogicGame;$' "$desktop" || fail "the desktop entry is not in Game;LogicGame"
  grep -q '<launchable type="desktop-id">plinkora.desktop</launchable>' "$metainfo" ||
    fail "the AppStream data does not launch the installed desktop entry"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream data has no release $version"

  # The manual: it reads without a warning, is of this version and describes
  # every option the program takes.
  local man=$share/man/man6/plinkora.6.gz
  [ -f "$man" ] || fail "no manual at $man"
  need_tool groff groff-base
  zcat "$man" > "$work/plinkora.6"
  local warnings
  warnings=$(groff -man -ww -z -Tutf8 "$work/plinkora.6" 2>&1)
  [ -z "$warnings" ] || fail "the manual has warnings: $warnings"
  grep -q "^\.TH PLINKORA 6 .*\"Plinkora $version\"" "$work/plinkora.6" || fail "the manual is not of version $version"
  sed 's/\\-/-/g' "$work/plinkora.6" > "$work/plinkora.6.text"
  local missing=()
  for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$work/plinkora.6.text" || missing+=("$option")
  done
  [ ${#missing[@]} -eq 0 ] || fail "the manual leaves out ${missing[*]}"
  for doc in copyright changelog.gz; do
    [ -f "$share/doc/plinkora/$doc" ] || fail "no $doc in $share/doc/plinkora"
  done

  # The game from the tree: headless, it finds its sounds beside itself and
  # draws its picture.
  start_headless "$program" tree
  if grep -q 'assets folder' "$work/tree.err"; then
    sed 's/^/  game: /' "$work/tree.err" >&2
    fail "the installed game did not find its sounds in $assets"
  fi
}

# start_headless PROGRAM NAME [OPTIONS...]: 30 frames headless; the picture at exit
# has the screen's size. Standard error goes to $work/NAME.err.
start_headless() {
  local program=$1 name=$2
  shift 2
  mkdir -p "$work/$name"
  if ! (cd "$work/$name" && env -u DISPLAY ALSOFT_DRIVERS=null timeout 60 "$program" --headless --frames 30 \
      --seed 5 --data-dir "$work/$name/data" --screenshot "$work/$name/shot.png" "$@" 2> "$work/$name.err"); then
    sed 's/^/  game: /' "$work/$name.err" >&2
    fail "the game from $program did not start and end headless"
  fi
  [ "$(png_header "$work/$name/shot.png")" = "540x960 6" ] ||
    fail "the picture of the headless run is $(png_header "$work/$name/shot.png")"
}
