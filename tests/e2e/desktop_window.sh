#!/usr/bin/env bash
# The window by the desktop's conventions, under Xvfb with real key events
# (xdotool). With a window manager (openbox): the first window takes nine tenths
# of the desktop's height at 9:16, is moved and resized, and the next run opens it
# so; Alt+Enter goes fullscreen, which the next run keeps and --window undoes; F12
# writes a picture into the pictures folder; a landscape fullscreen stage is
# drawn with the field in the middle. Without a window manager: F11 covers the
# whole screen with the game, and F11 again brings the window back. Set
# PLK_PICTURES to a folder to keep the pictures.
#
# Usage: desktop_window.sh path/to/plinkora
set -euo pipefail

game=$(realpath "${1:?usage: desktop_window.sh path/to/plinkora}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
  exit 1
}
command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is missing"
command -v xdotool >/dev/null 2>&1 || fail "xdotool is missing"
command -v openbox >/dev/null 2>&1 || fail "openbox is missing (scripts/install-deps.sh installs it)"
export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=x11 XDG_PICTURES_DIR="$work/pictures"

# The helpers both X sessions use.
cat > "$work/common.sh" <<'COMMON'
# Each session has its own data folder and its own word on failure.
why() { echo "$*" > "$work/$session.why"; exit 1; }
# Starts the game with the given options in the background; its window id in $wid.
open_game() {
  local log=$1; shift
  "$game" --attract-after 0 --data-dir "$work/$session-data" "$@" >"$work/$log.log" 2>&1 &
  pid=$!
  wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name '^Plinkora$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || why "the game ended before its window opened ($log)"
    sleep 0.1
  done
  [ -n "$wid" ] || why "no window titled Plinkora appeared ($log)"
  sleep 1.5
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; echo "$X $Y $WIDTH $HEIGHT"; }
# Escape in the main menu quits; the game must be gone within 5 s.
quit_game() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key --clearmodifiers Escape
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && why "still running 5 s after Escape"
  wait "$pid" || why "the game ended with code $?"
}
key() {
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
  sleep 1
}
COMMON

cat > "$work/managed.sh" <<'INSIDE'
set -euo pipefail
game=$1 work=$2 session=managed
source "$work/common.sh"
touch "$work/managed.up"
openbox >"$work/openbox.log" 2>&1 &
sleep 1

open_game first
geometry > "$work/first_geometry"
xdotool windowsize --sync "$wid" 600 900 2>/dev/null || xdotool windowsize "$wid" 600 900
xdotool windowmove --sync "$wid" 150 60 2>/dev/null || xdotool windowmove "$wid" 150 60
sleep 1.5
geometry > "$work/left_geometry"
key F12
quit_game

open_game second
geometry > "$work/second_geometry"
key alt+Return
geometry > "$work/fullscreen_geometry"
quit_game

# Kept fullscreen: a quick game plays itself, and the picture is taken in play.
open_game third --autoplay --quick --frames 420 --screenshot "$work/landscape.png"
geometry > "$work/third_geometry"
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || why "the autoplayed quick game ended with code $?"

open_game fourth --window
geometry > "$work/fourth_geometry"
quit_game
INSIDE

cat > "$work/bare.sh" <<'INSIDE'
set -euo pipefail
game=$1 work=$2 session=bare
source "$work/common.sh"
open_game bare --size 540x960 --screenshot "$work/bare_exit.png"
geometry > "$work/bare_before"
key F11
geometry > "$work/bare_full"
cp "$work/fb/Xvfb_screen0" "$work/bare_full.xwd"
key F11
geometry > "$work/bare_after"
quit_game
INSIDE

# The two sessions at once, each on an X server of its own; the second starts once
# the first has its server, so that the two do not pick the same display number.
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/managed.sh" "$game" "$work" & managed=$!
for _ in $(seq 1 100); do [ -e "$work/managed.up" ] || ! kill -0 "$managed" 2>/dev/null && break; sleep 0.1; done
mkdir -p "$work/fb"
xvfb-run -a -s "-screen 0 1280x1024x24 -br -fbdir $work/fb" bash "$work/bare.sh" "$game" "$work" & bare=$!
wait "$managed" || fail "with a window manager: $(cat "$work/managed.why" 2>/dev/null || echo 'the X session failed')"
wait "$bare" || fail "without a window manager: $(cat "$work/bare.why" 2>/dev/null || echo 'the X session failed')"

read -r _ _ w h < "$work/first_geometry"
echo "first window: ${w}x${h} on a 1280x1024 desktop"
[ "$h" -ge 900 ] && [ "$h" -le 922 ] || fail "the first window is $h high, not nine tenths of 1024"
[ $((w - h * 9 / 16)) -ge -2 ] && [ $((w - h * 9 / 16)) -le 2 ] || fail "the first window ${w}x${h} is not 9:16"

