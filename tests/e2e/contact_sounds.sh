#!/usr/bin/env bash
# The pile sounds the same however long the player read the menu: a quick game on
# one seed, started after 1 s and after 60 s in the main menu, plays the same
# sounds, frame for frame and clip for clip, over its first 400 frames, and plenty
# of them are the gems' contact sounds (two silent piles would also be equal).
#
# Usage: contact_sounds.sh path/to/plinkora
set -euo pipefail

game=${1:?usage: contact_sounds.sh path/to/plinkora}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; for f in "$work"/*.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done; exit 1; }

# Menu frames, then the quick game and one events request per frame; prints one
# line per frame: the sounds started in it, as [source, clip, volume, pitch].
play() {
  local name=$1 seed=$2 menu_frames=$3
  {
    printf '{"cmd":"frames","n":%d}\n{"cmd":"events"}\n' "$menu_frames"
    printf '{"cmd":"click","name":"button quick game"}\n{"cmd":"events"}\n'
    for _ in $(seq 400); do printf '{"cmd":"frames","n":1}\n{"cmd":"events"}\n'; done
    printf '{"cmd":"quit"}\n'
  } | env -u DISPLAY ALSOFT_DRIVERS=null timeout 120 "$game" --automation --headless --seed "$seed" --lang en \
        --data-dir "$work/$name" 2> "$work/$name.err" > "$work/$name.jsonl" || fail "$name: exit $?"
  grep -q '"ok":false' "$work/$name.jsonl" && fail "$name: a request was refused: $(grep '"ok":false' "$work/$name.jsonl" | head -1)"
  # The events answers after the click, one a frame.
  grep '"sounds"' "$work/$name.jsonl" | tail -n 400 | jq -c '[.sounds[] | [.source, .clip, .volume, .pitch]]' > "$work/$name.sounds"
  [ "$(wc -l < "$work/$name.sounds")" -eq 400 ] || fail "$name: not 400 frames of events"
}

contacts() { grep -o '"Sound/Effects/gem_[12]"' "$1" | wc -l; }

for seed in 3 5; do
  play "s$seed-early" "$seed" 60
  play "s$seed-late" "$seed" 3600
  early=$(contacts "$work/s$seed-early.sounds")
  late=$(contacts "$work/s$seed-late.sounds")
  # A fresh pile of 60 gems knocks hundreds of times while it lands.
  [ "$early" -ge 200 ] || fail "seed $seed: only $early contact sounds after 1 s in the menu"
  [ "$late" -ge 200 ] || fail "seed $seed: only $late contact sounds after 60 s in the menu"
  if ! diff "$work/s$seed-early.sounds" "$work/s$seed-late.sounds" > "$work/s$seed.diff"; then
    first=$(grep -m1 -o '^[0-9]*' "$work/s$seed.diff")
    fail "seed $seed: the sounds differ from frame $first of the quick game on ($early against $late contact sounds)"
  fi
done
echo "contact sounds: ok"
