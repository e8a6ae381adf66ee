#!/usr/bin/env bash
# How long the autoplayer's chains are: it plays 40 stages headless on seed 1 (it
# always swipes the longest chain it finds and taps a lone gem when none joins), and
# the mean number of gems a move took and the share of moves that were single taps
# are read from its report. The lengths are those the game took at each release.
# One seed's figures wander by a few hundredths of a gem from a small change in how
# the pile falls; with more seeds each gets its line and the last line pools them.
#
# Usage: tools/chain_figures.sh path/to/plinkora [stages [seed ...]]
set -euo pipefail

game=${1:?usage: chain_figures.sh path/to/plinkora [stages [seed ...]]}
stages=${2:-40}
shift $(($# < 2 ? $# : 2))
seeds=("${@:-1}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for seed in "${seeds[@]}"; do
  env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --autoplay --stages "$stages" --seed "$seed" --lang en \
    --data-dir "$work/data-$seed" --report "$work/report-$seed.json" 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
done

figures='
  (map(to_entries[] | .value) | add) as $moves
  | (map(to_entries[] | (.key | tonumber) * .value) | add) as $gems
  | (map(.["1"] // 0) | add) as $taps
  | "\($moves) moves, \($gems) gems; mean chain \($gems / $moves * 1000 | round / 1000) gems; "
    + "single taps \($taps / $moves * 1000 | round / 10) %"'
for seed in "${seeds[@]}"; do
  jq -r --arg stages "$stages" --arg seed "$seed" "
    \"\(\$stages) stages on seed \(\$seed): \" + ([.chains_by_length] | $figures)
    + \"; short swipes \(.short_swipes // \"not counted\"); chains by length \(.chains_by_length | tojson)\"" \
    "$work/report-$seed.json"
done
if [ "${#seeds[@]}" -gt 1 ]; then
  jq -rs --arg stages "$stages" --arg seeds "${seeds[*]}" "
    \"\(\$stages) stages on seeds \(\$seeds), pooled: \" + (map(.chains_by_length) | $figures)" "$work"/report-*.json
fi
