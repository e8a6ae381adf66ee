# A driver session of the game as a coprocess, for the play tests; sourced.
# start_game runs "$game" --automation with the given options; ask sends one
# request and leaves the answer in $reply, calling why (the script's own) on an
# error or no answer; get reads the answer with jq.

# Unless the script has a way of its own, a failure says why and shows what the
# game wrote on standard error.
if ! declare -F why >/dev/null; then
  why() {
    echo "FAIL: $*" >&2
    [ -s "$work/game.err" ] && sed 's|^|  game: |' "$work/game.err" >&2
    exit 1
  }
fi
# No window and no sound card: the headless runs.
headless() {
  unset DISPLAY
  export ALSOFT_DRIVERS=null
}

start_game() {
  coproc GAME { "$game" --automation "$@" 2>>"$work/game.err"; }
}
ask() {
  printf '%s\n' "$1" >&"${GAME[1]}"
  IFS= read -r reply <&"${GAME[0]}" || why "no answer to $1"
  case $reply in '{"ok":true'*) ;; *) why "$1 answered $reply" ;; esac
}
get() { jq -r "$1" <<<"$reply"; }
quit_game() {
  ask '{"cmd": "quit"}'
  wait "$GAME_PID" || why "the game ended with code $?"
}

# Taps the lowest gem on the screen with `$1 x y`, one at a time, waiting while
# a chain dissolves, until the stage after `$2` begins; the taps in $taps.
tap_until_stage_ends() {
  local tap=$1 stage=$2 at x y
  taps=0
  for _ in $(seq 1 400); do
    ask '{"cmd": "state"}'
    [ "$(get .globals.current_stage)" = $((stage + 1)) ] && return
    if [ "$(get .main.resolve_chain)" = true ]; then
      ask '{"cmd": "frames", "n": 5}'
      continue
    fi
    at=$(get '[.gems[] | select(.screen[1] > 0 and .screen[1] < 960)] | sort_by(.screen[1]) | first | .screen // empty | "\(.[0]) \(.[1])"')
    if [ -z "$at" ]; then
      ask '{"cmd": "frames", "n": 10}'
      continue
    fi
    read -r x y <<<"$at"
    "$tap" "$x" "$y"
    taps=$((taps + 1))
  done
}
