#!/usr/bin/env bash
# Applies the project's few changes to the JUCE tree (scripts/juce-patches/*.patch, in name order).
#   apply-juce-patches.sh JUCE_DIR
# A patch already in the tree is left alone, so a second run changes nothing. A patch that neither
# applies nor is already there (a different JUCE version, a hand-edited tree) stops with status 1
# and names the patch: building on without it would ship a program that misbehaves on users' machines.
set -euo pipefail

juce_dir=${1:?usage: apply-juce-patches.sh JUCE_DIR}
patch_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/juce-patches"

log() { printf 'juce patches: %s\n' "$*" >&2; }

command -v patch >/dev/null 2>&1 || { log "'patch' is not installed (Debian package patch)"; exit 1; }

for patch_file in "$patch_dir"/*.patch; do
    [ -f "$patch_file" ] || continue
    name=$(basename "$patch_file")
    if patch -d "$juce_dir" -p1 --reverse --dry-run --force --silent <"$patch_file" >/dev/null 2>&1; then
        continue
    fi
    if ! patch -d "$juce_dir" -p1 --forward --dry-run --force --silent <"$patch_file" >/dev/null 2>&1; then
        log "$name does not apply to the JUCE tree in $juce_dir; its files differ from what the patch expects"
        exit 1
    fi
    patch -d "$juce_dir" -p1 --forward --force --silent --no-backup-if-mismatch <"$patch_file"
    log "applied $name"
done
