#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: unit and integration tests, the
# renderer's command line, the page in a real browser, the editor and the plug-in hosts.
set -euo pipefail
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$project_root/scripts/bootstrap.sh"
bash "$project_root/scripts/configure.sh"
cmake --build "$project_root/build" -j2
ctest --test-dir "$project_root/build" --output-on-failure -j2 "$@"
