#!/usr/bin/env bash
# The LV2 plug-in at work in jalv on a JACK server: JACK's example client plays a sine into it,
# jack_rec records the sine and the plug-in's main output side by side, and the output must be
# the amplifier's answer: clearly audible and rich in harmonics the clean sine does not have.
#   jalv_audio_test.sh LV2_BUNDLE PLUGIN_URI
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/host_support.sh"

bundle=$1
uri=$2
require_commands jalv jalv
require_commands jackd2 jack_simple_client jack_rec
require_commands python3 python3
# JUCE opens an X display as the plug-in loads, ":0" when none is set: it gets one of its own, so
# that no other X server's coming and going can reach it.
start_x_server
start_jack_server jalv-test
export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)

# jalv reads commands from its standard input, and stops at its end: it gets a pipe that the test
# holds open, and is ended with SIGTERM, as a session manager ends it.
mkfifo "$work_dir/jalv-commands"
exec 7<>"$work_dir/jalv-commands"
group_input="$work_dir/jalv-commands" start_in_group jalv.log jalv -x -n tubolix "$uri"
jalv_pid=$started_pid

wait_until 30 jack_has_port '^tubolix:' || { echo "FAILED: jalv did not load the plug-in"; finish; }

start_in_group tone.log jack_simple_client
wait_until 10 jack_has_port '^jack_simple_client:output1'

# plugin_audio_ports in|out: the plug-in's audio ports of one direction, in JACK's order.
plugin_audio_ports() {
    timeout 5 jack_lsp -t -p 2>/dev/null | awk -v wanted="$1" '
        /^[^ \t]/ { port = $0; next }
        /properties:/ { direction = ($0 ~ /input/) ? "in" : "out"; next }
        /audio/ { if (port ~ /^tubolix:/ && direction == wanted) print port }'
}
audio_inputs=($(plugin_audio_ports in))
audio_outputs=($(plugin_audio_ports out))
check "jalv shows 2 audio inputs (${#audio_inputs[@]})" test "${#audio_inputs[@]}" -eq 2
check "jalv shows 24 audio outputs, main and 11 stereo buses (${#audio_outputs[@]})" test "${#audio_outputs[@]}" -eq 24
[ "${#audio_inputs[@]}" -ge 1 ] && [ "${#audio_outputs[@]}" -ge 1 ] || finish

jack_connect jack_simple_client:output1 "${audio_inputs[0]}"
jack_connect jack_simple_client:output1 "${audio_inputs[1]:-${audio_inputs[0]}}"
recording="$work_dir/recording.wav"
timeout 30 jack_rec -f "$recording" -d 3 -B 262144 jack_simple_client:output1 "${audio_outputs[0]}" \
    >"$work_dir/jack_rec.log" 2>&1
check "jack_rec recorded the plug-in" test -s "$recording"
check "jalv is still running after the recording" kill -0 "$jalv_pid"

read -r frequency input_rms output_rms input_harmonics output_harmonics < <(
    python3 "$here/tone_analysis.py" "$recording" 0 1 | sed 's/[a-z_]*=//g')
echo "tone ${frequency} Hz: input RMS $input_rms, output RMS $output_rms," \
     "harmonics in $input_harmonics, out $output_harmonics"
above() { python3 -c "import sys; sys.exit(0 if float('$1') > float('$2') else 1)"; }
check "the sine reached the plug-in" above "$input_rms" 0.05
check "the recorded sine is clean" above 0.01 "$input_harmonics"
check "the amplifier's output is audible" above "$output_rms" 0.01
check "the amplifier adds harmonics" above "$output_harmonics" 0.1

kill -TERM "$jalv_pid"
check "jalv unloads the plug-in and quits cleanly" quits_cleanly "$jalv_pid" 15
finish
