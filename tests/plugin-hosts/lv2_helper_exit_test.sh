#!/usr/bin/env bash
# The LV2 plug-in's editor in jalv's GTK window: JUCE writes a helper program to the temporary folder
# that loads the plug-in and shows the page, with WebKit's processes below it. When the host dies
# (killed outright, as a crash ends it), none of them may outlive it by more than two seconds, and
# the helper program does not stay behind in the temporary folder.
#   lv2_helper_exit_test.sh LV2_BUNDLE PLUGIN_URI
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/host_support.sh"

bundle=$1
uri=$2
require_commands jalv jalv.gtk3
start_x_server
start_jack_server lv2-helper-exit-test
export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_DATA_HOME="$work_dir/data" \
       XDG_CONFIG_HOME="$work_dir/config"
mkdir -p "$HOME"

# jalv stops at the end of its standard input: it gets a pipe that the test holds open.
mkfifo "$work_dir/jalv-commands"
exec 7<>"$work_dir/jalv-commands"
group_input="$work_dir/jalv-commands" start_in_group jalv.log jalv.gtk3 "$uri"
jalv_pid=$started_pid
wait_until 60 has_browser_processes "$jalv_pid"
helper_program=$(ps -o args= -g "$jalv_pid" | awk '$1 ~ /_juce_linux_subprocess$/ { print $1; exit }')
check "the helper runs a program JUCE wrote for it" test -x "$helper_program"

ends_with_its_browser jalv-KILL "$jalv_pid" KILL
check "the helper program is removed with the helper" test ! -e "$helper_program"
finish
