#!/usr/bin/env bash
# The Standalone's editor runs its browser in helper processes: a second copy of the program started
# with --juce-gtkwebkitfork-child, and WebKit's own web and network processes below it. However the
# Standalone ends, ended by SIGTERM or killed outright, none of them may outlive it: each run checks
# that the program's process group is empty within a couple of seconds of the program's end.
#   standalone_helper_exit_test.sh STANDALONE_PROGRAM
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/host_support.sh"

program=$1
require_commands procps pgrep ps
start_x_server

export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_DATA_HOME="$work_dir/data" \
       XDG_CONFIG_HOME="$work_dir/config"
mkdir -p "$HOME"

for signal in TERM KILL; do
    start_in_group "standalone-$signal.log" "$program"
    ends_with_its_browser "standalone-$signal" "$started_pid" "$signal"
done
finish
