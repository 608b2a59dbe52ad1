#!/usr/bin/env bash
# The Debian package on a clean system instead of this build machine: a minimal Debian root of the
# machine's own release (debootstrap --variant=minbase), the package installed into it with apt,
# then inside it, with nothing but what the package's dependencies bring (no -dev package):
# tubolix-render renders its demo, lv2ls finds the plug-in, the Standalone on an X server of its
# own (Xvfb) serves its page, applies the collapsed layout and saves on SIGTERM, and a screenshot
# shows the editor painted; then apt upgrades the package and removes it, leaving nothing behind.
#   clean_system_test.sh DEB_FILE OUTPUT_FOLDER
# The root and every package it downloads are kept under ~/.cache/tubolix (or
# $TUBOLIX_CACHE_DIR) and reused; each run starts from a fresh copy of the root. Needs root
# (chroot, mounts) and debootstrap; skipped, saying why, without them.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../plugin-hosts/host_support.sh"

deb=$(realpath "$1")
output_dir=$(realpath -m "$2")
mkdir -p "$output_dir"

[ "$(id -u)" -eq 0 ] || skip "a chroot needs root"
require_commands debootstrap debootstrap
require_commands util-linux unshare
require_commands coreutils chroot

started=$SECONDS
phase_started=$SECONDS
phase() {
    echo "$1 took $((SECONDS - phase_started)) s"
    phase_started=$SECONDS
}

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
cache_dir=${TUBOLIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tubolix}/clean-system-$codename
base_root=$cache_dir/root
archives=$cache_dir/archives
mkdir -p "$archives/partial"

# The machine's own Debian archives for its release, its updates and its security fixes, as apt
# knows them: the clean root sees the same package versions the package was built against.
archive_entries() {
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' 2>/dev/null \
        | awk -v release="$codename" '$3 == "main" && ($2 == release || $2 == release "-updates" || $2 == release "-security")' \
        | sort -u
}
mirror=$(archive_entries | awk -v release="$codename" '$2 == release { print $1; exit }')
[ -n "$mirror" ] || { echo "FAILED: apt knows no Debian archive for $codename"; exit 1; }

if [ ! -f "$base_root/.complete" ]; then
    echo "creating the minimal $codename root in $base_root (once; later runs reuse it)"
    rm -rf "$base_root.partial"
    if ! debootstrap --variant=minbase --cache-dir="$archives" "$codename" "$base_root.partial" "$mirror" \
            >"$work_dir/debootstrap.log" 2>&1; then
        echo "FAILED: debootstrap"; tail -n 20 "$work_dir/debootstrap.log"; rm -rf "$base_root.partial"; exit 1
    fi
    archive_entries | awk '{ print "deb " $1 " " $2 " main" }' >"$base_root.partial/etc/apt/sources.list"
    rm -rf "$base_root"
    mv "$base_root.partial" "$base_root"
    touch "$base_root/.complete"
    phase "creating the root"
fi

root="$work_dir/root"
cp -a "$base_root" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
# As in a container image: packages install without starting services of their own, and dpkg
# does not wait for the disk after every file (a scratch root need not survive a power cut).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
cp "$deb" "$root/tmp/tubolix.deb"
version=$(dpkg-deb -f "$deb" Version)
# The same package with a higher version, to upgrade to.
dpkg-deb -R "$deb" "$work_dir/upgrade"
sed -i "s/^Version: .*/Version: $version+upgrade1/" "$work_dir/upgrade/DEBIAN/control"
dpkg-deb --root-owner-group -Zgzip -b "$work_dir/upgrade" "$root/tmp/tubolix-upgrade.deb" >/dev/null
phase "copying the root"

in_root() {
    bash "$here/in_root.sh" "$root" "$archives" "$@"
}

apt_quietly() { # LOG APT-ARGUMENTS...
    local log=$1
    shift
    in_root apt-get -q -y -o Dpkg::Use-Pty=0 "$@" >"$work_dir/$log" 2>&1
}

check "apt reads the archives" apt_quietly apt-update.log update
check "apt installs the package with its dependencies" \
    apt_quietly apt-install.log install --no-install-recommends /tmp/tubolix.deb
phase "installing the package"

# Only run-time packages: nothing provides a library's unversioned development name, and the
# versioned names the program opens at run time come with the package's dependencies.
installed_dev_packages() {
    chroot "$root" dpkg-query -W -f '${Package}\n' | grep -- '-dev$'
}
knows_library() {
    chroot "$root" ldconfig -p | awk -v name="$1" '$1 == name { found = 1 } END { exit !found }'
}
links_everything() {
    local libraries
    libraries=$(chroot "$root" ldd "$1") && ! grep 'not found' <<<"$libraries"
}
check "no -dev package is installed ($(installed_dev_packages | tr '\n' ' '))" test -z "$(installed_dev_packages)"
check "the package depends on no -dev package" sh -c "! dpkg-deb -f '$deb' Depends | grep -q -- '-dev'"
for name in libwebkit2gtk-4.1.so libjavascriptcoregtk-4.1.so libsoup-3.0.so libgtk-3.so libglib-2.0.so; do
    check "$name (a -dev package's name) is not there" eval "! knows_library $name"
    check "$name.0, opened at run time, comes with the dependencies" knows_library "$name.0"
