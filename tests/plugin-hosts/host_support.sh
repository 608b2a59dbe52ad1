# Sourced by the plug-in host tests. Every server and host a test starts runs in a process group
# of its own, is waited for with a deadline and is ended on exit, whatever happened.
# Exit status 77 tells CTest the test was skipped; that is used only when a host is not installed.

work_dir=$(mktemp -d "${TMPDIR:-/tmp}/tubolix-host.XXXXXX")
started_groups=()
failures=0

# Last started, first stopped: clients leave before their server, so the server can unregister
# itself and the next test finds the JACK server table clean.
stop_started_groups() {
    local index
    for ((index = ${#started_groups[@]} - 1; index >= 0; index--)); do
        stop_group "${started_groups[index]}"
    done
    rm -rf "$work_dir"
}

# stop_group GROUP: asks a process group to end, and ends it after five seconds.
stop_group() {
    local group=$1
    kill -TERM -- "-$group" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 -- "-$group" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null
    wait "$group" 2>/dev/null
}
# Quietly: the shell would otherwise announce every group it had to kill.
trap 'stop_started_groups 2>/dev/null' EXIT

skip() {
    echo "SKIPPED: $*"
    exit 77
}

check() {
    local description=$1
    shift
    if "$@"; then
        echo "ok: $description"
    else
        echo "FAILED: $description"
        failures=$((failures + 1))
    fi
}

finish() {
    [ "$failures" -eq 0 ] || { echo "$failures check(s) failed; logs follow"; tail -n 20 "$work_dir"/*.log 2>/dev/null; }
    [ "$failures" -eq 0 ]
    exit $?
}

# require_commands PACKAGE COMMAND...: skips when the host's package is not installed.
require_commands() {
    local package=$1 command
    shift
    for command in "$@"; do
        command -v "$command" >/dev/null 2>&1 \
            || skip "'$command' is not installed (Debian package $package; scripts/bootstrap.sh installs it)"
    done
}

# start_in_group LOG COMMAND...: runs COMMAND as the leader of a new process group; sets started_pid.
# Its standard input is $group_input when set, else nothing.
start_in_group() {
    local log=$1
    shift
    setsid "$@" >"$work_dir/$log" 2>&1 <"${group_input:-/dev/null}" &
    started_pid=$!
    started_groups+=("$started_pid")
}

# wait_until SECONDS COMMAND...: polls COMMAND every tenth of a second until it succeeds.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# start_jack_server NAME: a JACK server of this test's own on the dummy backend (no sound card,
# real-time pacing). It runs synchronously with a generous client timeout and long periods: on a
# busy machine a late client then delays a cycle instead of leaving a gap in what the test
# records. JACK keeps a machine-wide table of at most eight servers and reclaims the entry of a
# server that died only for a new server of the same name, so each test keeps one fixed name.
start_jack_server() {
    require_commands jackd2 jackd jack_lsp jack_connect
    export JACK_DEFAULT_SERVER="tubolix-$1"
    export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
    start_in_group jackd.log jackd --no-realtime --sync --timeout 5000 --name "$JACK_DEFAULT_SERVER" \
        -d dummy --rate 48000 --period 1024 --capture 2 --playback 2
    wait_until 15 timeout 5 jack_lsp || { echo "FAILED: the JACK server did not start"; cat "$work_dir/jackd.log"; exit 1; }
}

# An X server of this test's own; Xvfb chooses a free display and names it once it accepts clients.
# It never resets, so what one client leaves on it (interned atoms) outlives that client.
start_x_server() {
    require_commands xvfb Xvfb
    local display_file="$work_dir/display"
    : >"$display_file"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >"$work_dir/xvfb.log" 2>&1 &
    started_groups+=("$!")
    wait_until 10 test -s "$display_file" || { echo "FAILED: Xvfb did not start"; cat "$work_dir/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n 1 "$display_file")"
}

# jack_has_port PATTERN: some port of the running server matches the extended regular expression.
# A client killed while it registers can leave the server waiting for it, so the listing gets all
# the time a busy machine may need rather than a short timeout.
jack_has_port() {
    timeout 30 jack_lsp 2>/dev/null | grep -Eq "$1"
}

# quits_cleanly PID SECONDS: the process ends within SECONDS with status 0.
quits_cleanly() {
    local pid=$1
    wait_until "$2" sh -c "! kill -0 $pid" || return 1
    wait "$pid"
}

# An ended process stays a zombie until its parent waits for it: a group's leader until the test
# does, an orphan until the reaper does (which a container may lack). Only the others still run.
has_ended() {
    ! ps -o stat= -p "$1" | grep -qv Z
}

group_has_ended() {
    ! ps -o stat= -g "$1" | grep -qv Z
}

# has_browser_processes GROUP: the editor's browser helper and WebKit's web process run in the group.
has_browser_processes() {
    pgrep -g "$1" -f -- '--juce-gtkwebkitfork-child' >/dev/null && pgrep -g "$1" -f WebKitWebProcess >/dev/null
}

# ends_with_its_browser NAME PID SIGNAL: PID, the leader of its process group, shows the editor.
# Waits for the editor's browser processes, ends PID with SIGNAL and checks that PID ends and that
# nothing of its group (the browser helper, WebKit's processes) outlives it by more than two seconds.
ends_with_its_browser() {
    local name=$1 pid=$2 signal=$3
    if ! wait_until 60 has_browser_processes "$pid"; then
        check "$name: the editor's browser processes start" false
        return
    fi

    kill "-$signal" "$pid"
    check "$name: it ends on SIG$signal" wait_until 20 has_ended "$pid"
    check "$name: no browser process outlives it by more than two seconds" wait_until 2 group_has_ended "$pid"
    ps -o pid,ppid,stat,pcpu,args -g "$pid" | cut -c1-120 >"$work_dir/$name-left.log"
    wait "$pid" 2>/dev/null
}

# write_jack_settings FILE: the Standalone's settings file holding only the device choice a user
# would make in its audio settings (JACK, system ports), and no saved state.
write_jack_settings() {
    mkdir -p "$(dirname "$1")"
    cat >"$1" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
SETTINGS
}
