#!/usr/bin/env bash
# The game in a real window under Xvfb: it opens, draws a picture that is not
# blank, plays sound (captured by OpenAL Soft's wave driver), and leaves with exit
# code 0 within a few seconds of Escape.
#
# Usage: window_smoke.sh path/to/plinkora
set -euo pipefail

game=${1:?usage: window_smoke.sh path/to/plinkora}
work=$(mktemp -d)
# The game runs inside the X session below and ends with it at the latest.
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log" >&2; exit 1; }

# Sound goes to a file instead of a card.
mkdir -p "$work/config"
cat > "$work/config/alsoft.conf" <<EOF
[general]
drivers = wave
[wave]
file = $work/sound.wav
EOF
export ALSOFT_CONF="$work/config/alsoft.conf" XDG_CONFIG_HOME="$work/config" ALSOFT_DRIVERS=wave
export SDL_VIDEODRIVER=x11

# The part that runs inside the X server: everything in one script, so that the
# server lives exactly as long as the test needs it.
cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
game=$1 work=$2
"$game" --seed 3 --data-dir "$work/data" --screenshot "$work/own.png" >"$work/game.log" 2>&1 &
pid=$!
echo "$pid" > "$work/pid"

wid=
for _ in $(seq 1 300); do
  wid=$(xdotool search --name '^Plinkora$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the game ended before its window opened" > "$work/why"; exit 1; }
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window titled Plinkora appeared" > "$work/why"; exit 1; }

# Let gems fall and pile up, and click into the pile as a player would.
sleep 3
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT * 85 / 100)) click 1 || true
sleep 1
cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"

# The screen the game draws follows the window's size.
xdotool windowsize --sync "$wid" 480 800 2>/dev/null || xdotool windowsize "$wid" 480 800
sleep 0.5

xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers Escape
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "still running 5 s after Escape" > "$work/why"; exit 1; fi
set +e
wait "$pid"
echo $? > "$work/code"

# For measurement the window can run without drawing: it still paces, runs and
# ends by itself; the picture asked for at the end is still drawn.
"$game" --seed 3 --no-draw --frames 60 --data-dir "$work/data" --screenshot "$work/undrawn.png" \
  >"$work/nodraw.log" 2>&1
echo $? > "$work/nodraw_code"
INSIDE

mkdir -p "$work/fb"
if ! xvfb-run -a -s "-screen 0 1280x1024x24 -br -fbdir $work/fb" bash "$work/inside.sh" "$game" "$work"; then
  fail "$(cat "$work/why" 2>/dev/null || echo 'the X session failed')"
fi

code=$(cat "$work/code" 2>/dev/null || echo none)
[ "$code" = 0 ] || fail "exit code $code after Escape"

nodraw=$(cat "$work/nodraw_code" 2>/dev/null || echo none)
[ "$nodraw" = 0 ] || { sed 's/^/  no-draw: /' "$work/nodraw.log" >&2; fail "exit code $nodraw of a run with --no-draw"; }
[ -s "$work/undrawn.png" ] || fail "a run with --no-draw wrote no picture at exit"

# The picture: Xvfb's own framebuffer (an XWD file), not the game's word for it.
# Its header gives where the pixels start; a blank or flat window has few colours.
header=($(od -An -tu1 -N 100 -v "$work/screen.xwd"))
be32() { local i=$(($1 * 4)); echo $(( (header[i] << 24) | (header[i+1] << 16) | (header[i+2] << 8) | header[i+3] )); }
offset=$(( $(be32 0) + $(be32 19) * 12 ))
colours=$(tail -c +$((offset + 1)) "$work/screen.xwd" | od -An -tx4 -v -w4 | sort -u | wc -l)
echo "picture: $colours distinct colours on the screen"
[ "$colours" -gt 200 ] || fail "the window looks blank ($colours colours)"

# The game's own picture of its window, written at exit, is of the resized window.
[ -s "$work/own.png" ] || fail "the game wrote no picture of its window"
png=($(od -An -tu1 -j 16 -N 8 -v "$work/own.png"))
own_w=$(( (png[0] << 24) | (png[1] << 16) | (png[2] << 8) | png[3] ))
own_h=$(( (png[4] << 24) | (png[5] << 16) | (png[6] << 8) | png[7] ))
echo "resized window drawn at ${own_w}x${own_h}"
[ "$own_w" = 480 ] && [ "$own_h" = 800 ] || fail "after a resize to 480x800 the game drew ${own_w}x${own_h}"

# The sound: something other than silence in the captured stream.
[ -s "$work/sound.wav" ] || fail "no sound was captured"
bytes=$(stat -c %s "$work/sound.wav")
loud=$(tail -c +129 "$work/sound.wav" | tr -d '\000' | wc -c)
echo "sound: $bytes bytes captured, $loud of them not zero"
[ "$bytes" -gt 100000 ] || fail "the sound capture is too short"
[ "$loud" -gt 10000 ] || fail "the captured sound is silent"
echo "PASS"