done
for name in libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2; do
    check "$name, opened at run time, comes with the dependencies" knows_library "$name"
done
for binary in /usr/bin/Tubolix /usr/bin/tubolix-render /usr/lib/vst3/Tubolix.vst3/Contents/x86_64-linux/Tubolix.so \
              /usr/lib/lv2/Tubolix.lv2/libTubolix.so; do
    check "$binary finds every library it links" links_everything "$binary"
done
for file in /usr/share/man/man1/tubolix-render.1.gz /usr/share/applications/com.corvaneaudio.tubolix.desktop \
            /usr/share/icons/hicolor/scalable/apps/com.corvaneaudio.tubolix.svg /usr/share/doc/tubolix/copyright; do
    check "$file is installed" test -s "$root$file"
done

# The renderer on its demo.
check "tubolix-render --version names the package's version" \
    test "$(chroot "$root" tubolix-render --version)" = "tubolix-render $version"
in_root sh -c 'cd /tmp && tubolix-render --output demo.wav --report >report.json 2>render.log'
check "tubolix-render renders its demo and measures its loudness" python3 - "$root/tmp/demo.wav" "$root/tmp/report.json" <<'PY'
import json, sys
audio, report = open(sys.argv[1], 'rb').read(), json.load(open(sys.argv[2]))
assert audio[:4] == b'RIFF' and len(audio) > 48000 * 2 * 4 * 7, len(audio)
assert -60 < report['outputRMS'] < 0, report
assert -70 < report['wholeRender']['output']['integratedLufs'] < 0, report['wholeRender']
PY
phase "checking the renderer"

check "apt installs the test's tools (Xvfb, the LV2 tools)" \
    apt_quietly apt-tools.log install --no-install-recommends xvfb xauth lilv-utils
lv2_uri=https://corvane.audio/plugins/tubolix
lists_the_plugin() {
    chroot "$root" lv2ls | grep -qx "$lv2_uri"
}
check "lv2ls finds the installed plug-in" lists_the_plugin
phase "installing the test's tools"

# The Standalone on an X server of its own, with its log and its screen kept in the root's /tmp.
mkdir -p "$root/tmp/home" "$root/tmp/screen"
: >"$work_dir/display"
start_in_group xvfb.log bash "$here/in_root.sh" "$root" "$archives" Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir /tmp/screen -nolisten tcp 3>"$work_dir/display"
if ! wait_until 20 test -s "$work_dir/display"; then
    check "Xvfb starts in the root" false
    finish
fi
display=":$(head -n 1 "$work_dir/display")"
start_in_group standalone.log bash "$here/in_root.sh" "$root" "$archives" env DISPLAY="$display" XDG_RUNTIME_DIR=/tmp/home Tubolix
standalone=$started_pid
collapsed_layout() { # the page asked for its collapsed width at the full content height
    grep -Eo 'Tubolix: Window resize - content: [0-9]+x722' "$work_dir/standalone.log" \
        | awk -F'[ x]' '{ exit !($(NF - 1) < 954) }'
}
check "the Standalone serves its page" wait_until 60 grep -q 'Tubolix: Serving index.html' "$work_dir/standalone.log"
check "the page applies its collapsed layout" wait_until 30 collapsed_layout
sleep 3 # the page paints
screenshot="$output_dir/tubolix-clean-system.png"
read -r colours white_share < <(python3 "$here/xwd_to_png.py" "$root/tmp/screen/Xvfb_screen0" "$screenshot" 2>"$work_dir/screenshot.log")
# A blank editor is a large white area; the page itself has next to no pure white.
check "the screenshot shows the painted editor ($colours colours, $white_share% white, in $screenshot)" \
    test "${colours:-0}" -gt 40 -a "${white_share:-100}" -lt 5
kill -TERM "$standalone"
check "the Standalone quits on SIGTERM" wait_until 20 has_ended "$standalone"
check "it saved the state on its way out" grep -q 'name="filterState"' "$root/tmp/home/.config/Tubolix.settings"
phase "running the Standalone"

# Upgrade, then removal: apt leaves no file of the package behind.
check "apt upgrades the package" apt_quietly apt-upgrade.log install /tmp/tubolix-upgrade.deb
check "the upgraded version is installed" \
    test "$(chroot "$root" dpkg-query -W -f '${Version}' tubolix)" = "$version+upgrade1"
check "the upgraded renderer runs" chroot "$root" tubolix-render --version
chroot "$root" dpkg -L tubolix >"$work_dir/files.txt"
check "apt removes the package" apt_quietly apt-remove.log purge tubolix
check "the package is gone" eval "! chroot '$root' dpkg-query -W tubolix >/dev/null 2>&1"
leftovers() {
    while read -r path; do
        [ -f "$root$path" ] || [ -L "$root$path" ] && echo "$path"
    done <"$work_dir/files.txt"
    for bundle in /usr/lib/lv2/Tubolix.lv2 /usr/lib/vst3/Tubolix.vst3 /usr/share/doc/tubolix; do
        [ -e "$root$bundle" ] && echo "$bundle"
    done
}
check "no file of the package is left ($(leftovers | head -n 3 | tr '\n' ' '))" test -z "$(leftovers)"
phase "upgrading and removing"

echo "the clean-system test took $((SECONDS - started)) s"
finish
