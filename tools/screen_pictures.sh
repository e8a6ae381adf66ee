#!/usr/bin/env bash
# Writes a PNG of every screen, in English and German at 540x960 and 400x1000,
# to a folder for looking at, with each one-line caption cut out under captions/.
# With --read, tesseract reads every cut-out caption back and the script lists
# those it reads otherwise (slow, and not part of make test).
# Usage: tools/screen_pictures.sh [--read] <build dir> <folder>
set -euo pipefail
read_back=0
if [[ "${1:-}" == "--read" ]]; then read_back=1; shift; fi
build=${1:?build dir}
out=${2:?folder}
rm -rf "$out/captions"
mkdir -p "$out"
PLK_SCREEN_PICTURES="$out" "$build/plinkora_tests" --gtest_filter='Screens.EveryCaption*' >/dev/null
ls "$out"/*.png | wc -l | xargs echo "pictures in $out:"
((read_back)) || exit 0
command -v tesseract >/dev/null || { echo "tesseract is not installed" >&2; exit 1; }
total=0 misread=0
for png in "$out"/captions/*.png; do
    lang=eng
    [[ "$png" == *-de-* ]] && lang=deu
    expected=$(cat "${png%.png}.expected")
    got=$(tesseract "$png" - -l "$lang" --psm 7 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    total=$((total + 1))
    if [[ "$got" != "$expected" ]]; then
        misread=$((misread + 1))
        printf '%s: "%s" read as "%s"\n' "$(basename "$png")" "$expected" "$got"
    fi
done
echo "captions read back: $((total - misread)) of $total"
