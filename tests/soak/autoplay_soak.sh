#!/usr/bin/env bash
# The game plays itself headless for many stages (under the sanitizers in their
# build, where any finding stops the run with an error) and its peak memory stays
# flat: the peak of the whole run is at most a little above that of its first
# twenty stages.
#
# Usage: autoplay_soak.sh path/to/plinkora STAGES [quick]
# With "quick" it plays quick games (all seven colours, one stage each) instead of
# the stages in order: past about stage 120 the refill outpaces the autoplayer,
# and a single stage lasts hours of game time.
# SOAK_TIMEOUT (seconds, default 3000) bounds each run: 200 stages under the
# sanitizers take hours.
set -euo pipefail

game=${1:?usage: autoplay_soak.sh path/to/plinkora STAGES}
stages=${2:?usage: autoplay_soak.sh path/to/plinkora STAGES}
mode=()
[ "${3:-}" = quick ] && mode=(--quick)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A small quarantine keeps freed memory from reading as growth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:quarantine_size_mb=8
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run() {
  local name=$1 n=$2 start
  start=$(date +%s%N)
  env -u DISPLAY timeout "${SOAK_TIMEOUT:-3000}" "$game" --headless --autoplay "${mode[@]}" --stages "$n" --seed 11 --data-dir "$work/$name" \
    --report "$work/$name.json" 2> "$work/$name.err" || { echo "FAIL: $name run exited $?" >&2; cat "$work/$name.err" >&2; exit 1; }
  grep -q "\"stages_cleared\":$n" "$work/$name.json" || { echo "FAIL: $name cleared fewer than $n stages: $(cat "$work/$name.json")" >&2; exit 1; }
  [ ! -s "$work/$name.err" ] || { echo "FAIL: $name said something on stderr:" >&2; cat "$work/$name.err" >&2; exit 1; }
  echo "$name: $n stages in $(( ($(date +%s%N) - start) / 1000000 )) ms, peak $(grep -o '"peak_memory_kb":[0-9]*' "$work/$name.json" | cut -d: -f2) kB"
}
peak() { grep -o '"peak_memory_kb":[0-9]*' "$work/$1.json" | cut -d: -f2; }

first=$(( stages < 20 ? stages : 20 ))
run first "$first"
if [ "$stages" -gt "$first" ]; then
  run whole "$stages"
  growth=$(( $(peak whole) - $(peak first) ))
  echo "peak growth from stage $first to $stages: $growth kB"
  # Noise: a few megabytes of allocator and SQLite cache.
  [ "$growth" -le 8192 ] || { echo "FAIL: peak memory grew by $growth kB" >&2; exit 1; }
fi
echo "soak: ok"
