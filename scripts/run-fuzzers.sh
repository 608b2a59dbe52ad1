#!/usr/bin/env bash
# Builds the libFuzzer targets (saved-state blocks, preset files) in build-fuzz/ and runs each for
# SECONDS (default 60). Any crash, hang, leak or broken invariant fails the run and leaves the
# input in build-fuzz/tests/fuzz/. The test suite runs the same targets for a short while.
set -euo pipefail
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}

bash "$project_root/scripts/bootstrap.sh"
bash "$project_root/tests/fuzz/build_fuzzers.sh" "$project_root/build-fuzz" "$seconds"
ctest --test-dir "$project_root/build-fuzz" --output-on-failure
