#!/usr/bin/env bash
# The renderer's command line as a user meets it: the demo, real input files, bus selection,
# the report, the version and parameter listing, and a clear one-line error with the right exit
# status for every kind of mistake.
#   command_line_test.sh RENDERER PROJECT_VERSION
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh" "$1"
expected_version=$2

wav_field() { # file, python expression over (channels, rate, bits, frames, format)
    python3 - "$1" "$2" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:12] == b'WAVE'
pos, fmt, frames = 12, None, None
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    if tag == b'fmt ':
        format_tag, channels, rate = struct.unpack('<HHI', data[pos + 8:pos + 16])
        bits = struct.unpack('<H', data[pos + 22:pos + 24])[0]
        if format_tag == 0xFFFE:
            format_tag = struct.unpack('<H', data[pos + 32:pos + 34])[0]
        fmt = (channels, rate, bits, format_tag)
    elif tag == b'data':
        frames = size // (fmt[0] * fmt[2] // 8)
    pos += 8 + size + (size & 1)
channels, rate, bits, format_tag = fmt
print(eval(sys.argv[2]))
PY
}

make_input() { # name, channels, rate, frames, format(wav|aiff)
    python3 - "$@" <<'PY'
import math, struct, sys
name, channels, rate, frames, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
samples = [int(8000 * math.sin(2 * math.pi * 220 * i / rate)) for i in range(frames)]
if kind == 'wav':
    body = b''.join(struct.pack('<h', s) * channels for s in samples)
    header = struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(body), b'WAVE', b'fmt ', 16, 1, channels,
                         rate, rate * channels * 2, channels * 2, 16, b'data', len(body))
    open(name, 'wb').write(header + body)
else:
    body = b''.join(struct.pack('>h', s) * channels for s in samples)
    # 80-bit extended sample rate
    exponent, mantissa = 16383 + 31, rate << 32
    while not mantissa & (1 << 63):
        mantissa <<= 1
        exponent -= 1
    rate80 = struct.pack('>HQ', exponent, mantissa)
    comm = struct.pack('>4sIhIh', b'COMM', 18, channels, frames, 16) + rate80
    ssnd = struct.pack('>4sIII', b'SSND', 8 + len(body), 0, 0) + body
    open(name, 'wb').write(struct.pack('>4sI4s', b'FORM', 4 + len(comm) + len(ssnd), b'AIFF') + comm + ssnd)
PY
}

expect_failure() { # description, expected status, expected words in the message, arguments...
    local description=$1 status=$2 words=$3
    shift 3
    rm -f out.wav
    "$renderer" "$@" >stdout.txt 2>stderr.txt
    local actual=$?
    check "$description: exit status $status (got $actual)" test "$actual" -eq "$status"
    check "$description: one line on stderr naming the problem" \
        bash -c "[ \$(wc -l <stderr.txt) -eq 1 ] && grep -q -- \"$words\" stderr.txt"
    check "$description: no output file left" test ! -e out.wav
    check "$description: no temporary file left" bash -c '! ls -A | grep -q "out.*temp"'
}

# The demo: about eight seconds of stereo 32-bit float at the default rate, and a report.
"$renderer" --report >report.json 2>stderr.txt
check "demo renders" test -s tubolix-demo.wav
check "demo is stereo float at 48 kHz" test "$(wav_field tubolix-demo.wav 'channels, rate, bits, format_tag')" = "(2, 48000, 32, 3)"
check "demo lasts about eight seconds" test "$(wav_field tubolix-demo.wav 'round(frames / rate)')" = "8"
check "no progress bar when stderr is not a terminal" test ! -s stderr.txt
check "report holds every value" python3 - <<'PY'
import json
report = json.load(open('report.json'))
keys = {'inputRMS', 'outputRMS', 'inputPeak', 'outputPeak', 'spectrumBands', 'acVoltage', 'plateVoltage',
        'biasCurrent', 'autogainStatus', 'cabinet', 'wholeRender', 'tuner'}
