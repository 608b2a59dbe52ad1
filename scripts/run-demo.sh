#!/usr/bin/env bash
# Sets up the machine, builds the offline renderer and renders the built-in demo phrase through
# the amplifier into build/tubolix-demo.wav, printing the levels and readouts it ended on.
set -euo pipefail
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$project_root/scripts/bootstrap.sh"
bash "$project_root/scripts/configure.sh"
cmake --build "$project_root/build" --target tubolix-render -j2

renderer="$project_root/build/tools/render/tubolix-render_artefacts/Release/tubolix-render"
"$renderer" --output "$project_root/build/tubolix-demo.wav" --report "$@"
echo "Rendered $project_root/build/tubolix-demo.wav" >&2
