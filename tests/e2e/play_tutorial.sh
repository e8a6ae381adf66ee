#!/usr/bin/env bash
# The whole tutorial and past it: the autoplayer plays headless through the
# pointer alone (menu, messages, shuffle, gems) until 21 stages have ended; the
# same data folder then continues at stage 22 with the later stages' message and
# the gems of five colours, and the back key leads from the stage to the menu.
#
# Usage: play_tutorial.sh path/to/plinkora
set -euo pipefail

source "$(dirname "$0")/play_session.bash"
play_script "${1:-}" jq
data="$work/data"
headless

"$game" --autoplay --headless --seed 3 --stages 21 --data-dir "$data" --report "$work/report.json" \
  >/dev/null 2>>"$work/game.err" || why "the autoplayed run ended with code $?"
cleared=$(jq -r .stages_cleared "$work/report.json")
[ "$cleared" = 21 ] || why "the autoplayer cleared $cleared stages"
echo "autoplayed 21 stages: $(jq -c .stage_seconds "$work/report.json")"

start_game --headless --seed 3 --lang en --data-dir "$data"
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "click", "name": "button continue game"}'
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
[ "$(get .globals.current_stage)" = 22 ] || why "continued at stage $(get .globals.current_stage)"
score=$(get .globals.current_score)
[ "$score" -gt 0 ] || why "the saved score is $score"
ask '{"cmd": "object", "name": "messagebox static label"}'
[ "$(get .text)" = "Ready for the next challenge?" ] || why "stage 22 opens with '$(get .text)'"
ask '{"cmd": "click", "name": "button messagebox ok"}'
ask '{"cmd": "frames", "n": 300}'
ask '{"cmd": "state"}'
[ "$(get .globals.pause)" = false ] || why "stage 22 does not play"
colours=$(get '[.gems[].color] | unique | length')
[ "$colours" -ge 4 ] || why "stage 22 drops only $colours colours"
ask '{"cmd": "key", "name": "back", "action": "tap"}'
ask '{"cmd": "frames", "n": 60}'
ask '{"cmd": "state"}'
[ "$(get .globals.main_menu)" = true ] || why "the back key did not lead to the menu"
quit_game
echo "continued at stage 22 with $score points and $colours colours falling; back to the menu"
echo "PASS"