assert set(report) == keys, report.keys()
assert len(report['spectrumBands']) == 31
assert -60 < report['inputRMS'] < 0 and -60 < report['outputRMS'] < 0
assert (report['acVoltage'], report['plateVoltage'], report['biasCurrent'], report['autogainStatus']) == (120, 480, 32, 0)
assert report['cabinet'] == '4 x 12 Cabinet', report['cabinet']
PY

# Settings reach the processor: readouts, autogain and a quieter output.
"$renderer" --rate 44100 --output quiet.wav --set variac_voltage=0 --set bias_adjust=100 --set autogain=1 \
    --set output_trim=-12 --report >quiet.json 2>/dev/null
check "--rate sets the demo rate" test "$(wav_field quiet.wav 'rate')" = "44100"
check "--set reaches readouts, autogain and trims" python3 - <<'PY'
import json
quiet, loud = json.load(open('quiet.json')), json.load(open('report.json'))
assert (quiet['acVoltage'], quiet['plateVoltage'], quiet['biasCurrent'], quiet['autogainStatus']) == (90, 360, 40, 2), quiet
PY

# Real inputs: mono WAV and stereo AIFF at their own rates, odd lengths, small blocks, PCM output.
make_input mono.wav 1 44100 10007 wav
make_input stereo.aiff 2 32000 5000 aiff
"$renderer" --input mono.wav --output mono-out.wav --block 64 --format pcm24 2>/dev/null
check "mono WAV in, stereo 24-bit WAV out, same rate and length" \
    test "$(wav_field mono-out.wav 'channels, rate, bits, frames')" = "(2, 44100, 24, 10007)"
"$renderer" --input stereo.aiff --output stereo-out.wav --block 1000 2>/dev/null
check "stereo AIFF in at its own rate and length" test "$(wav_field stereo-out.wav 'rate, frames')" = "(32000, 5000)"

# The tuner reads the input's end: the 220 Hz sine is an A3 (in tune against 440 Hz, a quarter-tone
# sharp against 427.6 Hz); silence has no note. A state sets the reference.
"$renderer" --input mono.wav --output tuned.wav --report >tuned.json 2>/dev/null
python3 - <<'PY'
import struct
open('silence.wav', 'wb').write(struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + 20000, b'WAVE', b'fmt ', 16, 1, 1,
                                             48000, 96000, 2, 16, b'data', 20000) + bytes(20000))
PY
"$renderer" --input silence.wav --output silent.wav --report >silent.json 2>/dev/null
"$renderer" --state-out tuner.state --output state-render.wav --input silence.wav 2>/dev/null
python3 - <<'PY'
import struct
data = open('tuner.state', 'rb').read()
text = data[8:].rstrip(b'\0').replace(b'referenceHz="440.0"', b'referenceHz="427.6"')
assert b'referenceHz="427.6"' in text, text
open('tuner-427.state', 'wb').write(data[:4] + struct.pack('<I', len(text) + 1) + text + b'\0')
PY
"$renderer" --input mono.wav --output tuned.wav --state-in tuner-427.state --report >tuned-427.json 2>/dev/null
check "the report carries the tuner's reading, null for silence, against the state's reference" python3 - <<'PY'
import json
tuner = json.load(open('tuned.json'))['tuner']
assert (tuner['note'], tuner['octave']) == ('A', 3) and abs(tuner['cents']) < 1 and abs(tuner['hz'] - 220) < 0.2, tuner
assert json.load(open('silent.json'))['tuner'] is None
sharp = json.load(open('tuned-427.json'))['tuner']
assert sharp['note'] == 'A' and 49 < sharp['cents'] < 51, sharp
PY

