# bash completion for tarnix-shell: its options, its commands and their words.

_tarnix_shell() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local options="-h --help -v --version --settings --print-menu --status --json"
    local commands="status pause resume restart models get set sign-in sign-out profile update
        bug-report uninstall"
    local switches="scheduleLimited startAtLogin pauseOnBattery pauseWhileInUse animateTrayIcon"
    local keys="consoleBaseUrl advisorUrl machineLabel idleStart idleEnd batteryStopLevel
        batteryResumeLevel idleResumeMinutes metricsTextfile $switches"
    # Options come before the command; from the command's word on, the words are its own.
    local i command="" at=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* ]]; then
            command=${COMP_WORDS[i]}
            at=$i
            break
        fi
    done
    local words=""
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then words=$options; else words=$commands; fi
    else
        local position=$((COMP_CWORD - at)) previous=${COMP_WORDS[COMP_CWORD - 1]}
        case $command:$position in
        status:1) words="--json" ;;
        update:1) words="--check" ;;
        uninstall:1) words="--yes" ;;
        models:1) words="list add remove hours" ;;
        models:3) [[ ${COMP_WORDS[at + 1]} == hours ]] && words="always" ;;
        get:1 | set:1) words=$keys ;;
        set:2) [[ " $switches " == *" $previous "* ]] && words="true false" ;;
        esac
    fi
    COMPREPLY=()
    [[ -n $words ]] && mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    return 0
}
complete -F _tarnix_shell tarnix-shell
