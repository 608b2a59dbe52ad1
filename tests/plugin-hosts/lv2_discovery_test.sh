#!/usr/bin/env bash
# The LV2 bundle as an LV2 host's discovery sees it (lilv, through lv2ls and lv2info): the plug-in,
# its stereo input, its twelve stereo outputs, the atom port its parameters travel on, and its UI.
#   lv2_discovery_test.sh LV2_BUNDLE PLUGIN_URI
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host_support.sh"

bundle=$1
uri=$2
require_commands lilv-utils lv2ls lv2info
export LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)

check "lv2ls lists the plug-in" sh -c "lv2ls | grep -qxF '$uri'"
lv2info "$uri" >"$work_dir/lv2info.log" 2>&1
check "lv2info describes the plug-in" grep -Eq '^[[:space:]]+Name:[[:space:]]+Tubolix$' "$work_dir/lv2info.log"

# count_ports TYPE...: ports whose types include every one given.
count_ports() {
    awk -v wanted="$*" '
        function finish() { if (port != "") { hit = 1; for (i in need) if (index(types, need[i]) == 0) hit = 0; count += hit } }
        BEGIN { split(wanted, need, " ") }
        /^\tPort [0-9]+:/ { finish(); port = $0; types = ""; next }
        /^\tUIs:|^\t[A-Z]/ && !/^\tPort/ { finish(); port = "" }
        port != "" { types = types " " $NF }
        END { finish(); print count + 0 }' "$work_dir/lv2info.log"
}
inputs=$(count_ports lv2core#AudioPort lv2core#InputPort)
outputs=$(count_ports lv2core#AudioPort lv2core#OutputPort)
atom_inputs=$(count_ports atom#AtomPort lv2core#InputPort)
check "two audio inputs, the stereo Input bus (found $inputs)" test "$inputs" -eq 2
check "24 audio outputs, Main, Node1 to Node10 and Cabinet in stereo (found $outputs)" test "$outputs" -eq 24
check "an atom input port carries the parameters (found $atom_inputs)" test "$atom_inputs" -eq 1
check "the bundle declares the twenty parameters" \
    test "$(grep -c 'a lv2:Parameter' "$bundle/dsp.ttl" 2>/dev/null)" -eq 20

check "an X11 UI is offered" grep -q 'Class:[[:space:]]*http://lv2plug.in/ns/extensions/ui#X11UI' "$work_dir/lv2info.log"
ui_binary=$(awk '/UIs:/ { inside = 1 } inside && /Binary:/ { sub(/^file:\/\//, "", $2); print $2; exit }' \
    "$work_dir/lv2info.log")
check "the UI's library is in the bundle" test -f "$ui_binary"
finish
