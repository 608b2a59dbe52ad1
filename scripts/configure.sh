#!/usr/bin/env bash
# Configures the one build folder that both the demo and the test command use.
set -euo pipefail
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$project_root" -B "$project_root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
