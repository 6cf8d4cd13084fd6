#!/usr/bin/env bash
# Runs the bash completion as bash does on each line of a table and compares the offers.
#   completion.sh FILE
set -uo pipefail
# shellcheck source=/dev/null
source "$1"

failures=0
# The words typed so far (the last one being completed) | what is offered, sorted.
while IFS='|' read -r typed expected; do
    read -ra COMP_WORDS <<<"$typed"
    [[ $typed == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _tarnix_shell
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ *$//')
    if [[ $offered != "$expected" ]]; then
        echo "FAIL: '$typed' offered '$offered', expected '$expected'"
        failures=$((failures + 1))
    fi
done <<'TABLE'
tarnix-shell |bug-report get models pause profile restart resume set sign-in sign-out status uninstall update
tarnix-shell sign|sign-in sign-out
tarnix-shell --s|--settings --status
tarnix-shell -|--help --json --print-menu --settings --status --version -h -v
tarnix-shell --settings p|pause profile
tarnix-shell mo|models
tarnix-shell models |add hours list remove
tarnix-shell models hours mlx-community/Qwen |always
tarnix-shell models hours mlx-community/Qwen 9 |
tarnix-shell models remove mlx-community/Qwen |
tarnix-shell models add |
tarnix-shell models add mlx-community/Qwen |
tarnix-shell status --|--json
tarnix-shell --status --j|--json
tarnix-shell update |--check
tarnix-shell uninstall |--yes
tarnix-shell pause |
tarnix-shell get idle|idleEnd idleResumeMinutes idleStart
tarnix-shell get machineLabel |
tarnix-shell set startAtLogin |false true
tarnix-shell set machineLabel |
tarnix-shell set pauseOnBattery true |
TABLE
[ "$failures" -eq 0 ] && echo "bash completion: every line offered what it should"
exit $((failures > 0))
