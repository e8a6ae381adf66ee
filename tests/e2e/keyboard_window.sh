#!/usr/bin/env bash
# Stage 1 played in a real window under Xvfb with the keyboard alone (xdotool):
# the arrow keys steer the drawn cursor onto a gem and Space taps it, until
# stage 2's message shows. Tab and Return start the stage from the menu; the
# driver only steps frames and watches: where the gems are, and where the drawn
# cursor is.
#
# Usage: keyboard_window.sh path/to/plinkora
set -euo pipefail

source "$(dirname "$0")/play_session.bash"
window_script "${1:-}" xdotool jq

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 work=$2
source "$3/play_session.bash"
window_session
start_game --seed 7 --lang en --size 540x960 --data-dir "$work/data"
find_window
xdotool windowfocus --sync "$wid" 2>/dev/null || true

ask '{"cmd": "frames", "n": 60}'
# The menu by keys alone: the first key shows the focus on New Game, Return presses
# it; the welcome message's focus is on its OK.
key() { xdotool keydown "$1"; ask '{"cmd": "frames", "n": 3}'; xdotool keyup "$1"; ask '{"cmd": "frames", "n": 3}'; }
key Tab
ask '{"cmd": "frames", "n": 5}'
key Return
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
[ "$(get .globals.messagebox_active)" = true ] || why "Return on the menu's focus did not bring the welcome message"
key Return
ask '{"cmd": "frames", "n": 150}'
ask '{"cmd": "state"}'
[ "$(get .globals.messagebox_active)" = false ] && [ "$(get .globals.pause)" = false ] ||
  why "Return on the welcome message did not start the stage"

# The drawn cursor's place on screen (pixels from the bottom-left).
cursor() { ask '{"cmd": "object", "name": "cursor"}'; get '"\(.screen[0] | floor) \(.screen[1] | floor)"'; }
held=()
hold() {  # hold exactly the keys given
  local k
  for k in "${held[@]}"; do [[ " $* " == *" $k "* ]] || xdotool keyup "$k"; done
  for k in "$@"; do [[ " ${held[*]} " == *" $k "* ]] || xdotool keydown "$k"; done
  held=("$@")
}
# Steers onto screen point x y with the arrow keys; false when it takes too long.
steer() {
  local tx=$1 ty=$2 cx cy keys
  for _ in $(seq 1 150); do
    read -r cx cy <<<"$(cursor)"
    keys=()
    [ $((tx - cx)) -gt 8 ] && keys+=(Right)
    [ $((cx - tx)) -gt 8 ] && keys+=(Left)
    [ $((ty - cy)) -gt 8 ] && keys+=(Up)
    [ $((cy - ty)) -gt 8 ] && keys+=(Down)
    hold "${keys[@]}"
    [ ${#keys[@]} -eq 0 ] && return 0
    ask '{"cmd": "frames", "n": 2}'
  done
  hold
  return 1
}
space_tap() {
  ask '{"cmd": "frames", "n": 1}'
  xdotool keydown space
  ask '{"cmd": "frames", "n": 3}'
  xdotool keyup space
  ask '{"cmd": "frames", "n": 3}'
}
# The first key press shows the cursor in the middle of the screen.
xdotool keydown Up; ask '{"cmd": "frames", "n": 2}'; xdotool keyup Up; ask '{"cmd": "frames", "n": 2}'
taps=0
for _ in $(seq 1 200); do
  ask '{"cmd": "state"}'
  [ "$(get .globals.current_stage)" = 2 ] && break
  # Space on a message presses its OK: once it shows, no more taps.
  [ "$(get .globals.messagebox_active)" = true ] && break
  if [ "$(get .main.resolve_chain)" = true ]; then ask '{"cmd": "frames", "n": 5}'; continue; fi
  at=$(get '[.gems[] | select(.has_hit_ground and (.disappear | not) and .screen[1] > 0 and .screen[1] < 860)] | sort_by(.screen[1]) | first | .screen // empty | "\(.[0] | floor) \(.[1] | floor)"')
  if [ -z "$at" ]; then ask '{"cmd": "frames", "n": 10}'; continue; fi
  read -r x y <<<"$at"
  steer "$x" "$y" && { space_tap; taps=$((taps + 1)); }
done
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
echo "$(get .globals.current_stage) $(get .globals.messagebox_active) $(get .globals.current_score) $taps" > "$work/end"
quit_game
INSIDE

in_xvfb 1280x1024x24 "$game" "$work" "$(cd "$(dirname "$0")" && pwd)"
read -r stage message score taps < "$work/end"
[ "$stage" = 2 ] && [ "$message" = true ] || fail "after $taps taps with Space: stage $stage, message $message"
[ "$score" -gt 0 ] || fail "the taps scored nothing"
echo "stage 1 cleared in a window with the arrow keys and $taps taps of Space, $score points"
echo "PASS"
