#!/usr/bin/env bash
# The rules checker refuses each kind of fault and passes the rule the program installs.
# Usage: udev_rules_check_test.sh <checker> <installed rule file>
set -euo pipefail
checker=$1 rule_file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$checker" "$rule_file" || { echo "FAIL: $rule_file is refused" >&2; exit 1; }

good='SUBSYSTEM=="tty", ATTRS{idVendor}=="0483", TAG+="uaccess"'
bad_rules=(
    'unknown key|SUBSYSTEM=="tty", VENDOR=="0483", TAG+="uaccess"'
    'unquoted value|SUBSYSTEM==tty, TAG+="uaccess"'
    'missing comma|SUBSYSTEM=="tty" TAG+="uaccess"'
    'trailing comma|SUBSYSTEM=="tty", TAG+="uaccess",'
    'match key assigned|ACTION="add", TAG+="uaccess"'
    'assignment key matched|SUBSYSTEM=="tty", MODE=="0660"'
    'attribute missing|SUBSYSTEM=="tty", ENV="1"'
    'nothing assigned|SUBSYSTEM=="tty", ATTRS{idVendor}=="0483"'
    'open quote|SUBSYSTEM=="tty, TAG+="uaccess"'
    'GOTO without LABEL|ACTION=="remove", GOTO="nowhere"'
    'continued at the end|SUBSYSTEM=="tty", \'
)
failures=0
printf '# comment\n\n%s\n%s \\\n    , ENV{ID_MM_DEVICE_IGNORE}="1"\n' "$good" "$good" >"$work/good.rules"
bash "$checker" "$work/good.rules" || { echo "FAIL: good rules refused" >&2; failures=1; }
for case in "${bad_rules[@]}"; do
    name=${case%%|*}
    printf '%s\n%s\n' "$good" "${case#*|}" >"$work/bad.rules"
    if bash "$checker" "$work/bad.rules" 2>"$work/err"; then
        echo "FAIL: $name: accepted" >&2
        failures=$((failures + 1))
    elif ! grep -q '^.*bad.rules:2: ' "$work/err"; then
        echo "FAIL: $name: no line number 2 in: $(cat "$work/err")" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "udev rules checker: ${#bad_rules[@]} faults refused, good rules passed"
exit "$failures"
