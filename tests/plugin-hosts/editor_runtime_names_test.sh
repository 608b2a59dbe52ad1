#!/usr/bin/env bash
# The editor on a machine with the run-time libraries only: the Standalone, started by its name
# through PATH as a desktop or a shell starts it, runs where the unversioned library names that
# only the -dev packages install (libwebkit2gtk-4.1.so and the rest) do not exist, and must still
# show its page. Here they are hidden in a mount namespace of
# the program's own (an overlay with those names deleted over the library folder), so the machine
# is left as it is. Needs root for the mounts; skipped without.
#   editor_runtime_names_test.sh STANDALONE_PROGRAM
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host_support.sh"

program=$1
[ "$(id -u)" -eq 0 ] || skip "hiding the libraries needs root (mount namespace and overlay)"
require_commands util-linux unshare

webkit=$(ldconfig -p | awk '$1 == "libwebkit2gtk-4.1.so.0" { print $NF; exit }')
[ -n "$webkit" ] || { echo "FAILED: libwebkit2gtk-4.1.so.0 is not installed (Debian package libwebkit2gtk-4.1-0)"; exit 1; }
library_dir=$(dirname "$(realpath "$webkit")")
mkdir -p "$work_dir/upper" "$work_dir/overlay-work"
for name in libwebkit2gtk-4.1.so libjavascriptcoregtk-4.1.so libsoup-3.0.so libgtk-3.so libglib-2.0.so; do
    mknod "$work_dir/upper/$name" c 0 0 # an overlay's mark for a deleted file
done

start_x_server
export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_DATA_HOME="$work_dir/data" \
       XDG_CONFIG_HOME="$work_dir/config"
start_in_group standalone.log unshare --mount --propagation private sh -c '
    mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/upper,workdir=$2/overlay-work" "$1" || exit 1
    for name in libwebkit2gtk-4.1.so libjavascriptcoregtk-4.1.so libsoup-3.0.so libgtk-3.so libglib-2.0.so; do
        if [ -e "$1/$name" ]; then echo "$name is still visible"; exit 1; fi
    done
    echo "unversioned names hidden in $1"
    PATH="$(dirname "$3"):$PATH" exec "$(basename "$3")"' sh "$library_dir" "$work_dir" "$(realpath "$program")"
standalone=$started_pid

check "the unversioned names are hidden from the program" wait_until 20 grep -q 'unversioned names hidden' "$work_dir/standalone.log"
check "the editor serves its page all the same" wait_until 45 grep -q 'Tubolix: Serving index.html' "$work_dir/standalone.log"
check "the page asks for its layout" wait_until 20 grep -q 'Tubolix: Window resize - content: ' "$work_dir/standalone.log"
kill -TERM "$standalone"
check "the Standalone quits on SIGTERM" wait_until 20 has_ended "$standalone"
finish
