#!/usr/bin/env bash
# The demo: installs what is missing, builds the configurator and the stand-ins, starts the
# relay stand-in on loopback with four simulated units and the CAN-LOG stand-in, and opens the
# configurator in demo/, whose "settings.cfg" and program settings point at them. Closing the
# window stops the stand-ins.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-2}
build=$root/build/normal
demo=$root/demo

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: run this from a desktop session." >&2
    exit 1
fi

bash scripts/install-deps.sh
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target configurator unit-simulator canlog-simulator

# The connection window's record: u32 big-endian byte length of the UTF-16 address, the
# address as UTF-16 big-endian, the port as 16-bit big-endian.
write_settings_cfg() { # <file> <ascii host> <port>
    local file=$1 host=$2 port=$3 length=$((${#2} * 2)) bytes i
    bytes=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((length >> 24 & 255)) $((length >> 16 & 255)) \
        $((length >> 8 & 255)) $((length & 255)))
    for ((i = 0; i < ${#host}; i++)); do
        bytes+=$(printf '\\x00\\x%02x' "'${host:i:1}")
    done
    bytes+=$(printf '\\x%02x\\x%02x' $((port >> 8 & 255)) $((port & 255)))
    printf "$bytes" >"$file"
}

mkdir -p "$demo"
cp configurator.example.ini "$demo/configurator.ini"
export CONFIGURATOR_SETTINGS=$demo/configurator.ini

# The stand-in takes an ephemeral loopback port and says which: "relay 127.0.0.1:<port>".
rm -f "$demo/unit-simulator.out"
"$build/tools/unit-simulator" --demo --listen 127.0.0.1:0 </dev/null \
    >"$demo/unit-simulator.out" 2>"$demo/unit-simulator.log" &
simulator=$!
canlog=""
stop_simulator() {
    kill "$simulator" 2>/dev/null || true
    wait "$simulator" 2>/dev/null || true
    if [ -n "$canlog" ]; then
        kill "$canlog" 2>/dev/null || true
        wait "$canlog" 2>/dev/null || true
    fi
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/^relay 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$demo/unit-simulator.out")
    [ -n "$port" ] && break
    if ! kill -0 "$simulator" 2>/dev/null; then
        cat "$demo/unit-simulator.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "The relay stand-in did not start; see $demo/unit-simulator.log" >&2
    exit 1
fi
write_settings_cfg "$demo/settings.cfg" 127.0.0.1 "$port"

# The CAN-LOG stand-in (account: canlog/login and canlog/password of the demo settings) also
# takes an ephemeral port and says which: "canlog 127.0.0.1:<port>". The demo settings then
# name that port.
rm -f "$demo/canlog-simulator.out"
"$build/tools/canlog-simulator" --until-signal </dev/null \
    >"$demo/canlog-simulator.out" 2>"$demo/canlog-simulator.log" &
canlog=$!
canlog_port=""
for _ in $(seq 100); do
    canlog_port=$(sed -n 's/^canlog 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$demo/canlog-simulator.out")
    [ -n "$canlog_port" ] && break
    if ! kill -0 "$canlog" 2>/dev/null; then
        cat "$demo/canlog-simulator.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$canlog_port" ]; then
    echo "The CAN-LOG stand-in did not start; see $demo/canlog-simulator.log" >&2
    exit 1
fi
sed -i "/^\[canlog\]/,/^\[/ s/^port=.*/port=$canlog_port/" "$demo/configurator.ini"

echo "Relay stand-in on 127.0.0.1:$port with units 1001 (type 36), 1002 (40), 1003 (41), 1004 (45)."
echo "CAN-LOG stand-in on 127.0.0.1:$canlog_port."
echo "In the window: Соединиться -> Соединиться по TCP -> Соединиться -> choose a unit (PIN 1234)."
echo "CAN update: unit 1001 -> Настройки -> CAN -> Обновить ПО CAN-процессора."
cd "$demo"
"$build/app/configurator"
