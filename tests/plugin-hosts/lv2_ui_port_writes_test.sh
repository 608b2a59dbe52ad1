#!/usr/bin/env bash
# The LV2 plug-in and its UI in a host built on lilv and suil (tubolix-lv2-ui-host), under a private
# X server: a change made inside the plug-in (a MIDI program change, a restored state) reaches the
# host's control ports through the UI's write function, with the values the plug-in then holds,
# and the UI writes no port whose parameter did not change.
#   lv2_ui_port_writes_test.sh LV2_BUNDLE PLUGIN_URI [HOST_PROGRAM]
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/host_support.sh"

bundle=$1
uri=$2
host_program=${3:-}
[ -n "$host_program" ] \
    || skip "tubolix-lv2-ui-host was not built: lilv and suil were not found (Debian packages liblilv-dev and libsuil-dev; scripts/bootstrap.sh installs them)"
start_x_server
export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_DATA_HOME="$work_dir/data" \
       XDG_CONFIG_HOME="$work_dir/config"
mkdir -p "$HOME"

start_in_group ui-host.log "$host_program" "$uri"
host_pid=$started_pid
if wait_until 200 has_ended "$host_pid"; then
    wait "$host_pid"
    status=$?
else
    status="still running after 200 s"
fi
cat "$work_dir/ui-host.log"
check "the host's checks pass (exit status: $status)" test "$status" = 0
check "no browser process outlives the host by more than two seconds" wait_until 2 group_has_ended "$host_pid"
finish
