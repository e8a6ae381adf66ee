#!/usr/bin/env bash
# The game played through its controls on the real program, headless: a fresh
# data folder, New Game, the stage-1 welcome and its OK, every gem tapped until
# the stage ends, the stage-2 message, quit. Started again on the same folder,
# Continue Game is enabled and goes on at stage 2 with the saved score and
# without the praise for the stage before.
#
# Usage: play_stages.sh path/to/plinkora
set -euo pipefail

source "$(dirname "$0")/play_session.bash"
play_script "${1:-}" jq
data="$work/data"
headless
start() { start_game --headless --seed 7 --lang en --data-dir "$data"; }
expect() {  # expect <jq filter> <value> <what>
  local got
  got=$(get "$1")
  [ "$got" = "$2" ] || why "$3: $1 is $got, not $2"
}
click() {
  ask "{\"cmd\": \"click\", \"name\": \"$1\"}"
  expect .hit "$1" "the click on $1"
}
tap() {
  ask "{\"cmd\": \"tap\", \"x\": $1, \"y\": $2}"
  ask '{"cmd": "frames", "n": 3}'
}

# ---- First run: a new game through stage 1 ----
start
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "object", "name": "button continue game"}'
expect .enabled false "no saved game yet"

click "button new game"
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
expect .globals.current_stage 1 "a new game"
expect .globals.messagebox_active true "the welcome shows"
expect .globals.pause true "play waits for the welcome"
ask '{"cmd": "object", "name": "messagebox scrollable label"}'
case $(get .text) in "Welcome!"*) ;; *) why "stage 1 opens with $(get .text)" ;; esac

click "button messagebox ok"
ask '{"cmd": "frames", "n": 90}'
ask '{"cmd": "state"}'
expect .globals.pause false "the OK starts play"
expect .globals.main_menu false "the OK starts play"

tap_until_stage_ends tap 1
ask '{"cmd": "state"}'
expect .globals.current_stage 2 "after $taps taps"
expect .globals.messagebox_active true "the stage-2 message shows"
expect '.gems | length' 0 "the field is cleared"
score=$(get .globals.current_score)
[ "$score" -gt 0 ] || why "stage 1 scored nothing"
ask '{"cmd": "object", "name": "messagebox static label"}'
expect .text "Well done! Ready for the next level?" "the stage-2 message"
ask '{"cmd": "events"}'
[ "$(get '[.saves[] | select(.slot == "stage" or .slot == "score")] | length')" -ge 2 ] ||
  why "the stage end saved no stage and score"
quit_game
echo "stage 1 cleared with $taps taps, $score points; the stage-2 message shows"

# ---- Second run on the same folder: Continue Game ----
start
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "object", "name": "button continue game"}'
expect .enabled true "a saved game"
click "button continue game"
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
expect .globals.current_stage 2 "the saved stage"
expect .globals.current_score "$score" "the saved score"
expect .globals.messagebox_active true "the stage-2 message shows"
ask '{"cmd": "object", "name": "messagebox static label"}'
expect .text "Ready for the next level?" "a continued stage 2, without the praise"
click "button messagebox ok"
ask '{"cmd": "frames", "n": 120}'
ask '{"cmd": "state"}'
expect .globals.pause false "play runs"
[ "$(get '.gems | length')" -gt 0 ] || why "no gems fall in the continued stage 2"
expect '[.gems[].color] | unique | sort | join(",")' "blue,red" "stage 2 plays blue and red"
quit_game
echo "continued at stage 2 with $score points, its message without the praise"
echo "PASS"
