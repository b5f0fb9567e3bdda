#!/usr/bin/env bash
# Builds and runs every test: a normal build (beside a throwaway PostgreSQL server), an
# AddressSanitizer + UndefinedBehaviorSanitizer build, a ThreadSanitizer run of the link and
# integration tests, and a short run of every fuzz target. Prints each phase's wall time at the
# end.
#
# The tests mostly wait on their stand-ins, so the next builds compile beside them at a lower
# processor priority (OVERLAP=0 builds and tests one after the other). JOBS sets the build jobs
# (default: every core), TEST_JOBS the tests run at once, FUZZ_SECONDS each fuzz target's run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
# Three tests per core keep a small machine busy without starving any; a large one is held
# back by memory: a gigabyte per test, less one per build job, leaves room for the builds
# beside them (an address-sanitized window test takes up to half a gigabyte).
memory_gb=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
test_jobs=${TEST_JOBS:-$((3 * jobs < memory_gb - jobs ? 3 * jobs : memory_gb - jobs))}
[ "$test_jobs" -ge 2 ] || test_jobs=2
fuzz_seconds=${FUZZ_SECONDS:-15}
overlap=${OVERLAP:-1}
times=$(mktemp)
# The phases' times are printed however the command ends: a failing run shows them too.
trap 'status=$?; stop_background_builds; print_times; rm -f "$times"; exit $status' EXIT

bash scripts/install-deps.sh

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1"

now() { date +%s; }
# <name> <start>: one line of the closing table.
record() { echo "$1|$(($(now) - $2))" >>"$times"; }

# <build dir> <cmake args...>. Ninja when installed, except in a folder made with another
# generator (scripts/run.sh shares build/normal).
configure() {
    local dir=$1; shift
    local generator=()
    [ -f "$dir/CMakeCache.txt" ] || ! command -v ninja >/dev/null || generator=(-G Ninja)
    cmake -S "$root" -B "$dir" "${generator[@]}" "$@" >/dev/null
}

# <name> <build dir> [targets...]
build() {
    local name=$1 dir=$2 start; shift 2
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    start=$(now)
    cmake --build "$dir" -j"$jobs" "${targets[@]}"
    record "$name build" "$start"
}

# Builds in the background, each in a process group of its own with its output in
# <dir>/build.log. At most two at once, below the tests: the one needed next at nice 10, the
# one after it at nice 19, so that the next build takes the time the tests leave and the one
# after it the time both leave (a build's last, lone links included). finish_build waits for
# one and shows its log when it failed; the next in line then moves up to nice 10.
set -m
declare -A background=() # build dir -> process group
declare -A deferred=()   # build dir -> its build's arguments, with OVERLAP=0
stop_background_builds() {
    local dir
    for dir in "${!background[@]}"; do
        kill -- -"${background[$dir]}" 2>/dev/null || true
    done
}
start_build() {   # <name> <build dir> [targets...]
    local dir=$2
    if [ "$overlap" = 0 ]; then
        deferred[$dir]=$(printf '%q ' "$@")
        return
    fi
    (renice -n 19 -p "$BASHPID" >/dev/null && build "$@") >"$dir/build.log" 2>&1 &
    background[$dir]=$!
}
move_up() {   # <build dir>
    [ -z "${background[$1]:-}" ] || renice -n 10 -g "${background[$1]}" >/dev/null || true
}
finish_build() {   # <build dir>
    local dir=$1 pid=${background[$1]:-}
    if [ -n "${deferred[$dir]:-}" ]; then
        eval "build ${deferred[$dir]}"
        return
    fi
    [ -n "$pid" ] || return 0
    unset "background[$dir]"
    if ! wait "$pid"; then
        tail -n 60 "$dir/build.log"
        echo "The build in $dir failed (whole output: $dir/build.log)." >&2
        exit 1
    fi
}

# <name> <build dir> [ctest args...]; runs through ${test_wrapper[@]} when it is set.
test_wrapper=()
run_tests() {
    local name=$1 dir=$2 start; shift 2
    start=$(now)
    # ctest starts the tests that took longest last time first; a new build folder takes the
    # normal build's times, which rank the tests alike.
    local costs=Testing/Temporary/CTestCostData.txt
    if [ ! -f "$dir/$costs" ] && [ -f "build/normal/$costs" ]; then
        mkdir -p "$(dirname "$dir/$costs")"
        cp "build/normal/$costs" "$dir/$costs"
    fi
    (cd "$dir" && "${test_wrapper[@]}" ctest -j"$test_jobs" --output-on-failure \
        --no-tests=error "$@")
    record "$name tests" "$start"
}

