#!/usr/bin/env bash
# Installs the built programs into a temporary prefix with `cmake --install` and checks the
# tree as a desktop would see it: the files and nothing else, the icon sizes, the desktop entry
# (desktop-file-validate), the manual pages (groff warnings), the udev rule, and both programs
# started from there with a clean environment, away from the build folder.
# Usage: installed_tree_test.sh <build dir> <version> <udev rules checker>
set -euo pipefail
build=$1 version=$2 udev_checker=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

icon_sizes=(16 22 24 32 48 64 128 256)
expected=(
    bin/configurator
    bin/configurator-cli
    lib/udev/rules.d/70-configurator.rules
    share/applications/configurator.desktop
    share/doc/configurator/configurator.example.ini
    share/man/man1/configurator.1
    share/man/man1/configurator-cli.1
)
for size in "${icon_sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/configurator.png")
done
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[ "$installed" = "$wanted" ] ||
    fail "installed files differ from the expected list:$(diff <(echo "$wanted") <(echo "$installed") | sed -n 's/^[<>]/\n&/p' | tr -d '\n')"

for program in configurator configurator-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    if ldd "$prefix/bin/$program" | grep -F "$build"; then
        fail "$program loads a library from the build folder"
    fi
done

# PNG: the width and height are the big-endian words at bytes 16 and 20.
for size in "${icon_sizes[@]}"; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/configurator.png
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
    height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "icon ${size}x${size} is ${width}x${height}"
done

entry=$prefix/share/applications/configurator.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the desktop entry"
for key in 'Name' 'Name\[ru\]' 'Name\[en\]' 'Comment' 'Comment\[ru\]' 'Comment\[en\]'; do
    grep -q "^$key=." "$entry" || fail "desktop entry has no $key"
done
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$prefix/bin/$exec_name" ] || fail "desktop entry starts \"$exec_name\", which is not installed"
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon_name" = configurator ] || fail "desktop entry names icon \"$icon_name\""

for page in configurator configurator-cli; do
    warnings=$(groff -man -ww -z -Kutf8 "$prefix/share/man/man1/$page.1" 2>&1) &&
        [ -z "$warnings" ] || fail "manual page $page.1: $warnings"
done

rules=$prefix/lib/udev/rules.d/70-configurator.rules
if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
    udevadm verify "$rules" || fail "udevadm verify refuses the udev rule"
fi
bash "$udev_checker" "$rules" || fail "the udev rule does not parse"
grep -Eq '^SUBSYSTEM=="tty", ATTRS\{idVendor\}=="0483", ATTRS\{idProduct\}=="5740", .*TAG\+="uaccess"' "$rules" ||
    fail "the udev rule gives no uaccess to the unit's port"
grep -Eq 'ATTRS\{idVendor\}=="0483", ATTRS\{idProduct\}=="5740", .*ENV\{ID_MM_DEVICE_IGNORE\}="1"' "$rules" ||
    fail "the udev rule does not keep ModemManager away"

# The programs from the prefix, from an empty folder, with a clean environment: no settings
# file, no build folder, the translation only from what the binary carries.
home=$prefix/home
mkdir -p "$home"
# The sanitizer builds keep their options (suppressions) through the clean environment.
sanitizer_env=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    if [ -n "${!name:-}" ]; then sanitizer_env+=("$name=${!name}"); fi
done
run() {
    (cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        "${sanitizer_env[@]}" "$@")
}

out=$(run "$prefix/bin/configurator-cli" --version) || fail "configurator-cli --version exits with $?"
[ "$out" = "configurator-cli $version" ] || fail "configurator-cli --version prints \"$out\""
out=$(run "$prefix/bin/configurator" --version 2>/dev/null) || fail "configurator --version exits with $?"
[ "$out" = "configurator $version" ] || fail "configurator --version prints \"$out\""
out=$(run "$prefix/bin/configurator" --help 2>/dev/null) || fail "configurator --help exits with $?"
for option in --help --help-all --version; do
    grep -q -- "$option" <<<"$out" || fail "configurator --help does not list $option"
done

# A port that does not exist fails at once; its last status text, naming the port, shows the
# translation.
status=0
run "$prefix/bin/configurator-cli" --lang en --serial "$prefix/no-such-port" --pin 1234 state 1 \
    >/dev/null 2>"$prefix/cli.err" || status=$?
last=$(tail -n 1 "$prefix/cli.err")
[ "$status" = 1 ] || fail "configurator-cli on a missing port exits with $status"
[ "$last" = "Port $prefix/no-such-port not found" ] || fail "configurator-cli --lang en ends with \"$last\""

[ "$failures" -eq 0 ] && echo "installed tree: ${#expected[@]} files, programs and translation checked"
exit "$failures"
