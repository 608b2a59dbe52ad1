#!/usr/bin/env bash
# Tubolix in a real DAW: headless Ardour 7 builds a session for each format (a stereo track with
# strict I/O records two seconds of its Dummy backend's sine sweep through the plug-in, with a few
# parameters set and 4x oversampling), saves it, exports it with ardour7-export, opens it again in
# a fresh process and exports once more. The parameters must read back in Ardour's own controls
# after the build, after reopening and after a factory preset chosen from Ardour's list, both exports must be the same, and they must be what
# tubolix-render makes of the recorded take with the same settings, sample for sample: Ardour
# compensates the plug-in's latency as the renderer drops it, so any misalignment of a sweep
# would show as a large difference. Only the first 150 ms are left out: Ardour starts its
# transport with a declick (silence, then a short fade in), and the amplifier's filters and
# cabinet ring with that difference for about 90 ms.
# The reopened session is also saved as a snapshot in which an automation lane in Play holds the
# Master Volume at a value other than its control's and steps to a third halfway: that snapshot's
# export must be what the renderer makes of the take with the lane's first value before the step
# and with its second after it, and not the session's export, so the lane, not the control, is
# what played, and it played in time. Left out are the 50 ms before the step (the lane's short
# ramp into it lies there) and the same 150 ms of ringing after it.
#   ardour_session_test.sh LV2_BUNDLE VST3_BUNDLE LV2_URI RENDERER
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/host_support.sh"

lv2_bundle=$(cd "$1" && pwd)
vst3_bundle=$(cd "$2" && pwd)
uri=$3
renderer=$4
require_commands ardour ardour7-lua ardour7-export
require_commands python3 python3
scanner=$(dpkg -L ardour 2>/dev/null | grep -m 1 '/ardour-vst3-scanner$')
[ -n "$scanner" ] && [ -x "$scanner" ] || skip "Ardour's VST3 scanner is not installed (Debian package ardour)"

# JUCE opens an X display as the plug-in loads: one of the test's own.
start_x_server
# Nothing of the user's Ardour configuration, cache or presets is read or written.
export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_CONFIG_HOME="$work_dir/config"
mkdir -p "$HOME/.vst3" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$work_dir/lv2"
# The LV2 path holds only the bundle under test, so an installed Tubolix cannot stand in for it.
ln -s "$lv2_bundle" "$work_dir/lv2/Tubolix.lv2"
export LV2_PATH="$work_dir/lv2"
# Headless Ardour takes VST3 plug-ins only from its scanner's cache.
ln -s "$vst3_bundle" "$HOME/.vst3/Tubolix.vst3"
LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    timeout 60 "$scanner" --force "$HOME/.vst3/Tubolix.vst3" >"$work_dir/scanner.log" 2>&1
check "Ardour's scanner indexes the VST3 bundle" sh -c "find '$XDG_CACHE_HOME' -name '*.v3i' | grep -q ."

# Ardour's control labels with the values to set.
settings="Preamp Gain=7.5,Bass=3,Treble=8,Master Volume=6,Beef Mod=1,Oversampling=2"
# The same settings for the renderer.
render_settings=(--set preamp_gain=7.5 --set bass=3 --set treble=8 --set master_volume=6 --set mod_beef=1
                 --set oversampling=2)
# What the untouched parameters must read: their defaults.
defaults="Middle=5,Presence=5,Variac Voltage=4,Bias Adjust (RV1)=50,Spectrum Analyzers=1,Input Trim=0,Gate Threshold=-80,Gate Release=100"
# The factory preset chosen after reopening, what it sets, and what it leaves alone (the Input
# Trim is moved to 3 dB just before it).
preset="Crunch Classic"
preset_values="Preamp Gain=6.6,Bass=4,Middle=7,Treble=6,Presence=5,Master Volume=4.4,Bias Adjust (RV1)=50,Variac Voltage=4,Beef Mod=0,Plexi Mid Mod=0,Input Destination=0"
kept_by_preset="Input Trim=3,Oversampling=2,Gate Threshold=-80,Gate Release=100"
# The lane: a parameter, its value over the take's first half and over the second, none of them
# the control's; and the renderer's name for that parameter.
lane="Master Volume=3,9"
lane_id=master_volume

# reads_back LOG VALUES [KIND]: every "Label=value" of VALUES is what LOG's "param" lines (or
# KIND's) show.
reads_back() {
    local log=$1 kind=${3:-param} pair label value shown
    local IFS=,
    for pair in $2; do
        label=${pair%%=*} value=${pair#*=}
        shown=$(grep -F "$kind $label=" "$log" | grep -m 1 "^$kind " | cut -d= -f2)
        [ -n "$shown" ] || { echo "  $label: no control"; return 1; }
        awk -v a="$shown" -v b="$value" 'BEGIN { exit !((a - b) ^ 2 < 1e-6) }' \
            || { echo "  $label reads $shown, not $value"; return 1; }
    done
}

# at_most VALUE LIMIT: the number VALUE is a number no larger than LIMIT.
at_most() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a == a + 0 && a <= b) }'
}

# export_session DIR WAV LOG [SNAPSHOT]: the session (or one of its snapshots) exported with
# ardour7-export. Ardour 7.3 now and then deadlocks as an export starts on a busy machine (its main
# thread waits for the butler thread, which waits in butler_transport_work; no plug-in code runs on
# any thread), so an export that has not finished within a minute (ten seconds is usual) is ended
# and tried once more.
export_session() {
    local dir=$1 wav=$2 log=$3 snapshot=${4:-session} attempt
    for attempt in 1 2; do
        rm -f "$wav"
        timeout 60 ardour7-export -b float -o "$wav" "$dir" "$snapshot" >"$log" 2>&1 && [ -s "$wav" ] && return 0
        echo "ardour7-export did not finish (attempt $attempt); its log ends:"
        tail -n 3 "$log"
    done
    return 1
}

