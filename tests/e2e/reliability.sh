#!/usr/bin/env bash
# The real program against what it meets outside: a second game on a running
# one's data folder, the report read meanwhile, pictures and reports asked for on
# a device, a pipe or a folder, and SIGTERM and SIGINT wherever the game is.
#
# Usage: reliability.sh path/to/plinkora
set -uo pipefail

game=${1:?usage: reliability.sh path/to/plinkora}
work=$(mktemp -d)
first=
trap '[ -n "$first" ] && kill -KILL "$first" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; for f in "$work"/*.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done; exit 1; }
headless() { env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --seed 1 --lang en "$@"; }

# A first game plays three stages and then holds the folder until it is told to stop.
headless --autoplay --stages 3 --data-dir "$work/data" --report "$work/first.json" 2> "$work/first.err"
env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --seed 1 --lang en --data-dir "$work/data" 2> "$work/holder.err" &
first=$!  # the game itself: env runs it in its own place
sleep 1
"$game" --records --data-dir "$work/data" > "$work/before.records" || fail "the report while a game runs"

# A second start on that folder plays from the saved game, says so once, and keeps nothing.
timeout 60 env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --seed 2 --lang en --autoplay --stages 1 \
  --data-dir "$work/data" --report "$work/second.json" 2> "$work/second.err" || fail "the second game: exit $?"
grep -q "another game is running with the data folder $work/data" "$work/second.err" \
  || fail "the second game did not say that another one runs"
[ "$(grep -c 'another game is running' "$work/second.err")" = 1 ] || fail "said more than once"
"$game" --records --data-dir "$work/data" > "$work/after.records" || fail "the report after the second game"
diff "$work/before.records" "$work/after.records" > /dev/null || fail "the second game changed the saved game: $(cat "$work/after.records")"
ls "$work/data" | grep -q '\.bad-' && fail "a store was moved aside"

# SIGTERM ends the running game as between any two frames.
kill -TERM "$first"
for _ in $(seq 1 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "the game still runs 10 s after SIGTERM"
wait "$first"; rc=$?
first=
[ $rc = 0 ] || fail "SIGTERM between frames ended the game with $rc"

# Pictures and reports: refused at once where they cannot be written whole.
mkfifo "$work/pipe"
mkdir "$work/folder"
for target in /dev/full "$work/pipe" "$work/folder"; do
  timeout 30 env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --frames 5 --data-dir "$work/pics" \
    --screenshot "$target" 2> "$work/shot.err"
  rc=$?
  [ $rc = 124 ] && fail "--screenshot $target hangs"
  [ $rc = 0 ] && fail "--screenshot $target reports success"
  grep -q "cannot write the picture" "$work/shot.err" || fail "--screenshot $target: no message"
  timeout 60 env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --autoplay --stages 1 --data-dir "$work/pics" \
    --report "$target" 2> "$work/report.err"
  rc=$?
  [ $rc = 124 ] && fail "--report $target hangs"
  [ $rc = 0 ] && fail "--report $target reports success"
done
[ -p "$work/pipe" ] && [ -d "$work/folder" ] || fail "a target was replaced"
# The driver answers a screenshot it cannot write with an error.
answer=$(printf '%s\n' '{"cmd": "screenshot", "path": "/dev/full", "id": 3}' '{"cmd": "quit"}' \
  | timeout 30 env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --automation --data-dir "$work/pics" 2>/dev/null | head -1)
case "$answer" in *'"ok":false'*'"id":3'* | *'"id":3'*'"ok":false'*) ;; *) fail "the driver's screenshot answer: $answer" ;; esac

# SIGINT and SIGTERM end a game whose driver waits on input that never comes.
for sig in INT TERM; do
  mkfifo "$work/input-$sig"
  env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --automation --data-dir "$work/sig" \
    < "$work/input-$sig" > /dev/null 2>&1 &
  pid=$!
  exec 7> "$work/input-$sig"  # held open and silent: the driver waits on it
  sleep 1
  kill -"$sig" "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "the driver still runs 10 s after SIG$sig"; }
  wait "$pid" 2>/dev/null
  exec 7>&-
done
echo PASS
