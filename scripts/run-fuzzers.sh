#!/usr/bin/env bash
# Builds the libFuzzer targets (saved-state blocks, preset files) with clang, address and
# undefined-behaviour sanitizers in build-fuzz/, then runs each for SECONDS (default 60).
# Any crash, hang, leak or broken invariant fails the run and leaves the input in build-fuzz/.
set -euo pipefail
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}

bash "$project_root/scripts/bootstrap.sh"
cmake -S "$project_root" -B "$project_root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTUBOLIX_BUILD_TESTS=OFF -DTUBOLIX_BUILD_FUZZERS=ON -DTUBOLIX_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$project_root/build-fuzz" -j2 --target tubolix-fuzz-state tubolix-fuzz-preset
ctest --test-dir "$project_root/build-fuzz" --output-on-failure
