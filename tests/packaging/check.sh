#!/usr/bin/env bash
# Runs one packaging validator on a file the build produced; exit 77 (skipped) when the
# validator is not installed.
#   check.sh desktop FILE | metainfo FILE | manpage FILE | zsh-completion FILE
set -euo pipefail
kind=$1
file=$2

need() {
    command -v "$1" >/dev/null || { echo "$1 is not installed: skipped"; exit 77; }
}

case $kind in
desktop)
    need desktop-file-validate
    # Hints count too: the entry is to be clean.
    out=$(desktop-file-validate "$file" 2>&1) || { echo "$out"; exit 1; }
    [ -z "$out" ] || { echo "$out"; exit 1; }
    grep -qx 'StartupWMClass=Tarnix' "$file" || { echo "no StartupWMClass=Tarnix"; exit 1; }
    ;;
metainfo)
    need appstreamcli
    appstreamcli validate --no-net "$file"
    ;;
manpage)
    need groff
    out=$(groff -man -ww -z "$file" 2>&1)
    [ -z "$out" ] || { echo "$out"; exit 1; }
    # An item's tag (the line after .TP): the option or the command's first words, alone or
    # beside others.
    tags=$(awk 'previous == ".TP" { print } { previous = $0 }' "$file")
    described() {
        local escaped=${1//-/\\\\-}
        grep -qE "^\.(B|BR|BI) (.*[ \"])?$escaped([ \"]|\$)" <<<"$tags"
    }
    for option in --settings --print-menu -h --help -v --version --status --json; do
        described "$option" || { echo "option $option is not described"; exit 1; }
    done
    for command in status pause resume restart "models list" "models add" "models remove" \
        "models hours" get set sign-in sign-out profile update bug-report uninstall; do
        described "$command" || { echo "command $command is not described"; exit 1; }
    done
    for status in 0 1 2 3 4; do
        grep -qx "\.B $status" "$file" || { echo "exit status $status is not described"; exit 1; }
    done
    for section in OPTIONS COMMANDS FILES ENVIRONMENT "EXIT STATUS"; do
        grep -q "^\.SH \"\?$section\"\?\$" "$file" || { echo "no $section section"; exit 1; }
    done
    ;;
zsh-completion)
    need zsh
    zsh -n "$file"
    # compinit finds it by its name in the function path and binds it by its #compdef line.
    folder=$(dirname "$file")
    zsh -fc "fpath=(${folder@Q} \$fpath); autoload -Uz compinit; compinit -u -D
        [[ \$_comps[tarnix-shell] == _tarnix-shell ]]" || { echo "compinit does not bind it"; exit 1; }
    ;;
*)
    echo "usage: $0 desktop|metainfo|manpage|zsh-completion FILE" >&2
    exit 2
    ;;
esac
