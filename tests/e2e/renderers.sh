#!/usr/bin/env bash
# The renderer by what draws OpenGL, in real windows under Xvfb with Mesa's
# llvmpipe: the automatic choice takes the software renderer there and says why,
# --renderer gpu takes SDL's OpenGL one, and the same frames of a game drawn both
# ways come out alike (tests/test_renderer_choice.cpp states the tolerance).
#
# Usage: renderers.sh path/to/plinkora
set -euo pipefail

game=${1:?usage: renderers.sh path/to/plinkora}
tests="$(dirname "$game")/plinkora_tests"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do [ -f "$f" ] && sed "s/^/  $(basename "$f"): /" "$f" >&2; done; exit 1; }

[ -x "$tests" ] || fail "no test program beside the game ($tests)"
export SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1

cat > "$work/inside.sh" <<'INSIDE'
set -uo pipefail
game=$1 tests=$2 work=$3
# The three runs and the comparison side by side: each has its own window and data.
for choice in auto gpu software; do
  ("$game" --renderer "$choice" --verbose --frames 30 --attract-after 0 --size 540x960 \
     --data-dir "$work/$choice-data" --screenshot "$work/$choice.png" >"$work/$choice.log" 2>&1
   echo $? > "$work/$choice.code") &
done
PLK_X_TESTS=1 "$tests" --gtest_filter='GpuAndSoftware.*' >"$work/frames.log" 2>&1
echo $? > "$work/frames.code"
wait
INSIDE

xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" bash "$work/inside.sh" "$game" "$tests" "$work" ||
  fail "the X session failed"

for choice in auto gpu software; do
  [ "$(cat "$work/$choice.code")" = 0 ] || fail "--renderer $choice ended with $(cat "$work/$choice.code")"
  [ -s "$work/$choice.png" ] || fail "--renderer $choice drew no picture"
done
said() { grep -m1 'the window draws through' "$work/$1.log" || true; }
echo "auto: $(said auto)"
echo "gpu: $(said gpu)"
said auto | grep -q "SDL's software renderer: OpenGL runs on the processor (llvmpipe" ||
  fail "on llvmpipe the automatic choice is not the software renderer, or it does not say why"
said gpu | grep -q "SDL's opengl" || fail "--renderer gpu did not draw through OpenGL"
said software | grep -q "SDL's software renderer: --renderer software" || fail "--renderer software is not said"

grep -E '^(accelerated|frame)' "$work/frames.log" || true
[ "$(cat "$work/frames.code")" = 0 ] || fail "the frames drawn through OpenGL and software differ"
grep -q '\[  PASSED  \] 1 test' "$work/frames.log" || fail "the comparison did not run (skipped?)"
echo "PASS"
