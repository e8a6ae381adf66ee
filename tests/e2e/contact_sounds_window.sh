#!/usr/bin/env bash
# The landing pile is heard in a real window too, with OpenAL Soft playing into a
# file through its wave driver: a quick game started after 10 s in the main menu
# plays as many of the gems' contact sounds over its first 400 frames as one
# started after 1 s, hundreds of them, and the sound file holds more than silence.
#
# Usage: contact_sounds_window.sh path/to/plinkora
set -euo pipefail

source "$(dirname "$0")/play_session.bash"
window_script "${1:-}" jq

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 work=$2 menu_frames=$3 name=$4
source "$5/play_session.bash"
mkdir -p "$work/$name-config"
printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/$name.wav" > "$work/$name-config/alsoft.conf"
export ALSOFT_CONF="$work/$name-config/alsoft.conf" XDG_CONFIG_HOME="$work/$name-config"
window_session wave
why() { echo "$*" > "$work/$name.why"; exit 1; }
touch "$work/$name.up"
start_game --seed 3 --lang en --data-dir "$work/$name-data"
ask "{\"cmd\": \"frames\", \"n\": $menu_frames}"
ask '{"cmd": "events"}'
ask '{"cmd": "click", "name": "button quick game"}'
ask '{"cmd": "events"}'
contacts=0
for _ in $(seq 1 8); do
  ask '{"cmd": "frames", "n": 50}'
  ask '{"cmd": "events"}'
  contacts=$((contacts + $(get '[.sounds[] | select(.clip | test("Sound/Effects/gem_[12]$"))] | length')))
done
echo "$contacts" > "$work/$name.contacts"
quit_game
INSIDE

# The two runs at once, each on an X server of its own; the second starts once the
# first has its server, so that the two do not pick the same display number.
xvfb-run -a -s "-screen 0 720x1280x24" bash "$work/inside.sh" "$game" "$work" 60 early "$(dirname "$0")" \
  2>> "$work/game.err" & early=$!
for _ in $(seq 1 100); do [ -e "$work/early.up" ] || ! kill -0 "$early" 2>/dev/null && break; sleep 0.1; done
xvfb-run -a -s "-screen 0 720x1280x24" bash "$work/inside.sh" "$game" "$work" 600 late "$(dirname "$0")" \
  2>> "$work/game.err" & late=$!
wait "$early" || fail "early: $(cat "$work/early.why" 2>/dev/null || echo "the X session failed")"
wait "$late" || fail "late: $(cat "$work/late.why" 2>/dev/null || echo "the X session failed")"
early=$(cat "$work/early.contacts")
late=$(cat "$work/late.contacts")
[ "$early" -ge 200 ] || fail "only $early contact sounds in a quick game after 1 s in the menu"
[ "$late" -ge $((early * 3 / 4)) ] || fail "after 10 s in the menu $late contact sounds, after 1 s $early"

# Something was played into the file: not a run of zero samples after its header.
[ -s "$work/late.wav" ] || fail "OpenAL wrote no sound file"
loud=$(tail -c +45 "$work/late.wav" | od -An -v -tx1 | tr -s ' ' '\n' | grep -cv '^00$\|^$' || true)
[ "$loud" -gt 1000 ] || fail "the sound file is silent"
echo "contact sounds in a window: ok ($early and $late)"
