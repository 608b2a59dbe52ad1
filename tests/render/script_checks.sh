# Shared by the renderer's command-line test scripts (sourced with the renderer's path): a scratch
# folder to run in, removed on exit, and a tally of named checks.
renderer=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

passed=0
failed=0
check() {
    local description=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $description" >&2
    fi
}
