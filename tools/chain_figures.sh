#!/usr/bin/env bash
# How long the autoplayer's chains are: it plays 40 stages headless on seed 1 (it
# always swipes the longest chain it finds and taps a lone gem when none joins), and
# the mean number of gems a move took and the share of moves that were single taps
# are read from its report. The lengths are those the game took at each release.
#
# Usage: tools/chain_figures.sh path/to/plinkora [stages [seed]]
set -euo pipefail

game=${1:?usage: chain_figures.sh path/to/plinkora [stages [seed]]}
stages=${2:-40}
seed=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

env -u DISPLAY ALSOFT_DRIVERS=null "$game" --headless --autoplay --stages "$stages" --seed "$seed" --lang en \
  --data-dir "$work/data" --report "$work/report.json" 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
jq -r --arg stages "$stages" --arg seed "$seed" '
  .chains_by_length as $c
  | ([$c | to_entries[] | .value] | add) as $moves
  | ([$c | to_entries[] | (.key | tonumber) * .value] | add) as $gems
  | "\($stages) stages on seed \($seed): \($moves) moves, \($gems) gems; mean chain \($gems / $moves * 1000 | round / 1000) gems; "
    + "single taps \(($c["1"] // 0) / $moves * 1000 | round / 10) %; short swipes \(.short_swipes // "not counted"); "
    + "chains by length \($c | tojson)"' "$work/report.json"
