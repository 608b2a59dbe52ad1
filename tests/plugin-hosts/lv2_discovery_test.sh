#!/usr/bin/env bash
# The LV2 bundle as an LV2 host's discovery sees it (lilv, through lv2ls and lv2info): the plug-in,
# its stereo input, its twelve stereo outputs, a control port for each parameter with its range and
# default, the atom input that takes MIDI, its factory presets with the port values of what each
# sets, and its UI.
#   lv2_discovery_test.sh LV2_BUNDLE PLUGIN_URI VERSION RENDERER
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/host_support.sh"

bundle=$1
uri=$2
version=$3
renderer=$4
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
controls=$(count_ports lv2core#ControlPort lv2core#InputPort)
check "an atom input port for the host's messages (found $atom_inputs)" test "$atom_inputs" -eq 1
check "the atom input takes MIDI events (program change, controllers)" \
    grep -q 'midi:MidiEvent' "$bundle/dsp.ttl"
check "a control input port for each of the 22 parameters, beside free-wheeling and enabled (found $controls)" \
    test "$controls" -eq 24

# port_reads SYMBOL NAME MINIMUM MAXIMUM DEFAULT: lv2info describes the port so.
port_reads() {
    awk -v symbol="$1" -v name="$2" -v min="$3" -v max="$4" -v def="$5" '
        /^\tPort [0-9]+:/ { inside = 0 }
        /Symbol:/ { inside = ($2 == symbol) }
        inside && /Name:/ { sub(/^[^:]*:[[:space:]]*/, ""); seen_name = ($0 == name) }
        inside && /Minimum:/ { seen_min = ($2 + 0 == min + 0) }
        inside && /Maximum:/ { seen_max = ($2 + 0 == max + 0) }
        inside && /Default:/ { seen_def = ($2 + 0 == def + 0) }
        END { exit !(seen_name && seen_min && seen_max && seen_def) }' "$work_dir/lv2info.log"
}
check "the Preamp Gain port: 0 to 11, default 5" port_reads preamp_gain "Preamp Gain" 0 11 5
check "the Input Trim port: -12 to 12 dB, default 0" port_reads input_trim "Input Trim" -12 12 0
check "the Variac Voltage port: its five choices by index, default 120V" port_reads variac_voltage "Variac Voltage" 0 4 4
check "the Oversampling port names its choices" grep -q '"4x"' "$bundle/dsp.ttl"
# Ardour 7 shows a numeric patch property as 0 whatever the plug-in holds: none is left.
check "no parameter is a patch property" sh -c "! grep -q 'patch:writable' '$bundle/dsp.ttl'"

# LV2's own version is lv2:minorVersion and lv2:microVersion (the major one is in the URI).
IFS=. read -r _ minor micro <<<"$version"
check "the bundle carries minor version $minor and micro version $micro" \
    sh -c "grep -Eq 'lv2:minorVersion $minor ;' '$bundle/dsp.ttl' && grep -Eq 'lv2:microVersion $micro ;' '$bundle/dsp.ttl'"
check "and the release $version" grep -q "doap:revision \"$version\"" "$bundle/dsp.ttl"

# The factory presets, which JUCE's LV2 wrapper writes into the manifest from the programs.
# (lv2info indents each preset's label under "Presets:", in no particular order.)
presets=$(awk '/^\tPresets:/ { inside = 1; next }
               inside && /^\t[ \t]/ { sub(/^[ \t]+/, ""); print; next }
               { inside = 0 }' "$work_dir/lv2info.log" | sort)
check "lv2info lists the seven factory presets (found: $(echo "$presets" | paste -sd ,))" test "$presets" = "$(
    printf '%s\n' "Factory Init" "Crunch Classic" "High Gain Lead" "Brown Sound" "Feedback Madness" "Node Chaos" \
        "Plexi-like" | sort)"

# A host sets the ports a preset lists (lilv_state_restore), so that its controls show what the
# plug-in plays. A factory preset sets the front panel, the variac, the input destination and the
# mods, and leaves the trims, the gate, oversampling, autogain and the display alone.
preset_symbols="bass bias_adjust input_dest master_volume middle mod_beef mod_gain_boost mod_input_warmth
mod_plexi_mid mod_tight_bass preamp_gain presence treble variac_voltage"
# preset_ports_play INDEX LABEL: every port the preset lists holds, exactly, what the renderer's
# plug-in plays after applying factory preset INDEX.
preset_ports_play() {
    "$renderer" --preset "$1" --save-preset "$work_dir/played-$1.tbxpreset" --output "$work_dir/played-$1.wav" \
        >"$work_dir/render-$1.log" 2>&1 || return 1
    python3 "$here/lv2_preset_ports.py" "$bundle/manifest.ttl" "$2" "$work_dir/played-$1.tbxpreset" \
        >"$work_dir/preset-ports-$1.log"
}
for preset in "1:Crunch Classic" "3:Brown Sound" "6:Plexi-like"; do
    index=${preset%%:*} label=${preset#*:}
    check "the preset $label lists port values the plug-in plays after program $index" preset_ports_play "$index" "$label"
    listed=$(cut -d' ' -f1 "$work_dir/preset-ports-$index.log" | LC_ALL=C sort | paste -sd ' ')
    check "and exactly the ports of the parameters it sets (listed: $listed)" \
        test "$listed" = "$(echo $preset_symbols)"
done

check "an X11 UI is offered" grep -q 'Class:[[:space:]]*http://lv2plug.in/ns/extensions/ui#X11UI' "$work_dir/lv2info.log"
ui_binary=$(awk '/UIs:/ { inside = 1 } inside && /Binary:/ { sub(/^file:\/\//, "", $2); print $2; exit }' \
    "$work_dir/lv2info.log")
check "the UI's library is in the bundle" test -f "$ui_binary"
finish
