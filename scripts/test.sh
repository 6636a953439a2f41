#!/usr/bin/env bash
# Builds the program and runs every test: the whole suite in a normal build and
# again with address and undefined-behaviour sanitizers, then each libFuzzer
# target for a bounded time (FUZZ_SECONDS, 60 by default). After the normal
# build's suite, the code's layout and lint (scripts/style.sh).
# --quick: the normal build's suite only, for a fast check while working.
#
# A skipped test is listed with its reason at the end of each suite; a skip for
# any reason but "needs root" fails the run, so that no layer of the suite can
# vanish unnoticed on a machine that lacks something.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
jobs=$(nproc)

# Prints "name<TAB>reason" for every skipped test of a ctest JUnit file. The
# reason is the line GoogleTest prints after "Skipped".
skipped_tests() {
    awk '
        /<testcase / {
            name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
            skipped = ($0 ~ /status="notrun"/); reason = ""; grab = 0
        }
        grab && reason == "" { reason = $0; grab = 0 }
        /: Skipped$/ { grab = 1 }
        /<\/testcase>/ {
            if (skipped) {
                if (reason == "") reason = "(no reason given)"
                gsub(/&quot;/, "\"", reason); gsub(/&lt;/, "<", reason)
                gsub(/&gt;/, ">", reason); gsub(/&amp;/, "\\&", reason)
                printf "%s\t%s\n", name, reason
            }
            skipped = 0
        }' "$1"
}

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -DTB_WERROR=ON -DTB_TESTS=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    local junit=$dir/ctest-results.xml status=0
    (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600 --output-junit ctest-results.xml) || status=$?
    local skips bad=0
    skips=$(skipped_tests "$junit")
    if [ -n "$skips" ]; then
        echo "== $dir: skipped tests"
        while IFS=$'\t' read -r name reason; do
            if [[ "$reason" == *"needs root"* ]]; then
                echo "   $name: $reason"
            else
                echo "   $name: $reason   <- not allowed"
                bad=1
            fi
        done <<< "$skips"
    fi
    [ "$status" -eq 0 ] || return "$status"
    if [ "$bad" -ne 0 ]; then
        echo "== $dir: a test was skipped for a reason other than running without root"
        return 1
    fi
}

run_suite build
[ "${1:-}" = "--quick" ] && exit 0
scripts/style.sh build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON
FUZZ_SECONDS=${FUZZ_SECONDS:-60} scripts/fuzz.sh
