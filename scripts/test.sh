#!/usr/bin/env bash
# Builds and runs every test: a normal build (beside a throwaway PostgreSQL server), an
# AddressSanitizer + UndefinedBehaviorSanitizer build, a ThreadSanitizer run of the link tests,
# and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-2}
fuzz_seconds=${FUZZ_SECONDS:-15}

bash scripts/install-deps.sh

# The tests run through ${test_wrapper[@]} when it is set.
test_wrapper=()
configure_and_test() {   # <build dir> <ctest label filter or ""> <cmake args...>
    local dir=$1 labels=$2; shift 2
    cmake -S "$root" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    local filter=()
    [ -n "$labels" ] && filter=(-L "$labels")
    [ -n "${exclude_labels:-}" ] && filter+=(-LE "$exclude_labels")
    (cd "$dir" && "${test_wrapper[@]}" ctest -j"$jobs" --output-on-failure --no-tests=error "${filter[@]}")
}

# The normal build's tests run beside a throwaway PostgreSQL cluster (pg_virtualenv sets PGHOST
# and the rest for them), and the record store's PostgreSQL cases must run, not skip.
echo "== normal build (with a throwaway PostgreSQL server)"
test_wrapper=(env CONFIGURATOR_REQUIRE_POSTGRESQL=1 pg_virtualenv)
configure_and_test build/normal "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONFIGURATOR_WERROR=ON
test_wrapper=()

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configure_and_test build/asan "" -DCMAKE_BUILD_TYPE=Debug -DCONFIGURATOR_SANITIZE=address \
    -DCONFIGURATOR_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1

if grep -rqs 'LABELS.*link' tests; then
    echo "== ThreadSanitizer run of the link tests"
    export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1"
    configure_and_test build/tsan "link|integration" -DCMAKE_BUILD_TYPE=Debug \
        -DCONFIGURATOR_SANITIZE=thread -DCONFIGURATOR_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1
fi

echo "== fuzz targets (${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S "$root" -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCONFIGURATOR_FUZZ=ON >/dev/null
cmake --build build/fuzz -j"$jobs"
for target in build/fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    echo "-- $name"
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 -artifact_prefix=build/fuzz/ "$corpus" "${seeds[@]}" 2>&1 | tail -n 2
    rm -rf "$corpus"
done

echo "All tests passed."
