#!/usr/bin/env bash
# Configures BUILD_DIR for the libFuzzer targets and builds both: clang, every object (the framework
# included) instrumented for the fuzzer and checked by the address and undefined-behaviour
# sanitizers. SECONDS is how long each target then runs under ctest in that folder.
# -O1 with line tables keeps the instrumented build short; reports still name file and line.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: build_fuzzers.sh BUILD_DIR SECONDS" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=$1
seconds=$2
flags="-O1 -gline-tables-only -DNDEBUG"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DTUBOLIX_BUILD_TESTS=OFF -DTUBOLIX_BUILD_FUZZERS=ON -DTUBOLIX_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build_dir" -j2 --target tubolix-fuzz-state tubolix-fuzz-preset
