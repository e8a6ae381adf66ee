#!/usr/bin/env bash
# The autoplayer on the real program, headless: three stages from a fresh data
# folder end with stage 4 saved under a valid signature, a second process on the
# same seed repeats the run byte for byte, and a wrong option is refused.
#
# Usage: autoplay.sh path/to/plinkora
set -euo pipefail

game=${1:?usage: autoplay.sh path/to/plinkora}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; for f in "$work"/*.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done; exit 1; }

run() {
  local name=$1
  env -u DISPLAY ALSOFT_DRIVERS=null timeout 120 "$game" --headless --autoplay --stages 3 --seed 1 --lang en \
    --data-dir "$work/$name" --report "$work/$name.json" 2> "$work/$name.err" || fail "$name: exit $?"
  "$game" --records --data-dir "$work/$name" > "$work/$name.records" || fail "$name: records"
}
run first
run second

grep -q '"stages_cleared":3' "$work/first.json" || fail "three stages not cleared: $(cat "$work/first.json")"
grep -q 'stage to play next (gemcount, gcmd5): valid, 4$' "$work/first.records" \
  || fail "stage 4 not saved with a valid signature: $(cat "$work/first.records")"
for record in "score of the game" "total play time" "total gems"; do
  grep "$record" "$work/first.records" | grep -q ': valid, ' || fail "$record not valid: $(cat "$work/first.records")"
done

# The same seed plays the same game: the saved store (less the service's clock
# times of its scores), the records and the report (less its wall time and memory)
# are equal.
strip() { sed -E 's/"wall_seconds":[^,}]*//; s/"peak_memory_kb":[^,}]*//' "$1"; }
dump() { sqlite3 "$1" .dump | sed -E "s/(INSERT INTO service_scores VALUES\('[^']*',[0-9-]+),[0-9]+\)/\1,T)/"; }
diff <(dump "$work/first/player.sqlite") <(dump "$work/second/player.sqlite") > "$work/stores.diff" \
  || fail "the two stores differ: $(head -5 "$work/stores.diff")"
diff <(sed 1d "$work/first.records") <(sed 1d "$work/second.records") >/dev/null || fail "the two record reports differ"
[ "$(strip "$work/first.json")" = "$(strip "$work/second.json")" ] || fail "the two reports differ"

# The autoplay options belong together.
if "$game" --headless --stages 3 2> "$work/refused.err"; then fail "--stages without --autoplay was taken"; fi
grep -q -- "--autoplay" "$work/refused.err" || fail "no word on what --stages needs"
: > "$work/refused.err"
echo "autoplay: ok"
