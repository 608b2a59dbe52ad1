#!/usr/bin/env bash
# The bootstrap's changes to the JUCE tree: on a copy of the patched files, taken back to JUCE's
# own text, a run applies every patch, a second run changes nothing, and a tree whose files differ
# from what a patch expects stops the bootstrap with the patch's name instead of building on
# without it.
#   juce_patches_test.sh JUCE_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../plugin-hosts/host_support.sh"

juce_dir=$1
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
apply="$project_root/scripts/apply-juce-patches.sh"
patches=("$project_root"/scripts/juce-patches/*.patch)

tree="$work_dir/juce"
for patch_file in "${patches[@]}"; do
    for path in $(grep '^+++ b/' "$patch_file" | cut -c7-); do
        mkdir -p "$(dirname "$tree/$path")"
        cp "$juce_dir/$path" "$tree/$path"
    done
done
# unapply_all: takes the patches out again, the last applied first.
unapply_all() {
    local index
    for ((index = ${#patches[@]} - 1; index >= 0; index--)); do
        patch -d "$tree" -p1 --reverse --force --silent --no-backup-if-mismatch <"${patches[index]}" || return 1
    done
}
check "the patches are in the build's JUCE tree and come out again" unapply_all
original=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)

check "a run on JUCE's own files applies the patches" bash "$apply" "$tree"
patched=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
check "the patches changed the files" test "$patched" != "$original"
check "the versioned run-time library names are tried first" \
    grep -q '"libwebkit2gtk-4.1.so.0"' "$tree/modules/juce_gui_extra/native/juce_WebBrowserComponent_linux.cpp"
check "the LV2 wrapper gives each parameter a control port" \
    grep -q 'getPortIndexForParameter' "$tree/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
check "and no longer declares the parameters as patch properties" \
    sh -c "! grep -q 'patch:\" << header' '$tree/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp'"
check "and writes each factory preset's port values into the manifest" \
    grep -q 'pset:value' "$tree/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
check "an idle window lets its vertical-blank timer rest until a repaint or a listener needs it" \
    grep -q 'vBlankListenerAdded() override' "$tree/modules/juce_gui_basics/native/juce_Windowing_linux.cpp"
check "and the peer hears of each listener added" \
    grep -q 'vBlankListenerAdded();' "$tree/modules/juce_gui_basics/windows/juce_ComponentPeer.h"
check "the browser's reader thread waits on its pipes without a timeout" \
    grep -q 'poll (&pfds.front(), static_cast<nfds_t> (pfds.size()), -1)' \
    "$tree/modules/juce_gui_extra/native/juce_WebBrowserComponent_linux.cpp"
check "an embedded window's new size is not answered on an owner deleted meanwhile" \
    grep -q 'safeOwner = Component::SafePointer<Component> (&owner)' \
    "$tree/modules/juce_gui_extra/native/juce_XEmbedComponent_linux.cpp"
check "a second run succeeds" bash "$apply" "$tree"
check "a second run changes nothing" test "$(cd "$tree" && find . -type f -exec md5sum {} + | sort)" = "$patched"

# A tree the patch does not fit: JUCE's text with the lines the patch replaces edited by hand.
unapply_all
sed -i 's/libgtk-3\.so/libgtk-3-edited.so/' "$tree/modules/juce_gui_extra/native/juce_WebBrowserComponent_linux.cpp"
bash "$apply" "$tree" >"$work_dir/mismatch.log" 2>&1
status=$?
check "a tree the patch does not fit stops the run (status $status)" test "$status" -ne 0
check "and the message names the patch" grep -q 'runtime-library-names.patch does not apply' "$work_dir/mismatch.log"
check "and nothing was half-applied" sh -c "! ls '$tree/modules/juce_gui_extra/native/' | grep -q 'rej\|orig'"
finish