read -r lx ly lw lh < "$work/left_geometry"
read -r sx sy sw sh < "$work/second_geometry"
echo "left at ${lw}x${lh}+${lx}+${ly}, opened again at ${sw}x${sh}+${sx}+${sy}"
[ "$sw" = "$lw" ] && [ "$sh" = "$lh" ] || fail "the size was not kept: left ${lw}x${lh}, opened ${sw}x${sh}"
[ $(( (sx - lx) * (sx - lx) + (sy - ly) * (sy - ly) )) -le 8 ] ||
  fail "the place was not kept: left at +$lx+$ly, opened at +$sx+$sy"

read -r _ _ fw fh < "$work/fullscreen_geometry"
echo "Alt+Enter: ${fw}x${fh}"
[ "$fw" = 1280 ] && [ "$fh" = 1024 ] || fail "Alt+Enter did not go fullscreen (${fw}x${fh})"
read -r _ _ tw th < "$work/third_geometry"
[ "$tw" = 1280 ] && [ "$th" = 1024 ] || fail "fullscreen was not kept for the next run (${tw}x${th})"
read -r _ _ ww wh < "$work/fourth_geometry"
[ "$ww" = "$lw" ] && [ "$wh" = "$lh" ] || fail "--window did not open the window as it was (${ww}x${wh})"

shots=("$work"/pictures/plinkora-*.png)
[ -s "${shots[0]}" ] || fail "F12 wrote no picture into the pictures folder"
grep -q "plinkora: screenshot saved to ${shots[0]}" "$work/first.log" || fail "F12 did not say where the picture went"
echo "F12: $(basename "${shots[0]}")"

[ -s "$work/landscape.png" ] || fail "no picture of the landscape stage"
png=($(od -An -tu1 -j 16 -N 8 -v "$work/landscape.png"))
[ $(( (png[0] << 24) | (png[1] << 16) | (png[2] << 8) | png[3] )) = 1280 ] || fail "the landscape stage is not 1280 wide"

read -r _ _ bw bh < "$work/bare_before"
read -r bfx bfy bfw bfh < "$work/bare_full"
read -r _ _ baw bah < "$work/bare_after"
echo "without a window manager: ${bw}x${bh}, F11 ${bfw}x${bfh}+${bfx}+${bfy}, F11 again ${baw}x${bah}"
[ "$bfw" = 1280 ] && [ "$bfh" = 1024 ] && [ "$bfx" = 0 ] && [ "$bfy" = 0 ] ||
  fail "F11 without a window manager did not cover the screen"
[ "$baw" = "$bw" ] && [ "$bah" = "$bh" ] || fail "F11 again did not bring the window back (${baw}x${bah})"
# What the screen showed in fullscreen: the game's backdrop in all four corners,
# not the black of an undrawn screen (Xvfb's -br).
xwd="$work/bare_full.xwd"
header=($(od -An -tu1 -N 100 -v "$xwd"))
be32() { local i=$(($1 * 4)); echo $(( (header[i] << 24) | (header[i+1] << 16) | (header[i+2] << 8) | header[i+3] )); }
start=$(( $(be32 0) + $(be32 19) * 12 )) width=$(be32 4) height=$(be32 5) bpl=$(be32 12)
corners=0
for at in "2 2" "$((width - 3)) 2" "2 $((height - 3))" "$((width - 3)) $((height - 3))"; do
  read -r x y <<<"$at"
  rgb=$(od -An -tx1 -j $((start + y * bpl + x * 4)) -N 3 -v "$xwd" | tr -d ' ')
  [ "$rgb" != 000000 ] && corners=$((corners + 1))
done
[ "$corners" = 4 ] || fail "in fullscreen without a window manager only $corners of 4 screen corners are drawn"
png=($(od -An -tu1 -j 16 -N 8 -v "$work/bare_exit.png"))
ew=$(( (png[0] << 24) | (png[1] << 16) | (png[2] << 8) | png[3] )); eh=$(( (png[4] << 24) | (png[5] << 16) | (png[6] << 8) | png[7] ))
[ "$ew" = "$bw" ] && [ "$eh" = "$bh" ] || fail "back in the window the game draws ${ew}x${eh} in a ${bw}x${bh} window"

if [ -n "${PLK_PICTURES:-}" ]; then
  mkdir -p "$PLK_PICTURES"
  cp "$work/landscape.png" "$PLK_PICTURES/landscape-fullscreen.png"
fi
echo "PASS"
