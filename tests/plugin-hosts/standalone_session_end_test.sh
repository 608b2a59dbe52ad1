#!/usr/bin/env bash
# The Standalone keeps the user's state however its session ends: by SIGTERM (a logout, a
# shutdown, `kill`), by SIGHUP (its terminal closed), or by losing its X server (the desktop
# session ended under it). Each run starts from settings without a saved state, so the state in
# the settings file afterwards can only come from the program saving on its way out.
#   standalone_session_end_test.sh STANDALONE_PROGRAM
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/host_support.sh"

program=$1

export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_DATA_HOME="$work_dir/data" \
       XDG_CONFIG_HOME="$work_dir/config"
settings="$HOME/.config/Tubolix.settings"

# end_session NAME HOW: runs the Standalone on an X server and a JACK server of its own, ends the
# session HOW (a signal name, or "x-server-lost") once it plays, and checks what the settings file
# then holds. A fresh JACK server for each session keeps one session's fault from failing the next.
end_session() {
    local name=$1 how=$2
    start_jack_server standalone-session-end
    local jack_server=$started_pid
    write_jack_settings "$settings"
    start_x_server
    local x_server=${started_groups[-1]}
    start_in_group "$name.log" "$program"
    local pid=$started_pid
    check "$name: the Standalone opens its JACK device" wait_until 40 jack_has_port '^Tubolix:'
    check "$name: its editor serves the page" wait_until 40 grep -q 'Tubolix: Serving index.html' "$work_dir/$name.log"
    if [ "$how" = x-server-lost ]; then
        kill -KILL -- "-$x_server"
    else
        kill "-$how" "$pid"
    fi
    check "$name: it ends within 20 seconds" wait_until 20 has_ended "$pid"
    check "$name: the settings file holds the state" grep -q 'name="filterState"' "$settings"
    check "$name: the saved state is the processor's document" \
        sh -c "python3 '$here/standalone_settings.py' show '$settings' | grep -q '<Routing'"
    check "$name: the device choice is kept" grep -q 'deviceType="JACK"' "$settings"
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    stop_group "$x_server"
    stop_group "$jack_server"
    mv "$work_dir/jackd.log" "$work_dir/jackd-$name.log"
}

end_session sigterm TERM
end_session sighup HUP
end_session x-server-lost x-server-lost
finish
