#!/usr/bin/env bash
# Pictures of every page and dialog after connecting to a simulated unit of type 41, in
# Russian and in English, into the folder given (default build/screenshots). Uses a virtual
# display when there is none. A second argument --state-1366 pictures only the state tabs of
# types 36, 40, 41 and 45 in a window as wide as a 1366×768 screen leaves it; --production
# pictures the production view (a recipe refused, eight slots during a run and after it); --fleet the fleet
# view while a worker runs a campaign on sleeping relay units, after it, and a unit's history;
# --support the high-contrast scheme and the support bundle's preview at 1366×768;
# --new-settings new settings of type 41 without a unit, and the comparison when one connects.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=$(realpath -m "${1:-build/screenshots}")
build=$root/build/normal

bash scripts/install-deps.sh
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target app_screenshots unit-simulator
export CONFIGURATOR_SETTINGS=$root/configurator.example.ini
if [ -n "${DISPLAY:-}" ]; then
    "$build/tests/app/app_screenshots" "$out" "${@:2}"
else
    xvfb-run -a -s "-screen 0 1366x800x24" "$build/tests/app/app_screenshots" "$out" "${@:2}"
fi
