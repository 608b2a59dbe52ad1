#!/usr/bin/env bash
# Builds the Debian package the way scripts/build-package.sh does and checks what it holds: every
# program and bundle in the folders hosts and desktops search, the manual page, the licence and
# notices, the one project version, and dependencies on run-time packages only.
#   package_contents_test.sh BUILD_FOLDER PROJECT_VERSION
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../plugin-hosts/host_support.sh"

build=$1
version=$2
deb="$build/packages/tubolix_${version}_amd64.deb"
rm -f "$deb"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >"$work_dir/cpack.log" 2>&1
check "cpack writes $deb" test -f "$deb"
[ -f "$deb" ] || finish

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' >"$work_dir/contents.txt"
for path in /usr/bin/Tubolix /usr/bin/tubolix-render \
            /usr/lib/vst3/Tubolix.vst3/Contents/x86_64-linux/Tubolix.so \
            /usr/lib/lv2/Tubolix.lv2/manifest.ttl /usr/lib/lv2/Tubolix.lv2/libTubolix.so \
            /usr/share/applications/com.corvaneaudio.tubolix.desktop \
            /usr/share/icons/hicolor/scalable/apps/com.corvaneaudio.tubolix.svg \
            /usr/share/man/man1/tubolix-render.1.gz \
            /usr/share/doc/tubolix/copyright /usr/share/doc/tubolix/LICENSE /usr/share/doc/tubolix/THIRD-PARTY-NOTICES; do
    check "the package holds $path" grep -qx "$path" "$work_dir/contents.txt"
done
outside_the_program_folders() {
    grep -Ev '^/usr(/bin(/Tubolix|/tubolix-render)?|/lib(/(vst3|lv2)(/.*)?)?|/share(/(applications|icons|man|doc)(/.*)?)?)?$' \
        "$work_dir/contents.txt"
}
check "the package holds nothing outside the program's folders ($(outside_the_program_folders | head -n 3 | tr '\n' ' '))" \
    test -z "$(outside_the_program_folders)"

field() { dpkg-deb -f "$deb" "$1"; }
check "the package's version is the project's, $version" test "$(field Version)" = "$version"
check "the package is tubolix for amd64" test "$(field Package) $(field Architecture)" = "tubolix amd64"
depends=$(field Depends)
echo "Depends: $depends"
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
check "it depends on no -dev package" test -z "$(grep -- '-dev$' <<<"$depends_names")"
for package in libc6 libstdc++6 libasound2 libfreetype6 libhwy1 libfftw3-single3 libebur128-1 \
               libwebkit2gtk-4.1-0 libjavascriptcoregtk-4.1-0 libsoup-3.0-0 libgtk-3-0 libglib2.0-0 libx11-6; do
    check "it depends on $package" grep -qxF -- "$package" <<<"$depends_names"
done

# The metadata hosts read carries the same version: LV2's minor and micro version.
dpkg-deb -x "$deb" "$work_dir/unpacked"
check "the LV2 bundle's version is the project's" \
    grep -Eq "lv2:minorVersion $(cut -d. -f2 <<<"$version") *;" "$work_dir/unpacked/usr/lib/lv2/Tubolix.lv2/dsp.ttl"
check "the manual page names the version" sh -c "zcat '$work_dir/unpacked/usr/share/man/man1/tubolix-render.1.gz' | grep -q 'Tubolix $version'"
check "the copyright file carries the notices and the AGPL" \
    sh -c "grep -q 'JUCE' '$work_dir/unpacked/usr/share/doc/tubolix/copyright' && grep -q 'GNU AFFERO GENERAL PUBLIC LICENSE' '$work_dir/unpacked/usr/share/doc/tubolix/copyright'"
finish