# Bus selection: Node1 is the guitar itself; the Cabinet bus is silent.
"$renderer" --input mono.wav --output node1.wav --bus Node1 2>/dev/null
"$renderer" --input mono.wav --output cabinet.wav --bus Cabinet 2>/dev/null
check "Node1 bus carries the dry input" python3 - <<'PY'
import struct
data = open('node1.wav', 'rb').read()
source = open('mono.wav', 'rb').read()
pos = data.index(b'data') + 8
first = struct.unpack('<' + 'f' * 200, data[pos:pos + 800])[0::2]
raw = struct.unpack('<' + 'h' * 100, source[44:244])
assert all(abs(a - b / 32768) < 1e-4 for a, b in zip(first, raw)), (first[:4], raw[:4])
PY
check "Cabinet bus is silent" python3 - <<'PY'
data = open('cabinet.wav', 'rb').read()
assert set(data[data.index(b'data') + 8:]) == {0}
PY

# The whole render's levels describe the files, not the last block: an input that ends in silence
# still reads its sine (EBU Tech 3341's first case, -23 LUFS, for two seconds) while the meters read
# the silent end, and the output's figures are those of the file written, whose first samples, the
# oversampling latency, were dropped. The silence is shorter than the 100 ms step between loudness
# blocks, so that every block the loudness takes in is all sine.
python3 - <<'PY'
import math, struct
rate, amplitude = 48000, 10 ** (-23 / 20)
frames = [amplitude * math.sin(2 * math.pi * 1000 * i / rate) if i < 2 * rate else 0.0 for i in range(2 * rate + 2400)]
body = b''.join(struct.pack('<ff', s, s) for s in frames)
open('tech3341.wav', 'wb').write(struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(body), b'WAVE', b'fmt ', 16, 3, 2,
                                             rate, rate * 8, 8, 32, b'data', len(body)) + body)
PY
"$renderer" --input tech3341.wav --output tech3341-out.wav --set oversampling=2 --report >tech3341.json 2>/dev/null
check "the report's whole-render levels describe the input and output files" python3 - <<'PY'
import json, math, struct
report = json.load(open('tech3341.json'))
whole_input, whole_output = report['wholeRender']['input'], report['wholeRender']['output']
assert report['inputRMS'] == -60, report['inputRMS']
assert abs(whole_input['integratedLufs'] + 23) <= 0.1, whole_input
assert abs(whole_input['samplePeakDbfs'] + 23) < 0.01, whole_input
assert abs(whole_input['truePeakDbtp'] + 23) < 0.05, whole_input
assert abs(whole_input['rmsDbfs'] - (-23 - 10 * math.log10(2) + 10 * math.log10(2 / 2.05))) < 0.01, whole_input

