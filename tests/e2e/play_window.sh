#!/usr/bin/env bash
# The first stage played in a real window under Xvfb with real input events
# (xdotool): New Game, the welcome's OK, a shake from the S key, pause and
# continue, then every gem clicked until the stage ends. The driver only watches
# and takes the pictures: the field with the HUD while gems lie in it, and the
# stage-2 message. Set PLK_PICTURES to a folder to keep the pictures.
#
# Usage: play_window.sh path/to/plinkora
set -euo pipefail

source "$(dirname "$0")/play_session.bash"
window_script "${1:-}" xdotool jq

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 work=$2
source "$3/play_session.bash"
window_session
start_game --seed 7 --lang en --data-dir "$work/data"
find_window
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "$WIDTH $HEIGHT" > "$work/size"

# A real click at a screen point of the game (pixels from the bottom-left): the
# button goes down and up over frames, as a finger's would.
click_at() {
  local x y
  x=$(jq -n "$1 * $WIDTH / 540 | floor")
  y=$(jq -n "$HEIGHT - $2 * $HEIGHT / 960 | floor")
  xdotool mousemove --window "$wid" "$x" "$y"
  ask '{"cmd": "frames", "n": 2}'
  xdotool mousedown 1
  ask '{"cmd": "frames", "n": 3}'
  xdotool mouseup 1
  ask '{"cmd": "frames", "n": 3}'
}
click_on() {
  ask "{\"cmd\": \"object\", \"name\": \"$1\"}"
  read -r x y <<<"$(get '"\(.screen[0]) \(.screen[1])"')"
  click_at "$x" "$y"
}

ask '{"cmd": "frames", "n": 60}'
click_on "button new game"
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
[ "$(get .globals.messagebox_active)" = true ] || why "New Game showed no welcome"
click_on "button messagebox ok"
ask '{"cmd": "frames", "n": 150}'
ask '{"cmd": "state"}'
[ "$(get .globals.pause)" = false ] || why "the welcome's OK did not start play"
echo "$(get '.gems | length')" > "$work/gems_before"
ask "{\"cmd\": \"screenshot\", \"path\": \"$work/field.png\"}"
for label in "score label" "stage label" "playing time label"; do
  ask "{\"cmd\": \"object\", \"name\": \"$label\"}"
  get .text >> "$work/hud"
done

# The desktop's shake: the S key stirs the pile and holds the screen's orientation.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool keydown s
ask '{"cmd": "frames", "n": 2}'
xdotool keyup s
ask '{"cmd": "frames", "n": 2}'
ask '{"cmd": "state"}'
get .screen.auto_rotation > "$work/shaken"

# Pause and go on, with the mouse on the HUD's control and the window's.
click_on "button pause"
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
get .globals.pause > "$work/paused"
click_on "button continue"
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
get .globals.pause >> "$work/paused"

tap_until_stage_ends click_at 1
echo "$taps" > "$work/clicks"
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
echo "$(get .globals.current_stage) $(get .globals.messagebox_active) $(get .globals.current_score)" > "$work/end"
ask "{\"cmd\": \"screenshot\", \"path\": \"$work/stage2.png\"}"
quit_game
INSIDE

in_xvfb 1280x1024x24 "$game" "$work" "$(cd "$(dirname "$0")" && pwd)"

if [ -n "${PLK_PICTURES:-}" ]; then
  mkdir -p "$PLK_PICTURES"
  cp "$work/field.png" "$work/stage2.png" "$PLK_PICTURES/"
fi

# The HUD as the player saw it while the gems lay in the field.
mapfile -t hud < "$work/hud"
[ "${hud[0]}" = "Score: 0" ] || fail "the score line reads '${hud[0]}'"
[ "${hud[1]}" = "Stage: 1" ] || fail "the stage line reads '${hud[1]}'"
[[ ${hud[2]} =~ ^00:0[0-9]$ ]] || fail "the play clock reads '${hud[2]}'"
[ "$(cat "$work/gems_before")" -gt 0 ] || fail "no gems in the field for the picture"
[ "$(tr '\n' ' ' < "$work/paused")" = "true false " ] || fail "pause and continue gave $(tr '\n' ' ' < "$work/paused")"
[ "$(cat "$work/shaken")" = false ] || fail "the S key took no shake: the orientation still rotates"

# Pictures of the window's size, and not blank: a PNG of one colour packs small.
read -r width height < "$work/size"
for png in field stage2; do
  dims=($(od -An -tu1 -j 16 -N 8 -v "$work/$png.png"))
  w=$(( (dims[0] << 24) | (dims[1] << 16) | (dims[2] << 8) | dims[3] ))
  h=$(( (dims[4] << 24) | (dims[5] << 16) | (dims[6] << 8) | dims[7] ))
  [ "$w" = "$width" ] && [ "$h" = "$height" ] || fail "$png.png is ${w}x${h}, the window ${width}x${height}"
  [ "$(stat -c %s "$work/$png.png")" -gt 20000 ] || fail "$png.png looks blank"
done

read -r stage message score < "$work/end"
[ "$stage" = 2 ] && [ "$message" = true ] || fail "after $(cat "$work/clicks") clicks: stage $stage, message $message"
[ "$score" -gt 0 ] || fail "the clicks scored nothing"
echo "stage 1 cleared in a window with $(cat "$work/clicks") mouse clicks, $score points"
echo "PASS"