# The programs of the tests carrying one of these labels (a ctest -L expression), for tests
# named after their program as add_qt_test makes them; what a program runs comes with it
# (add_dependencies). "all" when one of those tests is named otherwise.
test_targets() {   # <build dir> <labels>
    local targets tests programs
    targets=$(cmake --build "$1" --target help |
        sed -n 's/^\(\.\.\. \)\{0,1\}\([A-Za-z0-9_.+-]*\)\(: .*\)\{0,1\}$/\2/p')
    tests=$( (cd "$1" && ctest -N -L "$2") | sed -n 's/^ *Test *#[0-9]*: //p')
    programs=$(grep -Fxf <(echo "$targets") <<<"$tests" || true)
    if [ -z "$tests" ] || [ "$(wc -l <<<"$programs")" != "$(wc -l <<<"$tests")" ]; then
        echo all
    else
        echo "$programs"
    fi
}

run_fuzz_targets() {
    local start fuzzers=() failed=0 running=0 target
    start=$(now)
    for target in build/fuzz/fuzz/fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] && fuzzers+=("$target")
    done
    # One fuzz target per core: each gets the whole of its run.
    for target in "${fuzzers[@]}"; do
        fuzz_one "$target" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
    wait
    for target in "${fuzzers[@]}"; do
        echo "-- $(basename "$target")"
        tail -n 2 "$target.log"
        if [ "$(cat "$target.status")" != 0 ]; then
            failed=1
            echo "$(basename "$target") failed (whole output: $target.log)" >&2
        fi
    done
    record "fuzz runs" "$start"
    [ "$failed" = 0 ]
}
fuzz_one() {   # <target>: its output in <target>.log, its exit status in <target>.status
    local target=$1 name corpus seeds=() status=0
    name=$(basename "$target")
    corpus=$(mktemp -d)
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
        -artifact_prefix=build/fuzz/ "$corpus" "${seeds[@]}" >"$target.log" 2>&1 || status=$?
    echo "$status" >"$target.status"
    rm -rf "$corpus"
}

print_times() {
    [ -n "${command_start:-}" ] || return 0
    echo "== Wall time of each phase (s)"
    while IFS='|' read -r name seconds; do
        printf '%-20s %5d\n' "$name" "$seconds"
    done <"$times"
    printf '%-20s %5d\n' "whole command" "$(($(now) - command_start))"
}
command_start=$(now)

# Line tables only (-g1) in every build: they name each frame of a sanitizer's report and of a
# backtrace; full debug information would cost a quarter of the compile time.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
    -DCONFIGURATOR_BENCH=OFF)
configure_start=$(now)
configure build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONFIGURATOR_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
configure build/asan "${sanitizer_flags[@]}" -DCONFIGURATOR_SANITIZE=address
configure build/tsan "${sanitizer_flags[@]}" -DCONFIGURATOR_SANITIZE=thread
CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONFIGURATOR_FUZZ=ON
record "configure (all four)" "$configure_start"

# Only what the link and integration tests run is built for the thread sanitizer.
mapfile -t tsan_targets < <(test_targets build/tsan "link|integration")

echo "== normal build (with a throwaway PostgreSQL server)"
start_build asan build/asan
build normal build/normal
move_up build/asan
start_build tsan build/tsan "${tsan_targets[@]}"
# The normal build's tests run beside a throwaway PostgreSQL cluster (pg_virtualenv sets PGHOST
# and the rest for them), and the record store's PostgreSQL cases must run, not skip. The
# cluster lives in a temporary folder (-t) even for root: one left by a run that was killed, or
# another run's, would refuse this one.
test_wrapper=(env CONFIGURATOR_REQUIRE_POSTGRESQL=1 pg_virtualenv -t)
run_tests normal build/normal
test_wrapper=()

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
finish_build build/asan
move_up build/tsan
start_build fuzz build/fuzz fuzz_targets
run_tests asan build/asan

echo "== ThreadSanitizer run of the link and integration tests"
finish_build build/tsan
move_up build/fuzz
run_tests tsan build/tsan -L "link|integration"

echo "== fuzz targets (${fuzz_seconds} s each)"
finish_build build/fuzz
run_fuzz_targets

echo "All tests passed."
