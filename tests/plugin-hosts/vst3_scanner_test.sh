#!/usr/bin/env bash
# The VST3 bundle as Ardour sees it: Ardour's own scanner loads the bundle in a process of its
# own, instantiates the plug-in and writes what it found to its cache.
#   vst3_scanner_test.sh VST3_BUNDLE
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host_support.sh"

bundle=$1

scanner=$(dpkg -L ardour 2>/dev/null | grep -m 1 '/ardour-vst3-scanner$')
[ -n "$scanner" ] && [ -x "$scanner" ] \
    || skip "Ardour's VST3 scanner is not installed (Debian package ardour; scripts/bootstrap.sh installs it)"

# JUCE opens an X display as the plug-in loads, ":0" when none is set: it gets one of its own.
start_x_server

# Ardour starts its tools with its private libraries on the search path; so does this test.
export LD_LIBRARY_PATH="$(dirname "$scanner")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export HOME="$work_dir/home" XDG_CACHE_HOME="$work_dir/cache" XDG_CONFIG_HOME="$work_dir/config"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"

log="$work_dir/scanner.log"
timeout 60 "$scanner" --force --verbose "$bundle" >"$log" 2>&1
status=$?
check "the scanner loads the bundle (status $status)" test "$status" -eq 0
check "the factory names the vendor" grep -q "FactoryInfo: 'Corvane Audio'" "$log"
check "the bundle's audio class is Tubolix" grep -q "Class: [0-9]* 'Tubolix' 'Audio Module Class'" "$log"
check "the scanner takes it as an effect" grep -q "Found Plugin: Tubolix" "$log"

# The scanner lists, per direction, every audio bus with its channel count.
stereo_buses() {
    awk -v wanted="$1" '
        /media: kAudio dir:/ { direction = $0 ~ "dir: " wanted " " }
        /media: kEvent/ { direction = 0 }
        direction && /- bus: [0-9]+ count: 2$/ { buses++ }
        END { print buses + 0 }' "$log"
}
inputs=$(stereo_buses kInput)
outputs=$(stereo_buses kOutput)
check "one stereo input bus (found $inputs)" test "$inputs" -eq 1
check "twelve stereo output buses, Main, Node1 to Node10 and Cabinet (found $outputs)" test "$outputs" -eq 12

cache=$(find "$XDG_CACHE_HOME" -name '*.v3i' | head -n 1)
check "the scanner indexed the plug-in" test -n "$cache"
check "the index holds its name, category and channels" grep -Eq \
    'name="Tubolix" .*category="Fx\|Distortion".* n_inputs="2" n_outputs="2" n_aux_inputs="0" n_aux_outputs="22"' \
    "${cache:-/dev/null}"
finish
