#!/usr/bin/env bash
# Builds the program and runs every test: the whole suite in a normal build and
# again with address and undefined-behaviour sanitizers, then each libFuzzer
# target for a bounded time (FUZZ_SECONDS, 60 by default).
# --quick: the normal build's suite only, for a fast check while working.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc)

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DTB_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600)
}

run_suite build
[ "${1:-}" = "--quick" ] && exit 0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON
FUZZ_SECONDS=${FUZZ_SECONDS:-60} scripts/fuzz.sh
