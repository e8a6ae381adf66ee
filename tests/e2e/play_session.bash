# A driver session of the game as a coprocess, for the play tests; sourced.
# start_game runs "$game" --automation with the given options; ask sends one
# request and leaves the answer in $reply, calling why (the script's own) on an
# error or no answer; get reads the answer with jq.

# A failure says why and shows what the game wrote on standard error.
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/game.err" ] && sed 's|^|  game: |' "$work/game.err" >&2
  exit 1
}
# Unless the script has a way of its own, a session's error fails the test so.
declare -F why >/dev/null || why() { fail "$@"; }

# The start of a play script: $game from its first argument, a fresh $work that
# goes at the end, and the tools it needs.
play_script() {
  game=$(realpath "${1:?usage: $(basename "$0") path/to/plinkora}")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  local tool
  for tool in "${@:2}"; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
}
# The same for a script that plays in a window under Xvfb; without xvfb-run the
# test is skipped.
window_script() {
  command -v xvfb-run >/dev/null 2>&1 || { echo "no xvfb-run: skipped"; exit 0; }
  play_script "$@"
}
# Runs $work/inside.sh (which sources this file and calls window_session) in an
# X session of its own with screen WxHxD and the rest as its arguments; the
# session's own X server lives exactly as long as the play.
in_xvfb() {
  local screen=$1
  shift
  xvfb-run -a -s "-screen 0 $screen" bash "$work/inside.sh" "$@" ||
    fail "$(cat "$work/why" 2>/dev/null || echo 'the X session failed')"
}
# Inside the X session, with OpenAL Soft's driver $1 (default null): an error is
# told by the script outside it, which shows the game's standard error with it.
window_session() {
  why() { echo "$*" > "$work/why"; exit 1; }
  export ALSOFT_DRIVERS=${1:-null} SDL_VIDEODRIVER=x11
}
# The game's window, in $wid, once its first frames are drawn.
find_window() {
  ask '{"cmd": "frames", "n": 2}'
  wid=
  for _ in $(seq 1 100); do
    wid=$(xdotool search --name '^Plinkora$' 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || why "no window titled Plinkora appeared"
}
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