data = open('tech3341-out.wav', 'rb').read()
pos = data.index(b'data') + 8
size = struct.unpack('<I', data[pos - 4:pos])[0]
samples = struct.unpack('<' + 'f' * (size // 4), data[pos:pos + size])
rms = 10 * math.log10(sum(s * s for s in samples) / len(samples))
peak = 20 * math.log10(max(abs(s) for s in samples))
assert abs(whole_output['rmsDbfs'] - rms) < 1e-4, (whole_output, rms)
assert abs(whole_output['samplePeakDbfs'] - peak) < 1e-4, (whole_output, peak)
assert whole_output['truePeakDbtp'] >= peak - 1e-4, (whole_output, peak)
assert -70 < whole_output['integratedLufs'] < 10, whole_output
PY

# Oversampling delays the processor's output; the renderer takes the delay out, so an impulse comes
# out where it went in, on the main output and on a node bus, at every factor, in a file as long
# as the input.
python3 - <<'PY'
import struct
frames, at = 3001, 1234
body = b''.join(struct.pack('<h', 16000 if i == at else 0) for i in range(frames))
open('impulse.wav', 'wb').write(struct.pack('<4sI4s4sIHHIIHH4sI', b'RIFF', 36 + len(body), b'WAVE', b'fmt ', 16, 1, 1,
                                            48000, 96000, 2, 16, b'data', len(body)) + body)
PY
for factor in 0 1 2 3; do
    for bus in Main Node10; do
        "$renderer" --input impulse.wav --output "impulse-$factor-$bus.wav" --no-cabinet --set input_dest=11 \
            --set oversampling=$factor --bus $bus --block 100 2>/dev/null
        check "oversampling choice $factor: the $bus impulse lines up with the input" python3 - "impulse-$factor-$bus.wav" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pos = data.index(b'data') + 8
size = struct.unpack('<I', data[pos - 4:pos])[0]
left = struct.unpack('<' + 'f' * (size // 4), data[pos:pos + size])[0::2]
assert len(left) == 3001, len(left)
peak = max(range(len(left)), key=lambda i: abs(left[i]))
assert peak == 1234, peak
PY
    done
done

# The report shows the meters as the input's last block left them, not the silence that flushes
# the oversampling's latency after it: at every factor they read as at 1x, for a file that ends on a
# block boundary and for one that does not.
for frames in 49152 49000; do
    make_input "tone-$frames.wav" 1 48000 "$frames" wav
    for factor in 0 1 2 3; do
        "$renderer" --input "tone-$frames.wav" --output tone-out.wav --set oversampling=$factor --report \
            >"tone-$frames-$factor.json" 2>/dev/null
    done
    for factor in 1 2 3; do
        check "oversampling choice $factor, $frames frames: the report's meters read as at 1x" \
            python3 - "tone-$frames-0.json" "tone-$frames-$factor.json" <<'PY'
import json, sys
plain, oversampled = (json.load(open(name)) for name in sys.argv[1:])
assert -30 < plain['inputRMS'] < -10, plain
for meter, tolerance in (('inputRMS', 0.01), ('inputPeak', 0.01), ('outputRMS', 0.5), ('outputPeak', 0.5)):
    assert abs(oversampled[meter] - plain[meter]) <= tolerance, (meter, plain[meter], oversampled[meter])
PY
    done
done

# A cable changes the sound.
"$renderer" --input mono.wav --output patched.wav --cable 2:5 2>/dev/null
"$renderer" --input mono.wav --output plain.wav 2>/dev/null
check "a cable changes the output" bash -c '! cmp -s patched.wav plain.wav'

# The version is the project's one version number.
mkdir version && (cd version && "$renderer" --version >../version.txt 2>../stderr.txt)
check "--version prints the project's version" test "$(cat version.txt)" = "tubolix-render $expected_version"
check "--version renders nothing and says nothing else" test -z "$(ls -A version)" -a ! -s stderr.txt

# The parameter listing, in text and JSON, agrees with what the processor holds and accepts.
"$renderer" --list-parameters >parameters.txt 2>/dev/null
"$renderer" --list-parameters=json >parameters.json 2>/dev/null
"$renderer" --output listed-state.wav --state-out listed.state 2>/dev/null
check "text and JSON listings describe the same parameters, each in the saved state" python3 - <<'PY'
import json
lines = open('parameters.txt').read().splitlines()
assert lines[0] == '# id\tname\tunit\trange\tstep\tdefault\tchoices', lines[0]
rows = [line.split('\t') for line in lines[1:]]
listed = json.load(open('parameters.json'))
assert all(len(row) == 7 for row in rows), rows
assert [row[0] for row in rows] == [p['id'] for p in listed]
assert len({p['id'] for p in listed}) == len(listed)
number = lambda text: float(text)
for row, p in zip(rows, listed):
    low, high = row[3].split('..')
    assert (row[1], row[2]) == (p['name'], p['unit']), (row, p)
    assert (number(low), number(high), number(row[4]), number(row[5])) == (p['min'], p['max'], p['step'], p['default']), (row, p)
    assert row[6].split('|') == (p['choices'] or ['']), (row, p)
    assert p['min'] <= p['default'] <= p['max'], p
    if p['kind'] in ('choice', 'switch'):
        assert (p['min'], p['max'], p['step']) == (0, len(p['choices']) - 1, 1), p
state = open('listed.state', 'rb').read()[8:].decode('utf-8')
for p in listed:
    assert '<PARAM id="%s"' % p['id'] in state, p['id']
assert state.count('<PARAM id=') == len(listed)
PY
check "the listing names units, steps, choices and defaults as the processor defines them" python3 - <<'PY'
import json
listed = {p['id']: p for p in json.load(open('parameters.json'))}
assert {k: listed['preamp_gain'][k] for k in ('kind', 'min', 'max', 'step', 'default', 'unit')} == \
    {'kind': 'float', 'min': 0, 'max': 11, 'step': 0.1, 'default': 5, 'unit': ''}, listed['preamp_gain']
assert (listed['bias_adjust']['unit'], listed['input_trim']['unit'], listed['input_trim']['min']) == ('%', 'dB', -12)
variac = listed['variac_voltage']
assert (variac['kind'], variac['choices'], variac['default']) == ('choice', ['90V', '100V', '110V', '115V', '120V'], 4)
assert (listed['bypass']['kind'], listed['bypass']['choices'], listed['bypass']['default']) == ('switch', ['off', 'on'], 0)
assert listed['spectrum_viz']['default'] == 1
PY
# Every listed range is the one --set enforces: both ends of every range pass together (the
# missing input then stops the run before rendering), one step beyond either end is refused.
ends=()
while read -r identifier range step; do
    ends+=(--set "$identifier=${range%..*}" --set "$identifier=${range#*..}")
done < <(awk -F'\t' '!/^#/ { print $1, $4, $5 }' parameters.txt)
"$renderer" "${ends[@]}" --input missing.wav >/dev/null 2>stderr.txt
check "both ends of every listed range are accepted ($(cat stderr.txt))" grep -q "not found" stderr.txt
while read -r identifier range step; do
    for beyond in "$(python3 -c "print(${range#*..} + $step)")" "$(python3 -c "print(${range%..*} - $step)")"; do
        "$renderer" --set "$identifier=$beyond" --input missing.wav >/dev/null 2>stderr.txt
        check "$identifier: $beyond beyond the listed range $range is refused" grep -q "outside" stderr.txt
    done
done < <(awk -F'\t' '!/^#/ { print $1, $4, $5 }' parameters.txt)

# Mistakes.
echo "not audio at all" >noise.txt
mkdir -p readonly && chmod 0555 readonly
expect_failure "unknown option" 2 "unknown option --loud" --loud --output out.wav
expect_failure "unknown parameter" 2 "unknown parameter 'gain'" --set gain=3 --output out.wav
expect_failure "value out of range" 2 "outside" --set preamp_gain=12 --output out.wav
expect_failure "fractional choice" 2 "whole index" --set variac_voltage=1.5 --output out.wav
expect_failure "value not a number" 2 "not a number" --set bass=loud --output out.wav
# Read whole and without wrapping: neither a number with more after it nor an exponent past an int
# (which a wrapping reader takes as 0.5) passes for another value.
expect_failure "value with more after it" 2 "not a number" --set bass=1-2 --output out.wav
expect_failure "exponent past an int" 2 "not a number" --set master_volume=5e4294967295 --output out.wav
expect_failure "block size with more after it" 2 "--block" --block 64-1 --output out.wav
expect_failure "cable index" 2 "0..10" --cable 3:11 --output out.wav
expect_failure "malformed cable" 2 "SRC:DST" --cable 3-4 --output out.wav
expect_failure "unknown bus" 2 "Node1..Node10" --bus Node11 --output out.wav
expect_failure "bad block size" 2 "--block" --block 0 --output out.wav
expect_failure "missing value" 2 "needs a value" --output out.wav --input
expect_failure "unknown listing format" 2 "=text or =json" --list-parameters=xml --output out.wav
expect_failure "missing input" 1 "not found" --input missing.wav --output out.wav
expect_failure "non-audio input" 1 "WAV or AIFF" --input noise.txt --output out.wav
if [ "$(id -u)" -ne 0 ]; then
    expect_failure "unwritable output" 1 "cannot write" --output readonly/out.wav
fi
expect_failure "output in a missing folder" 1 "cannot write" --output missing-folder/out.wav

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
