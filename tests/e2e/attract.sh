#!/usr/bin/env bash
# The attract run on the real program, headless through the driver: on a data
# folder holding a saved game, quiet in the menu starts a quick game played by
# itself with its "Demo" caption; it saves, unlocks and reports nothing, leaves
# the store as it was, and the first tap brings the menu back. In a window under
# Xvfb a key the game does not read ends it too.
#
# Usage: attract.sh path/to/plinkora
set -euo pipefail

game=${1:?usage: attract.sh path/to/plinkora}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -s "$work/run.err" ] && sed 's/^/  stderr: /' "$work/run.err" >&2; exit 1; }

# A player's saved game: two stages played by the autoplayer.
env -u DISPLAY timeout 120 "$game" --headless --autoplay --stages 2 --seed 4 --data-dir "$work/data" 2> "$work/run.err" \
  || fail "the autoplayer could not save a game"
sqlite3 "$work/data/player.sqlite" .dump > "$work/before.sql"

printf '%s\n' '{"cmd":"frames","n":100}' '{"cmd":"state"}' '{"cmd":"frames","n":600}' '{"cmd":"state"}' \
  '{"cmd":"object","name":"demo caption"}' '{"cmd":"events"}' '{"cmd":"tap","x":20,"y":20}' '{"cmd":"frames","n":30}' \
  '{"cmd":"state"}' '{"cmd":"events"}' '{"cmd":"quit"}' \
  | env -u DISPLAY timeout 120 "$game" --headless --automation --seed 5 --attract-after 3 --data-dir "$work/data" \
      > "$work/run.out" 2> "$work/run.err" || fail "the driven run failed"

line() { sed -n "$1p" "$work/run.out"; }
field() { grep -o "\"$1\":[a-z0-9]*" <<< "$2" | head -1 | cut -d: -f2; }
quiet=$(line 2); playing=$(line 4); back=$(line 9)
[ "$(field main_menu "$quiet")" = true ] || fail "the menu did not wait quietly: $quiet"
[ "$(field main_menu "$playing")" = false ] && [ "$(field quick_game "$playing")" = true ] \
  || fail "no quick game after the quiet: $(head -c 300 <<< "$playing")"
grep -q '"active":true' <<< "$(line 5)" || fail "no Demo caption: $(line 5)"
grep -q '"text":"Demo"' <<< "$(line 5)" || fail "the caption does not read Demo: $(line 5)"
grep -q '"saves":\[\]' <<< "$(line 6)" || fail "the run saved: $(line 6)"
grep -Eq '"kind":"(unlock|progress|score)"' <<< "$(line 6)$(line 10)" && fail "the run reported to the game service"
[ "$(field main_menu "$back")" = true ] && [ "$(field quick_game "$back")" = false ] \
  || fail "the tap did not bring the menu back: $(head -c 300 <<< "$back")"
grep -q '"saves":\[\]' <<< "$(line 10)" || fail "the way back saved: $(line 10)"
sqlite3 "$work/data/player.sqlite" .dump > "$work/after.sql"
diff "$work/before.sql" "$work/after.sql" > /dev/null || fail "the store changed: $(diff "$work/before.sql" "$work/after.sql" | head -5)"

# In a window: the run starts after its quiet second, and a real key press ends it.
if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  cat > "$work/window.sh" <<'INSIDE'
game=$1 work=$2
{
  echo '{"cmd":"frames","n":150}'
  echo '{"cmd":"state"}'
  # The frames above are paced at 60 a second: the state comes once they are run.
  for _ in $(seq 1 300); do [ "$(wc -l < "$work/window.out" 2>/dev/null || echo 0)" -ge 2 ] && break; sleep 0.1; done
  wid=$(xdotool search --name Plinkora | head -1)
  xdotool key --window "$wid" a
  sleep 0.5
  echo '{"cmd":"frames","n":10}'
  echo '{"cmd":"state"}'
  echo '{"cmd":"quit"}'
} | timeout 60 "$game" --automation --seed 5 --attract-after 1 --data-dir "$work/window-data" > "$work/window.out" 2> "$work/run.err"
INSIDE
  ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 720x1280x24" bash "$work/window.sh" "$game" "$work" || fail "the window run failed"
  playing=$(sed -n 2p "$work/window.out"); back=$(sed -n 4p "$work/window.out")
  [ "$(field quick_game "$playing")" = true ] || fail "no attract run in the window: $(head -c 300 <<< "$playing")"
  [ "$(field main_menu "$back")" = true ] || fail "a key did not end the attract run in the window"
else
  echo "no xvfb-run or xdotool: the window part skipped"
fi
echo "attract: ok"
