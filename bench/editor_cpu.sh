#!/usr/bin/env bash
# What an open editor costs: the CPU of one core that a whole session uses, summed over all its
# processes (the host or the Standalone, JUCE's browser helper, WebKit's processes), measured from
# /proc once the page has loaded and settled.
#
#   bench/editor_cpu.sh plugin LV2_BUNDLE PLUGIN_URI [SECONDS]
#       the LV2 plug-in in jalv.gtk3 with its editor open, on JACK's dummy backend at 48 kHz, with
#       a metronome (jack_metro, 880 Hz clicks at 120 bpm) playing into its input
#   bench/editor_cpu.sh standalone STANDALONE_PROGRAM [SECONDS]
#       the Standalone idle with its editor open and no audio device
#
# SECONDS is how long to measure (default 10). Each run starts an X server (Xvfb) and, for the
# plug-in, a JACK server of its own, and stops everything it started on exit.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/plugin-hosts/host_support.sh"

# The page loads, asks for its layout and draws its first frames; the measurement starts after.
settle_seconds=10

usage() {
    sed -n '/^#   bench/,/^# SECONDS/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

give_up() {
    echo "FAILED: $*" >&2
    tail -n 20 "$work_dir"/*.log >&2 2>/dev/null
    exit 1
}

use_private_home() {
    export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_DATA_HOME="$work_dir/data" \
           XDG_CONFIG_HOME="$work_dir/config"
    mkdir -p "$HOME"
}

# measure PROCESS_GROUP SECONDS TITLE GOAL_PERCENT
measure() {
    local group=$1 seconds=$2 title=$3 goal=$4
    sleep "$settle_seconds"
    kill -0 "$group" 2>/dev/null || give_up "the session ended before it was measured"
    echo "$title"
    python3 "$here/process_group_cpu.py" "$group" "$seconds" | tee "$work_dir/measured.txt" | grep -v '^total_percent='
    local total
    total=$(sed -n 's/^total_percent=//p' "$work_dir/measured.txt")
    echo "  goal: at most $goal %: $(python3 -c "print('met' if $total <= $goal else 'NOT met')")"
}

# The plug-in's audio inputs, in JACK's order.
plugin_audio_inputs() {
    timeout 5 jack_lsp -t -p 2>/dev/null | awk '
        /^[^ \t]/ { port = $0; next }
        /properties:/ { input = ($0 ~ /input/); next }
        /audio/ { if (port ~ /^tubolix:/ && input) print port }'
}

measure_plugin() {
    local bundle=$1 uri=$2 seconds=$3
    require_commands jalv jalv.gtk3
    require_commands jackd2 jack_metro
    start_x_server
    start_jack_server editor-cpu-bench
    use_private_home
    export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)

    # jalv stops at the end of its standard input: it gets a pipe that this script holds open.
    mkfifo "$work_dir/jalv-commands"
    exec 7<>"$work_dir/jalv-commands"
    group_input="$work_dir/jalv-commands" start_in_group jalv.log jalv.gtk3 --jack-name tubolix -x "$uri"
    local jalv_pid=$started_pid
    wait_until 60 jack_has_port '^tubolix:' || give_up "jalv did not load the plug-in"
    wait_until 60 has_browser_processes "$jalv_pid" || give_up "the editor's browser did not start"

    start_in_group metronome.log jack_metro --name metronome --bpm 120 --frequency 880 --amplitude 0.5 \
        --duration 100
    wait_until 10 jack_has_port '^metronome:' || give_up "the metronome did not start"
    local metronome_port input
    metronome_port=$(timeout 5 jack_lsp 2>/dev/null | grep -m 1 '^metronome:')
    while IFS= read -r input; do
        jack_connect "$metronome_port" "$input" || give_up "cannot connect the metronome to $input"
    done < <(plugin_audio_inputs)

    measure "$jalv_pid" "$seconds" \
        "(b) the LV2 in jalv.gtk3, editor open, a metronome into its input, JACK dummy at 48 kHz:" 5
}

measure_standalone() {
    local program=$1 seconds=$2
    start_x_server
    use_private_home
    # No JACK server runs and none may be started: the Standalone finds no audio device.
    export JACK_NO_START_SERVER=1
    start_in_group standalone.log "$program"
    local pid=$started_pid
    wait_until 60 has_browser_processes "$pid" || give_up "the editor's browser did not start"

    measure "$pid" "$seconds" "(c) the Standalone idle, editor open, no audio device:" 1
}

case "${1:-}" in
    plugin)
        [ $# -ge 3 ] || usage
        measure_plugin "$2" "$3" "${4:-10}"
        ;;
    standalone)
        [ $# -ge 2 ] || usage
        measure_standalone "$2" "${3:-10}"
        ;;
    *)
        usage
        ;;
esac
