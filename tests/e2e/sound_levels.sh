#!/usr/bin/env bash
# The game playing itself in a window under Xvfb for 40 s at full volumes, heard
# through OpenAL Soft's wave writer as a 16-bit sound card would take it: no
# sample is cut at full scale (a run of three at the rail in one channel: the
# output limiter holds the loudest stacked peaks at the ceiling itself, where
# rounding puts one or two samples on the rail; without it the same run cuts a
# dozen runs of three to six), and the
# loudness (the energy of the 400 ms blocks that are not silent) stays within
# 1.5 dB of -14.5 dBFS, where the mix of music and effects was set (it was
# -12.7 before the music went 3 dB under the effects).
# PLK_SOUND_KEEP=<file> keeps the capture.
#
# Usage: sound_levels.sh path/to/plinkora
set -euo pipefail

game=$(realpath "${1:?usage: sound_levels.sh path/to/plinkora}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -s "$work/game.err" ] && sed 's|^|  game: |' "$work/game.err" >&2; exit 1; }
command -v xvfb-run >/dev/null 2>&1 || { echo "no xvfb-run: skipped"; exit 0; }
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 0; }

cat > "$work/alsoft.conf" <<CONF
[general]
drivers = wave
frequency = 44100
channels = stereo
sample-type = int16
[wave]
file = $work/sound.wav
CONF
ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave SDL_VIDEODRIVER=x11 \
  timeout 170 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$game" --autoplay --seed 3 --lang en --data-dir "$work/data" --frames 2400 2> "$work/game.err" \
  || fail "the game ended with $?"
[ -s "$work/sound.wav" ] || fail "nothing was written"
[ -n "${PLK_SOUND_KEEP:-}" ] && cp "$work/sound.wav" "$PLK_SOUND_KEEP"

python3 - "$work/sound.wav" <<'PY' || fail "levels"
import array, math, struct, sys
data = open(sys.argv[1], 'rb').read()
pos, fmt, body = 12, None, b''
while pos + 8 <= len(data):
    cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    if cid == b'fmt ':
        channels, rate = struct.unpack('<HI', data[pos + 10:pos + 16])
        bits = struct.unpack('<H', data[pos + 22:pos + 24])[0]
        fmt = (channels, rate, bits)
    elif cid == b'data':
        body = data[pos + 8:] if size == 0 or pos + 8 + size > len(data) else data[pos + 8:pos + 8 + size]
        break
    pos += 8 + size + (size & 1)
channels, rate, bits = fmt
assert bits == 16, f'{bits}-bit capture'
x = array.array('h'); x.frombytes(body[:len(body) // 2 * 2])
skip = 2 * rate * channels  # the device opening
x = x[skip:]
cut = sum(1 for i in range(2 * channels, len(x))
          if abs(x[i]) >= 32767 and abs(x[i - channels]) >= 32767 and abs(x[i - 2 * channels]) >= 32767)
peak = max(abs(v) for v in x) / 32768.0
block = int(0.4 * rate) * channels
energies = []
for i in range(0, len(x) - block, block):
    e = sum(v * v for v in x[i:i + block]) / block / 32768.0 ** 2
    if e > 1e-7: energies.append(e)
loud = 10 * math.log10(sum(energies) / len(energies))
db = 20 * math.log10(peak) if peak > 0 else -200
print(f'{len(x) / channels / rate:.1f} s: peak {db:.2f} dBFS, {cut} samples cut, loudness {loud:.2f} dBFS')
ok = cut == 0 and abs(loud - -14.5) <= 1.5 and len(x) / channels / rate > 25
if not ok: print('expected: no sample cut, loudness -14.5 +- 1.5 dBFS, more than 25 s')
sys.exit(0 if ok else 1)
PY
