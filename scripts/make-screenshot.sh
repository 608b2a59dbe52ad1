#!/usr/bin/env bash
# Makes docs/editor.png, the README's picture of the editor, from the real editor with its real
# browser on a private X server (Xvfb): both panels open, a few cables patched, a chord playing.
# Run it again whenever the page changes. Builds only the program that takes the picture.
set -euo pipefail
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$project_root/build"

[ -f "$build/build.ninja" ] || bash "$project_root/scripts/configure.sh"
cmake --build "$build" --target tubolix-editor-screenshot -j2

# The editor window check's runner: its own X server, browser folders and a time limit.
output_dir="$build/editor-screenshot"
bash "$project_root/tests/editor-window/run_editor_window_check.sh" \
    "$build/tests/editor-window/tubolix-editor-screenshot" "$output_dir"

mkdir -p "$project_root/docs"
cp "$output_dir/tubolix-editor.png" "$project_root/docs/editor.png"
echo "Wrote $project_root/docs/editor.png ($(stat -c %s "$project_root/docs/editor.png") bytes)" >&2
