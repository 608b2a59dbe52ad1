#!/usr/bin/env bash
# Sets up the machine, builds what the package holds and writes the Debian package
# build/packages/tubolix_<version>_amd64.deb (the Standalone, the VST3 and LV2 plug-ins,
# tubolix-render with its manual page, the desktop entry and icon, the licence and notices).
set -euo pipefail
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$project_root/scripts/bootstrap.sh"
bash "$project_root/scripts/configure.sh"
cmake --build "$project_root/build" -j2 \
    --target Tubolix_Standalone Tubolix_VST3 Tubolix_LV2 tubolix-render tubolix-manual tubolix-copyright
cpack --config "$project_root/build/CPackConfig.cmake" -B "$project_root/build/packages"
