#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine to build Tubolix:
#   1. installs the build and test dependencies from the machine's own apt sources;
#   2. unpacks JUCE 8 from Debian's source package of the next release into .deps/juce;
#   3. applies the project's changes to that tree (scripts/juce-patches), each once.
# JUCE 8 is not packaged for Debian 12, and the next release's binary packages need a newer
# libc, so the source package is fetched through a private apt configuration that knows only
# a deb-src entry and pins every binary package of that release away. The machine's own apt
# configuration is left untouched. A second run finds everything in place and does nothing.
set -euo pipefail

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_dir="$project_root/.deps"
juce_dir="$deps_dir/juce"
apt_dir="$deps_dir/apt"
juce_release=trixie

build_packages=(
    build-essential cmake ninja-build pkg-config dpkg-dev patch
    libasound2-dev libjack-jackd2-dev
    libx11-dev libxext-dev libxcursor-dev libxinerama-dev libxrandr-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
    libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the block path's vector maths (Highway) and the FFTs of the spectrum and the cabinet (FFTW)
    libhwy-dev libfftw3-dev
    # the renderer's loudness, sample and true peak (EBU R128, ITU-R BS.1770)
    libebur128-dev
    clang libclang-rt-14-dev
    # the editor's window test runs on Xvfb; its locale test compiles a decimal-comma locale
    xvfb xauth locales
    # the real hosts of the plug-in tests: JACK, jalv and the LV2 tools, Ardour for its VST3 scanner
    jackd2 jalv lilv-utils ardour desktop-file-utils python3
    # the test's own LV2 host, which loads the plug-in with lilv and its UI with suil
    liblilv-dev libsuil-dev
    chromium nodejs
    # bench/webkit_page_cpu.py drives WebKitGTK from Python
    python3-gi gir1.2-webkit2-4.1
    # the package's test on a clean Debian root
    debootstrap
)

log() { printf 'bootstrap: %s\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_build_packages() {
    # Debian's nodejs comes without npm; a node from elsewhere may bundle its own.
    command -v npm >/dev/null 2>&1 || build_packages+=(npm)
    local missing=()
    for package in "${build_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

juce_tree_version() {
    sed -n 's/^project(JUCE VERSION \([0-9.]*\).*/\1/p' "$juce_dir/CMakeLists.txt" 2>/dev/null
}

# Prints "URI KEYRING" of the machine's first Debian archive entry (deb822 or one-line format).
debian_archive_entry() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '
            function flush() {
                if (uris != "" && suites ~ /(^| )[a-z]+( |$)/ && suites !~ /security/ && components ~ /main/ && !found) {
                    split(uris, first, " "); print first[1], signedby; found = 1
                }
                uris = ""; suites = ""; components = ""; signedby = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^URIs:/       { sub(/^URIs:[[:space:]]*/, "");       uris = $0 }
            /^Suites:/     { sub(/^Suites:[[:space:]]*/, "");     suites = $0 }
            /^Components:/ { sub(/^Components:[[:space:]]*/, ""); components = $0 }
            /^Signed-By:/  { sub(/^Signed-By:[[:space:]]*/, "");  signedby = $0 }
            END { flush() }
        ' "$file" | head -n 1
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" && $0 ~ / main/ && $0 !~ /security/ {
                 keyring = ""
                 if (match($0, /signed-by=[^] ]*/)) keyring = substr($0, RSTART + 10, RLENGTH - 10)
                 for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i, keyring; exit }
             }' "$file"
    done
}

write_private_apt_config() {
    local uri=$1 keyring=$2
    [ -n "$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/preferences.d" "$apt_dir/lists/partial" \
             "$apt_dir/cache/archives/partial"
    cat > "$apt_dir/sources.list.d/juce-source.sources" <<SOURCES
Types: deb-src
URIs: $uri
Suites: $juce_release
Components: main
Signed-By: $keyring
SOURCES
    cat > "$apt_dir/preferences.d/no-$juce_release-binaries" <<PREFERENCES
Package: *
Pin: release n=$juce_release
Pin-Priority: -1
PREFERENCES
    : > "$apt_dir/sources.list"
    cat > "$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Get::Only-Source "true";
CONF
}

unpack_juce_source() {
    local entry uri keyring work
    entry=$(debian_archive_entry | head -n 1)
    [ -n "$entry" ] || { log "no Debian archive entry found in the apt sources"; exit 1; }
    read -r uri keyring <<<"$entry"
    write_private_apt_config "$uri" "$keyring"

    log "fetching the JUCE source package of $juce_release"
    export APT_CONFIG="$apt_dir/apt.conf"
    apt-get update -q -o Debug::NoLocking=1 >/dev/null
    work=$(mktemp -d "$deps_dir/juce-source.XXXXXX")
    (cd "$work" && apt-get source -q -o Debug::NoLocking=1 "juce/$juce_release" >/dev/null)
    unset APT_CONFIG

    local unpacked
    unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'juce-*' | head -n 1)
    [ -n "$unpacked" ] || { log "the source package did not unpack"; exit 1; }
    rm -rf "$juce_dir"
    mv "$unpacked" "$juce_dir"
    rm -rf "$work"
}

# The page's browser tests drive Debian's chromium through playwright-core, pinned by the lock file.
install_page_test_packages() {
    local lock="$project_root/package-lock.json" installed="$project_root/node_modules/.package-lock.json"
    [ -f "$lock" ] || return 0
    if [ ! -f "$installed" ] || [ "$lock" -nt "$installed" ]; then
        log "installing the page test packages"
        (cd "$project_root" && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

main() {
    install_build_packages
    install_page_test_packages
    mkdir -p "$deps_dir"
    if [[ "$(juce_tree_version)" != 8.* ]]; then
        unpack_juce_source
    fi
    local version
    version=$(juce_tree_version)
    [[ "$version" == 8.* ]] || { log "expected JUCE 8 in $juce_dir, found '${version:-nothing}'"; exit 1; }
    bash "$project_root/scripts/apply-juce-patches.sh" "$juce_dir"
    log "JUCE $version ready"
}

main "$@"
