#!/usr/bin/env bash
# The automation driver through the real program: the documented exchange gives
# the documented answers, two headless runs with one seed answer byte for byte
# alike, a headless screenshot has the screen's size, requests past the limits are
# refused without stalling or crashing, and the exchange also runs in a window
# under Xvfb.
#
# Usage: automation.sh path/to/plinkora
set -euo pipefail

game=${1:?usage: automation.sh path/to/plinkora}
docs="$(cd "$(dirname "$0")/../.." && pwd)/docs/automation.md"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; for f in "$work"/*.err; do [ -s "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done; exit 1; }

# The exchange block of the docs: "> " lines are requests, "< " lines their answers.
awk '/^<!-- exchange -->$/{on=1; next} on && /^```/{if (inside) exit; inside=1; next} inside && /^> /{print substr($0, 3)}' \
  "$docs" > "$work/exchange.in"
awk '/^<!-- exchange -->$/{on=1; next} on && /^```/{if (inside) exit; inside=1; next} inside && /^< /{print substr($0, 3)}' \
  "$docs" > "$work/exchange.expected"
[ -s "$work/exchange.in" ] || fail "no exchange block in $docs"

# Runs the game headless in its own folder with a fresh data folder; stdout to $1.out.
headless() {
  local name=$1 input=$2
  mkdir -p "$work/$name"
  (cd "$work/$name" && env -u DISPLAY ALSOFT_DRIVERS=null timeout 120 "$game" --automation --headless --seed 7 --lang en \
      --data-dir "$work/$name/data" < "$input" > "$work/$name.out" 2> "$work/$name.err")
}

# 1. The documented exchange, answer for answer, and the exit code.
headless docs "$work/exchange.in" || fail "the documented exchange ended with code $?"
diff -u "$work/exchange.expected" "$work/docs.out" >&2 || fail "the answers differ from the documented ones"
echo "headless: $(wc -l < "$work/docs.out") answers as documented"

# 2. Two runs, one seed, the same requests: the same bytes. A relative screenshot
# path keeps the answers free of the run's folder.
cat > "$work/script.in" <<'EOF'
{"cmd": "frames", "n": 40}
{"cmd": "click", "name": "button quick game"}
{"cmd": "frames", "n": 60}
{"cmd": "swipe", "path": [[100, 300], [200, 320], [300, 340]], "frames_per_point": 3}
this line is not json
{"cmd": "object", "name": "no such object"}
{"cmd": "shake", "x": 2.5, "y": 0, "z": -1}
{"cmd": "tap", "x": 270, "y": 200}
{"cmd": "frames", "n": 60}
{"cmd": "state"}
{"cmd": "object", "name": "button new game"}
{"cmd": "events"}
{"cmd": "screenshot", "path": "shot.png"}
{"cmd": "quit"}
EOF
headless first "$work/script.in" || fail "the first run ended with code $?"
headless second "$work/script.in" || fail "the second run ended with code $?"
[ "$(wc -l < "$work/first.out")" -eq 14 ] || fail "expected 14 answers, got $(wc -l < "$work/first.out")"
cmp -s "$work/first.out" "$work/second.out" || { diff "$work/first.out" "$work/second.out" >&2; fail "two runs with one seed answered differently"; }
[ "$(grep -c '^{"ok":false' "$work/first.out")" -eq 2 ] || fail "the two bad requests did not get exactly two errors"

# 3. The headless picture has the screen's size (540 x 960 by default).
png=($(od -An -tu1 -j 16 -N 8 -v "$work/first/shot.png"))
w=$(( (png[0] << 24) | (png[1] << 16) | (png[2] << 8) | png[3] ))
h=$(( (png[4] << 24) | (png[5] << 16) | (png[6] << 8) | png[7] ))
[ "$w" = 540 ] && [ "$h" = 960 ] || fail "the screenshot is ${w}x${h}, not 540x960"

# 4. Lines that once stalled or crashed the driver: nested 50000 deep, 3 MB long, a
# number no double holds, 2^31 - 1 frames. Each gets its short error and the
# session goes on.
{
  printf '{"cmd": "release", "id": %s0%s}\n' "$(head -c 50000 /dev/zero | tr '\0' '[')" "$(head -c 50000 /dev/zero | tr '\0' ']')"
  head -c 3000000 /dev/zero | tr '\0' 'x'; echo
  echo '{"cmd": "frames", "n": 1e400, "id": 5}'
  echo '{"cmd": "frames", "n": 2147483647}'
  echo '{"cmd": "frames", "n": 1}'
  echo '{"cmd": "quit"}'
} > "$work/limits.in"
cat > "$work/limits.expected" <<'EOF'
{"ok":false,"error":"malformed request: nested deeper than 64 levels"}
{"ok":false,"error":"malformed request: longer than 1048576 bytes"}
{"ok":false,"error":"malformed request: a number out of range"}
{"ok":false,"error":"\"n\" must be a whole number from 0 to 3600"}
{"ok":true,"frame":1,"time":0.016666668}
{"ok":true}
EOF
headless limits "$work/limits.in" || fail "the run past the limits ended with code $?"
diff -u "$work/limits.expected" "$work/limits.out" >&2 || fail "requests past the limits were not refused as documented"
echo "limits: $(wc -l < "$work/limits.out") refusals and answers as documented"

# 5. The same exchange in a window. Frame times follow the clock there, so only the
# answers without times are compared.
if command -v xvfb-run >/dev/null 2>&1; then
  export ALSOFT_DRIVERS=null SDL_VIDEODRIVER=x11
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$game" --automation --seed 7 --lang en --data-dir "$work/window-data" \
    < "$work/exchange.in" > "$work/window.out" 2> "$work/window.err" || fail "the window run ended with code $?"
  [ "$(wc -l < "$work/window.out")" -eq "$(wc -l < "$work/exchange.expected")" ] || fail "the window run gave $(wc -l < "$work/window.out") answers"
  # The application clock is real time there too.
  timeless() { grep -v '"time":' "$1" | sed 's/"session_time":[^,]*/"session_time":_/'; }
  timeless "$work/exchange.expected" > "$work/timeless.expected"
  timeless "$work/window.out" > "$work/timeless.window"
  diff -u "$work/timeless.expected" "$work/timeless.window" >&2 || fail "the window answered differently"
  grep -q '"quit":true' "$work/window.out" || fail "the back key did not quit the game in a window"
  echo "window: $(wc -l < "$work/window.out") answers as documented"
else
  echo "no xvfb-run: the window part is left out"
fi
echo "PASS"
