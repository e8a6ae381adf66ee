#!/usr/bin/env bash
# The pictures of the README and the store data, taken by the game itself: a
# headless run through the automation driver, with a fixed seed and a fresh data
# folder, so the same game gives the same pictures.
#
# Usage: screenshots.sh path/to/plinkora OUTPUT_DIR
set -euo pipefail

game=${1:?usage: screenshots.sh path/to/plinkora OUTPUT_DIR}
out=${2:?usage: screenshots.sh path/to/plinkora OUTPUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The main menu once its gems have come in; then a quick game, with gems of the
# four first colours poured in by the keys 1 to 4 and left to settle.
{
  echo '{"cmd": "frames", "n": 90}'
  echo "{\"cmd\": \"screenshot\", \"path\": \"$out/menu.png\"}"
  echo '{"cmd": "click", "name": "button quick game"}'
  echo '{"cmd": "frames", "n": 120}'
  for key in 1 2 3 4 1 2 3 4; do
    echo "{\"cmd\": \"key\", \"name\": \"$key\", \"action\": \"down\"}"
    echo '{"cmd": "frames", "n": 4}'
    echo "{\"cmd\": \"key\", \"name\": \"$key\", \"action\": \"up\"}"
    echo '{"cmd": "frames", "n": 20}'
  done
  echo '{"cmd": "frames", "n": 240}'
  echo "{\"cmd\": \"screenshot\", \"path\": \"$out/play.png\"}"
  echo '{"cmd": "state"}'
  echo '{"cmd": "quit"}'
} > "$work/requests"

if ! env -u DISPLAY ALSOFT_DRIVERS=null "$game" --automation --headless --seed 11 --lang en \
    --data-dir "$work/data" < "$work/requests" > "$work/answers" 2> "$work/log"; then
  sed 's/^/  game: /' "$work/log" >&2
  echo "screenshots: the game ended with an error" >&2
  exit 1
fi
if grep -q '"ok":false' "$work/answers"; then
  grep '"ok":false' "$work/answers" | sed 's/^/  /' >&2
  echo "screenshots: the game refused a request" >&2
  exit 1
fi
# A game that does not leave its menu yet still gets its pictures, with a word.
if tail -n 2 "$work/answers" | head -n 1 | grep -q '"main_menu":true'; then
  echo "screenshots: warning: the quick game did not start; play.png shows the main menu" >&2
fi
echo "screenshots: $out/menu.png $out/play.png"
