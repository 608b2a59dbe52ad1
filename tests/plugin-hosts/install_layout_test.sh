#!/usr/bin/env bash
# `cmake --install --component tubolix` into a scratch prefix lays out what users and hosts look
# for, and nothing else (the JUCE tree's own developer files stay out).
#   install_layout_test.sh BUILD_FOLDER
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/host_support.sh"

build=$1
prefix="$work_dir/prefix"
cmake --install "$build" --component tubolix --prefix "$prefix" >"$work_dir/install.log" 2>&1
check "cmake --install succeeds" test $? -eq 0

desktop_entry="$prefix/share/applications/com.corvaneaudio.tubolix.desktop"
check "the Standalone is in bin/" test -x "$prefix/bin/Tubolix"
check "the VST3 bundle is in lib/vst3/" test -f "$prefix/lib/vst3/Tubolix.vst3/Contents/x86_64-linux/Tubolix.so"
check "the LV2 bundle is in lib/lv2/" test -f "$prefix/lib/lv2/Tubolix.lv2/manifest.ttl"
check "the LV2 bundle carries its library" test -f "$prefix/lib/lv2/Tubolix.lv2/libTubolix.so"
check "the renderer is in bin/" test -x "$prefix/bin/tubolix-render"
check "the renderer's manual page is in share/man/man1/" test -s "$prefix/share/man/man1/tubolix-render.1.gz"
for document in copyright LICENSE THIRD-PARTY-NOTICES; do
    check "$document is in share/doc/tubolix/" test -s "$prefix/share/doc/tubolix/$document"
done
check "nothing of the JUCE tree is installed" test ! -e "$prefix/lib/cmake" -a ! -e "$prefix/include"
check "the desktop entry is installed" test -f "$desktop_entry"
check "the icon is installed" test -f "$prefix/share/icons/hicolor/scalable/apps/com.corvaneaudio.tubolix.svg"
check "the desktop entry starts the installed program" grep -qx "Exec=Tubolix" "$desktop_entry"
if command -v man >/dev/null 2>&1; then
    manual="$prefix/share/man/man1/tubolix-render.1.gz"
    MANWIDTH=100 man --warnings -l "$manual" >"$work_dir/manual.txt" 2>"$work_dir/manual-warnings.log"
    check "the manual page renders without warnings" test ! -s "$work_dir/manual-warnings.log"
    for option in $("$prefix/bin/tubolix-render" --help | grep -Eo -- '--[a-z-]+' | sort -u); do
        check "the manual page describes $option" grep -q -- "$option" "$work_dir/manual.txt"
    done
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    check "the desktop entry is valid" desktop-file-validate "$desktop_entry"
fi
if command -v lv2ls >/dev/null 2>&1; then
    check "an LV2 host finds the installed bundle" sh -c "LV2_PATH='$prefix/lib/lv2' lv2ls | grep -q ."
fi
finish
