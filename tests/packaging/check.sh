#!/usr/bin/env bash
# Runs one packaging validator on a file the build produced; exit 77 (skipped) when the
# validator is not installed.
#   check.sh desktop FILE | metainfo FILE | manpage FILE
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
    for option in --settings --print-menu --help --version --status; do
        escaped=${option//-/\\\\-}
        grep -q "^\.B $escaped\$" "$file" || { echo "option $option is not described"; exit 1; }
    done
    for section in OPTIONS FILES ENVIRONMENT "EXIT STATUS"; do
        grep -q "^\.SH \"\?$section\"\?\$" "$file" || { echo "no $section section"; exit 1; }
    done
    ;;
*)
    echo "usage: $0 desktop|metainfo|manpage FILE" >&2
    exit 2
    ;;
esac
