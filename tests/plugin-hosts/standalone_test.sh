#!/usr/bin/env bash
# The Standalone as a user runs it, twice: on a private X server, with JACK's dummy backend as its
# audio device. Each run must open the device, stay up, and quit cleanly when its window is
# closed, saving the plug-in state to its settings file; the second run must restore that state
# (here edited between the runs) and save it again on the way out.
#   standalone_test.sh STANDALONE_PROGRAM WINDOW_MANAGER_STAND_IN
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/host_support.sh"

program=$1
window_manager=$2
require_commands python3 python3
start_x_server
"$window_manager" start
start_jack_server standalone-test

export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_DATA_HOME="$work_dir/data" \
       XDG_CONFIG_HOME="$work_dir/config"
settings="$HOME/.config/Tubolix.settings"
write_jack_settings "$settings"

# run_standalone NAME: starts the program, checks it plays through JACK and stays up, then closes
# its window the way a user does and waits for it to quit.
run_standalone() {
    local name=$1
    start_in_group "$name.log" "$program"
    local pid=$started_pid
    check "$name: the Standalone opens its JACK device" wait_until 40 jack_has_port '^Tubolix:'
    sleep 3
    check "$name: the Standalone is still running after three seconds" kill -0 "$pid"
    check "$name: its window takes the close request" wait_until 20 "$window_manager" close "$pid" Tubolix
    check "$name: it saves and quits with status 0 within 20 seconds" quits_cleanly "$pid" 20
}

saved_document() {
    python3 "$here/standalone_settings.py" show "$settings"
}

run_standalone first-run
check "the settings keep the JACK device" grep -q 'deviceType="JACK"' "$settings"
check "the settings hold the plug-in state" grep -q 'name="filterState"' "$settings"
saved_document >"$work_dir/first-state.log" 2>&1
check "the saved state is the processor's document" grep -q '<Routing' "$work_dir/first-state.log"

# Between the runs: a higher preamp gain and a cable from Node4 to Node8.
python3 "$here/standalone_settings.py" edit "$settings" preamp_gain=8.5 3:7

run_standalone second-run
saved_document >"$work_dir/second-state.log" 2>&1
check "the second run restored the edited gain and saved it again" \
    grep -Eq '<PARAM id="preamp_gain" value="8\.5"' "$work_dir/second-state.log"
check "the second run restored the edited cable and saved it again" \
    grep -Eq '<Connection src="3" dst="7" enabled="1"' "$work_dir/second-state.log"
finish