compare() {
    python3 "$here/compare_exports.py" diff "$@" | sed -n 's/^max_diff=\([^ ]*\).*/\1/p'
}

# at_least VALUE LIMIT: the number VALUE is a number no smaller than LIMIT.
at_least() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(a == a + 0 && a >= b) }'
}

# sum A B: A + B, for the seconds the comparisons of the lane's halves start and end at.
sum() {
    awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'
}

run_format() {
    local format=$1 plugin=$2
    local dir="$work_dir/$format" log="$work_dir/$format"
    timeout 150 ardour7-lua "$here/ardour_session.lua" build "$dir" session "$format" "$plugin" "$settings" \
        >"$log-build.log" 2>&1
    check "$format: Ardour records a take through the plug-in and saves" grep -q '^recorded [1-9]' "$log-build.log"
    check "$format: Ardour lists the 22 parameters" grep -qx 'parameters 22' "$log-build.log"
    check "$format: the controls show the values set" reads_back "$log-build.log" "$settings"
    check "$format: the untouched controls show the plug-in's defaults" reads_back "$log-build.log" "$defaults"

    check "$format: ardour7-export exports the session" export_session "$dir" "$log-export1.wav" "$log-export1.log"

    timeout 150 ardour7-lua "$here/ardour_session.lua" read "$dir" session "$format" "$preset" "$lane" \
        >"$log-read.log" 2>&1
    check "$format: after reopening, the controls show the values set" reads_back "$log-read.log" "$settings"
    check "$format: after reopening, the untouched controls show the defaults" reads_back "$log-read.log" "$defaults"
    check "$format: after choosing $preset in Ardour, the controls show its values" \
        reads_back "$log-read.log" "$preset_values" preset
    check "$format: and the controls it leaves alone keep theirs" reads_back "$log-read.log" "$kept_by_preset" preset
    check "$format: ardour7-export exports the reopened session" \
        export_session "$dir" "$log-export2.wav" "$log-export2.log"
    [ -s "$log-export1.wav" ] && [ -s "$log-export2.wav" ] || return
    local latency rerun level
    latency=$(awk '/^latency / { print $2 }' "$log-read.log")
    rerun=$(compare "$log-export1.wav" "$log-export2.wav")
    level=$(python3 "$here/compare_exports.py" diff "$log-export1.wav" "$log-export1.wav" | sed -n 's/^rms=//p')
    echo "$format: latency ${latency:-?} samples, export RMS $level, exports differ by at most $rerun"
    check "$format: the plug-in reports its 4x latency (${latency:-none})" test "${latency:-0}" -gt 0
    check "$format: the export is not silent" awk -v r="$level" 'BEGIN { exit !(r > 0.01) }'
    check "$format: the reopened session exports what the first export did" at_most "$rerun" 1e-6

    local take=("$dir"/interchange/*/audiofiles/*%L.wav) rendered
    python3 "$here/compare_exports.py" interleave "${take[0]}" "${take[0]/\%L.wav/%R.wav}" "$log-take.wav"
    "$renderer" --input "$log-take.wav" --output "$log-rendered.wav" --format float "${render_settings[@]}" \
        >"$log-render.log" 2>&1
    rendered=$(compare "$log-rendered.wav" "$log-export1.wav" 0 0.15)
    echo "$format: the renderer's output of the take differs from the export by at most $rendered"
    check "$format: the export is what tubolix-render makes of the take, aligned" at_most "$rendered" 1e-5

    check "$format: ardour7-export exports the snapshot with the automation lane" \
        export_session "$dir" "$log-automated.wav" "$log-automated.log" automated || return
    local step values first second before after moved
    step=$(awk '/^step / { print $2 }' "$log-read.log")
    check "$format: the lane steps halfway through the take (${step:-none} s)" \
        awk -v s="${step:-0}" 'BEGIN { exit !(s >= 0.5 && s <= 2) }' || return
    values=${lane#*=} first=${values%,*} second=${values#*,}
    "$renderer" --input "$log-take.wav" --output "$log-rendered-first.wav" --format float "${render_settings[@]}" \
        --set "$lane_id=$first" >>"$log-render.log" 2>&1
    "$renderer" --input "$log-take.wav" --output "$log-rendered-second.wav" --format float "${render_settings[@]}" \
        --set "$lane_id=$second" >>"$log-render.log" 2>&1
    before=$(compare "$log-rendered-first.wav" "$log-automated.wav" 0 0.15 "$(sum "$step" -0.05)")
    after=$(compare "$log-rendered-second.wav" "$log-automated.wav" 0 "$(sum "$step" 0.15)")
    moved=$(compare "$log-export1.wav" "$log-automated.wav" 0 0.15)
    echo "$format: with the lane ($lane, step at $step s) the export differs from the renderer's by at most" \
         "$before before the step and $after after it, and from the control's export by up to $moved"
    check "$format: before the step, the lane's first value is what played" at_most "$before" 1e-5
    check "$format: after the step, the lane's second value is what played" at_most "$after" 1e-5
    check "$format: the lane's export is not the control's" at_least "$moved" 1e-3
}

run_format LV2 "$uri"
run_format VST3 Tubolix
finish
