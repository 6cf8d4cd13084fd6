#!/usr/bin/env python3
"""Fails when a shipped language is not complete: a text without its translation, one left
unfinished or stale, a placeholder, symbol, markup tag or edge space the translation lost, or a
plural with the wrong number of forms. The English catalogue holds the plural forms only.

usage: complete.py CATALOGUE...   (tarnix-shell_<language>.ts)
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

# How many plural forms each shipped language writes.
PLURAL_FORMS = {"en": 2, "de": 2, "fr": 2}
PLACEHOLDER = re.compile(r"%(?:L?[1-9]|n)")
TAG = re.compile(r"</?[a-zA-Z][^>]*>")
# The state marks and arrows the owner reads at a glance.
SYMBOLS = "●○⚠⏸⏳✓✗🎉→×"
STALE = ("unfinished", "vanished", "obsolete")


def language(catalogue):
    return pathlib.Path(catalogue).stem.rsplit("_", 1)[-1]


def edges(text):
    return re.match(r"\s*", text).group(), re.search(r"\s*$", text).group()


def same_edges(source, translated):
    # Spaces may turn into no-break ones; line breaks and their place must stay.
    plain = [part.replace("\u00a0", " ").replace("\u202f", " ") for part in edges(translated)]
    return plain == list(edges(source))


def form_faults(source, form, plural_form):
    faults = []
    wanted = set(PLACEHOLDER.findall(source))
    # A singular may say "one" in words; every other form names the count.
    if not plural_form:
        wanted.discard("%n")
    for placeholder in sorted(wanted - set(PLACEHOLDER.findall(form))):
        faults.append(f"lost {placeholder}")
    for symbol in SYMBOLS:
        if symbol in source and symbol not in form:
            faults.append(f"lost {symbol!r}")
    if sorted(TAG.findall(source)) != sorted(TAG.findall(form)):
        faults.append("changed its markup")
    if not same_edges(source, form):
        faults.append("changed its leading or trailing space")
    return faults


def message_faults(message, lang):
    source = message.findtext("source")
    translation = message.find("translation")
    plural = message.get("numerus") == "yes"
    if translation is None:
        return ["has no translation"]
    if translation.get("type") in STALE:
        return [f"is {translation.get('type')}"]
    if lang == "en" and not plural:
        return ["is translated, but English keeps its sources"]
    forms = [form.text or "" for form in translation.iter("numerusform")] if plural \
        else [translation.text or ""]
    if plural and len(forms) != PLURAL_FORMS[lang]:
        return [f"has {len(forms)} plural forms instead of {PLURAL_FORMS[lang]}"]
    faults = []
    for index, form in enumerate(forms):
        if not form.strip():
            faults.append("has an empty translation")
            continue
        label = f"form {index + 1} " if plural else ""
        faults += [label + fault for fault in form_faults(source, form, index > 0)]
    return faults


def catalogue_faults(catalogue):
    lang = language(catalogue)
    faults = []
    for context in ElementTree.parse(catalogue).getroot().iter("context"):
        for message in context.iter("message"):
            if lang == "en" and message.get("numerus") != "yes":
                translation = message.find("translation")
                # English answers with its sources: an unfinished entry is what it should be.
                if translation is not None and translation.get("type") == "unfinished":
                    continue
            for fault in message_faults(message, lang):
                faults.append(f"{pathlib.Path(catalogue).name}: {context.findtext('name')}: "
                              f"{message.findtext('source')!r} {fault}")
    return faults


def main(*catalogues):
    faults = [fault for catalogue in catalogues for fault in catalogue_faults(catalogue)]
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} entries to fix; after `cmake --build build --target "
              "update_translations`, translate them in translations/")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
