#!/usr/bin/env bash
# Runs a window check (the editor's, the idle window's, the screenshot) on a private X server (Xvfb).
#   run_editor_window_check.sh PROGRAM OUTPUT_FOLDER [ARGUMENT...]
# The program gets the ARGUMENTs, or without any the path of its screenshot, OUTPUT_FOLDER/tubolix-editor.png.
# Exit status 77 (skipped) only when no X server can be started. The screenshot, the browser's
# cache and data folders and the X server's log all stay in OUTPUT_FOLDER.
set -uo pipefail

program=$1
output_dir=$2
shift 2
[ $# -gt 0 ] || set -- "$output_dir/tubolix-editor.png"
time_limit_seconds=60

mkdir -p "$output_dir"
export XDG_CACHE_HOME="$output_dir/cache" XDG_DATA_HOME="$output_dir/data" XDG_CONFIG_HOME="$output_dir/config"

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIPPED: no X server: Xvfb is not installed (scripts/bootstrap.sh installs it)"
    exit 77
fi

# Xvfb chooses a free display itself and names it on descriptor 3 once it accepts clients.
display_file="$output_dir/display"
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$output_dir/xvfb.log" &
xvfb_pid=$!
app_pid=
cleanup() {
    # The check and the browser process it starts share one process group; end all of it.
    [ -n "$app_pid" ] && kill -KILL -- "-$app_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$display_file" ]; then
    echo "SKIPPED: could not start an X server (Xvfb): $(tail -n 3 "$output_dir/xvfb.log")"
    exit 77
fi
export DISPLAY=":$(head -n 1 "$display_file")"

# Started from a script without job control, the program is not a group leader, so setsid makes
# it one without forking: its pid names the group.
setsid "$program" "$@" &
app_pid=$!

deadline=$((SECONDS + time_limit_seconds))
while kill -0 "$app_pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "FAILED: the check did not finish within ${time_limit_seconds} s"
        kill -KILL -- "-$app_pid" 2>/dev/null
        break
    fi
    sleep 0.2
done
wait "$app_pid"
status=$?
[ "$status" -eq 0 ] || echo "FAILED: the check ended with status $status"
exit "$status"
