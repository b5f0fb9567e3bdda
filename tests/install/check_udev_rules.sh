#!/usr/bin/env bash
# Syntax check of udev rules files, for systems whose udevadm has no "verify": every rule is a
# comma-separated list of KEY[{attribute}] OPERATOR "value" with a known key, a match operator
# on match keys and an assignment operator on assignment keys, at least one assignment per rule,
# and every GOTO names a LABEL of the same file. Prints "FILE:LINE: problem" and exits 1 on the
# first problem.
set -euo pipefail

match_keys=" ACTION DEVPATH KERNEL KERNELS SUBSYSTEM SUBSYSTEMS DRIVER DRIVERS ATTRS TAGS TEST PROGRAM RESULT CONST "
assign_keys=" OWNER GROUP MODE SECLABEL RUN LABEL GOTO IMPORT OPTIONS "
both_keys=" NAME SYMLINK ATTR SYSCTL ENV TAG "
keys_with_attribute=" ATTR ATTRS SYSCTL ENV CONST SECLABEL "

fail() { echo "$file:$line_number: $*" >&2; exit 1; }

# Checks one rule (continuation lines already joined); collects its labels and GOTO targets.
check_rule() {
    local rest=$1 assignments=0 key attr op
    local pair='^([A-Z_]+)(\{([^}]*)\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*"(([^"\\]|\\.)*)"[[:space:]]*'
    while [ -n "$rest" ]; do
        [[ $rest =~ $pair ]] || fail "cannot read \"$rest\""
        key=${BASH_REMATCH[1]} attr=${BASH_REMATCH[2]} op=${BASH_REMATCH[4]}
        rest=${rest:${#BASH_REMATCH[0]}}
        case "$match_keys$assign_keys$both_keys" in *" $key "*) ;; *) fail "unknown key $key" ;; esac
        if [[ $keys_with_attribute == *" $key "* && -z $attr ]]; then
            fail "$key needs {attribute}"
        fi
        if [[ $op == "==" || $op == "!=" ]]; then
            [[ $assign_keys == *" $key "* ]] && fail "$key cannot be matched ($op)"
        else
            [[ $match_keys == *" $key "* ]] && fail "$key cannot be assigned ($op)"
            assignments=$((assignments + 1))
            [[ $key == LABEL ]] && labels+=" ${BASH_REMATCH[5]} "
            [[ $key == GOTO ]] && gotos+=("${BASH_REMATCH[5]}:$line_number")
        fi
        if [ -n "$rest" ]; then
            [[ $rest =~ ^,[[:space:]]*(.*)$ ]] || fail "expected a comma before \"$rest\""
            rest=${BASH_REMATCH[1]}
            [ -n "$rest" ] || fail "rule ends with a comma"
        fi
    done
    [ "$assignments" -gt 0 ] || fail "rule assigns nothing"
}


for file in "$@"; do
    labels=" " gotos=() rule="" line_number=0 rule_line=0
    while IFS= read -r text || [ -n "$text" ]; do
        line_number=$((line_number + 1))
        [ -z "$rule" ] && rule_line=$line_number
        text=${text%$'\r'}
        if [[ -z $rule && ( $text =~ ^[[:space:]]*# || $text =~ ^[[:space:]]*$ ) ]]; then
            continue
        fi
        if [[ $text == *\\ ]]; then
            rule+="${text%\\} "
            continue
        fi
        rule+=$text
        rule=${rule#"${rule%%[![:space:]]*}"} # leading blanks
        rule=${rule%"${rule##*[![:space:]]}"} # trailing blanks
        saved_line=$line_number
        line_number=$rule_line
        check_rule "$rule"
        line_number=$saved_line
        rule=""
    done <"$file"
    [ -z "$rule" ] || fail "file ends inside a continued line"
    for target in "${gotos[@]}"; do
        [[ $labels == *" ${target%%:*} "* ]] || { line_number=${target##*:}; fail "GOTO to no LABEL \"${target%%:*}\""; }
    done
done

