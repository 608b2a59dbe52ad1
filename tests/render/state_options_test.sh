#!/usr/bin/env bash
# The renderer's state, preset and cabinet options: factory presets, preset files written and read,
# host state blocks in and out byte for byte, impulse responses that sound from the first sample,
# the order in which the options apply, and one clear error line for every bad file.
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh" "$1"

render() { "$renderer" --input di.wav "$@" >/dev/null 2>render-errors.txt; }

# A short guitar-like input and two impulse responses: a single impulse and a short decaying one.
python3 - <<'PY'
import math, struct
def wav(name, samples, rate, bits=16):
    scale = (1 << (bits - 1)) - 1
    width = bits // 8
    body = b''.join(int(max(-1, min(1, s)) * scale).to_bytes(width, 'little', signed=True) for s in samples)
    header = struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(body), b'WAVE', b'fmt ', 16, 1, 1, rate,
                         rate * width, width, bits, b'data', len(body))
    open(name, 'wb').write(header + body)
rate = 48000
wav('di.wav', [0.3 * math.sin(2 * math.pi * 196 * i / rate) * math.exp(-i / rate * 2) for i in range(rate // 2)], rate)
wav('impulse.wav', [1.0] + [0.0] * 15, rate, 24)
wav('room.wav', [math.exp(-i / 300) * (1 if i % 7 else -0.5) for i in range(2000)], 44100, 24)
PY
printf 'not audio at all' > text.wav

# Reads a float WAV and compares two renders: max |a - k b|.
max_difference() { # a.wav b.wav factor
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
factor = float(sys.argv[3])
assert len(a) == len(b) and len(a) > 0
print(max(abs(x - factor * y) for x, y in zip(a, b)))
PY
}
near() { python3 -c "import sys; sys.exit(0 if abs(float('$1') - float('$2')) < 1e-4 else 1)"; }
below() { python3 -c "import sys; sys.exit(0 if float('$1') < float('$2') else 1)"; }
above() { python3 -c "import sys; sys.exit(0 if float('$1') > float('$2') else 1)"; }

# What a state block or preset file holds, as lines "tag attr=value ...", for grep. The playing
# preset's copy of what it set (inside "CurrentPreset") is not the sound, and is left out.
describe() { # file
    python3 - "$1" <<'PY'
import struct, sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
if data[:4] == b'\x56\x43\x32\x21':
    length = struct.unpack('<I', data[4:8])[0]
    assert len(data) == 8 + length + 1 and data[-1] == 0, 'block length'
    data = data[8:8 + length]
root = ET.fromstring(data.split(b'?>', 1)[1])
print(root.tag, ' '.join('%s=%s' % kv for kv in root.attrib.items()))
for child in root:
    for element in [child] if child.tag == 'CurrentPreset' else child.iter():
        print(element.tag, ' '.join('%s=%s' % kv for kv in element.attrib.items()))
PY
}

# Factory presets and preset files.
check "--preset renders" render --preset 4 --output preset4.wav --save-preset lead.tbxpreset --state-out preset4.state
describe preset4.state >preset4.txt
check "Feedback Madness patches Node10 into Node6" grep -qx 'Connection src=9 dst=5 enabled=1' preset4.txt
check "the state has exactly one cable" test "$(grep -c '^Connection' preset4.txt)" -eq 1
check "the built-in cabinet is written with an empty path and its marker" \
    grep -qx 'IRLoader filePath= fileName=4 x 12 Cabinet builtIn=1' preset4.txt
check "the preset file starts with the XML declaration" \
    bash -c "head -c 38 lead.tbxpreset | grep -q '^<?xml version=\"1.0\" encoding=\"UTF-8\"?>'"
check "the preset file has CR LF line ends only" \
    python3 -c "d = open('lead.tbxpreset', 'rb').read(); import sys; sys.exit(0 if b'\r\n' in d and d.count(b'\n') == d.count(b'\r\n') else 1)"
describe lead.tbxpreset >lead.txt
check "the preset file carries both versions" grep -q '^Parameters presetVersion=1.0 pluginVersion=4.3.0$' lead.txt
check "the preset file carries the cable" grep -qx 'Connection src=9 dst=5 enabled=1' lead.txt
check "--preset-file renders" render --preset-file lead.tbxpreset --output from-file.wav
check "a saved preset renders exactly like the factory preset" cmp -s preset4.wav from-file.wav

# Host state blocks.
check "--state-out with cables and a loaded response" \
    render --preset 5 --cable 10:3 --set output_trim=-3 --ir room.wav --output a.wav --state-out a.state
describe a.state >a.txt
check "the state names the response file and carries its bytes" \
    grep -q "^IRLoader filePath=$work/room.wav fileName=room.wav fileData=$(base64 -w0 room.wav)$" a.txt
check "--state-in renders" render --state-in a.state --output b.wav --state-out b.state
check "a restored state renders exactly like the original settings" cmp -s a.wav b.wav
check "the state comes back byte for byte" cmp -s a.state b.state

# The session moved to a machine without the response file: the copy in the state plays.
mv room.wav room.wav.away
check "--state-in renders without the response file" \
    bash -c "'$renderer' --input di.wav --state-in a.state --output moved.wav --state-out moved.state --report >moved.json"
mv room.wav.away room.wav
check "the copy in the state renders exactly like the file did" cmp -s a.wav moved.wav
check "saved again, the state still carries the response" cmp -s a.state moved.state
check "the report names the response that played" \
    python3 -c "import json, sys; sys.exit(0 if json.load(open('moved.json'))['cabinet'] == 'room.wav' else 1)"

# States that cannot bring their response back play without a cabinet and say so.
rewrite_state() { # in out python-expression-on-the-IRLoader-element
    python3 - "$@" <<'PY'
import struct, sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
declaration, text = data[8:-1].split(b'?>', 1)
root = ET.fromstring(text)
ir = root.find('IRLoader')
exec(sys.argv[3])
text = declaration + b'?>' + ET.tostring(root)
open(sys.argv[2], 'wb').write(struct.pack('<II', 0x21324356, len(text)) + text + b'\0')
PY
}
rewrite_state a.state gone.state "ir.set('filePath', '$work/gone.wav'); del ir.attrib['fileData']"
rewrite_state a.state old.state "root.remove(ir)"
check "a state whose file is gone and carries no copy renders" \
    bash -c "'$renderer' --input di.wav --state-in gone.state --output gone.wav --report >gone.json"
check "a state written before the cabinet was recorded renders" \
    bash -c "'$renderer' --input di.wav --state-in old.state --output old.wav --report >old.json"
check "the same settings without a cabinet" render --state-in a.state --no-cabinet --output a-dry.wav
check "a state whose response is gone plays without a cabinet" cmp -s gone.wav a-dry.wav
check "a state without an impulse response plays without a cabinet, as it always did" cmp -s old.wav a-dry.wav
check "the report claims no cabinet for either" \
    python3 -c "import json, sys; sys.exit(0 if json.load(open('gone.json'))['cabinet'] == json.load(open('old.json'))['cabinet'] == '' else 1)"

# The way back to the built-in cabinet, whatever the state names.
check "--builtin-cabinet after a state with a response" \
    render --state-in a.state --builtin-cabinet --output builtin.wav --state-out builtin.state
check "the same settings with the built-in cabinet" \
    render --preset 5 --cable 10:3 --set output_trim=-3 --output builtin-reference.wav
check "--builtin-cabinet renders the built-in response" cmp -s builtin.wav builtin-reference.wav
describe builtin.state >builtin.txt
check "the state then records the built-in cabinet" grep -qx 'IRLoader filePath= fileName=4 x 12 Cabinet builtIn=1' builtin.txt

# The cabinet.
check "--no-cabinet renders" render --no-cabinet --output dry.wav
check "--ir renders" render --ir impulse.wav --output impulse.wav.out.wav
difference=$(max_difference impulse.wav.out.wav dry.wav 0.125)
check "a single-impulse response sounds from the first sample (0.125 x dry, off by $difference)" \
    below "$difference" 1e-5
check "the built-in cabinet renders" render --output cabinet.wav
difference=$(max_difference cabinet.wav dry.wav 1.0)
check "the built-in cabinet changes the sound" above "$difference" 1e-3
check "a second render with the same response" render --ir room.wav --output room1.wav
check "a third render with the same response" render --ir room.wav --output room2.wav
check "renders with a loaded response are identical" cmp -s room1.wav room2.wav

# The order: state, factory preset, preset file, --set, --cable, then --ir or --no-cabinet.
check "options in their order" render --state-in a.state --preset 1 --set bass=2 --cable 1:2 --no-cabinet \
    --output ordered.wav --state-out ordered.state
describe ordered.state >ordered.txt
value_in() { sed -n "s/^PARAM id=$2 value=//p" "$1"; }
check "--set wins over the preset" near "$(value_in ordered.txt bass)" 2
check "the preset wins over the state" near "$(value_in ordered.txt preamp_gain)" 6.6
check "the state's other settings stay" near "$(value_in ordered.txt output_trim)" -3
check "the preset replaces the state's cables, then --cable adds one" \
    test "$(grep '^Connection' ordered.txt)" = "Connection src=1 dst=2 enabled=1"
check "--no-cabinet after a state with a response" bash -c '! grep -q IRLoader ordered.txt'
check "--ir after a state" render --state-in a.state --ir impulse.wav --output x.wav --state-out ir-last.state
check "--ir replaces the state's response" bash -c "python3 -c \"
import sys; d = open('ir-last.state', 'rb').read(); sys.exit(0 if b'impulse.wav' in d and b'room.wav' not in d else 1)\""

# Bad files and bad values: one line, the right status, nothing written.
expect_failure() { # description, status, words, arguments...
    local description=$1 status=$2 words=$3
    shift 3
    rm -f out.wav saved.tbxpreset saved.state
    "$renderer" --input di.wav --output out.wav --save-preset saved.tbxpreset --state-out saved.state "$@" \
        >stdout.txt 2>stderr.txt
    local actual=$?
    check "$description: exit status $status (got $actual)" test "$actual" -eq "$status"
    check "$description: one line on stderr naming the problem" \
        bash -c "[ \$(wc -l <stderr.txt) -eq 1 ] && grep -q -- \"$words\" stderr.txt"
    check "$description: nothing written" bash -c '! ls -A | grep -q -E "^(out|\.out|saved|\.saved)"'
}
printf '<Presets/>' >wrong-root.tbxpreset
printf '<Parameters><PARAM' >broken.tbxpreset
printf 'VC2!garbage' >garbage.state
mkdir folder.wav
expect_failure "a preset index past the last" 2 "--preset 7" --preset 7
expect_failure "a preset index that is no number" 2 "--preset" --preset two
expect_failure "a negative preset index" 2 "--preset" --preset -1
expect_failure "a missing preset file" 1 "missing.tbxpreset" --preset-file missing.tbxpreset
expect_failure "a preset file that is not XML" 1 "broken.tbxpreset" --preset-file broken.tbxpreset
expect_failure "a preset file with the wrong root" 1 "wrong-root.tbxpreset" --preset-file wrong-root.tbxpreset
expect_failure "a folder as preset file" 1 "folder.wav" --preset-file folder.wav
expect_failure "a missing state" 1 "missing.state" --state-in missing.state
expect_failure "a state that is no state block" 1 "garbage.state" --state-in garbage.state
expect_failure "a preset file given as state" 1 "lead.tbxpreset" --state-in lead.tbxpreset
expect_failure "a missing response" 1 "missing.wav" --ir missing.wav
expect_failure "a response that is not audio" 1 "text.wav" --ir text.wav
expect_failure "a folder as response" 1 "folder.wav" --ir folder.wav
expect_failure "--ir together with --no-cabinet" 2 "exclude" --ir room.wav --no-cabinet
expect_failure "--builtin-cabinet together with --ir" 2 "exclude" --ir room.wav --builtin-cabinet
expect_failure "--builtin-cabinet together with --no-cabinet" 2 "exclude" --no-cabinet --builtin-cabinet
check "a preset cannot be saved into a missing folder" bash -c \
    "! '$renderer' --input di.wav --output out.wav --save-preset nowhere/p.tbxpreset 2>stderr.txt && [ \$(wc -l <stderr.txt) -eq 1 ] && grep -q 'nowhere/p.tbxpreset' stderr.txt && [ ! -e out.wav ]"
check "a state cannot be written into a missing folder" bash -c \
    "! '$renderer' --input di.wav --output out.wav --state-out nowhere/s.state 2>stderr.txt && [ \$(wc -l <stderr.txt) -eq 1 ] && [ ! -e out.wav ]"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
