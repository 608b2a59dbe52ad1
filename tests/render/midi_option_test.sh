#!/usr/bin/env bash
# The renderer's --midi: a Standard MIDI File's program changes switch the factory and user presets
# at their times, the controllers a restored state binds move their parameters, and a file that is
# not MIDI is refused before anything is written. The MIDI files are written here, byte by byte.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh" "$1"

render() { "$renderer" --input di.wav "$@" >/dev/null 2>render-errors.txt; }

# Two seconds of a plucked guitar-like tone, and the MIDI files: format 1 with a tempo track, 480
# ticks to the quarter note at 120 beats a minute, so 960 ticks are one second.
python3 - <<'PY'
import math, struct
rate = 48000
samples = [0.3 * math.sin(2 * math.pi * 196 * i / rate) * (0.4 + 0.6 * math.exp(-(i % 24000) / rate * 4))
           for i in range(2 * rate)]
body = b''.join(int(s * 32767).to_bytes(2, 'little', signed=True) for s in samples)
open('di.wav', 'wb').write(struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(body), b'WAVE', b'fmt ', 16, 1, 1,
                                       rate, rate * 2, 2, 16, b'data', len(body)) + body)

def variable_length(value):
    out = [value & 0x7f]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7f) | 0x80)
        value >>= 7
    return bytes(out)

def track(events):  # [(absolute tick, bytes)]
    data, now = b'', 0
    for tick, message in events:
        data += variable_length(tick - now) + message
        now = tick
    data += variable_length(0) + b'\xff\x2f\x00'
    return b'MTrk' + struct.pack('>I', len(data)) + data

def midi_file(name, *tracks):
    open(name, 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 1, len(tracks), 480) + b''.join(tracks))

tempo = track([(0, b'\xff\x51\x03' + (500000).to_bytes(3, 'big'))])
# Bank Select first (ignored), then Program Change 2 on channel 3 at one second.
midi_file('program.mid', tempo, track([(0, b'\xb2\x00\x05'), (960, b'\xc2\x02')]))
# Program Change 7, the first user preset, at one second.
midi_file('user.mid', tempo, track([(960, b'\xc0\x07')]))
# Controller 7 to zero at half a second, on channel 9.
midi_file('controller.mid', tempo, track([(480, b'\xb8\x07\x00')]))
# A header that promises a track the file does not hold.
open('truncated.mid', 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 1, 1, 480) + b'MTrk\x00\x00\x01\x00\x00\xc0')
PY
printf 'not MIDI at all' > text.mid

# Max |a - b| over the samples from one second up to another (or the end), in a pair of float WAVs.
difference() { # a.wav b.wav from [to]
    python3 - "$@" <<'PY'
import struct, sys
def samples(name):
    data = open(name, 'rb').read()
    pos = 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        if tag == b'data':
            return struct.unpack('<%df' % (size // 4), data[pos + 8:pos + 8 + size])
        pos += 8 + size + (size & 1)
a, b = samples(sys.argv[1]), samples(sys.argv[2])
start = int(float(sys.argv[3]) * 48000) * 2
end = int(float(sys.argv[4]) * 48000) * 2 if len(sys.argv) > 4 else len(a)
assert len(a) == len(b) and len(a) > start
print(max(abs(x - y) for x, y in zip(a[start:end], b[start:end])))
PY
}
below() { python3 -c "import sys; sys.exit(0 if float('$1') < float('$2') else 1)"; }
above() { python3 -c "import sys; sys.exit(0 if float('$1') > float('$2') else 1)"; }

check "a program change renders" render --midi program.mid --output switched.wav
check "the default sound renders" render --output default.wav
check "factory preset 2 renders" render --preset 2 --output preset2.wav
# After the change: the fade (10 ms) and the cabinet's tail (about 70 ms) are over by 1.1 s.
after=$(difference switched.wav preset2.wav 1.1)
check "from shortly after one second on it plays what --preset 2 plays (differs by $after)" below "$after" 1e-4
before=$(difference switched.wav default.wav 0 0.99)
check "before the change it plays the sound it started with (differs by $before)" below "$before" 1e-6
check "the two sounds differ at all" above "$(difference default.wav preset2.wav 1.1)" 1e-2
# After the factory presets come the user presets of --preset-dir, numbered as --list-presets prints.
mkdir -p presets
printf '%s' '<Parameters><PARAM id="preamp_gain" value="9.5"/><PARAM id="treble" value="1"/></Parameters>' \
    >presets/Dark.tbxpreset
check "--list-presets numbers the user preset 7" bash -c \
    "'$renderer' --list-presets --preset-dir presets | grep -q \$'^7\tuser\t\tDark\t\$'"
check "a program change to a user preset renders" render --midi user.mid --preset-dir presets --output user.wav
check "the user preset's file renders" render --preset-file presets/Dark.tbxpreset --output dark.wav
user=$(difference user.wav dark.wav 1.1)
check "from shortly after one second on it plays the user preset's file (differs by $user)" below "$user" 1e-4
check "without the folder program 7 changes nothing" render --midi user.mid --preset-dir empty --output none.wav
check "so the render is the default one (differs by $(difference none.wav default.wav 0))" \
    below "$(difference none.wav default.wav 0)" 1e-6
check "at other block sizes the change lands at the same sample" render --midi program.mid --block 37 --output small.wav
small=$(difference switched.wav small.wav 0)
check "blocks of 37 samples play the same file (differs by $small)" below "$small" 1e-5

# A bound controller: a state whose MidiBindings bind controller 7 to the master volume.
render --output plain.wav --state-out plain.state
python3 - <<'PY'
import struct
data = open('plain.state', 'rb').read()
text = data[8:8 + struct.unpack('<I', data[4:8])[0]]
text = text.replace(b'</Parameters>', b'<MidiBindings><Binding cc="7" parameter="master_volume"/></MidiBindings></Parameters>')
open('bound.state', 'wb').write(data[:4] + struct.pack('<I', len(text)) + text + b'\0')
PY
check "a controller bound in the state renders" render --state-in bound.state --midi controller.mid --output moved.wav
check "the master at zero renders" render --set master_volume=0 --output silent.wav
moved=$(difference moved.wav silent.wav 0.6)
check "from half a second on it plays the master at zero (differs by $moved)" below "$moved" 1e-4
check "without the binding the controller moves nothing" render --midi controller.mid --output unbound.wav
unbound=$(difference unbound.wav default.wav 0)
check "so the render is the default one (differs by $unbound)" below "$unbound" 1e-6
check "the bindings go out with the state" bash -c \
    "'$renderer' --input di.wav --output again.wav --state-in bound.state --state-out again.state >/dev/null && cmp -s bound.state again.state"

# Refusals: one line on stderr, status 2, no output.
for bad in text.mid truncated.mid missing.mid; do
    "$renderer" --input di.wav --midi "$bad" --output refused.wav >/dev/null 2>stderr.txt
    status=$?
    check "$bad is refused with status 2 (got $status)" test "$status" -eq 2
    check "$bad: one line that names the file" bash -c "[ \$(wc -l <stderr.txt) -eq 1 ] && grep -q '$bad' stderr.txt"
    check "$bad: nothing is written" test ! -e refused.wav
done
check "a text file is called what it is not" grep -q 'not a Standard MIDI File' <("$renderer" --midi text.mid 2>&1)
check "--midi needs a file" bash -c "! '$renderer' --midi 2>/dev/null"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
