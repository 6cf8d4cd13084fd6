#!/usr/bin/env python3
"""Fails when a text the owner sees is not marked for translation, or when a shipped
catalogue lacks a text the sources mark (someone forgot `--target update_translations`).

usage: check.py LUPDATE SOURCE_DIR CATALOGUE...
"""
import pathlib
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

# A few texts from each surface the owner reads, as the sources write them.
EXPECTED = {
    "menu": [
        "Welcome to Tarnix",
        "Start serving",
        "Pause serving",
        "Quit Tarnix",
        "Check for updates…",
        "Signed in as %1",
        "Earnings (24h): %1",
    ],
    "alerts": [
        "Uninstall Tarnix?",
        "Couldn’t resume serving",
        "Bug report sent",
    ],
    "notifications": [
        "The Tarnix agent keeps crashing",
        "It stopped %n times in a row; Tarnix keeps restarting it.",
        "Signed in to Tarnix",
    ],
    "windows": [
        "Tarnix Settings",
        "Apply & restart agent",
        "Only serve during set hours",
        "Per-model schedule",
        "Search",
        "%n line(s)",
        "Retry update",
        "Update failed: %1",
    ],
    "wizard": [
        "Welcome to Tarnix",
        "Name this machine",
        "Choose a model",
        "Serving %n model(s). Add more or pick a bigger one any time.",
        "Copy link",
    ],
    "terminal": [
        "tarnix: type a number from 1 to %1",
        " (Return)",
        "Signed in as:",
        "the running Tarnix Shell sent an unreadable status",
    ],
    "machine wording": [
        "Sign in to turn this computer into a provider.",
        "this computer",
        "needs ~%1GB · fits this computer (%2GB)",
        "%1 · needs ~%2GB (more than this computer)",
    ],
    "failures that reach alerts": [
        "its folder is writable by anyone and not sticky",
        "%1, and the part written stays: %2",
        "executable path is not absolute",
        "cannot remove %1: %2",
        "the application quit",
        "the path is not absolute",
    ],
    "status text": [
        "Not receiving jobs — this machine stopped responding",
        "hardware-attested",
    ],
}


def sources(root):
    return sorted(str(p) for p in pathlib.Path(root).rglob("*") if p.suffix in (".cpp", ".h"))


def texts(catalogue):
    return {
        (context.findtext("name"), message.findtext("source"))
        for context in ElementTree.parse(catalogue).getroot().iter("context")
        for message in context.iter("message")
    }


def main(lupdate, source_dir, *catalogues):
    with tempfile.TemporaryDirectory() as scratch:
        scanned = pathlib.Path(scratch) / "scan.ts"
        subprocess.run([lupdate, "-silent", "-locations", "none", "-I", source_dir,
                        *sources(source_dir), "-ts",
                        str(scanned)], check=True)
        marked = texts(scanned)
    faults = []
    sources_marked = {source for _, source in marked}
    for surface, wanted in EXPECTED.items():
        faults += [f"not translatable ({surface}): {text!r}" for text in wanted
                   if text not in sources_marked]
    for catalogue in catalogues:
        missing = marked - texts(catalogue)
        faults += [f"{pathlib.Path(catalogue).name} lacks {context}: {source!r}"
                   for context, source in sorted(missing)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
